// The instance's extended commands over the KV470 printer in memory: a DEVMODE handed back in
// both forms, with and without bringing the records up to date, the values the caller keeps
// written again, the start page chosen and forgotten, and records refused by command, size and
// DEVMODE size without touching the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

constexpr std::uint32_t kQYBS = 0x51594253, kQYAD = 0x51594144;

class ExtendedCommands : public ::testing::Test {
protected:
    void SetUp() override {
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_.PrinterSpecifiesW(&type, u"KV470"), 0);
    }
    DriverDevMode& D() { return *inst_.Wrapper()->Data()->GetDevModeBlock(); }
    std::vector<std::uint8_t> Bytes() {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&D());
        return std::vector<std::uint8_t>(b, b + kDevModeSize);
    }
    // A command record: mode and DEVMODE size, then the current DEVMODE (wide or ANSI) changed
    // by `change`, after the fixed part.
    std::vector<std::uint8_t> Record(std::int32_t fixed, bool ansi, std::int64_t mode, void (*change)(DriverDevMode&),
                                     std::int64_t sizeDelta = 0) {
        DriverDevMode wide = D();
        if (change) change(wide);
        std::vector<std::uint8_t> dm;
        if (ansi) {
            CDataWrapperForYot& w = *inst_.Wrapper();
            const DriverDevMode saved = D();
            D() = wide;
            std::int32_t size = 0;
            EXPECT_EQ(w.GetDevModeA(nullptr, size, false), 0);
            dm.resize(static_cast<std::size_t>(size));
            EXPECT_EQ(w.GetDevModeA(dm.data(), size, false), 0);
            D() = saved;
        } else {
            const auto* b = reinterpret_cast<const std::uint8_t*>(&wide);
            dm.assign(b, b + kDevModeSize);
        }
        std::vector<std::uint8_t> r(static_cast<std::size_t>(fixed) + dm.size(), 0);
        const std::int64_t size = static_cast<std::int64_t>(dm.size()) + sizeDelta;
        std::memcpy(r.data(), &mode, 8);
        std::memcpy(r.data() + 8, &size, 8);
        std::memcpy(r.data() + fixed, dm.data(), dm.size());
        return r;
    }
    std::int32_t Page(std::int64_t page) {
        std::vector<std::uint8_t> r(1032, 0);
        std::memcpy(r.data(), &page, 8);
        return inst_.ExtendedCommand(2, 1032, r.data());
    }
    std::int32_t Slot(std::int32_t item) {
        YotSettingsW s{};
        EXPECT_EQ(inst_.GetDataW(nullptr, &s), 0);
        return s.stItem[YotSettingsSlot(item)].lValue;
    }
    MemoryYotHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
};

TEST_F(ExtendedCommands, RefusedRecordsTouchNothing) {
    const std::vector<std::uint8_t> before = Bytes();
    std::vector<std::uint8_t> r = Record(2064, false, 1, [](DriverDevMode& d) { d.dmCopies = 4; });
    struct Case {
        std::int32_t command, size;
        void* record;
    };
    const Case cases[] = {
        {6, 2064, r.data()}, {-1, 2064, r.data()}, {1, 2048, r.data()}, {0, 1024, r.data()}, {1, 2064, nullptr},
        {5, 1023, r.data()},
    };
    for (const Case& c : cases) EXPECT_EQ(inst_.ExtendedCommand(c.command, c.size, c.record), YOTERROR_INVALIDARG) << c.command;
    // A DEVMODE size other than dmSize + dmDriverExtra, in both forms.
    std::vector<std::uint8_t> wrongW = Record(2064, false, 1, nullptr, 4);
    EXPECT_EQ(inst_.ExtendedCommand(1, 2064, wrongW.data()), YOTERROR_INVALIDARG);
    std::vector<std::uint8_t> wrongA = Record(1040, true, 1, nullptr, -2);
    EXPECT_EQ(inst_.ExtendedCommand(0, 1040, wrongA.data()), YOTERROR_INVALIDARG);
    EXPECT_EQ(Bytes(), before);
    // No binding: 8; the export's frame gives 5 without an instance.
    YotInstance unbound(host_, 2600);
    EXPECT_EQ(unbound.ExtendedCommand(1, 2064, r.data()), YOTERROR_NOTREADY);
}

TEST_F(ExtendedCommands, ConfirmedDevModeInBothForms) {
    // Mode 0: the DEVMODE is taken over, the records stay as they were.
    const std::int32_t copies = Slot(6);
    std::vector<std::uint8_t> r = Record(2064, false, 0, [](DriverDevMode& d) { d.dmCopies = 4; });
    ASSERT_EQ(inst_.ExtendedCommand(1, 2064, r.data()), 0);
    EXPECT_EQ(D().dmCopies, 4);
    EXPECT_EQ(Slot(6), copies);
    // Mode 1: the records follow at once.
    r = Record(2064, false, 1, [](DriverDevMode& d) { d.dmCopies = 6; d.dmOrientation = 2; });
    ASSERT_EQ(inst_.ExtendedCommand(1, 2064, r.data()), 0);
    EXPECT_EQ(Slot(6), 6);
    EXPECT_EQ(Slot(7), 2);
    // The ANSI form.
    r = Record(1040, true, 1, [](DriverDevMode& d) { d.dmCopies = 8; });
    ASSERT_EQ(inst_.ExtendedCommand(0, 1040, r.data()), 0);
    EXPECT_EQ(D().dmCopies, 8);
    EXPECT_EQ(Slot(6), 8);
}

TEST_F(ExtendedCommands, KeptValuesAreWrittenAgain) {
    // The caller keeps copies 7; a confirmed DEVMODE with 3 copies does not win over it.
    YotSettingsW s{};
    for (YotItem& slot : s.stItem) slot.lValue = -1;
    YotItem& slot = s.stItem[YotSettingsSlot(6)];
    slot.lValue = 7;
    slot.lSetFlag = 1;
    slot.lKeepFlag = 1;
    ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    std::vector<std::uint8_t> r = Record(2064, false, 1, [](DriverDevMode& d) { d.dmCopies = 3; d.dmOrientation = 2; });
    ASSERT_EQ(inst_.ExtendedCommand(1, 2064, r.data()), 0);
    EXPECT_EQ(D().dmCopies, 7);
    EXPECT_EQ(Slot(6), 7);
    EXPECT_EQ(Slot(7), 2);
}

TEST_F(ExtendedCommands, StartPageChosenAndForgotten) {
    // The settings object is rebuilt when a DEVMODE is taken over: D() is read afresh.
    ASSERT_EQ(Page(1), 0);
    EXPECT_EQ(D().dwStartPageMarker, kQYBS);
    // Page 4 only for grayscale printed as colour; pages outside 1-4 are refused.
    for (std::int64_t page : {4, 0, 5, -1}) {
        EXPECT_EQ(Page(page), YOTERROR_INVALIDARG) << page;
        EXPECT_EQ(D().dwStartPageMarker, kQYBS) << page;
    }
    D().wQualityMode = 1;
    ASSERT_EQ(Page(2), 0);
    EXPECT_EQ(D().dwStartPageMarker, kQYAD);
    EXPECT_EQ(D().wQualityMode, 0);
    // Command 5 forgets it; command 3 forgets it too, even with mode 0.
    std::vector<std::uint8_t> forget(1024, 0);
    ASSERT_EQ(inst_.ExtendedCommand(5, 1024, forget.data()), 0);
    EXPECT_EQ(D().dwStartPageMarker, 0u);
    ASSERT_EQ(Page(3), 0);
    std::vector<std::uint8_t> r = Record(1040, true, 0, [](DriverDevMode& m) { m.dmCopies = 2; });
    ASSERT_EQ(inst_.ExtendedCommand(3, 1040, r.data()), 0);
    EXPECT_EQ(D().dwStartPageMarker, 0u);
    EXPECT_EQ(D().dmCopies, 2);
    // Command 4 with mode 1: the records are read from the driver.
    ASSERT_EQ(Page(1), 0);
    r = Record(2064, false, 1, [](DriverDevMode& m) { m.dmCopies = 5; });
    ASSERT_EQ(inst_.ExtendedCommand(4, 2064, r.data()), 0);
    EXPECT_EQ(D().dwStartPageMarker, 0u);
    EXPECT_EQ(Slot(6), 5);
}

}  // namespace
}  // namespace kv::driverui::test
