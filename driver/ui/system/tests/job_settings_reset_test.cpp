// The resets of a job's settings by the exchange-block exports (job option 0x10 and job flag
// 0x80) on the KV470 settings in memory, from several starting strategies: the strategy and the
// mode selection that follow, the change mark, a valid media record, and no change on repeating.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/system/JobSettingsReset.h"

namespace kv::driversystem {
namespace {

using driverui::DriverDevMode;
using driverui::PrinterHandle;
using driverui::PrinterInfo;

PrinterHandle const kHandle = reinterpret_cast<PrinterHandle>(0x470);

TEST(JobSettingsReset, StrategyModeSelectionAndMark) {
    modeldata::test::MemoryModelHost model;
    driverui::test::MemoryEngineHost engine;
    modeldata::test::InstallDataSet(model, "TAV470.INI", {"TAV470.DAT"});
    engine.printers[kHandle] = PrinterInfo{modeldata::test::kPrinter, modeldata::test::kDriver, {}};
    struct Case { int selection; std::uint16_t start; std::uint16_t strategy; };
    const Case cases[] = {{0, 1, 1}, {0, 0, 1}, {0, 2, 1}, {1, 1, 2}, {1, 0, 2}, {1, 2, 2}};
    for (const Case& c : cases) {
        auto data = driverui::CreateCData(model, engine, nullptr, kHandle, nullptr, nullptr, 0);
        ASSERT_TRUE(data);
        data->SetQualityMode(c.start);
        DriverDevMode& d = *data->GetDevModeBlock();
        d.wFavoriteState = 2;
        ResetJobSettings(*data, c.selection);
        EXPECT_EQ(d.wQualityMode, c.strategy) << c.selection << " from " << c.start;
        EXPECT_EQ(d.wModeWord330, 0) << c.selection << " from " << c.start;
        EXPECT_EQ(d.wFavoriteState, 5) << "edited by hand";
        EXPECT_LT(data->GetCurrentMediaIndex(), data->MediaRecordCount());
        const DriverDevMode once = d;
        ResetJobSettings(*data, c.selection);
        EXPECT_EQ(std::memcmp(&once, &d, sizeof once), 0) << "a second reset changes nothing";
    }
}

}  // namespace
}  // namespace kv::driversystem
