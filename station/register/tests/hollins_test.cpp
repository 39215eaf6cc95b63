// The USB device-change watcher with the emulated platform (launcher answers, restarts recorded,
// emulated printers) and the dialog test driver: list comparison, the elevation rule, the
// register's ask and execute runs and their results, the restart or the "reboot" box after a
// replacement, five device notifications giving five comparisons and one register run, the tray
// command, and a second instance.
#include "station/register/hollins/HollinsApp.h"

#include "tests/windriver/DialogDriver.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/clock.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/stationutil/tests/registration_fixture.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <dbt.h>

#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kStd = L"KV470 Hollins Std " + kPid;
const std::wstring kEx = L"KV470 Hollins EX " + kPid;
// The drivers named for this run go once every test is done, after the queues on them; those
// that ended runs left behind go before the first test.
class RunDriversEnvironment : public testing::Environment {
public:
    void SetUp() override {
        for (const wchar_t* base : {L"KV470 Hollins Std", L"KV470 Hollins EX"}) kv::kit::DeleteDriversOfEndedRuns(base);
    }
    void TearDown() override {
        for (const std::wstring& name : {kStd, kEx}) kv::kit::RunDriver(name).Delete();
    }
};
[[maybe_unused]] testing::Environment* const kRunDrivers = testing::AddGlobalTestEnvironment(new RunDriversEnvironment);

ZULPrinterInfo Record(const wchar_t* queue) {
    ZULPrinterInfo info{};
    lstrcpynW(info.wstrQueueName, queue, 512);
    return info;
}

TEST(HollinsRules, ListDifferenceAndElevation) {
    const std::vector<ZULPrinterInfo> none, a = {Record(L"A")}, ab = {Record(L"A"), Record(L"B")}, ba = {Record(L"B"), Record(L"A")},
                                            lower = {Record(L"a")};
    EXPECT_FALSE(CHollinsDlg::HasDifference(none, none));
    EXPECT_TRUE(CHollinsDlg::HasDifference(none, a));
    EXPECT_TRUE(CHollinsDlg::HasDifference(a, ab));
    EXPECT_FALSE(CHollinsDlg::HasDifference(ab, ab));
    EXPECT_TRUE(CHollinsDlg::HasDifference(ab, ba)) << "pairwise, in list order";
    EXPECT_TRUE(CHollinsDlg::HasDifference(a, lower)) << "case counts";
    EXPECT_FALSE(CHollinsDlg::NeedAdministratorPermissions(6, 1)) << "Windows 7";
    EXPECT_TRUE(CHollinsDlg::NeedAdministratorPermissions(6, 2)) << "Windows 8";
    EXPECT_TRUE(CHollinsDlg::NeedAdministratorPermissions(10, 0));
    EXPECT_FALSE(CHollinsDlg::NeedAdministratorPermissions(5, 1));
}

class Hollins : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_hollins" + kPid);
        ASSERT_TRUE(kvtest::InstallRegistrationFiles(kStd, kEx));
    }
    static void TearDownTestSuite() {
        for (const auto& name : kvtest::QueuesOf(kEx)) kvtest::DeleteQueue(name);
        ZULSetFolderRootForTests(L"");
    }
    void SetUp() override {
        ASSERT_EQ(KVPE_OK, KvPeReset());
        ASSERT_EQ(KVPE_OK, KvPeClearLaunches());
        ASSERT_EQ(KVPE_OK, KvPeClearRestarts());
        settings = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\AutoPrinterRegister.cfg";
        DeleteFileW(settings.c_str());
    }
    void TearDown() override { KvPeClearLaunches(); }
    static KvPeLaunch LaunchAt(int index) {
        KvPeLaunch launch{};
        EXPECT_EQ(KVPE_OK, KvPeGetLaunch(static_cast<DWORD>(index), &launch));
        return launch;
    }
    // The printer searches' five seconds pass at once.
    kv::platform::ManualClock clock;
    kv::platform::ScopedClock scopedClock{clock};
    std::wstring settings;
};

TEST_F(Hollins, AskAndExecuteRuns) {
    const struct {
        int ask, execute;
        DWORD major, minor;
        int result;
        int starts;
        const wchar_t* executeVerb;
    } cases[] = {
        {101, 0, 10, 0, 0, 1, nullptr},   // the register stops: AutoPrinterReplace off
        {102, 0, 10, 0, 0, 1, nullptr},
        {-9, 0, 10, 0, -9, 1, nullptr},   // bad parameter: no execute run
        {100, 0, 10, 0, 0, 2, L"runas"},  // executed, locking failed: no restart
        {100, -7, 6, 2, -7, 2, L"runas"},
        {100, -7, 6, 1, -7, 2, L""},      // Windows 7: not elevated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ask " << c.ask << " execute " << c.execute);
        ASSERT_EQ(KVPE_OK, KvPeClearLaunches());
        ASSERT_EQ(KVPE_OK, KvPeAnswerLaunchWith(L"Calloway.exe", L"0", static_cast<DWORD>(c.ask)));
        ASSERT_EQ(KVPE_OK, KvPeAnswerLaunchWith(L"Calloway.exe", L"1", static_cast<DWORD>(c.execute)));
        CHollinsDlg dialog;
        dialog.m_versionMajor = c.major;
        dialog.m_versionMinor = c.minor;
        bool ended = false;
        dialog.m_endProcess = [&](UINT) { ended = true; };
        EXPECT_EQ(c.result, dialog.TryExecute());
        EXPECT_FALSE(ended);
        ASSERT_EQ(c.starts, KvPeLaunchCount());
        const KvPeLaunch ask = LaunchAt(0);
        EXPECT_STREQ(L"0", ask.parameters);
        EXPECT_STREQ(L"", ask.verb) << "the ask run is never elevated";
        EXPECT_EQ(kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\Calloway.exe", std::wstring(ask.file));
        if (c.starts == 2) {
            EXPECT_STREQ(L"1", LaunchAt(1).parameters);
            EXPECT_STREQ(c.executeVerb, LaunchAt(1).verb);
        }
        EXPECT_EQ(0, KvPeRestartCount(nullptr));
    }
}

TEST_F(Hollins, AReplacementRestartsWindowsAndEnds) {
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunchWith(L"Calloway.exe", L"0", 100));
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunchWith(L"Calloway.exe", L"1", 103));
    CHollinsDlg dialog;
    int ended = -1;
    dialog.m_endProcess = [&](UINT code) { ended = static_cast<int>(code); };
    dialog.TryExecute();
    EXPECT_EQ(0, ended) << "the process ends with 0";
    UINT flags = 0;
    EXPECT_EQ(1, KvPeRestartCount(&flags));
    EXPECT_TRUE(flags & EWX_REBOOT);
}

TEST_F(Hollins, WithRebootOffOnlyTheRebootBoxIsShown) {
    WritePrivateProfileStringW(L"Config", L"Reboot", L"Disable", settings.c_str());
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunchWith(L"Calloway.exe", L"0", 100));
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunchWith(L"Calloway.exe", L"1", 103));
    afx::testing::DialogDriver driver;
    int ended = -1;
    driver.Start([&] {
        CHollinsDlg dialog;
        dialog.m_endProcess = [&](UINT code) { ended = static_cast<int>(code); };
        dialog.TryExecute();
    });
    const afx::testing::MessageBoxInfo box = driver.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(L"reboot", std::wstring(box.text.GetString()));
    EXPECT_EQ(L"", std::wstring(box.caption.GetString()));
    EXPECT_TRUE(driver.Capture(box.hwnd, afx::testing::DialogDriver::CapturePath(L"hollins_reboot")));
    ASSERT_TRUE(driver.AnswerMessageBox(box, IDOK));
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(0, ended);
    EXPECT_EQ(0, KvPeRestartCount(nullptr));
}

// The watcher as it runs: hidden dialog, tray icon, worker. A new printer is plugged in before it
// starts; five device-node notifications give five comparisons in turn and one register run
// (the first sees the new printer, the others the lists it stored after the run).
TEST_F(Hollins, FiveNotificationsFiveComparisonsOneRun) {
    kvtest::RegPrinter printer(L"Quintara KV470 " + kPid + L" HA", kStd, "SNH0000001", "USBH00000000000001");
    ASSERT_TRUE(printer.queue->Ok());
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunchWith(L"Calloway.exe", L"0", 101));
    afx::testing::DialogDriver driver;
    CHollinsDlg* running = nullptr;
    driver.Start([&] {
        CHollinsApp app(L"Hollins test");
        app.SetStartup(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_HIDE);
        app.m_prepareDialog = [&](CHollinsDlg& dialog) { running = &dialog; };
        app.InitInstance();
        app.ExitInstance();
    });
    const HWND dialog = driver.WaitForDialog(IDD_HOLLINS_DIALOG);
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, running);
    EXPECT_FALSE(driver.IsVisible(dialog)) << "the dialog stays hidden";
    EXPECT_EQ(L"KV470 Hollins", std::wstring(driver.GetWindowText(dialog).GetString()));
    const auto icons = driver.Tray().Icons();
    ASSERT_EQ(1u, icons.size());
    EXPECT_EQ(WM_HOLLINS_TRAY, icons[0].callbackMessage);
    for (int i = 0; i < 5; ++i) driver.Post(dialog, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    driver.Post(dialog, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);  // not counted
    for (int waits = 0; running->m_nComparisons.load() < 5 && waits < 50; ++waits)
        WaitForSingleObject(running->m_hCompared.get(), 2000);
    EXPECT_GE(running->m_nComparisons.load(), 5);
    EXPECT_EQ(1, KvPeLaunchCount()) << "one ask run; the register answered 101";

    // The tray command flips AutoPrinterReplace and the check mark.
    driver.Menus().Answer(ID_HOLLINS_ENABLE_REPLACE);
    driver.Send(dialog, WM_HOLLINS_TRAY, 0, WM_RBUTTONDOWN);
    driver.Send(dialog, WM_NULL);
    ASSERT_EQ(1u, driver.Menus().Shown().size());
    EXPECT_FALSE(driver.Menus().Shown()[0].at(0).checked) << "AutoPrinterReplace was off";
    wchar_t value[32] = {};
    GetPrivateProfileStringW(L"Config", L"AutoPrinterReplace", L"", value, 32, settings.c_str());
    EXPECT_STREQ(L"Enable", value);
    driver.Menus().Answer(0);  // dismissed
    driver.Send(dialog, WM_HOLLINS_TRAY, 0, WM_LBUTTONDOWN);
    ASSERT_EQ(2u, driver.Menus().Shown().size());
    EXPECT_TRUE(driver.Menus().Shown()[1].at(0).checked);

    driver.Click(dialog, IDOK);  // "close"
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_TRUE(driver.Tray().Icons().empty()) << "the tray icon is removed";
}

// The system menu's about entry opens the about box; OK closes it and the watcher goes on.
TEST_F(Hollins, TheSystemMenuOpensTheAboutBox) {
    afx::testing::DialogDriver driver;
    driver.Start([&] {
        CHollinsApp app(L"Hollins test");
        app.SetStartup(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_HIDE);
        app.InitInstance();
        app.ExitInstance();
    });
    const HWND dialog = driver.WaitForDialog(IDD_HOLLINS_DIALOG);
    ASSERT_NE(nullptr, dialog);
    wchar_t entry[64] = {};
    const int length = driver.Ui().Call([&] {
        return GetMenuStringW(GetSystemMenu(dialog, FALSE), IDM_HOLLINS_ABOUTBOX, entry, 64, MF_BYCOMMAND);
    });
    EXPECT_GT(length, 0);
    EXPECT_STREQ(L"&About Hollins...", entry);
    driver.Post(dialog, WM_SYSCOMMAND, IDM_HOLLINS_ABOUTBOX, 0);
    const HWND about = driver.WaitForDialog(IDD_HOLLINS_ABOUTBOX);
    ASSERT_NE(nullptr, about);
    EXPECT_EQ(L"About Hollins", std::wstring(driver.GetWindowText(about).GetString()));
    EXPECT_EQ(L"Hollins, Version 1.0", std::wstring(driver.GetText(about, IDC_HOLLINS_ABOUT_VERSION).GetString()));
    EXPECT_TRUE(driver.IsVisible(about));
    EXPECT_TRUE(driver.Capture(about, afx::testing::DialogDriver::CapturePath(L"hollins_about")));
    driver.Click(about, IDOK);
    ASSERT_TRUE(driver.WaitForClosed(about));
    EXPECT_TRUE(IsWindow(dialog)) << "the watcher goes on";
    driver.Click(dialog, IDOK);  // "close"
    ASSERT_TRUE(driver.WaitForExit());
}

TEST_F(Hollins, ASecondInstanceEndsAtOnce) {
    HANDLE first = CreateMutexW(nullptr, FALSE, kHollinsMutexName);
    ASSERT_NE(nullptr, first);
    afx::testing::DialogDriver driver;
    driver.Start([] {
        CHollinsApp app(L"Hollins test");
        app.SetStartup(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_HIDE);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(0, app.ExitInstance());
    });
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_TRUE(driver.Dialogs().empty());
    CloseHandle(first);
}

}  // namespace
