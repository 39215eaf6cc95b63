/*
 * Keeps the favourite list, the name and comment edits, the date and the comparison table in step
 * while favourites are stored, overwritten or deleted. A handler called from OnCommand changes
 * m_state and may raise a selection or edit flag; UpdateControls then acts on the flags, refreshes
 * the areas in a fixed order and clears them. The list is filled in reverse index order, and
 * FavoriteOfPosition converts between position and index in either direction. Texts the dialog
 * writes itself are bracketed by m_bUpdating, so that they don't count as typing.
 */
#include "driver/ui/sheets/FavoriteDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/CfgDatOps.h"
#include "driver/ui/sheets/CQYRes.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr int kSaveCaption = 5450, kMaximumText = 5451, kDeleteCaption = 5452, kDeleteText = 5453;
constexpr int kOverwriteCaption = 5454, kOverwriteText = 5455, kColumnItem = 5456, kCurrentName = 5459;
constexpr int kNotSavedText = 5460;
// 2060 is 0x80C, the offset at which OnSave writes the quality mode again as 32 bits once the
// favourite is stored.
constexpr std::size_t kQualityAt = 2060;
constexpr int kMaxDeleted = 100;

// wchar_t has 16 bits on Windows, so copying unit by unit keeps surrogate pairs intact in both
// directions.
std::u16string ToU16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring ToWide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// Reads at most chars characters; the extra element holds the terminating null, so 256 characters
// need 257. The buffer starts zeroed, so an empty edit gives an empty string.
std::wstring EditText(HWND window, int id, int chars) {
    std::vector<wchar_t> buffer(static_cast<std::size_t>(chars) + 1, 0);
    GetDlgItemTextW(window, id, buffer.data(), chars + 1);
    return buffer.data();
}

bool Blank(const std::wstring& s) { return s.find_first_not_of(L" \t") == std::wstring::npos; }

// The language module's strings for the summary texts.
class ResourceTexts : public ISettingTextSource {
public:
    explicit ResourceTexts(CQYRes* res) : m_res(res) {}
    // An empty string counts as not found, so false covers both a null resource object and a
    // string without text.
    bool LoadText(int id, std::u16string& out) override {
        if (!m_res) return false;
        out = ToU16(m_res->LoadUiString(id));
        return !out.empty();
    }

private:
    CQYRes* m_res;
};

}  // namespace

// Reads no more than 512 characters, so n has to be below 512 to have an effect. A text already
// within n returns early, which leaves the user's caret where it is.
void CFavoriteState::LimitEditText(HWND edit, int n) {
    wchar_t buffer[513] = {};
    GetWindowTextW(edit, buffer, 513);
    std::wstring text = buffer;
    if (static_cast<int>(text.size()) <= n) return;
    // With n = 31, a carriage return at 30 and its line feed at 31 are erased together; a plain
    // cut at 31 would leave a lone carriage return at the end.
    if (n >= 1 && text[n] == L'\n' && text[n - 1] == L'\r') text.erase(n - 1, 2);
    if (static_cast<int>(text.size()) > n) {
        int cut = n;
        // With n = 31, a high surrogate at 30 gives a text of 30 units.
        if (cut > 0 && IS_HIGH_SURROGATE(text[cut - 1])) --cut;  // whole characters only
        text.resize(cut);
    }
    SetWindowTextW(edit, text.c_str());
    SendMessageW(edit, EM_SETSEL, n, n);
}

std::wstring CDlgSave::Load(int id) { return m_pState && m_pState->resources ? m_pState->resources->LoadUiString(id) : std::wstring(); }

// A missing state, missing settings and a failed read all count as 0 favourites.
int CDlgSave::FavoriteCount() {
    std::uint32_t n = 0;
    return m_pState && m_pState->settings && m_pState->settings->GetFavoriteCount(&n) ? static_cast<int>(n) : 0;
}

// Gives -1 for an empty name or missing settings, so callers test for >= 0. It needs m_pState,
// which OnInitHook, OnCommand and OnMessage check before they get here.
int CDlgSave::FindByName(const std::wstring& name) {
    return name.empty() || !m_pState->settings ? -1 : m_pState->settings->FindFavoriteByName(ToU16(name));
}

void CDlgSave::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    // The text source comes first because CSettingText receives only a raw pointer to it; m_pTexts
    // keeps the ownership.
    m_pTexts = std::make_unique<ResourceTexts>(m_pState->resources);
    m_pText = std::make_unique<CSettingText>(m_pTexts.get(), m_pState->settings);
    m_state = CFavoriteState{};
    SendDlgItemMessageW(m_hWnd, kName, EM_LIMITTEXT, 512, 0);
    FillList();
    // m_nShownFavorite starts at -2, which matches neither an index nor the -1 for no single
    // selection, so this first call builds the comparison table in either case.
    UpdateControls();
}

void CDlgSave::FillList() {
    HWND list = GetDlgItem(m_hWnd, kList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    CData& data = *m_pState->settings;
    const auto dc = kv::platform::UniqueWindowDC::Get(list);
    // The widths are measured in the list's own font; with the default font of the device context
    // the horizontal extent would not fit the text shown.
    const kv::platform::SelectedObject font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (int i = 0; i < FavoriteCount(); ++i) {
        char16_t name[257] = {};
        data.GetFavoriteTitle(static_cast<std::uint16_t>(i), name, 257);
        const std::wstring text = ToWide(name);
        // Each entry goes in at position 0 and pushes the earlier ones down: of three favourites,
        // index 0 ends at position 2 and index 2 at position 0.
        SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The item data carries the favourite index, so a position can be turned back into an
        // index without counting.
        SendMessageW(list, LB_SETITEMDATA, 0, i);
        SIZE size{};
        if (dc && GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size))
            widest = std::max(widest, size.cx);
    }
    SendMessageW(list, LB_SETHORIZONTALEXTENT, widest + 4, 0);
}

// Loads the single selected favourite into m_state, or clears the entry when none or several are
// selected. It leaves the edits to UpdateControls, except for the name, which is emptied here.
void CDlgSave::OnSelChange() {
    HWND list = GetDlgItem(m_hWnd, kList);
    const int selected = static_cast<int>(SendMessageW(list, LB_GETSELCOUNT, 0, 0));
    if (selected == 1) {
        int position = -1;
        SendMessageW(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&position));
        const auto f = static_cast<std::uint16_t>(SendMessageW(list, LB_GETITEMDATA, position, 0));
        CData& data = *m_pState->settings;
        char16_t name[257] = {}, comment[257] = {};
        data.GetFavoriteTitle(f, name, 257);
        // GetFavoriteName delivers the comment; the name shown in the list comes from
        // GetFavoriteTitle.
        data.GetFavoriteName(f, comment, 257);
        data.GetFavoriteTimeStamp(f, &m_state.created, sizeof m_state.created);
        m_state.name = ToWide(name);
        m_state.comment = ToWide(comment);
        m_state.loaded = true;
        m_state.position = position;
    } else {
        m_state.name.clear();
        m_state.comment.clear();
        m_state.created = SYSTEMTIME{};
        m_state.position = -1;
        m_state.loaded = false;
        // Setting the text can send EN_CHANGE at once; without the guard OnCommand would run
        // OnNameChange in the middle of this selection change.
        m_bUpdating = true;
        SetDlgItemTextW(m_hWnd, kName, L"");
        m_bUpdating = false;
        if (selected > 1) {
            m_state.deleteEnabled = true;
            m_state.commentEditable = false;
        }
    }
    m_bSelectionChanged = true;
}

// A typed name no longer stands for the loaded entry, so comment and time are dropped. With loaded
// false, the comment and date are fetched through FindByName instead.
void CDlgSave::OnNameChange() {
    m_state.name = EditText(m_hWnd, kName, 256);
    m_state.comment.clear();
    m_state.created = SYSTEMTIME{};
    m_state.loaded = false;
    m_bNameEdited = true;
}

// Handles a new selection first, by showing its name, and then a typed name, by setting the button
// states and moving the list selection to the favourite of that name.
void CDlgSave::UpdateNameArea() {
    HWND list = GetDlgItem(m_hWnd, kList);
    // Index -1 makes LB_SETSEL act on all entries of a multiple-selection list.
    const auto removeSelection = [&] { SendMessageW(list, LB_SETSEL, FALSE, -1); };
    if (m_bSelectionChanged && m_state.loaded) {
        m_bUpdating = true;
        SetDlgItemTextW(m_hWnd, kName, m_state.name.c_str());
        m_bUpdating = false;
        m_state.deleteEnabled = true;
    }
    if (!m_bNameEdited) return;
    const std::wstring& name = m_state.name;
    if (name.empty()) {
        m_state.saveEnabled = m_state.deleteEnabled = m_state.commentEditable = false;
        // A selection of several entries is kept when the name is empty.
        if (SendMessageW(list, LB_GETSELCOUNT, 0, 0) <= 1) removeSelection();
    } else if (Blank(name)) {
        m_state.saveEnabled = m_state.deleteEnabled = false;
        removeSelection();
    } else if (name == Load(kCurrentName)) {
        m_state.saveEnabled = m_state.deleteEnabled = false;
    } else {
        m_state.saveEnabled = m_state.commentEditable = true;
        m_bUpdating = true;
        // The name is cut to 31 characters before the lookup and then read again, so the search
        // uses the text that the edit really holds.
        CFavoriteState::LimitEditText(GetDlgItem(m_hWnd, kName), kNameChars);
        m_bUpdating = false;
        m_state.name = EditText(m_hWnd, kName, 256);
        const int found = FindByName(m_state.name);
        removeSelection();
        if (found >= 0) {
            const int position = FavoriteOfPosition(FavoriteCount(), found);
            // LB_SETSEL sends no LBN_SELCHANGE, so OnSelChange does not run and the typed name
            // stays in the edit.
            SendMessageW(list, LB_SETSEL, TRUE, position);
            const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
            RECT client{};
            GetClientRect(list, &client);
            const int height = std::max(1, static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
            // Scrolls only when the entry is out of view: a client height of 100 with rows of 16
            // shows 6 rows, so from top 3 the positions 3 to 8 need no scrolling. The lower bound
            // of 1 for the height prevents a division by zero.
            const int rows = std::max(1, static_cast<int>(client.bottom / height));
            if (position < top || position >= top + rows) SendMessageW(list, LB_SETTOPINDEX, position, 0);
        }
        m_state.deleteEnabled = found >= 0;
    }
}

// A typed comment is only cut to length. Otherwise the comment of the favourite with the current
// name is shown; a name that matches none leaves the edit's text alone, so a comment written for a
// new favourite survives changes to its name.
void CDlgSave::UpdateCommentArea() {
    HWND edit = GetDlgItem(m_hWnd, kComment);
    if (m_bCommentEdited) {
        m_bUpdating = true;
        CFavoriteState::LimitEditText(edit, kCommentChars);
        m_bUpdating = false;
    } else if (!Blank(m_state.name)) {
        const int found = FindByName(m_state.name);
        if (found >= 0) {
            std::wstring comment = m_state.comment;
            // Only an entry loaded by selection has its comment in m_state; for a typed name it is
            // read from the store.
            if (!m_state.loaded) {
                char16_t stored[257] = {};
                m_pState->settings->GetFavoriteName(static_cast<std::uint16_t>(found), stored, 257);
                comment = ToWide(stored);
            }
            m_bUpdating = true;
            SetWindowTextW(edit, comment.c_str());
            m_bUpdating = false;
        }
    }
    EnableWindow(edit, m_state.commentEditable);
    EnableWindow(GetDlgItem(m_hWnd, kCommentLabel), m_state.commentEditable);
}

std::vector<CDlgSave::Row> CDlgSave::ItemRows(CSettingText& texts, int favorite) {
    std::vector<Row> rows;
    for (const CSettingText::Item& item : CSettingText::Items()) {
        if (!item.shown) continue;
        std::u16string label, current, stored;
        // Index -1 asks for the current settings, an index from 0 for that stored favourite. An
        // item with a value in neither is left out, and one with a value on one side gets "-" on
        // the other.
        const bool hasCurrent = texts.GetValueText(item.id, -1, current) != 0;
        const bool hasStored = favorite >= 0 && texts.GetValueText(item.id, favorite, stored) != 0;
        if (!hasCurrent && !hasStored) continue;
        texts.GetItemLabel(item.id, label, nullptr);
        Row row;
        row.label = (item.id < CSettingText::kHeadingFirst ? L" " : L"") + ToWide(label);
        // Headings carry a label only; the other labels are indented by one space to stand below
        // them.
        if (item.id >= CSettingText::kHeadingFirst) {
            rows.push_back(row);
            continue;
        }
        row.current = hasCurrent ? ToWide(current) : L"-";
        row.favorite = hasStored ? ToWide(stored) : L"-";
        rows.push_back(row);
    }
    return rows;
}

void CDlgSave::ShowItems() {
    HWND list = GetDlgItem(m_hWnd, kList);
    int favorite = -1;
    // Any selection other than exactly one entry leaves favorite at -1, and the table then shows
    // current values only.
    if (SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 1) {
        int position = -1;
        SendMessageW(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&position));
        favorite = FavoriteOfPosition(FavoriteCount(), position);
    }
    // Skips the rebuild while the same favourite stays selected; OnDelete resets the remembered
    // index to force one.
    if (favorite == m_nShownFavorite || !m_pText) return;
    m_nShownFavorite = favorite;
    HWND view = GetDlgItem(m_hWnd, kItems);
    SendMessageW(view, LVM_DELETEALLITEMS, 0, 0);
    // Deletes column 0 until the call fails, because the columns are inserted anew below.
    while (SendMessageW(view, LVM_DELETECOLUMN, 0, 0)) {
    }
    RECT client{};
    GetClientRect(view, &client);
    for (int c = 0; c < 3; ++c) {
        const std::wstring title = Load(kColumnItem + c);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = LVCFMT_LEFT;
        column.cx = client.right / 3;
        column.pszText = const_cast<wchar_t*>(title.c_str());
        SendMessageW(view, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    int at = 0;
    for (const Row& row : ItemRows(*m_pText, favorite)) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = at;
        item.pszText = const_cast<wchar_t*>(row.label.c_str());
        // The sub-items use the index the view returns, since it may place a row elsewhere than
        // requested.
        const int index = static_cast<int>(SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const std::wstring values[2] = {row.current, row.favorite};
        for (int c = 0; c < 2; ++c) {
            LVITEMW sub{};
            sub.iSubItem = c + 1;
            sub.pszText = const_cast<wchar_t*>(values[c].c_str());
            SendMessageW(view, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&sub));
        }
        ++at;
    }
}

// The order matters: UpdateNameArea may cut the name, move the selection and set the enable
// states, which the comment area, ShowItems and the buttons then read. The flags are cleared last,
// after both areas have used them.
void CDlgSave::UpdateControls() {
    UpdateNameArea();
    UpdateCommentArea();
    InvalidateRect(GetDlgItem(m_hWnd, kDate), nullptr, TRUE);
    ShowItems();
    EnableWindow(GetDlgItem(m_hWnd, kDelete), m_state.deleteEnabled);
    EnableWindow(GetDlgItem(m_hWnd, kSave), m_state.saveEnabled);
    EnableWindow(GetDlgItem(m_hWnd, kClose), m_state.closeEnabled);
    m_bSelectionChanged = m_bNameEdited = m_bCommentEdited = false;
}

// kind is the index into kMessages: 0 overwrite, 1 list full, 2 delete, 3 not saved. Without
// resources or a window the result is 0, which is not IDOK, so an overwrite or deletion does not
// go ahead unasked.
int CDlgSave::Ask(int kind) {
    if (!m_pState || !m_pState->resources || !m_hWnd) return 0;
    static constexpr struct { int text, caption; UINT style; } kMessages[] = {
        {kOverwriteText, kOverwriteCaption, MB_OKCANCEL}, {kMaximumText, kSaveCaption, MB_OK},
        {kDeleteText, kDeleteCaption, MB_OKCANCEL},       {kNotSavedText, kSaveCaption, MB_OK | MB_ICONERROR},
    };
    const auto& m = kMessages[kind];
    wchar_t text[520] = {};
    if (kind == 1) {
        std::uint32_t maximum = 0;
        m_pState->settings->GetMaxFavorites(&maximum);
        std::swprintf(text, 520, Load(m.text).c_str(), static_cast<int>(maximum));
    } else {
        // Copying at most 519 characters into the zeroed buffer of 520 keeps the terminating null.
        std::wcsncpy(text, Load(m.text).c_str(), 519);
    }
    std::wstring caption = Load(m.caption);
    if (caption.size() > 259) caption.resize(259);
    return CDlgItemBase(m_hWnd, m_pState).MessageBox(text, caption.c_str(), m.style);
}

// Stores first and applies afterwards, so a refusal or failure on the way leaves the current
// settings as they were.
void CDlgSave::OnSave() {
    CData& data = *m_pState->settings;
    const std::wstring name = EditText(m_hWnd, kName, 256), comment = EditText(m_hWnd, kComment, 256);
    // The record: the current DEVMODE and the quality mode; nothing is stored or changed when it
    // cannot be had.
    std::unique_ptr<std::uint8_t[]> record(new (std::nothrow) std::uint8_t[modeldata::kFavoriteSize]());
    if (!record) return;
    std::memcpy(record.get(), data.GetDevModeBlock(), kDevModeSize);
    modeldata::StoreU16(&record[kQualityAt], static_cast<std::uint16_t>(data.GetQualityMode()));
    bool overwrite = false;
    std::uint32_t maximum = 0;
    data.GetMaxFavorites(&maximum);
    // The name is looked up before the count is compared with the maximum, so an existing
    // favourite can still be overwritten when the list is full.
    if (FindByName(name) >= 0) {
        if (Ask(0) != IDOK) return;
        overwrite = true;
    } else if (static_cast<std::uint32_t>(FavoriteCount()) >= maximum) {
        Ask(1);
        return;
    }
    std::uint32_t code = 0;
    const int stored = data.AddFavorite(ToU16(name), ToU16(comment), record.get(), &code, overwrite ? 1 : 0);
    if (stored != 1) {
        // Not stored (the list is full, or the file could not take it): said, nothing changed.
        Ask(stored == 3 ? 1 : 3);
        return;
    }
    // The code is known only after AddFavorite, so it enters the record here, before the record is
    // applied.
    modeldata::StoreU32(&record[0x808], code);
    modeldata::StoreU32(&record[0x80C], data.GetQualityMode());
    data.ApplyFavoriteRecord(record.get());
    data.SetFavoriteId(code);
    data.SetFavoriteApplied();
    FillList();
    const int found = FindByName(name);
    // FillList has emptied the list and with it the selection; the stored favourite is selected
    // again so that OnSelChange can load it.
    if (found >= 0) SendDlgItemMessageW(m_hWnd, kList, LB_SETSEL, TRUE, FavoriteOfPosition(FavoriteCount(), found));
    OnSelChange();
}

void CDlgSave::OnDelete() {
    if (Ask(2) == IDOK) {
        HWND list = GetDlgItem(m_hWnd, kList);
        int positions[kMaxDeleted] = {};
        const int n = static_cast<int>(SendMessageW(list, LB_GETSELITEMS, kMaxDeleted, reinterpret_cast<LPARAM>(positions)));
        std::vector<std::uint16_t> chosen;
        for (int k = 0; k < n; ++k) chosen.push_back(static_cast<std::uint16_t>(positions[k]));
        // LB_GETSELITEMS fills in no more than 100 positions; they are passed on in ascending
        // order.
        std::sort(chosen.begin(), chosen.end());
        if (!chosen.empty()) m_pState->settings->DeleteFavorites(chosen.data(), chosen.size());
        FillList();
        m_state.deleteEnabled = false;
        m_state.name.clear();
        m_state.position = -1;
        m_state.loaded = false;
        m_bUpdating = true;
        SetDlgItemTextW(m_hWnd, kName, L"");
        SetDlgItemTextW(m_hWnd, kComment, L"");
        m_bUpdating = false;
        // The table may already stand at -1 after a multiple selection; -2 makes ShowItems rebuild
        // it all the same.
        m_nShownFavorite = -2;
    } else {
        RestoreSnapshot();
    }
}

// Cases that break go on to UpdateControls; Close, Help and notifications that need no refresh
// return before it.
void CDlgSave::OnCommand(WORD id, WORD code) {
    if (!m_pState || !m_pState->settings) return;
    HideBalloon();
    switch (id) {
        case kList:
            if (code != LBN_SELCHANGE) return;
            OnSelChange();
            break;
        case kName:
            if (code != EN_CHANGE || m_bUpdating) return;
            OnNameChange();
            break;
        case kComment:
            if (code != EN_CHANGE || m_bUpdating) return;
            m_bCommentEdited = true;
            break;
        case kSave:
            OnSave();
            break;
        case kDelete:
            OnDelete();
            break;
        case kClose:
        case IDCANCEL:
            OnCancel();
            return;
        case kHelp:
            OnHelp();
            return;
        default:
            return;
    }
    UpdateControls();
}

// Draws the owner-drawn date field, which UpdateControls invalidates after each change. Other
// messages and controls give false and are left to the caller.
bool CDlgSave::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
    if (message != WM_DRAWITEM || !m_pState || !m_pState->settings) return false;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!item || item->CtlID != static_cast<UINT>(kDate)) return false;
    // The background is filled even when no favourite matches, which wipes the previous date.
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const int found = Blank(m_state.name) ? -1 : FindByName(m_state.name);
    if (found >= 0 && m_pText) {
        SYSTEMTIME created = m_state.created;
        if (!m_state.loaded) m_pState->settings->GetFavoriteTimeStamp(static_cast<std::uint16_t>(found), &created, sizeof created);
        std::u16string when;
        std::uint16_t words[8];
        // SYSTEMTIME consists of eight 16-bit words, 16 bytes in all, which is the form
        // FormatDateTime takes.
        std::memcpy(words, &created, sizeof words);
        if (m_pText->FormatDateTime(words, when)) {
            const std::wstring text = ToWide(when);
            RECT r = item->rcItem;
            SetBkMode(item->hDC, TRANSPARENT);
            SetTextColor(item->hDC, GetSysColor(COLOR_WINDOWTEXT));
            DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER);
        }
    }
    result = TRUE;
    return true;
}

INT_PTR CALLBACK FavoriteDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgSave>(window, message, wParam, lParam);
}

}  // namespace kv::driverui
