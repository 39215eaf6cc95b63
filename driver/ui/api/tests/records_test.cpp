// The settings API's records: the slot of each item, and the conversions between the wide and
// ANSI forms of the settings, range and printer-type records, byte for byte.
#include "driver/ui/api/YotRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace kv::driverui;

namespace {

// Checks the record conversions by filling a source with a position-dependent byte pattern,
// converting it and comparing raw bytes at fixed offsets. Destinations that must end up partly
// zero start as 0xEE, so a byte the conversion skips shows as a failure. The pattern adds i >> 8
// because i * 7 repeats modulo 256 every 256 bytes; without it, data taken from 256 bytes away
// would still match. Pattern bytes also land in counts and pointers, so the tests set those before
// converting.
template <class T>
std::unique_ptr<T> Patterned(std::uint8_t seed)
{
    auto record = std::make_unique<T>();
    auto* bytes = reinterpret_cast<std::uint8_t*>(record.get());
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return record;
}

// The view covers reserved bytes and padding too, and stays valid only while the record lives.
template <class T>
const std::uint8_t* Bytes(const T& record)
{
    return reinterpret_cast<const std::uint8_t*>(&record);
}

}  // namespace

TEST(YotRecords, EveryItemHasItsSlotAndItem18None)
{
    // Slots do not follow item numbers: item 3 sits at 600 / 60 = slot 10, after item 10, and item
    // 19 at 1080 is slot 18. No listed item lands on slot 17, at 1020.
    const struct {
        std::int32_t item;
        int offset;  // in the wide record; -1 none
    } table[] = {{1, 0},    {4, 60},   {5, 120},  {2, 180},  {6, 240},  {7, 300},  {8, 360},  {9, 420},
                 {10, 480}, {11, 540}, {3, 600},  {13, 660}, {14, 720}, {15, 780}, {16, 840}, {17, 900},
                 {12, 960}, {19, 1080}, {18, -1}, {0, -1},   {-1, -1},  {22, -1},  {50, -1},  {230, -1}};
    for (const auto& row : table) {
        const int slot = YotSettingsSlot(row.item);
        // Any negative slot counts as none, so the exact negative value is left open.
        EXPECT_EQ(slot < 0 ? -1 : static_cast<int>(offsetof(YotSettingsW, stItem) + slot * sizeof(YotItem)), row.offset)
            << "item " << row.item;
    }
}

TEST(YotRecords, SettingsWideToAnsiAndBackKeepTheFirstFortyBytesOfEachSlot)
{
    const auto wide = Patterned<YotSettingsW>(3);
    auto ansi = std::make_unique<YotSettingsA>();
    std::memset(ansi.get(), 0xEE, sizeof(*ansi));
    SettingsToAnsi(*wide, *ansi);
    // An ANSI slot is 40 bytes and a wide one 60, so slot 3 goes from wide bytes 180 to 219 into
    // ANSI bytes 120 to 159.
    for (int k = 0; k < YOT_SETTINGS_SLOTS; ++k)
        EXPECT_EQ(std::memcmp(Bytes(*ansi) + 40 * k, Bytes(*wide) + 60 * k, 40), 0) << "slot " << k;
    // The 19 slots end at 19 * 40 = 760; the rest must be cleared by the conversion itself.
    for (std::size_t i = 760; i < sizeof(YotSettingsA); ++i) ASSERT_EQ(Bytes(*ansi)[i], 0) << "byte " << i;

    auto back = std::make_unique<YotSettingsW>();
    std::memset(back.get(), 0xEE, sizeof(*back));
    SettingsFromAnsi(*ansi, *back);
    for (std::size_t i = 0; i < sizeof(YotSettingsW); ++i) {
        // Wide byte 99 is offset 39 of slot 1 and survives; byte 100 is offset 40, has no ANSI
        // place and comes back zero. From 19 * 60 = 1140 on, all is zero.
        const bool kept = i < 1140 && i % 60 < 40;
        ASSERT_EQ(Bytes(*back)[i], kept ? Bytes(*wide)[i] : 0) << "byte " << i;
    }
    EXPECT_EQ(back->stItem[3].stPaperSize.lHeight, wide->stItem[3].stPaperSize.lHeight) << "item 2's paper size";
    EXPECT_EQ(back->stItem[3].stPaperSize.lWidth, wide->stItem[3].stPaperSize.lWidth);
}

TEST(YotRecords, AnAnsiSettingsTailIsNeverRead)
{
    const auto zeroTail = Patterned<YotSettingsA>(9);
    std::memset(zeroTail->reserved, 0, sizeof(zeroTail->reserved));
    // A copy taken after the clearing, so the two sources differ in the reserved tail alone.
    auto dirtyTail = std::make_unique<YotSettingsA>(*zeroTail);
    std::memset(dirtyTail->reserved, 0x5A, sizeof(dirtyTail->reserved));
    auto a = std::make_unique<YotSettingsW>();
    auto b = std::make_unique<YotSettingsW>();
    SettingsFromAnsi(*zeroTail, *a);
    SettingsFromAnsi(*dirtyTail, *b);
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(YotSettingsW)), 0);
}

TEST(YotRecords, RangeToAnsiCopiesHeadersAndCountedEntriesOnly)
{
    auto wide = Patterned<YotRangeW>(1);
    // Counts: a full paper list, an empty media list, item 19 with both entries, a count over
    // the capacity (colour modes), a negative one (qualities).
    wide->stItem2Header.lDataCount = YOT_RANGE_PAPERS;
    wide->stItem9Header.lDataCount = 0;
    wide->stItem19Header.lDataCount = 2;
    wide->stItem8Header.lDataCount = 1000;
    wide->stItem10Header.lDataCount = -4;
    // These nine counts still hold pattern bytes; a count of 1 makes the number of entries to
    // convert known.
    for (auto* header : {&wide->stItem1Header, &wide->stItem4Header, &wide->stItem5Header, &wide->stItem11Header,
                         &wide->stItem13Header, &wide->stItem14Header, &wide->stItem16Header, &wide->stItem17Header,
                         &wide->stItem12Header})
        header->lDataCount = 1;
    auto ansi = std::make_unique<YotRangeA>();
    std::memset(ansi.get(), 0xEE, sizeof(*ansi));
    RangeToAnsi(*wide, *ansi);

    const auto* a = Bytes(*ansi);
    const auto* w = Bytes(*wide);
    // Item 2: header, then 200 entries of 28 bytes fill 1904 to 7503; item 8's header follows.
    EXPECT_EQ(std::memcmp(a + 1876, w + 3216, 28), 0);
    // An ANSI entry is the first 28 bytes of a 48-byte wide one. The last, i = 199, ends at ANSI
    // byte 7503 and wide byte 12863, right before item 8's header.
    for (int i = 0; i < YOT_RANGE_PAPERS; ++i) ASSERT_EQ(std::memcmp(a + 1904 + 28 * i, w + 3264 + 48 * i, 28), 0) << i;
    EXPECT_EQ(std::memcmp(a + 7504, w + 12864, 28), 0);
    EXPECT_EQ(ansi->stItem8Header.lDataCount, 1000) << "the header is copied as it stands";
    // The count of 1000 must be cut to the list's capacity when entries are copied, or they would
    // run into item 9's header at 7616.
    for (int i = 0; i < YOT_RANGE_COLORS; ++i) EXPECT_EQ(ansi->stItem8[i].lValue, wide->stItem8[i].lValue);
    // An empty list: the header with count 0, every ANSI entry zero.
    EXPECT_EQ(ansi->stItem9Header.lDataCount, 0);
    for (std::size_t i = 7644; i < 8484; ++i) ASSERT_EQ(a[i], 0) << "byte " << i;
    for (std::size_t i = 8512; i < 8792; ++i) ASSERT_EQ(a[i], 0) << "negative count, byte " << i;
    // One counted entry: the second one of the source list stays zero.
    EXPECT_EQ(std::memcmp(a + 28, w + 48, 28), 0);
    // Item 1's header takes ANSI bytes 0 to 27 and its first entry 28 to 55, so the second starts
    // at 56.
    for (std::size_t i = 56; i < 84; ++i) ASSERT_EQ(a[i], 0);
    // Limits unchanged; item 19 keeps value and enable, loses the reserved bytes.
    EXPECT_EQ(std::memcmp(&ansi->stLimits, &wide->stLimits, sizeof(YotRangeLimits)), 0);
    // Item 19's header is 16 bytes in both forms, unlike the other lists' headers.
    EXPECT_EQ(std::memcmp(a + 10096, w + 17296, 16), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ansi->stItem19[i].lValue, wide->stItem19[i].lValue);
        EXPECT_EQ(ansi->stItem19[i].lEnable, wide->stItem19[i].lEnable);
        // The first eight reserved bytes of each entry are carried over as well.
        EXPECT_EQ(std::memcmp(ansi->stItem19[i].reserved, wide->stItem19[i].reserved, 8), 0);
    }
    // Item 19 ends at 10096 + 16 + 2 * 16 = 10144.
    for (std::size_t i = 10144; i < sizeof(YotRangeA); ++i) ASSERT_EQ(a[i], 0) << "tail byte " << i;
}

TEST(YotRecords, TheAnsiPrinterTypeTakesTheFieldsAndItsOwnTable)
{
    auto wide = Patterned<YOT_PRINTERTYPEW>(5);
    YotFunctionTable wideTable{}, ansiTable{};
    // Replaces the pattern bytes in the pointer; the conversion must hand out the ANSI table
    // instead of this one.
    wide->YOT_EXFUNCPTR_PRINTERSPECIFIES = &wideTable;
    YOT_PRINTERTYPE ansi;
    std::memset(&ansi, 0xEE, sizeof(ansi));
    PrinterTypeToAnsi(*wide, &ansiTable, ansi);
    EXPECT_EQ(std::memcmp(&ansi, wide.get(), 28), 0) << "the seven numbers before the pointer";
    EXPECT_EQ(ansi.YOT_EXFUNCPTR_PRINTERSPECIFIES, &ansiTable);
    EXPECT_EQ(std::memcmp(&ansi.lHeaderFlag, &wide->lHeaderFlag, 16), 0);
    EXPECT_EQ(ansi.m_dwExtFunctions, wide->m_dwExtFunctions);
    EXPECT_EQ(ansi.lReserved124, wide->lReserved236);
    for (std::uint8_t b : ansi.zero1) ASSERT_EQ(b, 0);
    for (std::uint8_t b : ansi.zero2) ASSERT_EQ(b, 0);
    // The record still holds &ansiTable from the first call, so the conversion has to store null
    // itself, even though a table is passed in.
    wide->YOT_EXFUNCPTR_PRINTERSPECIFIES = nullptr;
    PrinterTypeToAnsi(*wide, &ansiTable, ansi);
    EXPECT_EQ(ansi.YOT_EXFUNCPTR_PRINTERSPECIFIES, nullptr) << "no table granted";
}
