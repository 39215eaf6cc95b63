// A Wine queue of an emulated KV470 whose driver names a model data file with the driver key's
// template (InstallPath, and RYXAPI32 when given), the library copied into the driver's
// directory; the status module's context names the printer.
#pragma once

#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"

#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <string>

namespace stmtest {

inline const std::wstring kPid = std::to_wstring(GetCurrentProcessId());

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

// A driver whose driver-information file names a model data file with this template, and a
// queue of it for an emulated printer whose library file is `library`.
struct TestPrinter {
    TestPrinter(const std::wstring& tag, const std::string& ryxapi32, const std::wstring& library) {
        driver = L"KV470 Ryx " + tag + L" " + kPid;
        const std::string file = "KV470R_" + Narrow(tag) + "_" + Narrow(kPid);
        const std::wstring vif = DriverFolder() + L"\\" + std::wstring(file.begin(), file.end()) + L".INF";
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        Write(vif, "[User Mode Printer Driver Information]\r\nSADatI=" + file + ".DAT\r\n");
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring engine = std::wstring(system) + L"\\wineps.drv";
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(driver.c_str());
        info.pDriverPath = const_cast<LPWSTR>(engine.c_str());
        info.pDataFile = const_cast<LPWSTR>(vif.c_str());
        info.pConfigFile = const_cast<LPWSTR>(engine.c_str());
        AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES);
        queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 ryx " + tag + L" " + kPid, library, driver);
        std::string dat = "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + Narrow(driver) +
                          "\"\r\nREGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n";
        if (!ryxapi32.empty()) dat += "REGENTER = DRV, \"RYXAPI32\", \"" + ryxapi32 + "\"\r\n";
        // The model data file and the library lie in the driver's directory (the install folder).
        const std::wstring folder = CDatReader::GetDriverDirectory(queue->Name().c_str()).c_str();
        Write(folder + L"\\" + std::wstring(file.begin(), file.end()) + L".DAT", dat);
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring from(program);
        from = from.substr(0, from.rfind(L'\\') + 1) + library;
        CopyFileW(from.c_str(), (folder + L"\\" + library).c_str(), FALSE);
        KvEmuReset(queue->AnsiName().c_str());
        StmContext().printerName = queue->Name().c_str();
        StmContext().driverName = driver.c_str();
    }
    std::wstring driver;
    std::unique_ptr<kv470emu::EmuQueue> queue;
};

}  // namespace stmtest
