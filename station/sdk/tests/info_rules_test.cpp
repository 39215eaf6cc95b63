// The printer-information rules: paper width classes, ink and tank values, energy-saving codes,
// the adjustment checks and the media-table and ink-chip records.
#include "station/sdk/QRMPrinterInfoRules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares the rule functions with literal expected values, using only records filled in memory,
// so no printer is involved. Mappings are tried on both sides of their limits and energy-saving
// codes in both directions. The record tests choose their bytes so that a wrong offset or byte
// order shows up as a wrong value. Each test has its own data and can run alone.
TEST(InfoRules, PaperWidthClasses) {
    struct Row {
        int32_t width;
        int32_t mm;
    };
    // Classes change between neighbouring widths: 1622 still gives 102, 1623 gives 127. From 3026
    // to 15840 the expected values match width / 360 * 25.4, rounded: 8640 / 360 = 24 inches,
    // 609.6 mm, so 610. One step past the end falls back to 210, while 0 gives 0 and a negative
    // width gives the smallest class.
    for (const Row& r : {Row{0, 0}, Row{1, 102}, Row{1622, 102}, Row{1623, 127}, Row{1976, 127}, Row{1977, 152},
                         Row{2515, 152}, Row{2516, 203}, Row{2926, 203}, Row{2927, 210}, Row{3025, 210},
                         // Wider rolls by their own width: 24, 36 and 44 in; beyond 44 in no roll.
                         Row{3026, 214}, Row{8640, 610}, Row{12960, 914}, Row{15840, 1118}, Row{15841, 210},
                         Row{-1, 102}}) {
        EXPECT_EQ(qrminfo::PaperWidthMillimetres(r.width), r.mm) << r.width;
    }
}

TEST(InfoRules, InkAndTankValuesOnlyWithoutAStateLetter) {
    QRMPrinterStatusRecord s{};
    for (int i = 0; i < 6; ++i) s.ink[i].rawValue = 10 * (i + 1);
    s.ink[3].state = 2;  // "w"
    s.tankRawValue = 33;
    const QRMInkInfo ink = qrminfo::InkRemaining(s);
    // The result has eight places for six inks, so the last two stay -1. Slot 3 is -1 although its
    // raw value is 40, because its state is not 0.
    const int32_t expected[8] = {10, 20, 30, -1, 50, 60, -1, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ink.InkRemainingAmount[i], expected[i]) << i;
    EXPECT_EQ(qrminfo::MaintenanceTank(s), 33);
    // The raw value 33 is still in the record; the state alone turns the answer into -1.
    s.tankState = 4;
    EXPECT_EQ(qrminfo::MaintenanceTank(s), -1);
}

TEST(InfoRules, EnergySavingBothWays) {
    // Indexed by the energy-saving value. Values 0 and 1 share sleep time 1, so the way back
    // cannot tell them apart and yields 1.
    const uint32_t sleepTimes[7] = {1, 1, 2, 3, 6, 12, 24};
    for (uint32_t value = 0; value <= 6; ++value) {
        uint32_t sleepTime = 0, back = 0;
        EXPECT_TRUE(qrminfo::SleepTimeOfEnergySaving(value, &sleepTime));
        EXPECT_EQ(sleepTime, sleepTimes[value]);
        EXPECT_TRUE(qrminfo::EnergySavingOfSleepTime(sleepTime, &back));
        EXPECT_EQ(back, value == 0 ? 1u : value);
    }
    uint32_t out = 0;
    EXPECT_FALSE(qrminfo::SleepTimeOfEnergySaving(7, &out));
    // A refused value still writes 3 to the output, which was 0 before, so callers have to look at
    // the return value to notice the refusal.
    EXPECT_EQ(out, 3u);
    EXPECT_FALSE(qrminfo::EnergySavingOfSleepTime(15, &out));
    EXPECT_EQ(out, 3u);
}

TEST(InfoRules, AdjustmentChecks) {
    for (int32_t gap = -8; gap <= 8; ++gap) {
        EXPECT_EQ(qrminfo::IsValidGap(gap), gap >= -6 && gap <= 6 && gap % 2 == 0) << gap;
    }
    for (int32_t pf : {-16, -4, -3, -1, 0, 1, 3, 4, 16}) EXPECT_TRUE(qrminfo::IsValidPaperFeed(pf)) << pf;
    // Being within -16 to 16 is not enough: 3, 4 and 16 pass, but the odd values from 5 to 15 do
    // not. The negative values tried follow the same pattern.
    for (int32_t pf : {-17, -15, -7, -5, 5, 7, 9, 11, 13, 15, 17}) EXPECT_FALSE(qrminfo::IsValidPaperFeed(pf)) << pf;
    // 255 is accepted apart from the range 0 to 6; its neighbours 254 and 256 are not.
    for (int32_t w : {0, 6, 255}) EXPECT_TRUE(qrminfo::IsValidPaperWidthClass(w));
    for (int32_t w : {-1, 7, 254, 256}) EXPECT_FALSE(qrminfo::IsValidPaperWidthClass(w));
}

TEST(InfoRules, MediaTableRecordRoundTrips) {
    uint8_t bytes[112];
    // Every byte differs and tells its own position: offset 100 holds 0x10 + 100 = 0x74.
    // Multi-byte fields are little-endian, so offsets 8 and 9 (0x18, 0x19) read as 0x1918.
    for (int i = 0; i < 112; ++i) bytes[i] = static_cast<uint8_t>(0x10 + i);
    QRMMediaTableInfo entry{};
    qrminfo::MediaTableFromPrinter(7, bytes, entry);
    EXPECT_EQ(entry.Index, 7);
    EXPECT_EQ(entry.A, 0x10);                  // record byte 1
    EXPECT_EQ(entry.C, 0x1918);                // bytes 9, 10
    EXPECT_EQ(entry.F, bytes[38]);             // byte 39
    EXPECT_EQ(entry.K[3][6], bytes[100]);      // byte 101
    EXPECT_EQ(entry.P, 0x7F7E7D7Cu);           // bytes 109-112
    // One byte longer than the record read from the printer, because the index goes in front of
    // the 112 data bytes.
    uint8_t back[113];
    qrminfo::MediaTableToPrinter(entry, back);
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(0, std::memcmp(back + 1, bytes, 112));
}

TEST(InfoRules, InkChipRecordIsWidened) {
    uint8_t bytes[216] = {};
    bytes[0] = 1;
    // The marks sit on the edges of the groups: offset 99 is the top byte of the 25th 32-bit
    // value, and offset 195 that of the 12th 64-bit value (100 + 12 * 8 - 1). The flags from 196
    // to 215 are single bytes.
    bytes[99] = 0x80;
    bytes[100] = 0x11;
    bytes[195] = 0x22;
    bytes[196] = 5;
    bytes[215] = 9;
    QRMCSICInfo info{};
    // The slot is not part of the printer's bytes, so the conversion must leave it as the caller
    // set it.
    info.Slot = 3;
    qrminfo::CsicFromPrinter(bytes, info);
    EXPECT_EQ(info.Slot, 3u);
    EXPECT_EQ(info.Value[0], 1u);
    EXPECT_EQ(info.Value[24], 0x80000000u);
    EXPECT_EQ(info.Value64[0], 0x11u);
    EXPECT_EQ(info.Value64[11], 0x2200000000000000ull);
    EXPECT_EQ(info.Flag[0], 5u);
    EXPECT_EQ(info.Flag[19], 9u);
}

}  // namespace
