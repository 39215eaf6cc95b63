/*
 * Starts the maintenance tool, runs its main dialog and holds two helpers, one for settings flags
 * and one for restarting Windows. InitInstance takes the single-instance mutex, starts the SDK,
 * and settles the start values in a fixed order: the command line first, then the user's locale
 * for what is still open, then the language module. The values pass through the object's members
 * to the dialog. ExitInstance releases the mutex and ends the SDK.
 */
#include "station/maintenance/WrenmoorApp.h"

#include "platform/emulated_forms.h"
#include "platform/handles.h"
#include "platform/system_state.h"
#include "common/ZULLog.h"
#include "station/maintenance/WrenmoorCommandLine.h"
#include "station/maintenance/WrenmoorDlg.h"
#include "station/sdk/AshgroveApi.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

BEGIN_MESSAGE_MAP(CWrenmoorApp, CWinApp)
END_MESSAGE_MAP()

CWrenmoorApp::CWrenmoorApp()
{
    // The Restart Manager's restart capability only (no autosave, no recovery).
    m_dwRestartManagerSupportFlags = 0x1;  // AFX_RESTART_MANAGER_SUPPORT_RESTART
}

CWrenmoorApp::~CWrenmoorApp() = default;

BOOL CWrenmoorApp::InitInstance()
{
    // Started by a test: the emulated platform's USB list, spooler and clock (nothing for the
    // installed program, which has no such module).
    kv::platform::LoadEmulatedPlatformForProgram();
    ZUL_LOG(3, "IN");
    // Tested before the SDK is started, so a second instance leaves without starting it.
    if (IsExecuted()) {
        ZUL_LOG(3, "OUT Executed");
        return FALSE;
    }
    QRM_InitInstance();  // a failed SDK shows itself as printers that cannot be opened
    // Must come before GetOSLocalizeInfo, which fills only values still at "not given", and before
    // the base InitInstance, during which MFC calls LoadAppLangResourceDLL and so needs m_nLCID.
    ParseCommandLine();
    GetOSLocalizeInfo();

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = 0xFF;
    InitCommonControlsEx(&controls);

    CWinApp::InitInstance();
    EnableControlContainer();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));

    CWrenmoorDlg dlg;
    dlg.SetStartValues(m_strPrinterName, m_nLCID, m_nDateFormat, m_nMeasureUnit);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog is a local object, so the pointer is cleared before it goes out of scope; MFC
    // would otherwise use it after InitInstance returns.
    m_pMainWnd = nullptr;
    ZUL_LOG(3, "OUT");
    // FALSE even after a normal run: the modal dialog had its own message loop, and MFC goes
    // straight on to ExitInstance.
    return FALSE;
}

int CWrenmoorApp::ExitInstance()
{
    m_hLocalMutex.reset();
    QRM_ExitInstance();
    return CWinApp::ExitInstance();
}

BOOL CWrenmoorApp::IsExecuted()
{
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kWrenmoorMutexName);
    // Read immediately, because the calls that follow may overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    m_hLocalMutex.reset(mutex);
    ZUL_LOG(3, "CreateMutexW() m_hLocalMutex=0x%x, GetLastError()=%d",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(mutex)), static_cast<int>(error));
    // CreateMutexW returns a valid handle even when the mutex already exists; only the last error
    // tells the cases apart. Access denied also means it exists, created by a process whose object
    // this one may not open. After any other failure the tool starts anyway.
    if (mutex && error == ERROR_ALREADY_EXISTS) return TRUE;
    if (!mutex && error == ERROR_ACCESS_DENIED) return TRUE;
    return FALSE;
}

void CWrenmoorApp::ParseCommandLine()
{
    // The arguments after the program's name.
    std::vector<std::wstring> arguments;
    int count = 0;
    if (m_lpCmdLine) {
        // CommandLineToArgvW takes the first word as the program's name, which m_lpCmdLine lacks,
        // so one is put in front. "/L 411" is split into three words, and the loop from index 1
        // passes on "/L" and "411".
        const std::wstring line = std::wstring(L"Wrenmoor.exe ") + m_lpCmdLine;
        LPWSTR* argv = ::CommandLineToArgvW(line.c_str(), &count);
        const kv::platform::UniqueLocal owned(argv);
        if (argv)
            for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
    } else {
        LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
        const kv::platform::UniqueLocal owned(argv);
        if (argv)
            for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
    }
    // Filled with the current members first, so an option missing from the line leaves its member
    // unchanged.
    WrenmoorStartValues values;
    values.PrinterName = static_cast<LPCWSTR>(m_strPrinterName);
    values.LCID = m_nLCID;
    values.DateFormat = m_nDateFormat;
    values.MeasureUnit = m_nMeasureUnit;
    ParseWrenmoorCommandLine(arguments, values);
    m_strPrinterName = values.PrinterName.c_str();
    m_nLCID = values.LCID;
    m_nDateFormat = values.DateFormat;
    m_nMeasureUnit = values.MeasureUnit;
}

void CWrenmoorApp::GetOSLocalizeInfo()
{
    // The locale gives the order as a digit in text, with the same meaning as DateFormat, so "1"
    // is stored directly as 1. If the call fails, year-month-day is used.
    if (m_nDateFormat == 3) {
        wchar_t order[3] = {};
        if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILDATE, order, 3) > 0) {
            m_nDateFormat = _wtoi(order);
        } else {
            m_nDateFormat = 2;
            ZUL_LOG(3, "GetLocaleInfo(LOCALE_ILDATE) Error : %d", static_cast<int>(::GetLastError()));
        }
    }
    // Works the same way: the locale's "0" is metric and "1" is the U.S. system, and a failure
    // falls back to metric.
    if (m_nMeasureUnit == 2) {
        wchar_t measure[3] = {};
        if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 3) > 0) {
            m_nMeasureUnit = _wtoi(measure);
        } else {
            m_nMeasureUnit = 0;
            ZUL_LOG(3, "GetLocaleInfo(LOCALE_IMEASURE) Error : %d", static_cast<int>(::GetLastError()));
        }
    }
}

HINSTANCE CWrenmoorApp::LoadAppLangResourceDLL()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(m_hInstance, path, MAX_PATH);
    // A length equal to the buffer size means the path was cut off, and a pattern built from it
    // would name the wrong file.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    if (_wsplitpath_s(path, drive, dir, name, ext) != 0) return nullptr;
    const CString folder = CString(drive) + dir;
    // For "C:\Tools\Wrenmoor.exe" the pattern is "C:\Tools\Wrenmoor%s.dll"; MFC's loader puts the
    // language's short name in place of %s.
    const CString pattern = folder + name + L"%s.dll";
    if (m_nLCID != 0) return LoadLangResourceDLLForLocale(pattern, static_cast<LCID>(m_nLCID));
    LCID lcid = 0;
    HINSTANCE module = LoadLangResourceDLLFromUserLocale(pattern, folder, lcid);
    // The locale found is written back, so the dialog, which gets its start values after this,
    // receives a language id even when none was given on the command line.
    m_nLCID = static_cast<int>(lcid);
    return module;
}

HINSTANCE CWrenmoorApp::LoadLangResourceDLLFromUserLocale(LPCWSTR pattern, LPCWSTR, LCID& lcid)
{
    // The user's default language, its primary language, the system default; lcid becomes the
    // locale whose module loaded, else the first candidate.
    return AfxLoadLangResourceDLLFromUserLocale(pattern, lcid);
}

HINSTANCE CWrenmoorApp::LoadLangResourceDLLForLocale(LPCWSTR pattern, LCID lcid)
{
    return AfxLoadLangResourceDLLForLocale(pattern, lcid);
}

int GetIniFlag(LPCWSTR key, int defaultValue)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The last four characters are replaced, so a path must be longer than that or the subtraction
    // would go wrong. "C:\Tools\Wrenmoor.exe" has 21 characters; the first 17 are kept and give
    // "C:\Tools\Wrenmoor.ini".
    if (length <= 4 || length >= MAX_PATH) return defaultValue;
    std::wstring ini(path, length - 4);
    ini += L".ini";
    return static_cast<int>(::GetPrivateProfileIntW(L"flags", key, defaultValue, ini.c_str()));
}

BOOL Reboot()
{
    if (GetIniFlag(L"reboot", 1) == 0) return TRUE;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        ZUL_LOG(3, "OpenProcessToken Error : %d", static_cast<int>(::GetLastError()));
        return FALSE;
    }
    // Closes the token on each return from here on.
    const kv::platform::UniqueHandle owner(token);
    TOKEN_PRIVILEGES privileges{};
    if (!::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        ZUL_LOG(3, "LookupPrivilegeValue Error : %d", static_cast<int>(::GetLastError()));
        return FALSE;
    }
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges reports success even when the account does not hold the privilege;
    // only the last error shows that it was not enabled.
    if (!::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) ||
        ::GetLastError() != ERROR_SUCCESS) {
        ZUL_LOG(3, "AdjustTokenPrivileges Error : %d", static_cast<int>(::GetLastError()));
        return FALSE;
    }
    // The restart's own result: a refused restart is a failure the caller shows.
    const BOOL result = kv::platform::RequestSystemExit(EWX_REBOOT, 0);
    if (!result) ZUL_LOG(3, "ExitWindowsEx Error : %d", static_cast<int>(::GetLastError()));
    return result;
}
