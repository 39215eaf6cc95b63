// The settings API as its callers reach it: QYSET64.DLL / QYSET32.DLL loaded from the "3" folder
// of the driver directory of an installed KV470 queue (with the altered search path, as the
// print-job SDK loads it), every export found by name and forwarded to the configuration module
// beside it.
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/api/YotRecords.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"

namespace kv::driverui {
namespace {

using modeldata::test::DosPath;
using modeldata::test::ModuleFolder;

// Installs a queue with its driver and settings module, then uses the module through function
// pointers alone, as a program without an import library would. The calls follow the order the API
// needs: create an instance, bind it to the queue, ask for the DEVMODE size, dispose of it.
// Afterwards the path of the loaded configuration module is compared with the driver folder,
// because a copy from the build folder would answer the same calls and hide a wrong search path.
constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kApiModule = kv::layers::modules::kQyset;

// Narrow strings, because GetProcAddress takes export names in that form even for the
// wide-character functions.
const char* const kExports[] = {
    "YOT_CreateInstance", "YOTPreset_CreateInstance", "YOT_DisposeInstance", "YOT_PrinterSpecifies",
    "YOT_PrinterSpecifiesW", "YOT_SetToDriver", "YOT_GetDevMode", "YOT_GetDevModeW", "YOT_SetDevMode",
    "YOT_SetDevModeW", "YOT_GetPrintingInfo", "YOT_GetPrintingInfoW", "YOT_PrintDialog", "YOT_SetData",
    "YOT_SetDataW", "YOT_GetData", "YOT_GetDataW", "YOT_GetRange", "YOT_GetRangeW", "YOT_GetString",
    "YOT_GetStringW", "YOT_ExtendedCommand", "YOTPreset_PrinterSpecifies", "YOTPreset_PrinterSpecifiesW",
    "YOTPreset_SelectPreset", "YOTPreset_SelectPresetW", "YOTPreset_GetPresetOfIndex",
    "YOTPreset_GetPresetOfIndexW", "YOTPreset_SetPresetOfIndex", "YOTPreset_GetPresetOfPresetID",
    "YOTPreset_GetPresetOfPresetIDW", "YOTPreset_SetPresetOfPresetID", "QYDD_Open", "QYDD_Close",
    "QYDD_GetOrgDevMode", "QYDD_GetDrivInfo", "QYDD_GetCmdLevel", "QYDD_GetData", "QYDD_SetData", "QYDD_GetRange",
};

TEST(SettingsApiModule, LoadedFromTheDriverFolderItForwardsToTheConfigurationModuleBesideIt) {
    // The process id keeps the queue and driver names of parallel test runs apart.
    const std::wstring queue = L"KV470 QYSET " + std::to_wstring(GetCurrentProcessId());
    const std::wstring driver = queue + L" Driver";
    {
        // The inner block ends the life of install before the driver is deleted below; Windows
        // refuses to delete a driver that a printer still uses.
        layers::DriverInstall install(queue, driver, DosPath(KV_DRIVERDATA_DIR), ModuleFolder() + kConfigModule,
                                      L"TAV470.INI", modeldata::test::PackageFiles());
        ASSERT_TRUE(install.Ok()) << std::string(install.Error().begin(), install.Error().end());
        ASSERT_TRUE(install.InstallSettingsApi(ModuleFolder() + kApiModule));
        const std::wstring path = install.DriverFolder() + kApiModule;
        // With a full path, this flag makes the loader look for dependent modules in the DLL's own
        // folder instead of the test program's.
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(module, nullptr) << GetLastError();
        // Looking up a forwarded export makes the loader resolve its target, so a non-null address
        // also shows that the configuration module has the function.
        for (const char* name : kExports) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;

        using CreateFn = std::int32_t(YOT_API*)(YotHandle*, std::int32_t);
        using BindWFn = std::int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPEW*, const wchar_t*);
        using GetDevModeFn = std::int32_t(YOT_API*)(YotHandle*, void*, std::int32_t*);
        using DisposeFn = void(YOT_API*)(YotHandle*);
        // The step through void* avoids the compiler warning for casting between unrelated
        // function types.
        auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(module, "YOT_CreateInstance")));
        auto bind = reinterpret_cast<BindWFn>(reinterpret_cast<void*>(GetProcAddress(module, "YOT_PrinterSpecifiesW")));
        auto getDevMode = reinterpret_cast<GetDevModeFn>(reinterpret_cast<void*>(GetProcAddress(module, "YOT_GetDevModeW")));
        auto dispose = reinterpret_cast<DisposeFn>(reinterpret_cast<void*>(GetProcAddress(module, "YOT_DisposeInstance")));
        ASSERT_TRUE(create && bind && getDevMode && dispose);
        YotHandle h{};
        ASSERT_EQ(create(&h, 2600), 0);
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(bind(&h, &type, queue.c_str()), 0);
        EXPECT_EQ(type.m_dwExtFunctions, 0x1A);
        std::int32_t size = 0;
        // A null buffer asks for the size alone, which is what a caller needs before allocating
        // the DEVMODE.
        ASSERT_EQ(getDevMode(&h, nullptr, &size), 0);
        EXPECT_EQ(size, 1016);
        dispose(&h);
        // Disposing clears the handle's pointer as well, so the caller's handle does not keep
        // pointing at the freed instance.
        EXPECT_EQ(h.instance, nullptr);

        // The configuration module serving the calls is the installed one.
        HMODULE config = GetModuleHandleW(kConfigModule);
        ASSERT_NE(config, nullptr);
        wchar_t loaded[MAX_PATH] = {};
        GetModuleFileNameW(config, loaded, MAX_PATH);
        // Compared without regard to case, since Windows paths may come back in a different case
        // from the one they were given in.
        EXPECT_EQ(lstrcmpiW(loaded, (install.DriverFolder() + kConfigModule).c_str()), 0)
            << std::string(loaded, loaded + lstrlenW(loaded));
        // Released while install still exists and after the last call through the pointers: a DLL
        // file that is still loaded cannot be deleted.
        FreeLibrary(module);
    }
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
}

}  // namespace
}  // namespace kv::driverui
