// The print manager's accessor of the settings API (CPMYotAccessor) over the module installed in
// the "3" folder of an installed KV470 queue: it binds the queue with the extended set it asks
// for and turns a job's DEVMODE into the standard driver's, setting the colour management "no
// colour adjustment" and, on the roll, the trim mode, and turning off reverse-order printing.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "platform/handles.h"
#include "layers/driverinstall/driver_install.h"
#include "station/printmanager/yot/PMYotAccessor.h"

namespace {

using kv::modeldata::test::DosPath;
using kv::modeldata::test::ModuleFolder;

#ifdef _WIN64
constexpr const wchar_t* kConfigModule = L"Tavisk64.dll";
constexpr const wchar_t* kApiModule = L"QYSET64.dll";
#else
constexpr const wchar_t* kConfigModule = L"Tavisk32.dll";
constexpr const wchar_t* kApiModule = L"QYSET32.dll";
#endif

// A KV470 data set whose media-mode records offer "no colour adjustment" (colour-management bit
// 0x100) and whose roll source has both roll modes (item 19's 1 and 2), written into a folder of its own:
// the settings the print manager asks for. The data set as shipped offers neither.
std::wstring WriteDataSet(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::uint8_t> file = kv::modeldata::test::ReadDataSetFile("TAV470.DAT");
    const std::vector<std::uint8_t> info = kv::modeldata::test::ReadDataSetFile("TAV470.INI");
    if (file.empty() || info.empty()) return L"";
    const kv::driverui::test::ModelFileLayout layout(file);
    namespace md = kv::modeldata;
    const auto n = static_cast<std::uint16_t>(layout.Count(md::dat_header::kQualityCount));
    for (std::uint16_t r = 0; r < n; ++r)
        for (std::size_t sub : {md::quality::kSubMode1, md::quality::kSubMode0, md::quality::kSubMode2}) {
            const std::size_t at = layout.Quality(r) + sub + md::quality::kSubOptions + 8;
            md::StoreU16(&file[at], static_cast<std::uint16_t>(md::LoadU16(&file[at]) | 0x100));
        }
    md::StoreU16(&file[layout.Source(0) + 0x06], 0x3);  // the roll's modes 1 and 2 (item 19)
    auto write = [&](const wchar_t* name, const std::vector<std::uint8_t>& bytes) {
        kv::platform::UniqueHandle h(CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD done = 0;
        return h && WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
               done == bytes.size();
    };
    return write(L"TAV470.DAT", file) && write(L"TAV470.INI", info) ? folder : L"";
}

TEST(PrintManagerAccessor, ConvertsAJobDevModeThroughTheInstalledModule) {
    const std::wstring queue = L"KV470 PM accessor " + std::to_wstring(GetCurrentProcessId());
    const std::wstring driver = queue + L" Driver";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring data = WriteDataSet(std::wstring(temp) + L"kv470 pm data " + std::to_wstring(GetCurrentProcessId()) + L"\\");
    ASSERT_FALSE(data.empty());
    {
        kv::layers::DriverInstall install(queue, driver, data, ModuleFolder() + kConfigModule, L"TAV470.INI", {L"TAV470.DAT"});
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
    }
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
    for (const wchar_t* name : {L"TAV470.DAT", L"TAV470.INI"}) DeleteFileW((data + name).c_str());
    RemoveDirectoryW(data.c_str());
}

}  // namespace
