// The settings the property sheets' borderless group and paper list change: the enlargement
// method (wRollOption), the feed mode of roll paper (wFeedMode) and the duplex lock of a built-in
// duplex unit. Each is stored, read back, kept in range, re-validated and carried through a
// DEVMODE handed to another settings object.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

constexpr std::uint16_t kDuplexUnitItem = 265;

class SheetChoices : public EngineTest {
protected:
    void SetUp() override { Build(); }
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    void OrCapsE(std::uint32_t bits) {
        const std::size_t at = ModelFileLayout(File()).Dat() + modeldata::dat_header::kCaps4;
        modeldata::StoreU32(&File()[at], modeldata::LoadU32(&File()[at]) | bits);
    }
    // The first source with `caps` in its capability word; -1 for none.
    int SourceWith(std::uint32_t caps) {
        for (std::uint16_t s = 0; s < data->SourceCount(); ++s)
            if (data->TestSourceCaps(s, caps)) return s;
        return -1;
    }
    // A settings object over a copy of this one's DEVMODE, as the next call of the driver sees it.
    std::unique_ptr<CData> Reopened() {
        copy = *data->GetDevModeBlock();
        return w.Make(&copy);
    }
    DriverDevMode copy = ZeroDevMode();
};

// The method is the roll option word: "Retain Size" (1) takes the expansion amount away and
// prints inside the paper's trim rectangle; values other than 0 and 1 are refused.
TEST_F(SheetChoices, TheEnlargementMethodIsStoredAsTheRollOption) {
    EXPECT_EQ(data->GetEnlargementMethod(), 0) << "a new DEVMODE expands (Auto Expand)";
    struct Case { int set; int stored; const char* what; };
    const Case cases[] = {
        {1, 1, "Retain Size"}, {1, 1, "the same again"}, {2, 1, "no such method: kept"}, {-1, 1, "negative: kept"},
        {0, 0, "Auto Expand"}, {0x10000, 0, "a value of more than 16 bits is not cut to 0: kept"},
    };
    for (const Case& c : cases) {
        data->SetEnlargementMethod(c.set);
        EXPECT_EQ(data->GetEnlargementMethod(), c.stored) << c.what;
        EXPECT_EQ(D().wRollOption, c.stored) << c.what;
    }
}

TEST_F(SheetChoices, RetainSizeRulesOutTheExpansionAmountOnTheRoll) {
    const int roll = SourceWith(0x400000);
    ASSERT_GE(roll, 0) << "the KV470 has a roll source that prints borderless";
    data->StoreSourceIndex(roll);
    for (int method : {1, 0}) {
        data->SetEnlargementMethod(method);
        EXPECT_EQ(data->IsSourceFlag400000Mode1(), method == 1) << "method " << method;
        if (method == 1) {
            EXPECT_EQ(data->IsRollTrimAvailable(), 0) << "no expansion amount while the size is kept";
        }
    }
}

TEST_F(SheetChoices, TheFeedModeIsStoredInItsRange) {
    EXPECT_EQ(data->GetFeedMode(), 0) << "a new DEVMODE has feed mode 0";
    struct Case { int set; int stored; const char* what; };
    const Case cases[] = {
        {3, 3, "single sheets cut from the roll"}, {2, 2, "the other cut kinds"}, {1, 1, "mode 1"}, {0, 0, "mode 0"},
        {2, 2, "back to 2"}, {4, 2, "above the range: kept"}, {-1, 2, "negative: kept"}, {0x10003, 2, "not cut to 16 bits: kept"},
    };
    for (const Case& c : cases) {
        data->SetFeedMode(c.set);
        EXPECT_EQ(data->GetFeedMode(), c.stored) << c.what;
        EXPECT_EQ(D().wFeedMode, c.stored) << c.what;
    }
}

// DEVMODEs written before the feed mode existed hold 0 in its word and read as mode 0; a word
// that some other writer left out of range reads as 0 and is cleared when the DEVMODE is taken in.
TEST_F(SheetChoices, AStoredFeedModeOutOfRangeReadsAsTheOldDefault) {
    struct Case { std::uint16_t raw; int read; std::uint16_t afterImport; };
    for (const Case c : {Case{0, 0, 0}, Case{3, 3, 3}, Case{4, 0, 0}, Case{0xFFFF, 0, 0}}) {
        D().wFeedMode = c.raw;
        EXPECT_EQ(data->GetFeedMode(), c.read) << "raw " << c.raw;
        std::unique_ptr<CData> other = w.Make();
        ASSERT_TRUE(other);
        DriverDevMode in = D();
        ASSERT_EQ(other->ImportDevMode(&in, sizeof in), 1);
        EXPECT_EQ(other->GetDevModeBlock()->wFeedMode, c.afterImport) << "raw " << c.raw;
    }
}

// Both choices travel with the DEVMODE: a settings object made over it, one that imports it and
// a favourite stored from it read them back; the defaults put both back to 0.
TEST_F(SheetChoices, BothChoicesTravelWithTheDevMode) {
    data->SetEnlargementMethod(1);
    data->SetFeedMode(3);
    std::unique_ptr<CData> reopened = Reopened();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetEnlargementMethod(), 1);
    EXPECT_EQ(reopened->GetFeedMode(), 3);

    std::unique_ptr<CData> imported = w.Make();
    ASSERT_TRUE(imported);
    DriverDevMode in = D();
    ASSERT_EQ(imported->ImportDevMode(&in, sizeof in), 1);
    EXPECT_EQ(imported->GetEnlargementMethod(), 1);
    EXPECT_EQ(imported->GetFeedMode(), 3);

    ASSERT_EQ(data->ResetToDefaults(), 1);  // the sheets' "Reset Defaults"
    EXPECT_EQ(data->GetEnlargementMethod(), 0) << "defaults expand";
    EXPECT_EQ(data->GetFeedMode(), 0) << "defaults feed in mode 0";
}

// The duplex lock: two-sided printing chosen on a model that prints two-sided, with the duplex
// unit built in (item 265 holds 3). A unit that is merely fitted (1) or absent (0), one-sided
// printing, or a model without two-sided printing never lock.
TEST_F(SheetChoices, TwoSidedPrintingOnABuiltInUnitIsLocked) {
    struct Case { bool duplexModel; std::uint32_t unit; std::int16_t dmDuplex; int fixed; int locked; const char* what; };
    const Case cases[] = {
        {true, 3, 2, 1, 1, "built in, two-sided (long edge)"},
        {true, 3, 3, 1, 1, "built in, two-sided (short edge)"},
        {true, 3, 1, 1, 0, "built in, one-sided"},
        {true, 1, 2, 0, 0, "fitted, two-sided"},
        {true, 0, 2, 0, 0, "no unit"},
        {false, 3, 2, 0, 0, "a model without two-sided printing"},
    };
    for (const Case& c : cases) {
        w = EngineWorld();
        if (c.duplexModel) OrCapsE(0x4);  // duplex kind 2
        ASSERT_NO_FATAL_FAILURE(Build());
        ASSERT_EQ(data->Registry().SetItemDword(kDuplexUnitItem, c.unit), 0);
        D().dmDuplex = c.dmDuplex;
        EXPECT_EQ(data->IsDuplexSelected(), c.dmDuplex != 1) << c.what;
        EXPECT_EQ(data->IsDuplexStateFixed(), c.fixed) << c.what;
        EXPECT_EQ(data->IsDuplexLocked(), c.locked) << c.what;
    }
}

}  // namespace
}  // namespace kv::driverui::test
