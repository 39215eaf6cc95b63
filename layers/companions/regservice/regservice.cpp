// Stand-in of the registry-service module (Vantry64.dll / Vantry32.dll): the driver reaches
// HKEY_LOCAL_MACHINE "SOFTWARE\Norda" through these ordinals. Each forwards to the registry
// function it stands for, with the caller's own rights: it grants nothing the caller could not do
// itself. Vantry64n.dll / Vantry32n.dll are the same module without ordinal 13.
#include <windows.h>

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

// Whether the caller may open the key with that access (the driver install asks with KEY_WRITE,
// 0x20006): the result of opening it, which is closed again.
LONG WINAPI SvcCheckAccess(REGSAM access, HKEY root, LPCWSTR subKey) {
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExW(root, subKey, 0, access, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    return rc;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

}  // extern "C"
