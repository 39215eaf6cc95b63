#include "driver/statusmonitor/ordering/EntryIconDlg.h"

#include "platform/handles.h"

#include <string>

namespace {
std::wstring MutexName(const wchar_t* printer) { return std::wstring(L"ENTRY_ICON_DLG_MUOBJNAME_") + printer; }
}  // namespace

CEntryIconDlg::CEntryIconDlg(const wchar_t* printer, HMODULE pictures, CStmUsageLog* log)
    : m_strPrinter(printer), m_hPictures(pictures), m_pLog(log) {
    m_nTemplateId = kTemplate;
}

bool CEntryIconDlg::MultiEntryIconDlgCheck(const wchar_t* printer) {
    if (printer == nullptr || *printer == 0) return false;
    const kv::platform::UniqueHandle open(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, MutexName(printer).c_str()));
    return static_cast<bool>(open);
}

int CEntryIconDlg::CreateMutex(const wchar_t* printer, HANDLE* mutex) {
    if (mutex == nullptr || printer == nullptr || MultiEntryIconDlgCheck(printer)) return 0;
    kv::platform::UniqueHandle made(::CreateMutexW(nullptr, FALSE, MutexName(printer).c_str()));
    if (!made || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    *mutex = made.release();  // the caller closes it when its dialog ends
    return 1;
}

void CEntryIconDlg::BindControls(HWND hwnd, WPARAM, LPARAM) {
    m_picture.SetResourceModule(m_hPictures != nullptr ? m_hPictures : m_hResource);
    m_picture.Attach(GetDlgItem(hwnd, 245), false);
    m_hText = GetDlgItem(hwnd, 246);
}

INT_PTR CEntryIconDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        m_picture.SetSize(105, 80);
        m_picture.SetInterval(1000);
        const int32_t frames[2] = {501, 500};
        m_picture.SetFrames(2, frames);
        CStmString text;
        text.LoadString(247, m_hResource);
        SetWindowTextW(m_hText, text);
        if (!SetForegroundWindow(hwnd)) {
            SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (m_pLog != nullptr) m_pLog->Increment(2, 20, m_strPrinter);
            m_picture.StopAnimation();
            EndDialog(hwnd, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            if (m_pLog != nullptr) m_pLog->Increment(2, 21, m_strPrinter);
            m_picture.StopAnimation();
            EndDialog(hwnd, IDCANCEL);
        }
        return 1;
    default:
        return 0;
    }
}
