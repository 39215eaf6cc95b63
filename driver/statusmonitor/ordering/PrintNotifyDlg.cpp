#include "driver/statusmonitor/ordering/PrintNotifyDlg.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <string>

namespace {
std::wstring MutexName(const wchar_t* printer) { return std::wstring(L"PRINT_NOTIFY_DLG_MUOBJNAME_") + printer; }
}  // namespace

CPrintNotifyDlg::CPrintNotifyDlg(const wchar_t* printer, int64_t now) : m_strPrinter(printer), m_nTime(now) {
    m_nTemplateId = kTemplate;
}

bool CPrintNotifyDlg::MultiPrintNotifyDlgCheck(const wchar_t* printer) {
    CStmTrace trace(L"CPrintNotifyDlg::MultiPrintNotifyDlgCheck");
    if (printer == nullptr || *printer == 0) return false;
    const kv::platform::UniqueHandle open(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, MutexName(printer).c_str()));
    return static_cast<bool>(open);
}

int CPrintNotifyDlg::CreateMutex(const wchar_t* printer, HANDLE* mutex) {
    if (mutex == nullptr || printer == nullptr || MultiPrintNotifyDlgCheck(printer)) return 0;
    kv::platform::UniqueHandle made(::CreateMutexW(nullptr, FALSE, MutexName(printer).c_str()));
    if (!made || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    *mutex = made.release();  // the caller closes it when its dialog ends
    return 1;
}

int CPrintNotifyDlg::SetLastTimeToReg() {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(m_strPrinter, false, path, MAX_PATH) != 0) return -99;
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) return -99;
    const LONG rc = RegSetValueExW(key.get(), L"PrintNotifyLastCheck", 0, REG_BINARY,
                                   reinterpret_cast<const BYTE*>(&m_nTime), sizeof(m_nTime));
    return rc == ERROR_SUCCESS ? 0 : -99;
}

void CPrintNotifyDlg::OnInitDialog() {
    CStmTrace trace(L"CPrintNotifyDlg::OnInitDialog");
    if (SetLastTimeToReg() != 0) trace.Trace(L"CPrintNotifyDlg::OnInitDialog() SetLastTimeToReg() error \n");
    CStmString position;
    position.LoadString(34019, m_hResource);
    PrintNotifyIconPosition(position, &m_nIconX, &m_nIconY);
    SetWindowTextW(m_hWnd, m_strPrinter);
    CStmString text;
    text.LoadString(254, m_hResource);
    SetDlgItemTextW(m_hWnd, 253, text);
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    wchar_t profile[MAX_PATH] = {};
    if (GetProfilePath(profile, info.DriverName(), info.ModelId(), m_strPrinter) && profile[0] != 0 &&
        GetPrivateProfileIntW(info.ModelId(), L"PrintNotifyFullScreen", 0, profile) == 1) {
        trace.Trace(L"CPrintNotifyDlg::SetFullScreenDisplay()\n");
        m_bFullScreen = true;
        SetWindowPos(m_hWnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
    }
    if (!SetForegroundWindow(m_hWnd)) {
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

INT_PTR CPrintNotifyDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        const auto dc = kv::platform::UniqueWindowDC::Get(hwnd);
        DrawIconEx(dc.get(), m_nIconX, m_nIconY, LoadIconW(nullptr, IDI_INFORMATION), 0, 0, 0, nullptr,
                   DI_NORMAL | DI_DEFAULTSIZE);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, IDCANCEL);
        if (LOWORD(wParam) == 257) EndDialog(hwnd, IDCLOSE);
        return 1;
    case WM_CLOSE:
        EndDialog(hwnd, IDCANCEL);
        return 1;
    default:
        return 0;
    }
}
