// The settings wrapper's items over the KV470 printer in memory (values, their codes and the
// lists they may take, paper sizes and source flags) and the instance's records built from them:
// the range record, the current settings, change marks handed out once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

// The wrapper is tested directly, without an instance around it. It takes host_ in its
// initializer, so host_ must stay declared before it.
class Items : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(w_.Bind(nullptr, nullptr, kPrinterHandle, false), 0); }
    // This refers to the wrapper's live settings block. Writing through it skips the checks of
    // SetDevModeW, which lets tests store values such as orientation 5.
    DriverDevMode& D() { return *w_.Data()->GetDevModeBlock(); }
    // Without a code pointer the call has to succeed. With one, the caller judges the code, and
    // the value is returned even after a failure.
    std::int32_t Value(std::int32_t item, bool deflt = false, std::int32_t* code = nullptr) {
        // -7 is a value no test expects, so an output left unwritten is noticed.
        std::int32_t v = -7, extra = 0;
        // Items 17 and 22 are read with the last argument true and the others with false. For
        // items 1 and 17 the wrong choice is refused, as the argument test shows.
        const std::int32_t rc = w_.GetItemValue(item, v, extra, deflt, item == 17 || item == 22);
        if (code) *code = rc;
        else EXPECT_EQ(rc, 0) << "item " << item;
        return v;
    }
    MemoryYotHost host_;
    CDataWrapperForYot w_{host_};
};

TEST_F(Items, ValuesFollowTheDevMode) {
    struct Case {
        const char* what;
        void (*set)(DriverDevMode&);
        std::int32_t item, value;
    };
    // Unknown settings read as -1 while the call still succeeds, because Value also expects code
    // 0. Numbers are translated per item: colour mode 0 reads as 2 and mode 2 as 4. Flags differ
    // in sense too: bit 256 set gives 1 for item 18, but bit 64 set gives 2 for item 27.
    const Case cases[] = {
        {"grayscale printed as colour", [](DriverDevMode& d) { d.wColorMode = 2; }, 8, 4},
        {"unknown colour mode", [](DriverDevMode& d) { d.wColorMode = 3; }, 8, -1},
        {"grayscale", [](DriverDevMode& d) { d.wColorMode = 0; }, 8, 2},
        {"grayscale: colour management 1", [](DriverDevMode& d) { d.wColorMode = 0; }, 12, 1},
        {"sub-mode 8, extended form", [](DriverDevMode& d) { d.wColorMode = 1; d.wColorManagement = 0; d.wColorControlMode = 8; }, 12, 6},
        {"sub-mode 8, basic form", [](DriverDevMode& d) { d.wColorMode = 1; d.wColorManagement = 0; d.wColorControlMode = 8; }, 11, -1},
        {"auto photo", [](DriverDevMode& d) { d.wColorMode = 1; d.wColorManagement = 2; }, 12, 4},
        {"landscape", [](DriverDevMode& d) { d.dmOrientation = 2; }, 7, 2},
        {"odd orientation", [](DriverDevMode& d) { d.dmOrientation = 5; }, 7, -1},
        {"layout 0", [](DriverDevMode& d) { d.wLayout = 0; }, 16, -1},
        {"poster 3 x 3", [](DriverDevMode& d) { d.wLayout = -2; }, 16, 3},
        {"state option set", [](DriverDevMode& d) { d.dwStateFlags468 |= 256; }, 18, 1},
        {"state option clear", [](DriverDevMode& d) { d.dwStateFlags468 &= ~256u; }, 18, 2},
        {"state option 64", [](DriverDevMode& d) { d.dwStateFlags468 |= 64; }, 27, 2},
        {"special paper word 2", [](DriverDevMode& d) { d.wSpecialPaperMode = 2; }, 230, 1},
        {"special paper word 1", [](DriverDevMode& d) { d.wSpecialPaperMode = 1; }, 230, 2},
        {"roll option 1", [](DriverDevMode& d) { d.wRollOption = 1; }, 19, 2},
        {"copies", [](DriverDevMode& d) { d.dmCopies = 12; }, 6, 12},
    };
    for (const Case& c : cases) {
        // A change sets just the fields it needs, so the block is restored after each case.
        // Otherwise a colour mode from one row would leak into the next.
        const DriverDevMode saved = D();
        c.set(D());
        EXPECT_EQ(Value(c.item), c.value) << c.what;
        D() = saved;
    }
    // These items return the DEVMODE field unchanged, read here after the last case has been
    // undone.
    EXPECT_EQ(Value(1), D().dmDefaultSource);
    EXPECT_EQ(Value(2), D().dmPaperSize);
    EXPECT_EQ(Value(9), static_cast<std::int32_t>(D().dmMediaType));
}

TEST_F(Items, ArgumentsAndDefaults) {
    std::int32_t v = 0, extra = 0;
    EXPECT_EQ(w_.GetItemValue(17, v, extra, false, false), YOTERROR_INVALIDARG);
    // A refused call still overwrites the output, here with -1 in place of the initial 0.
    EXPECT_EQ(v, -1);
    EXPECT_EQ(w_.GetItemValue(1, v, extra, false, true), YOTERROR_INVALIDARG);
    EXPECT_EQ(w_.GetItemValue(999, v, extra, false, false), YOTERROR_INVALIDARG);
    EXPECT_EQ(w_.GetItemValue(17, v, extra, false, true), 0);
    EXPECT_EQ(v, 1);
    // For item 17 the extra output carries the allowed layouts as a bit set, so it is compared as
    // unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(extra), w_.Data()->GetAllowedLayoutBits());
    EXPECT_EQ(Value(6, true), 1);
    std::int32_t rc = 0;
    // The paper source has no default value: the call reports YOTERROR_NOTSUPPORTED and gives -1,
    // whereas copies above have a default of 1.
    EXPECT_EQ(Value(1, true, &rc), -1);
    EXPECT_EQ(rc, YOTERROR_NOTSUPPORTED);
    // Duplex items need the duplex feature; item 71 with duplex off is a failure, not -1.
    const bool duplex = w_.Data()->TestModelFeature(3) != 0;
    Value(71, false, &rc);
    EXPECT_EQ(rc, duplex ? YOTERROR_PRINTER : YOTERROR_INVALIDARG);
    // Release has to come last, since every call after it answers YOTERROR_NOTREADY.
    w_.Release();
    EXPECT_EQ(w_.GetItemValue(1, v, extra, false, false), YOTERROR_NOTREADY);
}

TEST_F(Items, PaperSizesAndSourceFlags) {
    std::int32_t width = 0, height = 0;
    // Sizes come back in 0.1 mm: 3060 / 360 is 8.5 inches or 215.9 mm, giving 2159, and 3960 / 360
    // is 11 inches, giving 2794.
    ASSERT_EQ(w_.GetPaperSize(1, width, height), 0);  // Letter: 3060 x 3960 of 1/360 inch
    EXPECT_EQ(width, 2159);
    EXPECT_EQ(height, 2794);
    ASSERT_EQ(w_.GetPaperSize(9, width, height), 0);
    EXPECT_EQ(width, 2100);
    EXPECT_EQ(height, 2970);
    EXPECT_EQ(w_.GetPaperSize(4242, width, height), YOTERROR_INVALIDARG);
    // The user-defined size in 0.1 mm and in 0.01 inch.
    D().dwUserPaperWidth = 3000;
    D().dwUserPaperHeight = 4000;
    D().wUserPaperUnit = 1;
    ASSERT_EQ(w_.GetPaperSize(256, width, height), 0);
    EXPECT_EQ(width, 3000);
    EXPECT_EQ(height, 4000);
    // The stored numbers stay the same and just the unit changes. A hundredth of an inch is 2.54
    // tenths of a millimetre, so 4000 becomes 10160 and 3000 becomes 7620.
    D().wUserPaperUnit = 2;
    ASSERT_EQ(w_.GetPaperSize(256, width, height), 0);
    EXPECT_EQ(height, 10160);
    // 7620 is within the widest user size the roll takes (9144, 36 in).
    EXPECT_EQ(width, 7620);
    D().dwUserPaperWidth = 100;  // 254: below the narrowest (1016)
    // A width out of range is raised to the limit and the call still succeeds, so callers cannot
    // rely on the code to notice the adjustment.
    ASSERT_EQ(w_.GetPaperSize(256, width, height), 0);
    EXPECT_EQ(width, 1016);

    std::int32_t flags = 0, alternative = -5;
    ASSERT_EQ(w_.GetSourceFlags(257, flags, alternative), 0);  // the roll
    EXPECT_EQ(flags & 4, 4);
    ASSERT_EQ(w_.GetSourceFlags(4, flags, alternative), 0);    // the manual sheet
    // The manual sheet must have neither bit 4, which marks the roll above, nor bit 8.
    EXPECT_EQ(flags & (4 | 8), 0);
    EXPECT_EQ(w_.GetSourceFlags(999, flags, alternative), YOTERROR_INVALIDARG);
    ASSERT_EQ(w_.GetPaperFlags(256, flags), 0);
    EXPECT_EQ(flags & 0x800, 0x800);
}

TEST_F(Items, Choices) {
    std::vector<std::int32_t> list;
    std::int32_t extra = 0;
    // Copies have no full list to give, so asking with true is refused. With false, the two
    // entries are the lowest and highest count, not two separate choices.
    EXPECT_EQ(w_.GetItemChoices(6, list, extra, true), YOTERROR_INVALIDARG);
    ASSERT_EQ(w_.GetItemChoices(6, list, extra, false), 0);
    EXPECT_EQ(list, (std::vector<std::int32_t>{1, 9999}));
    ASSERT_EQ(w_.GetItemChoices(7, list, extra, true), 0);
    EXPECT_EQ(list, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(w_.GetItemChoices(1, list, extra, true), 0);
    // The order is part of the expectation, and the range record below lists its sources in the
    // same order.
    EXPECT_EQ(list, (std::vector<std::int32_t>{257, 256, 4}));
    std::vector<std::int32_t> now;
    ASSERT_EQ(w_.GetItemChoices(1, now, extra, false), 0);
    // The list taken with false may be shorter than the one taken with true, but must not contain
    // a source missing from it.
    for (std::int32_t id : now) EXPECT_NE(std::find(list.begin(), list.end(), id), list.end()) << id;
    ASSERT_EQ(w_.GetItemChoices(2, list, extra, true), 0);
    EXPECT_NE(std::find(list.begin(), list.end(), 9), list.end());
    ASSERT_EQ(w_.GetItemChoices(9, list, extra, true), 0);
    EXPECT_FALSE(list.empty());
    ASSERT_EQ(w_.GetItemChoices(8, list, extra, true), 0);
    EXPECT_NE(std::find(list.begin(), list.end(), 1), list.end());
    EXPECT_EQ(w_.GetItemChoices(999, list, extra, true), YOTERROR_INVALIDARG);
    // A failed call empties the list, which still held the colour modes of item 8.
    EXPECT_TRUE(list.empty());
    // Colour management: 1 first; item 11 keeps only 1..5.
    ASSERT_EQ(w_.GetItemChoices(11, list, extra, true), 0);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), 1);
    for (std::int32_t v : list) EXPECT_TRUE(v >= 1 && v <= 5) << v;
}

// inst_ is declared last so that the host and the clock exist before it and outlive it.
class Records : public ::testing::Test {
protected:
    void SetUp() override {
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_.PrinterSpecifiesW(&type, u"KV470"), 0);
    }
    YotSettingsW Data() {
        YotSettingsW s{};
        // The text starts with x, so finding a NUL in its first place proves that GetDataW cleared
        // it.
        char16_t alert[1024] = {u'x'};
        EXPECT_EQ(inst_.GetDataW(alert, &s), 0);
        EXPECT_EQ(alert[0], 0);
        return s;
    }
    // The result refers into the record passed in. With a temporary, as in Slot(Data(), 6).lValue,
    // the value has to be read in the same expression, and the reference must not be kept.
    static const YotItem& Slot(const YotSettingsW& s, std::int32_t item) { return s.stItem[YotSettingsSlot(item)]; }
    MemoryYotHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
};

TEST_F(Records, SettingsShowThePrintersValues) {
    // This is the wrapper's live block, so it is compared with the record before the settings are
    // replaced further down.
    const DriverDevMode& d = *inst_.Wrapper()->Data()->GetDevModeBlock();
    YotSettingsW s = Data();
    EXPECT_EQ(Slot(s, 1).lValue, d.dmDefaultSource);
    EXPECT_EQ(Slot(s, 6).lValue, d.dmCopies);
    EXPECT_EQ(Slot(s, 7).lValue, d.dmOrientation);
    for (const YotItem& slot : s.stItem) EXPECT_EQ(slot.lSetFlag, 0);
    // Extended colour management (granted by 2600): item 11's slot stays clear.
    const YotItem zero{};
    // Comparing the whole slot covers all its fields, not just the value.
    EXPECT_EQ(std::memcmp(&Slot(s, 11), &zero, sizeof(YotItem)), 0);

    // A DEVMODE set through the API shows in the records.
    std::int32_t size = 1016;
    std::vector<std::uint8_t> dm(1016);
    ASSERT_EQ(inst_.GetDevModeW(dm.data(), &size), 0);
    reinterpret_cast<DriverDevMode*>(dm.data())->dmCopies = 5;
    ASSERT_EQ(inst_.SetDevModeW(dm.data()), 0);
    // The record is fetched again because s is a copy taken before the change.
    EXPECT_EQ(Slot(Data(), 6).lValue, 5);
}

TEST_F(Records, RangesAndTheirChangeMarks) {
    // make_unique zeroes the record, so the counts and marks checked below come from GetRangeW.
    auto range = std::make_unique<YotRangeW>();
    ASSERT_EQ(inst_.GetRangeW(range.get()), 0);
    EXPECT_EQ(range->stItem1Header.lDataCount, 3);
    EXPECT_EQ(range->stItem1Header.lChanged, 1);
    EXPECT_EQ(range->stItem1[0].lValue, 257);
    EXPECT_EQ(range->stItem1[1].lValue, 256);
    EXPECT_EQ(range->stItem1[2].lValue, 4);
    EXPECT_GT(range->stItem2Header.lDataCount, 0);
    // With user-defined pages granted, fixed papers carry their sizes (height, width).
    for (int i = 0; i < range->stItem2Header.lDataCount; ++i)
        if (range->stItem2[i].lValue == 9) {
            // The record stores height before width, the reverse of GetPaperSize's outputs. For
            // paper 9 that is 2970, then 2100.
            EXPECT_EQ(range->stItem2[i].lSize[0], 2970);
            EXPECT_EQ(range->stItem2[i].lSize[1], 2100);
        }
    // The current source is listed and selectable.
    const std::int32_t source = Slot(Data(), 1).lValue;
    bool found = false;
    // Being listed is not enough: found becomes true just when the entry for the current source
    // also has lEnable 1.
    for (int i = 0; i < range->stItem1Header.lDataCount; ++i)
        if (range->stItem1[i].lValue == source) found = range->stItem1[i].lEnable == 1;
    EXPECT_TRUE(found);
    // Handed out once: the second copy carries no change marks.
    ASSERT_EQ(inst_.GetRangeW(range.get()), 0);
    // The same record is filled again, so a 0 here means the mark was overwritten. Reading the
    // settings in between did not raise it again.
    EXPECT_EQ(range->stItem1Header.lChanged, 0);
    EXPECT_EQ(range->stItem2Header.lChanged, 0);
    // The ANSI form.
    auto ansi = std::make_unique<YotRangeA>();
    ASSERT_EQ(inst_.GetRangeA(ansi.get()), 0);
    // The marks are already spent, yet the list is still complete: they say what changed, not
    // whether the data is present.
    EXPECT_EQ(ansi->stItem1Header.lDataCount, 3);
    EXPECT_EQ(inst_.GetRangeW(nullptr), YOTERROR_INVALIDARG);
}

TEST_F(Records, UnboundInstanceAnswers8) {
    // It shares host_ with the bound inst_, so being ready is a state of each instance and not of
    // the host.
    YotInstance unbound(host_, 2600);
    YotSettingsW s{};
    EXPECT_EQ(unbound.GetDataW(nullptr, &s), YOTERROR_NOTREADY);
    YotRangeA r{};
    EXPECT_EQ(unbound.GetRangeA(&r), YOTERROR_NOTREADY);
}

}  // namespace
}  // namespace kv::driverui::test
