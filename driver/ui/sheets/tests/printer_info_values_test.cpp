// The printer-information dialog's values: timer choices from the driver-information file and a
// stored value placed among them, the printer-ID text, record, states and controls, the setting
// sheet's bytes with and without its optional commands, and the raw job's 2048-byte buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ui/sheets/PrinterInfoValues.h"

namespace kv::driverui {
namespace {

// Runs the value functions and the raw job buffer against fixed inputs and compares results, sizes
// and bytes exactly. The tests share no fixture, so each can run alone; the two helpers below
// serve several checks, Values by reducing choices to plain numbers and Bytes by joining stream
// pieces. Parsed choices feed the placement checks, so a parsing error shows up there as well. In
// the wait and buffer tests the calls depend on one another: each result or the buffer's content
// carries into the next step, and reordering them changes the expected numbers.
std::vector<std::int32_t> Values(const std::vector<TimerChoice>& c) {
    std::vector<std::int32_t> v;
    for (const auto& x : c) v.push_back(x.value);
    return v;
}

TEST(PrinterInfoValues, TimerChoicesAndTheirTexts) {
    const TimerKind& power = TimerKindOf(0);
    const TimerKind& sleep = TimerKindOf(1);
    EXPECT_EQ(power.registryItem, 267);
    EXPECT_EQ(sleep.registryItem, 268);
    EXPECT_EQ(std::u16string(sleep.choicesKey), u"Sleep_TimeVal");
    const auto choices = ParseTimerChoices(u"30,60,120", power);
    // Asserted rather than expected, because elements 0 and 2 are read next and a shorter list
    // would be indexed out of range.
    ASSERT_EQ(Values(choices), (std::vector<std::int32_t>{30, 60, 120}));
    EXPECT_EQ(choices[0].textId, 6801);  // 6800 + 30 / 30
    // 6800 + 120 / 30 = 6804; the divisor is the kind's own, 30 here and 1 for the sleep kind
    // below.
    EXPECT_EQ(choices[2].textId, 6804);
    EXPECT_EQ(ParseTimerChoices(u"5,15", sleep)[1].textId, 6840);  // 6825 + 15 / 1
    // A value at the 32-bit limit keeps its value; its text id is the sum's low 16 bits.
    const auto huge = ParseTimerChoices(u"2147483647", sleep);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].value, 0x7FFFFFFF);
    // The long long constant keeps the sum from overflowing 32 bits: 2147490472 leaves 6824 in its
    // low 16 bits.
    EXPECT_EQ(huge[0].textId, static_cast<std::uint16_t>((6825LL + 0x7FFFFFFF) & 0xFFFF));
    // Empty fields give no choice, but a field without digits gives 0. Reading stops at the first
    // non-digit, so "15min" is 15, a leading blank is skipped, and a number too large is held at
    // the 32-bit maximum.
    const struct {
        const char16_t* text;
        std::vector<std::int32_t> values;
    } cases[] = {
        {u"", {}}, {u",", {}}, {u"30,,60,", {30, 60}}, {u"15min,x", {15, 0}}, {u" 240", {240}}, {u"99999999999", {0x7FFFFFFF}},
    };
    for (const auto& c : cases) EXPECT_EQ(Values(ParseTimerChoices(c.text, power)), c.values) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_FALSE(IsUsableTimerDefault(u""));
    EXPECT_FALSE(IsUsableTimerDefault(u"-"));
    EXPECT_TRUE(IsUsableTimerDefault(u"60"));
}

TEST(PrinterInfoValues, AStoredValueIsPlacedAmongTheChoices) {
    const auto choices = ParseTimerChoices(u"30,60,120", TimerKindOf(0));
    // 90 lies 30 from both 60 and 120, hence the lower; 100 is 40 from 60 but 20 from 120.
    // writeBack is false just for 10, which lies under the smallest choice.
    const struct {
        std::int32_t stored, value;
        bool writeBack;
    } cases[] = {
        {90, 60, true},    // a tie goes to the lower
        {100, 120, true},  // the nearer
        {500, 120, true},  // above the last
        {120, 120, true},
        {60, 60, true},
        {31, 30, true},
        {10, 10, false},   // below the first: kept, not written
    };
    for (const auto& c : cases) {
        const PlacedTimer p = PlaceTimerValue(c.stored, choices);
        EXPECT_EQ(p.value, c.value) << c.stored;
        EXPECT_EQ(p.writeBack, c.writeBack) << c.stored;
    }
    // 45 is 15 from 30 and 75 from 120, so 30 wins although it comes second in the list.
    EXPECT_EQ(PlaceTimerValue(45, ParseTimerChoices(u"120,30", TimerKindOf(0))).value, 30);  // the file's order does not matter
}

TEST(PrinterInfoValues, ThePrinterIdTextRecordAndStates) {
    // The text needs at least one digit and nothing but digits, with a value up to 255; leading
    // zeros do no harm.
    const struct {
        const char16_t* text;
        bool valid;
    } texts[] = {{u"0", true}, {u"255", true}, {u"007", true}, {u"256", false}, {u"", false}, {u"-1", false}, {u"1a", false}, {u"99999", false}};
    for (const auto& t : texts) EXPECT_EQ(IsValidPrinterIdText(t.text), t.valid);
    // The record is a 1, then the ID in one byte, then six zeros, which is why an ID has to stay
    // below 256.
    EXPECT_EQ(PrinterIdRecord(255), (std::array<std::uint8_t, 8>{1, 0xFF, 0, 0, 0, 0, 0, 0}));

    // Mode 2 leads to state 1 even from state 3, while mode 1 takes state 0 to 2 but leaves state
    // 3 alone. Mode 0 keeps the state it finds.
    const struct {
        int state, mode, next;
    } steps[] = {{0, 2, 1}, {3, 2, 1}, {0, 1, 2}, {1, 4, 2}, {3, 1, 3}, {2, 0, 2}, {0, 0, 0}};
    for (const auto& s : steps) EXPECT_EQ(NextPrinterIdState(s.state, s.mode), s.next) << s.state << "/" << s.mode;
    // The controls open up step by step: OK from state 1, the sheet button from state 2, the ID
    // edit in state 3. States 2 and 3 share one text.
    const struct {
        int state, text;
        bool edit, sheet, ok;
    } controls[] = {{0, 6358, false, false, false}, {1, 6351, false, false, true}, {2, 6350, false, true, true}, {3, 6350, true, true, true}};
    for (const auto& c : controls) {
        const PrinterIdControls p = PrinterIdControlsFor(c.state);
        EXPECT_EQ(p.stateText, c.text);
        EXPECT_EQ(p.idEdit, c.edit);
        EXPECT_EQ(p.sheetButton, c.sheet);
        EXPECT_EQ(p.ok, c.ok);
    }
}

// Takes std::string parts because they carry their length, so zero bytes inside a part are copied
// and no terminator is added.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::string> parts) {
    std::vector<std::uint8_t> b;
    for (const std::string& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Timer 3's waits for the status reader: 1 ms after the opening look, doubling up to 500 ms, none
// once a minute has passed; a reader that never sets its mode is looked at about 130 times, not
// once a millisecond.
TEST(PrinterInfoValues, TheStatusReaderWaitBacksOffAndEnds) {
    // Twice 256 would be 512, so the cap gives 500. The deadline itself already ends the waiting:
    // 59999 still gets a wait, 60000 gets 0 whatever the last wait was.
    const struct {
        std::uint32_t last;
        std::uint64_t waited;
        std::uint32_t next;
    } cases[] = {{kReaderFirstWaitMs, 5, 1}, {0, 0, 1},      {1, 6, 2},       {2, 8, 4},         {128, 300, 256},
                 {256, 600, 500},         {500, 1100, 500}, {500, 59999, 500}, {500, 60000, 0}, {1, 60000, 0},
                 {8, 70000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " after " << c.waited);
        EXPECT_EQ(NextReaderWaitMs(c.last, c.waited), c.next);
    }
    // Plays the waits through without sleeping: 1 to 256 ms take nine waits and 511 ms, and about
    // 119 waits of 500 ms fill the rest of the minute.
    std::uint64_t waited = kReaderFirstWaitMs;
    std::uint32_t wait = kReaderFirstWaitMs;
    int looks = 1;
    while ((wait = NextReaderWaitMs(wait, waited)) != 0) {
        waited += wait;
        ++looks;
        // Stops the loop should the function never return 0.
        ASSERT_LT(looks, 1000);
    }
    EXPECT_GE(waited, kReaderDeadlineMs);
    // The last wait starts before the deadline, so it can overrun it by less than one longest
    // wait.
    EXPECT_LT(waited, kReaderDeadlineMs + kReaderMaxWaitMs);
    EXPECT_LT(looks, 140);
}

TEST(PrinterInfoValues, TheSettingSheetStreamWithAndWithoutItsCommands) {
    // The lengths are given because the literals hold zero bytes, at which a plain string
    // construction would stop.
    const std::string remote("\x1B\x28\x52\x08\x00\x00" "REMOTE1", 13);
    const std::string reset("\x1B\x40\x1B\x40", 4), exit("\x1B\x00\x00\x00", 4);
    const std::string lead = std::string("\x00\x00\x00\x1B\x01", 5) + "@QTL 1284.4\n@QTL     \n";
    const std::string title = std::string("Printer ID\r\n") + std::string(1, '\0');
    // 07 EA is 2026, high byte first; 0C 1C 0A 05 09 are the month 12, day 28 and time 10:05:09
    // set in the options below.
    const std::string stamp = std::string("TI\x08\x00\x00", 5) + std::string("\x07\xEA\x0C\x1C\x0A\x05\x09", 7);
    const std::string id = std::string("AI\x03\x00\x00\x00\x02", 7);
    const std::string load("LD\x00\x00", 4), end("JE\x01\x00\x00", 5);
    // 5 + 12 + 10 bytes; this and the next check catch a miscounted literal length before the
    // streams are compared.
    EXPECT_EQ(lead.size(), 27u);
    EXPECT_EQ(stamp.size(), 12u);

    SettingSheetOptions all;
    all.leadIn = all.timeStamp = all.printerId = true;
    all.year = 2026;
    all.month = 12;
    all.day = 28;
    all.hour = 10;
    all.minute = 5;
    all.second = 9;
    EXPECT_EQ(BuildSettingSheetStream(all), Bytes({lead, reset, title, remote, stamp, id, exit, "\x0C", reset, remote, load, end, exit}));

    SettingSheetOptions bare;  // no lead-in, no time stamp or job end, no printer ID
    EXPECT_EQ(BuildSettingSheetStream(bare), Bytes({reset, title, remote, exit, "\x0C", reset, remote, load, exit}));
    // The ID goes between the first remote piece and its exit. The job end stays out, which shows
    // that the printer ID does not bring it.
    SettingSheetOptions idOnly;
    idOnly.printerId = true;
    EXPECT_EQ(BuildSettingSheetStream(idOnly), Bytes({reset, title, remote, id, exit, "\x0C", reset, remote, load, exit}));
}

TEST(PrinterInfoValues, TheRawJobBufferWritesWholeBlocksAndKeepsTheRest) {
    std::vector<std::size_t> sent;
    std::vector<std::uint8_t> out;
    RawJobBuffer buffer([&](const std::uint8_t* d, std::size_t n) {
        sent.push_back(n);
        out.insert(out.end(), d, d + n);
        return true;
    });
    std::vector<std::uint8_t> in(5000);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(buffer.Write(in.data(), 100));           // collected
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(buffer.Write(in.data() + 100, 4900));    // overflows: the 100 first, then 4096 whole, 804 kept
    // 4096 is two blocks of 2048 sent in one call, so the sink must accept more than one block at
    // a time.
    EXPECT_EQ(sent, (std::vector<std::size_t>{100, 4096}));
    ASSERT_TRUE(buffer.Flush());
    EXPECT_EQ(sent.back(), 804u);
    EXPECT_EQ(out, in);

    int calls = 0;
    // Succeeds on the first call and fails from the second on, so the failure falls in the middle
    // of a Write.
    RawJobBuffer failing([&](const std::uint8_t*, std::size_t) { return ++calls > 1 ? false : true; });
    std::vector<std::uint8_t> big(3000, 1);
    EXPECT_TRUE(failing.Write(big.data(), 1000));
    EXPECT_FALSE(failing.Write(big.data(), 3000));  // the first send works, the block fails
    EXPECT_TRUE(failing.Failed());
    EXPECT_FALSE(failing.Write(big.data(), 1));
    EXPECT_FALSE(failing.Flush());
    // Still 2 after the last Write and Flush: once a send has failed, the buffer refuses further
    // work without calling the sink.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kv::driverui
