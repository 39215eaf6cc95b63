/*
 * Runs the modal alert that shows an instruction text and picture while a print job waits, with
 * buttons to continue or stop. WM_INITDIALOG places the window, chooses and fills the text
 * control, hands the window to the progress meter and checks that the wait still stands. Only then
 * is m_bActive set and the owner told, and EndDialog uses that flag to decide whether the owner
 * must be told of the end. The meter is used without further checks after the start, which relies
 * on DoModal refusing a null one.
 */
#include "driver/statusmonitor/alerts/DoubleSidesDlg.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/StmUtil.h"

#include <richedit.h>

#include <string>

namespace {

constexpr UINT kInstructionString = 4000;
constexpr UINT kPaperSourceString = 4300;
constexpr int32_t kPicture = 30500;

// The rich-edit library of the system folder only (never one found beside the program).
HMODULE LoadRichEdit() {
    wchar_t folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    // The margin of 16 leaves room for the 13 characters appended below and the terminator.
    if (n == 0 || n >= MAX_PATH - 16) return nullptr;
    return LoadLibraryW((std::wstring(folder) + L"\\RichEd32.Dll").c_str());
}

}  // namespace

// The library is loaded before any window exists because it registers the "RichEdit" class that
// JudgeRtlRightReading creates a control of.
CDoubleSidesDlg::CDoubleSidesDlg() : CAlertDlgBase(105, 0), m_hRichEdit(LoadRichEdit()) {}

CDoubleSidesDlg::~CDoubleSidesDlg() = default;

INT_PTR CDoubleSidesDlg::DoModal(DWORD waitReason, CProgressMeter* meter, uint32_t nameKind, const wchar_t* printer,
                                 DWORD jobId) {
    // Without a meter or a job there is nothing to wait for, so no window is made and the caller
    // gets the same answer as for a finished wait.
    if (meter == nullptr || jobId == 0) return kAlertWaitOver;
    return CAlertDlgBase::DoModal(waitReason, meter, nameKind, printer, jobId);
}

void CDoubleSidesDlg::Place() {
    RECT owner{}, self{};
    // Without an owner the rectangle stays zero and the placing starts from the top left corner.
    if (m_hOwnerWnd != nullptr) GetWindowRect(m_hOwnerWnd, &owner);
    GetWindowRect(m_hWnd, &self);
    const int width = self.right - self.left, height = self.bottom - self.top;
    const int fullWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    const int fullHeight = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    int x = owner.left, y = owner.top;
    // Pulls the window back from the right edge: left 1500 and width 600 on a 1920 wide area give
    // x = 1320.
    if (x + width > fullWidth) x = fullWidth - width;
    if (y + height > fullHeight) y = fullHeight - height;
    int32_t originX = 0, originY = 0;
    GetForegroundMonitorWorkOrigin(&originX, &originY);
    x += originX;
    y += originY;
    // Going topmost and straight back lifts the window above the other normal windows without
    // activating it or leaving it always on top.
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, width, height, SWP_NOACTIVATE);
}

void CDoubleSidesDlg::JudgeRtlRightReading() {
    CStmString text;
    text.LoadString(kInstructionString, m_hResource);
    // Either the dialog's own reading order or right-to-left characters in the instruction text
    // are enough.
    const bool rtl = (GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0 || HasRightToLeftChars(text);
    const HWND original = GetDlgItem(m_hWnd, kDoubleSidesText);
    m_hText = original;
    m_bRtl = 0;
    if (rtl && original != nullptr) {
        m_bRtl = 1;
        RECT client{}, own{}, placed{};
        GetClientRect(original, &own);
        GetClientRect(m_hWnd, &client);
        GetWindowRect(original, &placed);
        // CreateWindowExW expects a child's position in client coordinates of the parent, so the
        // screen rectangle is converted first.
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        const int w = own.right - own.left, h = own.bottom - own.top;
        // Centres the replacement: a client width of 500 and a control width of 400 give left =
        // 50.
        const int left = (client.right - client.left - w) / 2;
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(original, GWL_STYLE)) | WS_VSCROLL | ES_RIGHT;
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(original, GWL_EXSTYLE)) | WS_EX_LEFTSCROLLBAR |
                              WS_EX_RTLREADING | WS_EX_RIGHT;
        HWND replacement = CreateWindowExW(exStyle, L"RichEdit", L"DbSideRichEditWnd", style, left, placed.top, w, h,
                                           m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDoubleSidesRtlText)),
                                           GetModuleHandleW(nullptr), nullptr);
        // The original is hidden only once the replacement exists, so a failed creation still
        // leaves a text control to fill.
        if (replacement != nullptr) {
            ShowWindow(original, SW_HIDE);
            CHARFORMATW format{};
            format.cbSize = sizeof(format);
            format.dwMask = 0xFFFFFFFF;
            if (SendMessageW(original, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)) != 0)
                SendMessageW(replacement, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
            m_hText = replacement;
        } else {
            ShowWindow(original, SW_SHOW);
        }
    }
    if (m_hText != nullptr) {
        const LRESULT options = SendMessageW(m_hText, EM_GETLANGOPTIONS, 0, 0);
        // Automatic font switching is turned off before any text is set, so the control keeps its
        // font when the text mixes scripts.
        SendMessageW(m_hText, EM_SETLANGOPTIONS, 0, options & ~static_cast<LRESULT>(IMF_AUTOFONT));
    }
}

// Gives the text a border only when it has a vertical scroll bar. It must run after the text is
// set, since the length of the text decides that.
void CDoubleSidesDlg::ChangeEditStyle() {
    if (m_hText == nullptr) return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    LONG_PTR style = GetWindowLongPtrW(m_hText, GWL_STYLE);
    LONG_PTR exStyle = GetWindowLongPtrW(m_hText, GWL_EXSTYLE);
    if (GetScrollInfo(m_hText, SB_VERT, &info)) {
        style |= WS_BORDER;
        exStyle |= WS_EX_CLIENTEDGE;
    } else {
        style &= ~static_cast<LONG_PTR>(WS_BORDER);
        exStyle &= ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE);
    }
    SetWindowLongPtrW(m_hText, GWL_STYLE, style);
    SetWindowLongPtrW(m_hText, GWL_EXSTYLE, exStyle);
    // Windows caches the frame, so the new border styles show only after SWP_FRAMECHANGED.
    SetWindowPos(m_hText, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CDoubleSidesDlg::OnInitDialog() {
    Place();
    // The Close command is disabled, which leaves the dialog's buttons as the way to answer.
    EnableMenuItem(GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED);
    JudgeRtlRightReading();
    if (m_hText != nullptr) SendMessageW(m_hText, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
    CStmString text;
    bool endAtOnce = false;
    if (m_dwWaitReason == kWaitDoubleSides)
        text.LoadString(kInstructionString, m_hResource);
    else
        endAtOnce = true;
    PROGRESS_JOB_INFO job{};
    if (m_pProgressMeter != nullptr && m_pProgressMeter->GetJobStatus(&job) != 0) {
        CStmString line;
        line.LoadString(kPaperSourceString, m_hResource);
        // Forces an end on the fixed-size field before it is used as a string.
        job.szPaperSource[63] = 0;
        if (!line.IsEmpty() && job.szPaperSource[0] != 0) {
            // The blank line is part of the format pattern, so it appears only together with the
            // paper source line placed above the instructions.
            line += L"\r\n\r\n";
            CStmString formatted;
            formatted.Format(line.c_str(), job.szPaperSource);
            if (!formatted.IsEmpty()) text = formatted + text;
        }
    }
    if (m_hText != nullptr) {
        // Code page 1200 is UTF-16, matching the wide string. A result of 0 means the text was not
        // set, and SetWindowTextW takes over.
        SETTEXTEX set{ST_DEFAULT, 1200};
        if (SendMessageW(m_hText, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(text.c_str())) == 0)
            SetWindowTextW(m_hText, text);
    }
    ChangeEditStyle();
    // Another wait reason ends here, before the meter's notice window is touched.
    if (endAtOnce) {
        EndDialog(kAlertWaitOver);
        return TRUE;
    }
    HWND notice = nullptr;
    // The previous notice window is read before this window's handle is given to the meter,
    // otherwise it could not be restored.
    if (m_pProgressMeter->GetNoticeWindow(&notice) == 0) notice = nullptr;
    m_hSavedNoticeWnd = notice;
    m_pProgressMeter->SetOption(1, reinterpret_cast<uintptr_t>(m_hWnd));
    DWORD reason = 0;
    // The wait may have ended while the window was being built, so the reason is asked again once
    // the meter has the handle. No reason counts as stopped, a different one as over.
    if (m_pProgressMeter->GetWaitReason(&reason) == 0) {
        EndDialog(kAlertStopped);
        return TRUE;
    }
    if (reason != kWaitDoubleSides) {
        EndDialog(kAlertWaitOver);
        return TRUE;
    }
    // Set only after all early exits, so an alert that was never shown sends the owner no closing
    // notice.
    m_bActive = 1;
    const CTellvaneApp& app = TellvaneApp();
    m_Picture.SetResourceModule(app.m_hBitmap != nullptr ? app.m_hBitmap : m_hResource);
    m_Picture.Attach(GetDlgItem(m_hWnd, kDoubleSidesPicture), false);
    m_Picture.SetSize(418, 102);
    m_Picture.StopAnimation();
    m_Picture.SetImage(kPicture);
    ShowAlert();
    if (m_hOwnerWnd != nullptr) SendMessageW(m_hOwnerWnd, WM_STM_ALERT_WINDOW, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return TRUE;
}

void CDoubleSidesDlg::EndDialog(INT_PTR result) {
    // Several paths can end the dialog; a later call after the first must not notify the owner
    // again or replace the result.
    if (RunEnded()) return;
    const bool announced = m_bActive != 0;
    // Cleared before the synchronous SendMessageW, so a call that comes back in during it finds
    // the alert inactive.
    m_bActive = 0;
    if (announced && m_hOwnerWnd != nullptr) SendMessageW(m_hOwnerWnd, WM_STM_ALERT_WINDOW, 0, 0);
    CAlertDlgBase::EndDialog(result);
}

LRESULT CDoubleSidesDlg::OnProgressIFWait(WPARAM wParam, LPARAM lParam) {
    // Posted rather than sent, so this dialog can end without waiting for the owner to handle the
    // new wait.
    if (m_hOwnerWnd != nullptr) PostMessageW(m_hOwnerWnd, WM_PROGRESSIF_WAIT, wParam, lParam);
    EndDialog(kAlertStopped);
    return 0;
}

INT_PTR CDoubleSidesDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOVE:
        // A hidden owner follows the alert, so it reappears where the user moved it. m_bActive
        // keeps the moves made by Place from shifting it. The casts to short keep negative
        // positions: 0xFFF6 is -10, not 65526.
        if (m_bActive != 0 && m_hOwnerWnd != nullptr && !IsWindowVisible(m_hOwnerWnd))
            SetWindowPos(m_hOwnerWnd, nullptr, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), 0,
                         0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kDoubleSidesStop) {
            // Both buttons go dead to prevent a second answer. Stop only requests the cancel here
            // and leaves the dialog open, while Continue ends it directly.
            DisableControls({kDoubleSidesContinue, kDoubleSidesStop});
            m_pProgressMeter->CancelJob(m_dwJobId, kDoubleSidesCancelReason);
            return TRUE;
        }
        if (LOWORD(wParam) == kDoubleSidesContinue) {
            DisableControls({kDoubleSidesContinue, kDoubleSidesStop});
            EndDialog(kAlertWaitOver);
            return TRUE;
        }
        return FALSE;
    // A close request from outside gives the same result as a stopped wait, not as Continue.
    case WM_STM_ALERT_CLOSE:
        EndDialog(kAlertStopped);
        return TRUE;
    default:
        return CAlertDlgBase::DialogProc(hwnd, message, wParam, lParam);
    }
}
