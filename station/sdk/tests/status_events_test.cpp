// The events of one status, and the comparison with the events already reported.
#include "station/sdk/QRMStatusEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// present, flag1 and flag2 go to replaceFlag, info2First and info2Second of the status slot, so
// {2, 1, 0, 4, 1, 0} means slot 2, state 1, raw value 0, replaceFlag 4, info2First 1, info2Second
// 0.
struct Ink {
    int slot;
    int state;
    int raw = 0;
    uint8_t present = 0;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
};

// Base of the builders for an answering printer: idle, with errorValid set and code 0, which the
// Idle case expects to give no event. A builder changes just what its cases test, so an extra
// event in a result comes from that change.
QRMEventInput Answering(int32_t errorCode = 0)
{
    QRMEventInput in;
    in.answering = true;
    in.status.stStateValid = 1;
    in.status.eState = MCPrtStt_Idle;
    in.status.errorValid = 1;
    in.status.errorCode = errorCode;
    for (auto& ink : in.status.ink) ink.state = 1;  // every cartridge "i"
    in.printerName = L"KV470 Test";
    return in;
}

QRMEventInput WithInks(std::initializer_list<Ink> inks, uint32_t openFlags = 0)
{
    QRMEventInput in = Answering(MCPrtErr_InkError);
    // Answering leaves the cartridges in state 1, which under an ink error is reported as 22204
    // (InkOtherState1). State 9 takes the slots that a case does not name out of the result, so
    // {{2, 1}} gives parameter 3 alone.
    for (auto& slot : in.status.ink) slot.state = 9;  // none of the lists
    for (const Ink& ink : inks) {
        QRMInkSlot& s = in.status.ink[ink.slot];
        s.state = ink.state;
        s.rawValue = ink.raw;
        s.replaceFlag = ink.present;
        s.info2First = ink.flag1;
        s.info2Second = ink.flag2;
    }
    in.openFlags = openFlags;
    return in;
}

QRMEventInput WithWarnings(std::initializer_list<int32_t> codes, uint32_t flagBits = 0)
{
    QRMEventInput in = Answering();
    in.status.warningsPresent = 1;
    // warningCount is both the write position and the final count, so the codes keep the order of
    // the list. The list must fit warningCodes.
    for (int32_t code : codes) in.status.warningCodes[in.status.warningCount++] = code;
    in.warningFlagBits = flagBits;
    return in;
}

QRMEventInput WithSpool(uint64_t size, uint32_t warning = 0, uint32_t error = 0, bool check = true)
{
    QRMEventInput in = Answering();
    in.spoolCheck = check;
    in.spoolSize = size;
    in.sizeWarning = warning;
    in.sizeError = error;
    return in;
}

// Takes the input by value, so the change is made on a copy and can sit inside a Case initialiser.
// Being a plain function pointer, change accepts a lambda only if it captures nothing.
QRMEventInput Set(QRMEventInput in, void (*change)(QRMEventInput&))
{
    change(in);
    return in;
}

// An expected event: code, first parameters, warning and reset flags.
struct Expected {
    int32_t code;
    // Parameters left out are expected to be 0: {22201, {2}} asks for 2 in the first parameter and
    // 0 in the other seven.
    std::vector<int32_t> params{};
    int32_t isWarning = 0;
    int32_t isReset = 0;
};

struct Case {
    // Becomes part of the test name through the lambda at the end of the case list, so it must be
    // unique there and made of letters, digits and underscores.
    const char* name;
    QRMEventInput input;
    std::vector<Expected> events;
    bool clearInkChanged = false;
    int32_t serviceCode = 0;
};

class CreateEventList : public ::testing::TestWithParam<Case> {};

TEST_P(CreateEventList, GivesTheEventsOfTheStatus) {
    const Case& c = GetParam();
    const QRMEventList list = CQRMStatusEvents::CreateEventList(c.input);
    // Ends the test on a different length, because the loop indexes both lists up to the expected
    // size.
    ASSERT_EQ(list.events.size(), c.events.size());
    for (size_t i = 0; i < c.events.size(); ++i) {
        const QRMEventEntry& e = list.events[i];
        const Expected& x = c.events[i];
        EXPECT_EQ(e.EventCode, x.code) << "event " << i;
        for (int p = 0; p < 8; ++p) {
            const int32_t want = p < static_cast<int>(x.params.size()) ? x.params[p] : 0;
            EXPECT_EQ(e.Parameter[p], want) << "event " << i << " parameter " << p + 1;
        }
        EXPECT_EQ(e.IsWarning, x.isWarning) << "event " << i;
        EXPECT_EQ(e.IsResetRequired, x.isReset) << "event " << i;
        EXPECT_EQ(e.IsSoftEvent, 0);
    }
    EXPECT_EQ(list.clearInkChangedFlag, c.clearInkChanged);
    EXPECT_EQ(list.serviceCode, c.serviceCode);
}

// answering keeps its default here. The error -1107 is expected back as the first parameter of
// 35101, with the reset flag set, and no event is expected while firmware is updating.
QRMEventInput NotAnswering(bool firmware)
{
    QRMEventInput in;
    in.lastConnectionError = -1107;
    in.firmwareUpdating = firmware;
    return in;
}

// The service code is expected twice, as the event's first parameter and as list.serviceCode. Four
// codes have an event of their own; 1234 falls to 39901.
QRMEventInput Fatal(int32_t service)
{
    QRMEventInput in = Answering(MCPrtErr_Fatal);
    in.status.fatalServiceCode = service;
    return in;
}

QRMEventInput Jam(int32_t position)
{
    QRMEventInput in = Answering(MCPrtErr_Residual_PaperJam);
    in.status.paperJamCode = position;
    return in;
}

QRMEventInput Box(int32_t state)
{
    QRMEventInput in = Answering(MCPrtErr_NoMainteBox);
    in.status.tankState = state;
    return in;
}

QRMEventInput Aid(int32_t detail)
{
    QRMEventInput in = Answering(MCPrtErr_AID);
    in.status.aidStop = detail;
    return in;
}

// Worked limits: 0xA0000000 is 2684354560, so 2700000000 warns; 0xC0000000 is 3221225472, so
// 3300000000 is an error. Reaching a limit counts: with 4000 and 5000, a size of 5000 gives 25202
// and 4999 gives 15201, one of them and not both. The order in a list is printer error, spool
// error, warnings. In InkAbsent the raw value 7 keeps slot 5 out, and NonGenuineWithoutFlag2
// expects no event but the clear flag, although slot 3 is in state 5.
INSTANTIATE_TEST_SUITE_P(
    Status, CreateEventList,
    ::testing::Values(
        Case{"Idle", Answering(), {}},
        Case{"NotAnswering", NotAnswering(false), {{35101, {-1107}, 0, 1}}},
        Case{"NotAnsweringDuringFirmwareUpdate", NotAnswering(true), {}},
        Case{"Fatal4354", Fatal(4354), {{32101, {4354}}}, false, 4354},
        Case{"Fatal5458", Fatal(5458), {{32102, {5458}}}, false, 5458},
        Case{"Fatal5170", Fatal(5170), {{32103, {5170}}}, false, 5170},
        Case{"Fatal5138", Fatal(5138), {{32104, {5138}}}, false, 5138},
        Case{"FatalOther", Fatal(1234), {{39901, {1234}}}, false, 1234},
        Case{"UnknownErrorCode", Answering(99), {{39901, {65535}}}, false, 65535},
        Case{"Error10", Answering(10), {{21304}}}, Case{"Error11", Answering(11), {{21305}}},
        Case{"Error12", Answering(12), {{21303}}}, Case{"Error13", Answering(13), {{21302}}},
        Case{"Error21", Answering(21), {{22205}}},
        Case{"Jam0", Jam(0), {{21101}}}, Case{"Jam1", Jam(1), {{21102}}}, Case{"Jam2", Jam(2), {}},
        Case{"Error31", Answering(31), {{21105}}}, Case{"Error32", Answering(32), {{21108}}},
        Case{"Error33", Answering(33), {{21104}}}, Case{"Error34", Answering(34), {{21103}}},
        Case{"Error35", Answering(35), {{21106}}}, Case{"Error36", Answering(36), {{21109, {}, 0, 1}}},
        Case{"Error40", Answering(40), {{22402}}},
        Case{"Box2", Box(2), {{22403}}}, Case{"Box3", Box(3), {{22403}}}, Case{"Box4", Box(4), {{22401}}},
        Case{"Box1", Box(1), {}}, Case{"Error42", Answering(42), {{22404}}},
        Case{"Aid1", Aid(1), {{22301}}}, Case{"Aid2", Aid(2), {{22302}}}, Case{"Aid3", Aid(3), {{22303}}},
        Case{"Aid4", Aid(4), {}}, Case{"Aid5", Aid(5), {{22305}}}, Case{"Aid6", Aid(6), {{22306}}},
        Case{"Aid7", Aid(7), {{22311}}}, Case{"Error70", Answering(70), {{21301}}},
        // Ink: the first non-empty list wins; parameters are the slots plus 1.
        Case{"InkEndBeforeOthers", WithInks({{1, 5}, {3, 2}}), {{22201, {2}}}},
        Case{"InkStates2To4", WithInks({{0, 4}, {2, 3}, {5, 2}}), {{22203, {1, 3, 6}}}},
        Case{"InkAbsent", WithInks({{4, 0, 0}, {5, 0, 7}}), {{22202, {5}}}},
        Case{"InkOtherState1", WithInks({{2, 1}}), {{22204, {3}}}},
        Case{"NonGenuineWithFlag2", WithInks({{2, 1, 0, 4, 1, 0}, {3, 5}}, QRM_OPEN_FLAG_NONGENUINE_EVENT),
             {{22206, {3}, 0, 1}}},
        Case{"NonGenuineWithoutFlag2", WithInks({{2, 1, 0, 4, 0, 1}, {3, 5}}), {}, true},
        Case{"NonGenuineNeedsThePresentFlag", WithInks({{2, 1, 0, 0, 1, 1}}), {{22204, {3}}}},
        // Warnings in their order; low ink gathered after them.
        Case{"Warnings", WithWarnings({4, 8, 2, 10, 12, 0, 77, 7}),
             {{12401, {}, 1}, {12307, {}, 1}, {11311, {}, 1}, {12201, {1, 3, 6}, 1}}},
        Case{"WarningFlagBits", WithWarnings({11}, 0xF),
             {{12101, {}, 1}, {12102, {}, 1}, {12103, {}, 1}, {12104, {}, 1}}},
        Case{"WarningFlagBitsSome", WithWarnings({11}, 0x5), {{12101, {}, 1}, {12103, {}, 1}}},
        Case{"StatusCode5", Set(Answering(), [](QRMEventInput& in) { in.status.eState = 5; }), {{12310, {}, 1}}},
        Case{"StatusCode5NotValid",
             Set(Answering(), [](QRMEventInput& in) { in.status.eState = 5; in.status.stStateValid = 0; }), {}},
        // Spool sizes: built-in limits 0xA0000000 and 0xC0000000, or the settings'.
        Case{"SpoolBelowWarning", WithSpool(0xA0000000ull - 1), {}},
        Case{"SpoolWarning2700MB", WithSpool(2700000000ull), {{15201, {}, 1}}},
        Case{"SpoolError3300MB", WithSpool(3300000000ull), {{25202}}},
        Case{"SpoolAtSettings", WithSpool(5000, 4000, 5000), {{25202}}},
        Case{"SpoolWarningAtSettings", WithSpool(4999, 4000, 5000), {{15201, {}, 1}}},
        Case{"SpoolCheckOff", WithSpool(3300000000ull, 0, 0, false), {}},
        Case{"SpoolErrorBeforeWarnings",
             Set(WithSpool(0xC0000000ull), [](QRMEventInput& in) { in.status.errorCode = 10; in.status.warningCount = 1; in.status.warningCodes[0] = 8; }),
             {{21304}, {25202}, {12401, {}, 1}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

QRMEventEntry Entry(int32_t code, int32_t param1 = 0, int32_t soft = 0)
{
    QRMEventEntry e{};
    e.EventCode = code;
    e.Parameter[0] = param1;
    e.IsSoftEvent = soft;
    return e;
}

// Packs code and first parameter into one number, so a single comparison checks both and the
// order: 22201 with parameter 2 becomes 222012. This is unambiguous for parameters 0 to 9, which
// the comparison test keeps to.
std::vector<int32_t> Codes(const std::vector<QRMEventEntry>& list)
{
    std::vector<int32_t> out;
    for (const auto& e : list) out.push_back(e.EventCode * 10 + e.Parameter[0]);
    return out;
}

TEST(CompareEventLists, NewClearedChangedAndKeptSoftwareEvents) {
    const std::vector<QRMEventEntry> current = {Entry(22201, 2), Entry(12401), Entry(25201, 0, 1), Entry(21304)};
    const std::vector<QRMEventEntry> fresh = {Entry(22201, 3), Entry(12401), Entry(12307)};
    // 22201 is in both lists with parameters 2 and 3, so it is expected as cleared and as
    // occurred. 12401 is equal in both and shows up in neither change list. 21304 is missing from
    // fresh and clears, while 25201, also missing, is kept because it is a software event.
    const QRMEventChanges c = CQRMStatusEvents::CompareEventLists(current, fresh);
    EXPECT_EQ(Codes(c.occurred), (std::vector<int32_t>{222013, 123070})) << "changed parameters occur anew";
    EXPECT_EQ(Codes(c.cleared), (std::vector<int32_t>{222012, 213040})) << "the old parameters are cleared";
    EXPECT_EQ(Codes(c.current), (std::vector<int32_t>{222013, 124010, 123070, 252010}))
        << "the software event stays after the new list";

    // Across polls the software event stays until it is answered.
    const QRMEventChanges next = CQRMStatusEvents::CompareEventLists(c.current, {});
    EXPECT_EQ(Codes(next.current), (std::vector<int32_t>{252010}));
    EXPECT_EQ(Codes(next.cleared), (std::vector<int32_t>{222013, 124010, 123070}));
    EXPECT_TRUE(next.occurred.empty());
}

TEST(PollAnswering, AnOfflinePrinterStaysOfflineUntilItsEventIsAnswered) {
    const std::vector<QRMEventEntry> offline = {Entry(35101, -1107)};
    struct Row {
        bool ok, firmware;
        std::vector<QRMEventEntry> current;
        bool offlineAtOpen;
        uint32_t flags;
        bool answering;
    };
    // Row 2 is the sticky case: the poll succeeds, yet the printer counts as not answering while
    // 35101 is current. Rows 3 to 5 each change one input of it and expect true. Row 6 changes two
    // things at once, the parameter of 35101 and a second event in the list.
    const Row rows[] = {
        {false, false, {}, false, 0, false},
        {true, false, {}, false, 0, true},
        {true, false, offline, false, 3, false},  // open flag word 3: sticky
        {true, false, offline, false, 7, true},   // 0x4: clears at the first answering poll
        {true, false, offline, true, 3, true},    // offline already when opened
        {true, true, offline, false, 3, true},    // firmware update
        {true, false, {Entry(35101), Entry(12401)}, false, 3, true},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(CQRMStatusEvents::PollAnswering(r.ok, r.firmware, r.current, r.offlineAtOpen, r.flags), r.answering)
            << "row " << i;
    }
}

TEST(InkSlotName, SlotsAndOthers) {
    const char* names[] = {"Y", "LC", "C", "LM", "BK", "M", "U", "U"};
    // The slot order ties the names to the event parameters, which are the slot plus 1: slot 1 is
    // "LC" and is reported as 2.
    for (int slot = 0; slot < 6; ++slot) EXPECT_STREQ(CQRMStatusEvents::InkSlotName(slot), names[slot]);
    EXPECT_STREQ(CQRMStatusEvents::InkSlotName(6), "U");
    EXPECT_STREQ(CQRMStatusEvents::InkSlotName(-1), "U");
}

}  // namespace
