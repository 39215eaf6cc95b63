// Two installed KV470 queues for the edition tests, one a driver whose configuration module is
// edition A's (Tavisk), one edition B's (Taviskex): the data set's driver information naming the
// utility library the test gives (the real Oakridge, or a stand-in that counts its calls), the
// companions copied into the driver folder with the bidirectional library, and each queue
// initialised by its driver as the spooler initialises a new queue (its printer data then names
// the bidirectional library machine control loads for it). The initialisation starts the
// driver's set-up programs through the launcher seam: the test loads the emulated platform
// first. Queues, drivers and the drivers' registry keys go at the end. With the status module,
// the driver information also names the status monitor's model data file, whose template gives
// both drivers their install folder, bidirectional library, model and profile, and the driver's
// own status module (Tellvane) with its table module lies in the driver folder.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/modeldata/tests/StatusModuleInstall.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"

namespace kv::editionb::test {

struct EditionQueue {
    char edition;         // 'A' or 'B'
    std::wstring module;  // the configuration module's file name
    std::wstring queue, driver;
    std::unique_ptr<layers::DriverInstall> install;
    bool Ok() const { return install && install->Ok(); }
};

class EditionQueues {
public:
    // "KV470 <tag> A|B <process id>" (a short tag: the settings' registry key takes the driver
    // name "<queue> Driver" up to 31 characters); the utility library's file name ("Oakridge.dll",
    // the data set's own, or a stand-in's), and the files of the build's folder copied into the
    // driver folder (the utility library among them); `patch` may change the model data
    // file's bytes before the install; `statusModule` installs the driver's status module.
    EditionQueues(const std::wstring& tag, const std::string& utility, const std::vector<std::wstring>& companions,
                  const std::function<void(std::vector<std::uint8_t>&)>& patch = nullptr, bool statusModule = false) {
        using modeldata::test::DosPath;
        using modeldata::test::ModuleFolder;
        const std::wstring id = std::to_wstring(GetCurrentProcessId());
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        source_ = std::filesystem::path(temp) / (L"kv_edition_" + tag + L"_" + id);
        std::error_code ec;
        std::filesystem::create_directories(source_, ec);
        const std::wstring data = DosPath(KV_DRIVERDATA_DIR);
        std::ifstream in(std::filesystem::path(data + L"\\TAV470.INI"), std::ios::binary);
        std::string ini{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string real = "ZULCommonUtility=Oakridge.dll";
        const std::size_t at = ini.find(real);
        if (at == std::string::npos) return;
        ini.replace(at, real.size(), "ZULCommonUtility=" + utility);
        const std::wstring iniName = L"TAV" + tag + id + L".INI";
        const std::wstring stmName = L"TAV" + tag + id + L"SA";
        std::vector<std::wstring> dependent = modeldata::test::PackageFiles();
        const bool x64 = sizeof(void*) == 8;
        queues_.push_back({'A', x64 ? L"Tavisk64.dll" : L"Tavisk32.dll", L"KV470 " + tag + L" A " + id, {}, {}});
        queues_.push_back({'B', x64 ? L"Taviskex64.dll" : L"Taviskex32.dll", L"KV470 " + tag + L" B " + id, {}, {}});
        for (EditionQueue& q : queues_) q.driver = q.queue + L" Driver";
        if (statusModule) {
            const std::string section = "[User Mode Printer Driver Information]\r\n";
            const std::size_t main = ini.find(section);
            if (main == std::string::npos) return;
            ini.insert(main + section.size(), "SADatI=" + Narrow(stmName) + ".DAT\r\n");
            // One template for both drivers: each its own key, the same profile.
            std::string dat = "[Install]\r\n";
            for (const EditionQueue& q : queues_) {
                const std::string tagName = std::string("DRV") + q.edition;
                dat += "REGPATH = " + tagName + ", \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" +
                       Narrow(q.driver) + "\"\r\nREGENTER = " + tagName + ", \"InstallPath\", DRIVERDIR\r\nREGENTER = " +
                       tagName + ", \"RYXAPI32\", \"KV470RYX.dll\"\r\nREGENTER = " + tagName +
                       ", \"ModelID\", \"KV470\"\r\n";
            }
            dat += "REGPATH = PRF, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Profile\"\r\n"
                   "REGENTER = PRF, \"KV470\", DRIVERDIR+\"\\" + Narrow(stmName) + ".INI\"\r\n";
            std::ofstream(source_ / (stmName + L".DAT"), std::ios::binary) << dat;
            std::ofstream(source_ / (stmName + L".INI"), std::ios::binary)
                << "[KV470]\r\nBmpDll=" << Narrow(modeldata::test::kTableModuleFile) << "\r\n";
            dependent.insert(dependent.end(), {stmName + L".DAT", stmName + L".INI"});
        }
        std::ofstream(source_ / iniName, std::ios::binary) << ini;
        std::ifstream datIn(std::filesystem::path(data + L"\\TAV470.DAT"), std::ios::binary);
        std::vector<std::uint8_t> dat{std::istreambuf_iterator<char>(datIn), std::istreambuf_iterator<char>()};
        if (patch) patch(dat);
        std::ofstream(source_ / L"TAV470.DAT", std::ios::binary)
            .write(reinterpret_cast<const char*>(dat.data()), static_cast<std::streamsize>(dat.size()));
        for (const std::wstring& f : modeldata::test::PackageFiles())
            if (f != L"TAV470.DAT") std::filesystem::copy_file(data + L"\\" + f, source_ / f, std::filesystem::copy_options::overwrite_existing, ec);
        for (EditionQueue& q : queues_)
            q.install = std::make_unique<layers::DriverInstall>(q.queue, q.driver, source_.wstring(), ModuleFolder() + q.module,
                                                               iniName, dependent);
        if (!queues_[0].Ok()) return;
        if (statusModule && !modeldata::test::InstallStatusModules(DriverFolder(), &failed_)) return;
        std::vector<std::wstring> files = companions;
        files.insert(files.end(), {L"Taviskres32.dll", x64 ? L"Taviskimg64.dll" : L"Taviskimg32.dll",
                                   x64 ? L"Vantry64.dll" : L"Vantry32.dll", L"Tavlmw.dll", L"KV470RYX.dll"});
        for (const std::wstring& f : files)
            if (failed_.empty() && !layers::InstallFile(ModuleFolder() + f, DriverFolder() + f)) failed_ = ModuleFolder() + f;
        for (EditionQueue& q : queues_)
            if (failed_.empty() && q.Ok() && !q.install->InitializePrinter()) initFailed_ = q.queue;
    }
    ~EditionQueues() {
        for (EditionQueue& q : queues_) {
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + q.driver).c_str());
            q.install.reset();
            DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(q.driver.c_str()));
        }
        std::error_code ec;
        std::filesystem::remove_all(source_, ec);
    }
    EditionQueues(const EditionQueues&) = delete;
    EditionQueues& operator=(const EditionQueues&) = delete;

    // Both queues installed.
    bool Ok() const {
        return queues_.size() == 2 && queues_[0].Ok() && queues_[1].Ok() && failed_.empty() && initFailed_.empty();
    }
    std::string Error() const {
        if (queues_.empty()) return "the driver information names no utility library";
        if (!queues_[0].install) return "the driver information has no main section";
        if (!failed_.empty()) return "cannot install " + Narrow(failed_);
        if (!initFailed_.empty()) return "the driver did not initialise " + Narrow(initFailed_);
        for (const EditionQueue& q : queues_)
            if (!q.Ok()) return std::string(q.install->Error().begin(), q.install->Error().end());
        return {};
    }
    const std::vector<EditionQueue>& Queues() const { return queues_; }
    // The "3" folder of the drivers (one for both), ending in a backslash.
    std::wstring DriverFolder() const { return queues_.empty() ? std::wstring() : queues_[0].install->DriverFolder(); }

private:
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

    std::filesystem::path source_;
    std::wstring failed_, initFailed_;
    std::vector<EditionQueue> queues_;
};

}  // namespace kv::editionb::test
