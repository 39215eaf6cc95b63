#include "driver/statusmonitor/ordering/WaitDlg.h"

#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include "platform/launcher.h"
#include "platform/window_timers.h"

#include <cwchar>

std::wstring RyxSetupCommandLine(const std::wstring& program, HWND window, UINT message, bool on) {
    wchar_t ret[64] = {};
    swprintf(ret, 64, L" /Ret=WM:%llx;%x", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)), message);
    return L"\"" + program + L"\" /Act=Ch /RYXP=A:NC" + ret + (on ? L" /Agt=On" : L" /Agt=Off");
}

CWaitDlg::CWaitDlg(const wchar_t* driver, const wchar_t* printer, const wchar_t* resourcePath, HWND owner)
    : m_hOwner(owner), m_strDriver(driver != nullptr ? driver : L""), m_strPrinter(printer != nullptr ? printer : L"") {
    if (resourcePath != nullptr && *resourcePath != 0)
        m_hResource.reset(LoadLibraryExW(resourcePath, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    m_agent.Load(m_strDriver, m_strPrinter);
}

CWaitDlg::~CWaitDlg() = default;

bool CWaitDlg::HasTemplate() const {
    return m_hResource && FindResourceW(m_hResource.get(), MAKEINTRESOURCEW(kTemplate), RT_DIALOG) != nullptr;
}

INT_PTR CWaitDlg::DoModal() {
    if (!HasTemplate()) return -1;
    return DialogBoxParamW(m_hResource.get(), MAKEINTRESOURCEW(kTemplate), m_hOwner, &CWaitDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CWaitDlg::Start() {
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (menu != nullptr) {
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_DISABLED);
        EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_GRAYED);
    }
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_MINIMIZEBOX));
    CStmString title, text;
    title.LoadString(1360, m_hResource.get());
    text.LoadString(3003, m_hResource.get());
    SetWindowTextW(m_hWnd, title);
    SetDlgItemTextW(m_hWnd, 222, text);
    m_bStartPending = true;
    m_nTimer = kv::platform::SetWindowTimer(m_hWnd, kStartTimer, kStartDelayMs);
}

void CWaitDlg::KillCurrentTimer() {
    if (m_nTimer != 0) kv::platform::KillWindowTimer(m_hWnd, m_nTimer);
    m_nTimer = 0;
}

void CWaitDlg::OnTimer(UINT_PTR id) {
    if (id != m_nTimer) return;
    KillCurrentTimer();
    if (m_bStartPending) {
        m_bStartPending = false;
        m_nResult = SetSAgentEx(m_nMode);
        if (m_nResult != 0) {
            m_nTimer = kv::platform::SetWindowTimer(m_hWnd, kWaitTimer, kWaitMs);
            if (m_nTimer != 0) return;
        }
    }
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

int CWaitDlg::SetSAgentEx(int mode) {
    CStmTrace trace(L"CWaitDlg::SetSAgentEx");
    if (m_agent.IsLoaded()) {
        const int type = mode == 0 ? kAgentUninstall : mode == 1 ? kAgentInstallStart : kAgentInstall;
        if (m_hWnd != nullptr) return m_agent.SetSAgentEx(type, m_hWnd, kAgentMessage) == 0 ? 1 : 0;
        m_agent.Execute(type, nullptr, 0);
        return 0;
    }
    trace.Trace(L"Call Sdk\n");
    if (mode == 0 || mode == 1) return RunRyxSetup(mode == 1) ? 1 : 0;
    return 0;
}

bool CWaitDlg::RunRyxSetup(bool on) {
    CStmRegKey info;
    if (!info.Open(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RYXAPIInfo", KEY_READ)) return false;
    std::wstring folder = info.GetString(L"InstallDir", L"", 520).c_str();
    if (folder.empty()) return false;
    if (folder.back() != L'\\') folder += L'\\';
    const std::wstring program = folder + kRyxSetupProgram;
    if (program.size() >= MAX_PATH) return false;
    kv::platform::LaunchRequest request;
    request.file = program;
    const std::wstring line = RyxSetupCommandLine(program, m_hWnd, kSetupMessage, on);
    request.parameters = line.substr(program.size() + 3);  // after the quoted program and its blank
    DWORD error = 0;
    return static_cast<bool>(kv::platform::Launch(request, &error));  // the handle is closed at once
}

INT_PTR CALLBACK CWaitDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        auto* self = reinterpret_cast<CWaitDlg*>(lParam);
        self->m_hWnd = hwnd;
        self->Start();
        return TRUE;
    }
    auto* self = reinterpret_cast<CWaitDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return FALSE;
    switch (message) {
    case WM_TIMER:
        self->OnTimer(static_cast<UINT_PTR>(wParam));
        return TRUE;
    case kSetupMessage:
    case kAgentMessage: {
        CStmTrace trace(message == kSetupMessage ? L"CWaitDlg::OnRYXAPISetupMessage" : L"CWaitDlg::OnAgentControlMessage");
        self->KillCurrentTimer();
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
    case WM_DESTROY:
        self->KillCurrentTimer();
        self->m_hWnd = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
