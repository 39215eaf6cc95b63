#include "driver/ui/sheets/LanguageUI.h"

#include <algorithm>
#include <cwchar>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/LanguageChoice.h"
#include "driver/ui/sheets/SheetState.h"

namespace kv::driverui {

namespace {

constexpr std::uint32_t kFlagEAutomaticLanguage = 0x10000;  // the settings follow the automatic choice
constexpr int kNameChars = 80;
constexpr std::size_t kEntryChars = 259;

// A failed HRESULT, read from its 32 bits.
bool Failed(long hr) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(hr)) < 0; }

}  // namespace

CLanguageUI::CLanguageUI(HWND page, CSheetState* state) : m_base(page, state), m_combo(page, kList) {}

std::wstring CLanguageUI::EntryText(std::uint16_t languageId) {
    const LCID locale = MAKELCID(languageId, SORT_DEFAULT);
    wchar_t own[kNameChars] = {}, english[kNameChars] = {};
    if (!GetLocaleInfoW(locale, LOCALE_SNATIVELANGNAME, own, kNameChars)) own[0] = 0;
    if (!GetLocaleInfoW(locale, LOCALE_SENGLANGUAGE, english, kNameChars)) english[0] = 0;
    wchar_t text[kEntryChars + 1] = {};
    std::swprintf(text, kEntryChars + 1, L"%ls (%ls)", own, english);  // cut to 259 characters
    return text;
}

std::vector<std::uint16_t> CLanguageUI::ReadLanguages() {
    // Asked twice: first for the size in bytes, then for the list.
    CData& data = *m_base.settings;
    std::uint32_t size = 0;
    if (Failed(data.GetLanguageInformation1(nullptr, &size)) || size < sizeof(std::uint16_t)) return {};
    std::vector<std::uint16_t> ids(size / sizeof(std::uint16_t));
    std::uint32_t bytes = static_cast<std::uint32_t>(ids.size() * sizeof(std::uint16_t));
    if (Failed(data.GetLanguageInformation1(ids.data(), &bytes))) return {};
    ids.resize(std::min<std::size_t>(ids.size(), bytes / sizeof(std::uint16_t)));  // never more than was written
    return ids;
}

int CLanguageUI::Fill() {
    if (!m_base.settings || !m_base.resources) return 0;
    HWND list = m_combo.Window();
    const std::vector<std::uint16_t> languages = ReadLanguages();
    if (languages.empty() || !list) {
        for (int id : {kLabel, kList}) {
            EnableWindow(GetDlgItem(m_base.window, id), FALSE);
            ShowWindow(GetDlgItem(m_base.window, id), SW_HIDE);
        }
        return 0;
    }
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    int next = 0;
    m_bAutomaticEntry = m_base.settings->GetLanguageFlag7() != 0;
    if (m_bAutomaticEntry) {
        const std::wstring text = m_base.resources->LoadUiString(kAutoSelectText);
        const LRESULT at = SendMessageW(list, CB_INSERTSTRING, next, reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0) {
            m_combo.SetItemValue(static_cast<int>(at), kAutoLanguageValue);
            ++next;
        } else {
            m_bAutomaticEntry = false;
        }
    }
    for (std::uint16_t id : languages) {
        const std::wstring text = EntryText(id);
        const LRESULT at = SendMessageW(list, CB_INSERTSTRING, next, reinterpret_cast<LPARAM>(text.c_str()));
        if (at < 0) continue;
        m_combo.SetItemValue(static_cast<int>(at), id);
        ++next;
    }
    if (m_base.state && m_base.state->toolStart)
        for (int id : {kLabel, kList}) EnableWindow(GetDlgItem(m_base.window, id), FALSE);
    Select();
    return 1;
}

void CLanguageUI::Select() {
    if (!m_base.settings || !m_combo.Window()) return;
    CData& data = *m_base.settings;
    if (data.TestFlagsE(kFlagEAutomaticLanguage)) {
        m_combo.SelectByValue(kAutoLanguageValue);
        return;
    }
    // The module offers only the list of 16-bit ids (the record list with the preferred entry is
    // not among the settings object's questions), so the choice is made on that list.
    const std::vector<std::uint16_t> languages = ReadLanguages();
    const LanguageSelection chosen = ChooseLanguagePosition({}, languages, false, data.GetLanguageId());
    if (chosen.position < 0) return;
    // Positions count the languages from 1, after the automatic entry; without that entry, a
    // position names the language itself, and position 0 (no language of the same kind) selects
    // nothing.
    const int item = m_bAutomaticEntry ? chosen.position : chosen.position - 1;
    const LRESULT count = SendMessageW(m_combo.Window(), CB_GETCOUNT, 0, 0);
    SendMessageW(m_combo.Window(), CB_SETCURSEL, item >= 0 && item < count ? static_cast<WPARAM>(item) : static_cast<WPARAM>(-1), 0);
}

long CLanguageUI::Apply() {
    if (!m_base.settings || !m_combo.Window() || !m_base.state || m_base.state->toolStart) return 0;
    const LRESULT value = m_combo.GetSelectedValue();
    if (value < 0) return 0;
    return m_base.settings->ApplyLanguageSetting(static_cast<std::uint16_t>(value), 2);
}

int CLanguageUI::OnCommand(WORD notification) {
    if (notification == CBN_DROPDOWN) m_base.FitDropDownWidth(m_combo);
    return 0;
}

}  // namespace kv::driverui
