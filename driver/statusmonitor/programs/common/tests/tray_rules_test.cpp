// The tray-icon program's plain rules: Separators, how item values start, the parameter texts,
// the utility value and the web-navigation day.
#include "driver/statusmonitor/programs/common/TrayRules.h"

#include <gtest/gtest.h>

namespace {

// Checks how stored menu values are cut into programs, parameters, forms and counters, and which
// exact texts are built for the programs the tray starts. The two start splits return a
// TrayShellStart, while ChooseTrayItemForm and TrayItemCounters each read the same item value on
// their own. ParseUtilityValue turns a utility value into a path and an id, and UtilityEntryOf
// maps an id to an entry name and a counter. Time is passed in as well, so the day rule needs no
// clock.
TEST(TrayRules, SeparatorsList) {
    struct Case {
        const wchar_t* list;
        // An entry that is not a positive number stays in the list as 0 instead of being dropped,
        // so the later entries keep their index.
        std::vector<int> positions;
    } cases[] = {
        {L"", {}},
        {L"1,3", {1, 3}},
        {L" 2 , 5", {2, 5}},
        {L"1,x,4", {1, 0, 4}},  // not a number: 0
        {L"7,", {7, 0}},
        {L"-3,2", {0, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTraySeparators(c.list), c.positions) << std::wstring(c.list).c_str();
    std::wstring many;
    // Ends in a comma, which by the "7," row would add a 0 after the 100 numbers; the bound cuts
    // the list without failing it.
    for (int i = 0; i < 100; ++i) many += std::to_wstring(i + 1) + L",";
    const std::vector<int> bounded = ParseTraySeparators(many);
    ASSERT_EQ(bounded.size(), 79u) << "at most 79 positions";
    EXPECT_EQ(bounded.back(), 79);
}

TEST(TrayRules, ShellItemValuesSplitAtTheBarElseTheSlash) {
    // A bar wins over a slash and is itself removed, while a slash stays with the parameters. An
    // address therefore needs a closing bar to stay whole; without it the cut falls after https:.
    // Blanks around both parts are trimmed.
    struct Case {
        const wchar_t* value;
        const wchar_t* program;
        const wchar_t* parameters;
    } cases[] = {
        {L" C:\\Tools\\a b.exe | -x /y ", L"C:\\Tools\\a b.exe", L"-x /y"},
        {L"https://example.test/kv470", L"https:", L"//example.test/kv470"},  // the slash rule, as stored
        {L"https://example.test/kv470|", L"https://example.test/kv470", L""},
        {L"C:\\Tools\\viewer.exe /open manual", L"C:\\Tools\\viewer.exe", L"/open manual"},
        {L"  notepad.exe  ", L"notepad.exe", L""},
    };
    for (const Case& c : cases) {
        const TrayShellStart s = SplitTrayShellValue(c.value);
        EXPECT_EQ(s.program, c.program) << c.value;
        EXPECT_EQ(s.parameters, c.parameters) << c.value;
    }
}

TEST(TrayRules, TheDriverUpdateValueTakesTheFolderAtItsOnePlaceholderAndNoFormat) {
    // The first %s becomes the folder, which must bring its own trailing backslash; later %s, %d
    // and %n stay as plain text because the value is not used as a format. The blank before the
    // slash is dropped, but without a slash trailing blanks stay in the program.
    struct Case {
        const wchar_t* value;
        const wchar_t* program;
        const wchar_t* parameters;
    } cases[] = {
        {L"%sKvUpdate.exe /RUN /P", L"C:\\Drv\\KvUpdate.exe", L"/RUN /P"},
        {L"%sKvUpdate.exe   ", L"C:\\Drv\\KvUpdate.exe   ", L""},  // no slash: the whole text
        {L"%sKv.exe /a %s %d %n", L"C:\\Drv\\Kv.exe", L"/a %s %d %n"},  // one placeholder; the rest stays
        {L"KvUpdate.exe /q", L"KvUpdate.exe", L"/q"},
    };
    for (const Case& c : cases) {
        const TrayShellStart s = DriverUpdateStart(c.value, L"C:\\Drv\\");
        EXPECT_EQ(s.program, c.program) << c.value;
        EXPECT_EQ(s.parameters, c.parameters) << c.value;
    }
}

TEST(TrayRules, ItemFormsAndTheirCounters) {
    // The form is one choice, while the counters gather every match: /DP /UPNAVI is an
    // UpdateNavigator with counters 7 and 10. An argument that names no special form, such as /lm,
    // still makes a ParameterFile item, with no counter.
    struct Case {
        const wchar_t* value;
        TrayItemForm form;
        std::vector<int> counters;
    } cases[] = {
        {L"C:\\t\\lm.exe /LM", TrayItemForm::LaunchManager, {11}},
        {L"C:\\t\\ink.exe /CISSVALID", TrayItemForm::InkChangeCheck, {11}},
        {L"C:\\t\\up.exe /DRVUPDATE", TrayItemForm::DriverUpdateRun, {9}},
        {L"C:\\t\\up.exe /DP /UPNAVI", TrayItemForm::UpdateNavigator, {7, 10}},
        {L"C:\\t\\tool.exe", TrayItemForm::Plain, {}},
        {L"C:\\t\\tool.exe /DP", TrayItemForm::ParameterFile, {7}},
        {L"C:\\t\\order.exe /ASMRT /X", TrayItemForm::ParameterFile, {8}},
        {L"C:\\t\\tool.exe /lm", TrayItemForm::ParameterFile, {}},  // case matters
        {L"C:\\t\\tool.exe/LM", TrayItemForm::Plain, {}},  // the forms need their blank
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(ChooseTrayItemForm(c.value)), static_cast<int>(c.form)) << c.value;
        EXPECT_EQ(TrayItemCounters(c.value), c.counters) << c.value;
    }
    // The cut falls at the blank before the slash: the blank is lost and the slash goes with the
    // arguments. Without such a blank there are no arguments.
    EXPECT_EQ(TrayProgramPart(L"C:\\t\\tool.exe /DP x"), L"C:\\t\\tool.exe");
    EXPECT_EQ(TrayArgumentPart(L"C:\\t\\tool.exe /DP x"), L"/DP x");
    EXPECT_EQ(TrayArgumentPart(L"tool.exe"), L"");
}

TEST(TrayRules, ParameterTexts) {
    // Each key carries the length of its text: "KV470 a" has 7 characters, USB001 has 6, KV470 has
    // 5. An empty port is still written, as /O0 "".
    EXPECT_EQ(StmWindowParameterText(L"KV470 a", L"USB001", L"KV470", false),
              L"/P7 \"KV470 a\"\n/O6 \"USB001\"\n/M5 \"KV470\"\n");
    EXPECT_EQ(StmWindowParameterText(L"P", L"", L"M", true), L"/P1 \"P\"\n/O0 \"\"\n/M1 \"M\"\n/E");
    EXPECT_EQ(TrayToolParameterText(L"/DP", L"KV470 a", L"KV470", L"KV470 Drv", L"USB001"),
              L"/DP\n/P \"KV470 a\"\n/M \"KV470\"\n/D \"KV470 Drv\"\n/O \"USB001\"");
    EXPECT_EQ(MakeInvitationParameter(3, L"KV470 a", L"KV470 Drv", L"KV470", L"USB001"),
              L" /ASMRT\n /T \"INVITE3\"\n /P \"KV470 a\"\n /D \"KV470 Drv\"\n /M \"KV470\"\n /O \"USB001\"");
    // Each row spoils one argument. A zero number or one empty name gives an empty text, not a
    // shorter one.
    struct Empty {
        uint32_t number;
        const wchar_t *printer, *driver, *model, *port;
    } empties[] = {{0, L"p", L"d", L"m", L"o"}, {1, L"", L"d", L"m", L"o"}, {1, L"p", L"", L"m", L"o"},
                   {1, L"p", L"d", L"", L"o"}, {1, L"p", L"d", L"m", L""}};
    for (const Empty& e : empties)
        EXPECT_EQ(MakeInvitationParameter(e.number, e.printer, e.driver, e.model, e.port), L"") << e.number;
}

TEST(TrayRules, UtilityValuesEntriesAndSemaphore) {
    std::wstring path;
    uint32_t id = 99;
    ASSERT_TRUE(ParseUtilityValue(L"C:\\Drv\\KvPrnUtil.dll /U2", path, id));
    EXPECT_EQ(path, L"C:\\Drv\\KvPrnUtil.dll");
    EXPECT_EQ(id, 2u);
    // /U without digits is accepted and gives id 0, for which UtilityEntryOf has no entry, so a
    // true result does not yet mean a usable utility.
    ASSERT_TRUE(ParseUtilityValue(L"u.dll /U", path, id));
    EXPECT_EQ(id, 0u);
    EXPECT_FALSE(ParseUtilityValue(L"C:\\Drv\\KvPrnUtil.dll /X2", path, id));
    // The limit applies to the path alone; the four characters of the /U1 part do not count.
    EXPECT_TRUE(ParseUtilityValue(std::wstring(259, L'a') + L" /U1", path, id)) << "a path of 259 characters fits";
    EXPECT_FALSE(ParseUtilityValue(std::wstring(260, L'a') + L" /U1", path, id));
    struct Case {
        uint32_t id;
        const char* entry;
        int counter;
    } cases[] = {{1, "UtPrintNozzleTestPatternW", 4}, {2, "UtCleanHeadW", 5}, {3, "UtAlignGapW", 6},
                 {11, "UtAutoCleanHeadW", 0}, {4, nullptr, 0}, {0, nullptr, 0}};
    for (const Case& c : cases) {
        const TrayUtilityEntry e = UtilityEntryOf(c.id);
        // The null check comes before the conversion because a std::string must not be built from
        // a null pointer. Id 11 has an entry but counter 0, so an unknown id is told by the null
        // entry, not by the counter.
        EXPECT_EQ(e.entry == nullptr ? std::string() : std::string(e.entry), c.entry == nullptr ? std::string() : c.entry) << c.id;
        EXPECT_EQ(e.counter, c.counter) << c.id;
    }
    // The backslashes become slashes because Windows reads a backslash in a semaphore name as the
    // end of a namespace prefix.
    EXPECT_EQ(UtilitySemaphoreName(L"\\\\srv\\KV470"), L"STM_UtyCall_OBJ_//srv/KV470");
}

TEST(TrayRules, WebNavigationDayAndPeriod) {
    const int64_t now = 1800000000;
    EXPECT_TRUE(WebNaviDue(now - 25 * 3600, now));
    // The day is 86400 seconds and its last second counts: exactly one day is due, one second less
    // is not.
    EXPECT_TRUE(WebNaviDue(now - 86400, now));
    EXPECT_FALSE(WebNaviDue(now - 86399, now));
    EXPECT_FALSE(WebNaviDue(now + 3600, now)) << "a start in the future";
    // The given period is used when the flag is set and the period is not 0; otherwise it is
    // 900000 ms, or 15 minutes.
    EXPECT_EQ(WebNaviPeriodMs(true, 60000), 60000u);
    EXPECT_EQ(WebNaviPeriodMs(true, 0), 900000u);
    EXPECT_EQ(WebNaviPeriodMs(false, 60000), 900000u);
    EXPECT_EQ(UpperCase(L"KvOrder.exe"), L"KVORDER.EXE");
}

}  // namespace
