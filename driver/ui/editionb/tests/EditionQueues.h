// Two installed KV470 queues for the edition tests, one a driver whose configuration module is
// edition A's (Tavisk), one edition B's (Taviskex): the data set's driver information with a
// stand-in utility library named in place of the real one, the companions copied into the
// driver folder. Queues, drivers and the drivers' registry keys go at the end.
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
    // name "<queue> Driver" up to 31 characters); the utility library's file name, and the files
    // of the build's folder copied into the driver folder; `patch` may change the model data
    // file's bytes before the install.
    EditionQueues(const std::wstring& tag, const std::string& utility, const std::vector<std::wstring>& companions,
                  const std::function<void(std::vector<std::uint8_t>&)>& patch = nullptr) {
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
        const std::wstring iniName = L"TAVED" + id + L".INI";
        std::ofstream(source_ / iniName, std::ios::binary) << ini;
        std::ifstream datIn(std::filesystem::path(data + L"\\TAV470.DAT"), std::ios::binary);
        std::vector<std::uint8_t> dat{std::istreambuf_iterator<char>(datIn), std::istreambuf_iterator<char>()};
        if (patch) patch(dat);
        std::ofstream(source_ / L"TAV470.DAT", std::ios::binary)
            .write(reinterpret_cast<const char*>(dat.data()), static_cast<std::streamsize>(dat.size()));
        const bool x64 = sizeof(void*) == 8;
        queues_.push_back({'A', x64 ? L"Tavisk64.dll" : L"Tavisk32.dll", L"KV470 " + tag + L" A " + id, {}, {}});
        queues_.push_back({'B', x64 ? L"Taviskex64.dll" : L"Taviskex32.dll", L"KV470 " + tag + L" B " + id, {}, {}});
        for (EditionQueue& q : queues_) {
            q.driver = q.queue + L" Driver";
            q.install = std::make_unique<layers::DriverInstall>(q.queue, q.driver, source_.wstring(), ModuleFolder() + q.module,
                                                               iniName, std::vector<std::wstring>{L"TAV470.DAT"});
        }
        if (!queues_[0].Ok()) return;
        std::vector<std::wstring> files = companions;
        files.insert(files.end(), {L"Taviskres32.dll", x64 ? L"Taviskimg64.dll" : L"Taviskimg32.dll",
                                   x64 ? L"Vantry64.dll" : L"Vantry32.dll", L"Tavlmw.dll"});
        for (const std::wstring& f : files)
            CopyFileW((ModuleFolder() + f).c_str(), (DriverFolder() + f).c_str(), FALSE);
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
    bool Ok() const { return queues_.size() == 2 && queues_[0].Ok() && queues_[1].Ok(); }
    std::string Error() const {
        if (queues_.empty()) return "the driver information names no utility library";
        for (const EditionQueue& q : queues_)
            if (!q.Ok()) return std::string(q.install->Error().begin(), q.install->Error().end());
        return {};
    }
    const std::vector<EditionQueue>& Queues() const { return queues_; }
    // The "3" folder of the drivers (one for both), ending in a backslash.
    std::wstring DriverFolder() const { return queues_.empty() ? std::wstring() : queues_[0].install->DriverFolder(); }

private:
    std::filesystem::path source_;
    std::vector<EditionQueue> queues_;
};

}  // namespace kv::editionb::test
