// The print-job SDK's accessor of the settings API (CQRMYotAccessor) over the module installed in
// the "3" folder of an installed KV470 queue: the accessor loads it by its fixed path, binds the
// queue, and prepares a job's DEVMODE from the driver's own with the job's extended settings.
// The SDK reads the records through its own offsets, so this also checks that they meet the
// module's records.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMYotAccessor.h"
#include "driver/ui/api/QRMYotApi.h"

namespace {

using kv::modeldata::test::DosPath;
using kv::modeldata::test::ModuleFolder;

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kApiModule = kv::layers::modules::kQyset;

template <class F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The queue's DEVMODE as the module gives it to a caller of its own.
std::vector<uint8_t> DriverDevMode(HMODULE module, const std::wstring& queue) {
    std::vector<uint8_t> out;
    auto create = Export<PFN_YOT_CreateInstance>(module, "YOT_CreateInstance");
    auto bind = Export<PFN_YOT_PrinterSpecifiesW>(module, "YOT_PrinterSpecifiesW");
    auto get = Export<PFN_YOT_GetDevModeW>(module, "YOT_GetDevModeW");
    auto dispose = Export<PFN_YOT_DisposeInstance>(module, "YOT_DisposeInstance");
    if (!create || !bind || !get || !dispose) return out;
    YotHandle h{};
    YOT_PRINTERTYPEW type{};
    uint32_t size = 0;
    if (create(&h, kYotInterfaceVersion) == 0 && bind(&h, &type, queue.c_str()) == 0 && get(&h, nullptr, &size) == 0) {
        out.assign(size, 0);
        if (get(&h, out.data(), &size) != 0) out.clear();
    }
    dispose(&h);
    return out;
}

TEST(SdkAccessor, PreparesJobDevModesThroughTheInstalledModule) {
    const std::wstring queue = L"KV470 SDK accessor " + std::to_wstring(GetCurrentProcessId());
    const std::wstring driver = queue + L" Driver";
    {
        kv::layers::DriverInstall install(queue, driver, DosPath(KV_DRIVERDATA_DIR), ModuleFolder() + kConfigModule,
                                          L"TAV470.INI", {L"TAV470.DAT"});
        ASSERT_TRUE(install.Ok()) << std::string(install.Error().begin(), install.Error().end());
        ASSERT_TRUE(install.InstallSettingsApi(ModuleFolder() + kApiModule));
        ASSERT_EQ(lstrcmpiW(CQRMYotAccessor::GetDLLPath().c_str(), (install.DriverFolder() + kApiModule).c_str()), 0);

        CQRMYotAccessor accessor;
        ASSERT_EQ(accessor.Initialize(queue.c_str()), 0);
        EXPECT_TRUE(accessor.IsEnableYotNordaExtension());
        ASSERT_NE(accessor.GetPrinterInfo()->YOT_EXFUNCPTR_PRINTERSPECIFIES, nullptr) << "the function table granted";
        HMODULE module = GetModuleHandleW(kApiModule);
        ASSERT_NE(module, nullptr);
        const std::vector<uint8_t> base = DriverDevMode(module, queue);
        ASSERT_EQ(base.size(), kYotDevmodeSize);
        const auto* baseDm = reinterpret_cast<const DEVMODEW*>(base.data());
        ASSERT_EQ(baseDm->dmSize, sizeof(DEVMODEW));
        ASSERT_EQ(baseDm->dmDriverExtra, kYotDevmodeSize - sizeof(DEVMODEW));
        uint16_t version = 0;
        std::memcpy(&version, base.data() + kYotDevmodeVersionOffset, 2);
        EXPECT_EQ(version, kYotDevmodeVersion) << "the private part's first word as the SDK knows it";
        EXPECT_EQ(baseDm->dmMediaType, 700u) << "the printer's paper 0 as the SDK numbers it";

        struct Case {
            const char* what;
            bool withSettings;
            int32_t media;    // -1: none asked
            int32_t quality;  // -1: none asked
            bool made;
            uint32_t mediaAfter;  // 0: the driver's own
            bool sameJob;         // the SDK counts it as the driver's own job
        };
        const Case cases[] = {
            {"the driver's DEVMODE, no settings", false, -1, -1, true, 0, true},
            {"settings that ask nothing", true, -1, -1, true, 0, true},
            {"another media of the model", true, 701, -1, true, 701, false},
            {"another quality of the recommended range (Speed)", true, -1, 1, true, 0, false},
            {"a media number the model does not have", true, 720, -1, false, 0, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            int32_t media = c.media, quality = c.quality;
            QRMPrintSettingEX settings{};
            if (c.media != -1) settings.pnMedia = &media;
            if (c.quality != -1) settings.pnQualityType = &quality;
            DEVMODEW* inner =
                accessor.CreateInnerDevmode(baseDm, c.withSettings ? &settings : nullptr);
            EXPECT_EQ(inner != nullptr, c.made);
            if (!inner) continue;
            EXPECT_EQ(inner->dmSize, baseDm->dmSize);
            EXPECT_EQ(inner->dmDriverExtra, baseDm->dmDriverExtra);
            EXPECT_EQ(inner->dmMediaType, c.mediaAfter ? c.mediaAfter : baseDm->dmMediaType);
            EXPECT_EQ(inner->dmPaperSize, baseDm->dmPaperSize);
            // Only the paper's length may differ for the SDK to count two jobs as one.
            EXPECT_EQ(CQRMYotAccessor::IsSameDevmodeWithoutPaperLength(inner, baseDm, queue.c_str()), c.sameJob);
            accessor.ReleaseInnerDevmode(inner);
        }
        // DEVMODEs the module does not take: another driver version, size or printer.
        struct Foreign {
            const char* what;
            void (*change)(DEVMODEW&);
        };
        const Foreign foreign[] = {
            {"another driver version", [](DEVMODEW& d) { d.dmDriverVersion ^= 0x0101; }},
            {"another private size", [](DEVMODEW& d) { d.dmDriverExtra = 400; }},
            {"another printer", [](DEVMODEW& d) { lstrcpynW(d.dmDeviceName, L"Another printer", CCHDEVICENAME); }},
        };
        for (const Foreign& f : foreign) {
            std::vector<uint8_t> copy = base;
            f.change(*reinterpret_cast<DEVMODEW*>(copy.data()));
            EXPECT_EQ(accessor.CreateInnerDevmode(reinterpret_cast<const DEVMODEW*>(copy.data()), nullptr), nullptr) << f.what;
        }
    }
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
}

}  // namespace
