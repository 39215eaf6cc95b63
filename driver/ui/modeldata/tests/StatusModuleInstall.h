// The driver's own status module beside an installed KV470 queue, laid out as the status
// monitor's installation lays it out: the driver-information file names the status monitor's
// model data file (key SADatI), whose registry template gives the driver's install folder, the
// bidirectional library, the model id and the model's profile (which names the table module);
// Tellvane (from the build's statusmodule folder), the table module Fennick, the bidirectional
// library and the status-monitor information module lie in the driver folder.
//
// The template names one driver, and the spooler's driver folder is shared by every test queue
// of the prefix: each queue gets a driver-information file and a template of its own
// ("<base>.INI", "<base>SA.DAT", profile "<base>SA.INI"), written into a folder of its own
// from the KV470's data set and installed from there with the rest of the data set.
#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"

namespace kv::modeldata::test {

inline constexpr const wchar_t* kStatusModuleFile = kv::layers::modules::kTellvane;
inline constexpr const wchar_t* kTableModuleFile = kv::layers::modules::kFennick;
inline constexpr const wchar_t* kStatusInfoModuleFile = kv::layers::modules::kUlvex;

// The build's status module, in its own folder beside the programs.
inline std::wstring BuiltStatusModule() { return ModuleFolder() + L"statusmodule\\" + kStatusModuleFile; }

// Copies the status module, the table module, the bidirectional library and the status-monitor
// information module into the driver folder (ending in a backslash); false, with the file's
// name in `failed`, when a copy fails.
inline bool InstallStatusModules(const std::wstring& driverFolder, std::wstring* failed = nullptr) {
    const std::wstring sources[] = {BuiltStatusModule(), ModuleFolder() + kTableModuleFile,
                                    ModuleFolder() + L"KV470RYX.dll", ModuleFolder() + kStatusInfoModuleFile};
    for (const std::wstring& source : sources) {
        const std::wstring name = source.substr(source.find_last_of(L'\\') + 1);
        if (!layers::InstallFile(source, driverFolder + name)) {
            if (failed) *failed = source;
            return false;
        }
    }
    return true;
}

// A file of the driver folder put aside for a scope (as if the install had not laid it there),
// put back when the object goes.
class FileAside {
public:
    explicit FileAside(std::wstring path) : path_(std::move(path)), aside_(path_ + L".aside") {
        ok_ = MoveFileExW(path_.c_str(), aside_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    ~FileAside() {
        if (ok_) MoveFileExW(aside_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    FileAside(const FileAside&) = delete;
    FileAside& operator=(const FileAside&) = delete;
    bool Ok() const { return ok_; }

private:
    std::wstring path_, aside_;
    bool ok_ = false;
};

// The KV470's data set for driver `driver` with the status monitor's files: the driver-information
// file "<base>.INI" (the KV470's, naming "<base>SA.DAT" with SADatI), the template and the
// profile, in a folder of its own under the temporary folder (removed when the object goes).
class StatusDriverData {
public:
    StatusDriverData(const std::wstring& driver, const std::wstring& base, const std::wstring& modelFile = L"TAV470.DAT")
        : base_(base), modelFile_(modelFile) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + base + L".data\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        const std::wstring data = DosPath(KV_DRIVERDATA_DIR) + L"\\";
        ok_ = true;
        for (const std::wstring& f : PackageFiles(modelFile)) ok_ = ok_ && layers::InstallFile(data + f, folder_ + f);
        std::string info = Read(data + L"TAV470.INI");
        const std::string section = "[User Mode Printer Driver Information]\r\n";
        const size_t at = info.find(section);
        ok_ = ok_ && at != std::string::npos;
        if (!ok_) return;
        info.insert(at + section.size(), "SADatI=" + A(base) + "SA.DAT\r\n");
        const std::string dat = "[Install]\r\n"
                                "REGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + A(driver) + "\"\r\n"
                                "REGENTER = DRV, \"InstallPath\", DRIVERDIR\r\n"
                                "REGENTER = DRV, \"RYXAPI32\", \"KV470RYX.dll\"\r\n"
                                "REGENTER = DRV, \"ModelID\", \"KV470\"\r\n"
                                "REGPATH = PRF, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Profile\"\r\n"
                                "REGENTER = PRF, \"KV470\", DRIVERDIR+\"\\" + A(base) + "SA.INI\"\r\n";
        const std::string profile = "[KV470]\r\nBmpDll=" + A(kTableModuleFile) + "\r\n";
        ok_ = Write(folder_ + InfoFile(), info) && Write(folder_ + base + L"SA.DAT", dat) &&
              Write(folder_ + base + L"SA.INI", profile);
    }
    ~StatusDriverData() {
        for (const std::wstring& f : DependentFiles()) DeleteFileW((folder_ + f).c_str());
        DeleteFileW((folder_ + InfoFile()).c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    StatusDriverData(const StatusDriverData&) = delete;
    StatusDriverData& operator=(const StatusDriverData&) = delete;

    bool Ok() const { return ok_; }
    const std::wstring& SourceFolder() const { return folder_; }
    std::wstring InfoFile() const { return base_ + L".INI"; }
    std::vector<std::wstring> DependentFiles() const {
        std::vector<std::wstring> files = PackageFiles(modelFile_);
        files.insert(files.end(), {base_ + L"SA.DAT", base_ + L"SA.INI"});
        return files;
    }

private:
    static std::string A(const std::wstring& w) { return std::string(w.begin(), w.end()); }
    static std::string Read(const std::wstring& path) {
        std::ifstream in(path.c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Write(const std::wstring& path, const std::string& text) {
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out << text;
        return static_cast<bool>(out.flush());
    }

    std::wstring base_, modelFile_, folder_;
    bool ok_ = false;
};

}  // namespace kv::modeldata::test
