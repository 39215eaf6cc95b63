#include "driver/ui/sheets/DlgMessage.h"

#include <algorithm>
#include <string>

#include "driver/ui/sheets/CQYRes.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {
constexpr int kOk = 6390, kOk2 = 6391, kCancel = 6392;
constexpr COLORREF kPictureMask = RGB(0, 128, 128);

RECT ChildRect(HWND dialog, int id) {
    RECT r{};
    HWND child = GetDlgItem(dialog, id);
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Place(HWND dialog, int id, int x, int y, int w, int h) { MoveWindow(GetDlgItem(dialog, id), x, y, w, h, TRUE); }
}  // namespace

MessageKindInfo GetMessageKindInfo(int kind) {
    switch (kind) {
        case 1: return {0, true, 512, kOk, 0};
        case 2: return {0, true, 1024, kOk, 0};
        case 3: return {0, false, 0, kOk2, 0};
        case 4: return {0, false, 0, kOk2, kCancel};
        case 5: return {2362, false, 0, kOk, 0};
        case 6: return {0, true, 2048, kOk, 0};
        case 7: return {0, false, 0, kOk2, kCancel};
        case 8: return {2363, true, 0x100000, kOk, 0};
        case 9: return {2364, true, 0x100000, kOk, 0};
        case 10: return {2364, false, 0, kOk, 0};
        case 11: return {2365, false, 0, kOk, 0};
        case 12: return {2366, true, 0x100000, kOk, 0};
        case 13: return {2367, true, 0x100000, kOk, 0};
        case 14: return {2368, false, 0, kOk, 0};
        case 17: return {0, true, 0x400000, kOk, 0};
        case 18: return {0, true, 0x800000, kOk, 0};
        case 19: return {0, true, 0x2000000, kOk, 0};
        case 20: return {0, true, 0x1000000, kOk, 0};
        case 21: return {0, true, 0x8000000, kOk, 0};
        case 22: return {2372, true, 0x10000000, kOk, 0};
        case 23: return {2363, true, 0x100000, kOk, 0};
        case 24: return {2371, false, 0, kOk, 0};
        case 25: return {2370, false, 0, kOk, 0};
        default: return {-1, false, 0, 0, 0};
    }
}

void CDlgMessage::Start(HWND window, const MessageRecord* record) {
    CComDlg::OnInitDialog(window, record ? record->state : nullptr);
    if (!record || !m_pState) return;
    m_nKind = record->kind;
    m_info = GetMessageKindInfo(m_nKind);
    SetWindowTextW(window, record->caption ? record->caption : L"");
    SetDlgItemTextW(window, kText, record->text ? record->text : L"");
    if (m_info.firstText && m_pState->resources) {
        SetDlgItemTextW(window, kFirst, m_pState->resources->LoadUiString(m_info.firstText).c_str());
        if (m_info.secondText) SetDlgItemTextW(window, kSecond, m_pState->resources->LoadUiString(m_info.secondText).c_str());
    }
    Layout();
}

void CDlgMessage::Layout() {
    HWND d = m_hWnd;
    const RECT text = ChildRect(d, kText), image = ChildRect(d, kImage), box = ChildRect(d, kDontShowAgain);
    const RECT first = ChildRect(d, kFirst);
    // The text measured in its own font at the template's width.
    wchar_t buffer[2048] = {};
    GetDlgItemTextW(d, kText, buffer, 2048);
    platform::UniqueWindowDC dc(d, GetDC(d));
    HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendDlgItemMessageW(d, kText, WM_GETFONT, 0, 0)));
    RECT measured{0, 0, text.right - text.left, 0};
    DrawTextW(dc.get(), buffer, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc.get(), old);
    const int growX = std::max<LONG>(0, measured.right - (text.right - text.left));
    const int growY = std::max<LONG>(0, measured.bottom - (text.bottom - text.top));
    // The image: the system icon's size or the bitmap's.
    SIZE picture{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    if (m_info.bitmap > 0 && m_pState->resources) {
        platform::UniqueBitmap bitmap(m_pState->resources->LoadBitmap(m_info.bitmap));
        BITMAP b{};
        if (bitmap && GetObjectW(bitmap.get(), sizeof b, &b)) picture = {b.bmWidth, b.bmHeight};
    }
    if (m_info.bitmap < 0) picture = {0, 0};
    const int frameW = std::max<LONG>(image.right - image.left, picture.cx);
    const int shiftX = frameW - (image.right - image.left);
    const int textDown = std::max<LONG>(0, (picture.cy - (text.bottom - text.top)) / 2);
    Place(d, kImage, image.left, image.top, frameW, std::max<LONG>(image.bottom - image.top, picture.cy));
    ShowWindow(GetDlgItem(d, kImage), m_info.bitmap < 0 ? SW_HIDE : SW_SHOW);
    const int textW = text.right - text.left + growX, textH = text.bottom - text.top + growY;
    Place(d, kText, text.left + shiftX, text.top + textDown, textW, textH);
    int bottom = std::max<LONG>(text.top + textDown + textH, image.top + picture.cy);
    const int boxGap = box.top - text.bottom;
    if (m_info.box) {
        Place(d, kDontShowAgain, box.left + shiftX, bottom + boxGap, box.right - box.left + growX, box.bottom - box.top);
        bottom += boxGap + (box.bottom - box.top);
    }
    ShowWindow(GetDlgItem(d, kDontShowAgain), m_info.box ? SW_SHOW : SW_HIDE);
    // The dialog grows by the text's excess; the row of the box goes when the box is hidden.
    RECT window{}, client{};
    GetWindowRect(d, &window);
    GetClientRect(d, &client);
    const int width = client.right + growX + shiftX;
    const int buttonsTop = bottom + (first.top - box.bottom);
    const int buttonW = first.right - first.left, buttonH = first.bottom - first.top;
    const int height = buttonsTop + buttonH + (client.bottom - first.bottom);
    if (m_info.firstText) {
        if (m_info.secondText) {
            const int gap = (width - 2 * buttonW) / 5;
            const int left = (width - 2 * buttonW - gap) / 2;
            Place(d, kFirst, left, buttonsTop, buttonW, buttonH);
            Place(d, kSecond, left + buttonW + gap, buttonsTop, buttonW, buttonH);
        } else {
            Place(d, kFirst, (width - buttonW) / 2, buttonsTop, buttonW, buttonH);
        }
        ShowWindow(GetDlgItem(d, kSecond), m_info.secondText ? SW_SHOW : SW_HIDE);
    }
    const int outerW = (window.right - window.left) - client.right + width;
    const int outerH = (window.bottom - window.top) - client.bottom + height;
    // Centred on the work area of the foreground window's monitor when that is not the primary
    // one and does not begin at the origin, else on the desktop.
    RECT limit{};
    HMONITOR monitor = MonitorFromWindow(GetForegroundWindow(), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY) &&
        (info.rcWork.left != 0 || info.rcWork.top != 0))
        limit = info.rcWork;
    else
        GetWindowRect(GetDesktopWindow(), &limit);
    MoveWindow(d, limit.left + (limit.right - limit.left - outerW) / 2, limit.top + (limit.bottom - limit.top - outerH) / 2, outerW,
               outerH, TRUE);
}

void CDlgMessage::DrawImage(const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlID != kImage || m_info.bitmap < 0) return;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (m_info.bitmap == 0) {
        DrawIcon(item->hDC, item->rcItem.left, item->rcItem.top, LoadIconW(nullptr, IDI_INFORMATION));
        return;
    }
    if (!m_pState || !m_pState->resources) return;
    platform::UniqueBitmap bitmap(m_pState->resources->LoadBitmap(m_info.bitmap));
    if (!bitmap) return;
    BITMAP b{};
    GetObjectW(bitmap.get(), sizeof b, &b);
    platform::UniqueDC memory(CreateCompatibleDC(item->hDC));
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    const RECT& r = item->rcItem;
    TransparentBlt(item->hDC, r.left + (r.right - r.left - b.bmWidth) / 2, r.top + (r.bottom - r.top - b.bmHeight) / 2, b.bmWidth,
                   b.bmHeight, memory.get(), 0, 0, b.bmWidth, b.bmHeight, kPictureMask);
    SelectObject(memory.get(), old);
}

void CDlgMessage::OnCommand(WORD id, WORD) {
    switch (id) {
        case kDontShowAgain: {
            if (!m_pState || !m_pState->settings || !m_info.flag) return;
            CData& data = *m_pState->settings;
            const bool on = IsDlgButtonChecked(m_hWnd, kDontShowAgain) == BST_CHECKED;
            DriverDevMode* dm = SheetSettings::GetWorkingDevMode(data);
            dm->dwMessageDialogFlags = on ? dm->dwMessageDialogFlags | m_info.flag : dm->dwMessageDialogFlags & ~m_info.flag;
            std::uint32_t stored = 0;
            data.GetMessageDialogFlag(&stored);
            data.SetMessageDialogFlag(on ? stored | m_info.flag : stored & ~m_info.flag);
            return;
        }
        case kFirst:
        case IDOK:
            EndDialog(m_hWnd, IDOK);
            return;
        case kSecond:
        case IDCANCEL:
            EndDialog(m_hWnd, IDCANCEL);
            return;
        default:
            return;
    }
}

bool CDlgMessage::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
    if (message != WM_DRAWITEM) return false;
    DrawImage(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    result = TRUE;
    return true;
}

INT_PTR CALLBACK MessageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        std::unique_ptr<CDlgMessage> made(new (std::nothrow) CDlgMessage());
        if (!made) return TRUE;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
        made.release()->Start(window, reinterpret_cast<const MessageRecord*>(lParam));
        return TRUE;
    }
    return ComDialogProc<CDlgMessage>(window, message, wParam, lParam);
}

}  // namespace kv::driverui
