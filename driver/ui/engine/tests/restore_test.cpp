// Restoring the install defaults (state and message bits kept, nothing done while a saved copy
// exists) and writing the status-monitor settings (the result tells a failed write).
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

TEST(RestoreDefaults, DefaultsReplaceTheSettingsKeepingStateBits) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode& d = *data->GetDevModeBlock();
    // A copy taken before the changes, whereas d refers to the live block; the checks after the
    // restore read the restored settings through d.
    const DriverDevMode defaults = d;
    d.dmCopies = 7;
    d.wColorMode = 0;
    d.dmColor = 1;
    // The first three bits must survive the restore; 0x4 is set as a counterexample that has to
    // return to its default.
    d.dwStateFlags460 |= 0x10 | 0x800 | 0x20000 | 0x4;
    d.dwStateFlags456 |= 0x4000 | 0x10;
    d.dwMessageDialogFlags = 0xFFFFFFFF;
    ASSERT_EQ(data->RestoreDefaultSettings(), 1);
    EXPECT_EQ(d.dmCopies, defaults.dmCopies);
    EXPECT_EQ(d.wColorMode, defaults.wColorMode);
    EXPECT_EQ(d.dwStateFlags460 & (0x10 | 0x800 | 0x20000), 0x10u | 0x800u | 0x20000u) << "kept";
    EXPECT_EQ(d.dwStateFlags460 & 0x4, defaults.dwStateFlags460 & 0x4) << "not a kept bit";
    EXPECT_EQ(d.dwStateFlags456 & 0x4010, 0x4010u);
    // With every bit set beforehand, the result is the two masks combined, 0xE40FF9FF. The second
    // mask additionally removes 0x200000, which is why that bit is missing from item below, while
    // 0x20 passes both.
    EXPECT_EQ(d.dwMessageDialogFlags, (0xFFFFFFFFu & 0xE42FF9FFu) & 0xE40FF9FFu);
    EXPECT_FALSE(data->HasSavedDevMode());
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
    std::uint32_t item = 0;
    // Success is 0 here, unlike the 1 returned by RestoreDefaultSettings and
    // CheckSettingsInvariants.
    ASSERT_EQ(data->GetMessageDialogFlag(&item), 0);
    EXPECT_EQ(item & 0x200000u, 0u);
    EXPECT_TRUE(item & 0x20u);
}

TEST(RestoreDefaults, NothingWhileASavedCopyExists) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    DriverDevMode other = *data->GetDevModeBlock();
    other.dmCopies = 5;
    ASSERT_EQ(data->PushDevMode(&other), 1);
    EXPECT_EQ(data->RestoreDefaultSettings(), 0);
    EXPECT_EQ(data->GetDevModeBlock()->dmCopies, 5) << "the pushed settings stay";
    DriverDevMode saved;
    // Pop hands out the settings that were in force, the pushed ones with 5 copies, not the ones
    // saved beneath them.
    ASSERT_EQ(data->PopDevMode(&saved), 1);
    EXPECT_EQ(saved.dmCopies, 5);
}

TEST(StatusMonitorSettings, WrittenAndAFailedWriteReported) {
    EngineWorld w;
    auto data = w.Make();
    ASSERT_TRUE(data);
    CData::StatusMonitorSettings block{};
    block.dwStmSetting = 1;
    EXPECT_EQ(data->WriteStatusMonitorSetting(&block), 1);
    std::uint32_t v = 0;
    ASSERT_EQ(data->ReadStatusMonitorSetting(&v), 1);
    EXPECT_EQ(v, 1u);
    w.engine.failPrinterDataWrites = true;
    // The value differs from the 1 already stored, so the refused write is one that would have
    // changed something.
    block.dwStmSetting = 0;
    EXPECT_EQ(data->WriteStatusMonitorSetting(&block), 0) << "a refused STMSetting is not success";
    EXPECT_EQ(data->WriteStatusMonitorSetting(nullptr), 0);
    // The print-job flag clears registry item 266; a refused registry write is reported too.
    w.engine.failPrinterDataWrites = false;
    // Printer data can be written again, so the failure that follows comes from the registry
    // alone. The flag is needed to make the call reach the registry, and after failView is reset
    // the same block goes through.
    data->SetBits(CDevMode::Bits::State460, kJobFlagBit, 1);
    w.model.failView = modeldata::RegView::View64;
    EXPECT_EQ(data->WriteStatusMonitorSetting(&block), 0);
    w.model.failView = modeldata::RegView::Native;
    EXPECT_EQ(data->WriteStatusMonitorSetting(&block), 1);
}

}  // namespace
}  // namespace kv::driverui::test
