// The status window's plain rules (every build).
#include "driver/statusmonitor/window/MediaWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundMediaWidth, SnapsToTheNearestStandardRollWidth) {
    const struct {
        uint16_t raw, snapped;
    } cases[] = {{0, 0},       {1, 1446},    {1446, 1446}, {1622, 1446}, {1623, 1800}, {1976, 1800},
                 {1977, 2154}, {2515, 2154}, {2516, 2877}, {2926, 2877}, {2927, 2976}, {65535, 2976}};
    for (const auto& c : cases) EXPECT_EQ(RoundMediaWidth(c.raw), c.snapped) << c.raw;
}

}  // namespace

#include "driver/statusmonitor/window/InkMeterState.h"

namespace {

InkMeterRecord Record() {
    InkMeterRecord r{};
    return r;
}

TEST(InkMeterState, FamiliesShowTheirLevels) {
    InkMeterState s;
    InkMeterRecord r = Record();
    // Single: value 1.
    r.value[1] = 40;
    ASSERT_TRUE(s.Apply(1, &r));
    EXPECT_EQ(s.Family(), InkMeterFamily::Single);
    EXPECT_EQ(s.ShownLevel(), 40);
    // Colour sets: pair (smaller of set and set + 3), quad (2 to 5), multi (2 to set).
    const struct {
        int32_t set;
        InkMeterFamily family;
        int32_t levels[6];  // values 2 to 7
        int32_t shown;
    } sets[] = {{2, InkMeterFamily::Pair, {70, 10, 90, 30, 5, 1}, 30},   // min(v2, v5)
                {3, InkMeterFamily::Pair, {70, 60, 90, 30, 50, 1}, 50},  // min(v3, v6)
                {5, InkMeterFamily::Quad, {70, 60, 20, 30, 1, 1}, 20},
                {8, InkMeterFamily::Quad, {70, 60, 80, 90, 1, 1}, 60},
                {4, InkMeterFamily::Multi, {70, 60, 45, 1, 1, 1}, 45},
                {7, InkMeterFamily::Multi, {70, 60, 45, 50, 40, 35}, 35}};
    for (const auto& c : sets) {
        InkMeterState m;
        r = Record();
        r.value[0] = c.set;
        ASSERT_TRUE(m.Apply(5, &r)) << c.set;
        for (int i = 0; i < 6; ++i) r.value[2 + i] = c.levels[i];
        ASSERT_TRUE(m.Apply(6, &r)) << c.set;
        EXPECT_EQ(m.Family(), c.family) << c.set;
        EXPECT_EQ(m.ShownLevel(), c.shown) << c.set;
    }
    // Slot and framed: the slot's value; numbered: value (value 0).
    InkMeterState slot;
    r = Record();
    r.value[0] = 4;
    r.value[66] = 3;
    r.value[67] = 80;
    r.value[69] = 5;
    ASSERT_TRUE(slot.Apply(13, &r));
    EXPECT_EQ(slot.clickCommandId, 5);
    EXPECT_EQ(slot.heightPercent, 80);
    r.value[3] = 65;
    ASSERT_TRUE(slot.Apply(14, &r));
    EXPECT_EQ(slot.Family(), InkMeterFamily::Slot);
    EXPECT_EQ(slot.ShownLevel(), 65);
    EXPECT_EQ(slot.InkColour(0xABCDEF), 0x0000FFFFu);  // colour 4: RGB(255,255,0)
    InkMeterState numbered;
    r = Record();
    r.value[0] = 6;
    ASSERT_TRUE(numbered.Apply(9, &r));
    r.value[6] = 12;
    ASSERT_TRUE(numbered.Apply(10, &r));
    EXPECT_EQ(numbered.ShownLevel(), 12);
}

TEST(InkMeterState, LevelsAreClampedAndOutOfRangeNumbersStoreNothing) {
    InkMeterState s;
    InkMeterRecord r = Record();
    r.value[1] = 250;
    ASSERT_TRUE(s.Apply(1, &r));
    EXPECT_EQ(s.values[1], 100);
    r.value[1] = -7;
    ASSERT_TRUE(s.Apply(1, &r));
    EXPECT_EQ(s.values[1], 0);
    // Ink numbers, slots and colour sets outside their ranges: nothing stored, command kept.
    const struct {
        int32_t command, index, value;
    } refused[] = {{9, 0, 0}, {9, 0, 16}, {9, 0, 64}, {13, 66, 0}, {13, 66, 16}, {28, 66, 70}, {5, 0, 1}, {5, 0, 9}};
    for (const auto& c : refused) {
        InkMeterState m;
        InkMeterRecord bad = Record();
        bad.value[c.index] = c.value;
        EXPECT_FALSE(m.Apply(c.command, &bad)) << c.command << " " << c.value;
        EXPECT_EQ(m.command, 0);
    }
    // Commands reading a record get none: nothing read.
    InkMeterState m;
    EXPECT_FALSE(m.Apply(1, nullptr));
    EXPECT_FALSE(m.Apply(14, &r));  // no slot set yet
    EXPECT_FALSE(m.Apply(26, nullptr));
    const uint32_t white = 0xFFFFFF;
    EXPECT_TRUE(m.Apply(26, nullptr, &white));
    EXPECT_EQ(m.ownBackground, 1);
    EXPECT_EQ(m.background, white);
}

TEST(InkMeterState, MarksLabelsAndDisabling) {
    InkMeterState s;
    InkMeterRecord r = Record();
    r.value[66] = 2;
    ASSERT_TRUE(s.Apply(28, &r));
    r.value[2] = 40;
    r.value[68] = 0;  // label flag 0
    ASSERT_TRUE(s.Apply(30, &r));
    bool error = true;
    EXPECT_TRUE(s.WantsMark(&error));
    EXPECT_FALSE(error);
    EXPECT_EQ(s.labelFlag, 0);
    // Gray-out: A 1 and B 1 an error mark; A 0 none; the label flag cleared.
    r.value[68] = 1;
    r.value[69] = 1;
    ASSERT_TRUE(s.Apply(kQyInkGrayOut, &r));
    EXPECT_TRUE(s.WantsMark(&error));
    EXPECT_TRUE(error);
    r.value[68] = 0;
    ASSERT_TRUE(s.Apply(kQyInkGrayOut, &r));
    EXPECT_FALSE(s.WantsMark(&error));
    // Disabling clears levels 1 to 15 and shows no mark.
    s.Enable(false);
    EXPECT_EQ(s.values[2], 0);
    EXPECT_EQ(s.valid, 0);
    EXPECT_EQ(s.InkColour(0x123456), 0x123456u);
    ASSERT_TRUE(s.Apply(31, &r));  // error command; any command makes it valid again
    EXPECT_TRUE(s.WantsMark(&error));
    EXPECT_TRUE(error);
}

TEST(InkMeterState, TankGeometry) {
    InkMeterState s;
    InkMeterRecord r = Record();
    r.value[66] = 1;
    r.value[67] = 100;
    ASSERT_TRUE(s.Apply(13, &r));
    const struct {
        int32_t level;
    } cases[] = {{0}, {50}, {100}, {150}};
    for (const auto& c : cases) {
        r.value[1] = c.level;
        ASSERT_TRUE(s.Apply(14, &r));
        const InkTankGeometry g = TankGeometry(s, 0, 0, 30, 100);
        EXPECT_EQ(g.cap, 5);  // min(100 / 10 + 1, 30 / 7 + 1)
        EXPECT_EQ(g.insideTop, 7);
        EXPECT_EQ(g.scaleHeight, 91);  // 100 - (0 + 7 + 2)
        const int32_t shown = c.level > 100 ? 100 : c.level;
        EXPECT_EQ(g.levelY, (100 - shown) * 91 / 100 + 7) << c.level;
    }
    // A shortened, bottom-aligned tank moves down by its free height.
    r.value[67] = 50;
    r.value[68] = 1;
    ASSERT_TRUE(s.Apply(13, &r));
    const InkTankGeometry g = TankGeometry(s, 0, 0, 30, 100);
    EXPECT_EQ(g.scaleHeight, 45);
    EXPECT_EQ(g.freeHeight, 46);
    EXPECT_EQ(g.top, 46);
    // Single-ink tanks are narrowed by a quarter of the width on each side.
    InkMeterState single;
    r.value[1] = 10;
    ASSERT_TRUE(single.Apply(1, &r));
    const InkTankGeometry n = TankGeometry(single, 0, 0, 40, 100);
    EXPECT_EQ(n.left, 10);
    EXPECT_EQ(n.right, 30);
}

TEST(InkMeterState, SegmentsOfTheColourSets) {
    EXPECT_EQ(SegmentPercent(4), 34);
    EXPECT_EQ(SegmentPercent(7), 17);
    EXPECT_EQ(SegmentColour(5, 2), 0u);                 // black
    EXPECT_EQ(SegmentColour(7, 4), 0x00008080u);        // RGB(128,128,0)
    EXPECT_EQ(SegmentColour(2, 3), 0x00FFFFFFu);        // missing: white
    EXPECT_EQ(SegmentColour(9, 0), 0x00FFFFFFu);
}

}  // namespace

#include "driver/statusmonitor/window/RequestBlock.h"

#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(RequestBlock, TheStartersBlockGivesItsItems) {
    const std::vector<uint8_t> block = BuildRequestBlock(1234, 0, 1234, false);
    ASSERT_EQ(block.size(), 869u);
    StmRequest r;
    ASSERT_TRUE(ParseRequestBlock(block.data(), block.size(), r));
    EXPECT_FALSE(r.popupWithoutJob);
    EXPECT_TRUE(r.hasJobId);
    EXPECT_EQ(r.jobId, 1234u);
    EXPECT_TRUE(r.hasOption);
    EXPECT_EQ(r.option, 0u);
    EXPECT_EQ(r.genuineJobId, 1234u);
    // Request code 8: a pop-up without a job.
    const std::vector<uint8_t> popup = BuildRequestBlock(-1, -1, -1, true);
    StmRequest p;
    ASSERT_TRUE(ParseRequestBlock(popup.data(), popup.size(), p));
    EXPECT_TRUE(p.popupWithoutJob);
    EXPECT_FALSE(p.hasJobId);
    // A text that does not convert is passed over; the block still counts.
    std::vector<uint8_t> odd = BuildRequestBlock(1234, 7, -1, false);
    odd[89] = 'x';  // the job id's first character
    StmRequest o;
    ASSERT_TRUE(ParseRequestBlock(odd.data(), odd.size(), o));
    EXPECT_FALSE(o.hasJobId);
    EXPECT_EQ(o.option, 7u);
}

TEST(RequestBlock, ABlockNotWholeIsRefusedWholly) {
    const std::vector<uint8_t> good = BuildRequestBlock(1234, 0, 1234, false);
    struct Case {
        const char* name;
        size_t at;       // where a 32-bit value is changed (SIZE_MAX: cut the block instead)
        uint32_t value;
        size_t keep;     // bytes received
    } cases[] = {
        {"declared size above the bytes received", 0, 900, 869},
        {"declared size below the bytes received", 0, 800, 869},
        {"fewer bytes than declared", SIZE_MAX, 0, 868},
        {"directory outside", 4, 860, 869},
        {"more items than the directory holds", 16, 4, 869},
        {"request area outside", 20, 800, 869},
        {"an item's data outside", 40 + 16 + 0, 860, 869},
        {"an item larger than the block", 40 + 16 + 4, 0xFFFFFFF0u, 869},
        {"header only", SIZE_MAX, 0, 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        if (c.at != SIZE_MAX) Put32(b, c.at, c.value);
        b.resize(c.keep);
        if (c.at == SIZE_MAX && c.keep >= 4) Put32(b, 0, 869);
        StmRequest r;
        r.jobId = 77;
        EXPECT_FALSE(ParseRequestBlock(b.data(), b.size(), r)) << c.name;
        EXPECT_EQ(r.jobId, 77u) << c.name << ": nothing taken";
    }
    // A text that does not end in its slot.
    std::vector<uint8_t> b = good;
    for (size_t i = 0; i < 260; ++i) b[89 + i] = '1';
    StmRequest r;
    EXPECT_FALSE(ParseRequestBlock(b.data(), b.size(), r));
    EXPECT_FALSE(ParseRequestBlock(nullptr, 0, r));
}

}  // namespace
