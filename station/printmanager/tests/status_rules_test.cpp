// What the status dialog and the ink information dialog decide apart from their windows: the
// choice of the event shown (priorities, the pseudo events, the state), the error table's
// macros and the composed texts, the paper texts, gauge marks and heights, the "new event" rule,
// and the cartridge texts of the printer's records.
#include "station/printmanager/status/StatusRules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace garroway;
using Events = std::vector<QRMEventCallbackData>;

// The record starts zeroed, so parameters without a given slot stay 0. At most eight slots are
// copied and further ones are dropped.
QRMEventCallbackData Ev(uint32_t code, uint32_t resetRequired = 1, std::vector<uint32_t> slots = {})
{
    QRMEventCallbackData e{};
    e.EventCode = code;
    e.IsEventOccurred = 1;
    e.IsResetRequired = resetRequired;
    for (size_t i = 0; i < slots.size() && i < 8; ++i) e.Parameter[i] = slots[i];
    return e;
}

// Each event gets the default reset value 1 and zero parameters. List order is kept, which matters
// wherever a case expects the first error or warning to win.
Events Codes(std::initializer_list<uint32_t> codes)
{
    Events events;
    for (const uint32_t c : codes) events.push_back(Ev(c));
    return events;
}

TEST(StatusChoiceTable, PrioritiesPseudoEventsAndTheState)
{
    // 13000 stands last, behind the prioritised 12307, and differs from the others by its reset
    // value 2. Its win in the table therefore comes from that value, not from its place or code.
    Events localWarning = Codes({12307, 15000});
    localWarning.push_back(Ev(13000, 2));
    const struct {
        const char* name;
        Events errors, warnings;
        // A status of 5 is the "no status" of the case names. Of the results tried, -1000 and
        // -1002 count as a failed pass, while -1001 falls through to the state.
        int status, lastResult;
        StatusChoice::Kind kind;
        uint32_t code;
    } cases[] = {
        {"25201 first of all", Codes({20001, 22206, 25201}), {}, 0, 0, StatusChoice::kEvent, 25201},
        {"22206 before other errors", Codes({20001, 22206}), {}, 0, 0, StatusChoice::kEvent, 22206},
        {"22206 even at no status", Codes({20001, 22206}), {}, 5, 0, StatusChoice::kEvent, 22206},
        {"first error", Codes({20001, 20002}), Codes({12201}), 2, 0, StatusChoice::kEvent, 20001},
        {"no status: pseudo 35101", {}, Codes({12201}), 5, 0, StatusChoice::kEvent, 35101},
        {"no status, errors: pseudo first", Codes({20001}), {}, 5, 0, StatusChoice::kEvent, 35101},
        {"no status with a held 35101: the first error", Codes({20001, 35101}), {}, 5, 0, StatusChoice::kEvent, 20001},
        {"errors before a failed pass", Codes({20001}), {}, 0, -1000, StatusChoice::kEvent, 20001},
        {"failed pass -1000", {}, Codes({12201}), 0, -1000, StatusChoice::kPrintError, 29901},
        {"failed pass -1002", {}, {}, 1, -1002, StatusChoice::kPrintError, 29901},
        {"other results are no failure", {}, {}, 0, -1001, StatusChoice::kState, 0},
        {"the state", {}, {}, 0, 0, StatusChoice::kState, 0},
        {"locally acknowledged warning first", {}, localWarning, 0, 0, StatusChoice::kEvent, 13000},
        {"11311 before 12307", {}, Codes({12401, 12307, 11311}), 0, 0, StatusChoice::kEvent, 11311},
        {"12307 before 12201", {}, Codes({12201, 12307}), 0, 0, StatusChoice::kEvent, 12307},
        {"12201 before 12401", {}, Codes({12401, 12201}), 0, 0, StatusChoice::kEvent, 12201},
        {"12401 before others", {}, Codes({15000, 12401}), 0, 0, StatusChoice::kEvent, 12401},
        {"first warning", {}, Codes({15000, 16000}), 0, 0, StatusChoice::kEvent, 15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusChoice choice = ChooseStatusEvent(c.errors, c.warnings, c.status, c.lastResult);
        EXPECT_EQ(choice.kind, c.kind);
        // A state choice is judged by its kind alone, so the code 0 in those rows is a filler and
        // is not compared.
        if (c.kind != StatusChoice::kState) {
            EXPECT_EQ(choice.event.EventCode, c.code);
            EXPECT_EQ(choice.event.IsEventOccurred, 1u);
        }
    }
}

// Tests both edges of the warning range: 10000 and 19999 are inside, 9999 and 20000 outside. Code
// 0 counts as a warning as well.
TEST(StatusChoiceTable, WarningCodes)
{
    for (const auto& [code, warning] : std::vector<std::pair<uint32_t, bool>>{
             {0, true}, {9999, false}, {10000, true}, {19999, true}, {20000, false}, {35101, false}})
        EXPECT_EQ(IsWarningCode(code), warning) << code;
}

// Each macro takes the next parameter that names a slot, and when they run out the last name is
// used again. Slots {1, 3} with three macros give LC, LM and LM. In {0, 5, 9, 6} the 0 and 9 are
// passed over, so the names are M, then X three times.
TEST(StatusMessageTexts, InkMacrosTakeTheSlotNamesInOrderTheLastServingOn)
{
    // The slot number is the index into this array, so 1 gives LC and 6 gives X. Index 0 holds a
    // name too, but a parameter of 0 means an unused place and never yields Y.
    const std::wstring names[7] = {L"Y", L"LC", L"C", L"LM", L"BK", L"M", L"X"};
    const struct {
        uint32_t code;
        std::vector<uint32_t> slots;
        const wchar_t* message2;
        const wchar_t* expected;
    } cases[] = {
        {12201, {1, 3}, L"$MACRO_INK$, $MACRO_INK$ and $MACRO_INK$", L"LC, LM and LM"},
        {22201, {2}, L"Replace $MACRO_INK$.", L"Replace C."},
        {22204, {0, 5, 9, 6}, L"$MACRO_INK$/$MACRO_INK$/$MACRO_INK$/$MACRO_INK$", L"M/X/X/X"},  // 0 names no slot
        {22206, {7, 8, 9, 10, 11, 12}, L"[$MACRO_INK$]", L"[]"},  // no slot below 7: nothing
        {12201, {1, 2, 3, 4, 5, 6, 0}, L"$MACRO_INK$ $MACRO_INK$ $MACRO_INK$ $MACRO_INK$ $MACRO_INK$ $MACRO_INK$ $MACRO_INK$",
         L"LC C LM BK M X X"},  // the seventh parameter is not read
        {20001, {1}, L"$MACRO_INK$", L"$MACRO_INK$"},  // not an ink event
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Expansion rewrites the entry in place, so each case needs a fresh one.
        ZULErrorTableEntry entry;
        entry.Message2 = c.message2;
        ExpandMessageMacros(entry, Ev(c.code, 1, c.slots), &names);
        EXPECT_EQ(entry.Message2, c.expected);
    }
    // A null name array is allowed and leaves the macro standing, even for an ink event with a
    // valid slot. That differs from names being present but no slot being valid, where the macro
    // becomes empty text.
    ZULErrorTableEntry unreadable;
    unreadable.Message2 = L"$MACRO_INK$";
    ExpandMessageMacros(unreadable, Ev(12201, 1, {1}), nullptr);
    EXPECT_EQ(unreadable.Message2, L"$MACRO_INK$") << "no names read: the text stays";
}

TEST(StatusMessageTexts, NumberMacrosAndComposedTexts)
{
    ZULErrorTableEntry entry;
    // The number comes from the first parameter and replaces one macro only; the second occurrence
    // must stay as it is.
    entry.Message3 = L"Code $MACRO_NUMBER$ / $MACRO_NUMBER$";
    ExpandMessageMacros(entry, Ev(35101, 1, {42}), nullptr);
    EXPECT_EQ(entry.Message3, L"Code 42 / $MACRO_NUMBER$");
    // The hexadecimal form is upper case and padded to four digits, so 0x2ab becomes 02AB.
    entry.Message3 = L"Service $MACRO_HEXNUMBER$";
    ExpandMessageMacros(entry, Ev(39901, 1, {0x2ab}), nullptr);
    EXPECT_EQ(entry.Message3, L"Service 02AB");

    // The table text holds a backslash followed by the letter n, which must come out as a real CR
    // LF. Message3 gets its own line when it is not empty, and the ID follows after a blank line.
    // With all texts empty the two line breaks before the ID still remain.
    const struct {
        const wchar_t *m1, *m2, *m3, *id, *title, *message;
    } cases[] = {
        {L"Paper out", L"Load paper.\\nThen press OK.", L"", L"E-101", L"Paper out", L"Load paper.\r\nThen press OK.\r\n\r\nE-101"},
        {L"Ink low", L"Ink is low.", L"See the manual.", L"W-2", L"Ink low", L"Ink is low.\r\nSee the manual.\r\n\r\nW-2"},
        {L"", L"", L"", L"", L"", L"\r\n\r\n"},
    };
    for (const auto& c : cases) {
        ZULErrorTableEntry e;
        e.Message1 = c.m1;
        e.Message2 = c.m2;
        e.Message3 = c.m3;
        e.ErrorID = c.id;
        std::wstring title, message;
        ComposeMessageText(e, title, message);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(message, c.message);
    }
}

// The width arrives in millimetres and is shown in inches to one decimal: 210 / 25.4 = 8.27, shown
// as 8.3. The decimal character changes just that figure. The remaining length arrives in
// centimetres, and measurement 1 shows feet, 0 metres. 15 cm is 0.49 ft and so shows as 0 feet.
TEST(StatusPaperTexts, WidthAndLevelInBothMeasurements)
{
    const struct {
        int width;
        uint32_t remaining;
        int measurement;
        wchar_t decimal;
        const wchar_t *widthText, *levelText;
    } cases[] = {
        {210, 3048, 1, L'.', L"8.3 inch(210 mm)", L"100 feet"},  // 3048 cm = 100 ft
        {210, 3048, 0, L',', L"8,3 inch(210 mm)", L"30 m"},
        {152, 4572, 1, L'.', L"6.0 inch(152 mm)", L"150 feet"},
        {305, 150, 0, L'.', L"12.0 inch(305 mm)", L"2 m"},  // 1.5 m rounds away from zero
        {254, 15, 1, L'.', L"10.0 inch(254 mm)", L"0 feet"},
        {254, 0, 1, L'.', L"10.0 inch(254 mm)", L"0 feet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(FormatPaperWidth(c.width, L"inch", L"mm", c.decimal), c.widthText);
        EXPECT_EQ(FormatPaperLevel(c.remaining, c.measurement, L"feet", L"m"), c.levelText);
    }
    // Feet round half away from zero: 1 ft = 30.48 cm, so 46 cm is 1.51 ft and 45 cm 1.48 ft.
    EXPECT_EQ(ConvertPaperLevelToFeet(46), 2);
    EXPECT_EQ(ConvertPaperLevelToFeet(45), 1);
}

// The held lists decide whether a mark is drawn, while the two separate ink events supply the
// slots. The events made by Codes carry no slots, so the marks can come only from inkLow and
// inkEnd.
TEST(StatusGauges, MarksFollowTheHeldEventsAndTheirSlots)
{
    // The 0 and the 9 name no gauge: marks has the indexes 0 to 8, and index 0 stays unmarked.
    // Slots 2 and 4 remain.
    const QRMEventCallbackData inkLow = Ev(12201, 1, {2, 4, 0, 9});
    // Slot 4 is also in inkLow, so the case holding both events shows that the end mark 2 replaces
    // the low mark 1 there, while slot 2 keeps its 1.
    const QRMEventCallbackData inkEnd = Ev(22202, 1, {4, 6});
    const struct {
        const char* name;
        Events warnings, errors;
        std::array<int, 9> marks;
    } cases[] = {
        {"nothing held", {}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ink low held", Codes({12201}), {}, {0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"ink end held over ink low", Codes({12201}), Codes({22202}), {0, 0, 1, 0, 2, 0, 2, 0, 0}},
        {"22203 too", {}, Codes({22203}), {0, 0, 0, 0, 2, 0, 2, 0, 0}},
        {"22201 draws no mark", {}, Codes({22201}), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetInkMarks(c.warnings, c.errors, inkLow, inkEnd), c.marks);
    }
    EXPECT_EQ(GetMaintenanceMark({}, {}), 0);
    EXPECT_EQ(GetMaintenanceMark(Codes({12401}), {}), 1);
    // The error's mark 2 wins over the warning's mark 1 when both are held.
    EXPECT_EQ(GetMaintenanceMark(Codes({12401}), Codes({22402})), 2);
    EXPECT_EQ(GetMaintenanceMark({}, Codes({22404})), 0);
    // The bar is the level's share of the height, rounded down, with a minimum of 2. At height 67,
    // level 50 gives 33.5 and so 33, level 5 gives 3.35 and so 3, and level 1 gives 0.67, which is
    // raised to 2.
    for (const auto& [level, height, bar] : std::vector<std::tuple<int, int, int>>{
             {0, 67, 2}, {1, 67, 2}, {4, 67, 2}, {5, 67, 3}, {50, 67, 33}, {100, 67, 67}})
        EXPECT_EQ(GaugeBarHeight(level, height), bar) << level;
}

TEST(StatusNewEvent, CodesAndInkLowSlots)
{
    // Ink low is compared by slots as well as by code: with {2, 4} acknowledged, {2, 5} is new
    // under the same code. A difference in the seventh parameter does not count.
    const QRMEventCallbackData acknowledged = Ev(12201, 1, {2, 4});
    const struct {
        const char* name;
        QRMEventCallbackData current;
        uint32_t acknowledgedCode;
        bool isNew;
    } cases[] = {
        {"the state", Ev(0), 0, false},
        {"an unanswered code", Ev(20001), 0, true},
        {"the acknowledged code", Ev(20001), 20001, false},
        {"ink low, same slots", Ev(12201, 1, {2, 4}), 12201, false},
        {"ink low, other slots", Ev(12201, 1, {2, 5}), 12201, true},
        {"ink low, the seventh slot differs only", Ev(12201, 1, {2, 4, 0, 0, 0, 0, 3}), 12201, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsNewEvent(c.current, c.acknowledgedCode, acknowledged), c.isNew);
    }
}

// Lays out a printer record as raw bytes at the offsets the reader uses: year and month at 12 and
// 16, the maker's name at 168, and the validity flags for date, type and maker at 204, 236 and
// 276. Bytes not written stay zero.
struct Cartridge {
    uint8_t bytes[280] = {};
    Cartridge(uint32_t year, uint32_t month, const wchar_t* maker, bool dateValid, bool typeValid, bool makerValid)
    {
        // Copies four bytes through memcpy, so the byte array needs no alignment for uint32_t. The
        // bool flags widen to 0 or 1.
        auto put = [&](size_t at, uint32_t v) { std::memcpy(bytes + at, &v, 4); };
        put(12, year);
        put(16, month);
        // Characters are stored as two bytes, low byte first. No terminator is written; the zeroed
        // array supplies it, which holds for names of up to 17 characters, since the flag at 204
        // starts 36 bytes further on.
        for (size_t i = 0; maker[i] != 0; ++i) {
            bytes[168 + 2 * i] = static_cast<uint8_t>(maker[i]);
            bytes[169 + 2 * i] = 0;
        }
        put(204, dateValid);
        put(236, typeValid);
        put(276, makerValid);
    }
};

// The year is counted from 2000, so 16 reads as 2016, and the month is padded to two digits. Each
// validity flag governs its own text, but a failed call makes all three Unknown whatever the flags
// say.
TEST(InkCartridgeTexts, MakerTypeAndDateFromTheRecord)
{
    const struct {
        const char* name;
        Cartridge record;
        bool ok;
        // Orders 0 and 1 put the month first and 2 the year first. The value 3 gives an empty
        // date, not the Unknown text, because the record itself is valid.
        int dateOrder;
        const wchar_t *maker, *type, *date;
    } cases[] = {
        {"genuine, month first", {16, 3, L"NORDA", true, true, true}, true, 0, L"Norda genuine", L"Cyan", L"03/2016"},
        {"date order 1", {16, 3, L"NORDA", true, true, true}, true, 1, L"Norda genuine", L"Cyan", L"03/2016"},
        {"year first", {16, 3, L"NORDA", true, true, true}, true, 2, L"Norda genuine", L"Cyan", L"2016/03"},
        {"another date order", {16, 3, L"NORDA", true, true, true}, true, 3, L"Norda genuine", L"Cyan", L""},
        {"another maker", {21, 11, L"OTHER", true, true, true}, true, 0, L"Unknown", L"Cyan", L"11/2021"},
        {"a longer name is another maker", {21, 11, L"NORDAX", true, true, true}, true, 0, L"Unknown", L"Cyan", L"11/2021"},
        {"maker not valid", {21, 11, L"NORDA", true, true, false}, true, 0, L"Unknown", L"Cyan", L"11/2021"},
        {"nothing valid", {21, 11, L"NORDA", false, false, false}, true, 0, L"Unknown", L"Unknown", L"Unknown"},
        {"the call failed", {16, 3, L"NORDA", true, true, true}, false, 0, L"Unknown", L"Unknown", L"Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CartridgeTexts t = ReadCartridgeTexts(c.record.bytes, c.ok, L"Cyan", c.dateOrder, L"Unknown", L"Norda genuine");
        EXPECT_EQ(t.manufacturer, c.maker);
        EXPECT_EQ(t.inkType, c.type);
        EXPECT_EQ(t.productionDate, c.date);
    }
    // Room for eight code fields of 32 bytes, or 16 two-byte characters each. Six are filled, and
    // the zeroed rest ends the shorter texts.
    uint8_t codes[256] = {};
    const wchar_t* texts[6] = {L"T1A", L"", L"T3C", L"T4D", L"LONGCODE1234567X", L"T6F"};
    // The fifth text has 16 characters and fills its field completely, with T6F directly behind
    // it. A read that looked for a terminator alone would run on into the next field.
    for (int s = 0; s < 6; ++s)
        for (size_t i = 0; texts[s][i] != 0 && i < 16; ++i) codes[s * 32 + i * 2] = static_cast<uint8_t>(texts[s][i]);
    EXPECT_EQ(CartridgeCode(codes, 0), L"T1A");
    EXPECT_EQ(CartridgeCode(codes, 1), L"");
    EXPECT_EQ(CartridgeCode(codes, 4), L"LONGCODE1234567") << "a field without terminator ends at 15 characters";
    EXPECT_EQ(CartridgeCode(codes, 5), L"T6F");
    EXPECT_EQ(CartridgeCode(codes, 6), L"");
}

}  // namespace
