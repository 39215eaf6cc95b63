#include "station/helpers/kelham/KelhamApp.h"

#include "platform/launcher.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <commctrl.h>
#include <process.h>

#include <cwchar>

const wchar_t kKelhamMutexName[] = L"Local\\545E1E5E-7D5E-4d2f-B3E3-70D753D571E9KV470";

bool IsExpectedPrintManagerExit(int exitCode) {
    switch (exitCode) {
    case 0: case 2: case -100: case -101: case -102: case -103: return true;
    default: return false;
    }
}

std::wstring KelhamProcessMarker(const std::wstring& dataFolder, DWORD processId) {
    return dataFolder + L"procid" + std::to_wstring(processId);
}

UINT KelhamRestartMessage(WORD primaryLanguage) {
    return primaryLanguage == LANG_JAPANESE ? IDS_KELHAM_RESTART_JPN : IDS_KELHAM_RESTART;
}

namespace {

unsigned __stdcall ProcessWatchThreadProc(void* parameter) {
    ZUL_LOG(5, "IN");
    auto* dialog = static_cast<CKelhamDlg*>(parameter);
    if (dialog == nullptr) return 1;
    dialog->ProcessWatch();
    ZUL_LOG(5, "OUT");
    return 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CKelhamDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CKelhamDlg, CDialogEx)
    ON_WM_WINDOWPOSCHANGING()
    ON_MESSAGE(WM_KELHAM_ASK_RESTART, &CKelhamDlg::OnAskRestart)
END_MESSAGE_MAP()

CKelhamDlg::~CKelhamDlg() {
    // The watch thread posts its close request last; it may still be returning.
    if (m_watch) ::WaitForSingleObject(m_watch.get(), INFINITE);
}

bool CKelhamDlg::RunApplication(const std::wstring& path, const std::wstring& parameters, DWORD& exitCode,
                                DWORD& processId) {
    kv::platform::LaunchRequest request;
    request.verb = L"open";
    request.file = path;
    request.parameters = parameters;
    request.show = SW_SHOWNORMAL;
    DWORD error = 0;
    kv::platform::UniqueHandle process = kv::platform::Launch(request, &error);
    if (!process) {
        ZUL_LOG_W(1, L"ShellExecuteEx [%s](%s) %d", path.c_str(), parameters.c_str(), static_cast<int>(error));
        return false;
    }
    processId = ::GetProcessId(process.get());
    ::WaitForSingleObject(process.get(), INFINITE);
    exitCode = 0;
    ::GetExitCodeProcess(process.get(), &exitCode);
    return true;
}

BOOL CKelhamDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetIcon(AfxGetApp()->LoadStandardIcon(IDI_APPLICATION), TRUE);
    SetIcon(AfxGetApp()->LoadStandardIcon(IDI_APPLICATION), FALSE);
    m_wPrimaryLanguage = static_cast<WORD>(::GetUserDefaultLangID() & 0x3FF);
    wchar_t path[kZULPathBufferSize] = {};
    int code = ZULUtilGetModulePath(ZULModuleID_DriverTool, ZULArch_x86, ZULModuleKind_Module, ZULPath_Full, path);
    if (code != ZULERROR_NO_ERROR) {
        ZUL_LOG(1, "ZULUtilGetModulePath() ZULModuleID_DriverTool (%d)", code);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_strPrintManager = path;
    wchar_t folder[kZULPathBufferSize] = {};
    code = ZULUtilGetModulePath(ZULDataID_SystemProgramData, ZULArch_x86, ZULModuleKind_Data, ZULPath_Full, folder);
    if (code != ZULERROR_NO_ERROR) {
        ZUL_LOG(1, "ZULUtilGetModulePath() ZULDataID_SystemProgramData (%d)", code);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_strDataFolder = folder;
    m_strEndSession = std::wstring(folder) + L"endsession";
    // A marker left from an earlier session must not stop this watch.
    ::DeleteFileW(m_strEndSession.c_str());
    ZUL_LOG(5, "Run ProcessWatchThreadProc");
    m_watch.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ProcessWatchThreadProc, this, 0, nullptr)));
    if (!m_watch) {
        ZUL_LOG(1, "ProcessWatchThreadProc create error. (%d)", static_cast<int>(::GetLastError()));
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

void CKelhamDlg::OnWindowPosChanging(WINDOWPOS* position) {
    // Never shown.
    position->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    Default();
}

LRESULT CKelhamDlg::OnAskRestart(WPARAM, LPARAM) {
    CString text, caption;
    text.LoadString(KelhamRestartMessage(m_wPrimaryLanguage));
    GetWindowText(caption);
    return ::MessageBoxW(GetSafeHwnd(), text, caption, MB_OKCANCEL);
}

void CKelhamDlg::ProcessWatch() {
    for (;;) {
        DWORD exitCode = 0, processId = 0;
        if (!RunApplication(m_strPrintManager, L"", exitCode, processId)) break;
        ::DeleteFileW(KelhamProcessMarker(m_strDataFolder, processId).c_str());
        ZUL_LOG(2, "Print Manger Stop! (%d)", static_cast<int>(exitCode));
        if (::GetFileAttributesW(m_strEndSession.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ZUL_LOG(5, "EndSessionFile exist");
            break;
        }
        if (IsExpectedPrintManagerExit(static_cast<int>(exitCode))) break;
        // Asked on the dialog's own thread, which owns the box.
        if (SendMessage(WM_KELHAM_ASK_RESTART) != IDOK) {
            ZUL_LOG(3, "End");
            break;
        }
        ZUL_LOG(3, "Retry");
    }
    PostMessage(WM_CLOSE);
}

bool CKelhamApp::IsExecuted() {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kKelhamMutexName);
    const DWORD error = ::GetLastError();
    m_hLocalMutex.reset(mutex);
    ZUL_LOG(3, "CreateMutexW() m_hLocalMutex=0x%x, GetLastError()=%d",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(mutex)), static_cast<int>(error));
    if (mutex == nullptr) return error == ERROR_ACCESS_DENIED;
    return error == ERROR_ALREADY_EXISTS;
}

BOOL CKelhamApp::InitInstance() {
    ZUL_LOG(3, "IN");
    if (IsExecuted()) {
        ZUL_LOG(3, "OUT Executed");
        return FALSE;
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    InitShellManager();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    {
        CKelhamDlg dialog;
        dialog.DoModal();
    }
    ZUL_LOG(3, "OUT");
    return FALSE;
}

int CKelhamApp::ExitInstance() {
    m_hLocalMutex.reset();
    CWinApp::ExitInstance();
    return 0;
}
