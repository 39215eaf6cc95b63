// The saved settings state over the KV470 printer in memory, its model data given the duplex
// feature and a duplex unit (and every source able to print both sides): switching the mode on
// and off through the function table, the two states exchanged and both written to the driver,
// an item set in the saved state alone, and failures that leave both states as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

// A slot of a settings record: the value and whether it is applied, every other field zero.
YotItem ItemSlot(std::int32_t value, std::int32_t setFlag) {
    YotItem item{};
    item.lValue = value;
    item.lSetFlag = setFlag;
    return item;
}

class SavedState : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(file);
        // Capability word E: 0x8 the duplex feature, 0x20 a duplex unit.
        const std::size_t capsE = layout.Dat() + 0x20;
        modeldata::StoreU32(&file[capsE], modeldata::LoadU32(&file[capsE]) | 0x8 | 0x20);
        for (std::uint16_t s = 0; s < layout.Count(modeldata::dat_header::kSourceCount); ++s) {
            const std::size_t at = layout.Source(s) + 8;
            modeldata::StoreU32(&file[at], modeldata::LoadU32(&file[at]) | 0x100000);
        }
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_.PrinterSpecifiesW(&type, u"KV470"), 0);
        ASSERT_EQ(type.lCapabilities & 0x02, 0x02);
        // The printer's installation defaults print both sides (duplex kind 2), so that the
        // states built from them can take duplex kind 3.
        auto record = std::make_unique<InstallDefaultRecord>();
        std::memset(record.get(), 0, sizeof *record);
        record->dwValid = 1;
        std::memcpy(&record->devmode, inst_.Wrapper()->Data()->GetDevModeBlock(), kDevModeSize);
        record->devmode.dmDuplex = 2;
        record->devmode.dwBindingFlags = (record->devmode.dwBindingFlags & ~0x265u) | 0x4;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.get());
        host_.world.engine.printerData[{kPrinterHandle, u"InstallDefaultDevmode"}] = {
            3, std::vector<std::uint8_t>(bytes, bytes + kInstallDefaultSize)};
    }
    void* Self() { return inst_.WideTable().userData; }
    std::int32_t SetItem(std::int32_t tableItem, std::int32_t value) {
        YotItemA slot{};
        slot.lValue = value;
        return reinterpret_cast<YotSetTableItemFn>(inst_.WideTable().entries[9])(tableItem, &slot, Self());
    }
    std::int32_t GetItem(std::int32_t tableItem) {
        YotItemA slot{};
        EXPECT_EQ(reinterpret_cast<YotGetTableItemFn>(inst_.AnsiTable().entries[10])(tableItem, &slot, Self()), 0);
        return slot.lValue;
    }
    YotSettingsW Data() {
        YotSettingsW s{};
        EXPECT_EQ(inst_.GetDataW(nullptr, &s), 0);
        return s;
    }
    std::vector<std::uint8_t> DevMode() {
        const auto* b = reinterpret_cast<const std::uint8_t*>(inst_.Wrapper()->Data()->GetDevModeBlock());
        return std::vector<std::uint8_t>(b, b + kDevModeSize);
    }
    static std::string Diff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        std::string out;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i]) out += std::to_string(i) + ":" + std::to_string(a[i]) + "/" + std::to_string(b[i]) + " ";
        return out;
    }
    static std::int32_t V(const YotSettingsW& s, std::int32_t item) { return s.stItem[YotSettingsSlot(item)].lValue; }
    MemoryYotHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
};

TEST_F(SavedState, ModeSwitchedOnAndOff) {
    EXPECT_EQ(GetItem(90), 1);
    EXPECT_EQ(GetItem(91), 1);
    EXPECT_EQ(GetItem(92), 2);
    // Off while off: nothing changes.
    const auto devMode = DevMode();
    EXPECT_EQ(SetItem(90, 1), 0);
    EXPECT_EQ(DevMode(), devMode);
    EXPECT_FALSE(inst_.HasSavedState());
    EXPECT_EQ(SetItem(90, 2), YOTERROR_INVALIDARG);
    // On: two states from the installation defaults, the first kind in front.
    ASSERT_EQ(SetItem(90, 3), 0);
    EXPECT_TRUE(inst_.HasSavedState());
    EXPECT_TRUE(inst_.IsSavedStateActive());
    EXPECT_EQ(GetItem(90), 3);
    EXPECT_EQ(inst_.Wrapper()->Data()->GetDuplexKind(), 3);
    for (const YotItem& slot : Data().stItem) EXPECT_EQ(slot.lStatus, 0);
    // Off again: the saved state is dropped.
    ASSERT_EQ(SetItem(90, 1), 0);
    EXPECT_FALSE(inst_.HasSavedState());
    EXPECT_EQ(GetItem(90), 1);
}

// Installation defaults that print one side: the states of the mode are built from them and
// still take duplex kind 3, the second kind's setter switching duplex on.
TEST_F(SavedState, ModeFromOneSidedDefaults) {
    auto& stored = host_.world.engine.printerData[{kPrinterHandle, u"InstallDefaultDevmode"}].second;
    auto* record = reinterpret_cast<InstallDefaultRecord*>(stored.data());
    record->devmode.dmDuplex = 1;
    record->devmode.dwBindingFlags &= ~0x2E5u;
    ASSERT_EQ(SetItem(90, 3), 0);
    EXPECT_TRUE(inst_.IsSavedStateActive());
    EXPECT_EQ(GetItem(90), 3);
    CData& d = *inst_.Wrapper()->Data();
    EXPECT_EQ(d.GetDuplexKind(), 3);
    EXPECT_EQ(d.IsDuplexOn(), 1);
    EXPECT_EQ(d.GetDevModeBlock()->wBindingEdge, 0);
}

TEST_F(SavedState, NoDuplexUnitRefusesTheMode) {
    std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    const ModelFileLayout layout(file);
    const std::size_t capsE = layout.Dat() + 0x20;
    modeldata::StoreU32(&file[capsE], modeldata::LoadU32(&file[capsE]) & ~0x20u);
    MemoryYotHost fresh;
    fresh.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"] = file;
    YotInstance inst(fresh, 2600);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(inst.PrinterSpecifiesW(&type, u"KV470"), 0);
    YotItemA slot{};
    slot.lValue = 3;
    auto set = reinterpret_cast<YotSetTableItemFn>(inst.WideTable().entries[9]);
    EXPECT_EQ(set(90, &slot, inst.WideTable().userData), YOTERROR_DUPLEXSTATE);
    EXPECT_FALSE(inst.HasSavedState());
}

TEST_F(SavedState, BothStatesWrittenAndTheFrontKept) {
    ASSERT_EQ(SetItem(90, 3), 0);
    const YotSettingsW before = Data();
    const int writes = inst_.DriverWrites();
    ASSERT_EQ(inst_.SetToDriver(), 0);
    EXPECT_EQ(inst_.DriverWrites(), writes + 2);
    const YotSettingsW after = Data();
    for (std::int32_t item : kYotApplyOrder) EXPECT_EQ(V(after, item), V(before, item)) << item;
    EXPECT_EQ(inst_.Wrapper()->Data()->GetDuplexKind(), 3);
    // Once the DEVMODE went through the driver, writing again gives it back byte for byte.
    const auto devMode = DevMode();
    ASSERT_EQ(inst_.SetToDriver(), 0);
    EXPECT_EQ(DevMode(), devMode) << Diff(DevMode(), devMode);
    // Without the saved state: one write.
    ASSERT_EQ(SetItem(90, 1), 0);
    const int once = inst_.DriverWrites();
    ASSERT_EQ(inst_.SetToDriver(), 0);
    EXPECT_EQ(inst_.DriverWrites(), once + 1);
}

TEST_F(SavedState, TwoExchangesGiveBackTheFront) {
    ASSERT_EQ(SetItem(90, 3), 0);
    // The front state gets four copies; the saved one keeps its own.
    YotSettingsW s{};
    for (YotItem& slot : s.stItem) slot.lValue = -1;
    s.stItem[YotSettingsSlot(6)] = ItemSlot(4, 1);
    ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    const YotSettingsW front = Data();
    ASSERT_NE(inst_.SavedSettings(), nullptr);
    const std::int32_t savedCopies = V(*inst_.SavedSettings(), 6);
    ASSERT_EQ(inst_.ExchangeStates(), 0);
    EXPECT_EQ(V(Data(), 6), savedCopies);
    EXPECT_EQ(V(*inst_.SavedSettings(), 6), 4);
    ASSERT_EQ(inst_.ExchangeStates(), 0);
    const YotSettingsW back = Data();
    for (std::int32_t item : kYotApplyOrder) EXPECT_EQ(V(back, item), V(front, item)) << item;
    EXPECT_EQ(inst_.Wrapper()->Data()->GetDevModeBlock()->dmCopies, 4);
}

TEST_F(SavedState, AnItemSetInTheSavedStateAlone) {
    ASSERT_EQ(SetItem(90, 3), 0);
    const YotSettingsW front = Data();
    const auto devMode = DevMode();
    YotItem slot{};
    slot.lValue = 7;
    slot.lSetFlag = 1;
    ASSERT_EQ(inst_.SetItemInSavedState(6, slot), 0);
    EXPECT_EQ(V(*inst_.SavedSettings(), 6), 7);
    const YotSettingsW now = Data();
    for (std::int32_t item : kYotApplyOrder) EXPECT_EQ(V(now, item), V(front, item)) << item;
    EXPECT_EQ(inst_.Wrapper()->Data()->GetDevModeBlock()->dmCopies, reinterpret_cast<const DriverDevMode*>(devMode.data())->dmCopies);
    const auto settled = DevMode();
    // A value the saved state cannot take: refused, both states as they were.
    const YotSettingsW saved = *inst_.SavedSettings();
    slot.lValue = 0;  // copies 0
    EXPECT_EQ(inst_.SetItemInSavedState(6, slot), YOTERROR_INVALIDARG);
    EXPECT_EQ(std::memcmp(inst_.SavedSettings(), &saved, sizeof saved), 0);
    const YotSettingsW still = Data();
    EXPECT_EQ(std::memcmp(&still, &now, sizeof still), 0);
    EXPECT_EQ(DevMode(), settled) << Diff(DevMode(), settled);
    // Without the saved state nothing is done.
    ASSERT_EQ(SetItem(90, 1), 0);
    slot.lValue = 5;
    EXPECT_EQ(inst_.SetItemInSavedState(6, slot), 0);
    EXPECT_EQ(V(Data(), 6), V(now, 6));
}

TEST_F(SavedState, ExchangeWithoutASavedStateAnswers8) {
    EXPECT_EQ(inst_.ExchangeStates(), YOTERROR_NOTREADY);
    EXPECT_EQ(SetItem(91, 2), 0);  // not active: nothing to do
}

}  // namespace
}  // namespace kv::driverui::test
