// What the installed-driver tests share beside the queue install (InstalledQueue.h): the
// configuration module's exports as the rendering module calls them, band output and the modules
// it loads by this build's file names, a band-output writer that takes everything, and the
// suite's installed files (module list, print-mode definition file) under a folder of the test
// program's own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "layers/driverinstall/module_names.h"

namespace kv::driversystem::test {

using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using CreateMabelInfoFn = MabelInfo*(WINAPI*)(const MabelRequest*);
using DestroyMabelInfoFn = int(WINAPI*)(MabelInfo*);
using CreateStructFn = void*(WINAPI*)(int, MabelInfo*, void*, void*);
using DestroyStructFn = void*(WINAPI*)(int, void*, MabelInfo*);

inline constexpr const wchar_t* kSelbyModule = kv::layers::modules::kSelby;
inline constexpr const wchar_t* kThornburyModule = kv::layers::modules::kThornbury;
inline constexpr const wchar_t* kSettingsModule = kv::layers::modules::kQyset;

// The utility library, band output and the modules band output loads, as the driver-information
// file of this build names them: what a complete queue has beside its configuration module.
const std::vector<const wchar_t*>& PrintModules();

// A band-output writer that takes every buffer.
int KV_BANDOUT_CALL AcceptingWriter(void* user, const std::uint8_t* data, std::uint32_t size);

// A file's bytes as text (empty when it cannot be read).
std::string ReadText(const std::string& path);

std::string Narrow(const std::wstring& text);

// The suite's installed files under a folder of this program's own, which reaches every module of
// the process through the emulated platform (loaded as long as the object lives): the module list
// and, unless told otherwise, the data set's print-mode definition file, where the utility library
// finds them.
class SuiteFiles {
public:
    // The print-mode definition file as the test folder holds it.
    static constexpr const wchar_t* kPrintModeFile = L"suite\\ProgramData\\Quintara\\KV470\\PrintMode.xml";

    explicit SuiteFiles(bool writePrintMode = true);
    ~SuiteFiles();
    SuiteFiles(const SuiteFiles&) = delete;
    SuiteFiles& operator=(const SuiteFiles&) = delete;

    // Machine control (Dunmere) of the build copied where the module list names it (the suite's
    // x64 folder), so that the utility library reaches the queues' printers; false when the copy
    // fails.
    bool InstallMachineControl() const;
    // The module list again with the drivers' names in its definition (the standard driver and
    // edition B's, which the utility library's link look-ups take); false when it is not written.
    bool NameDrivers(const std::wstring& driver, const std::wstring& driverEx) const;
    // The module list as the constructor wrote it, and a list written in its place (the installer's
    // list with an entry changed or left out); false when it is not written.
    const std::string& ModuleList() const { return moduleList_; }
    bool WriteModuleList(const std::string& list) const;
    // The folder the module list's "*ProgramFiles(x86)*" stands for, ending in a backslash.
    static std::wstring ProgramFilesFolder();

    HMODULE Emulator() const { return emulator_; }
    // The data set's print-mode definition file (empty when it cannot be read).
    const std::string& PrintMode() const { return printMode_; }

private:
    HMODULE emulator_ = nullptr;
    std::string moduleList_, printMode_;
};

}  // namespace kv::driversystem::test
