// The status module under test: Tellvane loaded by its path, and a Wine queue of an emulated
// KV470 whose driver key's template gives InstallPath, RYXAPI32 and ModelID (the library copied
// into the driver's directory).
#pragma once

#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/driverinstall/module_names.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "tools/kit/RunDrivers.h"

#include <windows.h>

#include <memory>
#include <string>

namespace stmtest {

inline std::wstring ProgramFolder() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program);
    return path.substr(0, path.rfind(L'\\') + 1);
}

inline constexpr const wchar_t* kTellvaneFile = kv::layers::modules::kTellvane;

// The module, loaded by path once per test program and bound by name.
inline HMODULE Tellvane() {
    static HMODULE module = LoadLibraryW((ProgramFolder() + L"statusmodule\\" + kTellvaneFile).c_str());
    return module;
}

template <class F>
F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Tellvane(), name)));
}
#define TV_EXPORT(name) ::stmtest::Export<decltype(&::name)>(#name)

inline constexpr const wchar_t* kFennickFile = kv::layers::modules::kFennick;
inline constexpr const wchar_t* kVantryFile = kv::layers::modules::kVantry;

// `profileLines`: the model section's lines of a profile naming the model's table module (no
// profile when empty); `driverLines`: more REGENTER lines of the driver key's template.
struct TellvanePrinter {
    TellvanePrinter(const std::wstring& tag, const std::string& modelId, const std::string& profileLines = "",
                    const std::string& driverLines = "") {
        const std::wstring pid = std::to_wstring(GetCurrentProcessId());
        driver = L"KV470 Tv " + tag + L" " + pid;
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 Tv " + tag);
        const std::string file = "KV470T_" + Narrow(tag) + "_" + Narrow(pid);
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        const std::wstring vif = DriverFolder() + L"\\" + std::wstring(file.begin(), file.end()) + L".INF";
        Write(vif, "[User Mode Printer Driver Information]\r\nSADatI=" + file + ".DAT\r\nModelNameI=" + modelId + "\r\n");
        InstallDriver(driver, vif);
        installed = std::make_unique<kv::kit::RunDriver>(driver);
        queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 tv " + tag + L" " + pid, L"KV470RYX.dll", driver);
        std::string dat = "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" +
                                Narrow(driver) + "\"\r\nREGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n" +
                                "REGENTER = DRV, \"RYXAPI32\", \"KV470RYX.dll\"\r\n" +
                                "REGENTER = DRV, \"ModelID\", \"" + modelId + "\"\r\n" + driverLines;
        const std::wstring folder = CDatReader::GetDriverDirectory(queue->Name().c_str()).c_str();
        if (!profileLines.empty()) {
            profile = folder + L"\\" + std::wstring(file.begin(), file.end()) + L".INI";
            Write(profile, "[" + modelId + "]\r\nBmpDll=" + Narrow(kFennickFile) + "\r\n" + profileLines);
            CopyBesideProgram(kFennickFile, folder);
            CopyBesideProgram(kVantryFile, folder);  // the usage-data registry layer
            CopyBesideProgram(L"KV470STMUI.dll", folder);  // the UI resource module (profile ResDll)
            CopyBesideProgram(L"KvOrder.dll", folder);  // the ordering library (SMRT_TRELMO)
            dat += "REGPATH = PRF, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Profile\"\r\n"
                   "REGENTER = PRF, \"" + modelId + "\", DRIVERDIR+\"\\" + file + ".INI\"\r\n";
        }
        Write(folder + L"\\" + std::wstring(file.begin(), file.end()) + L".DAT", dat);
        CopyBesideProgram(L"KV470RYX.dll", folder);
        ansi = queue->AnsiName();
        KvEmuReset(ansi.c_str());
    }
    const wchar_t* Name() const { return queue->Name().c_str(); }
    std::wstring Folder() const { return CDatReader::GetDriverDirectory(queue->Name().c_str()).c_str(); }
    const char* Ansi() const { return ansi.c_str(); }
    std::string Reply() const {
        std::string bytes(4096, '\0');
        const int32_t n = KvEmuStatusReply(Ansi(), reinterpret_cast<uint8_t*>(&bytes[0]), 4096);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }
    std::wstring driver;
    std::wstring profile;
    std::string ansi;
    std::unique_ptr<kv::kit::RunDriver> installed;   // the driver goes after the queue on it
    std::unique_ptr<kv470emu::EmuQueue> queue;
};

}  // namespace stmtest
