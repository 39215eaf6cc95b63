// The status-monitor programs' shared rules: the option walk, the key table, the pop-up block,
// the parameter files a program may delete, and the launcher's choice of command.
#include "driver/statusmonitor/programs/common/CommandChoice.h"
#include "driver/statusmonitor/programs/common/OptionScanner.h"
#include "driver/statusmonitor/programs/common/ParamBlock.h"
#include "driver/statusmonitor/programs/common/ParamFileRules.h"
#include "driver/statusmonitor/utilities/StmParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the shared rules on in-memory text and bytes and compares exact results. The scanner tests
// go through Walk, which asks for each option by number, and WalkOnce, which carries a cursor;
// Describe flattens both results so that one expected string checks both. The reader and command
// tests put text into m_strOption of a new CStmParam and must call ParseOptionText before reading
// a field, and ChooseCommand then works from that parsed object. The block tests read raw bytes
// through U32, so they pin the layout itself.
struct Found {
    std::wstring key, value;
};

// A negative answer ends the loop, whether the text ran out or an option was malformed, so the
// options found before a bad one are still returned.
std::vector<Found> Walk(const std::wstring& text) {
    std::vector<Found> all;
    std::wstring key, value;
    for (int n = 0; StmGetOption(text.data(), text.size(), n, key, value) >= 0; ++n) all.push_back({key, value});
    return all;
}

// The same walk in one pass, as the parameter reader makes it.
std::vector<Found> WalkOnce(const std::wstring& text) {
    std::vector<Found> all;
    std::wstring key, value;
    StmOptionCursor cursor;
    while (StmNextOption(text.data(), text.size(), cursor, key, value) >= 0) all.push_back({key, value});
    EXPECT_LT(StmNextOption(text.data(), text.size(), cursor, key, value), 0) << "a walk that ended stays ended";
    return all;
}

// A key without a value prints as [R=], so a flag and an option with an empty value look the same
// in the expected strings.
std::wstring Describe(const std::vector<Found>& all) {
    std::wstring out;
    for (const Found& f : all) out += L"[" + f.key + L"=" + f.value + L"]";
    return out;
}

TEST(OptionScanner, WalksKeysAndValuesAsTheWritersWriteThem) {
    // The two lengths straddle the limit: 259 characters come back as a value, while 260 end the
    // walk, both for plain quoted text and for a length announced as /P260.
    const std::wstring long259(259, L'x'), long260(260, L'y');
    // In the first row /P12 takes the 12 characters ab"c/d e f g after the opening quote, so the
    // inner quote and slash are plain text and the next option starts at /M.
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {"a length takes exactly its characters, quote and slash included", L"/P12 \"ab\"c/d e f g\"/M \"X\"",
         L"[P=ab\"c/d e f g][M=X]"},
        {"without a length the slash inside quotes starts no option", L"/P \"a/b\" /D \"drv\"", L"[P=a/b][D=drv]"},
        {"flags and values, CRLF lines", L"/P \"KV470 a\"\r\n/J \"12\"\r\n/EPM \"1\"/JI \"345\"\r\n/MON",
         L"[P=KV470 a][J=12][EPM=1][JI=345][MON=]"},
        {"a key directly followed by digits has a length", L"/P3\"abc\"/R", L"[P=abc][R=]"},
        {"lower case keys are kept as written", L"/mon /p \"x\"", L"[mon=][p=x]"},
        {"a quote outside an option hides the slashes after it", L"x \"/R\" /S", L"[S=]"},
        {"the quote after a length value toggles nothing", L"/P1 \"\"\"/S", L"[P=\"][S=]"},
        {"259 characters are a value", L"/P \"" + long259 + L"\"/S", L"[P=" + long259 + L"][S=]"},
        {"260 characters end the walk, the options before stay", L"/R /P \"" + long260 + L"\"/S", L"[R=]"},
        {"a length of 260 ends the walk", L"/R /P260 \"" + long260 + L"\"/S", L"[R=]"},
        {"a length whose quote never comes ends the walk", L"/R /P5 /S", L"[R=]"},
        {"a length past the text's end gives an empty value", L"/P9 \"abc", L"[P=]"},
        {"an unclosed quote ends at the line's end", L"/P \"abc\n/S", L"[P=abc][S=]"},
        {"no options", L"just text", L""},
        {"the driver's parameter file", L"/P \"KV470\"\r\n/J \"7\"\r\n/EPM \"0\"/JI \"99\"", L"[P=KV470][J=7][EPM=0][JI=99]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(Walk(c.text)), c.expected) << c.what;
        EXPECT_EQ(Describe(WalkOnce(c.text)), c.expected) << c.what << " (one pass)";
    }
}

TEST(OptionScanner, KeysAreCutAt79AndTheNthOptionIsAnswered) {
    const std::wstring text = L"/" + std::wstring(100, L'K') + L" \"v\"";
    std::wstring key, value;
    EXPECT_EQ(StmGetOption(text.data(), text.size(), 0, key, value), 1);
    // The surplus characters of the 100-character key are skipped, not taken for a value or a new
    // option, which is why v is still found after them.
    EXPECT_EQ(key.size(), kStmOptionKeyMax);
    EXPECT_EQ(value, L"v");
    // Index 1 is past the single option. Both strings still hold the first option's text at this
    // point, so the next check proves that a failed lookup clears them.
    EXPECT_EQ(StmGetOption(text.data(), text.size(), 1, key, value), -1);
    EXPECT_TRUE(key.empty() && value.empty());
    // A null pointer with size 0 counts as an empty text and gives the same -1.
    EXPECT_EQ(StmGetOption(nullptr, 0, 0, key, value), -1);
}

TEST(StmParamReader, StoresEveryKeyOfTheTableCaseInsensitively) {
    CStmParam p;
    // The keys /p, /m and /ef are in lower case and still reach their fields. The scanner returns
    // keys as written, so ignoring case is the work of ParseOptionText.
    p.m_strOption = L"/p \"Prn\" /D \"Drv\" /O \"USB001\" /m \"KV470\" /J \"5\" /JI \"77\" /EPM \"1\" /HWND \"123456789012\" "
                    L"/ef \"hklm\" /T \"t\" /L \"l\" /N \"n\" /IC \"ic\" /CN \"cn\" /WPB \"w\" /TC \"tc\" /X \"x\" /PS \"ps\" "
                    L"/RP \"rp\" /V \"a.VIF\" /S /E /C /U /I /SPL /DP /A /ASMRT /MA /WA /PPOP /BSR /TD /PR /MON /ZM /PN /R "
                    L"/UNKNOWN \"z\"";
    p.ParseOptionText();
    EXPECT_STREQ(p.m_strPrinter.c_str(), L"Prn");
    EXPECT_STREQ(p.m_strDriver.c_str(), L"Drv");
    EXPECT_STREQ(p.m_strPort.c_str(), L"USB001");
    EXPECT_STREQ(p.m_strModelId.c_str(), L"KV470");
    EXPECT_STREQ(p.m_strJobId.c_str(), L"5");        // genuine job ID
    EXPECT_STREQ(p.m_strCsicJobId.c_str(), L"77");   // job ID
    EXPECT_STREQ(p.m_strEPM.c_str(), L"1");
    // 123456789012 is above 4294967295, so a window handle cut to 32 bits would fail here.
    EXPECT_EQ(p.m_qwHwnd, 123456789012ull);
    EXPECT_EQ(p.m_nEF, 2u);
    // Checks just that each key reached some text; a mix-up between two of these fields would not
    // show, apart from m_strWPB, which is compared below.
    for (const CStmString* s : {&p.m_strT, &p.m_strL, &p.m_strN, &p.m_strIC, &p.m_strCN, &p.m_strWPB, &p.m_strTC, &p.m_strX,
                                &p.m_strPS, &p.m_strRP})
        EXPECT_FALSE(s->IsEmpty());
    EXPECT_STREQ(p.m_strWPB.c_str(), L"w");
    EXPECT_STREQ(p.m_strVif.c_str(), L"a.VIF");
    // These keys stand in the text without a value; their presence alone sets the field to exactly
    // 1.
    for (uint32_t flag : {p.m_bS, p.m_bE, p.m_bC, p.m_bU, p.m_bI, p.m_bSPL, p.m_bDP, p.m_bA, p.m_bASMRT, p.m_bMA, p.m_bWA,
                          p.m_bPPOP, p.m_bBSR, p.m_bTD, p.m_bPR, p.m_bMON, p.m_bZM, p.m_bPN, p.m_bR})
        EXPECT_EQ(flag, 1u);
}

TEST(StmParamReader, HiveFlagAndParameterFileName) {
    // The hive name is matched in any case and gives 1 for HKCU and 2 for HKLM, while another root
    // such as HKCR leaves 0. When /FU comes twice, the later file name replaces the earlier.
    struct Case {
        const wchar_t* text;
        uint32_t ef;
        const wchar_t* file;
    } cases[] = {
        {L"/EF \"HKCU\"", 1, L""},
        {L"/EF \"hkLM\" /FU \"a.tmp\" /FU \"b.tmp\"", 2, L"b.tmp"},
        {L"/EF \"HKCR\"", 0, L""},
        {L"/fu \"x\"", 0, L"x"},
    };
    for (const Case& c : cases) {
        CStmParam p;
        p.m_strOption = c.text;
        p.ParseOptionText();
        EXPECT_EQ(p.m_nEF, c.ef) << c.text;
        EXPECT_STREQ(p.m_strParamFile.c_str(), c.file) << c.text;
    }
}

// Assembles the bytes low to high, so it needs no alignment and does not depend on the host's byte
// order. The top byte is cast first because 128 or more shifted left by 24 does not fit an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

TEST(ParamBlock, BytesOfAJobProgressBlock) {
    ParamBlock block(kParamBlockJobProgress);
    block.AddJobItems(L"77", L"1", L"5");
    const uint8_t* b = block.Data();
    EXPECT_EQ(ParamBlock::Size(), 869u);
    // The sizes agree with the offsets read below: ten words make 40 bytes of header, the
    // directory takes the next 48, and the three items have 260 bytes each.
    const uint32_t header[] = {869, 40, 48, 260, 3, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(U32(b + 4 * i), header[i]) << "header word " << i;
    // Each item has four words: offset, size in bytes, item number and zero. "77" with its
    // terminator is three UTF-16 units, so 6 bytes; "1" takes 4. The slots start at 89, 349 and
    // 609, and the last one ends at 869, the size of the block.
    const uint32_t directory[] = {89, 6, 10, 0, 349, 4, 11, 0, 609, 4, 12, 0};
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(U32(b + 40 + 4 * i), directory[i]) << "directory word " << i;
    // One byte for the kind of block sits at 40 + 48 = 88, which puts the first text at the odd
    // offset 89. It is 2 here and 8 for a status pop-up.
    EXPECT_EQ(b[88], 2);
    const uint8_t job[] = {'7', 0, '7', 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(b + 89, b + 95), std::vector<uint8_t>(job, job + 6));
    EXPECT_EQ(b[349], '1');
    EXPECT_EQ(b[609], '5');
}

TEST(ParamBlock, AnItemThatDoesNotFitLeavesItsEntryZero) {
    ParamBlock block(kParamBlockStatusPopup);
    // 129 characters and the terminator are 130 units of 2 bytes, which fill the 260-byte slot
    // exactly; one character more is refused, not cut.
    EXPECT_TRUE(block.AddItem(0, std::u16string(129, u'a'), kParamItemJobId));   // 260 bytes
    EXPECT_FALSE(block.AddItem(1, std::u16string(130, u'b'), kParamItemEpm));    // 262 bytes
    // The text is short enough, but the slots are numbered 0 to 2.
    EXPECT_FALSE(block.AddItem(3, u"x", 13));
    const uint8_t* b = block.Data();
    EXPECT_EQ(U32(b + 44), 260u);
    // Entry 0 covers bytes 40 to 55, so these are the entries of items 1 and 2; a refused item
    // must leave no offset or size behind.
    for (size_t i = 56; i < 88; ++i) EXPECT_EQ(b[i], 0) << i;
    // Slots 1 and 2 must be untouched as well: no part of the 262-byte text may be written before
    // it is refused.
    for (size_t i = 349; i < 869; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[88], 8);
}

TEST(ParamFileRules, OnlyAWriterFileOfTheTemporaryOrSetUpFolderIsDeleted) {
    // One folder ends in a backslash and the other does not; a file directly in either one is
    // accepted.
    const std::vector<std::wstring> folders = {L"C:\\users\\me\\Temp\\", L"C:\\Program Files\\KV470"};
    struct Case {
        const wchar_t* path;
        bool deletable;
    } cases[] = {
        {L"C:\\users\\me\\Temp\\KVS1A2.tmp", true},
        {L"c:\\USERS\\me\\temp\\qyi3.tmp", true},
        {L"C:\\Program Files\\KV470\\kvs9.tmp", true},
        {L"C:\\users\\me\\Temp\\important.doc", false},
        {L"C:\\users\\me\\Temp\\sub\\KVS1.tmp", false},
        {L"C:\\users\\me\\Temp\\..\\KVS1.tmp", false},
        {L"C:\\Windows\\KVS1.tmp", false},
        {L"C:\\users\\me\\Temp\\KVS1.tmp:stream", false},
        {L"KVS1.tmp", false},
    };
    // Both the folder and the name must fit. A subfolder, a step through .. and a bare name are
    // refused, and so is a stream suffix, although the name before the colon has the accepted
    // form. Letter case does not matter.
    for (const Case& c : cases) EXPECT_EQ(StmIsWriterParamFile(c.path, folders), c.deletable) << c.path;
}

TEST(CommandChoice, TheFirstMatchingRowWins) {
    // Most rows pair a winner with the option that ranks next, so together they chain the order
    // from /U down to /PR. A new command placed between two others needs its own row and a change
    // to the row before it. With just a printer name, the choice falls to View.
    struct Case {
        const wchar_t* options;
        const wchar_t* command;
        bool needsModel;
    } cases[] = {
        {L"/U /R /E", L"Close", false},
        {L"/R /C", L"IconRemove", false},
        {L"/C /E", L"IconRestart", false},
        {L"/E /MON", L"Environ", true},
        {L"/MON /JI \"1\"", L"Monitor", false},
        {L"/JI \"1\" /S", L"JobProgress", true},
        {L"/S /SPL", L"Popup", true},
        {L"/SPL /DP", L"SpoolJob", true},
        {L"/DP /I", L"DocumentProperties", true},
        {L"/I /A", L"IconInstall", true},
        {L"/A /ASMRT", L"TrelmoPopUp", true},
        {L"/ASMRT /MA", L"SmrtTrelmoPopUp", true},
        {L"/MA /WA", L"Maintenance", true},
        {L"/WA /PPOP", L"MaintenanceFY11", true},
        {L"/PPOP /BSR", L"PackagePopUp", true},
        {L"/BSR /TD", L"StatusEmulation", false},
        {L"/TD /PN", L"EntryIcon", true},
        {L"/PN /PR", L"PrintNotify", true},
        {L"/PR", L"FirstPromotion", true},
        {L"/ZM", L"ZView", true},
        {L"/P \"x\"", L"View", true},
    };
    for (const Case& c : cases) {
        CStmParam p;
        p.m_strOption = c.options;
        p.ParseOptionText();
        const std::wstring command = ChooseCommand(p);
        EXPECT_EQ(command, c.command) << c.options;
        // The question is asked of the chosen command, not of the options. Close, IconRemove,
        // IconRestart, Monitor and StatusEmulation do without a model.
        EXPECT_EQ(CommandNeedsModel(command), c.needsModel) << c.options;
    }
}

}  // namespace
