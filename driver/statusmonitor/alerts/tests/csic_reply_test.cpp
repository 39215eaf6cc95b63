// The cartridge-chip reply parser, the DAT-file names and the logo tests, as tables of cases.
#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The vector holds the text without a terminating zero, so its size is the exact reply length that
// the parser is given. The cases that count bytes (11, 13, 14) depend on that.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Nine bytes long, which is where the byte counts in the case names come from: 9 plus "II" is 11,
// plus "II:0" is 13, plus "II:01" is 14. This and the next three constants must stay above
// kReplies, because objects in one source file are initialized in the order they are defined.
const std::string kHead = "@BDC PS\r\n";
const std::string kFields = "PDY:15;PDM:0A;IC1:12AB;IC2:0C0D;IK1:01;IK2:02;LOG:NORDA;";

// The tables fill this by position, and neighbouring members share a type. A changed member order
// would still compile while the expected values landed in the wrong fields.
struct Expect {
    uint8_t version, year, month;
    uint16_t code1, code2;
    uint8_t kind1, kind2;
    const wchar_t* logo;
};

// One reply with the return value, the trace text and the record it must leave behind. The record
// is compared for failing replies too, because a failure can keep what was read before it.
struct ReplyCase {
    const char* what;
    std::string reply;
    // 1 needs an end mark, 0x0C or 0xFF, after the fields. A reply that passes the header and
    // version checks but lacks the mark gives -1 with a null step, so -1 alone does not mean that
    // the record is empty.
    int result;
    const char* step;  // trace text of the failed step, or null
    Expect record;
};

// The values of kFields behind "II:01;". Digits are read as hexadecimal pairs, so "PDY:15" is
// stored as 0x15 and not as 15, and "IC1:12AB" as 0x12AB.
const Expect kFull = {0x01, 0x15, 0x0A, 0x12AB, 0x0C0D, 0x01, 0x02, L"NORDA"};
// The state of a record before a field is stored in it. Rows that mix these values with read ones
// show how far the parser came: "II:01" without a semicolon has stored version 0x01 and nothing
// else.
const Expect kReset = {0xFF, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L""};

// A value counts once it is complete: "PDY:15" without its semicolon leaves the year at 0xFF, and
// "IC1:12" leaves the code at 0xFFFF. The logo differs, as "LOG:NORD" cut by the end still gives
// "NORD". A bad digit reads as 0 without failing the reply, so "Z5" becomes 0x05.
const ReplyCase kReplies[] = {
    {"a whole reply", kHead + "II:01;" + kFields + "\x0c", 1, nullptr, kFull},
    {"ended by 0xFF", kHead + "II:01;" + kFields + "\xff", 1, nullptr, kFull},
    {"no end mark keeps the fields read", kHead + "II:01;" + kFields, -1, nullptr, kFull},
    {"exactly 14 bytes", kHead + "II:01", -1, "error 3\n", {0x01, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L""}},
    {"11 bytes", kHead + "II", -1, "error 1\n", kReset},
    {"13 bytes", kHead + "II:0", -1, "error 2\n", kReset},
    {"another tag", kHead + "IX:01;" + kFields + "\x0c", -1, "error 6\n", kReset},
    {"no semicolon behind the version", kHead + "II:01:" + kFields + "\x0c", -1, "error 4\n",
     {0x01, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L""}},
    {"other keys are skipped", kHead + "II:02;IQT:01;PDY:15;STY:25;PDM:0A;IK:0064;IC1:12AB;IC2:0C0D;SID:0000;IK1:01;IK2:02;"
                                        "ERC:0000;LOG:NORDA;\x0c",
     1, nullptr, {0x02, 0x15, 0x0A, 0x12AB, 0x0C0D, 0x01, 0x02, L"NORDA"}},
    {"lower-case tag and keys", kHead + "ii:01;pdy:15;Pdm:0a;ic1:12ab;IC2:0c0d;ik1:01;iK2:02;log:NORDA;\x0c", 1, nullptr, kFull},
    {"an empty logo text", kHead + "II:00;LOG:;\x0c", 1, nullptr, {0x00, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L""}},
    {"a logo text that runs to the end", kHead + "II:01;LOG:NORD", -1, nullptr,
     {0x01, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L"NORD"}},
    {"a four-digit value cut by the end", kHead + "II:01;PDY:15;IC1:12", -1, nullptr,
     {0x01, 0x15, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L""}},
    {"a value without its semicolon", kHead + "II:01;PDY:15", -1, nullptr, {0x01, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L""}},
    {"the emulator's default chip", kHead + "ii:03;IQT:01;PDY:18;PDM:06;STY:25;IC1:3412;IC2:0000;IK:0064;LOG:SLOT1;\x0c", 1,
     nullptr, {0x03, 0x18, 0x06, 0x3412, 0x0000, 0xFF, 0xFF, L"SLOT1"}},
    {"non-hexadecimal digits count as 0", kHead + "II:0G;PDY:Z5;\x0c", 1, nullptr,
     {0x00, 0x05, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF, L""}},
};

// Index 3 leaves a neighbour on both sides to check. The old logo planted there must be gone even
// in rows that expect kReset, which shows that the record is reset before the tag and version are
// examined.
TEST(CartridgeReply, ParsesEachCaseAsTheTableSays) {
    for (const ReplyCase& c : kReplies) {
        SCOPED_TRACE(c.what);
        CsicCartridgeInfo records[kCsicCartridgeMax];
        records[3].strLogo = L"old";
        const std::vector<uint8_t> bytes = Bytes(c.reply);
        // A non-null start value proves that the parser itself writes null when no step failed, so
        // callers need not clear the pointer first.
        const char* step = "not set";
        EXPECT_EQ(CsicAnalyzeReply(bytes.data(), static_cast<int32_t>(bytes.size()), records, 3, &step), c.result);
        if (c.step == nullptr) {
            EXPECT_EQ(step, nullptr);
        } else {
            // ASSERT rather than EXPECT, because the string comparison below needs a pointer to
            // read.
            ASSERT_NE(step, nullptr);
            EXPECT_STREQ(step, c.step);
        }
        const CsicCartridgeInfo& r = records[3];
        EXPECT_EQ(r.byFormatVersion, c.record.version);
        EXPECT_EQ(r.byProductYear, c.record.year);
        EXPECT_EQ(r.byProductMonth, c.record.month);
        EXPECT_EQ(r.wCode1, c.record.code1);
        EXPECT_EQ(r.wCode2, c.record.code2);
        EXPECT_EQ(r.byInkKind1, c.record.kind1);
        EXPECT_EQ(r.byInkKind2, c.record.kind2);
        EXPECT_STREQ(r.strLogo.c_str(), c.record.logo);
        // No key in the table stores into the reserved fields, so they must hold their reset
        // values after good and bad replies alike.
        EXPECT_EQ(r.wReserved1, 0xFFFF);
        EXPECT_EQ(r.byReserved[0], 0xFF);
        EXPECT_EQ(r.byReserved[1], 0xFF);
        EXPECT_STREQ(records[2].strLogo.c_str(), L"");  // the neighbours are untouched
        EXPECT_EQ(records[4].byFormatVersion, 0xFF);
    }
}

// These calls fail before the record is reset, unlike the short or mistagged replies of the test
// above, which end with reset values. A caller therefore keeps its earlier record when the
// arguments or the header are refused.
TEST(CartridgeReply, RefusedArgumentsAndHeadersLeaveTheRecordUntouched) {
    const std::vector<uint8_t> good = Bytes(kHead + "II:01;" + kFields + "\x0c");
    const std::vector<uint8_t> wrongHead = Bytes("@BDC ST\r\nII:01;LOG:NORDA;\x0c");
    const std::vector<uint8_t> shortHead = Bytes("@BDC");
    struct Case {
        const char* what;
        const uint8_t* reply;
        int32_t length;
        bool records;
        int32_t index;
    } cases[] = {
        {"no reply", nullptr, 10, true, 0},
        {"length 0", good.data(), 0, true, 0},
        {"negative length", good.data(), -5, true, 0},
        {"no records", good.data(), static_cast<int32_t>(good.size()), false, 0},
        {"negative index", good.data(), static_cast<int32_t>(good.size()), true, -1},
        {"index past the 20 records", good.data(), static_cast<int32_t>(good.size()), true, kCsicCartridgeMax},
        {"another header", wrongHead.data(), static_cast<int32_t>(wrongHead.size()), true, 0},
        {"a reply shorter than the header", shortHead.data(), static_cast<int32_t>(shortHead.size()), true, 0},
        {"the header cut by the length", good.data(), 8, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One record beyond the 20 shows a write past the array.
        CsicCartridgeInfo records[kCsicCartridgeMax + 1];
        for (CsicCartridgeInfo& r : records) {
            // 7 and "kept" are neither reset values nor values found in the replies, so a reset
            // and a parsed field would both show up.
            r.byFormatVersion = 7;
            r.strLogo = L"kept";
        }
        EXPECT_EQ(CsicAnalyzeReply(c.reply, c.length, c.records ? records : nullptr, c.index), -1);
        for (const CsicCartridgeInfo& r : records) {
            EXPECT_EQ(r.byFormatVersion, 7);
            EXPECT_STREQ(r.strLogo.c_str(), L"kept");
        }
    }
}

TEST(CartridgeReply, ResetGivesTheResetValuesAndAConstructedRecordMatches) {
    CsicCartridgeInfo r;
    r.byFormatVersion = 1;
    r.wCode1 = 5;
    r.strLogo = L"NORDA";
    r.Reset();
    // Construction alone must give the reset values. The parsing test relies on this when it
    // expects version 0xFF in a neighbouring record that nobody has reset.
    const CsicCartridgeInfo fresh;
    EXPECT_EQ(r.byFormatVersion, 0xFF);
    EXPECT_EQ(r.wCode1, 0xFFFF);
    EXPECT_TRUE(r.strLogo.IsEmpty());
    EXPECT_EQ(fresh.wCode2, 0xFFFF);
    EXPECT_EQ(fresh.byInkKind2, 0xFF);
}

// Writes each character as two upper-case hexadecimal digits, high half first, so 'K' (0x4B)
// becomes "4B". Only the low 8 bits survive, so the text must stay below 0x100.
std::wstring Hex(const std::wstring& text) {
    std::wstring out;
    const wchar_t* digits = L"0123456789ABCDEF";
    for (wchar_t c : text) {
        out.push_back(digits[(c >> 4) & 15]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// The Unicode left-to-right mark. It is invisible in printed text, so two strings that look equal
// in a failure message may differ by it.
constexpr wchar_t kLrm = 0x200E;

TEST(CartridgeDatValue, DecodesAndSplitsEachCase) {
    struct Case {
        const char* what;
        std::wstring value;
        // With this set, a mark goes behind the first comma and another at the end: "10,20,K"
        // becomes "10,", mark, "20,K", mark. Text without a comma gets one in front, which moves
        // "K" into the second field and leaves the name empty. The rows with a leading comma or an
        // at sign expect no marks.
        bool rtl;
        std::wstring decoded;
        // Leading digits count and the rest is dropped, so "2y" gives 2 and "x1" gives 0. A mark
        // in front of the second field does not stop its number from being read.
        int32_t code1, code2;
        std::wstring name;
    } cases[] = {
        {"codes and a name", Hex(L"10,20,K"), false, L"10,20,K", 10, 20, L"K"},
        {"lower-case digits", L"31302c32302c4b", false, L"10,20,K", 10, 20, L"K"},
        {"an odd length gives nothing", Hex(L"10,20,K") + L"3", false, L"", 0, 0, L""},
        {"an at sign becomes string 30696", Hex(L"7,8,T@1"), false, L"7,8,T(at)1", 7, 8, L"T(at)1"},
        {"a fourth field is left out", Hex(L"1,2,Black,extra"), false, L"1,2,Black,extra", 1, 2, L"Black"},
        {"missing fields give codes 0", Hex(L"33"), false, L"33", 33, 0, L""},
        {"non-digits give code 0", Hex(L"x1,2y,N"), false, L"x1,2y,N", 0, 2, L"N"},
        {"right to left marks the rest", Hex(L"10,20,K"), true, std::wstring(L"10,") + kLrm + L"20,K" + kLrm, 10, 20,
         std::wstring(L"K") + kLrm},
        {"right to left without a comma", Hex(L"K"), true, std::wstring(L",") + kLrm + L"K" + kLrm, 0, 0, L""},
        {"right to left with a leading comma", Hex(L",2,K"), true, L",2,K", 0, 2, L"K"},
        {"right to left with an at sign", Hex(L"1,2,@"), true, L"1,2,(at)", 1, 2, L"(at)"},
        {"a code 0 ends the text", Hex(L"1,2,AB") + L"00" + Hex(L"CD"), false, L"1,2,AB", 1, 2, L"AB"},
        {"an empty value", L"", false, L"", 0, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring decoded = CsicDecodeDatValue(c.value, L"(at)", c.rtl);
        EXPECT_EQ(decoded, c.decoded);
        // Splitting works on the decoded text, so the name keeps a closing mark and the
        // replacement for an at sign.
        const CsicDatEntry entry = CsicSplitDatValue(decoded);
        EXPECT_EQ(entry.code1, c.code1);
        EXPECT_EQ(entry.code2, c.code2);
        EXPECT_EQ(entry.name, c.name);
    }
}

TEST(CartridgeDatValue, ALongValueIsCutTo259Characters) {
    const std::wstring name(400, L'N');
    const CsicDatEntry entry = CsicSplitDatValue(L"1,2," + name);
    // The cut applies to the whole value before it is split: 404 characters become 259, and the 4
    // of "1,2," leave 255 for the name.
    EXPECT_EQ(entry.name.size(), 259u - 4u);
}

// The match is exact in case and in blanks: "NORDA" passes bare or with three trailing blanks, but
// not with one or four. A null text is not genuine.
TEST(CartridgeLogo, OnlyTheThreeTextsAreGenuine) {
    struct Case {
        const wchar_t* text;
        bool genuine;
    } cases[] = {
        {L"NORDA", true},     {L"INKbyNORDA", true}, {L"NORDA   ", true}, {L"NORDA ", false}, {L"Norda", false},
        {L"NORDA    ", false}, {L"INKBYNORDA", false}, {L"", false},       {L"SLOT1", false}, {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CsicIsGenuineLogo(c.text), c.genuine) << (c.text ? "text" : "null");
}

// The bit functions of the KV470's table module.
uint16_t ThirdParty(uint32_t w) { return static_cast<uint16_t>((w >> 16) & 0x3F); }
// Serves as both the refilled and the mask function below. The first is applied to the flags word
// and the second to the mask word, so the shared bits 0 to 5 do not clash.
uint16_t RcMask(uint32_t w) { return static_cast<uint16_t>(w & 0x3F); }

TEST(CartridgeLogo, LogoFlagResultsFollowTheMaskAndTheInkCount) {
    CPrinterDependTables kv470;
    kv470.inkCount = 6;
    kv470.getW3rdParty = ThirdParty;
    kv470.getWRefilled = RcMask;
    kv470.getWRcMask = RcMask;
    // The variants are copies, so they must be made after kv470 is filled. Each then differs from
    // it just in the entries changed here.
    CPrinterDependTables noMask = kv470;
    noMask.getWRcMask = nullptr;
    CPrinterDependTables noThird = kv470;
    noThird.getW3rdParty = nullptr;
    CPrinterDependTables wide = kv470;
    // 32 inks exceed the 20 results, so a loop bounded by the ink count alone would run past the
    // array.
    wide.inkCount = 32;
    wide.getW3rdParty = [](uint32_t w) { return static_cast<uint16_t>(w >> 16); };
    wide.getWRcMask = [](uint32_t w) { return static_cast<uint16_t>(w); };
    wide.getWRefilled = nullptr;
    struct Case {
        const char* what;
        const CPrinterDependTables* tables;
        // e is the expected return value, one bit per marked cartridge. For flags (1 << 19) | 0x1
        // the third-party bits are 0x8 and the refilled bits 0x1; together they give 0x9 within
        // mask 0x3F, so cartridges 0 and 3 are marked.
        uint32_t flags, mask, e;
        std::vector<int32_t> marked;
    } cases[] = {
        {"bit 16 within 0x3F", &kv470, 1u << 16, 0x3F, 0x1, {0}},
        {"bit 16 outside 0x3E", &kv470, 1u << 16, 0x3E, 0x0, {}},
        {"refilled bits", &kv470, 0x22, 0x3F, 0x22, {1, 5}},
        {"third party and refilled", &kv470, (1u << 19) | 0x1, 0x3F, 0x9, {0, 3}},
        {"no mask entry marks none", &noMask, 0x3F003F, 0x3F, 0x0, {}},
        {"no third-party entry", &noThird, (1u << 18) | 0x2, 0x3F, 0x2, {1}},
        {"never past the 20 results", &wide, 0xFFFF0000u, 0xFFFF, 0xFFFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t results[kCsicCartridgeMax + 4];
        // 9 is never a result. It shows that all 20 entries are written, 0 included, even with 6
        // inks, and that the four behind them are not.
        for (int32_t& r : results) r = 9;
        EXPECT_EQ(CsicLogoFlagResults(*c.tables, c.flags, c.mask, results), c.e);
        for (int i = 0; i < kCsicCartridgeMax; ++i) {
            const bool marked = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
            EXPECT_EQ(results[i], marked ? 1 : 0) << "cartridge " << i;
        }
        for (int i = kCsicCartridgeMax; i < kCsicCartridgeMax + 4; ++i) EXPECT_EQ(results[i], 9) << "past the array";
    }
}

}  // namespace

namespace {

// items lists the entries the call must write. Its length is the ink count after the limit of 20,
// or the whole count when nothing is read and the entries keep their "x".
struct CodeListCase {
    const char* what;
    std::string reply;
    int32_t inks;
    bool read;
    std::vector<std::string> items;
};

// An item needs its closing comma, or a semicolon for the last one: in "A,B" with 4 inks the "B"
// has no end and is dropped. The last item runs to the semicolon whatever commas it holds, hence
// "20,21" as the twentieth.
TEST(CsicCodeList, TheItemsAfterTheFirstSemicolonNameEachCartridge) {
    const CodeListCase cases[] = {
        {"six codes, NAVL and a trailing blank", "ia:00;3412,3202 ,NAVL,4304,6210,7320;\x0c", 6, true,
         {"3412", "3202", "", "4304", "6210", "7320"}},
        {"the last item ends at the next semicolon", "ia:00;A,B;C;", 2, true, {"A", "B"}},
        {"a list cut short: the rest empty", "ia:00;A,B", 4, true, {"A", "", "", ""}},
        {"no semicolon: nothing read", "ia:00", 3, false, {"x", "x", "x"}},
        {"an ink count above 20 reads 20", "ia:00;1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21;", 25, true,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
          "20,21"}},
        {"no inks", "ia:00;A;", 0, true, {}},
    };
    for (const CodeListCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string items[kCsicCartridgeMax];
        // The filler tells an entry that was set to empty from one that was never written.
        for (std::string& item : items) item = "x";
        EXPECT_EQ(CsicSplitCodeList(reinterpret_cast<const uint8_t*>(c.reply.data()), c.reply.size(), c.inks, items),
                  c.read);
        for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(items[i], c.items[i]) << i;
        for (size_t i = c.items.size(); i < kCsicCartridgeMax; ++i) EXPECT_EQ(items[i], "x") << i;
    }
    // The null reply comes with a non-zero length and ink count, so the refusal must rest on the
    // pointers and not on the sizes.
    EXPECT_FALSE(CsicSplitCodeList(nullptr, 4, 6, nullptr));
}

}  // namespace
