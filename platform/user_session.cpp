#include "platform/user_session.h"

#include "platform/emulated_forms.h"
#include "platform/user_session_system.h"

#include <sddl.h>

#include <vector>

namespace kv::platform {

DWORD ActiveConsoleSessionId() { return CurrentForms().ActiveConsoleSessionId(); }

BOOL QuerySessionText(DWORD session, int infoClass, wchar_t** text, DWORD* bytes)
{
    if (text == nullptr || bytes == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *text = nullptr;
    *bytes = 0;
    return CurrentForms().QuerySessionInformationW(session, infoClass, text, bytes);
}

void FreeSessionText(void* text)
{
    if (text != nullptr) CurrentForms().FreeSessionMemory(text);
}

BOOL QuerySessionUserToken(DWORD session, HANDLE* token)
{
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *token = nullptr;
    return CurrentForms().QuerySessionUserToken(session, token);
}

int ListProcessIds(DWORD* ids, DWORD capacity)
{
    if (ids == nullptr || capacity == 0) return 0;
    DWORD bytes = 0;
    if (!CurrentForms().ListProcessIds(ids, capacity * sizeof(DWORD), &bytes)) return 0;
    return static_cast<int>(bytes / sizeof(DWORD));
}

BOOL OpenProcessTokenById(DWORD pid, DWORD access, HANDLE* token)
{
    if (token == nullptr) return FALSE;
    *token = nullptr;
    return CurrentForms().OpenProcessTokenById(pid, access, token);
}

BOOL SessionOfProcess(DWORD pid, DWORD* session)
{
    if (session == nullptr) return FALSE;
    return CurrentForms().SessionOfProcess(pid, session);
}

BOOL TokenAccount(HANDLE token, std::wstring& name, std::wstring& domain)
{
    wchar_t n[261] = {}, d[261] = {};
    if (!CurrentForms().GetTokenAccountW(token, n, 261, d, 261)) return FALSE;
    name = n;
    domain = d;
    return TRUE;
}

std::wstring TokenUserSid(HANDLE token)
{
    wchar_t sid[256] = {};
    return CurrentForms().GetTokenUserSidW(token, sid, 256) ? std::wstring(sid) : std::wstring();
}

BOOL DuplicatePrimaryToken(HANDLE token, HANDLE* primary)
{
    if (primary == nullptr) return FALSE;
    *primary = nullptr;
    return CurrentForms().DuplicatePrimaryToken(token, primary);
}

BOOL StartProcessAsUser(HANDLE token, wchar_t* commandLine, DWORD flags, void* environment, STARTUPINFOW* startup,
                        PROCESS_INFORMATION* info)
{
    return CurrentForms().StartProcessAsUser(token, commandLine, flags, environment, startup, info);
}

BOOL StartProcess(wchar_t* commandLine, DWORD flags, STARTUPINFOW* startup, PROCESS_INFORMATION* info)
{
    return CurrentForms().StartProcess(commandLine, flags, startup, info);
}

}  // namespace kv::platform

// ---- the system forms ----
namespace kv::platform::session_system {
namespace {

// A function of a library of the system folder, by name; the library stays loaded.
FARPROC SystemFunction(const wchar_t* library, const char* name)
{
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + lstrlenW(library) + 2 >= MAX_PATH) return nullptr;
    if (path[n - 1] != L'\\') lstrcatW(path, L"\\");
    lstrcatW(path, library);
    HMODULE module = GetModuleHandleW(path);
    if (module == nullptr) module = LoadLibraryW(path);
    return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

template <class Fn>
Fn Bound(const wchar_t* library, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(SystemFunction(library, name)));
}

// The token's user record; empty when it cannot be read.
std::vector<BYTE> TokenUser(HANDLE token)
{
    DWORD size = 0;
    GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, ::TokenUser, user.data(), size, &size)) user.clear();
    return user;
}

}  // namespace

DWORD WINAPI ActiveConsoleSessionId(void)
{
    using Fn = DWORD(WINAPI*)(void);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    const auto f = kernel != nullptr
                       ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "WTSGetActiveConsoleSessionId")))
                       : nullptr;
    return f != nullptr ? f() : 0;
}

BOOL WINAPI QuerySessionInformationW(DWORD session, int infoClass, LPWSTR* buffer, DWORD* bytes)
{
    using Fn = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
    const auto f = Bound<Fn>(L"wtsapi32.dll", "WTSQuerySessionInformationW");
    if (f == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return f(nullptr, session, infoClass, buffer, bytes);
}

void WINAPI FreeSessionMemory(PVOID memory)
{
    using Fn = void(WINAPI*)(PVOID);
    if (const auto f = Bound<Fn>(L"wtsapi32.dll", "WTSFreeMemory")) f(memory);
}

BOOL WINAPI QuerySessionUserToken(ULONG session, PHANDLE token)
{
    using Fn = BOOL(WINAPI*)(ULONG, PHANDLE);
    const auto f = Bound<Fn>(L"wtsapi32.dll", "WTSQueryUserToken");
    if (f == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return f(session, token);
}

BOOL WINAPI ListProcessIds(DWORD* ids, DWORD bytes, DWORD* returned)
{
    using Fn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
    const auto f = Bound<Fn>(L"psapi.dll", "EnumProcesses");
    if (f == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return f(ids, bytes, returned);
}

BOOL WINAPI OpenProcessTokenById(DWORD pid, DWORD access, PHANDLE token)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process == nullptr) return FALSE;
    const BOOL ok = OpenProcessToken(process, access, token);
    CloseHandle(process);
    return ok;
}

BOOL WINAPI SessionOfProcess(DWORD pid, DWORD* session) { return ::ProcessIdToSessionId(pid, session); }

BOOL WINAPI GetTokenAccountW(HANDLE token, LPWSTR name, DWORD nameChars, LPWSTR domain, DWORD domainChars)
{
    std::vector<BYTE> user = TokenUser(token);
    if (user.empty()) return FALSE;
    SID_NAME_USE use{};
    return LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, name, &nameChars, domain,
                             &domainChars, &use);
}

BOOL WINAPI GetTokenUserSidW(HANDLE token, LPWSTR sid, DWORD chars)
{
    std::vector<BYTE> user = TokenUser(token);
    wchar_t* text = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) return FALSE;
    const bool fits = static_cast<DWORD>(lstrlenW(text)) < chars;
    if (fits) lstrcpyW(sid, text);
    LocalFree(text);
    if (!fits) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return fits ? TRUE : FALSE;
}

BOOL WINAPI DuplicatePrimaryToken(HANDLE token, PHANDLE primary)
{
    return ::DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, primary);
}

BOOL WINAPI StartProcessAsUser(HANDLE token, LPWSTR commandLine, DWORD flags, LPVOID environment, LPSTARTUPINFOW startup,
                               LPPROCESS_INFORMATION info)
{
    return ::CreateProcessAsUserW(token, nullptr, commandLine, nullptr, nullptr, FALSE, flags, environment, nullptr, startup,
                                  info);
}

BOOL WINAPI StartProcess(LPWSTR commandLine, DWORD flags, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info)
{
    return ::CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, flags, nullptr, nullptr, startup, info);
}

}  // namespace kv::platform::session_system
