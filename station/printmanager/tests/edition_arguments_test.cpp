// What the print manager reads from the parameters edition B's "Display Printer Status" starts it
// with: the sheet's parameters split by the system's command-line rules (CommandLineToArgvW, as
// the print manager's start splits its command line) and read by the print manager's own option
// analysis give the status option and the printer name whole, for the names queues can have.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ui/sheets/PrintManagerLaunch.h"
#include "station/printmanager/startup/GarrowayRules.h"

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The arguments after the program's name, as the print manager's start takes them.
std::vector<std::wstring> Split(const std::wstring& commandLine) {
    std::vector<std::wstring> arguments;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(commandLine.c_str(), &count)) {
        for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
        LocalFree(argv);
    }
    return arguments;
}

TEST(PrintManagerArguments, ThePrintManagerReadsTheStatusOptionAndTheWholeName) {
    struct Case {
        const char* what;
        std::wstring name;
        bool handOver;   // the print manager hands the printer to a running one (a name was given)
    };
    const Case cases[] = {
        {"plain", L"KV470", true},
        {"blanks", L"KV470 Studio Left", true},
        {"a quote", L"KV470 \"left\"", true},
        {"a server queue", L"\\\\server\\queue", true},
        {"a trailing backslash", L"\\\\print\\KV470 \"left\"\\", true},
        {"220 characters", std::wstring(220, L'k'), true},
        {"options in the name", L"KV470 -STM /P:other", true},
        {"no printer name: an ordinary start", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring parameters;
        ASSERT_EQ(kv::driverui::BuildPrintManagerStatusParameters(c.name, parameters), 1);
        const std::vector<std::wstring> arguments = Split(L"\"C:\\Program Files\\KV470\\Garroway.exe\"" + parameters);
        EXPECT_EQ(arguments, (std::vector<std::wstring>{L"-STM", L"-P:" + c.name}));
        const garroway::GarrowayOptions options = garroway::AnalyzeOption(arguments);
        EXPECT_TRUE(options.stm);
        EXPECT_EQ(Narrow(options.printerName), Narrow(c.name));
        EXPECT_EQ(options.HandOver(), c.handOver);
    }
    // A name that does not fit: no parameters at all, never a cut name the print manager would
    // take for another printer.
    std::wstring parameters = L"untouched";
    EXPECT_EQ(kv::driverui::BuildPrintManagerStatusParameters(std::wstring(300, L'k'), parameters), 0);
    EXPECT_EQ(parameters, L"untouched");
}

}  // namespace
