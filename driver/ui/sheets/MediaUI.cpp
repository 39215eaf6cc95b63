#include "driver/ui/sheets/MediaUI.h"

#include <cstdio>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/SheetState.h"

namespace kv::driverui {

namespace {
constexpr std::uint16_t kUtilityLibraryKey = 120;  // ZULCommonUtility
constexpr int kDuplexUnitFixed = 3;                 // the duplex unit is built in
std::wstring Wide(const modeldata::Text& t) { return std::wstring(t.begin(), t.end()); }
}  // namespace

CMediaUI::CMediaUI(HWND dialog, CSheetState* state, int controlId)
    : m_base(dialog, state),
      m_combo(dialog, controlId),
      m_bMainList(controlId == kMainPageList),
      m_bSourceList(controlId == kSourceDefaultList) {
    Initialize();
}

int CMediaUI::CurrentMediaIndex() {
    // Custom media count too (after the model's), so that a chosen custom media stays the one
    // shown; 0 when the settings' media is none of them.
    return m_base.settings->GetMediaEntryIndex();
}

int CMediaUI::SourceIdForList() {
    // The current source, unless a sheet source (second flag word 0x2000, not a roll) takes the
    // automatic choice: then the first such source.
    CData& data = *m_base.settings;
    int id = 0;
    const int current = data.GetSourceIndex();
    if (current >= 0) data.GetSourceId(static_cast<std::uint16_t>(current), &id);
    std::uint32_t count = 0;
    data.GetSourceCount(&count);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!data.HasSourceCapability2(i, 0x2000) || data.IsRollSource(i)) continue;
        int first = 0;
        if (data.GetSourceId(i, &first)) id = first;
        break;
    }
    return id;
}

bool CMediaUI::IsListed(unsigned index) {
    CData& data = *m_base.settings;
    if (m_bSourceList) return data.IsMediaAvailableForSource(static_cast<std::uint16_t>(index), m_nSourceId) != 0;
    // Every media is offered, except that while two-sided printing is possible and the duplex
    // unit is built in (state 3), only media that may be printed on both sides in that state.
    if (!(data.HasDuplexKind(2) || data.HasDuplexKind(3))) return true;
    if (data.GetDuplexUnitState() != kDuplexUnitFixed) return true;
    return data.IsMediaDuplexCapable(static_cast<std::uint16_t>(index)) != 0;
}

std::wstring CMediaUI::MediaText(unsigned index) {
    CData& data = *m_base.settings;
    const auto i = static_cast<std::uint16_t>(index);
    std::uint32_t id = 0;
    if (!data.GetMediaNumber(i, &id)) return {};
    const bool base = data.IsModelMediaIndex(i) != 0;
    char16_t path[MAX_PATH] = {};
    data.GetDriverInfoKeyPath(kUtilityLibraryKey, path, MAX_PATH);  // empty when the key names none
    const modeldata::Text library = path;
    modeldata::Text name;
    if (!data.Host().GetCustomMediaName(library, id, data.GetUiLanguage(), name)) {
        KV_DRV_LOG_W(0, "CMediaUI::Initialize", L"Error @ ZULGetMediaNameInfo");
        name.clear();
    }
    std::wstring text = Wide(name);
    wchar_t trace[512] = {};
    std::swprintf(trace, 512, L"Media name : %ls ( bIsBaseMedia = %d )", text.c_str(), base ? 1 : 0);
    KV_DRV_LOG_W(3, "CMediaUI::Initialize", trace);
    if (!text.empty() || !base) return text;  // a custom media without a name is not listed
    int number = 0;
    if (!data.GetMediaNameNumber(i, &number) || !m_base.resources) return {};
    return m_base.resources->LoadUiString(kMediaNameBase + number);
}

int CMediaUI::Initialize() {
    HWND list = m_combo.Window();
    if (!list || !m_base.settings) return 0;
    CData& data = *m_base.settings;
    if (m_bSourceList) m_nSourceId = SourceIdForList();
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    std::uint32_t count = 0;
    data.GetMediaCountEx(&count, 0);  // base and custom media
    for (unsigned i = 0; i < count; ++i) {
        if (!IsListed(i)) continue;
        const std::wstring text = MediaText(i);
        if (text.empty()) continue;
        const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0) m_combo.SetItemValue(static_cast<int>(at), static_cast<LPARAM>(i));
    }
    if (m_bSourceList) {
        // The stored default media of the automatic choice (the settings' own default when none
        // is stored) becomes the settings' media.
        std::uint32_t id = 0;
        if (data.GetMediaNumber(static_cast<std::uint16_t>(data.GetRegistryItem276()), &id))
            data.SelectMedia(static_cast<std::int32_t>(id), -1);
    }
    SelectCurrent();
    return 1;
}

void CMediaUI::SelectCurrent() {
    if (!m_base.settings) return;
    if (m_combo.SelectByValue(CurrentMediaIndex()) < 0) SendMessageW(m_combo.Window(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int CMediaUI::OnCommand(WORD notification) {
    if (!m_base.settings) return 0;
    CData& data = *m_base.settings;
    if (notification == CBN_DROPDOWN) {
        m_base.FitDropDownWidth(m_combo);
        return 0;
    }
    if (notification != CBN_SELCHANGE) return 0;
    const LRESULT chosen = m_combo.GetSelectedValue();
    if (chosen < 0 || chosen == CurrentMediaIndex()) return 0;
    std::uint32_t id = 0;
    if (!data.GetMediaNumber(static_cast<std::uint16_t>(chosen), &id)) return 0;
    data.SelectMedia(static_cast<std::int32_t>(id), -1);
    // The new media may give another colour-control mode for the chosen colour adjustment.
    if (data.GetColorControlMode() != 0) data.ResolveMediaDependentMode();
    return 1;
}

}  // namespace kv::driverui
