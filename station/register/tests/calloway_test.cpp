// The automatic printer register: its three dialogs under the dialog test driver (answers, keys,
// time-outs), its command line, and its ask and execute runs as a user meets them, over the
// built Ashgrove.dll and emulated printers (four registered, one of them unplugged and offline,
// and a new one plugged in): exit codes, the dialogs shown, the settings file's keys.
#include "station/register/calloway/CallowayApp.h"

#include "tests/windriver/DialogDriver.h"
#include "tests/windriver/ProgramWindows.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_memory.h"
#include "platform/clock.h"
#include "station/register/calloway/AutoReplace.h"
#include "station/register/calloway/RegisterDialogs.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/register/common/ConfigFile.h"
#include "station/stationutil/tests/firmware_printers_fixture.h"
#include "station/stationutil/ZULPrinterRegistration.h"
#include "station/stationutil/tests/registration_fixture.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using afx::testing::DialogDriver;
using namespace kvtest;

// An executor whose run ends when the test says so.
class HeldExecuter : public IAutoExecute {
public:
    int Execute() override
    {
        ++runs;
        WaitForSingleObject(release.get(), 30000);
        return result;
    }
    int PreExecute() override { return 0; }
    std::wstring AskMessage() override { return L"ask"; }
    std::wstring ExecMessage() override { return L"Replacing the printer..."; }
    std::wstring FailedMessage() override { return L"failed"; }
    bool SaveAnsweredYes() override { return true; }
    kv::platform::UniqueHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> runs{0};
    int result = 0;
};

TEST(CallowayDialogs, TheQuestionAnswersYesOnlyWhenYesIsChosen)
{
    const struct {
        const char* how;
        int answer;
    } rows[] = {{"YES", IDYES}, {"NO", IDNO}, {"Enter", IDYES}, {"Escape", IDNO}, {"time-out", IDNO}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        DialogDriver driver;
        int answer = 0;
        driver.Start([&] {
            CAskDlg dialog;
            dialog.SetMessage(L"Use the new printer in place of the missing one?");
            dialog.SetTimeOut(30);
            dialog.DoModal();
            answer = dialog.Answer();
        });
        HWND dialog = driver.WaitForDialog(IDD_CALLOWAY_ASK);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(driver.GetText(dialog, IDC_CALLOWAY_ASK_TEXT), L"Use the new printer in place of the missing one?");
        EXPECT_NE(GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION, WS_CAPTION) << "no caption";
        EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
        const auto timer = driver.Timers().Find(dialog, kCallowayTimeOutTimer);
        ASSERT_TRUE(timer.has_value());
        EXPECT_EQ(timer->elapseMs, 30000u);
        if (std::string(row.how) == "YES") {
            EXPECT_TRUE(driver.Capture(dialog, DialogDriver::CapturePath(L"calloway_ask")));
            driver.Click(dialog, IDC_CALLOWAY_YES);
        } else if (std::string(row.how) == "NO") {
            driver.Click(dialog, IDC_CALLOWAY_NO);
        } else if (std::string(row.how) == "Enter") {
            driver.PressKey(VK_RETURN, dialog);
        } else if (std::string(row.how) == "Escape") {
            driver.PressKey(VK_ESCAPE, dialog);
        } else {
            EXPECT_TRUE(driver.FireTimer(dialog, kCallowayTimeOutTimer));
        }
        ASSERT_TRUE(driver.WaitForExit());
        EXPECT_EQ(answer, row.answer);
    }
}

TEST(CallowayDialogs, TheMessageClosesByOkOrAfterItsTimeOut)
{
    for (const bool byTimer : {false, true}) {
        DialogDriver driver;
        bool ended = false;
        driver.Start([&] {
            CMessageDlg dialog;
            dialog.SetMessage(L"The printer could not be replaced.");
            dialog.SetTimeOut(0);
            dialog.DoModal();
            ended = true;
        });
        HWND dialog = driver.WaitForDialog(IDD_CALLOWAY_MESSAGE);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(driver.GetText(dialog, IDC_CALLOWAY_TEXT), L"The printer could not be replaced.");
        const auto timer = driver.Timers().Find(dialog, kCallowayTimeOutTimer);
        ASSERT_TRUE(timer.has_value());
        EXPECT_EQ(timer->elapseMs, 0u) << "MessageDisplayTime 0: at once";
        if (byTimer) {
            EXPECT_TRUE(driver.FireTimer(dialog, kCallowayTimeOutTimer));
        } else {
            EXPECT_TRUE(driver.Capture(dialog, DialogDriver::CapturePath(L"calloway_message")));
            driver.Click(dialog, IDC_CALLOWAY_OK);
        }
        ASSERT_TRUE(driver.WaitForExit());
        EXPECT_TRUE(ended);
    }
}

TEST(CallowayDialogs, TheProgressCannotBeClosedAndEndsWithTheReplacement)
{
    CExecuteDlg none;
    EXPECT_EQ(none.PreExecute(), kCallowayNoExecuter);
    EXPECT_EQ(none.GetResult(), kCallowayNoExecuter);

    HeldExecuter executer;
    executer.result = -7;
    DialogDriver driver;
    int result = 0;
    driver.Start([&] {
        CExecuteDlg dialog;
        dialog.SetExecuter(&executer);
        EXPECT_EQ(dialog.PreExecute(), 0);
        dialog.DoModal();
        result = dialog.GetResult();
    });
    HWND dialog = driver.WaitForDialog(IDD_CALLOWAY_EXECUTE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(driver.GetText(dialog, IDC_CALLOWAY_TEXT), L"Replacing the printer...");
    EXPECT_TRUE(driver.Capture(dialog, DialogDriver::CapturePath(L"calloway_progress")));
    driver.PressKey(VK_ESCAPE, dialog);
    driver.PressKey(VK_RETURN, dialog);
    driver.Send(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(dialog)) << "neither keys nor the system menu close it";
    const auto timer = driver.Timers().Find(dialog, kCallowayTopMostTimer);
    ASSERT_TRUE(timer.has_value());
    EXPECT_EQ(timer->elapseMs, 5000u);
    EXPECT_TRUE(driver.FireTimer(dialog, kCallowayTopMostTimer));
    EXPECT_EQ(executer.runs.load(), 1);
    SetEvent(executer.release.get());
    ASSERT_TRUE(driver.WaitForExit());
    EXPECT_EQ(result, -7) << "the replacement's result";
}

TEST(CallowayRules, TheArgumentChoosesTheRun)
{
    const struct {
        const wchar_t* line;
        int param;
    } rows[] = {{L"", 100}, {L"0", 0}, {L"1", 1}, {L"abc", 0}, {L"2", 2}, {L"1x", 1}, {L" 1", 1}, {L"\"1\"", 1}, {L"-1", -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.line)));
        CCallowayApp app(L"Calloway rules");
        std::wstring line = row.line;
        app.SetStartup(GetModuleHandleW(nullptr), line.data(), SW_SHOW);
        EXPECT_EQ(app.AnalyzeParam(), row.param);
    }
}

// ---- the runs over emulated printers ----

// The EX driver of the module list (Wine's PostScript driver under that name).
const std::wstring kExDriver = L"KV470 Calloway Test EX";

std::wstring BinFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

void WriteText(const std::wstring& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

class Calloway : public FirmwarePrinters {
protected:
    std::string ModuleList(const std::string& sdkList) override
    {
        // The installed list, with the register's own entries; the SDK and machine control are
        // the built ones.
        std::string list = sdkList;
        const std::wstring binW = BinFolder();
        const std::string bin(binW.begin(), binW.end());
        auto insertAfter = [&](const std::string& tag, const std::string& text) {
            const size_t at = list.find(tag);
            ASSERT_NE(at, std::string::npos) << tag;
            list.insert(at + tag.size(), text);
        };
        const size_t sdk = list.find("<QRM_SDK");
        list.replace(sdk, list.find("</QRM_SDK>") + 10 - sdk,
                     "<QRM_SDK name=\"Ashgrove.dll\"><x86 path=\"TestBin\"/><x64 path=\"TestBin\"/></QRM_SDK>\n"
                     "    <MachineControl name=\"Dunmere.dll\"><x86 path=\"TestBin\"/><x64 path=\"TestBin\"/></MachineControl>\n"
                     "    <PrintModeFile name=\"PrintMode.xml\" path=\"Data\"/>");
        insertAfter("<data>",
                    "\n    <PrinterIdInfo name=\"ZUL_PrinterIdInfo.dat\" path=\"Patterns\"/>\n"
                    "    <DriverJobOutputDir name=\"\" path=\"Job\"/>\n"
                    "    <Log name=\"\" path=\"LogFolder\"/>\n"
                    "    <AutoPrinterRegisterCfg name=\"AutoPrinterRegister.cfg\" path=\"Data\"/>\n"
                    "    <AutoPrinterRegisterDat name=\"AutoPrinterRegister.dat\" path=\"Data\"/>");
        insertAfter("<path>",
                    "\n    <TestBin directory01=\"" + bin + "\"/>\n"
                    "    <Data directory01=\"*AllUserProfile*\" directory02=\"Quintara\" directory03=\"KV470\"/>\n"
                    "    <Job directory01=\"*AllUserProfile*\" directory02=\"Quintara\" directory03=\"KV470\" directory04=\"CallowayJob\"/>\n"
                    "    <LogFolder directory01=\"*AllUserProfile*\" directory02=\"Quintara\" directory03=\"KV470\" directory04=\"RegisterLog\"/>");
        const size_t driver = list.find("<driver_name>");
        list.replace(driver, list.find("</driver_name>") - driver, "<driver_name>" + Narrow(DriverName()));
        insertAfter("</driver_name>", "<driver_name_ex>" + Narrow(kExDriver) + "</driver_name_ex>");
        return list;
    }
    // A driver of this program's own: the new-printer search looks at its queues only (other
    // test programs make queues of the emulator's default driver meanwhile).
    std::wstring DriverName() const override { return L"KV470 Calloway Test Driver"; }
    void SetUp() override
    {
        for (const std::wstring& driver : {DriverName(), kExDriver}) {
            for (const std::wstring& left : QueuesOf(driver)) DeleteQueue(left);  // of a run that crashed
        }
        FirmwarePrinters::SetUp();
        const std::wstring data = DataFolder();
        m_settings = data + L"AutoPrinterRegister.cfg";
        m_messages = data + L"AutoPrinterRegister.dat";
        m_printMode = data + L"PrintMode.xml";
        m_logFolder = data + L"RegisterLog";
        DeleteFileW(m_settings.c_str());
        std::string texts;
        for (const char* section : {"ENU", "en"}) {
            texts += std::string("[") + section + "]\r\n101=Use the new printer in place of the missing one?\r\n"
                     "102=Replacing the printer...\r\n103=The printer could not be replaced.\r\n"
                     "104=More than one printer is concerned: nothing was replaced.\r\n";
        }
        WriteText(m_messages, texts);
        // The printers' paper (kind 1) is the driver's media 102.
        WriteText(m_printMode, R"(<?xml version="1.0"?>
<printmode>
  <definition>
    <media><media_def sys_id="2" drv_id="102" htm_id="12" fw_id="1"/></media>
    <custom_media><range_min sys_id="1000" drv_id="500" fw_id="100"/><range_max sys_id="1099" drv_id="599" fw_id="199"/></custom_media>
    <buzzer><buzzer_def fw_id="0" sys_id="1"/><buzzer_def fw_id="1" sys_id="0"/></buzzer>
  </definition>
  <setting><paper_length default="50000" width_error_range="10"><paper media_sys_id="2" length="20000"/></paper_length></setting>
</printmode>
)");
        std::filesystem::create_directories(std::filesystem::path(m_logFolder));
        // The new printer: plugged in, answering, not registered.
        m_new = std::make_unique<kv470emu::EmuQueue>(kv470emu::EmuQueue::UniqueName(L"KV470 Firm New"),
                                                     kv470emu::EmuQueue::kDefaultLibrary, DriverName());
        ASSERT_TRUE(m_new->Ok());
        const std::string emu = m_new->AnsiName();
        KvEmuReset(emu.c_str());
        KvEmuSetIdentity(emu.c_str(), "KV47000009", "KV47000009SERIAL09");
        KvEmuSetFirmwareVersion(emu.c_str(), "KV10.05");
        const CHIDInfo model;
        ASSERT_EQ(KvPePlugPrinter(m_new->Name().c_str(), static_cast<WORD>(model.GetVendorId()),
                                  static_cast<WORD>(model.GetProductId()), L"KV47000009SERIAL09"),
                  KVPE_OK);
    }
    void TearDown() override
    {
        m_new.reset();
        for (const std::wstring& ex : QueuesOf(kExDriver)) DeleteQueue(ex);
        DeleteFileW(m_settings.c_str());
        DeleteFileW(m_messages.c_str());
        DeleteFileW(m_printMode.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_logFolder), ignored);
        FirmwarePrinters::TearDown();
    }
    void Set(const wchar_t* key, const wchar_t* value) { WritePrivateProfileStringW(L"Config", key, value, m_settings.c_str()); }
    std::wstring Get(const wchar_t* key)
    {
        wchar_t value[64] = {};
        GetPrivateProfileStringW(L"Config", key, L"(none)", value, 64, m_settings.c_str());
        return value;
    }
    // Runs the register with that argument on the driver's thread.
    void Start(const wchar_t* argument)
    {
        m_line = argument;
        m_exitCode = 12345;
        driver.Start([this] {
            CCallowayApp app(L"Calloway test");
            app.SetStartup(GetModuleHandleW(nullptr), m_line.data(), SW_SHOW);
            app.InitInstance();
            m_exitCode = app.ExitInstance();
        });
    }
    // Time passes on the stepped clock (the search's five seconds, the polls of the wait for idle
    // printers) until the run shows that dialog or ends.
    HWND WaitForDialog(UINT id)
    {
        for (int i = 0; i < 400; ++i) {
            if (HWND dialog = driver.WaitForDialog(id, 0)) return dialog;
            if (driver.Ui().Finished()) break;
            Advance(1);
        }
        return driver.WaitForDialog(id, 0);
    }
    // The spooler lets printed jobs go (the emulated one keeps them for tests to read).
    void LetPrintedJobsGo()
    {
        for (const std::wstring& queue : {Queue(kNeedsUpdate), Queue(kCurrent), Queue(kOffline), Queue(kRefusing),
                                          m_new->Name()}) {
            KvPeJob job{};
            for (DWORD i = KvPeJobCount(queue.c_str()); i-- > 0;) {
                if (KvPeGetJob(queue.c_str(), i, &job) == KVPE_OK && job.ended == 1) KvPeRemoveJob(job.id);
            }
        }
    }
    int RunToTheEnd()
    {
        for (int i = 0; i < 400 && !driver.Ui().Finished(); ++i) {
            if (driver.WaitForDialog(IDD_CALLOWAY_MESSAGE, 0) || driver.WaitForDialog(IDD_CALLOWAY_ASK, 0)) break;
            Advance(1);
        }
        EXPECT_TRUE(driver.WaitForExit(5000)) << "a dialog is still open";
        return m_exitCode;
    }

    DialogDriver driver;
    std::unique_ptr<kv470emu::EmuQueue> m_new;
    std::wstring m_settings, m_messages, m_printMode, m_logFolder, m_line;
    int m_exitCode = 0;
};

TEST_F(Calloway, WithoutADecidableReplacementNothingIsAskedAndTheRunStops)
{
    // No argument: no run, nothing written.
    Start(L"");
    EXPECT_EQ(RunToTheEnd(), kCallowayInvalidParameter);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_settings)));
    // The switch missing (and "enable" in lower case): no executor, nothing shown.
    for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L"enable"}) {
        if (value) Set(L"AutoPrinterReplace", value);
        Start(L"0");
        EXPECT_EQ(RunToTheEnd(), kCallowayStop);
        EXPECT_TRUE(driver.Dialogs().empty());
    }
}

TEST_F(Calloway, AnAskRunWithAskingOffRecordsTheConsent)
{
    Set(L"AutoPrinterReplace", L"Enable");
    Set(L"Answered", L"7");
    Start(L"0");
    EXPECT_EQ(RunToTheEnd(), kCallowayGoOn);
    EXPECT_TRUE(driver.Dialogs().empty()) << "asking is off: no question";
    EXPECT_EQ(Get(L"Answered"), L"101");
    EXPECT_EQ(Get(L"Error"), L"103");
}

TEST_F(Calloway, TheQuestionsAnswerDecidesTheAskRun)
{
    const struct {
        const char* how;
        int exitCode;
        const wchar_t* answered;
    } rows[] = {{"YES", kCallowayGoOn, L"101"}, {"NO", kCallowayStop, L"(none)"}, {"time-out", kCallowayStop, L"(none)"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        Set(L"AutoPrinterReplace", L"Enable");
        Set(L"AskBeforeExecute", L"Enable");
        Set(L"MessageDisplayTime", L"45");
        Set(L"Answered", L"101");  // an earlier consent goes at the start of every ask run
        Start(L"0");
        HWND dialog = WaitForDialog(IDD_CALLOWAY_ASK);
        if (HWND message = dialog ? nullptr : driver.WaitForDialog(IDD_CALLOWAY_MESSAGE, 0)) {
            ADD_FAILURE() << "message shown: " << Narrow(driver.GetText(message, IDC_CALLOWAY_TEXT).GetString());
            driver.Click(message, IDC_CALLOWAY_OK);
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(driver.GetText(dialog, IDC_CALLOWAY_ASK_TEXT), L"Use the new printer in place of the missing one?");
        EXPECT_EQ(driver.Timers().Find(dialog, kCallowayTimeOutTimer)->elapseMs, 45000u);
        if (std::string(row.how) == "YES") driver.Click(dialog, IDC_CALLOWAY_YES);
        else if (std::string(row.how) == "NO") driver.Click(dialog, IDC_CALLOWAY_NO);
        else driver.FireTimer(dialog, kCallowayTimeOutTimer);
        EXPECT_EQ(RunToTheEnd(), row.exitCode);
        EXPECT_EQ(Get(L"Answered"), row.answered);
    }
}

TEST_F(Calloway, SeveralCandidatesShowMessage104AndNoCandidateShowsNothing)
{
    Set(L"AutoPrinterReplace", L"Enable");
    // A second registered printer cannot be reached.
    KvEmuQueueFault(Emu(kCurrent).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    Start(L"0");
    HWND message = WaitForDialog(IDD_CALLOWAY_MESSAGE);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(driver.GetText(message, IDC_CALLOWAY_TEXT), L"More than one printer is concerned: nothing was replaced.");
    driver.Click(message, IDC_CALLOWAY_OK);
    EXPECT_EQ(RunToTheEnd(), kCallowayStop);
    // Every registered printer answers: a new printer alone is no replacement.
    KvEmuClearFaults(Emu(kCurrent).c_str());
    KvEmuClearFaults(Emu(kOffline).c_str());
    const size_t before = driver.Dialogs().size();
    Start(L"0");
    EXPECT_EQ(RunToTheEnd(), kCallowayStop);
    EXPECT_EQ(driver.Dialogs().size(), before);
}

TEST_F(Calloway, AnExecuteRunWithoutConsentFailsAndShowsTheFailure)
{
    Set(L"AutoPrinterReplace", L"Enable");
    // The ask run answered No: Answered is missing, the replacement refuses to act.
    Start(L"1");
    HWND message = WaitForDialog(IDD_CALLOWAY_MESSAGE);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(driver.GetText(message, IDC_CALLOWAY_TEXT), L"The printer could not be replaced.");
    driver.Click(message, IDC_CALLOWAY_OK);
    EXPECT_EQ(RunToTheEnd(), kCallowayFailed);
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(m_logFolder))) << "no backup before the consent check";
    // Consent given, but the new printer went away: message 103 (Error) and -7.
    Set(L"Answered", L"101");
    Set(L"Error", L"103");
    KvPeUnplug(m_new->Name().c_str());
    Start(L"1");
    message = WaitForDialog(IDD_CALLOWAY_MESSAGE);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(driver.GetText(message, IDC_CALLOWAY_TEXT), L"The printer could not be replaced.");
    driver.Click(message, IDC_CALLOWAY_OK);
    EXPECT_EQ(RunToTheEnd(), kCallowayFailed);
}

// The replacement end to end, in the world registration leaves behind (every queue with its EX
// partner on a port of its own, linked by one id): the registered printer that no longer answers
// is the candidate, the new printer (older firmware) takes its place. The ask run asks and is
// answered YES; the execute run shows its progress and ends asking for a restart. Afterwards
// the new printer's queue bears the old name and link id, the database holds the new printer
// there, every printer has the file's firmware, the old printer's settings reached the new one,
// and the database as it was is kept under the log folder.
TEST_F(Calloway, AskThenExecuteReplacesTheMissingPrinterAndAsksForARestart)
{
    // A printer that needs every turn of its threads: the run's polls and firmware waits are
    // many short turns, which a loaded machine may take long to come back from.
    m_turnWaitMs = 30000;
    KvEmuSetFirmwareRefusal(Emu(kRefusing).c_str(), 0);
    KvEmuSetFirmwareVersion(m_new->AnsiName().c_str(), "KV10.00");
    // The missing printer's record (its settings go to the new printer).
    const std::wstring data = DataFolder();
    WriteText(data + L"maintenance\\ZUL_PrinterIdInfo_SNF2.dat",
              "[setting]\r\nPaperType=102\r\nPaperWidth=1800\r\nPaperRemain=7000\r\nPaperMaxLen=0\r\nBuzzer=1\r\n"
              "PowerSave=5\r\nLastNotification=0\r\n");
    std::ifstream databaseFile(std::filesystem::path(m_database), std::ios::binary);
    const std::string databaseBefore((std::istreambuf_iterator<char>(databaseFile)), std::istreambuf_iterator<char>());
    databaseFile.close();
    {
        // What registration made: an EX queue for every standard queue, on its own port.
        kv470emu::EmuQueue exDriver(kExDriver + L" driver", kv470emu::EmuQueue::kDefaultLibrary, kExDriver);
        ASSERT_TRUE(exDriver.Ok());
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock scoped(clock);
        int count = 0;
        ASSERT_EQ(AddPrinterEx(count), 0);
    }
    const QueueFacts missing = Facts(Queue(kOffline));
    ASSERT_EQ(missing.linkId.size(), 38u);
    auto partners = [&](const std::wstring& linkId) {
        int n = 0;
        for (const std::wstring& ex : QueuesOf(kExDriver)) n += Facts(ex).linkId == linkId;
        return n;
    };
    ASSERT_EQ(partners(missing.linkId), 1);

    Set(L"AutoPrinterReplace", L"Enable");
    Set(L"AskBeforeExecute", L"Enable");
    Start(L"0");
    HWND ask = WaitForDialog(IDD_CALLOWAY_ASK);
    if (HWND message = ask ? nullptr : driver.WaitForDialog(IDD_CALLOWAY_MESSAGE, 0)) {
        // Which refusal it was (a second candidate, a failed lock or wait), for the log.
        ADD_FAILURE() << "message shown: " << Narrow(driver.GetText(message, IDC_CALLOWAY_TEXT).GetString());
        driver.Click(message, IDC_CALLOWAY_OK);
    }
    ASSERT_NE(ask, nullptr) << "the ask run ended without its question (exit " << (driver.Ui().Finished() ? m_exitCode : 0)
                            << ")";
    driver.Click(ask, IDC_CALLOWAY_YES);
    ASSERT_EQ(RunToTheEnd(), kCallowayGoOn);
    ASSERT_EQ(Get(L"Answered"), L"101");

    Start(L"1");
    HWND progress = WaitForDialog(IDD_CALLOWAY_EXECUTE);
    ASSERT_NE(progress, nullptr) << "no progress shown";
    EXPECT_EQ(driver.GetText(progress, IDC_CALLOWAY_TEXT), L"Replacing the printer...");
    for (int i = 0; i < 600 && !driver.Ui().Finished(); ++i) {
        if (driver.WaitForDialog(IDD_CALLOWAY_MESSAGE, 0)) break;
        Advance(1);
        LetPrintedJobsGo();
    }
    if (HWND message = driver.WaitForDialog(IDD_CALLOWAY_MESSAGE, 0)) {
        ADD_FAILURE() << "message shown: " << Narrow(driver.GetText(message, IDC_CALLOWAY_TEXT).GetString());
        driver.Click(message, IDC_CALLOWAY_OK);
    }
    EXPECT_TRUE(driver.WaitForExit(30000));
    EXPECT_EQ(m_exitCode, kCallowayRestart);

    // The queues: the new printer's bears the old name and link id, with one EX partner.
    const QueueFacts replaced = Facts(Queue(kOffline));
    ASSERT_TRUE(replaced.exists);
    EXPECT_EQ(replaced.linkId, missing.linkId);
    EXPECT_FALSE(Facts(m_new->Name()).exists) << "the new printer's own queue took the old name";
    EXPECT_EQ(partners(missing.linkId), 1);
    // The database: the new printer under the old name.
    std::vector<ZULPrinterInfo> records;
    ASSERT_TRUE(CPrinterDBAccessor::GetInstance()->GetPrinterList(records));
    EXPECT_EQ(records.size(), static_cast<size_t>(kFirmwarePrinters));
    bool found = false;
    for (const ZULPrinterInfo& record : records) {
        if (Queue(kOffline) != record.wstrQueueName) continue;
        found = true;
        EXPECT_EQ(std::wstring(record.wstrUSBID), L"KV47000009SERIAL09");
        EXPECT_NE(std::wstring(record.wstrSerialNo), L"SNF2");
    }
    EXPECT_TRUE(found) << "no record under the old name";
    // The printers: every one has the file's firmware; the one now behind the old name is the
    // new printer, told the missing printer's settings.
    for (int i : {kNeedsUpdate, kCurrent, kOffline, kRefusing}) EXPECT_EQ(Version(i), "KV10.05") << i;
    kv470emu::MachineMemory told{};
    kv470emu::WithMemory(Emu(kOffline).c_str(), [&](kv470emu::MachineMemory& m) { told = m; });
    EXPECT_EQ(told.exchangeType, 1) << "the driver's media 102 is the printer's 1";
    EXPECT_EQ(told.exchangeRemain, 7000);
    EXPECT_EQ(told.buzzer, 0) << "the record's buzzer 1 (on) is the printer's 0";
    EXPECT_EQ(told.sleepTime, 12) << "energy saving 5";
    // The database as it was before, kept in one folder under the log folder.
    int backups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(m_logFolder))) {
        if (!entry.is_directory() || entry.path().filename().wstring().rfind(L"ZUL_PrinterIdInfo_", 0) != 0) continue;
        ++backups;
        std::ifstream kept(entry.path() / L"ZUL_PrinterIdInfo.dat", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, databaseBefore);
    }
    EXPECT_EQ(backups, 1);
}

// ---- the program as the USB watcher runs it, over a printer really unplugged ----

// The register as a process of its own, as the watcher starts it: on the emulated platform of a
// control folder of this test's own (its USB list and spooler, so no other test's printers are
// seen) and its free clock (the search's and the polls' waits return at once). The missing
// printer is unplugged from the USB list, not only silent; the dialogs are found among the
// program's windows, read, pictured and answered as the user does.
class CallowayProgram : public Calloway {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_control = std::wstring(temp) + L"calloway_program_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                    std::wstring(test->name(), test->name() + std::strlen(test->name()));
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_control), ignored);
        std::filesystem::create_directories(std::filesystem::path(m_control));
        // From here on this process's emulated platform is the folder's, which the program shares.
        ASSERT_TRUE(SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", m_control.c_str()));
        Calloway::SetUp();
        if (HasFatalFailure()) return;
        // The program reads the test's installation, as this process does.
        ASSERT_TRUE(SetEnvironmentVariableW(L"KVTESTFOLDERROOT", m_root.c_str()));
        // Every printer's firmware is current: the run sends no image.
        KvEmuSetFirmwareRefusal(Emu(kRefusing).c_str(), 0);
        for (int i : {kNeedsUpdate, kRefusing}) KvEmuSetFirmwareVersion(Emu(i).c_str(), "KV10.05");
        // The missing printer is unplugged.
        ASSERT_EQ(KvPeUnplug(Queue(kOffline).c_str()), KVPE_OK);
        const std::wstring data = DataFolder();
        WriteText(data + L"maintenance\\ZUL_PrinterIdInfo_SNF2.dat",
                  "[setting]\r\nPaperType=102\r\nPaperWidth=1800\r\nPaperRemain=7000\r\nPaperMaxLen=0\r\nBuzzer=1\r\n"
                  "PowerSave=5\r\nLastNotification=0\r\n");
        {
            // What registration made: an EX queue for every standard queue, on its own port.
            kv470emu::EmuQueue exDriver(kExDriver + L" driver", kv470emu::EmuQueue::kDefaultLibrary, kExDriver);
            ASSERT_TRUE(exDriver.Ok());
            kv::platform::ManualClock clock;
            kv::platform::ScopedClock scoped(clock);
            int count = 0;
            ASSERT_EQ(AddPrinterEx(count), 0);
        }
        m_missing = Facts(Queue(kOffline));
        ASSERT_EQ(m_missing.linkId.size(), 38u);
        m_newFacts = Facts(m_new->Name());
        ASSERT_TRUE(m_newFacts.exists);
        m_databaseBefore = ReadText(m_database);
        Set(L"AutoPrinterReplace", L"Enable");
        Set(L"AskBeforeExecute", L"Enable");
    }
    void TearDown() override
    {
        m_run.reset();  // a run that a failed check left open ends here
        Calloway::TearDown();
        SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", nullptr);
        SetEnvironmentVariableW(L"KVTESTFOLDERROOT", nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_control), ignored);
    }
    static std::string ReadText(const std::wstring& path)
    {
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Starts Calloway.exe with the argument, as the watcher does.
    void StartProgram(const wchar_t* argument)
    {
        m_run = std::make_unique<afx::testing::ProgramRun>(L"\"" + BinFolder() + L"\\Calloway.exe\" " + argument);
        ASSERT_TRUE(m_run->Ok()) << GetLastError();
    }
    // The run's end: its exit code; a message it shows meanwhile is recorded and closed with OK.
    int WaitForProgramEnd()
    {
        for (int i = 0; i < 100 && !m_run->Ended(); ++i) {
            if (HWND message = m_run->WaitForDialog(IDC_CALLOWAY_OK, 1000)) {
                m_shown.push_back(afx::testing::ControlText(message, IDC_CALLOWAY_TEXT));
                afx::testing::ClickButton(message, IDC_CALLOWAY_OK);
                afx::testing::WaitForClosed(message, 10000);
            }
        }
        const int code = m_run->WaitForExit();
        EXPECT_NE(code, 0x7FFFFFFF) << "the program still runs";
        m_run.reset();
        return code;
    }
    // The ask run up to its question, checked and pictured.
    HWND AskRunQuestion(const std::wstring& picture)
    {
        StartProgram(L"0");
        if (HasFatalFailure()) return nullptr;
        HWND ask = m_run->WaitForWindow([](HWND window) {
            return GetDlgItem(window, IDC_CALLOWAY_ASK_TEXT) != nullptr || GetDlgItem(window, IDC_CALLOWAY_OK) != nullptr;
        });
        if (ask != nullptr && GetDlgItem(ask, IDC_CALLOWAY_ASK_TEXT) == nullptr) ask = nullptr;
        if (ask == nullptr) {
            HWND message = m_run->FindDialog(IDC_CALLOWAY_OK);
            ADD_FAILURE() << "no question; "
                          << (message ? "message shown: " + Narrow(afx::testing::ControlText(message, IDC_CALLOWAY_TEXT))
                                      : "exit code " + std::to_string(m_run->WaitForExit(0)));
            return nullptr;
        }
        EXPECT_EQ(afx::testing::ControlText(ask, IDC_CALLOWAY_ASK_TEXT), L"Use the new printer in place of the missing one?");
        EXPECT_TRUE(afx::testing::CaptureWindow(ask, afx::testing::ScreenPath(picture)));
        return ask;
    }
    int BackupFolders()
    {
        int backups = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(m_logFolder)))
            backups += entry.is_directory() && entry.path().filename().wstring().rfind(L"ZUL_PrinterIdInfo_", 0) == 0;
        return backups;
    }

    std::wstring m_control;
    std::unique_ptr<afx::testing::ProgramRun> m_run;
    QueueFacts m_missing, m_newFacts;
    std::string m_databaseBefore;
    std::vector<std::wstring> m_shown;  // the texts of the messages the program showed
};

// Asked with the missing printer unplugged, the user's YES is recorded and the execute run
// replaces it: the new printer's queue bears the old name and link id, the database holds the new
// printer there, the missing printer's paper, buzzer and energy saving reached the new one, and
// the run asks for a restart.
TEST_F(CallowayProgram, ReplacesAnUnpluggedPrinterAndAsksForARestart)
{
    HWND ask = AskRunQuestion(L"calloway_program_ask");
    ASSERT_NE(ask, nullptr);
    afx::testing::ClickButton(ask, IDC_CALLOWAY_YES);
    ASSERT_EQ(WaitForProgramEnd(), kCallowayGoOn);
    EXPECT_EQ(Get(L"Answered"), L"101");
    EXPECT_EQ(Get(L"Error"), L"103");

    ASSERT_NO_FATAL_FAILURE(StartProgram(L"1"));
    EXPECT_EQ(WaitForProgramEnd(), kCallowayRestart);
    EXPECT_TRUE(m_shown.empty()) << "message shown: " << Narrow(m_shown.empty() ? L"" : m_shown.front());

    const QueueFacts replaced = Facts(Queue(kOffline));
    ASSERT_TRUE(replaced.exists);
    EXPECT_EQ(replaced.linkId, m_missing.linkId);
    EXPECT_FALSE(Facts(m_new->Name()).exists) << "the new printer's own queue took the old name";
    int partners = 0;
    for (const std::wstring& ex : QueuesOf(kExDriver)) partners += Facts(ex).linkId == m_missing.linkId;
    EXPECT_EQ(partners, 1);
    std::vector<ZULPrinterInfo> records;
    ASSERT_TRUE(CPrinterDBAccessor::GetInstance()->GetPrinterList(records));
    EXPECT_EQ(records.size(), static_cast<size_t>(kFirmwarePrinters));
    int underOldName = 0;
    for (const ZULPrinterInfo& record : records) {
        if (Queue(kOffline) != record.wstrQueueName) continue;
        ++underOldName;
        EXPECT_EQ(std::wstring(record.wstrUSBID), L"KV47000009SERIAL09");
    }
    EXPECT_EQ(underOldName, 1);
    kv470emu::MachineMemory told{};
    kv470emu::WithMemory(Emu(kOffline).c_str(), [&](kv470emu::MachineMemory& m) { told = m; });
    EXPECT_EQ(told.exchangeType, 1) << "the driver's media 102 is the printer's 1";
    EXPECT_EQ(told.exchangeRemain, 7000);
    EXPECT_EQ(told.buzzer, 0) << "the record's buzzer 1 (on) is the printer's 0";
    EXPECT_EQ(told.sleepTime, 12) << "energy saving 5";
    EXPECT_EQ(BackupFolders(), 1);
}

// The new printer unplugged while the user is asked: the consent is recorded, but the execute
// run finds nothing to replace, shows the failure and ends with -7; no queue, link id, database
// entry or printer setting has changed and no backup was made.
TEST_F(CallowayProgram, WithTheNewPrinterUnpluggedMidwayNothingIsChangedAndTheRunFails)
{
    HWND ask = AskRunQuestion(L"calloway_program_ask_new_printer_unplugged");
    ASSERT_NE(ask, nullptr);
    ASSERT_EQ(KvPeUnplug(m_new->Name().c_str()), KVPE_OK);
    afx::testing::ClickButton(ask, IDC_CALLOWAY_YES);
    ASSERT_EQ(WaitForProgramEnd(), kCallowayGoOn);

    ASSERT_NO_FATAL_FAILURE(StartProgram(L"1"));
    HWND message = m_run->WaitForDialog(IDC_CALLOWAY_OK);
    ASSERT_NE(message, nullptr) << "the failure is not shown";
    EXPECT_EQ(afx::testing::ControlText(message, IDC_CALLOWAY_TEXT), L"The printer could not be replaced.");
    EXPECT_TRUE(afx::testing::CaptureWindow(message, afx::testing::ScreenPath(L"calloway_program_failed")));
    afx::testing::ClickButton(message, IDC_CALLOWAY_OK);
    EXPECT_EQ(WaitForProgramEnd(), kCallowayFailed);

    EXPECT_EQ(ReadText(m_database), m_databaseBefore);
    const QueueFacts old = Facts(Queue(kOffline)), fresh = Facts(m_new->Name());
    EXPECT_TRUE(old.exists);
    EXPECT_EQ(old.linkId, m_missing.linkId);
    EXPECT_TRUE(fresh.exists) << "the new printer's queue keeps its name";
    EXPECT_EQ(fresh.linkId, m_newFacts.linkId);
    kv470emu::MachineMemory memory{};
    kv470emu::WithMemory(m_new->AnsiName().c_str(), [&](kv470emu::MachineMemory& m) { memory = m; });
    EXPECT_NE(memory.exchangeRemain, 7000) << "no setting was sent";
    EXPECT_EQ(BackupFolders(), 0);
}

// The prefix's own installed file, the test's text in its place until the end, then the file as
// it was: a program the test starts has no folder root of the test's and reads the prefix's.
class InstalledInPrefix {
public:
    InstalledInPrefix(const std::wstring& path, const std::string& text) : m_path(path)
    {
        std::ifstream before(std::filesystem::path(path), std::ios::binary);
        m_had = static_cast<bool>(before);
        if (m_had) m_before.assign(std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>());
        before.close();
        WriteText(path, text);
    }
    ~InstalledInPrefix()
    {
        if (m_had) WriteText(m_path, m_before);
        else DeleteFileW(m_path.c_str());
    }
    InstalledInPrefix(const InstalledInPrefix&) = delete;
    InstalledInPrefix& operator=(const InstalledInPrefix&) = delete;

private:
    std::wstring m_path;
    bool m_had = false;
    std::string m_before;
};

std::wstring ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

// The program itself, started as the USB watcher starts it, in the prefix's installation (the
// test's module list, so it finds the print-job SDK): an argument that is neither "0" nor "1"
// (or none) ends it with -9 before any printer is looked at.
TEST_F(Calloway, TheProgramEndsWithMinus9ForAnArgumentItDoesNotKnow)
{
    const InstalledInPrefix modules(ShellFolder(CSIDL_PROGRAM_FILESX86) + L"\\Quintara\\KV470\\ZULModules.xml", m_moduleList);
    const std::wstring settings = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Quintara\\KV470\\AutoPrinterRegister.cfg";
    DeleteFileW(settings.c_str());
    const std::wstring exe = BinFolder() + L"\\Calloway.exe";
    for (const wchar_t* argument : {L"", L"2", L"-1"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(argument)));
        std::wstring line = L"\"" + exe + L"\" " + argument;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            << GetLastError();
        kv::platform::UniqueHandle thread(process.hThread), child(process.hProcess);
        ASSERT_EQ(WaitForSingleObject(child.get(), 120000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeProcess(child.get(), &code));
        EXPECT_EQ(static_cast<int>(code), kCallowayInvalidParameter);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(settings))) << "nothing written";
}

}  // namespace
