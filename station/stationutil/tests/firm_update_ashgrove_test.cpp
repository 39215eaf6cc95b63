// The firmware update unit over the print-job SDK this build makes (Ashgrove.dll, loaded by name
// as the station programs load it), with emulated printers and what an installer leaves in the
// prefix: check-only counts, the update of every printer that needs one, offline and current
// printers skipped, and a printer that refuses the image listed as failed after the last
// completion (closed from inside it).
#include "station/stationutil/ZULFirmUpdate.h"

#include "station/stationutil/tests/firmware_printers_fixture.h"

#include <gtest/gtest.h>

using namespace kvtest;
using FirmUpdateThroughAshgrove = FirmwarePrinters;

TEST_F(FirmUpdateThroughAshgrove, CheckOnlyThenUpdateEveryPrinterThatNeedsIt)
{
    for (uint32_t id : {kZULMaintenanceFirmwareUpdate, kZULMaintenanceFirmwareUpdater}) {
        SCOPED_TRACE(id);
        if (id == kZULMaintenanceFirmwareUpdater) {
            TearDown();
            SetUp();
        }
        CZULFirmUpdate unit(m_sdk, id);
        unit.SetWindow(m_window);
        EXPECT_EQ(unit.UpdateFirmware(true), 2) << "the printer that needs it and the refusing one";
        EXPECT_FALSE(unit.GetError());
        EXPECT_EQ(Version(kNeedsUpdate), "KV10.00") << "check-only sends nothing";

        EXPECT_EQ(unit.UpdateFirmware(false), 2) << "offline and current printers are skipped";
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_EQ(Version(kNeedsUpdate), "KV10.05");
        EXPECT_EQ(Version(kCurrent), "KV10.05");
        EXPECT_EQ(Version(kOffline), "KV10.00");
        EXPECT_EQ(Version(kRefusing), "KV10.00");
        EXPECT_TRUE(unit.GetError());
        EXPECT_EQ(unit.FailedPositions(), std::vector<int>{kRefusing});
        KvEmuFirmwareInfo info{};
        ASSERT_EQ(KvEmuGetFirmware(Emu(kRefusing).c_str(), &info), 0);
        EXPECT_EQ(info.refused, 1u);

        // Again, once the refusing printer has left the error it reports after a refusal: only
        // it still needs the image, and it fails again.
        Settle();
        EXPECT_EQ(unit.UpdateFirmware(false), 1);
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_EQ(unit.FailedPositions(), std::vector<int>{kRefusing});
        // Once it takes images, the update succeeds; then nothing is left to do.
        KvEmuSetFirmwareRefusal(Emu(kRefusing).c_str(), 0);
        Settle();
        EXPECT_EQ(unit.UpdateFirmware(false), 1);
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_FALSE(unit.GetError());
        EXPECT_EQ(Version(kRefusing), "KV10.05");
        EXPECT_EQ(unit.UpdateFirmware(false), 0);
        EXPECT_FALSE(unit.GetError());
    }
}
