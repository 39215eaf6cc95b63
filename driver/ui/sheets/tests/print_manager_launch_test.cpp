// Edition B's print-manager parameters: the status switch and the printer name quoted so the
// print manager reads it back whole; a name that does not fit is refused, never cut.
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/sheets/PrintManagerLaunch.h"

namespace kv::driverui {
namespace {

TEST(PrintManagerStatus, ParametersAreTheStatusSwitchAndTheQuotedPrinter) {
    struct Case { std::wstring printer; std::wstring parameters; };
    const Case cases[] = {
        {L"KV470", L" -STM -P:\"KV470\""},
        {L"KV470 Studio Left", L" -STM -P:\"KV470 Studio Left\""},
        {L"", L" -STM -P:\"\""},  // no printer name: the quotes alone
        {L"\\\\server\\queue", L" -STM -P:\"\\\\server\\queue\""},
        {L"Say \"hi\"", L" -STM -P:\"Say \\\"hi\\\"\""},  // an inner quote escaped, not closing the name
        {L"ends\\", L" -STM -P:\"ends\\\\\""},            // a trailing backslash doubled before the quote
    };
    for (const Case& c : cases) {
        std::wstring parameters;
        EXPECT_EQ(BuildPrintManagerStatusParameters(c.printer, parameters), 1);
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(PrintManagerStatus, ALongPrinterNameIsRefusedNotCut) {
    // " -STM -P:" and the two quotes leave 259 - 11 = 248 characters for the name.
    std::wstring parameters = L"unchanged";
    EXPECT_EQ(BuildPrintManagerStatusParameters(std::wstring(248, L'p'), parameters), 1);
    EXPECT_EQ(parameters.size(), 259u);
    EXPECT_EQ(parameters.back(), L'"') << "the closing quote is kept";
    parameters = L"unchanged";
    EXPECT_EQ(BuildPrintManagerStatusParameters(std::wstring(249, L'p'), parameters), 0);
    EXPECT_EQ(parameters, L"unchanged");
    // A quote that needs escaping counts with its escape.
    EXPECT_EQ(BuildPrintManagerStatusParameters(std::wstring(247, L'p') + L"\"", parameters), 0);
    EXPECT_EQ(BuildPrintManagerStatusParameters(std::wstring(L"a\0b", 3), parameters), 0) << "an embedded zero";
    EXPECT_EQ(parameters, L"unchanged");
}

}  // namespace
}  // namespace kv::driverui
