// The archive extractor's runs go through the launcher seam: on the emulated platform each run is
// recorded with the program, its command line after it and its hidden window, and the exit code
// the test answers decides the result.
#include "station/stationutil/ZULDataArchiver.h"

#include "common/ZULErrors.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Runs the archiver wrapper against a platform that records program starts instead of making them,
// then checks both the recorded start and the result code. The fixture writes this module list
// below the test root and resolves the archiver's path from it, so the root must be set first. A
// test chooses an exit code with KvPeAnswerLaunch, makes its calls and reads the records back in
// call order. The record list is shared, so it is cleared before and after a test.
const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <module><ArchiveExtractor name="KvArchiver.exe" path="Suite"/></module>
  <path><Suite directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470"/></path>
</ZULModules>
)";

class DataArchiverLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        // The resolved path is kept for comparison with the program recorded for each start.
        ASSERT_EQ(CZULDataArchiver().GetArchiveEnginePath(engine), ZULERROR_NO_ERROR);
        ASSERT_FALSE(engine.empty());
        KvPeClearLaunches();
    }
    void TearDown() override {
        KvPeClearLaunches();
        ZULSetFolderRootForTests(L"");
    }
    std::wstring engine;
};

TEST_F(DataArchiverLaunch, EachRunIsAHiddenStartOfTheArchiverWithItsCommandLine) {
    struct Case {
        const char* name;
        DWORD exitCode;
        int result;
    };
    // Exit code 0 is success; the archiver's 2 is reported as a system error, unlike a program
    // that could not be started.
    const Case cases[] = {{"packed", 0, ZULERROR_NO_ERROR}, {"archiver failed", 2, ZULERROR_SYSTEM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing in each pass makes records 0 and 1 those of the current case.
        KvPeClearLaunches();
        // One answer covers both runs that follow.
        ASSERT_EQ(KvPeAnswerLaunch(L"KvArchiver.exe", c.exitCode), 0);
        CZULDataArchiverEx archiver;
        EXPECT_EQ(archiver.Compress(L"C:\\out dir\\logs.zip", L"C:\\logs"), c.result);
        EXPECT_EQ(archiver.Extract(L"C:\\in\\p.paper", L"C:\\Temp Folder\\x"), c.result);
        ASSERT_EQ(KvPeLaunchCount(), 2);
        // In the order of the calls: Compress, then Extract. The output folder follows -o without
        // a blank, with the quotes after the switch.
        const std::wstring parameters[] = {L"a -tzip \"C:\\out dir\\logs.zip\" \"C:\\logs\"",
                                           L"x \"C:\\in\\p.paper\" -y -o\"C:\\Temp Folder\\x\""};
        for (DWORD i = 0; i < 2; ++i) {
            KvPeLaunch launch{};
            ASSERT_EQ(KvPeGetLaunch(i, &launch), 0);
            EXPECT_EQ(std::wstring(launch.file), engine) << "the program without its quotes";
            EXPECT_EQ(std::wstring(launch.parameters), parameters[i]);
            EXPECT_EQ(launch.show, SW_HIDE);
            EXPECT_STREQ(launch.verb, L"");
            EXPECT_TRUE(launch.answered);
        }
    }
}

TEST_F(DataArchiverLaunch, AProgramThatDoesNotStartIsReportedAsSuch) {
    CZULDataArchiver archiver;
    // No answer was set for these programs, so the start fails, but the attempt is still recorded.
    EXPECT_EQ(archiver.ExecuteCommandLine(L"\"C:\\no such\\program.exe\" a"), ZULERROR_EXTERNAL_PROGRAM);
    EXPECT_EQ(archiver.ExecuteCommandLine(L"C:\\no\\program.exe a b"), ZULERROR_EXTERNAL_PROGRAM);
    ASSERT_EQ(KvPeLaunchCount(), 2);
    KvPeLaunch launch{};
    ASSERT_EQ(KvPeGetLaunch(0, &launch), 0);
    EXPECT_EQ(std::wstring(launch.file), L"C:\\no such\\program.exe");
    EXPECT_EQ(std::wstring(launch.parameters), L"a");
    ASSERT_EQ(KvPeGetLaunch(1, &launch), 0);
    EXPECT_EQ(std::wstring(launch.file), L"C:\\no\\program.exe") << "an unquoted program ends at the first blank";
    EXPECT_EQ(std::wstring(launch.parameters), L"a b");
    // Blanks alone pass as a command line but yield no program name, so the call fails before a
    // start is recorded.
    EXPECT_EQ(archiver.ExecuteCommandLine(L"   "), ZULERROR_EXTERNAL_PROGRAM) << "no program";
    EXPECT_EQ(KvPeLaunchCount(), 2) << "nothing started";
}

}  // namespace
