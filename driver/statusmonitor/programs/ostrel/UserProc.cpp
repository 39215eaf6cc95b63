#include "driver/statusmonitor/programs/ostrel/UserProc.h"

#include "driver/statusmonitor/programs/ostrel/SetupLog.h"

#include "platform/handles.h"

#include <sddl.h>
#include <userenv.h>

#include <vector>

namespace {

using QuerySession = BOOL(WINAPI*)(HANDLE, DWORD, int, wchar_t**, DWORD*);
using FreeMemory = void(WINAPI*)(void*);
using QueryToken = BOOL(WINAPI*)(ULONG, HANDLE*);
using ActiveSession = DWORD(WINAPI*)();
using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);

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

CQyWtsApi::~CQyWtsApi() {
    if (m_hModule != nullptr) FreeLibrary(m_hModule);
}

bool CQyWtsApi::Load() {
    if (m_hModule == nullptr) m_hModule = LoadLibraryW(SystemLibrary(L"WTSAPI32.DLL").c_str());
    m_bEnable = m_hModule != nullptr;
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
    const auto f = reinterpret_cast<QuerySession>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "WTSQuerySessionInformationW")));
    if (f == nullptr) {
        SetLastError(0x2001000B);
        return FALSE;
    }
    return f(nullptr, session, infoClass, buffer, bytes);
}

void CQyWtsApi::QyWTSFreeMemory(void* memory) {
    if (!m_bEnable || memory == nullptr) return;
    if (const auto f = reinterpret_cast<FreeMemory>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "WTSFreeMemory")))) f(memory);
}

BOOL CQyWtsApi::QyWTSQueryUserToken(DWORD session, HANDLE* token) {
    if (!m_bEnable || !m_bTerminalService) {
        SetLastError(0x2001000A);
        return FALSE;
    }
    const auto f = reinterpret_cast<QueryToken>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "WTSQueryUserToken")));
    if (f == nullptr) {
        SetLastError(0x2001000B);
        return FALSE;
    }
    return f(session, token);
}

BOOL CQYUserProc::WinExec(const wchar_t* commandLine, bool wait) {
    std::vector<wchar_t> line(commandLine, commandLine + wcslen(commandLine) + 1);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    SetupLog(L"CQYUserProc::WinExec() %s\n", commandLine);
    const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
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
        } else if (const auto f = reinterpret_cast<ActiveSession>(reinterpret_cast<void*>(
                       GetProcAddress(GetModuleHandleW(L"kernel32"), "WTSGetActiveConsoleSessionId")))) {
            session = f();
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
    HMODULE psapi = LoadLibraryW(SystemLibrary(L"psapi.dll").c_str());
    if (psapi == nullptr) return 0;
    int count = 0;
    if (const auto f = reinterpret_cast<EnumProcessesFn>(reinterpret_cast<void*>(GetProcAddress(psapi, "EnumProcesses")))) {
        DWORD bytes = 0;
        if (f(ids, 4096, &bytes)) count = static_cast<int>(bytes / 4);
    }
    FreeLibrary(psapi);
    return count;
}

HANDLE CQYUserProc::FindUserToken(DWORD* pid, int skip) {
    std::vector<DWORD> ids(1024, 0);
    const int count = GetProcessList(ids.data());
    int matches = 0;
    for (int i = 0; i < count; ++i) {
        kv::platform::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, ids[i]));
        if (!process) continue;
        HANDLE token = nullptr;
        if (!OpenProcessToken(process.get(), TOKEN_READ | TOKEN_IMPERSONATE | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, &token))
            continue;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> user(size > 0 ? size : 1);
        wchar_t name[261] = {}, domain[261] = {};
        DWORD nameChars = 261, domainChars = 261;
        SID_NAME_USE use{};
        const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
                           LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, name, &nameChars,
                                             domain, &domainChars, &use);
        const bool match = known && _wcsicmp(name, m_strUser) == 0 && (m_strDomain.IsEmpty() || _wcsicmp(domain, m_strDomain) == 0);
        if (match && matches++ == skip) {
            if (pid != nullptr) *pid = ids[i];
            return token;
        }
        CloseHandle(token);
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
            ProcessIdToSessionId(pid, &session);
            ok = CreateProcessAsSessionId(session, commandLine, info);
        } else {
            void* environment = nullptr;
            const DWORD flags = CreateEnvironmentBlock(&environment, token.get(), TRUE) ? CREATE_UNICODE_ENVIRONMENT : 0;
            std::vector<wchar_t> line(commandLine, commandLine + wcslen(commandLine) + 1);
            ok = CreateProcessAsUserW(token.get(), nullptr, line.data(), nullptr, nullptr, FALSE, flags, environment, nullptr,
                                      startup, info);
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
    if (!DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, &duplicateRaw)) return FALSE;
    kv::platform::UniqueHandle duplicate(duplicateRaw);
    void* environment = nullptr;
    CreateEnvironmentBlock(&environment, duplicate.get(), FALSE);
    STARTUPINFOW si{};
    GetStartupInfoW(&si);
    wchar_t desktop[] = L"winsta0\\default";
    si.lpDesktop = desktop;
    std::vector<wchar_t> line(commandLine, commandLine + wcslen(commandLine) + 1);
    const BOOL ok = CreateProcessAsUserW(duplicate.get(), nullptr, line.data(), nullptr, nullptr, FALSE,
                                         CREATE_UNICODE_ENVIRONMENT, environment, nullptr, &si, info);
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
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size > 0 ? size : 1);
    wchar_t* text = nullptr;
    std::wstring sid;
    if (size > 0 && GetTokenInformation(token.get(), TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    return sid;
}
