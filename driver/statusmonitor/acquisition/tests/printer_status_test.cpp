// The status object: its texts with their placeholders, the ink values in their forms, the ink
// web address, media and paper texts, and the objects CreateStatusObject makes of the KV470's
// replies.
#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/acquisition/kit/kv470_tables.h"
#include "driver/statusmonitor/acquisition/tests/reply_builder.h"
#include "driver/statusmonitor/interface/InkStatusUrl.h"
#include "driver/statusmonitor/interface/StmContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Stands in for the loaded text module: a test fills the map with just the ids it needs and may
// change any field between calls. The context keeps a pointer to this object, so the next load
// sees the change at once.
class MapTexts final : public CStmTexts {
public:
    std::map<uint32_t, std::wstring> texts;
    bool rtl = false;
    std::wstring measure = L"0";
    // Comes back as n=94 in the header of the ink web address test.
    int32_t nation = 94;

    // An id without an entry gives an empty string. Tests use this to play a module that lacks a
    // text, for example id 9999 or 1938 after its erase.
    CStmString LoadText(uint32_t id) const override {
        const auto found = texts.find(id);
        return found == texts.end() ? CStmString() : CStmString(found->second.c_str());
    }
    bool IsRtlReading() const override { return rtl; }
    CStmString MeasurementSystem() const override { return CStmString(measure.c_str()); }
    int32_t UserNation() const override { return nation; }
};

std::wstring W(const CStmString& s) { return std::wstring(s.c_str()); }

// Holds the inputs of a status object: the printer tables, the converted reply, the table row and
// the texts. A test changes these members and then asks Object() for a new object, so each
// expectation is about the inputs as they stand at that call.
class StatusObject : public ::testing::Test {
protected:
    CPrinterDependTables tables = kv470::Tables();
    MapTexts texts;
    CStatusReply reply;
    STM_STATUS_INFO row{};

    void SetUp() override {
        // The context is shared by the whole process, so it is copied here and put back in
        // TearDown. Without that, the profile switches and region codes set by one test would
        // reach the next.
        saved = StmContext();
        // The pointer is to a member of the fixture and would dangle once the fixture is gone;
        // restoring the context in TearDown, which runs before destruction, prevents that.
        StmContext().texts = &texts;
        StmContext().displayName = L"KV470 Studio";
        StmContext().regionCode = L"40";
        row.nColumn[12] = kButtonNone;
    }
    void TearDown() override { StmContext() = saved; }

    // An object of the reply and the row as they stand (texts k and message id set by the test).
    std::unique_ptr<CPrinterStatus> Object(bool withReply = true) {
        // Reply and row are handed over by address, so both must outlive the object; as fixture
        // members they do.
        StatusClassInfo info;
        info.pStatusBuff = withReply ? &reply : nullptr;
        info.pStatusInfo = &row;
        return std::make_unique<CPrinterStatus>(info, tables);
    }
    // Column 5 of the row is the id of the detailed text, and it stays set after the call. Each
    // use also checks that the returned count is the length of the text, so the tests need compare
    // only the text.
    std::wstring StatusText(int32_t k) {
        row.nColumn[5] = k;
        CStmString out;
        const size_t n = Object()->LoadStatusString(out);
        EXPECT_EQ(n, out.GetLength());
        return W(out);
    }
    // Appends to the warnings already there; a test that wants a new list clears reply.Warning
    // first. ErrorCode, in contrast, replaces the old code.
    void Warnings(std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes) reply.Warning.AddTail(c);
    }
    void ErrorCode(uint8_t code) {
        reply.Error.Clear();
        reply.Error.AddTail(code);
    }

private:
    CStmContext saved;
};

TEST_F(StatusObject, StatusMessageAndFatalErrorCode) {
    texts.texts = {{3510, L"Paper jam"}, {4055, L"Service error %FatalErrorInfo% (%FatalErrorInfo%)"}, {3514, L"Unknown"}};
    CStmString out;
    row.nColumn[4] = 3510;
    // The count returned is in characters: "Paper jam" has 9.
    EXPECT_EQ(Object()->LoadStatusMessage(out), 9u);
    EXPECT_EQ(W(out), L"Paper jam");
    row.nColumn[4] = 4055;
    reply.FatalError = 1;
    // Printed as two upper-case hex digits with the leading zero kept, at every occurrence of the
    // token.
    reply.FatalErrorCode = 0x0A;
    Object()->LoadStatusMessage(out);
    EXPECT_EQ(W(out), L"Service error 0A (0A)");
    // The row still names 4055, but without a fatal error there is no code to show, so text 3514
    // is loaded instead.
    reply.FatalError = 0;
    Object()->LoadStatusMessage(out);
    EXPECT_EQ(W(out), L"Unknown");
    row.nColumn[4] = 9999;  // not in the module
    // The old content must go as well: out still holds "Unknown" from the call before.
    EXPECT_EQ(Object()->LoadStatusMessage(out), 0u);
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(StatusObject, PaperCounterTexts) {
    texts.texts = {{3088, L"About %cnt% m left (%.1f)"}, {3089, L"About %cnt% cm left (%d)"}};
    // The two bytes form one number of centimetres, high byte first: 0x012C is 300. Text 3088
    // shows it as 3.0 metres and text 3089 as it is; the token and the printf placeholder get the
    // same value.
    reply.PaperRemainHigh = 0x01;
    reply.PaperRemainLow = 0x2C;
    EXPECT_EQ(StatusText(3088), L"About 3.0 m left (3.0)");
    EXPECT_EQ(StatusText(3089), L"About 300 cm left (300)");
}

TEST_F(StatusObject, InkListFrames) {
    texts.texts = {{3024, L"Replace:\r\n%ink%"}, {3103, L"Not installed: %s"}, {3051, L"Low:\r\n%ink%"},
                   {3187, L"Check %ink%"}, {3188, L"Check (elsewhere) %ink%"}, {2003, L"Queue %s ready"},
                   {3117, L"Load paper, then %btn%.%s"}, {3118, L"Load paper (languages)%s"}, {35273, L"Continue"}};
    // The codes decide the letters in the lists: by position Y, LC, C, LM, K, M. A list follows
    // ink positions, so Y comes before C.
    for (int i = 0; i < 6; ++i) reply.InkCode[i] = std::vector<uint16_t>{5, 6, 3, 7, 1, 4}[i];
    // Each ink has four bits, starting at 4 * index. Bit 0 is set for inks 0 and 2 (text 3024),
    // bit 3 for ink 1 (text 3103) and bit 2 for ink 5 (text 3187).
    reply.InkStateBits = (1ull << 0) | (1ull << 8) | (1ull << (4 * 1 + 3)) | (1ull << (4 * 5 + 2));
    // Text 3051 takes its list from the warning bits instead, with the same four-bit spacing: bit
    // 12 belongs to ink 3, LM.
    reply.WarningBits = 1ull << (4 * 3);
    EXPECT_EQ(StatusText(3024), L"Replace:\r\nY\r\nC\r\n");
    EXPECT_EQ(StatusText(3103), L"Not installed: LC\r\n");
    EXPECT_EQ(StatusText(3051), L"Low:\r\nLM\r\n");
    EXPECT_EQ(StatusText(3187), L"Check M\r\n");
    // For this region the id 3187 loads text 3188; the ink list stays the same.
    StmContext().regionCode = L"07";
    EXPECT_EQ(StatusText(3187), L"Check (elsewhere) M\r\n");
    EXPECT_EQ(StatusText(2003), L"Queue KV470 Studio ready");
    // In right-to-left reading a left-to-right mark (U+200E) follows the printer name, so that the
    // Latin name keeps its place in the line.
    texts.rtl = true;
    EXPECT_EQ(StatusText(2003), L"Queue KV470 Studio\x200E ready");
    // The button text is put in and the trailing %s, which has nothing to show here, disappears.
    EXPECT_EQ(StatusText(3117), L"Load paper, then Continue.");
    // With this profile value the id 3117 loads text 3118, and its %s is again filled with
    // nothing.
    StmContext().profile.loadingLanguage = 1;
    EXPECT_EQ(StatusText(3117), L"Load paper (languages)");
}

TEST_F(StatusObject, GenuineAndMaskLists) {
    texts.texts = {{3197, L"%ink%"}, {3042, L"%ink%"}};
    for (int i = 0; i < 6; ++i) reply.InkCode[i] = std::vector<uint16_t>{5, 6, 3, 7, 1, 4}[i];
    // Ink 2 not installed and flagged third-party; ink 4 flagged but installed.
    reply.InkStateBits = 1ull << (4 * 2 + 3);
    reply.Ink[2] = kInkNotInstalled;
    // The flags read here lie in the upper 16 bits, one per ink. Ink 4 shows that the flag alone
    // does not put an ink on the list of text 3197.
    reply.CartridgeFlags = (1u << 2 | 1u << 4) << 16;
    EXPECT_EQ(StatusText(3197), L"C\r\n");
    reply.CartridgeFlags = 0xFFFFFFFF;  // no field 0x24: nothing listed
    EXPECT_EQ(StatusText(3197), L"");
    reply.CartridgeMaskWord = 0x21;  // inks 0 and 5
    EXPECT_EQ(StatusText(3042), L"Y\r\nM\r\n");
    // All bits set means that there is no mask. Read as a mask it would list all six inks, so the
    // empty text shows that the value is tested first.
    reply.CartridgeMaskWord = 0xFFFFFFFF;
    EXPECT_EQ(StatusText(3042), L"");
}

TEST_F(StatusObject, MaintenanceBoxTexts) {
    texts.texts = {{3028, L"Replace the %mnt%."}, {3068, L"The %mnt% and %s"}};
    StmContext().profile.maintenanceBox1 = L"box A";
    // The percent sign is on purpose: were the name put into the text before the %s is formatted,
    // "% a" would be read as a placeholder of its own.
    StmContext().profile.maintenanceBox2 = L"box 100%";
    EXPECT_EQ(StatusText(3028), L"Replace the box A.");
    EXPECT_EQ(StatusText(3068), L"The box 100% and box 100%");
    // The tank number changes only what %s names; %mnt% in text 3068 stays with the second box.
    StmContext().profile.maintenanceTankNum = 1;
    EXPECT_EQ(StatusText(3068), L"The box 100% and box A");
}

TEST_F(StatusObject, TokensOfTheDetailedText) {
    texts.texts = {{3014, L"[%servicerequestcode%] %printerparts% @ %printerlocation%; %btn%; %queuename%"},
                   {35270, L"OK"},  {41001, L"Parts"}, {41002, L"Head"}, {41003, L"Pump"}, {41004, L"Cutter"},
                   {41005, L"Belt"}, {42001, L"Inside"}, {42002, L"Front"}, {42005, L"Rear"}};
    // The service code is shown as four hex digits. With error 0x00 it also picks the part: 0x1552
    // gives the pump, while 0x2000 gives the general text 41001.
    reply.ServiceRequestCode = 0x1552;
    ErrorCode(0x00);
    EXPECT_EQ(StatusText(3014), L"[1552] Pump @ Inside; OK; KV470 Studio");
    reply.ServiceRequestCode = 0x2000;
    EXPECT_EQ(StatusText(3014), L"[2000] Parts @ Inside; OK; KV470 Studio");
    // Another error: the warnings decide; 0x21 lists the parts of the detail bits.
    ErrorCode(0x04);
    // The place is text 42001 + location, so 4 gives 42005, "Rear", and 1 gives 42002, "Front".
    reply.PrinterLocation = 4;
    // Bits 0 and 3 name the head and the cutter; several parts are joined by a line break.
    reply.ServiceRequestDetail = 1 | 8;
    Warnings({0x21});
    EXPECT_EQ(StatusText(3014), L"[2000] Head\r\nCutter @ Rear; OK; KV470 Studio");
    reply.Warning.Clear();
    // A second warning beside 0x21 ends the list of parts although the detail bits are still set,
    // and the general text returns.
    Warnings({0x21, 0x30});
    reply.PrinterLocation = 9;
    EXPECT_EQ(StatusText(3014), L"[2000] Parts @ Inside; OK; KV470 Studio");
    reply.Warning.Clear();
    // Without detail bits there is nothing to list, so 0x21 alone gives the general part text, but
    // the location is still used.
    reply.ServiceRequestDetail = 0;
    Warnings({0x21});
    reply.PrinterLocation = 1;
    EXPECT_EQ(StatusText(3014), L"[2000] Parts @ Front; OK; KV470 Studio");
}

TEST_F(StatusObject, UserSupportCode) {
    texts.texts = {{3067, L"Call us: %usersupportcode%"}, {3002, L"Help: %usersupportcode%"}, {40501, L"Code "},
                   {40502, L"is "}, {40611, L"A1"}, {40612, L"A2"}, {40614, L"A8"}, {40800, L"none"}, {40602, L"H7"}};
    // Each set bit adds a code text: 1 gives 40611, 2 gives 40612 and 8 gives 40614. They are
    // joined by ", " after the two lead-in texts; without bits text 40800 takes their place.
    reply.ServiceRequestDetail = 1 | 2 | 8;
    EXPECT_EQ(StatusText(3067), L"Call us: Code is A1, A2, A8");
    reply.ServiceRequestDetail = 0;
    EXPECT_EQ(StatusText(3067), L"Call us: Code is none");
    // Text 3002 gets its code from the text id in column 6 of the row, not from the detail bits.
    row.nColumn[6] = 40602;
    EXPECT_EQ(StatusText(3002), L"Help: Code is H7");
    // Right-to-left reading puts the pieces together in reverse: the last code first, " ," as
    // separator, then "is " and "Code ". The pieces themselves are not changed.
    texts.rtl = true;
    reply.ServiceRequestDetail = 1 | 2;
    EXPECT_EQ(StatusText(3067), L"Call us: A2 ,A1is Code ");
    row.nColumn[6] = 40699;  // no help text: the token stays
    EXPECT_EQ(StatusText(3002), L"Help: %usersupportcode%");
}

TEST_F(StatusObject, MediaAndPaperTexts) {
    texts.texts = {{1930, L"(unknown)"}, {1931, L"Custom %d"},        {1932, L"(no width)"}, {1933, L"%.1f in"},
                   {1938, L"%d mm"},     {1934, L"(no paper)"},       {1935, L"%d m"},       {1936, L"%d ft"},
                   {1940, L"Glossy"},    {3099, L"%medianame% %mediawidth%"}};
    CStmString out;
    // Each lambda builds a new object, so changes to the reply or the texts made between two calls
    // count.
    auto name = [&] { Object()->GetMediaName(out); return W(out); };
    auto width = [&] { Object()->GetMediaWidth(out); return W(out); };
    auto paper = [&] { Object()->GetPaperRemainText(out); return W(out); };
    EXPECT_EQ(name(), L"(unknown)");  // 0x2D and 0x2C empty
    reply.Data2C[0] = 0x06;
    reply.Data2C[1] = 0xA4;  // 1700: snapped to 1800, 5 inches
    // The first byte chooses the way to the name: 1 looks the second byte up in the built-in
    // table, 2 prints it as the number of a custom medium.
    reply.Data2D[0] = 1;
    reply.Data2D[1] = 139;
    EXPECT_EQ(name(), L"Glossy");
    reply.Data2D[1] = 15;
    EXPECT_EQ(name(), L"(unknown)");
    reply.Data2D[1] = 254;
    EXPECT_EQ(name(), L"(unknown)");
    reply.Data2D[0] = 2;
    reply.Data2D[1] = 7;
    EXPECT_EQ(name(), L"Custom 7");
    reply.Data2D[0] = 1;
    reply.Data2D[1] = 151;  // a row whose text the module lacks
    EXPECT_EQ(name(), L"(unknown)");
    // 1800 units are 5.0 inches, thus 360 to the inch, and 5 * 25.4 is 127 mm. The width does not
    // depend on whether the media name was found.
    EXPECT_EQ(width(), L"5.0 in(127 mm)");
    reply.Data2D[1] = 139;
    EXPECT_EQ(StatusText(3099), L"Glossy 5.0 in(127 mm)");
    reply.PaperRemainHigh = 0x27;
    reply.PaperRemainLow = 0x10;  // 10000 cm
    EXPECT_EQ(paper(), L"100 m");
    // The measurement system switches to feet: 100 m / 0.3048 is about 328.08, shown as 328.
    texts.measure = L"1";
    EXPECT_EQ(paper(), L"328 ft");
    // A width of zero means no paper, so the remaining length is not shown either, although its
    // bytes still say 10000.
    reply.Data2C[0] = reply.Data2C[1] = 0;
    EXPECT_EQ(width(), L"(no width)");
    EXPECT_EQ(paper(), L"(no paper)");
    texts.texts.erase(1938);
    // 16 is a usable width and snaps to 1446, yet the text falls back as a whole because the
    // millimetre part cannot be loaded.
    reply.Data2C[1] = 0x10;
    EXPECT_EQ(width(), L"(no width)");
    // The driver's settings road: its name, or none.
    StmContext().profile.getStrFromYot = 1;
    // The function is set for the class and not for one object, so it would outlive this test if
    // it were not set back to null below.
    CPrinterStatus::SetDriverMediaName([](uint8_t b) { return CStmString(b == 139 ? L"Photo Glossy" : L""); });
    EXPECT_EQ(name(), L"Photo Glossy");
    CPrinterStatus::SetDriverMediaName(nullptr);
    // Without the function the built-in table is not asked, though it has a row for 139: the
    // profile switch is still on.
    EXPECT_EQ(name(), L"(unknown)");
    // Without a reply: nothing.
    Object(false)->GetMediaName(out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(StatusObject, MediaTableAndStandardWidths) {
    EXPECT_EQ(BuiltInMediaTextId(139), 1940);
    EXPECT_EQ(BuiltInMediaTextId(0), 1958);
    EXPECT_EQ(BuiltInMediaTextId(151), 1972);
    EXPECT_EQ(BuiltInMediaTextId(15), -1);  // only rows with another second byte
    EXPECT_EQ(BuiltInMediaTextId(200), -1);
    // Pairs of input and expected width, placed around the midpoints. Between 1446 and 1800 the
    // middle is 1623: 1622 goes down and 1623, the tie, goes up. Zero stays zero, and anything
    // above the widest width becomes 2976.
    const uint32_t widths[][2] = {{0, 0}, {1, 1446}, {1622, 1446}, {1623, 1800}, {1977, 2154}, {2926, 2877}, {2927, 2976}, {9000, 2976}};
    for (const auto& w : widths) EXPECT_EQ(StandardMediaWidth(w[0]), w[1]) << w[0];
}

TEST_F(StatusObject, InkValuesInTheirForms) {
    // One value for each case: 0 and 40 are levels and the four high ones are special states. The
    // letter form replaces only the special ones (254 becomes 'r') and the state form maps every
    // one, for example 0 to 2 and 40 to 1.
    const uint8_t ink[6] = {0, 254, 40, 253, 251, 250};
    std::copy(ink, ink + 6, reply.Ink);
    // The codes are wider than a byte, so the code form returns the low byte: 0x103 gives 3. Only
    // the first InkEntries positions are filled and the last two read 0.
    for (int i = 0; i < 6; ++i) reply.InkCode[i] = static_cast<uint16_t>(0x100 + i);
    reply.InkEntries = 4;
    // The low warning is 0x10 plus the ink's index, so 0x12 is about ink 2 only.
    Warnings({0x12});
    auto obj = Object();
    uint8_t out[6] = {};
    ASSERT_EQ(obj->GetInkStatus(kInkValues, out, 6), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>(ink, ink + 6));
    ASSERT_EQ(obj->GetInkStatus(kInkLetters, out, 6), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0, 'r', 40, 'i', 'g', 'f'}));
    ASSERT_EQ(obj->GetInkStatus(kInkStates, out, 6), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{2, 4, 1, 5, 6, 7}));
    ASSERT_EQ(obj->GetInkStatus(kInkCodes, out, 6), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0, 1, 2, 3, 0, 0}));
    ASSERT_EQ(obj->GetInkStatus(kInkExtraValues, out, 6), 1);
    EXPECT_EQ(out[0], 0xFF);
    // The count must be exactly the six inks; a wrong count, an unknown form, a null buffer or a
    // missing reply gives 0.
    EXPECT_EQ(obj->GetInkStatus(kInkValues, out, 5), 0);
    EXPECT_EQ(obj->GetInkStatus(5, out, 6), 0);
    EXPECT_EQ(obj->GetInkStatus(kInkValues, nullptr, 6), 0);
    EXPECT_EQ(Object(false)->GetInkStatus(kInkValues, out, 6), 0);
    EXPECT_EQ(obj->GetInkLowFlag(2), 1);
    EXPECT_EQ(obj->GetInkLowFlag(3), 0);
    EXPECT_EQ(obj->GetInkLowFlag(-1), 0);
    EXPECT_EQ(obj->GetInkLowFlag(6), 0);
}

TEST_F(StatusObject, PaperRemainNumberAndMaintenanceTank) {
    EXPECT_EQ(Object()->GetPaperRemainNo(), -1);
    reply.PaperRemainValid = 1;
    // The expected numbers by state: 0 to 2 give 82 to 84, and 3 has no number.
    const int32_t numbers[] = {82, 83, 84, -1};
    for (uint8_t state = 0; state < 4; ++state) {
        reply.PaperRemainState = state;
        EXPECT_EQ(Object()->GetPaperRemainNo(), numbers[state]);
    }
    EXPECT_EQ(Object(false)->GetPaperRemainNo(), -1);

    uint8_t out[2] = {7, 7};
    EXPECT_EQ(Object()->GetMaintenanceTankState(0, out, 2), 1);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    reply.TankCount = 1;
    reply.TankCode[0] = 'w';
    // Filled again to show that with one tank the second byte is left alone, whereas without tanks
    // both were set to 0xFF.
    out[1] = 7;
    Object()->GetMaintenanceTankState(0, out, 2);
    EXPECT_EQ(out[0], 'w');
    EXPECT_EQ(out[1], 7);
    EXPECT_EQ(Object()->GetMaintenanceTankState(0, out, 3), 0);
    EXPECT_EQ(Object()->GetMaintenanceTankState(2, out, 2), 0);
    // An error makes its tank 2 (0x10 the first, 0x2E the second) and a warning makes it 1 (0x20
    // the first, 0x22 the second). The first two rows show that an error for one tank leaves the
    // other at 0 even if that one has a warning.
    const struct {
        uint8_t error;
        std::initializer_list<uint8_t> warnings;
        uint8_t first, second;
    } cases[] = {{0x10, {0x22}, 2, 0}, {0x2E, {0x20}, 0, 2}, {0x00, {0x20, 0x22}, 1, 1}, {0x00, {0x22}, 0, 1}, {0x00, {}, 0, 0}};
    for (const auto& c : cases) {
        ErrorCode(c.error);
        reply.Warning.Clear();
        for (uint8_t w : c.warnings) reply.Warning.AddTail(w);
        ASSERT_EQ(Object()->GetMaintenanceTankState(1, out, 2), 1);
        EXPECT_EQ(out[0], c.first) << int(c.error);
        EXPECT_EQ(out[1], c.second) << int(c.error);
    }
}

TEST_F(StatusObject, GenuineFlagAndNotificationValues) {
    EXPECT_EQ(Object()->HasNonGenuineInk(), 0);  // no field 0x24
    reply.CartridgeFlags = 0;
    EXPECT_EQ(Object()->HasNonGenuineInk(), 0);
    // One set bit in the lower half is enough; the upper half is what the ink list of text 3197
    // reads.
    reply.CartridgeFlags = 1u << 3;
    EXPECT_EQ(Object()->HasNonGenuineInk(), 1);
    EXPECT_EQ(Object(false)->HasNonGenuineInk(), 0);
    EXPECT_EQ(Object()->LookupPrinterTableValue(5), 4);
    EXPECT_EQ(Object()->LookupPrinterTableValue(1), 1);
    // A number without a row gives 0.
    EXPECT_EQ(Object()->LookupPrinterTableValue(99), 0);
    EXPECT_EQ(Object()->LookupPrinterTableValue(255), 0);
}

TEST_F(StatusObject, InkWebAddress) {
    StmContext().profile.enableStatUrl = 1;
    // The levels and codes of the address come from this copy, while the low mark ",L" comes from
    // the warnings of the object's own reply. The count ICNUM is the model's six cartridges, even
    // though the copy has one entry.
    CStatusReply copy;
    copy.InkCount = 1;
    copy.Ink[0] = 55;
    copy.InkCode[0] = 5;
    copy.InkColor[0] = 3;
    Warnings({0x10});
    reply.Ink[0] = 55;
    CStmString out;
    Object()->GetInkStatusURL(out, &copy, 0);
    EXPECT_EQ(W(out), L"&ICNUM=6&IC01=Y,55,L");
    // Without a reply: the model's cartridges; entries the copy lacks are NA.
    Object(false)->GetInkStatusURL(out, &copy, 0);
    EXPECT_EQ(W(out), L"&ICNUM=6&IC01=Y,55&IC02=LC,NA&IC03=C,NA&IC04=LM,NA&IC05=K,NA&IC06=M,NA");
    // The header, with and without the nation.
    StmContext().profile.enableStUrlHdr = 1;
    StmContext().profile.ioUrlMdl = L"KV470";
    // The header is filled with the profile's model name and the user's nation. It appears only
    // when the last argument is 1, even with the profile switch on.
    texts.texts[31087] = L"?mdl=%s&n=%d";
    Object()->GetInkStatusURL(out, &copy, 1);
    EXPECT_EQ(W(out), L"?mdl=KV470&n=94&ICNUM=6&IC01=Y,55,L");
    Object()->GetInkStatusURL(out, &copy, 0);
    EXPECT_EQ(W(out), L"&ICNUM=6&IC01=Y,55,L");
    // With this switch the header is formatted with the model name alone, so the text has to have
    // a single placeholder.
    tables.compileSw[2] = 1;
    texts.texts[31087] = L"?mdl=%s";
    Object()->GetInkStatusURL(out, &copy, 1);
    EXPECT_EQ(W(out), L"?mdl=KV470&ICNUM=6&IC01=Y,55,L");
    // No copy, or parameters switched off: empty.
    Object()->GetInkStatusURL(out, nullptr, 1);
    EXPECT_TRUE(out.IsEmpty());
    StmContext().profile.enableStatUrl = 0;
    Object()->GetInkStatusURL(out, &copy, 1);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(InkStatusUrl, TemplateOfTheCartridges) {
    CStmContext saved = StmContext();
    CPrinterDependTables tables = kv470::Tables();
    const uint8_t codes[] = {3, 99}, colours[] = {1, 99};
    // A start value that shows the refused call leaves the output untouched.
    CStmString out(L"kept");
    EXPECT_EQ(GetInkStatusURL2(tables, 2, codes, colours, out), 0);
    EXPECT_EQ(W(out), L"kept");
    StmContext().profile.enableStatUrl = 1;
    EXPECT_EQ(GetInkStatusURL2(tables, 2, codes, colours, out), 1);
    // The first ink's code from the ink URL code table; the second, without a row, only its value.
    EXPECT_EQ(W(out), L"&ICNUM=%d&IC01=C,%s%s");
    // Codes 11 and 1 both have the letter K, so two entries may carry the same letter under
    // different numbers.
    const uint8_t black[] = {11, 1}, blackColours[] = {0, 0};
    EXPECT_EQ(GetInkStatusURL2(tables, 2, black, blackColours, out), 1);
    EXPECT_EQ(W(out), L"&ICNUM=%d&IC01=K,%s&IC02=K,%s");
    // This switch replaces the entries for each ink by a single one with the letter I, whatever
    // the codes are.
    tables.compileSw[6] = 1;
    EXPECT_EQ(GetInkStatusURL2(tables, 2, codes, colours, out), 1);
    EXPECT_EQ(W(out), L"&ICNUM=%d&IC01=I,%s");
    StmContext() = saved;
}

TEST_F(StatusObject, CreateStatusObjectOfTheKV470Replies) {
    texts.texts = {{3524, L"Ink end"}, {3024, L"Replace:\r\n%ink%"}};
    CStatusInfo info(tables, 4);
    // The smallest reply for an ink-end status: two status fields and six levels, of which only
    // the second is 0. That position is LC on this model, which is why the detailed text lists it.
    const Bytes bytes = BinaryReply({{0x01, {0x00}}, {0x02, {0x05}}, Inks({60, 0, 60, 60, 60, 60})});
    auto obj = info.CreateStatusObject(kChannelLocalStatus, bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->HasReply());
    EXPECT_EQ(obj->StatusInfoRow().nColumn[1], 2);
    EXPECT_EQ(obj->PrinterBmp().nBitmapId, 512);
    CStmString out;
    obj->LoadStatusMessage(out);
    EXPECT_EQ(W(out), L"Ink end");
    obj->LoadStatusString(out);
    EXPECT_EQ(W(out), L"Replace:\r\nLC\r\n");
    TroubleShootInfo ts;
    EXPECT_EQ(obj->GetTroubleShootInfo(ts), kTsNone);  // no profile path: no choice
    // A forced number without a reply; an unreadable reply gives none.
    auto forced = info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 110, 0, 7);
    ASSERT_NE(forced, nullptr);
    EXPECT_FALSE(forced->HasReply());
    // The last argument is handed through unchanged as the object's value.
    EXPECT_EQ(forced->Value(), 7);
    // Field 0x01 is left out, and this alone makes the reply unreadable.
    const Bytes broken = BinaryReply({{0x02, {0x05}}});
    EXPECT_EQ(info.CreateStatusObject(kChannelLocalStatus, broken.data(), static_cast<int32_t>(broken.size()), 0, 0, 0), nullptr);
}

// The numbers the status window forces without a reply (the status channels' own, "no status
// yet" among them) find their own rows, not the channel's default row (-1).
TEST_F(StatusObject, EveryForcedStatusOfTheWindowHasItsOwnRow) {
    CStatusInfo info(tables, 4);
    for (uint32_t channel : {kChannelStatus, kChannelLocalStatus}) {
        for (int32_t number : {16, 21, 22, 72, 110, 111, 1000}) {
            // Names the pair in each failure message, since all pairs share the same lines.
            SCOPED_TRACE(testing::Message() << "channel " << channel << " status " << number);
            auto forced = info.CreateStatusObject(channel, nullptr, 0, static_cast<uint32_t>(number), 0, 0);
            ASSERT_NE(forced, nullptr);
            // Column 1 holds the status number of the row; the default row would show -1 here.
            EXPECT_EQ(forced->StatusInfoRow().nColumn[1], number);
        }
    }
}

TEST_F(StatusObject, TroubleDialogChoiceOfRows72And110) {
    CStatusInfo info(tables, 4);
    // The profile path has to be set first: without one the choice is kTsNone.
    ASSERT_EQ(info.SetProfilePath(L"KV470.DAT"), 1);
    TroubleShootInfo ts;
    auto obj = info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 110, 0, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetTroubleShootInfo(ts), kTs110);
    // 72 only with a converted reply.
    auto noReply = info.CreateStatusObject(kChannelLocalStatus, nullptr, 0, 72, 0, 0);
    EXPECT_NE(noReply->GetTroubleShootInfo(ts), kTs72);
    const Bytes bytes = BinaryReply({{0x01, {0x00}}});
    // Here a reply and a forced number come together: the number picks the row and the reply
    // fulfils the condition of 72.
    auto withReply = info.CreateStatusObject(kChannelLocalStatus, bytes.data(), static_cast<int32_t>(bytes.size()), 72, 0, 0);
    EXPECT_EQ(withReply->GetTroubleShootInfo(ts), kTs72);
    info.SetProfilePath(nullptr);
    EXPECT_TRUE(info.ProfilePath().IsEmpty());
}

}  // namespace
