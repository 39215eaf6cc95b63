// The maintenance tool's rules in plain C++: the command line, the history rows and file, and
// the printer-information range record.
#include "station/maintenance/MainteHistory.h"
#include "station/maintenance/WrenmoorCommandLine.h"
#include "station/maintenance/YotItemList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>

namespace {

// Feeds the maintenance tool's plain functions with literal tables and hand-built byte buffers and
// compares what comes back, so no dialog, driver or printer is involved. HistoryBlock and
// RangeRecord build the raw buffers that the history and range readers parse, using the same size
// and offset constants as those readers. Each test builds its own input and shares no changing
// state with the others, so they may run in any order. Many cases sit on both sides of a limit: a
// count, a buffer's end, a threshold or a rounding step.
struct CommandCase {
    std::vector<std::wstring> args;
    std::wstring printer;
    // The expected codes: date is 0 for MDY, 1 for DMY, 2 for YMD and 3 when no order was
    // accepted; unit is 0 for meter, 1 for inch and 2 when none was given.
    int32_t lcid, date, unit;
};

TEST(WrenmoorCommandLine, OptionsAreCaseBlindTakeTheNextArgumentAndTheLaterWins)
{
    // An option takes the next argument even if that looks like an option itself: in "junk /P /L
    // /U inch" the printer becomes "/L", the language stays 0, and reading goes on at /U, which
    // gives unit 1. An unknown option such as /X takes nothing, so the /U after it still counts.
    const CommandCase cases[] = {
        {{}, L"", 0, 3, 2},
        {{L"/p", L"KV470 Printer"}, L"KV470 Printer", 0, 3, 2},
        {{L"/P", L"Mixed Case q"}, L"Mixed Case q", 0, 3, 2},
        {{L"/u", L"inch"}, L"", 0, 3, 1},
        {{L"/U", L"Meter"}, L"", 0, 3, 0},
        {{L"/U"}, L"", 0, 3, 2},                               // last argument: no value, ignored
        {{L"/u", L"inch", L"/U"}, L"", 0, 3, 1},
        {{L"/d", L"ymd"}, L"", 0, 2, 2},
        {{L"/D", L"MDY"}, L"", 0, 0, 2},
        {{L"/D", L"dmy"}, L"", 0, 1, 2},
        {{L"/D", L"DMY", L"/D", L"XYZ"}, L"", 0, 1, 2},        // an unknown order keeps the value
        {{L"/D", L"DMY", L"/d", L"YMD"}, L"", 0, 2, 2},        // later wins
        {{L"/L", L"411"}, L"", 0x411, 3, 2},                   // hexadecimal
        {{L"/l", L"0x409"}, L"", 0x409, 3, 2},
        {{L"/L", L"zz"}, L"", 0, 3, 2},
        {{L"/P", L"A", L"/P", L"B"}, L"B", 0, 3, 2},
        {{L"junk", L"/P", L"/L", L"/U", L"inch"}, L"/L", 0, 3, 1},  // an option's value is consumed
        {{L"/X", L"/U", L"inch"}, L"", 0, 3, 1},
    };
    for (const CommandCase& c : cases) {
        // A new value set for every case: the parser leaves a field alone when its option is
        // absent or refused, so a shared one would carry the previous case's printer or unit
        // along. The empty first case thereby checks the defaults.
        WrenmoorStartValues v;
        ParseWrenmoorCommandLine(c.args, v);
        std::wstring line;
        for (const auto& a : c.args) line += a + L" ";
        // Copying wide characters into a narrow string one by one works because the arguments in
        // the table are all ASCII.
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        EXPECT_EQ(v.PrinterName, c.printer);
        EXPECT_EQ(v.LCID, c.lcid);
        EXPECT_EQ(v.DateFormat, c.date);
        EXPECT_EQ(v.MeasureUnit, c.unit);
    }
}

TEST(MainteHistory, RowsOfAnEntryInTheThreeDateOrders)
{
    // Code 0x012B, 5 March 2015, 09:07.
    const uint8_t entry[8] = {0x2B, 0x01, 0x00, 15, 3, 5, 9, 7};
    // Order 7 is not a known order and falls back to the year-first form of order 2.
    const struct { int order; const wchar_t* expected; } orders[] = {
        {1, L"05/03/2015 09:07"}, {0, L"03/05/2015 09:07"}, {2, L"2015/03/05 09:07"}, {7, L"2015/03/05 09:07"}};
    for (const auto& o : orders) {
        ErrorHistoryRow row;
        // The code is stored low byte first (0x2B, 0x01 gives 012B) and byte 3 counts years from
        // 2000. Byte 2 is zero here and the entry is still converted: the check for an empty entry
        // belongs to HistoryRowsOfBlock.
        ConvertHistoryData(12, entry, o.order, row);
        EXPECT_EQ(row.DateTime, o.expected) << o.order;
        EXPECT_EQ(row.No, L"12");
        EXPECT_EQ(row.Code, L"012B");
    }
    // The highest value of each field: year 99 stays in this century as 2099.
    const uint8_t late[8] = {0xFF, 0xFF, 0, 99, 12, 31, 23, 59};
    ErrorHistoryRow row;
    ConvertHistoryData(0, late, 2, row);
    EXPECT_EQ(row.Code, L"FFFF");
    EXPECT_EQ(row.DateTime, L"2099/12/31 23:59");
}

// A history table's data block: entries of 10 bytes, sequence numbers from 1 unless given.
std::vector<uint8_t> HistoryBlock(size_t entries, size_t emptyAt = SIZE_MAX)
{
    std::vector<uint8_t> block(entries * kErrorHistoryEntrySize, 0);
    for (size_t i = 0; i < entries; ++i) {
        uint8_t* e = &block[i * kErrorHistoryEntrySize];
        e[0] = static_cast<uint8_t>(i + 1);
        // Byte 2 is what marks an entry as used; zero there makes it the empty one. The default
        // emptyAt matches no index. Index 255 would wrap to 0 and read as empty too, so keep
        // blocks shorter than 256 entries.
        e[2] = i == emptyAt ? 0 : static_cast<uint8_t>(i + 1);
        e[3] = 13, e[4] = 4, e[5] = 25, e[6] = 20, e[7] = 43;
    }
    return block;
}

TEST(MainteHistory, TheRowsOfABlockStopAtTheLimitTheFirstEmptyEntryAndTheBlocksEnd)
{
    const std::vector<uint8_t> fatal = HistoryBlock(25);
    EXPECT_EQ(HistoryRowsOfBlock(fatal.data(), fatal.size(), kFatalHistoryRows, 2).size(), 20u);
    // The entry at index 2 is empty and 77 filled ones follow it; the result of 2 shows that
    // reading stops there and does not skip ahead.
    const std::vector<uint8_t> normal = HistoryBlock(80, 2);
    EXPECT_EQ(HistoryRowsOfBlock(normal.data(), normal.size(), kNormalHistoryRows, 2).size(), 2u);
    // A short reply: two whole entries and part of a third.
    EXPECT_EQ(HistoryRowsOfBlock(fatal.data(), 25, kFatalHistoryRows, 2).size(), 2u);
    // One byte less than a whole entry gives no row.
    EXPECT_TRUE(HistoryRowsOfBlock(fatal.data(), 9, kFatalHistoryRows, 2).empty());
    EXPECT_TRUE(HistoryRowsOfBlock(nullptr, 100, kFatalHistoryRows, 2).empty());

    // Eleven entries, so that the decimal row number (11) and the hexadecimal code (000B) can be
    // told apart.
    const std::vector<uint8_t> one = HistoryBlock(11);
    const std::vector<ErrorHistoryRow> rows = HistoryRowsOfBlock(one.data(), one.size(), kFatalHistoryRows, 1);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[10].No, L"11");
    EXPECT_EQ(rows[10].Code, L"000B");
    EXPECT_EQ(rows[10].DateTime, L"25/04/2013 20:43");
    EXPECT_EQ(HistoryRowsOfBlock(one.data(), one.size(), kFatalHistoryRows, 2)[0].DateTime, L"2013/04/25 20:43");

    EXPECT_TRUE(HistoryBlockEmpty(normal.data(), 0));
    EXPECT_FALSE(HistoryBlockEmpty(normal.data(), normal.size()));
    // An empty first entry is enough for the block to count as empty, although two filled ones
    // follow.
    const std::vector<uint8_t> empty = HistoryBlock(3, 0);
    EXPECT_TRUE(HistoryBlockEmpty(empty.data(), empty.size()));
}

TEST(MainteHistory, TheCutterDateByOrderAndATimeTheLibraryCannotConvert)
{
    // 1 January 2025, 12:00 UTC: the same day in every time zone within eleven hours.
    const int64_t noon = 1735732800;
    EXPECT_EQ(HistoryDateText(noon, 0), L"01/01/2025");
    // 31 days later is 1 February, where day-first and month-first differ; 1 January reads the
    // same in both.
    EXPECT_EQ(HistoryDateText(noon + 86400 * 31, 1), L"01/02/2025");
    EXPECT_EQ(HistoryDateText(noon, 2), L"2025/01/01");
    EXPECT_EQ(HistoryDateText(-1, 2), L"-");
    // So many seconds lead to a year that does not fit the int of the C library's tm structure, so
    // the text has to be the dash.
    EXPECT_EQ(HistoryDateText(INT64_MAX, 2), L"-");
    EXPECT_EQ(HistoryDateText(INT64_MIN, 0), L"-");
}

TEST(MainteHistory, NormalCodesMapToTheErrorTableOrToNothing)
{
    // Only the codes outside 5 to 40; the repeating ones are worked out in the loop below.
    const std::map<uint32_t, uint32_t> table = {
        {0, 22401}, {1, 22403}, {4, 22402}, {41, 22404}, {42, 22205}, {44, 21106}, {45, 21104}, {46, 21108},
        {47, 21103}, {49, 21105}, {51, 21101}, {52, 21102}, {53, 22301}, {54, 22302}, {55, 22303}, {56, 22305},
        {57, 22306}, {58, 22311}, {59, 21109}};
    for (uint32_t code = 0; code <= 61; ++code) {
        std::optional<uint32_t> expected;
        if (auto it = table.find(code); it != table.end()) expected = it->second;
        // For example, code 23 gives (23 - 5) % 6 = 0 and so 22203, while code 40 gives 35 % 6 = 5
        // and so 22202.
        if (code >= 5 && code <= 40) {
            // Codes 5 to 40 repeat in six slots: 22203, 22203, none, 22206, 22201, 22202.
            switch ((code - 5) % 6) {
            case 0: case 1: expected = 22203; break;
            case 3: expected = 22206; break;
            case 4: expected = 22201; break;
            case 5: expected = 22202; break;
            default: expected = std::nullopt;  // 7, 13, 19, 25, 31, 37
            }
        }
        // Two empty optionals compare equal, so this also checks the codes that must have no
        // entry.
        EXPECT_EQ(HistoryErrorTableId(code), expected) << "code " << code;
    }
    // The gaps once more as plain numbers, independent of the slot arithmetic above, and one code
    // far past the table.
    for (uint32_t code : {2u, 3u, 7u, 13u, 43u, 48u, 50u, 60u, 0xFFFFu}) EXPECT_FALSE(HistoryErrorTableId(code)) << code;
}

TEST(MainteHistory, FileTextAndBytes)
{
    const std::vector<ErrorHistoryRow> fatal = {{L"1", L"", L"0001", L"2015/03/05 09:07", L""}};
    const std::vector<ErrorHistoryRow> normal = {{L"1", L"E-22401", L"0000", L"2015/03/05 09:07", L"Paper out"}};
    // The fatal section has three columns and leaves out the row's second and fifth fields; the
    // normal section has all five. The tabs after each heading fill its line up to the same number
    // of columns.
    EXPECT_EQ(ErrorHistoryText(&fatal, &normal),
              L"FATAL ERROR\t\t\r\n1\t0001\t2015/03/05 09:07\r\n"
              L"NORMAL ERROR\t\t\t\t\r\n1\tE-22401\t0000\t2015/03/05 09:07\tPaper out\r\n");
    // A null list drops its whole section, heading included.
    EXPECT_EQ(ErrorHistoryText(nullptr, &normal).find(L"FATAL"), std::wstring::npos);
    EXPECT_EQ(ErrorHistoryText(nullptr, nullptr), L"");

    const std::vector<uint8_t> bytes = ErrorHistoryFileBytes(L"A\x00e9\r\n");
    // UTF-16 with the low byte first, after the byte order mark FF FE: four characters make 2 + 8
    // = 10 bytes. The mark is written even for an empty text.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0xFE, 'A', 0, 0xE9, 0, '\r', 0, '\n', 0}));
    EXPECT_EQ(ErrorHistoryFileBytes(L""), (std::vector<uint8_t>{0xFF, 0xFE}));
}

std::vector<uint8_t> RangeRecord(uint32_t count, const std::vector<std::pair<uint32_t, uint32_t>>& entries)
{
    std::vector<uint8_t> record(kYotRangeInfoSize, 0);
    // The count is written as given, whatever the number of entries, so that a test can make the
    // two disagree.
    std::memcpy(&record[kYotRangeCountOffset], &count, 4);
    for (size_t i = 0; i < entries.size() && i < kYotRangeMaxEntries; ++i) {
        std::memcpy(&record[kYotRangeEntriesOffset + i * kYotRangeEntrySize], &entries[i].first, 4);
        std::memcpy(&record[kYotRangeEntriesOffset + i * kYotRangeEntrySize + 4], &entries[i].second, 4);
    }
    return record;
}

TEST(YotItemList, AvailableEntriesInOrderAndNeverBeyondTheRecord)
{
    // 701 drops out because its second word is 0, and 704 because the count is 4. The 5 of 702
    // shows that any non-zero word means available.
    auto rec = RangeRecord(4, {{700, 1}, {701, 0}, {702, 5}, {703, 1}, {704, 1}});
    EXPECT_EQ(ReadYotRangeIds(rec.data(), rec.size()), (std::vector<uint32_t>{700, 702, 703}));

    std::vector<std::pair<uint32_t, uint32_t>> full;
    for (uint32_t i = 0; i < kYotRangeMaxEntries; ++i) full.push_back({1000 + i, 1});
    // Counts at the record's capacity of 102 entries, one above it and far above it all give 102
    // ids, the last being 1000 + 101 = 1101.
    for (uint32_t count : {102u, 103u, 5000u, 0xFFFFFFFFu}) {
        rec = RangeRecord(count, full);
        const auto ids = ReadYotRangeIds(rec.data(), rec.size());
        ASSERT_EQ(ids.size(), 102u) << count;
        EXPECT_EQ(ids.front(), 1000u);
        EXPECT_EQ(ids.back(), 1101u);
    }
    rec = RangeRecord(0, full);
    EXPECT_TRUE(ReadYotRangeIds(rec.data(), rec.size()).empty());
    rec = RangeRecord(3, full);
    // The record ends eight bytes into the second entry, enough for its id and its availability
    // word, so two of the three counted ids come back.
    EXPECT_EQ(ReadYotRangeIds(rec.data(), kYotRangeEntriesOffset + kYotRangeEntrySize + 8).size(), 2u);  // short record
    EXPECT_TRUE(ReadYotRangeIds(rec.data(), 100).empty());
    EXPECT_TRUE(ReadYotRangeIds(nullptr, 0).empty());
}

TEST(YotItemList, ThePaperSizeEntryIsFoundAmongTheCountedOnesBeforeThePrintModeBlock)
{
    std::vector<uint8_t> rec(kYotRangeInfoSize, 0);
    const auto put = [&rec](size_t offset, int32_t value) { std::memcpy(&rec[offset], &value, 4); };
    const auto entry = [](size_t i) { return kYotRangePaperEntriesOffset + i * kYotRangePaperEntrySize; };
    put(entry(0), 9);
    put(entry(1), 256);
    put(entry(234), 300);  // the last entry before the print-mode block
    put(kYotRangePrintModeOffset, 400);  // the print-mode block's first word, never an entry
    // The count limits the search, and the record's 235 places limit the count: with a count of 1
    // the id 256 at index 1 is not found, and a count of 236 still finds index 234 but never
    // reaches 400. A negative count finds nothing.
    const struct {
        int32_t count;
        int32_t id;
        long found;  // entry index, -1 none
    } cases[] = {
        {2, 256, 1}, {1, 256, -1}, {0, 9, -1}, {-1, 9, -1}, {INT32_MIN, 9, -1},
        {235, 300, 234}, {236, 300, 234}, {INT32_MAX, 300, 234}, {INT32_MAX, 400, -1}, {3, 7, -1},
    };
    for (const auto& c : cases) {
        put(kYotRangePaperCountOffset, c.count);
        const uint8_t* at = FindYotRangePaperSize(rec.data(), rec.size(), c.id);
        if (c.found < 0) {
            EXPECT_EQ(at, nullptr) << c.count << " " << c.id;
        } else {
            // The result points into the caller's buffer at the start of the entry, so it is valid
            // only while that buffer is.
            EXPECT_EQ(at, rec.data() + entry(static_cast<size_t>(c.found))) << c.count << " " << c.id;
        }
    }
    // A short record: only entries wholly inside it.
    put(kYotRangePaperCountOffset, 2);
    // The id itself lies inside the record, but the entry's last byte does not, so it is not
    // found; one byte more and it is.
    EXPECT_EQ(FindYotRangePaperSize(rec.data(), entry(1) + kYotRangePaperEntrySize - 1, 256), nullptr);
    EXPECT_NE(FindYotRangePaperSize(rec.data(), entry(1) + kYotRangePaperEntrySize, 256), nullptr);
    // Only three of the count's four bytes are there, so no count can be read.
    EXPECT_EQ(FindYotRangePaperSize(rec.data(), kYotRangePaperCountOffset + 3, 9), nullptr);
    EXPECT_EQ(FindYotRangePaperSize(nullptr, 0, 9), nullptr);
}

TEST(YotItemList, ItemTextsStopAtTheZeroAndAt260Characters)
{
    std::wstring longText(300, L'x');
    EXPECT_EQ(YotItemText(longText.c_str(), longText.size()).size(), 260u);
    const wchar_t shortText[8] = L"Matte";
    EXPECT_EQ(YotItemText(shortText, 8), L"Matte");
    // No terminating zero: the length passed in has to end the reading.
    const wchar_t unterminated[3] = {L'a', L'b', L'c'};
    EXPECT_EQ(YotItemText(unterminated, 3), L"abc");
}

}  // namespace

#include "station/maintenance/HeadMaintenanceRules.h"

namespace {

TEST(HeadMaintenanceRules, RefusedStartsAndCompletionsByScreen)
{
    // The same code can lead to a different message on each screen: -24 gives 550 for the
    // diagnostic cleaning and both nozzle checks, but 507 for both forced cleanings. Codes -19 and
    // -18 differ only in the diagnostic column.
    const struct { int code; int diagnostic, normal, power, pattern, automatic; } starts[] = {
        {-21, 400, 400, 400, 400, 400}, {-24, 550, 507, 507, 550, 550}, {-19, 540, 539, 504, 519, 510},
        {-18, 503, 539, 504, 519, 510}, {-1, 503, 507, 507, 519, 510},  {-13, 503, 507, 507, 519, 510}};
    for (const auto& s : starts) {
        EXPECT_EQ(DiagnosticCleaningStartMessage(s.code), s.diagnostic) << s.code;
        EXPECT_EQ(ForcedCleaningStartMessage(s.code, kCleaningNormal), s.normal) << s.code;
        EXPECT_EQ(ForcedCleaningStartMessage(s.code, kCleaningPower), s.power) << s.code;
        EXPECT_EQ(NozzleCheckStartMessage(s.code, kNozzleCheckPattern), s.pattern) << s.code;
        EXPECT_EQ(NozzleCheckStartMessage(s.code, kNozzleCheckAuto), s.automatic) << s.code;
    }
    // The second argument matters only when the first is 1, where 0 gives 501 and 1 gives 502.
    EXPECT_EQ(DiagnosticCleaningResultMessage(1, 0), 501);
    EXPECT_EQ(DiagnosticCleaningResultMessage(1, 1), 502);
    EXPECT_EQ(DiagnosticCleaningResultMessage(0, 1), 503);  // a failure whatever the flag holds
    EXPECT_EQ(DiagnosticCleaningResultMessage(2, 0), 503);
    EXPECT_EQ(ForcedCleaningResultMessage(1, kCleaningNormal), 505);
    EXPECT_EQ(ForcedCleaningResultMessage(1, kCleaningPower), 506);
    EXPECT_EQ(ForcedCleaningResultMessage(0, kCleaningPower), 507);
    EXPECT_EQ(NozzleCheckResultMessage(1, kNozzleCheckPattern, 1), 511);
    EXPECT_EQ(NozzleCheckResultMessage(0, kNozzleCheckPattern, 0), 519);
    EXPECT_EQ(NozzleCheckResultMessage(1, kNozzleCheckAuto, 1), 509);
    EXPECT_EQ(NozzleCheckResultMessage(1, kNozzleCheckAuto, 0), 508);
    EXPECT_EQ(NozzleCheckResultMessage(0, kNozzleCheckAuto, 1), 510);
}

TEST(HeadMaintenanceRules, ConsumablesBelowThePowerCleaningThresholds)
{
    const std::wstring names[6] = {L"Yellow", L"Sky Blue", L"Cyan", L"Pink", L"Black", L"Magenta"};
    const std::wstring cartridge = L"Maintenance Cartridge";
    // Ink levels and names are paired by index. An ink is listed below 5 and the cartridge below
    // 12, so 4 and 11 are listed while 5 and 12 are not; -1 counts as low. Inks are joined by
    // commas, and the cartridge goes on a line of its own after them.
    const struct { int32_t inks[6]; int32_t tank; const wchar_t* expected; } cases[] = {
        {{50, 4, 50, 50, 4, 50}, 20, L"Sky Blue, Black"},
        {{50, 50, 50, 50, 50, 50}, 11, L"Maintenance Cartridge"},
        {{0, 50, 50, 50, 50, 50}, 0, L"Yellow\nMaintenance Cartridge"},
        {{5, 5, 5, 5, 5, 5}, 12, L""},  // at the thresholds: nothing
        {{4, 4, 4, 4, 4, -1}, 100, L"Yellow, Sky Blue, Cyan, Pink, Black, Magenta"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PowerCleaningConsumables(c.inks, c.tank, names, cartridge), c.expected);
    }
}

}  // namespace

#include "station/maintenance/PaperDisplay.h"

namespace {

TEST(PaperDisplay, MetricAndInchWidthsLengthsAndRanges)
{
    // Widths come in millimetres, the remaining length in centimetres and the maximum in metres.
    // In unit 1 they are shown as inches and feet: 3048 cm is 100 ft, and 100000 cm would be 3281
    // ft but is held at the maximum of 213. An unknown width of 0 shows a dash without affecting
    // the lengths.
    const struct { int unit; int32_t width, remain, max; const wchar_t* widthText; int32_t shownMax, shownRemain; } cases[] = {
        {0, 1118, 6549, 65, L"1118", 65, 65},
        {0, 1118, 6550, 65, L"1118", 65, 65},  // 65.5 m rounds to 66, never above the maximum
        {0, 0, 120, 65, L"-", 65, 1},
        {1, 152, 0, 65, L"6.0", 213, 0},       // 5984 mils, 60 tenths; 65 m is 213 ft
        {1, 1118, 3048, 65, L"44.0", 213, 100},
        {1, 0, 100000, 65, L"-", 213, 213},
        {0, 610, 0, 0, L"610", 0, 0},
    };
    for (const auto& c : cases) {
        const PaperDisplay d = MakePaperDisplay(c.unit, c.width, c.remain, c.max);
        EXPECT_EQ(d.WidthText, c.widthText) << c.width;
        EXPECT_EQ(d.MaxLength, c.shownMax) << c.width;
        EXPECT_EQ(d.Remaining, c.shownRemain) << c.remain;
        EXPECT_EQ(d.WidthUnitId, c.unit ? 1202u : 1200u);
        EXPECT_EQ(d.LengthUnitId, c.unit ? 1203u : 1201u);
    }
}

TEST(PaperDisplay, AnEntryWritesCentimetresOrIsRefused)
{
    // The entry and its maximum are in the unit shown, here feet: 213 x 30.48 = 6492.24. The
    // maximum itself is still accepted.
    EXPECT_EQ(PaperRemainToWrite(L"213", 213, 1), 6492);  // rounded 213 x 30.48
    EXPECT_EQ(PaperRemainToWrite(L"65", 65, 0), 6500);
    EXPECT_EQ(PaperRemainToWrite(L"0", 65, 0), 0);
    // Only plain digits within the maximum pass: a sign, a decimal point, a leading space, an
    // empty text and a number too large for 32 bits are all refused.
    for (const wchar_t* refused : {L"66", L"-1", L"6.5", L"", L"abc", L"9999999999", L" 5"}) {
        EXPECT_FALSE(PaperRemainToWrite(refused, 65, 0)) << std::wstring(refused).size();
    }
    EXPECT_FALSE(PaperRemainToWrite(L"214", 213, 1));
}

}  // namespace

#include "station/maintenance/AdjustmentValues.h"

namespace {

TEST(AdjustmentValues, ByListIndexAndZeroOutsideTheList)
{
    const int32_t gap[7] = {6, 4, 2, 0, -2, -4, -6};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(GapAdjustmentValue(i), gap[i]) << i;
    // -1 is also what a Windows combo box reports when nothing is selected; it gives 0, no
    // adjustment.
    for (int i : {-1, 7, 100}) EXPECT_EQ(GapAdjustmentValue(i), 0) << i;
    // The steps are 1 between 4 and -4 and 2 outside that, so the value cannot be worked out from
    // the index by one formula. Index 10 is 0.
    const int32_t feed[21] = {16, 14, 12, 10, 8, 6, 4, 3, 2, 1, 0, -1, -2, -3, -4, -6, -8, -10, -12, -14, -16};
    for (int i = 0; i < 21; ++i) EXPECT_EQ(PaperFeedAdjustmentValue(i), feed[i]) << i;
    EXPECT_EQ(PaperFeedAdjustmentValue(7), 3);
    EXPECT_EQ(PaperFeedAdjustmentValue(15), -6);
    for (int i : {-1, 21}) EXPECT_EQ(PaperFeedAdjustmentValue(i), 0) << i;
}

}  // namespace

namespace {

TEST(PaperDisplay, TheReplacementChoosersPaperWidthOfARegisteredRecord)
{
    // The widths fit units of 1/360 inch: 1446 / 360 = 4.02 inches, shown as 4.0, or 102 mm. A
    // width of 1 is about 0.07 mm, which rounds to 0 and shows the dash like a missing width.
    const struct { int32_t width; int unit; const wchar_t* text; } cases[] = {
        {1446, 0, L"102"}, {1446, 1, L"4.0"}, {2976, 0, L"210"}, {2976, 1, L"8.3"}, {0, 0, L"-"}, {0, 1, L"-"},
        {1, 0, L"-"},
    };
    for (const auto& c : cases) EXPECT_EQ(RegisteredPaperWidthText(c.width, c.unit), c.text) << c.width << "/" << c.unit;
}

}  // namespace
