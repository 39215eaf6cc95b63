// The print manager's start-up rules: its command line (any case, the name's own case kept,
// the first "P:" only), marker names, job and work folder names, the driver language id.
#include "station/printmanager/startup/GarrowayRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace garroway;

// A row's arguments pass through AnalyzeOption, and all three results are checked together because
// HandOver() depends on the other two: it is true only in the rows that have both the switch and a
// non-empty name. "-P:Only" keeps its name yet hands nothing over.
TEST(GarrowayOptions, TheCommandLineInAnyCaseAndTheNameAsGiven)
{
    const struct {
        std::vector<std::wstring> arguments;
        bool stm;
        const wchar_t* name;
        bool handOver;
    } rows[] = {
        {{L"-STM", L"-P:KV470 Printer"}, true, L"KV470 Printer", true},
        {{L"-stm", L"-p:Mixed Case Queue"}, true, L"Mixed Case Queue", true},
        {{L"/Stm", L"/P:Second", L"-P:Third"}, true, L"Second", true},      // the first name counts
        {{L"-STM", L"-P:"}, true, L"", false},                              // an empty name: an ordinary start
        {{L"-STM", L"-P:", L"-P:Later"}, true, L"", false},                 // the first "P:" even when empty
        {{L"STM", L"P:Plain"}, false, L"", false},                          // neither "-" nor "/"
        {{L"-P:Only"}, false, L"Only", false},
        {{L"-STMX", L"--STM", L"-", L""}, false, L"", false},
        {{L"-p:x:y\\z"}, false, L"x:y\\z", false},
        {{}, false, L"", false},
    };
    // EXPECT failures don't stop the loop, so the trace prints the arguments to show which row
    // failed.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        const GarrowayOptions options = AnalyzeOption(row.arguments);
        EXPECT_EQ(options.stm, row.stm);
        EXPECT_EQ(options.printerName, row.name);
        EXPECT_EQ(options.HandOver(), row.handOver);
    }
}

TEST(GarrowayNames, MarkersCarryTheProcessId)
{
    EXPECT_EQ(MarkerFileName(4242), L"procid4242");
    EXPECT_EQ(MarkerProcessId(L"procid4242"), 4242u);
    EXPECT_EQ(MarkerProcessId(L"PROCID17"), 17u) << "the file system matches without regard to case";
    EXPECT_EQ(MarkerProcessId(L"procid12abc"), 12u) << "leading digits, as %d reads them";
    // Blanks before the digits are skipped, but a minus sign is refused below, so "procid-5" gives
    // no id rather than a wrapped one.
    EXPECT_EQ(MarkerProcessId(L"procid 9"), 9u);
    EXPECT_EQ(MarkerProcessId(L"procid"), std::nullopt);
    EXPECT_EQ(MarkerProcessId(L"procidx"), std::nullopt);
    EXPECT_EQ(MarkerProcessId(L"procid-5"), std::nullopt);
    // The largest 32-bit id is 4294967295; a longer number must give no id, not a truncated one
    // that could match an unrelated process.
    EXPECT_EQ(MarkerProcessId(L"procid99999999999"), std::nullopt) << "past 32 bits";
    EXPECT_EQ(MarkerProcessId(L"endsession"), std::nullopt);
    EXPECT_EQ(MarkerProcessId(L"xprocid1"), std::nullopt);
}

TEST(GarrowayNames, JobFoldersAreUuidsAndWorkFoldersExdriver)
{
    EXPECT_TRUE(IsJobFolderName(L"0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_TRUE(IsJobFolderName(L"0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // In order: empty, in braces, 35 characters, "x" in place of the first hyphen, "g" as a digit,
    // plain words, 37 characters.
    for (const wchar_t* name : {L"", L"{0f8fad5b-d9cb-469f-a165-70867728950e}", L"0f8fad5b-d9cb-469f-a165-70867728950",
                                L"0f8fad5bxd9cb-469f-a165-70867728950e", L"0g8fad5b-d9cb-469f-a165-70867728950e",
                                L"operator notes", L"0f8fad5b-d9cb-469f-a165-70867728950e0"})
        EXPECT_FALSE(IsJobFolderName(name)) << testing::PrintToString(std::wstring(name));
    EXPECT_TRUE(IsWorkFolderName(L"exdriver12"));
    EXPECT_TRUE(IsWorkFolderName(L"EXDRIVER7"));
    // One letter short of the prefix; the next name has the whole prefix, but not at its start.
    EXPECT_FALSE(IsWorkFolderName(L"exdrive"));
    EXPECT_FALSE(IsWorkFolderName(L"my exdriver"));
}

TEST(GarrowayNames, TheDriverLanguageIdIsTheWordAtByte222)
{
    std::vector<uint8_t> devMode(1016, 0);
    // The word is stored low byte first: 0x11 + (0x04 << 8) = 0x0411.
    devMode[222] = 0x11;
    devMode[223] = 0x04;
    EXPECT_EQ(DriverLangIdOf(devMode.data(), devMode.size()), 0x0411u);
    // 224 is the smallest size that holds both bytes, 222 and 223.
    EXPECT_EQ(DriverLangIdOf(devMode.data(), 224), 0x0411u);
    EXPECT_EQ(DriverLangIdOf(devMode.data(), 223), kNoDriverLangId) << "the word is cut";
    // The size alone would do here, so the null pointer has to be caught separately.
    EXPECT_EQ(DriverLangIdOf(nullptr, 1016), kNoDriverLangId);
}

}  // namespace
