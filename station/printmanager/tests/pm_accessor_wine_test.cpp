// The print manager's accessor of the settings API (CPMYotAccessor) over the module installed in
// the "3" folder of an installed KV470 queue: it binds the queue with the extended set it asks
// for and turns a job's DEVMODE into the standard driver's, setting the colour management "no
// colour adjustment" and, on the roll, the trim mode, and turning off reverse-order printing.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/module_names.h"
#include "platform/handles.h"
#include "layers/driverinstall/driver_install.h"
#include "station/printmanager/yot/PMYotAccessor.h"

namespace {

using kv::modeldata::test::DosPath;
using kv::modeldata::test::ModuleFolder;

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kApiModule = kv::layers::modules::kQyset;

TEST(PrintManagerAccessor, ConvertsAJobDevModeThroughTheInstalledModule) {
    const std::wstring queue = L"KV470 PM accessor " + std::to_wstring(GetCurrentProcessId());
    const std::wstring driver = queue + L" Driver";
    {
        // The KV470 data set as shipped: its media-mode records offer "no colour adjustment" and
        // its roll source both roll options, the settings the print manager asks for.
        kv::layers::DriverInstall install(queue, driver, DosPath(KV_DRIVERDATA_DIR), ModuleFolder() + kConfigModule,
                                          L"TAV470.INI", {L"TAV470.DAT"});
        ASSERT_TRUE(install.Ok()) << std::string(install.Error().begin(), install.Error().end());
        ASSERT_TRUE(install.InstallSettingsApi(ModuleFolder() + kApiModule));
        CPMYotAccessor accessor;
        ASSERT_EQ(lstrcmpiW(accessor.GetDLLPath().c_str(), (install.DriverFolder() + kApiModule).c_str()), 0);
        ASSERT_EQ(accessor.Setup(queue.c_str()), 0);
        EXPECT_TRUE(accessor.IsExtensionFull());
        DEVMODEW* current = accessor.GetDevMode();
        ASSERT_NE(current, nullptr);
        std::vector<uint8_t> job(reinterpret_cast<uint8_t*>(current), reinterpret_cast<uint8_t*>(current) + kPMJobDevModeSize);
        accessor.ReleaseDevMode(current);
        auto* dm = reinterpret_cast<DEVMODEW*>(job.data());
        ASSERT_EQ(*reinterpret_cast<int16_t*>(job.data() + kPMDevModeSourceIndex), 0) << "the roll";
        dm->dmColor = DMCOLOR_COLOR;
        dm->dmCopies = 3;
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        DEVMODEW* inner = accessor.CreateInnerDevmode(dm, job.size());
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->dmSize, sizeof(DEVMODEW));
        EXPECT_EQ(inner->dmDriverExtra, kPMJobDevModeSize - sizeof(DEVMODEW));
        EXPECT_EQ(inner->dmCopies, 1);
        EXPECT_EQ(inner->dmOrientation, 1);
        EXPECT_EQ(inner->dmCollate, 0);
        EXPECT_EQ(inner->dmColor, DMCOLOR_COLOR);
        accessor.ReleaseDevMode(inner);
        // The instance holds what the accessor set: no colour adjustment, roll mode 2, and
        // reverse-order printing off.
        using GetDataW = int32_t(YOT_API*)(YotHandle*, wchar_t*, void*);
        auto get = reinterpret_cast<GetDataW>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(kApiModule), "YOT_GetDataW")));
        ASSERT_NE(get, nullptr);
        std::vector<uint8_t> settings(kYotSettingsSize);
        std::vector<wchar_t> alert(kYotAlertChars);
        ASSERT_EQ(get(accessor.GetInstance(), alert.data(), settings.data()), 0);
        int32_t value = 0;
        std::memcpy(&value, settings.data() + kPMYotColorManagementValue, 4);
        EXPECT_EQ(value, 2) << "colour management";
        std::memcpy(&value, settings.data() + kPMYotTrimModeValue, 4);
        EXPECT_EQ(value, 2) << "roll mode";
        YotFunctionTable* table = accessor.GetPrinterType()->YOT_EXFUNCPTR_PRINTERSPECIFIES;
        ASSERT_NE(table, nullptr);
        int32_t reverse = 0;
        ASSERT_EQ(table->customFunction(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 4, 0, nullptr, 4, &reverse, table->userData), 0);
        EXPECT_EQ(reverse, 1) << "reverse-order printing off";
        EXPECT_EQ(accessor.CreateInnerDevmode(dm, kPMJobDevModeSize - 1), nullptr) << "fewer bytes than the driver's DEVMODE";

        // A grayscale job converts too and stays grayscale: it has no colour management to set.
        dm->dmColor = DMCOLOR_MONOCHROME;
        inner = accessor.CreateInnerDevmode(dm, job.size());
        ASSERT_NE(inner, nullptr) << "a grayscale job is converted";
        EXPECT_EQ(inner->dmColor, DMCOLOR_MONOCHROME);
        accessor.ReleaseDevMode(inner);
        ASSERT_EQ(get(accessor.GetInstance(), alert.data(), settings.data()), 0);
        std::memcpy(&value, settings.data() + kPMYotTrimModeValue, 4);
        EXPECT_EQ(value, 2) << "roll mode of the grayscale job";
    }
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
}

}  // namespace
