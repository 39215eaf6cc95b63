#include "station/afx/AfxApp.h"

#include "station/afx/AfxSeams.h"
#include "station/afx/AfxTemporary.h"

#include <process.h>

#include <atomic>
#include <memory>

namespace {
std::atomic<CWinApp*> g_app{nullptr};
std::atomic<HINSTANCE> g_resource{nullptr};
}  // namespace

// ---- threads -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

// The class library's thread object owns its public raw handle (the handle _beginthreadex gave).
CWinThread::~CWinThread() {
    if (m_hThread) ::CloseHandle(m_hThread);
}

unsigned __stdcall CWinThread::ThreadMain(void* self) {
    auto* thread = static_cast<CWinThread*>(self);
    UINT result = 0;
    if (thread->m_pfnThreadProc) {
        result = thread->m_pfnThreadProc(thread->m_pThreadParams);
    } else if (thread->InitInstance()) {
        result = static_cast<UINT>(thread->Run());
    } else {
        result = static_cast<UINT>(thread->ExitInstance());
    }
    AfxTermThread();
    if (thread->m_bAutoDelete) delete thread;
    return result;
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security) {
    unsigned id = 0;
    // Started suspended so that the handle and id are stored before the thread can end.
    uintptr_t handle = _beginthreadex(security, stackSize, &ThreadMain, this, CREATE_SUSPENDED, &id);
    if (!handle) return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(handle);
    m_nThreadID = id;
    if (!(createFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
    return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security) {
    // The object crosses to the new thread, which deletes it (auto-delete) when it ends.
    auto thread = std::make_unique<CWinThread>(proc, param);
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, security)) return nullptr;
    ::SetThreadPriority(thread->m_hThread, priority);
    CWinThread* started = thread.release();
    if (!(createFlags & CREATE_SUSPENDED)) started->ResumeThread();
    return started;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return CWnd::WalkPreTranslateTree(msg); }

BOOL CWinThread::PumpMessage() {
    MSG msg;
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
        m_quitCode = msg.wParam;
        return FALSE;
    }
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

int CWinThread::Run() {
    while (PumpMessage()) {
    }
    return ExitInstance();
}

BOOL AfxPreTranslateMessage(MSG* msg) {
    if (CWinApp* app = AfxGetApp(); app && app->m_nThreadID == ::GetCurrentThreadId()) {
        return app->PreTranslateMessage(msg);
    }
    return CWnd::WalkPreTranslateTree(msg);
}

// ---- application ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
IMPLEMENT_DYNAMIC(CMFCVisualManager, CObject)
IMPLEMENT_DYNAMIC(CMFCVisualManagerWindows, CMFCVisualManager)

CWinApp::CWinApp(LPCWSTR appName) {
    m_bAutoDelete = FALSE;
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName;
    }
    m_previous = g_app.exchange(this);
    m_nThreadID = ::GetCurrentThreadId();
}

CWinApp::~CWinApp() {
    CWinApp* expected = this;
    g_app.compare_exchange_strong(expected, m_previous);
    // The thread handle belongs to the process, not to us.
    m_hThread = nullptr;
}

void CWinApp::SetStartup(HINSTANCE instance, LPWSTR cmdLine, int cmdShow) {
    m_hInstance = instance;
    m_lpCmdLine = cmdLine;
    m_nCmdShow = cmdShow;
    m_nThreadID = ::GetCurrentThreadId();
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(instance, path, MAX_PATH);
    CString full(path);
    CString name = full.Mid(full.ReverseFind(L'\\') + 1);
    int dot = name.ReverseFind(L'.');
    m_exeName = dot > 0 ? name.Left(dot) : name;
    m_pszExeName = m_exeName;
    if (!m_pszAppName) {
        m_appName = m_exeName;
        m_pszAppName = m_appName;
    }
    if (!m_pszProfileName) {
        m_profileName = m_exeName + L".INI";
        m_pszProfileName = m_profileName;
    }
}

BOOL CWinApp::InitInstance() {
    if (HINSTANCE module = LoadAppLangResourceDLL()) {
        AfxSetResourceHandle(module);
    }
    return TRUE;
}

int CWinApp::ExitInstance() { return static_cast<int>(m_quitCode); }

HINSTANCE CWinApp::LoadAppLangResourceDLL() {
    CString pattern = AfxLangResourcePattern(m_hInstance ? m_hInstance : ::GetModuleHandleW(nullptr));
    if (pattern.IsEmpty()) return nullptr;
    if (m_nLangResourceLCID != 0 && m_nLangResourceLCID != LOCALE_SYSTEM_DEFAULT) {
        return AfxLoadLangResourceDLLForLocale(pattern, m_nLangResourceLCID);
    }
    LCID lcid = 0;
    return AfxLoadLangResourceDLLFromUserLocale(pattern, lcid);
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
    m_registryKey = key ? key : L"";
    m_pszRegistryKey = m_registryKey;
    m_profileName = m_pszAppName ? m_pszAppName : L"";
    m_pszProfileName = m_profileName;
}

void CWinApp::SetRegistryKey(UINT stringId) {
    CString key;
    key.LoadString(stringId);
    SetRegistryKey(key);
}

kv::platform::UniqueHKey CWinApp::OpenSectionKey(LPCWSTR section, bool create) {
    CString path;
    path.Format(L"Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName ? m_pszProfileName : L"", section);
    kv::platform::UniqueHKey key;
    LONG r = create ? ::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr)
                    : ::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.put());
    if (r != ERROR_SUCCESS) key.reset();
    return key;
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) {
    CString value = defaultValue ? defaultValue : L"";
    if (m_pszRegistryKey) {
        auto key = OpenSectionKey(section, false);
        if (!key) return value;
        DWORD type = 0, size = 0;
        if (::RegQueryValueExW(key.get(), entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
            CString read;
            wchar_t* buffer = read.GetBufferSetLength(static_cast<int>(size / sizeof(wchar_t)) + 1);
            if (::RegQueryValueExW(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
                read.ReleaseBuffer();
                value = read;
            }
        }
        return value;
    }
    wchar_t buffer[4096] = {};
    ::GetPrivateProfileStringW(section, entry, value, buffer, 4096, m_pszProfileName);
    return CString(buffer);
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) {
    if (m_pszRegistryKey) {
        auto key = OpenSectionKey(section, false);
        if (!key) return static_cast<UINT>(defaultValue);
        DWORD type = 0, value = 0, size = sizeof(value);
        LONG r = ::RegQueryValueExW(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        return r == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
    }
    return ::GetPrivateProfileIntW(section, entry, defaultValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) {
    if (m_pszRegistryKey) {
        auto key = OpenSectionKey(section, true);
        if (!key) return FALSE;
        LONG r = ERROR_SUCCESS;
        if (!entry) {
            // A null entry removes the section, as with an INI file.
            key.reset();
            CString path;
            path.Format(L"Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName ? m_pszProfileName : L"", section);
            return ::RegDeleteTreeW(HKEY_CURRENT_USER, path) == ERROR_SUCCESS;
        }
        if (!value) {
            r = ::RegDeleteValueW(key.get(), entry);
        } else {
            r = ::RegSetValueExW(key.get(), entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                 static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        }
        return r == ERROR_SUCCESS;
    }
    return ::WritePrivateProfileStringW(section, entry, value, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) {
    if (m_pszRegistryKey) {
        auto key = OpenSectionKey(section, true);
        if (!key) return FALSE;
        DWORD v = static_cast<DWORD>(value);
        LONG r = ::RegSetValueExW(key.get(), entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
        return r == ERROR_SUCCESS;
    }
    CString text;
    text.Format(L"%d", value);
    return ::WritePrivateProfileStringW(section, entry, text, m_pszProfileName);
}

HICON CWinApp::LoadIcon(UINT id) const {
    HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    return icon ? icon : ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id));
}

void CWinApp::DoWaitCursor(int code) {
    if (code > 0) {
        if (m_waitCount++ == 0) m_savedCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    } else if (code < 0) {
        if (m_waitCount > 0 && --m_waitCount == 0) ::SetCursor(m_savedCursor ? m_savedCursor : ::LoadCursorW(nullptr, IDC_ARROW));
    } else if (m_waitCount > 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    }
}

// ---- globals -------------------------------------------------------------------------------------

CWinApp* AfxGetApp() { return g_app.load(); }

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    CWinApp* app = AfxGetApp();
    return app && app->m_hInstance ? app->m_hInstance : ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE module = g_resource.load();
    return module ? module : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE module) { g_resource.store(module); }

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow) {
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    app->SetStartup(instance ? instance : ::GetModuleHandleW(nullptr), cmdLine ? cmdLine : const_cast<LPWSTR>(L""), cmdShow);
    return TRUE;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdLine, int cmdShow) {
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit(instance, previous, cmdLine, cmdShow)) return -1;
    if (!app->InitInstance()) {
        return app->ExitInstance();
    }
    return app->Run();
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    HWND owner = ::GetActiveWindow();
    if (!owner) {
        if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->GetSafeHwnd())) owner = main->GetSafeHwnd();
    }
    CWinApp* app = AfxGetApp();
    return ::MessageBoxW(owner, text, app && app->m_pszAppName ? app->m_pszAppName : L"", type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT) {
    CString text;
    text.LoadString(stringId);
    return AfxMessageBox(text, type);
}

// ---- language modules ----------------------------------------------------------------------------

CString AfxLangResourcePattern(HINSTANCE instance) {
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameW(instance, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return CString();
    CString full(path, static_cast<int>(n));
    int slash = full.ReverseFind(L'\\');
    int dot = full.ReverseFind(L'.');
    if (dot > slash) full = full.Left(dot);
    // A "%" in the path itself must not be read as a format.
    full.Replace(L"%", L"%%");
    return full + L"%s.dll";
}

HINSTANCE AfxLoadLangResourceDLLForLocale(LPCWSTR pattern, LCID lcid) {
    wchar_t code[4] = {};
    if (lcid == LOCALE_SYSTEM_DEFAULT) {
        wcscpy(code, L"LOC");
    } else if (::GetLocaleInfoW(lcid, LOCALE_SABBREVLANGNAME, code, 4) == 0) {
        return nullptr;
    }
    wchar_t file[274] = {};
    int n = _snwprintf(file, 274, pattern, code);
    if (n < 0 || n >= 274) return nullptr;
    if (HINSTANCE module = ::LoadLibraryW(file)) return module;
    if (lcid == LOCALE_SYSTEM_DEFAULT) return nullptr;
    wchar_t iso[9] = {};
    if (::GetLocaleInfoW(lcid, LOCALE_SISO639LANGNAME, iso, 9) == 0) return nullptr;
    n = _snwprintf(file, 274, pattern, iso);
    if (n < 0 || n >= 274) return nullptr;
    return ::LoadLibraryW(file);
}

HINSTANCE AfxLoadLangResourceDLLFromUserLocale(LPCWSTR pattern, LCID& lcid) {
    LCID candidates[3];
    int count = 0;
    using GetLangId = LANGID(WINAPI*)();
    auto getUserLang = reinterpret_cast<GetLangId>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetUserDefaultLangID")));
    if (getUserLang) {
        LANGID lang = getUserLang();
        candidates[count++] = ::ConvertDefaultLocale(MAKELCID(lang, SORT_DEFAULT));
        candidates[count++] = ::ConvertDefaultLocale(MAKELCID(lang & 0x3FF, SORT_DEFAULT));
    }
    candidates[count++] = LOCALE_SYSTEM_DEFAULT;
    for (int i = 0; i < count; ++i) {
        if (HINSTANCE module = AfxLoadLangResourceDLLForLocale(pattern, candidates[i])) {
            lcid = candidates[i];
            return module;
        }
    }
    if (lcid == 0) lcid = candidates[0];
    // The preferred user-interface language of the thread, the last chance.
    LCID ui = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
    return AfxLoadLangResourceDLLForLocale(pattern, ui);
}
