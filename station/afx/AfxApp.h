// Application and thread objects, the program's start, profile strings, language modules and
// message boxes.
//
// The one CWinApp of a program is a static object in the program's thin entry (tests construct
// their own); AfxWinMain runs AfxWinInit, InitInstance and then either Run (the message loop)
// or, when InitInstance returns FALSE, ExitInstance at once; its result is the exit code.
#pragma once

#include "station/afx/AfxWnd.h"
#include "platform/handles.h"

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
    ~CWinThread() override;

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // Deletes the object when the thread ends (the default for AfxBeginThread's workers).
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;
    operator HANDLE() const { return m_hThread; }

    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam); }

    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return static_cast<int>(m_quitCode); }
    // The message loop until WM_QUIT; then ExitInstance's result.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PumpMessage();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

protected:
    WPARAM m_quitCode = 0;  // wParam of the WM_QUIT that ended Run

private:
    static unsigned __stdcall ThreadMain(void* self);
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
};

// Starts a worker thread running proc(param). The returned object deletes itself when the
// thread ends unless the caller clears m_bAutoDelete (start it CREATE_SUSPENDED to do so).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    LPCWSTR m_pszAppName = nullptr;      // the application's name (caption of message boxes)
    LPCWSTR m_pszExeName = nullptr;      // the executable's name without folder and extension
    LPCWSTR m_pszRegistryKey = nullptr;  // set by SetRegistryKey: profile strings in the registry
    LPCWSTR m_pszProfileName = nullptr;  // the profile: registry sub-key, or the INI file's name
    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;        // the command line after the program's name
    int m_nCmdShow = SW_SHOWNORMAL;
    DWORD m_dwRestartManagerSupportFlags = 0;  // kept; the Restart Manager is not used
    // Language for the language-module search: 0 or LOCALE_SYSTEM_DEFAULT (2048) = the user's.
    LCID m_nLangResourceLCID = 0;

    // Loads the language module (LoadAppLangResourceDLL) and makes it the resource handle.
    BOOL InitInstance() override;
    int ExitInstance() override;
    // Chooses and loads the language resource module beside the executable: the executable's
    // path with "<code>.dll" in place of ".exe", the code being the locale's three-letter
    // abbreviated language name, else its two-letter ISO name ("LOC" for the system default).
    virtual HINSTANCE LoadAppLangResourceDLL();

    // Profile strings under HKCU\Software\<key>\<application>\<section> after SetRegistryKey,
    // else in the INI file m_pszProfileName.
    void SetRegistryKey(LPCWSTR key);
    void SetRegistryKey(UINT stringId);
    CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
    UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);
    BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);

    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(LPCWSTR name) const { return ::LoadIconW(nullptr, name); }
    HCURSOR LoadStandardCursor(LPCWSTR name) const { return ::LoadCursorW(nullptr, name); }
    // 1 shows the wait cursor (counted), -1 takes one back, 0 shows it again if counted.
    void DoWaitCursor(int code);

    // Class-library features the station programs switch on; nothing to do here.
    void EnableControlContainer() {}
    void InitContextMenuManager() {}
    void InitShellManager() {}

    // Fills the names and handles (AfxWinInit).
    void SetStartup(HINSTANCE instance, LPWSTR cmdLine, int cmdShow);

private:
    CString m_appName, m_exeName, m_registryKey, m_profileName;
    CWinApp* m_previous = nullptr;
    int m_waitCount = 0;
    HCURSOR m_savedCursor = nullptr;
    kv::platform::UniqueHKey OpenSectionKey(LPCWSTR section, bool create);
};

// The shell and visual managers of the class library: kept as types, nothing happens.
class CShellManager : public CObject {};
class CMFCVisualManager : public CObject {
    DECLARE_DYNAMIC(CMFCVisualManager)
public:
    static void SetDefaultManager(const CRuntimeClass*) {}
};
class CMFCVisualManagerWindows : public CMFCVisualManager {
    DECLARE_DYNAMIC(CMFCVisualManagerWindows)
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The application's start for a GUI or console program: names, handles, command line.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow);
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow);
// Every message of the thread's loops passes here before it is dispatched.
BOOL AfxPreTranslateMessage(MSG* msg);

// A message box owned by the thread's active window, captioned with the application's name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

// The language-module look-ups, for overrides of LoadAppLangResourceDLL. pattern holds one
// "%s" for the language code.
// One locale: three-letter name ("LOC" for LOCALE_SYSTEM_DEFAULT), then the ISO 639 name.
HINSTANCE AfxLoadLangResourceDLLForLocale(LPCWSTR pattern, LCID lcid);
// The user's default language, its primary language, the system default, in this order; lcid
// becomes the locale whose module loaded (the first candidate when none did and it was 0).
HINSTANCE AfxLoadLangResourceDLLFromUserLocale(LPCWSTR pattern, LCID& lcid);
// The executable's full path with its extension replaced by "%s.dll" (empty on failure).
CString AfxLangResourcePattern(HINSTANCE instance);
