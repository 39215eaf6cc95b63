// What the status-monitor programs' process tests share: the clean-up of a printer's target
// keys, and the start of a program on the emulated platform of a test's control folder.
#pragma once

#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "platform/handles.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace stmtest {

// Removes the target keys (HKCU "...\\QYLTarget\\P...") that name the printer, so that no later
// test of the prefix finds this one's settings.
inline void DeleteTargetKeysOf(const std::wstring& printerName) {
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Norda\\Ulvex\\STMData\\QYLTarget", 0, KEY_ALL_ACCESS, &list) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;;) {
        wchar_t sub[256] = {};
        DWORD chars = 256;
        if (RegEnumKeyExW(list, index, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        wchar_t name[261] = {};
        DWORD bytes = sizeof(name) - sizeof(wchar_t);
        HKEY key = nullptr;
        bool ours = false;
        if (RegOpenKeyExW(list, sub, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            ours = RegQueryValueExW(key, L"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &bytes) == ERROR_SUCCESS &&
                   _wcsicmp(name, printerName.c_str()) == 0;
            RegCloseKey(key);
        }
        if (ours && RegDeleteTreeW(list, sub) == ERROR_SUCCESS && RegDeleteKeyW(list, sub) == ERROR_SUCCESS) continue;
        ++index;
    }
    RegCloseKey(list);
}

// Makes the printer's target key and sets its "TrayIconEnable" to 1, as the preferences do when
// the user asks for the tray icon; answers the key's path under HKCU, or empty if it failed.
inline std::wstring AddTargetKeyWithTrayIcon(const std::wstring& printerName) {
    wchar_t path[260] = {};
    if (AddTargetPrnKey(printerName.c_str(), false, path, 260) != 0) return {};
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return {};
    const DWORD one = 1;
    const LONG set = RegSetValueExW(key, L"TrayIconEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? std::wstring(path) : std::wstring();
}

// A control folder of the emulated platform for the test program's started processes
// ("%TEMP%\<tag>_<pid>"), made empty: the prefix's temporary folder outlives its programs and
// process ids come again, so a folder of the same name may hold the state (printers, jobs,
// journals, answers) of an earlier program, which this one must not see.
inline std::wstring MakeControlFolder(const std::wstring& tag) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + tag + L"_" + std::to_wstring(GetCurrentProcessId());
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(folder), ignored);
    std::filesystem::create_directories(std::filesystem::path(folder), ignored);
    return folder;
}

// Starts the command line with this process's environment and the emulated platform's control
// folder and free clock (the program's sleeps return at once); the process handle (empty when
// it did not start) and its id.
inline kv::platform::UniqueHandle StartOnFreeClock(std::wstring commandLine, const std::wstring& control,
                                                   DWORD* pid = nullptr) {
    std::wstring block;
    wchar_t* env = GetEnvironmentStringsW();
    for (const wchar_t* p = env; *p != 0; p += wcslen(p) + 1) block += std::wstring(p) + L'\0';
    FreeEnvironmentStringsW(env);
    block += L"KVPLATFORMEMU_DIR=" + control + L'\0' + L"KVPLATFORMEMU_CLOCK=free" + L'\0' + L'\0';
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, &block[0], nullptr,
                        &si, &pi))
        return kv::platform::UniqueHandle();
    CloseHandle(pi.hThread);
    if (pid != nullptr) *pid = pi.dwProcessId;
    return kv::platform::UniqueHandle(pi.hProcess);
}

}  // namespace stmtest
