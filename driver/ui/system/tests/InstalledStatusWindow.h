// An installed KV470 queue whose status window a test opens as the launcher does: the driver's
// data set with the status monitor's files and modules (InstalledQueue.h), the driver's utility
// library and settings interface beside it (so the status module names the loaded paper by the
// driver's media names), the UI resource module and the ordering library, and the status
// monitor's profile as the package ships it; the print-mode definition file where the utility
// library finds it.
#pragma once

#include <windows.h>

#include <cwctype>
#include <memory>
#include <string>

#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "kv470_environment.h"

namespace kv::driversystem::test {

class StatusWindowQueue {
public:
    // "<base> <process id>".
    explicit StatusWindowQueue(const std::wstring& base)
        : suite_(std::make_unique<SuiteFiles>()),
          install_(std::make_unique<InstalledQueue>(
              WithStatusModule{}, base,
              DriverModules({L"Oakridge.dll", kSettingsModule, L"KV470STMUI.dll", L"KvOrder.dll"}))) {
        if (!install_->Ok()) return;
        // The profile in the place the queue's template names ("<base>SA.INI"), its table
        // module by this build's file name.
        std::string profile = kStmEnvironmentIni;
        const std::string from = "BmpDll=Fennick.dll";
        if (const size_t at = profile.find(from); at != std::string::npos)
            profile.replace(at, from.size(), "BmpDll=" + Narrow(modeldata::test::kTableModuleFile));
        std::wstring file;
        for (wchar_t c : base)
            if (iswalnum(c)) file.push_back(c);
        profile_ = install_->DriverFolder() + file + std::to_wstring(GetCurrentProcessId()) + L"SA.INI";
        ansi_ = Narrow(install_->Queue());
        const HANDLE out = CreateFileW(profile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(out, profile.data(), static_cast<DWORD>(profile.size()), &written, nullptr);
        CloseHandle(out);
        profileWritten_ = written == profile.size();
    }
    // The profile goes with the queue: a later process of the same id would find it in the shared
    // driver folder.
    ~StatusWindowQueue() {
        if (!profile_.empty()) DeleteFileW(profile_.c_str());
    }
    StatusWindowQueue(const StatusWindowQueue&) = delete;
    StatusWindowQueue& operator=(const StatusWindowQueue&) = delete;

    bool Ok() const { return install_->Ok() && profileWritten_; }
    std::string Error() const { return install_->Ok() ? "cannot write the profile " + Narrow(profile_) : install_->Error(); }
    const wchar_t* Name() const { return install_->Queue().c_str(); }
    const char* Ansi() const { return ansi_.c_str(); }
    const std::wstring& Driver() const { return install_->Driver(); }
    const std::wstring& Profile() const { return profile_; }
    // The driver folder, ending in a backslash.
    const std::wstring& Folder() const { return install_->DriverFolder(); }
    std::wstring UiModule() const { return Folder() + L"KV470STMUI.dll"; }
    std::wstring StatusModule() const { return Folder() + modeldata::test::kStatusModuleFile; }

private:
    std::unique_ptr<SuiteFiles> suite_;
    std::unique_ptr<InstalledQueue> install_;
    std::wstring profile_;
    std::string ansi_;
    bool profileWritten_ = false;
};

}  // namespace kv::driversystem::test
