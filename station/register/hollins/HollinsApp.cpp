/*
 * Watches for device changes from a hidden dialog and starts the register program when the printer
 * lists differ from those last seen. The window thread only counts a change and signals an event;
 * a worker thread takes the changes one by one, compares, runs the register and then refreshes the
 * lists. The count and the stop flag have a lock each. The event must exist before the worker
 * starts, and the worker must be joined before the dialog's members go.
 */
#include "station/register/hollins/HollinsApp.h"

#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/register/common/PrinterRegisterUtility.h"
#include "station/stationutil/ZULPrinterRegistration.h"

#include <commctrl.h>
#include <dbt.h>
#include <objbase.h>
#include <process.h>

const wchar_t kHollinsMutexName[] = L"Local\\3606287D-E55C-4E9B-8435-2B554E3ED834_KV470";
const wchar_t kHollinsExecEventName[] = L"Local\\FF107F8F-700D-4E89-ADFB-1E42601DB1FD_KV470_EXEC_THREAD";

namespace {

unsigned __stdcall AutoExecuteThreadProc(void* parameter) {
    static_cast<CHollinsDlg*>(parameter)->AutoExecuteThread();
    return 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CHollinsDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CHollinsDlg, CDialogEx)
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_DEVICECHANGE()
    ON_WM_CLOSE()
    ON_WM_SYSCOMMAND()
    ON_COMMAND(ID_HOLLINS_ENABLE_REPLACE, &CHollinsDlg::OnMenuEnableReplace)
    ON_BN_CLICKED(IDC_HOLLINS_START, &CHollinsDlg::OnBnClickedStart)
    ON_BN_CLICKED(IDOK, &CHollinsDlg::OnBnClickedClose)
END_MESSAGE_MAP()

CHollinsDlg::~CHollinsDlg() { StopWorker(); }

// Compares queue names position by position: the same queues in another order count as different,
// while a change in a record's other fields goes unnoticed.
bool CHollinsDlg::HasDifference(const std::vector<ZULPrinterInfo>& a, const std::vector<ZULPrinterInfo>& b) {
    ZUL_LOG(5, "A=%d B=%d", static_cast<int>(a.size()), static_cast<int>(b.size()));
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i) {
        ZUL_LOG_W(5, L"A=%s B=%s", a[i].wstrQueueName, b[i].wstrQueueName);
        if (wcscmp(a[i].wstrQueueName, b[i].wstrQueueName) != 0) return true;
    }
    return false;
}

// The minor number matters for major 6 only: 6.1 gives false, 6.2 true, and 10.0 true in spite of
// its minor 0.
bool CHollinsDlg::NeedAdministratorPermissions(DWORD major, DWORD minor) { return major > 6 || (major == 6 && minor >= 2); }

// A program whose manifest names no newer Windows is told 6.2 at most by GetVersionExW, which
// still passes the test.
bool CHollinsDlg::NeedAdministratorPermissions() {
    DWORD major = m_versionMajor, minor = m_versionMinor;
    if (major == 0) {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        ::GetVersionExW(&version);
#pragma GCC diagnostic pop
        major = version.dwMajorVersion;
        minor = version.dwMinorVersion;
    }
    return NeedAdministratorPermissions(major, minor);
}

// The last-seen lists are not filled here and start empty, so a new printer or candidate that is
// present already makes the first device change count as a difference.
BOOL CHollinsDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    const HICON icon = AfxGetApp()->LoadStandardIcon(IDI_APPLICATION);
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    SetWindowText(L"KV470 Hollins");
    // The dialog application's about entry, below a separator in the system menu.
    if (CMenu* system = GetSystemMenu(FALSE)) {
        CString about;
        about.LoadString(IDS_HOLLINS_ABOUTBOX);
        if (!about.IsEmpty()) {
            ::AppendMenuW(system->GetSafeHmenu(), MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(system->GetSafeHmenu(), MF_STRING, IDM_HOLLINS_ABOUTBOX, about);
        }
    }
    m_tray.cbSize = sizeof(m_tray);
    m_tray.hWnd = GetSafeHwnd();
    m_tray.uID = 0;
    m_tray.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    m_tray.uCallbackMessage = WM_HOLLINS_TRAY;
    m_tray.hIcon = icon;
    lstrcpynW(m_tray.szTip, L"KV470 Hollins", 128);
    m_trayAdded = afx::ShellNotifyIcon(NIM_ADD, &m_tray) != FALSE;
    m_menuChecked = m_config.IsEnable(L"AutoPrinterReplace");
    std::wstring text;
    m_config.GetString(StringID_TrayEnableReplace, text);
    m_menuText = text.c_str();
    m_hExecEvent.reset(::CreateEventW(nullptr, FALSE, FALSE, kHollinsExecEventName));
    m_worker.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &AutoExecuteThreadProc, this, 0, nullptr)));
    return TRUE;
}

void CHollinsDlg::OnSysCommand(UINT id, LPARAM lParam) {
    // Windows uses the low four bits of a system command itself: 0x0013 & 0xFFF0 is 0x0010, still
    // the about entry.
    if ((id & 0xFFF0) == IDM_HOLLINS_ABOUTBOX) {
        CHollinsAboutDlg about;
        about.DoModal();
        return;
    }
    CDialogEx::OnSysCommand(id, lParam);
}

// Removing the flag keeps the dialog hidden when something tries to show it. Default then handles
// the same WINDOWPOS with the flag gone.
void CHollinsDlg::OnWindowPosChanging(WINDOWPOS* position) {
    position->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    Default();
}

LRESULT CHollinsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOLLINS_TRAY && (lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN)) {
        ZUL_LOG(5, "in param=%d", static_cast<int>(lParam));
        ShowTrayMenu();
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}

// The window must be in the foreground before the menu opens and gets a message afterwards;
// otherwise a click elsewhere might not close the tray menu.
void CHollinsDlg::ShowTrayMenu() {
    ::SetForegroundWindow(GetSafeHwnd());
    CMenu menu;
    if (!menu.LoadMenu(IDR_HOLLINS_TRAY_MENU)) return;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING | (m_menuChecked ? MF_CHECKED : MF_UNCHECKED), ID_HOLLINS_ENABLE_REPLACE,
                      m_menuText);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    PostMessage(WM_NULL);
    menu.DestroyMenu();
}

// Only saves the choice: the worker does not look at m_menuChecked and starts the register all the
// same, which goes by the saved setting.
void CHollinsDlg::OnMenuEnableReplace() {
    const bool enable = !m_menuChecked;
    ZUL_LOG(3, "Set=%d", enable ? 1 : 0);
    m_menuChecked = enable;
    if (!m_config.SetAutoPrinterReplace(enable)) ZUL_LOG(1, "Failed to SetAutoPrinterReplace.");
}

BOOL CHollinsDlg::OnDeviceChange(UINT eventType, DWORD_PTR) {
    if (eventType == DBT_DEVNODES_CHANGED) {
        ZUL_LOG(5, "device node changed");
        {
            // The count goes up before the event is set, so a woken worker finds it. The event
            // holds one signal however often it is set; the count keeps the number of changes.
            std::lock_guard<std::mutex> lock(m_eventLock);
            ++m_nDeviceEvent;
            ZUL_LOG(5, "USBEvent=%d", m_nDeviceEvent);
        }
        ZUL_LOG(5, "SetEvent");
        ::SetEvent(m_hExecEvent.get());
    }
    return TRUE;
}

// Sleeps on the event, then works until the count is 0. Three changes during one run leave one
// signal and a count of 3: three turns bring it to 0 and the fourth goes back to waiting.
// Resetting the event loses nothing, as the count and the stop flag are written before it is set
// and read after the reset.
void CHollinsDlg::AutoExecuteThread() {
    for (;;) {
        ZUL_LOG(5, "wait");
        const DWORD waited = ::WaitForSingleObject(m_hExecEvent.get(), INFINITE);
        ::ResetEvent(m_hExecEvent.get());
        ZUL_LOG(5, "WaitForSingleObject=%d", static_cast<int>(waited));
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_stopLock);
                if (m_bThreadEnd) {
                    ZUL_LOG(5, "Thread end");
                    return;
                }
            }
            {
                std::lock_guard<std::mutex> lock(m_eventLock);
                if (m_nDeviceEvent <= 0) {
                    ZUL_LOG(5, "ResetEvent");
                    break;
                }
                --m_nDeviceEvent;
                ZUL_LOG(5, "USBEvent=%d", m_nDeviceEvent);
            }
            const bool changed = IsDevListChanged();
            ++m_nComparisons;
            ::SetEvent(m_hCompared.get());
            // The lists are refreshed after the run, so that neither the register's own changes
            // nor a question answered No starts it again while the lists stay the same.
            if (changed) {
                TryExecute();
                UpdateDevList();
            } else {
                ZUL_LOG(5, "skip TryExecute");
            }
        }
    }
}

// Fetches into local lists, so the last-seen ones stay until UpdateDevList. A failed lookup counts
// as no change, and the register is not run.
bool CHollinsDlg::IsDevListChanged() {
    std::vector<ZULPrinterInfo> found, candidates;
    if (FindNewPrinter(CPrinterDBAccessor::GetInstance(), false, found) != 0 ||
        ZUL_PR_GetReplaceCandidatePrinterInfoList(candidates) != 0) {
        ZULLogCheckBail(__FILE__, __LINE__, "nErr == QRMERROR_NO_ERROR");
        return false;
    }
    const bool changed = HasDifference(m_vecReplaceCandidate, candidates) || HasDifference(m_vecNewPrinter, found);
    ZUL_LOG(5, "Result=%d", changed ? 1 : 0);
    return changed;
}

void CHollinsDlg::UpdateDevList() {
    ZUL_LOG(5, "ZUL_PR_GetNewPrinterCount %d", FindNewPrinter(CPrinterDBAccessor::GetInstance(), false, m_vecNewPrinter));
    ZUL_LOG(5, "ZUL_PR_GetReplaceCandidatePrinterInfoList %d", ZUL_PR_GetReplaceCandidatePrinterInfoList(m_vecReplaceCandidate));
}

int CHollinsDlg::Ask(const std::wstring& registerPath) {
    DWORD code = 0;
    const bool ran = PrinterRegisterUtility::RunApplication(registerPath, L"0", false, code,
                                                            PrinterRegisterUtility::StartStyle::Shown);
    ZUL_LOG(5, "Run=%d Ret=%d", ran ? 1 : 0, static_cast<int>(code));
    // The exit code is read back as signed: 0xFFFFFFF7 is the register's -9.
    return ran ? static_cast<int>(code) : -11;
}

int CHollinsDlg::Execute(const std::wstring& registerPath) {
    DWORD code = 0;
    const bool ran = PrinterRegisterUtility::RunApplication(registerPath, L"1", NeedAdministratorPermissions(), code,
                                                            PrinterRegisterUtility::StartStyle::Shown);
    ZUL_LOG(5, "Run=%d Ret=%d", ran ? 1 : 0, static_cast<int>(code));
    return ran ? static_cast<int>(code) : -11;
}

int CHollinsDlg::TryExecute() {
    // The worker and the "Start" button never run it at once.
    std::lock_guard<std::mutex> lock(m_executeLock);
    if (m_strRegisterPath.empty() &&
        !PrinterRegisterUtility::GetModulePath(ZULModuleID_AutoPrinterRegister, ZULModuleKind_Module, ZULPath_Full,
                                               m_strRegisterPath)) {
        ZULLogCheckBail(__FILE__, __LINE__, "bGet != false");
        return -10;
    }
    const int answer = Ask(m_strRegisterPath);
    ZUL_LOG(3, "Answer=%d", answer);
    // Only 100 leads on to the execute run; 101 and 102 are ordinary ends and become 0, and other
    // codes go to the caller as they are.
    if (answer != 100) return answer == 101 || answer == 102 ? 0 : answer;
    const int result = Execute(m_strRegisterPath);
    ZUL_LOG(3, "Result=%d", result);
    if (result != 103) return result;
    ZUL_LOG(3, "Reboot");
    PrinterRegisterUtility::Reboot();
    // The process ends whatever Reboot returned. On the worker thread StopWorker could not be
    // used, as it would wait for the very thread it runs on. The return below is reached only with
    // an m_endProcess that comes back.
    m_endProcess(0);
    return result;
}

// Runs without a comparison and leaves the last-seen lists alone; the window thread is held until
// the run ends.
void CHollinsDlg::OnBnClickedStart() { TryExecute(); }

// Goes through OnClose, which removes the tray icon; ending the dialog directly would skip that.
void CHollinsDlg::OnBnClickedClose() { PostMessage(WM_CLOSE); }

// Called from OnClose and again from the destructor, where the second call finds no handle and
// returns. The flag is set before the event, so the woken worker sees it. A register run in
// progress is waited for to its end.
void CHollinsDlg::StopWorker() {
    if (!m_worker) return;
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_bThreadEnd = true;
    }
    ZUL_LOG(5, "SetEvent");
    ::SetEvent(m_hExecEvent.get());
    ::WaitForSingleObject(m_worker.get(), INFINITE);
    ZUL_LOG(5, "exec thread joined");
    m_worker.reset();
}

void CHollinsDlg::OnClose() {
    StopWorker();
    if (m_trayAdded) afx::ShellNotifyIcon(NIM_DELETE, &m_tray);
    m_trayAdded = false;
    EndDialog(IDCANCEL);
}

// The mutex is never owned; its existence is the mark, so the handle is kept while the program
// runs. Access denied means the name exists but may not be opened, which counts as running;
// another failure to create it lets the start go on.
bool CHollinsApp::IsExecuted() {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kHollinsMutexName);
    const DWORD error = ::GetLastError();
    m_hLocalMutex.reset(mutex);
    ZUL_LOG(3, "CreateMutexW() m_hLocalMutex=0x%x, GetLastError()=%d",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(mutex)), static_cast<int>(error));
    if (mutex == nullptr) return error == ERROR_ACCESS_DENIED;
    return error == ERROR_ALREADY_EXISTS;
}

BOOL CHollinsApp::InitInstance() {
    ZUL_LOG_W(3, L"App Start [%s]", PrinterRegisterUtility::TickCountToString(static_cast<int>(::GetTickCount())).c_str());
    if (IsExecuted()) {
        ZUL_LOG(1, "Already executed.");
        return FALSE;
    }
    m_comInitialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    {
        // The inner block destroys the dialog, and so joins the worker, before ExitInstance
        // releases COM.
        CHollinsDlg dialog;
        if (m_prepareDialog) m_prepareDialog(dialog);
        dialog.DoModal();
    }
    return FALSE;
}

int CHollinsApp::ExitInstance() {
    // After a refused second start COM was not initialised here, and the flag keeps the release
    // from running unmatched.
    if (m_comInitialised) ::CoUninitialize();
    m_comInitialised = false;
    ZUL_LOG_W(3, L"App End [%s]", PrinterRegisterUtility::TickCountToString(static_cast<int>(::GetTickCount())).c_str());
    m_hLocalMutex.reset();
    CWinApp::ExitInstance();
    return 0;
}
