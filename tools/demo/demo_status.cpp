// The demo's status step: the status module Tellvane, loaded by its path as the driver's
// configuration module and the print-time monitor load it, reads the emulated printer's status:
// one status reply through the status getter, then the print-time monitor's sequence (start,
// model check, channel, one tick), whose status number the monitor would show.
#include "tools/demo/demo_status.h"

#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kvdemo {

namespace {

#ifdef _WIN64
constexpr wchar_t kTellvane[] = L"statusmodule\\Tellvane.dll";
constexpr wchar_t kFennick[] = L"Fennick.dll";
constexpr wchar_t kVantry[] = L"Vantry64.dll";
constexpr wchar_t kMarlisk[] = L"Marlisk.exe";
#else
constexpr wchar_t kTellvane[] = L"statusmodule\\Tellvane32.dll";
constexpr wchar_t kFennick[] = L"Fennick32.dll";
constexpr wchar_t kVantry[] = L"Vantry32.dll";
constexpr wchar_t kMarlisk[] = L"Marlisk32.exe";
#endif
constexpr wchar_t kDriver[] = L"KV470 Status Demo Driver";
constexpr char kFile[] = "KVDEMOSTM";

bool Write(const std::wstring& path, const std::string& text) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::wstring DriverFolder() {
    wchar_t folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof(folder), &needed);
    return std::wstring(folder) + L"\\3";
}

// A driver whose data file names the model data file: the driver key's template gives the
// install folder, the bidirectional library and the model id; the profile names the table module.
bool InstallStatusDriver(std::string* error) {
    CreateDirectoryW(DriverFolder().c_str(), nullptr);
    const std::wstring vif = DriverFolder() + L"\\KVDEMOSTM.INF";
    Write(vif, std::string("[User Mode Printer Driver Information]\r\nSADatI=") + kFile + ".DAT\r\n");
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring engine = std::wstring(system) + L"\\wineps.drv";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(kDriver);
    info.pDriverPath = const_cast<LPWSTR>(engine.c_str());
    info.pDataFile = const_cast<LPWSTR>(vif.c_str());
    info.pConfigFile = const_cast<LPWSTR>(engine.c_str());
    if (AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES) ||
        GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
        return true;
    *error = "the status demo's driver cannot be installed";
    return false;
}

bool WriteModelFiles(const std::wstring& folder, std::string* error) {
    const std::string driver = Narrow(kDriver);
    const std::string dat = "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + driver +
                            "\"\r\nREGPATH = PRF, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Profile\"\r\n"
                            "REGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n"
                            "REGENTER = DRV, \"RYXAPI32\", \"KV470RYX.dll\"\r\n"
                            "REGENTER = DRV, \"ModelID\", \"KV470\"\r\n"
                            // The library is of the kind installed with the driver: the monitor
                            // finds it in the install path.
                            "REGENTER = DRV, \"RYXAPI_VERSION\", 7\r\n"
                            "REGENTER = PRF, \"KV470\", DRIVERDIR+\"\\" + std::string(kFile) + ".INI\"\r\n";
    // The profile names the table module, the status module the print-time monitor loads (by its
    // full path) and the UI resource module.
    const std::string profile = "[KV470]\r\nBmpDll=" + Narrow(kFennick) + "\r\nSoundNotifyEnable=1\r\nPrnDll=" +
                                Narrow(ProgramFolder() + kTellvane) +
                                "\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n";
    bool ok = Write(folder + L"\\KVDEMOSTM.DAT", dat) && Write(folder + L"\\KVDEMOSTM.INI", profile);
    // A module already there may be in use (the library serves the demo's other queue): it is
    // put aside and this build's copy installed.
    for (const wchar_t* module : {kFennick, kVantry, L"KV470RYX.dll", L"KV470STMUI.dll"}) {
        ok = ok && kv::layers::InstallFile(ProgramFolder() + module, folder + L"\\" + module);
    }
    if (!ok) *error = "the status demo's model files cannot be written into " + Narrow(folder);
    return ok;
}

template <class F>
F Bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
#define TV_BIND(module, name) Bind<decltype(&::name)>(module, #name)

std::string Hex(const BYTE* bytes, int n) {
    std::string out;
    char two[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(two, sizeof(two), "%02X", bytes[i]);
        out += (i ? " " : "") + std::string(two);
    }
    return out;
}

// The row of the model's status-information table for the status number: the title and message
// string ids.
void FindStatusTexts(const std::wstring& fennick, StatusRun& run) {
    const kv::platform::UniqueModule owned(LoadLibraryExW(fennick.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!owned) return;
    const HMODULE module = owned.get();
    using GetTable = int(WINAPI*)(void*, uint32_t*, uint32_t*);
    const auto get = reinterpret_cast<GetTable>(reinterpret_cast<void*>(GetProcAddress(module, "GetStatusInfo")));
    uint32_t bytes = 0, rows = 0;
    if (get != nullptr && get(nullptr, &bytes, &rows) == 1 && bytes == rows * 56) {
        std::vector<int32_t> table(bytes / 4);
        if (get(table.data(), &bytes, &rows) == 1) {
            for (uint32_t r = 0; r < rows; ++r) {
                const int32_t* row = &table[r * 14];
                if (row[1] != run.statusNumber) continue;
                run.titleId = row[4];
                run.messageId = row[5];
                break;
            }
        }
    }
}

}  // namespace

bool ReadStatusThroughTellvane(const std::wstring& queueName, StatusRun& run, const Say& say, std::string* error) {
    if (!InstallStatusDriver(error)) return false;
    kv470emu::EmuQueue queue(queueName, kv470emu::EmuQueue::kDefaultLibrary, kDriver);
    if (!queue.Ok()) {
        *error = "cannot register the status demo's queue: " + Narrow(queue.Error());
        return false;
    }
    struct Remover {
        kv470emu::EmuQueue& queue;
        ~Remover() { queue.Remove(); }
    } remover{queue};
    // The model files lie in the driver's own folder (the one its engine was copied to).
    if (!WriteModelFiles(DriverFolder(), error)) return false;
    const std::string printer = queue.AnsiName();
    KvEmuReset(printer.c_str());
    say("queue \"" + printer + "\" of driver \"" + Narrow(kDriver) + "\": the driver key's template names " +
        "the bidirectional library KV470RYX.dll and the model KV470; the profile names the table module " +
        Narrow(kFennick));

    HMODULE tellvane = LoadLibraryW((ProgramFolder() + kTellvane).c_str());
    if (tellvane == nullptr) {
        *error = "Tellvane cannot be loaded from " + Narrow(ProgramFolder() + kTellvane);
        return false;
    }
    const kv::platform::UniqueModule unloader(tellvane);
    say(Narrow(kTellvane) + " loaded by path; its exports bound by name");

    // The status getter, as the driver's configuration module asks it.
    const auto getStatus = TV_BIND(tellvane, PrGetPrinterStatus3);
    const auto release = TV_BIND(tellvane, PrReleasePrinterStatus);
    BYTE* reply = nullptr;
    BYTE genuine = 0;
    run.replyLength = getStatus(queue.Name().c_str(), &reply, &genuine, nullptr);
    if (run.replyLength <= 0 || reply == nullptr) {
        release(reply);
        *error = "PrGetPrinterStatus3 gave " + std::to_string(run.replyLength);
        return false;
    }
    run.reply.assign(reinterpret_cast<const char*>(reply), static_cast<size_t>(run.replyLength));
    release(reply);
    const size_t lineEnd = run.reply.find("\r\n");
    say("PrGetPrinterStatus3: " + std::to_string(run.replyLength) + " reply bytes, \"" +
        run.reply.substr(0, lineEnd) + "\" then " +
        Hex(reinterpret_cast<const BYTE*>(run.reply.data()) + lineEnd + 2,
            static_cast<int>(std::min<size_t>(16, run.reply.size() - lineEnd - 2))) + " ...");

    // The print-time monitor's sequence: start, model check, channel, one tick.
    const std::wstring port = L"USB001";
    if (TV_BIND(tellvane, PrMonitoringStart)(nullptr, queue.Name().c_str(), kDriver, port.c_str(), L"KV470", nullptr,
                                             nullptr, nullptr) != 0) {
        *error = "PrMonitoringStart refused";
        return false;
    }
    run.modelCheck = TV_BIND(tellvane, PrCheckModelID)();
    DWORD channel = 0;
    if (TV_BIND(tellvane, PrGetChannel)(&channel) != 0) {
        TV_BIND(tellvane, PrMonitoringEnd)();
        *error = "PrGetChannel found no status channel";
        return false;
    }
    int popup = 0, sound = 0, printing = 0;
    const int got = TV_BIND(tellvane, PrGetStatus)(0, &popup, &sound, &printing, &run.statusNumber, &run.simpleNumber);
    TV_BIND(tellvane, PrMonitoringEnd)();
    if (got != 1) {
        *error = "PrGetStatus gave " + std::to_string(got);
        return false;
    }
    char channelText[16];
    std::snprintf(channelText, sizeof(channelText), "0x%08lX", static_cast<unsigned long>(channel));
    FindStatusTexts(DriverFolder() + L"\\" + kFennick, run);
    say("print-time monitor: PrCheckModelID " + std::to_string(run.modelCheck) + " (the printer is a KV470), " +
        "PrGetChannel " + channelText + ", PrGetStatus: status number " + std::to_string(run.statusNumber) +
        " (simple status " + std::to_string(run.simpleNumber) + "), " + (printing ? "printing" : "not printing") +
        ", pop-up " + std::to_string(popup) + ", sound " + std::to_string(sound));
    if (run.titleId == 0) {
        *error = "the table module has no row for status " + std::to_string(run.statusNumber);
        return false;
    }
    // The texts of the row, from the status monitor's UI resource module.
    wchar_t title[128] = {}, message[512] = {};
    if (const kv::platform::UniqueModule texts{
            LoadLibraryExW((ProgramFolder() + L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)}) {
        LoadStringW(texts.get(), static_cast<UINT>(run.titleId), title, 128);
        LoadStringW(texts.get(), static_cast<UINT>(run.messageId), message, 512);
    }
    run.title = Narrow(title);
    run.message = Narrow(message);
    say("status " + std::to_string(run.statusNumber) + ": \"" + run.title + "\" - \"" + run.message +
        "\" (strings " + std::to_string(run.titleId) + " and " + std::to_string(run.messageId) +
        " of the UI resource module KV470STMUI.dll, as the table module's row for the number names them)");
    if (run.title.empty() || run.message.empty()) {
        *error = "the UI resource module has no texts for status " + std::to_string(run.statusNumber);
        return false;
    }

    // The ink monitor's package pop-up for an ink running low, as a person sees and closes it.
    if (!ShowInkPackagePopUp(tellvane, queue.Name(), kDriver, DriverFolder(), run.package, say, error)) return false;

    // The print-time monitor program, started for a job of the queue as the driver starts it.
    say("the print-time monitor (" + Narrow(kMarlisk) + ") watching a job printed to the queue");
    if (!WatchJobWithMonitor(queue.Name(), printer, run.monitor, say, error)) return false;
    return true;
}

}  // namespace kvdemo
