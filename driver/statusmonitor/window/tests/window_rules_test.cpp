// The status window's plain rules (every build).
#include "driver/statusmonitor/window/MediaWidth.h"

#include <gtest/gtest.h>

namespace {

// Each width wins up to the midpoint to the next one, and a tie goes up: 1446 and 1800 meet at
// 1623, so 1622 falls back to 1446 while 1623 already gives 1800. Where the midpoint is a half,
// 2515.5 between 2154 and 2877, the two whole numbers around it part. Zero stays 0 and is not
// rounded up to the narrowest roll, and anything above the widest roll stops at 2976.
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

// All values start at zero, so an index that a test leaves alone reads as 0. The tests below set
// just the indexes their command reads and often reuse the same record, so values from an earlier
// step stay in it.
InkMeterRecord Record() {
    InkMeterRecord r{};
    return r;
}

// The family is not set directly: it follows from the commands applied, and ShownLevel then picks
// which stored values count for it. Command 1 is enough for a single ink, while the colour sets
// need command 5 before 6, the slots 13 before 14 and the numbered inks 9 before 10.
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
    // The small numbers in the table are decoys. Set 2 holds 10 in value 3 but shows 30, as it
    // looks at values 2 and 5 alone; set 4 stops at value 4, so the 1s behind it must not pull the
    // level down from 45. A new state for each set keeps levels of the previous one out.
    for (const auto& c : sets) {
        InkMeterState m;
        r = Record();
        r.value[0] = c.set;
        ASSERT_TRUE(m.Apply(5, &r)) << c.set;
        // The levels go in after command 5 has stored the set, and value 0 still holds the set
        // number while command 6 is applied.
        for (int i = 0; i < 6; ++i) r.value[2 + i] = c.levels[i];
        ASSERT_TRUE(m.Apply(6, &r)) << c.set;
        EXPECT_EQ(m.Family(), c.family) << c.set;
        EXPECT_EQ(m.ShownLevel(), c.shown) << c.set;
    }
    // Slot and framed: the slot's value; numbered: value (value 0).
    InkMeterState slot;
    r = Record();
    // For command 13 value 0 is the colour, value 66 the slot, value 67 the height in percent and
    // value 69 the click command. The slot number is also the index of the level, which is why the
    // level for slot 3 goes into value 3 below.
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
    // The argument is the colour to fall back on, and it must not come through while the slot has
    // a colour of its own. A COLORREF keeps red in the lowest byte, so red 255 and green 255 read
    // 0x0000FFFF.
    EXPECT_EQ(slot.InkColour(0xABCDEF), 0x0000FFFFu);  // colour 4: RGB(255,255,0)
    InkMeterState numbered;
    r = Record();
    // Command 9 stores the ink number 6, and command 10 then takes its level from the value with
    // that index.
    r.value[0] = 6;
    ASSERT_TRUE(numbered.Apply(9, &r));
    r.value[6] = 12;
    ASSERT_TRUE(numbered.Apply(10, &r));
    EXPECT_EQ(numbered.ShownLevel(), 12);
}

// A level outside 0 to 100 is accepted and pulled to the nearer end, whereas a number that would
// serve as an index or choose a set is refused. The difference matters because a wrong index would
// reach another value of the record, while a wrong level can only draw too high or too low.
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
    // The refused numbers lie on both sides of the ranges: 0 and 16 frame the inks and slots 1 to
    // 15, and sets 1 and 9 frame the sets 2 to 8. Each case needs a new state, since the check
    // that the command is still 0 relies on nothing having been applied before.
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
    // The record itself is usable here. Command 14 fails because it finds its level through the
    // slot number, and this state has not had a command 13 or 28 to give it one.
    EXPECT_FALSE(m.Apply(14, &r));  // no slot set yet
    EXPECT_FALSE(m.Apply(26, nullptr));
    const uint32_t white = 0xFFFFFF;
    // Command 26 takes its colour from the third argument instead of the record, so a null record
    // is fine as long as the colour is there. Without the colour the call before this one is
    // refused.
    EXPECT_TRUE(m.Apply(26, nullptr, &white));
    EXPECT_EQ(m.ownBackground, 1);
    EXPECT_EQ(m.background, white);
}

// The steps build on one another in a single state and a single record, so their order counts: the
// slot first, then the level with its label flag, then gray-out on and off, and disabling last.
TEST(InkMeterState, MarksLabelsAndDisabling) {
    InkMeterState s;
    InkMeterRecord r = Record();
    r.value[66] = 2;
    ASSERT_TRUE(s.Apply(28, &r));
    r.value[2] = 40;
    r.value[68] = 0;  // label flag 0
    ASSERT_TRUE(s.Apply(30, &r));
    // Starting from true makes the check below meaningful: it can only pass if WantsMark writes
    // false through the pointer.
    bool error = true;
    EXPECT_TRUE(s.WantsMark(&error));
    EXPECT_FALSE(error);
    EXPECT_EQ(s.labelFlag, 0);
    // Gray-out: A 1 and B 1 an error mark; A 0 none; the label flag cleared.
    r.value[68] = 1;
    // Value 68 is A and value 69 is B of the gray-out command. B stays 1 in the record when A goes
    // back to 0 further down, so that later step also shows that A alone is enough to take the
    // mark away.
    r.value[69] = 1;
    ASSERT_TRUE(s.Apply(kQyInkGrayOut, &r));
    EXPECT_TRUE(s.WantsMark(&error));
    EXPECT_TRUE(error);
    r.value[68] = 0;
    ASSERT_TRUE(s.Apply(kQyInkGrayOut, &r));
    EXPECT_FALSE(s.WantsMark(&error));
    // Disabling clears levels 1 to 15 and shows no mark.
    s.Enable(false);
    // After disabling, InkColour also hands back the colour it was given, because the state is no
    // longer valid.
    EXPECT_EQ(s.values[2], 0);
    EXPECT_EQ(s.valid, 0);
    EXPECT_EQ(s.InkColour(0x123456), 0x123456u);
    // The last gray-out had switched the mark off, yet the error command brings back both the mark
    // and its error form.
    ASSERT_TRUE(s.Apply(31, &r));  // error command; any command makes it valid again
    EXPECT_TRUE(s.WantsMark(&error));
    EXPECT_TRUE(error);
}

// The numbers follow one chain: the cap height gives the inside top, that gives the height of the
// scale, and the scale places the level. A change to the cap rule therefore moves all later values
// of this test.
TEST(InkMeterState, TankGeometry) {
    InkMeterState s;
    InkMeterRecord r = Record();
    r.value[66] = 1;
    r.value[67] = 100;
    ASSERT_TRUE(s.Apply(13, &r));
    const struct {
        int32_t level;
    } cases[] = {{0}, {50}, {100}, {150}};
    // The divisions are whole-number ones. Level 0 lies at 91 + 7 = 98, level 50 at 4550 / 100 + 7
    // = 52, and level 100 at 7. Level 150 also lands at 7, because the state has already limited
    // it to 100 before the geometry is worked out.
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
    // Value 67 halves the scale and value 68 asks for bottom alignment. Half of 91 is cut to 45,
    // so the free height is 91 - 45 = 46 and not 45; taking the rest by subtraction keeps the two
    // parts adding up to the full scale.
    r.value[68] = 1;
    ASSERT_TRUE(s.Apply(13, &r));
    const InkTankGeometry g = TankGeometry(s, 0, 0, 30, 100);
    EXPECT_EQ(g.scaleHeight, 45);
    EXPECT_EQ(g.freeHeight, 46);
    EXPECT_EQ(g.top, 46);
    // Single-ink tanks are narrowed by a quarter of the width on each side.
    InkMeterState single;
    r.value[1] = 10;
    // Command 1 makes this a single-ink state without any slot. A quarter of 40 is 10, so the tank
    // runs from 10 to 30 and keeps half the width.
    ASSERT_TRUE(single.Apply(1, &r));
    const InkTankGeometry n = TankGeometry(single, 0, 0, 40, 100);
    EXPECT_EQ(n.left, 10);
    EXPECT_EQ(n.right, 30);
}

TEST(InkMeterState, SegmentsOfTheColourSets) {
    // The share is rounded up so that the segments cover the whole tank. Set 4 uses values 2 to 4,
    // three segments of 34 percent, and set 7 uses values 2 to 7, six segments of 17 percent; both
    // add up to 102, where rounding down would leave a gap.
    EXPECT_EQ(SegmentPercent(4), 34);
    EXPECT_EQ(SegmentPercent(7), 17);
    EXPECT_EQ(SegmentColour(5, 2), 0u);                 // black
    EXPECT_EQ(SegmentColour(7, 4), 0x00008080u);        // RGB(128,128,0)
    // A segment that the set does not have, and a set outside 2 to 8, give white instead of an
    // index past the colours.
    EXPECT_EQ(SegmentColour(2, 3), 0x00FFFFFFu);        // missing: white
    EXPECT_EQ(SegmentColour(9, 0), 0x00FFFFFFu);
}

}  // namespace

#include "driver/statusmonitor/window/RequestBlock.h"

#include <cstring>

namespace {

// Writes the lowest byte first: 869 is 0x365 and becomes 65 03 00 00. There is no bounds check, so
// the caller must have at least four bytes from the given offset on.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(RequestBlock, TheStartersBlockGivesItsItems) {
    const std::vector<uint8_t> block = BuildRequestBlock(1234, 0, 1234, false);
    // The size is 89 bytes up to the first text plus three text slots of 260 bytes each, 89 + 780
    // = 869. The offsets in the tests below depend on this layout and must change with it.
    ASSERT_EQ(block.size(), 869u);
    StmRequest r;
    ASSERT_TRUE(ParseRequestBlock(block.data(), block.size(), r));
    EXPECT_FALSE(r.popupWithoutJob);
    EXPECT_TRUE(r.hasJobId);
    EXPECT_EQ(r.jobId, 1234u);
    // Presence is a flag of its own because 0 is a valid option; the value alone could not tell an
    // option of 0 from none.
    EXPECT_TRUE(r.hasOption);
    EXPECT_EQ(r.option, 0u);
    EXPECT_EQ(r.genuineJobId, 1234u);
    // Request code 8: a pop-up without a job.
    const std::vector<uint8_t> popup = BuildRequestBlock(-1, -1, -1, true);
    StmRequest p;
    ASSERT_TRUE(ParseRequestBlock(popup.data(), popup.size(), p));
    // Passing -1 for a number leaves its item without a value, so the parser reports no job id
    // here rather than a job 4294967295.
    EXPECT_TRUE(p.popupWithoutJob);
    EXPECT_FALSE(p.hasJobId);
    // A text that does not convert is passed over; the block still counts.
    std::vector<uint8_t> odd = BuildRequestBlock(1234, 7, -1, false);
    odd[89] = 'x';  // the job id's first character
    StmRequest o;
    ASSERT_TRUE(ParseRequestBlock(odd.data(), odd.size(), o));
    EXPECT_FALSE(o.hasJobId);
    // The option is still read although the job id failed, so a single bad number does not end the
    // reading of the items.
    EXPECT_EQ(o.option, 7u);
}

// Offsets, counts and sizes in a block come from outside the parser, so each must be checked
// against the bytes received before anything is read through it. One wrong field refuses the block
// as a whole, unlike a number text that does not convert, which merely leaves its own item out.
TEST(RequestBlock, ABlockNotWholeIsRefusedWholly) {
    const std::vector<uint8_t> good = BuildRequestBlock(1234, 0, 1234, false);
    // A case either overwrites one field or cuts the block. The item size 0xFFFFFFF0 is chosen for
    // the sum: added to an offset such as 89 in 32 bits it wraps to 73, which looks like it lies
    // inside the block, so the check must not rely on that sum.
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
        // The cut comes after the change because Put32 needs its four bytes to exist.
        b.resize(c.keep);
        // A shortened block goes on declaring 869 bytes, so what is tested is a declared size
        // larger than the bytes received. The guard on the length keeps Put32 inside the vector.
        if (c.at == SIZE_MAX && c.keep >= 4) Put32(b, 0, 869);
        StmRequest r;
        // The 77 stands for what the caller had before. Finding it unchanged shows that the parser
        // fills in the result only once the block has passed, or leaves this item alone until
        // then.
        r.jobId = 77;
        EXPECT_FALSE(ParseRequestBlock(b.data(), b.size(), r)) << c.name;
        EXPECT_EQ(r.jobId, 77u) << c.name << ": nothing taken";
    }
    // A text that does not end in its slot.
    std::vector<uint8_t> b = good;
    // All 260 bytes of the slot are digits, so there is no terminating zero in it. Reading on
    // would run into the next slot, which is why this refuses the block although each character
    // alone would convert.
    for (size_t i = 0; i < 260; ++i) b[89 + i] = '1';
    StmRequest r;
    EXPECT_FALSE(ParseRequestBlock(b.data(), b.size(), r));
    EXPECT_FALSE(ParseRequestBlock(nullptr, 0, r));
}

}  // namespace

#include "driver/statusmonitor/window/TrackBarState.h"

namespace {

// A tall track bar whose track is `track` pixels (client width = track + 14 + 10).
TrackBarState Bar(int32_t track, int32_t min, int32_t max) {
    // The order matters: Create fixes the track length, and the layout for the range is worked out
    // by dividing that length.
    TrackBarState s;
    s.Create(0, 0, track + 24, 30);
    s.SetRange(min, max);
    return s;
}

TEST(TrackBarState, DenseAndNormalLayouts) {
    // 0..500 on 300 pixels: 2 positions a pixel; 50 pixels left: one more every 10th position.
    TrackBarState dense = Bar(300, 0, 500);
    // Dense means that there are more positions than pixels, so scale counts positions a pixel
    // instead of pixels a position. One position a pixel would need 500 pixels and only 300 are
    // there; two a pixel need 250. The 50 pixels left are spread over 500 positions, one every 500
    // / 50 = 10.
    EXPECT_EQ(dense.dense, 1);
    EXPECT_EQ(dense.scale, 2);
    EXPECT_EQ(dense.interval1, 10);
    EXPECT_EQ(dense.interval2, 0);
    EXPECT_EQ(dense.XOf(0), 12);
    EXPECT_EQ(dense.XOf(9), 12 + 4);
    EXPECT_EQ(dense.XOf(10), 12 + 5 + 1);
    EXPECT_EQ(dense.XOf(500), 12 + 250 + 50);  // the track's last pixel
    // 0..7 on 100 pixels: 14 a position, 2 left: interval 3 (extra pixels from 3 and from 6).
    TrackBarState normal = Bar(100, 0, 7);
    // Here scale is pixels a position: 100 / 7 = 14 with 2 left, and the interval is 7 / 2 = 3.
    // Position 3 is at 12 + 42 + 1 = 55, position 6 at 12 + 84 + 2 = 98, and position 7 ends at
    // 112, the full 100 pixels from the start.
    EXPECT_EQ(normal.dense, 0);
    EXPECT_EQ(normal.scale, 14);
    EXPECT_EQ(normal.interval1, 3);
    const int32_t want[8] = {12, 26, 40, 55, 69, 83, 98, 112};
    for (int p = 0; p < 8; ++p) EXPECT_EQ(normal.XOf(p), want[p]) << p;
    // A left-over of exactly one pixel: no interval, the one-pixel rest.
    TrackBarState one = Bar(101, 0, 10);
    // 101 pixels over 10 positions leave 1, and spreading a single pixel would give an interval as
    // long as the range, so it is kept in a flag instead.
    EXPECT_EQ(one.scale, 10);
    EXPECT_EQ(one.interval1, 0);
    EXPECT_EQ(one.onePixelRest, 1);
}

TEST(TrackBarState, RangesPositionsAndMarks) {
    // Equal, reversed and ordinary ranges; a track narrower than its margins still lays out.
    TrackBarState s = Bar(100, 5, 5);
    // The range is held as a base and a span, so rangeMax is a length and not the upper limit. The
    // span is at least 1, for equal as for reversed limits, which keeps the division of the track
    // by the span defined.
    EXPECT_EQ(s.rangeBase, 5);
    EXPECT_EQ(s.rangeMax, 1);
    s.SetRange(9, 3);
    EXPECT_EQ(s.rangeMax, 1);
    s.SetRange(100, 110);
    EXPECT_EQ(s.AbsoluteMax(), 110);
    s.SetPosition(104);
    EXPECT_EQ(s.Absolute(), 104);
    // A position above the range goes to the low end too and is not limited to 110, so a caller
    // that wants the nearest end has to limit the value itself.
    s.SetPosition(500);  // outside: the low end
    EXPECT_EQ(s.Absolute(), 100);
    EXPECT_TRUE(s.SetMark(107));
    // The mark is stored relative to the base, 107 - 100 = 7, and -1 means no mark. A refused mark
    // does not leave the old one standing: it clears it.
    EXPECT_EQ(s.mark, 7);
    EXPECT_FALSE(s.SetMark(99));
    EXPECT_EQ(s.mark, -1);
    TrackBarState narrow;
    // A width of 5 less the 24 pixels of margins would be negative, so the track is held at 1
    // pixel. The scale is then found with whole-number division: 1000 / 500 is still 2, and 501 is
    // the first divisor that gives 1.
    narrow.Create(0, 0, 5, 30);
    narrow.SetRange(0, 1000);
    EXPECT_EQ(narrow.trackLength, 1);
    EXPECT_EQ(narrow.scale, 501);  // the smallest n with 1000 / n at most 1
}

// Snap takes a distance in pixels from the thumb's place and returns the nearest position, limited
// to the ends. Page and Step move the position and return whether it changed, so a caller can tell
// a move from a key press at the end of the track.
TEST(TrackBarState, SnapPagesAndSteps) {
    TrackBarState s = Bar(100, 0, 7);
    s.SetPosition(3);  // x 55
    EXPECT_EQ(s.Snap(6), 3);   // 61: nearer 55 than 69
    EXPECT_EQ(s.Snap(7), 4);   // 62: a tie goes right (55 + 7 = 62, 69 - 7 = 62)
    EXPECT_EQ(s.Snap(-100), 0);
    EXPECT_EQ(s.Snap(100), 7);
    s.pageSize = 5;
    // From 3 a page of 5 would reach 8, beyond the end at 7. The move is cut to 7 and still counts
    // as one; the same call at 7 changes nothing and returns false.
    EXPECT_TRUE(s.Page(1));
    EXPECT_EQ(s.position, 7);  // never past the end
    EXPECT_FALSE(s.Page(1));
    EXPECT_TRUE(s.Page(-1));
    EXPECT_EQ(s.position, 2);
    EXPECT_TRUE(s.Step(-1));
    EXPECT_EQ(s.position, 1);
    EXPECT_TRUE(s.Step(-1));
    EXPECT_FALSE(s.Step(-1));  // at the low end
    // The thumb's hit rectangle (tall metrics).
    EXPECT_TRUE(s.HitsThumb(s.thumbX + 5, s.thumbY + 12));
    // The right edge is outside the thumb: 5 pixels from thumbX still hits, 6 no longer does.
    EXPECT_FALSE(s.HitsThumb(s.thumbX + 6, s.thumbY));
}

// The key state is 0 when idle, 1 while an arrow is held, 2 while the timer repeats and 3 when a
// second arrow has joined in. The third argument of TrackKeyDown tells a repeat by the keyboard
// from a new press. A repeat in state 0 is dropped because its first press was never seen here.
TEST(TrackBarState, ArrowKeysAutoRepeat) {
    TrackBarState s = Bar(100, 0, 7);
    // These are the Windows virtual-key codes of the right and left arrow.
    const uint32_t right = 0x27, left = 0x25;
    TrackKeyAction a = TrackKeyDown(s, right, true);  // a repeat while idle: ignored
    EXPECT_EQ(a.step, 0);
    EXPECT_EQ(s.keyState, 0);
    a = TrackKeyDown(s, right, false);
    EXPECT_EQ(a.step, 1);
    EXPECT_EQ(s.keyState, 1);
    a = TrackKeyDown(s, right, true);  // the keyboard's repeat: the timer takes over
    EXPECT_TRUE(a.startTimer);
    EXPECT_EQ(s.keyState, 2);
    a = TrackKeyDown(s, left, false);  // a second arrow while repeating
    EXPECT_EQ(s.keyState, 3);
    EXPECT_EQ(s.repeatKey, left);
    // The newer arrow has taken over the repeat, so releasing the older one leaves the timer
    // running for the left arrow. Only the release of repeatKey kills the timer and returns to
    // idle.
    a = TrackKeyUp(s, right);  // not the repeat key: back to 2
    EXPECT_EQ(s.keyState, 2);
    a = TrackKeyUp(s, left);
    EXPECT_TRUE(a.killTimer);
    EXPECT_EQ(s.keyState, 0);
    EXPECT_EQ(s.keepFocus, 0);
}

}  // namespace

#include "driver/statusmonitor/window/DialogTypes.h"

namespace {

// Show and enable are separate settings, and neither follows from the other: type 4 shows its job
// progress disabled, while type 8 has its ink tank enabled but hidden. Code that sets one must not
// assume the other.
TEST(DialogTypes, EachTypesViews) {
    EXPECT_EQ(NormalizeDialogType(5), STM_DLGTYPE_DETAIL);
    EXPECT_EQ(NormalizeDialogType(0), STM_DLGTYPE_DETAIL);
    EXPECT_EQ(NormalizeDialogType(8), STM_DLGTYPE_SIMPLEPOPUP);
    // (type, view, mode, show, enable)
    const struct {
        int32_t type;
        StmView view;
        int32_t mode;
        bool show, enable;
    } cases[] = {
        {1, kViewStatusMessage, 1, true, true}, {1, kViewJobProgress, 0, false, false}, {1, kViewButton, 1, true, true},
        {3, kViewStatusMessage, 1, false, false}, {3, kViewJobProgress, 0, true, true}, {3, kViewSupport, 3, true, true},
        {3, kViewButton, 3, false, false},      {3, kViewTip, 0, true, true},           {4, kViewJobProgress, 0, true, false},
        {4, kViewInkTank, 4, true, false},      {6, kViewSimple, 0, true, true},        {8, kViewInkTank, 2, false, true},
        {7, kViewButton, 6, true, true},        {7, kViewStatusMessage, 2, false, false}, {2, kViewMaintenanceTank, 0, true, true},
        {5, kViewStatusMessage, 2, true, true},
    };
    // The row is asked for with cartridge-check kind 0 and the ink shown, the plain case. The two
    // arguments are varied on their own after this loop.
    for (const auto& c : cases) {
        const StmViewSetting v = DialogTypeRow(c.type, 0, true).views[c.view];
        EXPECT_EQ(v.mode, c.mode) << c.type << "/" << c.view;
        EXPECT_EQ(v.show, c.show) << c.type << "/" << c.view;
        EXPECT_EQ(v.enable, c.enable) << c.type << "/" << c.view;
    }
    // The ink tank: mode 2 in the pop-up for cartridge-check kinds 2 and 3; shown by the ink state
    // in types 3 and 4.
    EXPECT_EQ(DialogTypeRow(1, 3, true).views[kViewInkTank].mode, 2);
    // Kind 1 keeps the ordinary mode 1 of the pop-up's ink tank, so a kind other than 0 does not
    // by itself change the mode.
    EXPECT_EQ(DialogTypeRow(1, 1, true).views[kViewInkTank].mode, 1);
    EXPECT_FALSE(DialogTypeRow(3, 0, false).views[kViewInkTank].show);
    EXPECT_TRUE(DialogTypeRow(3, 0, false).minimize);
    EXPECT_FALSE(DialogTypeRow(2, 0, false).minimize);
    EXPECT_TRUE(DialogTypeRow(7, 0, false).stopBecomesClose);
    EXPECT_TRUE(DialogTypeRow(6, 0, false).setMainButton);
}

TEST(DialogTypes, CloseAndPosition) {
    // Rule A in the pop-up: 1614 keeps Close with compile switch 3 at 1.
    EXPECT_TRUE(CloseEnabled(1, 1614, 1));
    // With the switch at 0 the pop-up loses Close for 1614. Types 3 and 4 have it grayed even for
    // 1600, the one button number that allows it elsewhere.
    EXPECT_FALSE(CloseEnabled(1, 1614, 0));
    EXPECT_FALSE(CloseEnabled(2, 1614, 1));  // types 2, 6, 7: 1600 only
    EXPECT_TRUE(CloseEnabled(2, 1600, 0));
    EXPECT_FALSE(CloseEnabled(3, 1600, 0));  // grayed
    EXPECT_FALSE(CloseEnabled(4, 1600, 0));
    // Moved up by exactly the overlap with the work area (a secondary monitor's too), not in type 4.
    EXPECT_EQ(PositionCorrection(1024, 0, 1280, 984, 1000, 2), 16);
    // Type 4 gets no correction even though the same numbers give type 2 a shift of 1000 - 984 =
    // 16. An all-zero work area counts as none, and the screen height 1024 takes its place: an
    // edge at 1000 fits, one at 1030 is 6 too low.
    EXPECT_EQ(PositionCorrection(1024, 0, 1280, 984, 1000, 4), 0);
    EXPECT_EQ(PositionCorrection(1024, 0, 0, 0, 1000, 2), 0);    // no work area: the full screen
    EXPECT_EQ(PositionCorrection(1024, 0, 0, 0, 1030, 2), 6);
    EXPECT_EQ(PositionCorrection(1024, -1024, -1, 0, 90, 2), 0);  // a monitor above the primary
}

// The port stands in wherever the printer name is empty, so no title ends up with a dangling dash
// or colon. Type 3 joins name and port, type 7 shows the name alone, and types 1 and 2 put the
// status text in front.
TEST(DialogTypes, TitlesAndTheIconicPrefix) {
    EXPECT_EQ(WindowTitle(3, L"KV470", L"USB001", L"Status"), L"KV470 - USB001");
    EXPECT_EQ(WindowTitle(3, L"", L"USB001", L"Status"), L"USB001");
    EXPECT_EQ(WindowTitle(7, L"KV470", L"USB001", L"Status"), L"KV470");
    EXPECT_EQ(WindowTitle(2, L"KV470", L"USB001", L"Status"), L"Status: KV470");
    EXPECT_EQ(WindowTitle(1, L"", L"USB001", L"Status"), L"Status: USB001");
    // U+200E is the left-to-right mark. It has no visible form, so two titles that look the same
    // may differ by it, and a search for a window by its title has to take it into account.
    EXPECT_EQ(MarkedTitle(L"T", true), std::wstring(L"T") + wchar_t(0x200E));
    EXPECT_EQ(MarkedTitle(L"T", false), L"T");
    EXPECT_EQ(IconicProgressPrefix(3, 4), L"(75%) ");
    // A total of 0 gives no prefix, which also avoids the division by it.
    EXPECT_EQ(IconicProgressPrefix(3, 0), L"");
    // Past 21 MB done the 32-bit product would overflow.
    EXPECT_EQ(IconicProgressPrefix(30000000ull, 40000000ull), L"(75%) ");
}

// The wanted buttons are narrowed to what the window type and the job allow, with 1600 as the
// fallback. Stop, 1601, survives in the pop-up for the window's own job; without job information
// it falls back and reports a mismatch. Status 118 works the other way and raises 1600 to 1606
// while a spooled job prints. Sub button 1616 is dropped in types 2 and 7.
TEST(DialogTypes, MainAndSubButtons) {
    const struct {
        const char* name;
        StmButtonInput in;
        int32_t main, sub;
        bool mismatch;
    } cases[] = {
        {"stop in the pop-up, same job", {1, 1601, 0, true, 1, 0, 0, false}, 1601, 0, false},
        {"stop in the pop-up, no job information", {1, 1601, 0, true, 0, 0, 0, false}, 1600, 0, true},
        {"stop in detail", {2, 1601, 0, false, 0, 0, 0, false}, 1600, 0, false},
        {"ink cancel, job known, detail", {2, 1606, 0, true, 1, 0, 0, false}, 1600, 0, false},
        {"ink cancel, pop-up, other job", {1, 1606, 0, true, 2, 0, 0, false}, 1606, 0, false},
        {"1614 with switch 3 in detail", {2, 1614, 0, false, 0, 1, 0, false}, 1600, 0, false},
        {"1614 with switch 3 in the pop-up", {1, 1614, 0, false, 0, 1, 0, false}, 1614, 0, false},
        {"status 118 while a spooled job prints", {1, 1600, 0, false, 0, 0, 118, true}, 1606, 0, false},
        {"sub 1616 in detail", {2, 1600, 1616, false, 0, 0, 0, false}, 1600, 0, false},
        {"z-mode", {7, 1612, 1616, false, 0, 0, 0, false}, 1600, 0, false},
    };
    for (const auto& c : cases) {
        const StmButtonDecision d = DecideButtons(c.in);
        EXPECT_TRUE(d.applies) << c.name;
        EXPECT_EQ(d.main, c.main) << c.name;
        EXPECT_EQ(d.sub, c.sub) << c.name;
        EXPECT_EQ(d.jobMismatch, c.mismatch) << c.name;
    }
    // For a type the rule does not cover, applies is false, and a caller must look at it before
    // using main or sub.
    EXPECT_FALSE(DecideButtons(StmButtonInput{3, 1601, 0, false, 0, 0, 0, false}).applies);
}

}  // namespace

#include "driver/statusmonitor/window/InkTankRules.h"
#include "driver/statusmonitor/window/WindowPosition.h"

namespace {

// The part up to the first semicolon is a header and gives no label. The codes after it are
// separated by commas and closed by a semicolon, and the result has one entry for each ink, empty
// where the reply has no code. Callers can therefore index it by ink without comparing lengths.
TEST(InkTankRules, CartridgeCodeLabelsFromTheReply) {
    using L = std::vector<std::wstring>;
    const struct {
        const wchar_t* reply;
        int inks;
        L labels;
    } cases[] = {
        {L"ia:00;T1,T2,T3;", 3, {L"T1", L"T2", L"T3"}},
        {L"ia:00;T1, NAVL,T3;", 3, {L"T1", L"", L"T3"}},  // a slot without a code
        {L"ia:00;T1  ,T2\t,T3 ;", 3, {L"T1", L"T2", L"T3"}},  // trailing white space
        {L"", 2, {L"", L""}},
        {L"ia:00;T1;", 3, {L"T1", L"", L""}},  // a missing separator leaves the rest for the next ink
        {L"no separator at all", 1, {L""}},
    };
    // The reply is narrowed character by character for the failure message, which works because
    // the texts in the table are plain ASCII.
    for (const auto& c : cases) EXPECT_EQ(CartridgeCodeLabels(c.reply, c.inks), c.labels) << std::string(c.reply, c.reply + wcslen(c.reply));
    // At most twenty labels.
    EXPECT_EQ(CartridgeCodeLabels(L"ia:00;a,b;", 25).size(), 20u);
    // A negative ink count gives an empty list. Used as a size it would turn into a huge unsigned
    // number.
    EXPECT_TRUE(CartridgeCodeLabels(L"ia:00;a;", -3).empty());
}

// Values up to 100 are levels, and most larger ones count as 100. Four codes are picked out first:
// 0xFE is shown full and 0xFD, 0xFB and 0xFA empty, each marked unusable. 0xFF is not among them
// and passes as an ordinary value above 100.
TEST(InkTankRules, LevelsOfTheReplysInkBytes) {
    const struct {
        uint8_t byte;
        int32_t value;
        bool usable;
    } cases[] = {{0, 0, true}, {55, 55, true}, {100, 100, true}, {150, 100, true}, {0xFE, 100, false},
                 {0xFD, 0, false}, {0xFB, 0, false}, {0xFA, 0, false}, {0xFF, 100, true}};
    for (const auto& c : cases) {
        const InkLevel l = InkLevelOf(c.byte);
        // The cast prints the byte as a number; a uint8_t would go into the message as a
        // character.
        EXPECT_EQ(l.value, c.value) << int(c.byte);
        EXPECT_EQ(l.usable, c.usable) << int(c.byte);
    }
    // A first count of 0 means none was given, and the second one is used. Either way the tank
    // shows no more than twenty inks, the same limit as the labels.
    EXPECT_EQ(InkTankInkCount(0, 6), 6);
    EXPECT_EQ(InkTankInkCount(8, 6), 8);
    EXPECT_EQ(InkTankInkCount(24, 6), 20);
}

// Kept positions are relative to the monitor's origin, while x and y are absolute. On the right
// monitor a kept 100 becomes 1280 + 100 = 1380 and is still stored as 100. Mixing the two up would
// move the window by a whole monitor each time it opens.
TEST(WindowPosition, KeptPlacesDefaultsAndCorrections) {
    // The full area is 1000 high and the screen 1024, and the cases tell them apart: a window
    // without a kept place is centred on the screen at (1024 - 300) / 2 = 362, one whose place is
    // merely missing on the full area at (1000 - 300) / 2 = 350.
    PopupArea primary;
    primary.fullWidth = 1280;
    primary.fullHeight = 1000;
    primary.screenWidth = 1280;
    primary.screenHeight = 1024;
    PopupArea right = primary;  // a secondary monitor right of the primary one
    right.originX = 1280;
    right.originY = 0;
    right.endX = 2560;
    right.endY = 1040;
    // This monitor is 1920 by 1080 with its origin at -1920, -80. The centre is 760, 390 relative
    // to it, so the window opens at -1160, 310. Negative absolute coordinates are normal here and
    // must not be taken for a place off the screen.
    PopupArea left = primary;   // one left of it, with negative coordinates
    left.originX = -1920;
    left.originY = -80;
    left.endX = 0;
    left.endY = 1000;
    const struct {
        const char* name;
        bool keep;
        int32_t keptX, keptY, type;
        const PopupArea* area;
        int32_t x, y;
        bool changed;
        int32_t storedX, storedY;
    } cases[] = {
        {"not kept: centred", false, 5, 5, 2, &primary, 440, 362, false, 0, 0},
        {"not kept, secondary", false, 5, 5, 2, &right, 1720, 362, false, 0, 0},
        {"kept and on the screen", true, 100, 200, 2, &primary, 100, 200, false, 100, 200},
        {"none kept: centre", true, kNoKeptPosition, kNoKeptPosition, 2, &primary, 440, 350, true, 440, 350},
        {"none kept, progress: bottom right", true, kNoKeptPosition, kNoKeptPosition, 3, &primary, 880, 700, true, 880, 700},
        {"none kept, hidden progress", true, kNoKeptPosition, kNoKeptPosition, 4, &primary, 880, 700, true, 880, 700},
        {"past the right edge: pulled back", true, 1000, 100, 2, &primary, 880, 100, true, 880, 100},
        {"above the top: at 0", true, 100, -50, 2, &primary, 100, 0, true, 100, 0},
        {"far left: default", true, -500, 100, 2, &primary, 440, 100, true, 440, 100},
        {"secondary: kept inside", true, 100, 100, 2, &right, 1380, 100, false, 100, 100},
        {"secondary: past its right", true, 1000, 100, 2, &right, 2160, 100, true, 880, 100},
        {"secondary: none kept, progress", true, kNoKeptPosition, kNoKeptPosition, 3, &right, 2160, 740, true, 880, 740},
        {"left secondary: none kept", true, kNoKeptPosition, kNoKeptPosition, 2, &left, -1160, 310, true, 760, 390},
        {"left secondary: past its bottom", true, 0, 900, 2, &left, -1920, 700, true, 0, 780},
    };
    for (const auto& c : cases) {
        // The window is 400 by 300. Too far right or low, it is pulled back until it just fits,
        // 1280 - 400 = 880; wholly off to the left, as at -500, it takes the default x of 440
        // while its y stays. Each axis is corrected on its own.
        const PopupPlacement p = PopupWindowPosition(c.keep, c.keptX, c.keptY, 400, 300, c.type, *c.area);
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
        EXPECT_EQ(p.changed, c.changed) << c.name;
        // Without a kept position there is nothing to store, so the zeros in those rows are
        // fillers and are not compared.
        if (c.keep) {
            EXPECT_EQ(p.keptX, c.storedX) << c.name;
            EXPECT_EQ(p.keptY, c.storedY) << c.name;
        }
    }
    // Values at the limits of 32 bits do not wrap.
    const PopupPlacement p = PopupWindowPosition(true, INT32_MIN, INT32_MAX, 400, 300, 2, primary);
    // The lower edge of a window at INT32_MAX is 300 beyond what 32 bits hold. The sum must be
    // made in a wider type, or it would turn negative and pass as a place near the top; the
    // expected result is the default centre.
    EXPECT_EQ(p.x, 440);
    EXPECT_EQ(p.y, 350);
}

}  // namespace

#include "driver/statusmonitor/window/DetailRules.h"

#include <cstring>
#include <string>

namespace {

// The vector has no terminating zero, so the reply readers have to go by the length they are
// given.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The length is 16 bits with the low byte first and counts just the parameter bytes. For ex it is
// 6, which matches the six bytes from the first 0 after it to the last.
TEST(DetailCommands, ButtonCommandsAreTwoLettersLengthOneAndParameterOne) {
    EXPECT_EQ(DetailResetCommand(), (std::vector<uint8_t>{'r', 's', 1, 0, 1}));
    EXPECT_EQ(DetailPaperEjectCommand(), (std::vector<uint8_t>{'p', 'j', 1, 0, 1}));
    EXPECT_EQ(DetailInkReturnCommand(), (std::vector<uint8_t>{'p', 'e', 1, 0, 1}));
    EXPECT_EQ(DetailExCommand(), (std::vector<uint8_t>{'e', 'x', 6, 0, 0, 0, 0, 0, 0x19, 0}));
}

TEST(DetailReplies, PrefixesAreComparedWithoutCaseOverTheirLength) {
    const struct {
        const char* reply;
        bool enables;     // command channel
        bool cartridges;  // IA channel
        ResetReply reset;
    } cases[] = {
        {"pj:01:OK;", true, false, ResetReply::Other},  {"PE:01:;", true, false, ResetReply::Other},
        {"pj:00:OK;", false, false, ResetReply::Other}, {"pj:01", false, false, ResetReply::Other},
        {"xx;ia:00;", false, true, ResetReply::Other},  {"IA:00;", false, true, ResetReply::Other},
        {"Ia:00;", false, false, ResetReply::Other},    {"rj:OK;", false, false, ResetReply::Ok},
        {"RJ:ok;", false, false, ResetReply::Ok},       {"rj:NA;", false, false, ResetReply::Retry},
        {"rj:BUSY;", false, false, ResetReply::Retry},  {"rj:BUS", false, false, ResetReply::Other},
        {"", false, false, ResetReply::Other},
    };
    // One reply goes through all three readers, which shows that they do not answer to each
    // other's texts. A prefix counts only when it is whole: pj:01 without its second colon and
    // rj:BUS without its end are both passed over. The cartridge list is looser on place, as it is
    // found behind other text, but takes its letters in one case only, so Ia does not match.
    for (const auto& c : cases) {
        const auto b = Bytes(c.reply);
        EXPECT_EQ(CommandReplyEnablesButtons(b.data(), b.size()), c.enables) << c.reply;
        EXPECT_EQ(CartridgeReplyHasList(b.data(), b.size()), c.cartridges) << c.reply;
        EXPECT_EQ(ReadResetReply(b.data(), b.size()), c.reset) << c.reply;
    }
    // The length claims ten bytes, so the null pointer has to be checked before the length is
    // trusted.
    EXPECT_FALSE(CommandReplyEnablesButtons(nullptr, 10));
}

TEST(DetailReplies, CleaningRepliesOnAPrintServer) {
    const struct {
        const char* reply;
        CleaningReply::Kind kind;
        uint32_t answer;
    } cases[] = {{"cc:00:OK;", CleaningReply::Ok, 0},    {"cc:00:NA;", CleaningReply::Retry, 0},
                 {"cc:01:BUSY;", CleaningReply::Retry, 1}, {"cc:02:BUSY;", CleaningReply::Retry, 2},
                 {"CC:03:na;", CleaningReply::Retry, 3},   {"cc:02:BUS", CleaningReply::Retry, 2},
                 {"cc:04:NA;", CleaningReply::Other, 0},   {"cc:01:OK;", CleaningReply::Other, 0},
                 {"cc:0", CleaningReply::Other, 0}};
    // The two digits decide together with the word: OK counts after 00 alone, and 04 is no known
    // answer even with NA. The busy word may be cut short here, as in cc:02:BUS, unlike in the
    // reset replies.
    for (const auto& c : cases) {
        const auto b = Bytes(c.reply);
        const CleaningReply r = ReadCleaningReply(b.data(), b.size());
        EXPECT_EQ(r.kind, c.kind) << c.reply;
        // The answer has a meaning only for a retry, where it is the number after cc. The zeros in
        // the other rows are fillers.
        if (c.kind == CleaningReply::Retry) {
            EXPECT_EQ(r.answer, c.answer) << c.reply;
        }
    }
}

// An applet reply: "cd:00", the 16-bit length, the block (serial at offset 31), a tail.
std::vector<uint8_t> Applet(uint16_t length, const std::string& serial, const std::string& tail, size_t blockBytes) {
    // The announced length and the real number of block bytes are separate arguments, so that a
    // reply can promise more than it carries. The tag sits behind other text here, so the reader
    // has to search for it.
    std::vector<uint8_t> r = Bytes("@BDC cd:00");
    r.push_back(static_cast<uint8_t>(length));
    r.push_back(static_cast<uint8_t>(length >> 8));
    // The filler is a lower-case letter, which a serial may not contain, so a block whose serial
    // is missing or cut cannot pass by accident.
    std::vector<uint8_t> block(blockBytes, 'x');
    // A short block takes only the characters that fit. One of 20 bytes ends before offset 31 and
    // gets none of the serial.
    for (size_t i = 0; i < serial.size() && 31 + i < block.size(); ++i) block[31 + i] = static_cast<uint8_t>(serial[i]);
    r.insert(r.end(), block.begin(), block.end());
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
}

TEST(DetailReplies, AppletReplyCarriesTheSerialOnlyInALongWholeBlock) {
    const struct {
        std::vector<uint8_t> reply;
        AppletReply::Kind kind;
        bool serial;
        const char* why;
    } cases[] = {
        {Applet(60, "AB12CD34EF", "/", 60), AppletReply::Block, true, "block ended by /"},
        {Applet(60, "AB12CD34EF", "", 60), AppletReply::Block, true, "block ends the reply"},
        {Applet(60, "AB12CD34EF", "zz", 60), AppletReply::Block, false, "something else behind the block"},
        {Applet(41, "AB12CD34EF", "/", 41), AppletReply::Block, false, "a block of 41 bytes is too short"},
        {Applet(42, "AB12CD34EF", "/", 42), AppletReply::Block, true, "42 bytes is enough"},
        {Applet(60, "ab12CD34EF", "/", 60), AppletReply::Block, false, "lower-case letters"},
        {Applet(60, "AB12CD34E-", "/", 60), AppletReply::Block, false, "a dash"},
        {Applet(200, "AB12CD34EF", "", 20), AppletReply::Block, false, "announced longer than what arrived"},
        {Applet(0, "", "", 0), AppletReply::Retry, false, "an empty block"},
        {Bytes("cd:00:NA;"), AppletReply::Retry, false, "NA"},
        {Bytes("cd:00:BUSY;"), AppletReply::Retry, false, "BUSY"},
        {Bytes("cd:00"), AppletReply::Retry, false, "no length"},
        {Bytes("cd:01..."), AppletReply::NoTag, false, "another tag"},
        {{}, AppletReply::NoTag, false, "nothing"},
    };
    // A serial at 31 fills the bytes up to 40, so 41 bytes would hold it, yet the reader asks for
    // 42. The kind and the serial are judged apart: a bad serial still leaves a Block. NA and BUSY
    // must be recognised before the length is read, since the characters :N taken as a length
    // would give 0x4E3A, or 20026.
    for (const auto& c : cases) {
        const AppletReply r = ReadAppletReply(c.reply.data(), c.reply.size());
        EXPECT_EQ(r.kind, c.kind) << c.why;
        EXPECT_EQ(r.hasSerial, c.serial) << c.why;
        if (c.serial) {
            EXPECT_EQ(r.serial, "AB12CD34EF") << c.why;
        }
    }
}

// The length must be exactly ten and the characters 0 to 9 or A to Z; lower case is refused, not
// converted. The null pointer comes with a correct length, so it needs a check of its own.
TEST(DetailRules, SerialsAreTenDigitsOrUpperCaseLetters) {
    EXPECT_TRUE(IsValidSerial("0123456789", 10));
    EXPECT_TRUE(IsValidSerial("ZZZZZZZZZA", 10));
    EXPECT_FALSE(IsValidSerial("012345678a", 10));
    EXPECT_FALSE(IsValidSerial("012345678 ", 10));
    EXPECT_FALSE(IsValidSerial("012345678", 9));
    EXPECT_FALSE(IsValidSerial(nullptr, 10));
}

TEST(DetailRules, TipTopicsAreHexadecimalAfterTheirPrefixElseDecimal) {
    const struct {
        const wchar_t* text;
        int64_t topic;
    } cases[] = {{L"0x1A", 26},  {L"0X1a", 26}, {L"0x1G", 0},  {L"0x", 0},    {L"26", 26},
                 {L"-5", -5},    {L"", 0},      {L"12ab", 12}, {L"abc", 0},   {L"0xFFFFFFFFFFFFFFFFF", 0}};
    // The two forms treat bad characters differently. Decimal text gives the number up to the
    // first letter, so 12ab is 12, while one wrong digit after 0x makes the whole text 0. A
    // hexadecimal number too large for the result is also 0 and is not cut to fit.
    for (const auto& c : cases) EXPECT_EQ(TipHelpTopic(c.text), c.topic) << c.text;
}

TEST(DetailRules, PrintQueueRequestCarriesLengthsQuotedTextsAndTheWindow) {
    // The digit after each letter is the length of the text in quotes, so P1 gives /P2 and the
    // one-letter texts /D1 and /M1. The window handle is written in decimal. Empty texts keep
    // their lines with length 0, so the number of lines stays the same.
    EXPECT_EQ(PrintQueueRequest(L"P1", L"D", L"M", 1234),
              L"/P2 \"P1\"\n/D1 \"D\"\n/M1 \"M\"\n/HWND \"1234\"\n/SPL");
    EXPECT_EQ(PrintQueueRequest(L"", L"", L"", 0), L"/P0 \"\"\n/D0 \"\"\n/M0 \"\"\n/HWND \"0\"\n/SPL");
}

// In a Windows object name a backslash separates the namespace from the name, so a shared
// printer's path would not work as it is. Its two leading backslashes become two underscores,
// which follow the one that ends the prefix.
TEST(DetailRules, PopupMutexNamesReplaceEveryBackslash) {
    EXPECT_EQ(PopupMutexName(L"_BPM_APOP_MUTEX_", L"\\\\server\\queue"), L"_BPM_APOP_MUTEX___server_queue");
    EXPECT_EQ(PopupMutexName(L"SelWrongPrEvent_", L"KV470"), L"SelWrongPrEvent_KV470");
}

}  // namespace

namespace {

// The rows are tried in order and the first match wins, so a special case has to stand before the
// general one. Type 1 with code 0x101 closes by row 9 when it is up by request and becomes detail
// by row 10 otherwise; with the two swapped, row 9 could not be reached.
TEST(DialogCondition, TheFirstMatchingRowGivesTheNewType) {
    // The first three flags are opened by request, same status as before and help window.
    const DialogConditionFacts none{}, byRequest{true, false, false, false}, same{false, true, false, false},
        helpAndRequest{true, false, true, false};
    const struct {
        int32_t type;
        uint32_t code;
        DialogConditionFacts facts;
        int32_t row, newType;
        bool own;
        const char* why;
    } cases[] = {
        {2, 0x401, byRequest, 0, 4, true, "a detail window up by request whose jobs only wait hides"},
        {2, 0x401, none, 14, 2, false, "the same without the request stays detail"},
        {3, 0x401, byRequest, 1, 4, true, "progress, jobs waiting, by request"},
        {4, 0x401, none, 2, 4, true, "hidden stays hidden while jobs wait"},
        {4, 0x402, same, 3, 4, true, "the same status again stays hidden"},
        {4, 0x402, none, 4, 1, true, "a new status wanting a pop-up pops up"},
        {1, 0x402, none, 5, 1, true, "a pop-up stays"},
        {4, 0x102, none, 6, 4, true, "hidden and idle (pop-up wanted): its own row"},
        {4, 0x101, none, 7, 4, true, "hidden and idle: its own row (closes)"},
        {2, 0x101, helpAndRequest, 8, 4, false, "a help window keeps an idle window, hidden"},
        {1, 0x101, byRequest, 9, 0, false, "idle and up by request: closes"},
        {1, 0x101, none, 10, 2, false, "idle: detail"},
        {3, 0x102, none, 11, 2, false, "idle with a pop-up wanted: detail"},
        {2, 0x201, none, 12, 3, false, "printing: progress"},
        {2, 0x202, none, 13, 1, false, "printing with a pop-up wanted: pop-up"},
        {3, 0x402, none, 15, 2, false, "waiting with a pop-up wanted: detail"},
        {2, 0x301, none, -1, -1, false, "no row"},
    };
    // When no row matches, both the row and the new type are -1. That is not a window type, so the
    // caller must check for it before switching; type 0 by contrast is a real result and means
    // close.
    for (const auto& c : cases) {
        const DialogConditionResult r = LookUpDialogCondition(c.type, c.code, c.facts);
        EXPECT_EQ(r.row, c.row) << c.why;
        EXPECT_EQ(r.newType, c.newType) << c.why;
        EXPECT_EQ(r.ownTypeRow, c.own) << c.why;
    }
}

}  // namespace

namespace {

TEST(DialogCondition, APopUpCountsUnderTheCounterOfItsIcon) {
    const struct {
        int32_t icon, number, counter;
    } cases[] = {{9, 1, 4},    {11, 1, 3},   {12, 31, 5},  {12, 30, 2},  {13, 32, 5},  {13, 64, 5}, {13, 66, 5},
                 {13, 67, 8},  {13, 99, 5},  {13, 101, 5}, {13, 102, 8}, {15, 1, 6},   {16, 1, 7},  {1, 1, 9}};
    // For icons 12 and 13 the number decides as well: 12 counts under 5 with number 31 but under 2
    // with 30, and 13 under 5 except for numbers such as 67 and 102, which go to 8. An icon
    // without a counter of its own falls to 9.
    for (const auto& c : cases) EXPECT_EQ(PopupUsageCounter(c.icon, c.number), c.counter) << c.icon << " " << c.number;
}

}  // namespace

namespace {

// Result 2 is a stop, but what it does depends on the reason. The cartridge check stops printing
// and keeps the wait, black-print mode stops printing and clears it, and other alerts mark the
// record as not started. In each row the next wait is taken exactly when this one is cleared and
// printing is not stopped, so a job never moves on past a stop.
TEST(JobAlertResults, EachAlertsResultSaysWhetherTheWaitIsClearedAndTheNextTaken) {
    const struct {
        uint32_t reason;
        intptr_t result;
        bool ex, clear, stop, notStarted, next;
        const char* why;
    } cases[] = {
        {0x1, 1, true, true, false, false, true, "the cartridge check lets the job go on: ex, cleared, next"},
        {0x1, 2, false, false, true, false, false, "the cartridge check stops: Stop printing, the wait stays"},
        {0x1, 16, false, true, false, false, true, "another end of the cartridge check: cleared, next"},
        {0x80000, 2, false, true, true, false, false, "black-print mode stopped: cleared and Stop printing"},
        {0x100000, 2, false, true, true, false, false, "black-print mode (plain) stopped: cleared and Stop printing"},
        {0x100000, 1, false, true, false, false, true, "black-print mode accepted: cleared, next"},
        {0x100, 2, false, false, false, true, false, "a stopped alert: record not started, the wait stays"},
        {0x4, 2, false, false, false, true, false, "the two-sided notice cancelled leaves the wait pending"},
        {0x8, 1, false, true, false, false, true, "ink set over: cleared, next"},
        {0x40000, 3, false, true, false, false, true, "an alert's own result: cleared, next"},
        {0x20, 1, false, true, false, false, true, "a wait without an alert counts as handled"},
        {0x20, 2, false, true, false, false, true, "a wait without an alert is never stopped"},
    };
    for (const auto& c : cases) {
        const WaitResultStep s = WaitResultStepOf(c.reason, c.result);
        EXPECT_EQ(s.queueEx, c.ex) << c.why;
        EXPECT_EQ(s.clearReason, c.clear) << c.why;
        EXPECT_EQ(s.stopPrinting, c.stop) << c.why;
        EXPECT_EQ(s.markNotStarted, c.notStarted) << c.why;
        EXPECT_EQ(s.next, c.next) << c.why;
    }
}

TEST(JobAlertResults, TheWatchingAlertsAreGivenPrinterAndModel) {
    const struct {
        uint32_t reason;
        JobAlert alert;
        bool printerAndModel;
    } cases[] = {{0x2, JobAlert::MediaCheck, false}, {0x8, JobAlert::InkSet, true},     {0x10, JobAlert::RollPaper, false},
                 {0x200, JobAlert::Photo, false},    {0x4000, JobAlert::CdDvdTray, true}, {0x8000, JobAlert::AsfTray, true},
                 {0x10000, JobAlert::Power, true},   {0x40000, JobAlert::ReelWait, false}, {0x2000, JobAlert::None, false},
                 {0x3, JobAlert::None, false}};
    // JobAlertOf expects a single reason bit. 0x3 combines two bits and gives None, so a caller
    // holding several reasons has to take them apart first.
    for (const auto& c : cases) {
        EXPECT_EQ(JobAlertOf(c.reason), c.alert) << std::hex << c.reason;
        EXPECT_EQ(JobAlertTakesPrinterAndModel(JobAlertOf(c.reason)), c.printerAndModel) << std::hex << c.reason;
    }
}

}  // namespace

namespace {

// The high half of a warning byte is 1 for low ink and the low half is the ink, so 0x12 means ink
// 2. E stands for ink end, L for low, and LH for a remain that has come down to half of the stored
// low remain or less.
TEST(InkMonitorPopups, InkEndThenEachLowWarningInOrder) {
    using Popups = std::vector<std::pair<std::wstring, int>>;
    // Twelve inks make the ink count no obstacle, so that 0x1A, ink 10, is left out by the limit
    // of ten alone, while 0x19, ink 9, still gets its pop-up.
    const std::vector<uint8_t> remains12(12, 30);
    const struct {
        uint8_t error;
        std::vector<uint8_t> warnings, remains;
        std::vector<int64_t> low;
        int inks;
        Popups expected;
        const char* why;
    } cases[] = {
        {5, {}, {0, 40, 0, 7}, {}, 4, {{L"E", 0}, {L"E", 2}}, "ink end: every empty ink"},
        {4, {}, {0, 40, 0, 7}, {}, 4, {}, "another error: no ink-end pop-up"},
        {255, {0x12, 0x10}, {9, 40, 12, 7}, {-1, -1, -1, -1}, 4, {{L"L", 2}, {L"L", 0}}, "warnings in their order, none stored"},
        {255, {0x11}, {9, 10, 12, 7}, {-1, 20, -1, -1}, 4, {{L"LH", 1}}, "half the stored low remain reached"},
        {255, {0x11}, {9, 11, 12, 7}, {-1, 21, -1, -1}, 4, {{L"L", 1}}, "half the stored low remain not reached"},
        {255, {0x11}, {9, 11, 12, 7}, {-1, 23, -1, -1}, 4, {{L"LH", 1}}, "integer halving: 23 gives 11"},
        {255, {0x13}, {9, 11, 12, 7}, {}, 3, {}, "a warning of an ink beyond the ink count"},
        {255, {0x1A, 0x19}, remains12, {}, 12, {{L"L", 9}}, "only the first ten inks have a low-ink warning"},
        {5, {0x10}, {0}, {-1}, 1, {{L"E", 0}, {L"L", 0}}, "ink end first, then the warning"},
    };
    for (const auto& c : cases) {
        Popups got;
        // A stored remain of -1, like an empty list, means that none was stored, and the warning
        // is then a plain L. Otherwise the half is cut to a whole number: 21 gives 10, which a
        // remain of 11 has not reached, and 23 gives 11, which it has.
        for (const InkMonitorPopup& p : InkMonitorPopups(c.error, c.warnings, c.remains, c.low, c.inks))
            got.emplace_back(p.kind, p.ink);
        EXPECT_EQ(got, c.expected) << c.why;
    }
    // The codes are not one closed range: 252 lies between them and is not a code, so a comparison
    // with a lower limit alone would be wrong.
    for (int r : {251, 253, 254, 255}) EXPECT_TRUE(InkRemainIsCode(static_cast<uint8_t>(r))) << r;
    for (int r : {0, 100, 250, 252}) EXPECT_FALSE(InkRemainIsCode(static_cast<uint8_t>(r))) << r;
}

TEST(ExclusivePopups, TheStatusChoosesWhichInkBitsNameTheInks) {
    // Four bits per slot: bit 4i the black-print mode's, bit 4i+2 the initial fill's.
    const struct {
        int32_t status;
        uint64_t bits;
        int inks;
        std::vector<int> slots;
        const char* why;
    } cases[] = {
        {118, 0x1, 6, {0}, "black print: bit 0 names slot 0"},
        {118, 0x100010, 6, {1, 5}, "bits 4 and 20"},
        {118, 0x444444, 6, {}, "the initial fill's bits name nothing for 118"},
        {119, 0x444444, 6, {0, 1, 2, 3, 4, 5}, "initial fill: every slot"},
        {119, 0x111111, 6, {}, "the black-print bits name nothing for 119"},
        {119, 0x400400, 4, {2}, "slots at or past the ink count are left out"},
        {118, 0x1000000, 8, {}, "at most six slots"},
        {110, 0xFFFFFF, 6, {}, "another status names no ink"},
        {118, 0x1, 0, {}, "no inks"},
    };
    // A slot is the bit number divided by four. 0x100010 has bits 4 and 20 and names slots 1 and
    // 5. 0x400400 has bits 10 and 22, slots 2 and 5, of which the second is dropped with four
    // inks. Bit 24 would be slot 6, beyond the limit of six slots even when eight inks are
    // reported.
    for (const auto& c : cases) EXPECT_EQ(ExclusivePopupInkSlots(c.status, c.bits, c.inks), c.slots) << c.why;
}

}  // namespace

namespace {

// A cartridge counts as replaced when its remain is higher than at the last look, since ink does
// not come back by itself. Codes such as 250 are kept out of that comparison, or they would look
// like a refill, but they still take part in the minimum.
TEST(InkOrderCheck, AReplacedCartridgeAndTheSmallestRemainOfTheCheckedInks) {
    const struct {
        std::vector<uint8_t> remains;
        std::vector<uint32_t> last;
        uint8_t printerStatus;
        bool any, replaced;
        uint32_t minRemain;
    } cases[] = {
        {{40, 30, 20}, {40, 30, 20}, 0, true, false, 20},   // nothing changed
        {{40, 35, 20}, {40, 30, 20}, 0, true, true, 20},    // the second ink rose: replaced
        {{250, 251, 254}, {0, 0, 0}, 0, true, false, 250},  // codes never count, but take part in the smallest
        {{253, 60}, {0, 60}, 0, true, false, 60},           // 253 passed over unless status 4
        {{253, 60}, {0, 60}, 4, true, true, 60},            // ... where it counts (253 > 0)
        {{0, 100}, {0, 0}, 0, true, true, 0},               // without ordering (last 0) any remain is a rise
        {{}, {}, 0, false, false, 0},                       // no inks: nothing to check
        {{50, 10}, {50}, 0, true, false, 50},               // only the inks of both lists
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // The scan stops at the shorter list: with remains 50 and 10 but one earlier value, the 10
        // is not seen and the minimum stays 50. When nothing was checked, any is false and the
        // minimum of 0 must not be read as an empty ink.
        const InkOrderScan scan = ScanInkOrder(c.remains, c.last, c.printerStatus);
        EXPECT_EQ(scan.any, c.any) << i;
        EXPECT_EQ(scan.replaced, c.replaced) << i;
        EXPECT_EQ(scan.minRemain, c.minRemain) << i;
    }
}

TEST(InkOrderCheck, TheLevelsAfterAReplacementAndThePopUpsLevel) {
    const uint32_t defaults[4] = {20, 10, 5, 0}, other[4] = {30, 15, 8, 2};
    const struct {
        const uint32_t* lines;
        uint32_t minRemain;
        uint32_t afterReplace;
    } levels[] = {{defaults, 100, 20}, {defaults, 20, 20}, {defaults, 19, 10}, {defaults, 10, 10}, {defaults, 9, 5},
                  {defaults, 5, 5},    {defaults, 4, 0},   {defaults, 0, 0},   {other, 1, 2},      {other, 2, 2}};
    // The result is the first line, from the highest down, that the remain still reaches: 19
    // misses 20 and gives 10. Below the last line that line is used anyway, so 1 gives 2 with the
    // second set of lines.
    for (const auto& c : levels) EXPECT_EQ(InkOrderLevelAfterReplace(c.lines, c.minRemain), c.afterReplace) << c.minRemain;

    constexpr uint32_t kNone = 0xFFFFFFFF;
    const struct {
        const uint32_t* lines;
        uint32_t minRemain, minOrderLevel;
        bool wanted;
        uint32_t level;
    } popups[] = {
        {defaults, 0, 0, true, 0},        // an empty ink always
        {defaults, 15, 20, true, 20},     // below the stored level: the first line it is below (third first)
        {defaults, 7, 10, true, 10},
        {defaults, 3, 5, true, 5},
        {defaults, 10, 10, false, 0},     // at the stored level: not due
        {defaults, 30, 20, false, 0},
        {defaults, 50, kNone, true, 0},   // no stored level lies above every remain
        {other, 2, 5, true, 2},           // equal to the last line
        {other, 1, 5, true, 8},
    };
    // A pop-up is due when the remain is below the stored level, or 0. Equality with the last line
    // is looked at first, which is why 2 gives 2 although it is also below 8. After that the lines
    // are tried from the third to the first: 7 is not below 5 but is below 10. A remain below none
    // of them gives level 0.
    for (const auto& c : popups) {
        const InkOrderPopup p = InkOrderPopupOf(c.lines, c.minRemain, c.minOrderLevel);
        EXPECT_EQ(p.wanted, c.wanted) << c.minRemain << " " << c.minOrderLevel;
        EXPECT_EQ(p.level, c.level) << c.minRemain << " " << c.minOrderLevel;
    }
}

TEST(DetailRules, TheMaintenanceBoxOrderAfterAJobDependsOnTheStatusTheBoxesAndTheCountry) {
    const struct {
        uint8_t boxes, error;
        std::vector<uint8_t> warnings;
        bool room;
    } boxes[] = {
        {0, 0xFF, {}, false},          // no box reported (or no reply at all)
        {1, 0xFF, {0x20}, false},      // the only box near its end
        {2, 0xFF, {0x20}, true},       // the second takes the waste ink
        {2, 0xFF, {0x22}, true},
        {2, 0xFF, {0x20, 0x22}, false},  // both near their end
        {2, 0x10, {}, false},          // box 1 full
        {2, 0x2E, {}, false},          // box 2 full
        {2, 0xFF, {}, true},
    };
    // An error of 0xFF means none. One box with room is enough, so with two boxes a single warning
    // still leaves true; a full box reported as an error gives false even without a warning. No
    // box reported also gives false, so a lost reply never counts as room.
    for (const auto& c : boxes)
        EXPECT_EQ(MaintenanceBoxHasRoom(c.boxes, c.error, c.warnings), c.room) << int(c.boxes) << " " << int(c.error);

    const struct {
        int32_t status;
        bool room;
        int32_t country;
        bool order, unlessDisabled, setDisabled, clearDisabled;
    } steps[] = {
        {32, false, 0, true, true, false, false},   // box full: order unless switched off
        {32, true, 1, true, true, false, false},    // whatever the other box and the country
        {31, false, 0, true, true, false, false},   // near its end, no other box with room
        {31, false, 1, true, false, true, false},   // country 1: order once, then off
        {31, true, 0, false, false, false, true},   // the other box takes the waste ink: as at rest
        {31, true, 1, false, false, false, true},
        {1, false, 0, false, false, false, true},   // any other status switches it on again
        {0, false, 1, false, false, false, true},
        {14, false, 0, false, false, false, false}, // these leave it as it is
        {21, false, 0, false, false, false, false},
        {22, false, 0, false, false, false, false},
        {111, false, 0, false, false, false, false},
    };
    // The switch-off flag outlives a single job, which is why setting and clearing it are results
    // of their own, never both at once. Ordering either respects the flag through unlessDisabled
    // or, for country 1 near the end, sets it so that the order is not repeated. Statuses 14, 21,
    // 22 and 111 touch nothing, so they do not start the ordering over.
    for (const auto& c : steps) {
        const MainteOrderStep step = MainteOrderStepOf(c.status, c.room, c.country);
        EXPECT_EQ(step.order, c.order) << c.status << " " << c.room << " " << c.country;
        EXPECT_EQ(step.unlessDisabled, c.unlessDisabled) << c.status << " " << c.room << " " << c.country;
        EXPECT_EQ(step.setDisabled, c.setDisabled) << c.status << " " << c.room << " " << c.country;
        EXPECT_EQ(step.clearDisabled, c.clearDisabled) << c.status << " " << c.room << " " << c.country;
    }
}

}  // namespace
