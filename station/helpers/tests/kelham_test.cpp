// The print-manager watchdog under the dialog test driver, with the emulated platform's launcher
// (each start recorded, the print manager's exit code answered): the print manager's own exit
// codes end the watch without a question; an abnormal end asks (Cancel ends, OK starts it
// again); a session-end marker written by the print manager ends it whatever the code, and one
// left from an earlier session is removed first; a second watchdog starts nothing.
#include "station/helpers/kelham/KelhamApp.h"

#include "tests/windriver/DialogDriver.h"
#include "layers/platformemu/platformemu_control.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <module><DriverTool name="Garroway.exe" path="Suite"/></module>
  <data><SystemProgramData name="" path="Data"/></data>
  <path><Suite directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470"/>
        <Data directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470"/></path>
</ZULModules>
)";

std::wstring BinFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring bin(exe);
    return bin.substr(0, bin.rfind(L'\\') + 1);
}

class Kelham : public testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        std::filesystem::create_directories(kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470");
        printManager = kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\Garroway.exe";
        endSession = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\endsession";
        DeleteFileW(endSession.c_str());
        ASSERT_EQ(KVPE_OK, KvPeClearLaunches());
    }
    void TearDown() override {
        KvPeClearLaunches();
        ZULSetFolderRootForTests(L"");
    }
    // Starts the watchdog's application on the driver's UI thread.
    void StartWatchdog() {
        driver.Start([] {
            CKelhamApp app(L"Kelham test");
            app.SetStartup(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_HIDE);
            app.InitInstance();
            app.ExitInstance();
        });
    }
    static std::wstring QuestionText() {
        CString text;
        text.LoadString(KelhamRestartMessage(static_cast<WORD>(GetUserDefaultLangID() & 0x3FF)));
        return text.GetString();
    }
    static KvPeLaunch LaunchAt(int index) {
        KvPeLaunch launch{};
        EXPECT_EQ(KVPE_OK, KvPeGetLaunch(static_cast<DWORD>(index), &launch));
        return launch;
    }

    afx::testing::DialogDriver driver;
    std::wstring printManager, endSession;
};

TEST(KelhamRules, ExpectedExitCodesAndTheQuestionsLanguage) {
    for (int code : {0, 2, -100, -101, -102, -103}) EXPECT_TRUE(IsExpectedPrintManagerExit(code)) << code;
    for (int code : {1, -1, 3, -99, -104, 259}) EXPECT_FALSE(IsExpectedPrintManagerExit(code)) << code;
    EXPECT_EQ(129u, KelhamRestartMessage(LANG_JAPANESE)) << "Japanese in any region";
    EXPECT_EQ(130u, KelhamRestartMessage(LANG_ENGLISH));
    EXPECT_EQ(130u, KelhamRestartMessage(LANG_GERMAN));
    CString japanese, english;
    ASSERT_TRUE(japanese.LoadString(129));
    ASSERT_TRUE(english.LoadString(130));
    EXPECT_EQ(0, japanese.Find(L"\u30d7\u30ea\u30f3\u30c8\u30de\u30cd\u30fc\u30b8\u30e3\u30fc"));
    EXPECT_EQ(0, english.Find(L"Print Manager did not close correctly.\nDo you want to restart Print Manager?"));
    // The marker's folder is text, not a format: a '%' in a user's data path stays as it is.
    EXPECT_EQ(L"C:\\Data 100%d%s\\KV470\\procid4242", KelhamProcessMarker(L"C:\\Data 100%d%s\\KV470\\", 4242));
}

TEST_F(Kelham, ThePrintManagersOwnEndsStopTheWatchWithoutAQuestion) {
    for (int code : {0, 2, -100, -101, -102, -103}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(KVPE_OK, KvPeClearLaunches());
        ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Garroway.exe", static_cast<DWORD>(code)));
        StartWatchdog();
        ASSERT_TRUE(driver.WaitForExit());
        EXPECT_TRUE(driver.MessageBoxes().empty());
        ASSERT_EQ(1, KvPeLaunchCount());
        const KvPeLaunch launch = LaunchAt(0);
        EXPECT_STREQ(L"open", launch.verb);
        EXPECT_EQ(printManager, launch.file);
        EXPECT_STREQ(L"", launch.parameters);
        EXPECT_EQ(SW_SHOWNORMAL, launch.show);
    }
}

TEST_F(Kelham, AnAbnormalEndAsksAndOkStartsThePrintManagerAgain) {
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Garroway.exe", 1));
    StartWatchdog();
    afx::testing::MessageBoxInfo box = driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(L"Kelham", std::wstring(box.caption.GetString()));
    EXPECT_EQ(QuestionText(), box.text.GetString());
    EXPECT_EQ((std::vector<int>{IDOK, IDCANCEL}), box.buttons);
    EXPECT_TRUE(driver.Capture(box.hwnd, afx::testing::DialogDriver::CapturePath(L"kelham_restart_question")));
    EXPECT_EQ(1, KvPeLaunchCount());
    // OK: started again; this time it ends as it should, and the watch ends.
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Garroway.exe", 0));
    ASSERT_TRUE(driver.AnswerMessageBox(box, IDOK));
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(2, KvPeLaunchCount());
    EXPECT_EQ(1u, driver.MessageBoxes().size());
}

TEST_F(Kelham, CancelEndsTheWatch) {
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Garroway.exe", static_cast<DWORD>(-5)));
    StartWatchdog();
    afx::testing::MessageBoxInfo box = driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(driver.AnswerMessageBox(box, IDCANCEL));
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(1, KvPeLaunchCount());
}

// The print manager writes the session-end marker and ends abnormally: no question. A marker
// left before the watchdog started is removed first (else the stub's first end alone would tell
// nothing: it writes the marker itself).
TEST_F(Kelham, TheSessionEndMarkerEndsTheWatchWhateverTheCode) {
    ASSERT_TRUE(CopyFileW((BinFolder() + L"KelhamSessionEndStub.exe").c_str(), printManager.c_str(), FALSE));
    StartWatchdog();
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    ASSERT_EQ(1, KvPeLaunchCount());
    EXPECT_FALSE(LaunchAt(0).answered) << "the stub ran";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(endSession.c_str()));
    DeleteFileW(printManager.c_str());
}

TEST_F(Kelham, AMarkerOfAnEarlierSessionIsRemovedAtStart) {
    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\endsession", "");
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Garroway.exe", 1));
    StartWatchdog();
    afx::testing::MessageBoxInfo box = driver.WaitForMessageBox();
    ASSERT_TRUE(box) << "the old marker did not stop the first watch";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(endSession.c_str()));
    ASSERT_TRUE(driver.AnswerMessageBox(box, IDCANCEL));
    ASSERT_TRUE(driver.WaitForExit());
}

TEST_F(Kelham, ASecondWatchdogStartsNothing) {
    HANDLE first = CreateMutexW(nullptr, FALSE, kKelhamMutexName);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Garroway.exe", 0));
    StartWatchdog();
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(0, KvPeLaunchCount());
    EXPECT_TRUE(driver.Dialogs().empty()) << "no dialog either";
    CloseHandle(first);
}

}  // namespace
