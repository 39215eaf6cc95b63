#include "driver/statusmonitor/window/StatusMessageView.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/window/ButtonViews.h"
#include "driver/statusmonitor/window/JobProgressView.h"

#include <cwchar>
#include <string>

namespace {

constexpr int kPrinter = 377, kStatus = 210, kMessage = 212, kTitle = 384, kTsIcon = 241, kTsButton = 215,
              kDocument = 307;

RECT ClientRectOf(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

CStatusMessageView::~CStatusMessageView() = default;

bool CStatusMessageView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    const HMODULE images = StmImageModule(context);
    if (HWND printer = GetDlgItem(dialog, kPrinter)) {
        m_Printer.Attach(printer, false);
        m_Printer.SetResourceModule(images);
        m_Printer.SetSize(120, 42);
        m_Printer.SetImage(595);
    }
    HWND status = GetDlgItem(dialog, kStatus);
    if (status != nullptr) {
        m_Status.Attach(status, false);
        m_Status.SetResourceModule(images);
    }
    m_Message.m_hWnd = GetDlgItem(dialog, kMessage);
    m_Title.m_hWnd = GetDlgItem(dialog, kTitle);
    m_TsIcon.m_hWnd = GetDlgItem(dialog, kTsIcon);
    if (m_TsIcon.m_hWnd != nullptr) {
        m_hTsIcon.reset(static_cast<HICON>(LoadImageW(images, MAKEINTRESOURCEW(631), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR)));
        if (m_hTsIcon) SendMessageW(m_TsIcon.m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(m_hTsIcon.get()), 0);
    }
    m_TsButton.m_hWnd = GetDlgItem(dialog, kTsButton);
    m_Document.m_hWnd = GetDlgItem(dialog, kDocument);
    if (m_Message.m_hWnd != nullptr) {
        m_rcMessage[0] = ClientRectOf(dialog, m_Message.m_hWnd);
        m_rcMessage[1] = m_rcMessage[0];
        m_rcMessage[1].top = status != nullptr ? ClientRectOf(dialog, status).top : m_rcMessage[0].top - 14;
    }
    // From the top of the client area to marker 380.
    if (HWND marker = GetDlgItem(dialog, 380)) {
        RECT a{}, w{};
        GetWindowRect(marker, &a);
        GetWindowRect(dialog, &w);
        const int frame = GetSystemMetrics(SM_CYDLGFRAME), top = frame + GetSystemMetrics(SM_CYCAPTION);
        m_rcView = RECT{frame, 0, (w.right - w.left) - frame, (a.top - w.top) - top};
        m_nOriginX = frame;
        m_nOriginY = top;
        ::ShowWindow(marker, SW_HIDE);
    }
    if (m_Title.m_hWnd != nullptr) {
        m_hTitleFont.reset(TwelvePointFont(m_Title.m_hWnd));
        SendMessageW(m_Title.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hTitleFont.get()), TRUE);
    }
    return true;
}

void CStatusMessageView::Terminate() {
    m_Status.StopAnimation();
    m_Printer.StopAnimation();
}

bool CStatusMessageView::SetMode(int32_t mode) {
    if (mode >= 7) return false;
    if (mode == m_nMode) return true;
    m_nMode = mode;
    m_Document.SetFittedText(L"");
    if (m_Message.m_hWnd == nullptr) return true;
    const RECT& r = m_rcMessage[mode == 2 ? 1 : 0];
    MoveWindow(m_Message.m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    if (m_Document.m_hWnd != nullptr) {
        if (mode == 2) {
            ::ShowWindow(m_Document.m_hWnd, SW_HIDE);
            ::EnableWindow(m_Document.m_hWnd, FALSE);
        } else {
            ::EnableWindow(m_Document.m_hWnd, IsEnabled());
            ::ShowWindow(m_Document.m_hWnd, IsVisible() ? SW_SHOW : SW_HIDE);
        }
    }
    return true;
}

void CStatusMessageView::ApplyTsButton() {
    const bool on = m_dwTsType != 0 && IsVisible();
    for (HWND c : {m_TsButton.m_hWnd, m_TsIcon.m_hWnd}) {
        if (c == nullptr) continue;
        ::EnableWindow(c, on && IsEnabled());
        ::ShowWindow(c, on ? SW_SHOW : SW_HIDE);
    }
}

bool CStatusMessageView::SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) {
    PROGRESS_JOB_INFO record{};
    const bool hasRecord = progress != nullptr && progress->GetProgressData(&record, 0) != 0;
    if (status == nullptr) return true;
    CStmString message;
    status->LoadStatusString(message);
    if (std::wcscmp(message.c_str(), m_strLastMessage.c_str()) != 0) {
        if (m_Message.m_hWnd != nullptr) SetWindowTextW(m_Message.m_hWnd, message.c_str());
        m_strLastMessage = message;
    }
    const STM_PRINTER_BMP& bmp = status->PrinterBmp();
    m_Status.SetSize(111, 88);
    m_Status.SetImage(bmp.nBitmapId);
    const int32_t iconId = bmp.nValue[1];
    if (m_Status.Window() != nullptr && iconId != m_nLastIconId) {
        HICON icon = iconId != 0 ? static_cast<HICON>(LoadImageW(StmImageModule(m_hContext), MAKEINTRESOURCEW(iconId),
                                                                 IMAGE_ICON, 111, 88, LR_DEFAULTCOLOR))
                                 : nullptr;
        m_Status.SetIcon(icon, iconId != 0 && icon != nullptr);  // the picture destroys it when replaced
    }
    m_nLastIconId = iconId;
    CStmString title;
    status->LoadStatusMessage(title);
    if (m_Title.m_hWnd != nullptr) SetWindowTextW(m_Title.m_hWnd, title.c_str());
    TroubleShootInfo ts;
    m_dwTsType = status->GetTroubleShootInfo(ts);
    if (m_dwTsType == 12) m_dwTsType = 0;
    ApplyTsButton();
    if (m_TsButton.m_hWnd != nullptr) {
        CStmString caption;
        caption.LoadString(m_dwTsType == 9 ? 1632 : m_dwTsType == 10 ? 1603 : 1631, m_hContext);
        SetWindowTextW(m_TsButton.m_hWnd, caption.c_str());
    }
    const std::wstring document = hasRecord && record.dwJobId != 0 ? std::wstring(record.szDocument, wcsnlen(record.szDocument, 64))
                                                                   : std::wstring();
    m_Document.SetFittedText(document.c_str());
    return true;
}

bool CStatusMessageView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    for (int id : {kPrinter, kMessage, kStatus, kTitle})
        if (HWND c = GetDlgItem(m_hDlg, id)) ::EnableWindow(c, enable);
    ApplyTsButton();
    if (m_Document.m_hWnd != nullptr) ::EnableWindow(m_Document.m_hWnd, m_nMode == 1 && enable);
    return previous;
}

bool CStatusMessageView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    for (int id : {kPrinter, kMessage, kStatus, kTitle})
        if (HWND c = GetDlgItem(m_hDlg, id)) ::ShowWindow(c, show ? SW_SHOW : SW_HIDE);
    ApplyTsButton();
    if (m_Document.m_hWnd != nullptr) ::ShowWindow(m_Document.m_hWnd, m_nMode == 1 && show ? SW_SHOW : SW_HIDE);
    return previous;
}

void CStatusMessageView::Move(int32_t x, int32_t y) {
    const int32_t dx = x - m_nOriginX, dy = y - m_nOriginY;
    for (RECT& r : m_rcMessage) OffsetRect(&r, dx, dy);
    m_controls = {kMessage, kPrinter, kTitle, kStatus, kTsIcon, kTsButton};
    CStatusView::Move(x, y);
}
