#include "driver/statusmonitor/ordering/PreferenceLists.h"

#include "platform/handles.h"

#include <algorithm>

namespace {

std::wstring LoadText(HMODULE module, UINT id) {
    wchar_t text[260] = {};
    if (module != nullptr) LoadStringW(module, id, text, 260);
    return text;
}

int TextWidth(HWND hwnd, const std::wstring& text) {
    const auto dc = kv::platform::UniqueWindowDC::Get(hwnd);
    const kv::platform::SelectedObject font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

HANDLE LoadPicture(HMODULE pictures, HMODULE resources, int id, UINT type, int cx, int cy) {
    HANDLE image = nullptr;
    if (pictures != nullptr) image = LoadImageW(pictures, MAKEINTRESOURCEW(id), type, cx, cy, 0);
    if (image == nullptr && resources != nullptr) image = LoadImageW(resources, MAKEINTRESOURCEW(id), type, cx, cy, 0);
    return image;
}

bool CNotifyList::Create(HWND list, HMODULE resources, HMODULE pictures) {
    m_hWnd = list;
    m_hResource = resources;
    m_hPictures = pictures;
    if (list == nullptr) return false;
    m_strOn = LoadText(resources, 1122);
    m_strOff = LoadText(resources, 1123);
    m_hImages = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1);
    if (const kv::platform::UniqueBitmap strip(static_cast<HBITMAP>(LoadPicture(pictures, resources, 400, IMAGE_BITMAP, 0, 0)));
        strip)
        ImageList_AddMasked(m_hImages, strip.get(), RGB(0, 0, 0x80));
    ListView_SetImageList(list, m_hImages, LVSIL_SMALL);  // the list view destroys it with itself
    LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    style &= ~(LVS_TYPEMASK | LVS_AUTOARRANGE);
    style |= LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER;
    SetWindowLongPtrW(list, GWL_STYLE, style);
    InsertColumns();
    return true;
}

void CNotifyList::InsertColumns() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const std::wstring headers[2] = {LoadText(m_hResource, 1120), LoadText(m_hResource, 1121)};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(headers[i].c_str());
        column.cx = i == 0 ? 0 : client.right / 3;
        SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void CNotifyList::FitColumns() {
    const int margin = TextWidth(m_hWnd, L"HH");
    const int state = std::max({TextWidth(m_hWnd, m_strOn), TextWidth(m_hWnd, m_strOff),
                                TextWidth(m_hWnd, LoadText(m_hResource, 1121))}) + margin;
    int text = TextWidth(m_hWnd, LoadText(m_hResource, 1120));
    for (int row = 0; row < Rows(); ++row) {
        wchar_t label[260] = {};
        ListView_GetItemText(m_hWnd, row, 0, label, 260);
        RECT icon{};
        icon.left = LVIR_ICON;
        SendMessageW(m_hWnd, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&icon));
        text = std::max(text, TextWidth(m_hWnd, label) + static_cast<int>(icon.right - icon.left));
    }
    text += margin;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left;
    if (width >= text + state) {
        const int column0 = text + (width - text - state) / 2;
        ListView_SetColumnWidth(m_hWnd, 0, column0);
        ListView_SetColumnWidth(m_hWnd, 1, width - column0);
    } else {
        ListView_SetColumnWidth(m_hWnd, 1, state);
        ListView_SetColumnWidth(m_hWnd, 0, std::max(0, width - state));
    }
}

void CNotifyList::OnClick(const NMITEMACTIVATE* click) {
    LVHITTESTINFO hit{};
    if (click != nullptr) {
        hit.pt = click->ptAction;  // where the list saw the click (client coordinates)
    } else {
        const DWORD position = GetMessagePos();
        hit.pt = {static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
        ScreenToClient(m_hWnd, &hit.pt);
    }
    const int row = static_cast<int>(SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row >= 0 && (hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)) != 0 && hit.iSubItem == 0)
        ToggleItem(row);
}

void CNotifyList::OnKeyDown(const NMLVKEYDOWN* key) {
    if (key == nullptr || key->wVKey != VK_SPACE) return;
    for (int row = ListView_GetNextItem(m_hWnd, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(m_hWnd, row, LVNI_SELECTED))
        ToggleItem(row);
}

void CNotifyList::ToggleItem(int row) { SetRowState(row, RowState(row) == 1 ? 0 : 1); }

void CNotifyList::SetRowState(int row, int on) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = on == 1 ? 1 : 0;
    SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ListView_SetItemText(m_hWnd, row, 1, const_cast<wchar_t*>(on == 1 ? m_strOn.c_str() : m_strOff.c_str()));
}

void CNotifyList::InsertRow(const wchar_t* text, int on, int itemNumber) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = 0;
    item.pszText = const_cast<wchar_t*>(text);
    item.iImage = on == 1 ? 1 : 0;
    item.lParam = itemNumber;
    const int row = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row >= 0)
        ListView_SetItemText(m_hWnd, row, 1, const_cast<wchar_t*>(on == 1 ? m_strOn.c_str() : m_strOff.c_str()));
}

int CNotifyList::RowState(int row) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage == 1 ? 1 : 0;
}

int CNotifyList::RowItem(int row) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<int>(item.lParam);
}

int CNotifyList::Rows() const { return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }

// ---- The tray-icon chooser --------------------------------------------------------------

bool CIconList::Create(HWND list, HMODULE pictures, HMODULE resources, bool enabled, int chosen) {
    m_hWnd = list;
    if (list == nullptr) return false;
    m_nChosen = chosen;
    LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    style = (style & ~LVS_TYPEMASK) | LVS_ICON | LVS_SINGLESEL;
    SetWindowLongPtrW(list, GWL_STYLE, style);
    m_hImages = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 5, 1);
    for (int id = 700; id <= 702; ++id)
        if (const kv::platform::UniqueIcon icon(static_cast<HICON>(LoadPicture(pictures, resources, id, IMAGE_ICON, 32, 32)));
            icon)
            ImageList_AddIcon(m_hImages, icon.get());
    ListView_SetImageList(list, m_hImages, LVSIL_NORMAL);  // the list view destroys it with itself
    if (enabled)
        Enable();
    else
        Disable();
    return true;
}

void CIconList::Enable() {
    m_bEnabled = true;
    ListView_DeleteAllItems(m_hWnd);
    ListView_SetBkColor(m_hWnd, GetSysColor(COLOR_WINDOW));
    const int count = ImageList_GetImageCount(m_hImages);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE | LVIF_STATE;
        item.iItem = i;
        item.iImage = i;
        item.state = item.stateMask = i == m_nChosen ? LVIS_SELECTED | LVIS_FOCUSED : 0;
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    if (count > 0 && count < 4) {
        const int gap = (client.right - count * 32) / (count + 1);
        for (int i = 0; i < count; ++i) ListView_SetItemPosition(m_hWnd, i, gap + i * (gap + 32), (client.bottom - 32) / 2);
    }
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    Refresh();
}

void CIconList::Disable() {
    m_bEnabled = false;
    ListView_DeleteAllItems(m_hWnd);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW);
    ListView_SetBkColor(m_hWnd, RGB((GetRValue(face) + GetRValue(window)) / 2, (GetGValue(face) + GetGValue(window)) / 2,
                                    (GetBValue(face) + GetBValue(window)) / 2));
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    Refresh();
}

void CIconList::Refresh() {
    const int count = ListView_GetItemCount(m_hWnd);
    for (int i = 0; i < count; ++i) ListView_Update(m_hWnd, i);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CIconList::PaintFrames(HDC dc) {
    if (!m_bEnabled || dc == nullptr) return;
    const int count = ListView_GetItemCount(m_hWnd);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    for (int i = 0; i < count; ++i) {
        RECT icon{};
        icon.left = LVIR_ICON;
        if (!SendMessageW(m_hWnd, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&icon))) continue;
        const int cx = (icon.left + icon.right) / 2, cy = (icon.top + icon.bottom) / 2, half = 16 + 1;
        RECT square{cx - half, cy - half, cx + half, cy + half};
        for (int grow = 4; grow >= 0; --grow) {
            const bool chosen = i == m_nChosen;
            const COLORREF colour = !chosen ? window : grow >= 3 ? highlight : m_bFocus ? highlight : window;
            const kv::platform::UniqueBrush brush(CreateSolidBrush(colour));
            RECT frame{square.left - grow, square.top - grow, square.right + grow, square.bottom + grow};
            FrameRect(dc, &frame, brush.get());
        }
        ImageList_Draw(m_hImages, i, dc, square.left + 1, square.top + 1, ILD_TRANSPARENT);
    }
}

LRESULT CALLBACK CIconList::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CIconList*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr || self->m_pOldProc == nullptr) return 0;
    const WNDPROC old = self->m_pOldProc;
    if (message == WM_PAINT) {
        const LRESULT result = CallWindowProcW(old, hwnd, message, wParam, lParam);
        const auto dc = kv::platform::UniqueWindowDC::Get(hwnd);
        self->PaintFrames(dc.get());
        return result;
    }
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        self->m_pOldProc = nullptr;
    }
    return CallWindowProcW(old, hwnd, message, wParam, lParam);
}
