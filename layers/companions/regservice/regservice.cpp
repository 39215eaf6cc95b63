// Stand-in of the registry-service module (Vantry64.dll / Vantry32.dll): the driver reaches
// HKEY_LOCAL_MACHINE "SOFTWARE\Norda" through these ordinals. Each forwards to the registry
// function it stands for, with the caller's own rights: it grants nothing the caller could not do
// itself. Vantry64n.dll / Vantry32n.dll are the same module without ordinal 13.
#include <windows.h>

namespace {
HMODULE g_module = nullptr;
}  // namespace

extern "C" {

LONG WINAPI SvcCreateKey(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM access,
                         LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
    return RegCreateKeyExW(root, subKey, reserved, cls, options, access, security, result, disposition);
}

LONG WINAPI SvcOpenKey(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    return RegOpenKeyExW(root, subKey, options, access, result);
}

LONG WINAPI SvcDeleteKey(HKEY root, LPCWSTR subKey) { return RegDeleteKeyW(root, subKey); }

LONG WINAPI SvcCloseKey(HKEY key) { return RegCloseKey(key); }

LONG WINAPI SvcEnumKey(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR cls,
                       LPDWORD classLength, PFILETIME time) {
    return RegEnumKeyExW(key, index, name, nameLength, reserved, cls, classLength, time);
}

LONG WINAPI SvcQueryValue(HKEY key, LPCWSTR value, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
    return RegQueryValueExW(key, value, reserved, type, data, size);
}

LONG WINAPI SvcDeleteValue(HKEY key, LPCWSTR value) { return RegDeleteValueW(key, value); }

LONG WINAPI SvcSetValue(HKEY key, LPCWSTR value, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    return RegSetValueExW(key, value, reserved, type, data, size);
}

LONG WINAPI SvcFlushKey(HKEY key) { return RegFlushKey(key); }

LONG WINAPI SvcQueryInfoKey(HKEY key, LPWSTR cls, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                            LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                            LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME time) {
    return RegQueryInfoKeyW(key, cls, classLength, reserved, subKeys, maxSubKeyLength, maxClassLength, values,
                            maxValueNameLength, maxValueLength, securityDescriptor, time);
}

// Whether the caller may write the maker's tree (the printer and driver events ask with
// KEY_WRITE, 0x20006, and two 32-bit outputs they have zeroed): the result of opening
// HKEY_LOCAL_MACHINE "SOFTWARE" with that access, which is closed again; the outputs are set to
// 1 when it opened. Every call is appended to "<module>.log" beside the module as
// "CheckAccess <access> <first> <second>" with the outputs as the caller handed them in.
LONG WINAPI SvcCheckAccess(REGSAM access, DWORD* first, DWORD* second) {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
    if (n > 4 && n < MAX_PATH) {
        lstrcpyW(path + n - 4, L".log");
        HANDLE log = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log != INVALID_HANDLE_VALUE) {
            char line[80];
            const int len = wsprintfA(line, "CheckAccess 0x%08lX %ld %ld\r\n", static_cast<unsigned long>(access),
                                      first ? static_cast<long>(*first) : -1L, second ? static_cast<long>(*second) : -1L);
            DWORD written = 0;
            WriteFile(log, line, static_cast<DWORD>(len), &written, nullptr);
            CloseHandle(log);
        }
    }
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, access, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    if (first) *first = rc == ERROR_SUCCESS ? 1 : 0;
    if (second) *second = rc == ERROR_SUCCESS ? 1 : 0;
    return rc;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

}  // extern "C"
