// Test drivers of the status-monitor tests: a Wine driver whose data file (the
// driver-information file) is ours, with the helpers to write its files.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <string>

namespace stmtest {

inline std::wstring DriverFolder() {
    wchar_t folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof(folder), &needed);
    return std::wstring(folder) + L"\\3";
}

inline void Write(const std::wstring& path, const std::string& text) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Installs the driver with the driver-information file `vif` (already written); true when it
// is installed (also when it was before).
inline bool InstallDriver(const std::wstring& driver, const std::wstring& vif) {
    CreateDirectoryW(DriverFolder().c_str(), nullptr);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring engine = std::wstring(system) + L"\\wineps.drv";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(driver.c_str());
    info.pDriverPath = const_cast<LPWSTR>(engine.c_str());
    info.pDataFile = const_cast<LPWSTR>(vif.c_str());
    info.pConfigFile = const_cast<LPWSTR>(engine.c_str());
    return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES) ||
           GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED;
}

// Copies a file built beside the test program into the folder.
inline bool CopyBesideProgram(const std::wstring& name, const std::wstring& folder) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring from(program);
    from = from.substr(0, from.rfind(L'\\') + 1) + name;
    return CopyFileW(from.c_str(), (folder + L"\\" + name).c_str(), FALSE) != FALSE;
}

}  // namespace stmtest
