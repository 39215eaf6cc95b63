// A Wine queue of an emulated KV470 whose driver names a model data file with the driver key's
// template (InstallPath, and RYXAPI32 when given), the library copied into the driver's
// directory; the status module's context names the printer.
#pragma once

#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "tools/kit/RunDrivers.h"

#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <string>

namespace stmtest {

inline const std::wstring kPid = std::to_wstring(GetCurrentProcessId());

// A driver whose driver-information file names a model data file with this template, and a
// queue of it for an emulated printer whose library file is `library`.
struct TestPrinter {
    // `moreLines`: further lines of the driver key's template.
    TestPrinter(const std::wstring& tag, const std::string& ryxapi32, const std::wstring& library,
                const std::string& moreLines = "") {
        driver = L"KV470 Ryx " + tag + L" " + kPid;
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 Ryx " + tag);
        const std::string file = "KV470R_" + Narrow(tag) + "_" + Narrow(kPid);
        const std::wstring vif = DriverFolder() + L"\\" + std::wstring(file.begin(), file.end()) + L".INF";
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        Write(vif, "[User Mode Printer Driver Information]\r\nSADatI=" + file + ".DAT\r\n");
        InstallDriver(driver, vif);
        installed = std::make_unique<kv::kit::RunDriver>(driver);
        queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 ryx " + tag + L" " + kPid, library, driver);
        std::string dat = "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + Narrow(driver) +
                          "\"\r\nREGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n";
        if (!ryxapi32.empty()) dat += "REGENTER = DRV, \"RYXAPI32\", \"" + ryxapi32 + "\"\r\n";
        dat += moreLines;
        // The model data file and the library lie in the driver's directory (the install folder).
        const std::wstring folder = CDatReader::GetDriverDirectory(queue->Name().c_str()).c_str();
        Write(folder + L"\\" + std::wstring(file.begin(), file.end()) + L".DAT", dat);
        CopyBesideProgram(library, folder);
        KvEmuReset(queue->AnsiName().c_str());
        StmContext().printerName = queue->Name().c_str();
        StmContext().driverName = driver.c_str();
    }
    std::wstring driver;
    std::unique_ptr<kv::kit::RunDriver> installed;   // the driver goes after the queue on it
    std::unique_ptr<kv470emu::EmuQueue> queue;
};

}  // namespace stmtest
