#include "driver/statusmonitor/programs/ostrel/UserProc.h"

#include "driver/statusmonitor/programs/ostrel/SetupLog.h"

#include "platform/handles.h"
#include "platform/user_session.h"

#include <sddl.h>
#include <userenv.h>

#include <vector>

namespace {


std::wstring SystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    std::wstring path(folder);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + name;
}

DWORD MajorVersion() {
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&v);
#pragma GCC diagnostic pop
    return v.dwMajorVersion * 100 + v.dwMinorVersion;
}

// A started program the set-up program waits for gets this long (a real wait: the program
// runs on real time); one that hangs does not hold the set-up for good.
constexpr DWORD kSetupProgramWaitMs = 300000;

BOOL Finish(BOOL started, PROCESS_INFORMATION& pi, bool wait) {
    if (!started) return FALSE;
    kv::platform::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    if (wait && WaitForSingleObject(pi.hProcess, kSetupProgramWaitMs) == WAIT_TIMEOUT)
        SetupLog(L"CQYUserProc::WinExec() the program did not end within %lu ms\n", kSetupProgramWaitMs);
    return TRUE;
}

}  // namespace

CQyWtsApi::~CQyWtsApi() = default;

bool CQyWtsApi::Load() {
    if (!m_hModule) m_hModule.reset(LoadLibraryW(SystemLibrary(L"WTSAPI32.DLL").c_str()));
    m_bEnable = m_hModule ? 1 : 0;
    return m_bEnable != 0;
}

bool CQyWtsApi::IsTerminalService() {
    m_bTerminalService = MajorVersion() >= 501 ? 1 : m_bTerminalService;
    return m_bTerminalService != 0;
}

BOOL CQyWtsApi::QyWTSQuerySessionInformation(DWORD session, int infoClass, wchar_t** buffer, DWORD* bytes) {
    if (!m_bEnable || !m_bTerminalService) {
        SetLastError(0x2001000A);
        return FALSE;
    }
    // The library must have the function; the call goes through the session seam.
    if (GetProcAddress(m_hModule.get(), "WTSQuerySessionInformationW") == nullptr) {
        SetLastError(0x2001000B);
        return FALSE;
    }
    return kv::platform::QuerySessionText(session, infoClass, buffer, bytes);
}

void CQyWtsApi::QyWTSFreeMemory(void* memory) {
    if (!m_bEnable || memory == nullptr) return;
    if (GetProcAddress(m_hModule.get(), "WTSFreeMemory") != nullptr) kv::platform::FreeSessionText(memory);
}

BOOL CQyWtsApi::QyWTSQueryUserToken(DWORD session, HANDLE* token) {
    if (!m_bEnable || !m_bTerminalService) {
        SetLastError(0x2001000A);
        return FALSE;
    }
    if (GetProcAddress(m_hModule.get(), "WTSQueryUserToken") == nullptr) {
        SetLastError(0x2001000B);
        return FALSE;
    }
    return kv::platform::QuerySessionUserToken(session, token);
}

BOOL CQYUserProc::WinExec(const wchar_t* commandLine, bool wait) {
    std::vector<wchar_t> line(commandLine, commandLine + wcslen(commandLine) + 1);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    SetupLog(L"CQYUserProc::WinExec() %s\n", commandLine);
    const BOOL ok = kv::platform::StartProcess(line.data(), 0, &si, &pi);
    if (!ok) SetupLog(L"CQYUserProc::WinExec() error CreateProcess %lu\n", GetLastError());
    return Finish(ok, pi, wait);
}

BOOL CQYUserProc::WinExecAsNowUser(const wchar_t* commandLine, bool wait) {
    m_strUser.Empty();
    m_strDomain.Empty();
    if (IsUserTokenNow()) return WinExec(commandLine, wait);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (QYCreateProcessAsUser(commandLine, &si, &pi)) return Finish(TRUE, pi, wait);
    SetupLog(L"CQYUserProc::WinExecAsNowUser() start as the user failed, plain start\n");
    return WinExec(commandLine, wait);
}

bool CQYUserProc::IsUserTokenNow() {
    m_strUser.Empty();
    m_strDomain.Empty();
    return !GetCurrentUserSID();
}

bool CQYUserProc::GetCurrentUserSID() {
    CQyWtsApi wts;
    if (wts.IsTerminalService() && wts.Load()) {
        DWORD session = 0;
        if (MajorVersion() < 600) {
            wchar_t* id = nullptr;
            DWORD bytes = 0;
            if (wts.QyWTSQuerySessionInformation(static_cast<DWORD>(-1), 4, &id, &bytes) && id != nullptr && bytes >= 4)
                session = *reinterpret_cast<DWORD*>(id);
            wts.QyWTSFreeMemory(id);
        } else {
            session = kv::platform::ActiveConsoleSessionId();  // 0 without it
        }
        for (int infoClass : {5, 7}) {
            wchar_t* text = nullptr;
            DWORD bytes = 0;
            if (wts.QyWTSQuerySessionInformation(session, infoClass, &text, &bytes) && text != nullptr)
                (infoClass == 5 ? m_strUser : m_strDomain) = text;
            wts.QyWTSFreeMemory(text);
        }
    } else {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, KEY_READ, &raw) ==
            ERROR_SUCCESS) {
            kv::platform::UniqueHKey key(raw);
            for (int i = 0; i < 2; ++i) {
                wchar_t value[261] = {};
                DWORD bytes = 520, type = 0;
                if (RegQueryValueExW(raw, i == 0 ? L"DefaultUserName" : L"DefaultDomainName", nullptr, &type,
                                     reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS)
                    (i == 0 ? m_strUser : m_strDomain) = value;
            }
        }
    }
    SetupLog(L"CQYUserProc::GetCurrentUserSID() user : %s, domain : %s\n", m_strUser.c_str(), m_strDomain.c_str());
    return !m_strUser.IsEmpty() && !m_strDomain.IsEmpty();
}

int CQYUserProc::GetProcessList(DWORD* ids) {
    // The process-status library's EnumProcesses, bound by name from the system folder.
    return kv::platform::ListProcessIds(ids, 1024);
}

HANDLE CQYUserProc::FindUserToken(DWORD* pid, int skip) {
    std::vector<DWORD> ids(1024, 0);
    const int count = GetProcessList(ids.data());
    int matches = 0;
    for (int i = 0; i < count; ++i) {
        kv::platform::UniqueHandle token;
        if (!kv::platform::OpenProcessTokenById(ids[i], TOKEN_READ | TOKEN_IMPERSONATE | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY,
                                                token.put()))
            continue;
        std::wstring name, domain;
        const bool known = kv::platform::TokenAccount(token.get(), name, domain) != FALSE;
        const bool match = known && _wcsicmp(name.c_str(), m_strUser) == 0 &&
                           (m_strDomain.IsEmpty() || _wcsicmp(domain.c_str(), m_strDomain) == 0);
        if (match && matches++ == skip) {
            if (pid != nullptr) *pid = ids[i];
            return token.release();  // the caller's
        }
    }
    return nullptr;
}

BOOL CQYUserProc::QYCreateProcessAsUser(const wchar_t* commandLine, STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
    SetupLog(L"CQYUserProc::QYCreateProcessAsUser() %s\\%s\n", m_strDomain.c_str(), m_strUser.c_str());
    for (int skip = 0; skip < 1024; ++skip) {
        DWORD pid = 0;
        HANDLE raw = FindUserToken(&pid, skip);
        if (raw == nullptr) return FALSE;
        kv::platform::UniqueHandle token(raw);
        BOOL ok = FALSE;
        if (MajorVersion() > 601) {
            DWORD session = 0;
            kv::platform::SessionOfProcess(pid, &session);
            ok = CreateProcessAsSessionId(session, commandLine, info);
        } else {
            void* environment = nullptr;
            const DWORD flags = CreateEnvironmentBlock(&environment, token.get(), TRUE) ? CREATE_UNICODE_ENVIRONMENT : 0;
            std::vector<wchar_t> line(commandLine, commandLine + wcslen(commandLine) + 1);
            ok = kv::platform::StartProcessAsUser(token.get(), line.data(), flags, environment, startup, info);
            if (environment != nullptr) DestroyEnvironmentBlock(environment);
        }
        if (ok) return TRUE;
        SetupLog(L"CQYUserProc::QYCreateProcessAsUser() error %lu\n", GetLastError());
    }
    return FALSE;
}

BOOL CQYUserProc::CreateProcessAsSessionId(DWORD session, const wchar_t* commandLine, PROCESS_INFORMATION* info) {
    CQyWtsApi wts;
    if (!wts.Load() || !wts.IsTerminalService()) return FALSE;
    wchar_t* user = nullptr;
    DWORD bytes = 0;
    if (!wts.QyWTSQuerySessionInformation(session, 5, &user, &bytes)) return FALSE;
    SetupLog(L"CQYUserProc::CreateProcessAsSessionId() session %lu user %s\n", session, user != nullptr ? user : L"");
    wts.QyWTSFreeMemory(user);
    HANDLE raw = nullptr;
    if (!wts.QyWTSQueryUserToken(session, &raw)) {
        SetupLog(L"CQYUserProc::CreateProcessAsSessionId() error WTSQueryUserToken %lu\n", GetLastError());
        return FALSE;
    }
    kv::platform::UniqueHandle token(raw);
    HANDLE duplicateRaw = nullptr;
    if (!kv::platform::DuplicatePrimaryToken(token.get(), &duplicateRaw)) return FALSE;
    kv::platform::UniqueHandle duplicate(duplicateRaw);
    void* environment = nullptr;
    CreateEnvironmentBlock(&environment, duplicate.get(), FALSE);
    STARTUPINFOW si{};
    GetStartupInfoW(&si);
    wchar_t desktop[] = L"winsta0\\default";
    si.lpDesktop = desktop;
    std::vector<wchar_t> line(commandLine, commandLine + wcslen(commandLine) + 1);
    const BOOL ok = kv::platform::StartProcessAsUser(duplicate.get(), line.data(), CREATE_UNICODE_ENVIRONMENT, environment, &si, info);
    if (!ok) SetupLog(L"CQYUserProc::CreateProcessAsSessionId() error %lu\n", GetLastError());
    if (environment != nullptr) DestroyEnvironmentBlock(environment);
    return ok;
}

std::wstring CQYUserProc::QYGetUserStringSid() {
    m_strOwnUser.Empty();
    m_strOwnDomain.Empty();
    m_strUser.Empty();
    m_strDomain.Empty();
    if (IsUserTokenNow()) return std::wstring();
    HANDLE raw = FindUserToken(nullptr, 0);
    if (raw == nullptr) return std::wstring();
    kv::platform::UniqueHandle token(raw);
    return kv::platform::TokenUserSid(token.get());
}
