// The maintenance tool's parameters and the quoting of command-line arguments.
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/common/CommandLine.h"
#include "driver/ui/sheets/MaintenanceToolLaunch.h"

namespace kv::driverui {
namespace {

// Checks how the maintenance tool's parameter string is built and how a single argument is quoted.
// Both functions under test write into a string the caller passes in and report success by their
// return value; on refusal that string must keep its old content, which the tests prove by filling
// it beforehand. In the table here the language is four lower-case hex digits, and measure 1 gives
// METER while 0 and 2 give INCH.
TEST(MaintenanceTool, ParametersNameThePrinterLanguageAndUnit) {
    struct Case { const wchar_t* printer; std::uint16_t language; int measure; const wchar_t* parameters; };
    const Case cases[] = {
        {L"KV470", 0x0411, 2, L" /P \"KV470\" /L 0411 /U INCH"},
        {L"KV470 Studio Left", 0x0409, 1, L" /P \"KV470 Studio Left\" /L 0409 /U METER"},
        {L"KV470", 0, 1, L" /P \"KV470\" /L 0000 /U METER"},
        {L"KV470", 0x0C04, 0, L" /P \"KV470\" /L 0c04 /U INCH"},
        {L"\\\\print\\KV470", 0x0407, 1, L" /P \"\\\\print\\KV470\" /L 0407 /U METER"},
        {L"Say \"hi\"", 0x0407, 1, L" /P \"Say \\\"hi\\\"\" /L 0407 /U METER"},
        {L"ends\\", 0x0407, 1, L" /P \"ends\\\\\" /L 0407 /U METER"},
    };
    for (const Case& c : cases) {
        std::wstring parameters;
        EXPECT_EQ(BuildMaintenanceToolParameters(c.printer, c.language, c.measure, parameters), 1);
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(MaintenanceTool, ALongPrinterNameIsRefusedNotCut) {
    // " /P " + quotes + " /L 0411 /U METER" leave 259 - 23 = 236 characters for the name.
    std::wstring parameters = L"unchanged";
    // 236 + 23 = 259 characters is the longest string accepted. The name has no quotes or
    // backslashes, since escaping those would use up more of the room.
    EXPECT_EQ(BuildMaintenanceToolParameters(std::wstring(236, L'a'), 0x0411, 1, parameters), 1);
    EXPECT_EQ(parameters.size(), 259u);
    parameters = L"unchanged";
    EXPECT_EQ(BuildMaintenanceToolParameters(std::wstring(237, L'a'), 0x0411, 1, parameters), 0);
    EXPECT_EQ(parameters, L"unchanged");
    // The explicit length keeps the zero inside the string; without it the constructor would stop
    // at "a" and the case would test nothing.
    EXPECT_EQ(BuildMaintenanceToolParameters(std::wstring(L"a\0b", 3), 0x0411, 1, parameters), 0) << "an embedded zero";
}

TEST(CommandLine, QuotingFollowsTheSplittingRules) {
    struct Case { const wchar_t* argument; const wchar_t* quoted; };
    // An empty argument still needs its pair of quotes, or it would vanish when the line is split.
    const Case cases[] = {
        {L"", L"\"\""},
        {L"plain", L"\"plain\""},
        {L"a b", L"\"a b\""},
        {L"a\\b", L"\"a\\b\""},             // a backslash not before a quote stays single
        {L"a\\\"b", L"\"a\\\\\\\"b\""},     // a\"b: the backslash doubled, the quote escaped
        {L"x\\\\", L"\"x\\\\\\\\\""},       // trailing backslashes doubled before the closing quote
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted);
    std::wstring line = L"tool";
    // The limit counts the text already in the line: 4 for tool plus 5 for the quoted abc. No
    // blank is put in between, so a caller who wants a separate argument adds it first.
    EXPECT_FALSE(AppendQuotedArgument(line, L"abc", 8)) << "tool\"abc\" has 9 characters";
    EXPECT_EQ(line, L"tool");
    EXPECT_TRUE(AppendQuotedArgument(line, L"abc", 9));
    EXPECT_EQ(line, L"tool\"abc\"");
}

}  // namespace
}  // namespace kv::driverui
