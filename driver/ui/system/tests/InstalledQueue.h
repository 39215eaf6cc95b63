// An installed KV470 queue for a test suite under Wine: the driver's data set (the KV470's with its
// preset list) and this build's configuration module installed as a driver of the queue's own
// name (edition B's in an edition-B run), the companions the suite needs copied beside them; the queue, the driver and the driver's
// registry key go at the end.
#pragma once

#include <windows.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/modeldata/tests/StatusModuleInstall.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/tests/QueueLeftovers.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"

namespace kv::driversystem::test {

inline constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
inline constexpr const wchar_t* kRegistryServiceModule = kv::layers::modules::kVantry;
inline constexpr const wchar_t* kImageModule = kv::layers::modules::kTaviskimg;

inline constexpr const wchar_t* kConfigModuleEditionB = kv::layers::modules::kTaviskex;

// Whether the run is edition B's: its ctest entry sets KV_CONFIG_EDITION=B, and the suite's queue
// then has edition B's configuration module (the hot-folder queue's), else edition A's.
inline bool ConfigEditionB() {
    wchar_t value[4] = {};
    return GetEnvironmentVariableW(L"KV_CONFIG_EDITION", value, 4) > 0 && value[0] == L'B';
}
inline std::wstring ConfigModule() { return ConfigEditionB() ? kConfigModuleEditionB : kConfigModule; }

// The modules the driver-information file names beside the configuration module: the resource
// modules, the registry service and the language module (a queue's tests do not rely on another
// suite having copied them into the shared driver folder).
inline std::vector<const wchar_t*> DriverModules(std::vector<const wchar_t*> more = {}) {
    more.insert(more.end(), {L"Taviskres32.dll", kImageModule, kRegistryServiceModule, L"Tavlmw.dll"});
    return more;
}

// Asks an installed queue with the driver's status module (Tellvane with its table module, the
// bidirectional library and the status-monitor information module) and a driver-information file
// of its own naming the status monitor's model data file for the queue's driver.
struct WithStatusModule {};

class InstalledQueue {
public:
    // "<base> <process id>" with the driver "<queue> Driver"; the KV470's data set, or another
    // model of the data set by its driver-information and model data files.
    explicit InstalledQueue(const std::wstring& base, const std::vector<const wchar_t*>& companions = {},
                            const std::wstring& infoFile = L"TAV470.INI", const std::wstring& modelFile = L"TAV470.DAT")
        : queue_(base + L" " + std::to_wstring(GetCurrentProcessId())), driver_(queue_ + L" Driver") {
        using modeldata::test::DosPath;
        using modeldata::test::ModuleFolder;
        // The KV470's own queue has the rest of its package too (the preset list among it), as its
        // installer copies it: without it the settings interface would read whatever list another
        // test left in the shared folder.
        RemoveQueueLeftovers(queue_, driver_);
        std::vector<std::wstring> files{modelFile};
        if (infoFile == L"TAV470.INI") files = modeldata::test::PackageFiles(modelFile);
        install_ = std::make_unique<layers::DriverInstall>(queue_, driver_, DosPath(KV_DRIVERDATA_DIR),
                                                           ModuleFolder() + ConfigModule(), infoFile, files);
        if (install_->Ok()) CopyCompanions(companions);
    }
    InstalledQueue(WithStatusModule, const std::wstring& base, const std::vector<const wchar_t*>& companions = {})
        : queue_(base + L" " + std::to_wstring(GetCurrentProcessId())), driver_(queue_ + L" Driver") {
        using modeldata::test::ModuleFolder;
        RemoveQueueLeftovers(queue_, driver_);
        std::wstring file;
        for (wchar_t c : base)
            if (iswalnum(c)) file.push_back(c);
        data_ = std::make_unique<modeldata::test::StatusDriverData>(driver_, file + std::to_wstring(GetCurrentProcessId()));
        install_ = std::make_unique<layers::DriverInstall>(queue_, driver_, data_->SourceFolder(),
                                                           ModuleFolder() + ConfigModule(), data_->InfoFile(),
                                                           data_->DependentFiles());
        if (!data_->Ok()) {
            failed_ = L"the data set with the status monitor's files";
        } else if (install_->Ok()) {
            std::wstring module;
            if (!modeldata::test::InstallStatusModules(install_->DriverFolder(), &module))
                failed_ = L"cannot install " + module;
            else
                CopyCompanions(companions);
        }
    }
    ~InstalledQueue() {
        install_.reset();
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
        RemoveQueueLeftovers(queue_, driver_);
    }
    InstalledQueue(const InstalledQueue&) = delete;
    InstalledQueue& operator=(const InstalledQueue&) = delete;

    bool Ok() const { return install_->Ok() && failed_.empty(); }
    std::string Error() const {
        const std::wstring& e = failed_.empty() ? install_->Error() : failed_;
        return std::string(e.begin(), e.end());
    }
    const std::wstring& Queue() const { return queue_; }
    const std::wstring& Driver() const { return driver_; }
    const std::wstring& DriverFolder() const { return install_->DriverFolder(); }
    // The driver's initialisation of the queue, as the spooler runs it (layers::DriverInstall).
    bool InitializePrinter() { return install_->InitializePrinter(); }

private:
    // Copies the companions beside the configuration module as the install copies its files (a
    // module there that a process has loaded, this one's earlier suite among them, is put aside);
    // the first that fails is the set-up's failure, naming the file, its target and the error.
    void CopyCompanions(const std::vector<const wchar_t*>& companions) {
        for (const wchar_t* f : companions) {
            const std::wstring source = modeldata::test::ModuleFolder() + f;
            const std::wstring target = install_->DriverFolder() + f;
            if (!layers::InstallFile(source, target)) {
                failed_ = layers::InstallFailure(source, target, GetLastError());
                return;
            }
        }
    }

    std::wstring queue_;
    std::wstring driver_;
    std::wstring failed_;
    std::unique_ptr<modeldata::test::StatusDriverData> data_;
    std::unique_ptr<layers::DriverInstall> install_;
};

}  // namespace kv::driversystem::test
