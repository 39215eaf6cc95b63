// Marlisk.exe "/MON", the print-time monitor, run as a process on the free clock of the emulated
// platform (its sleeps return at once): its polls of the recording status module, its end after
// printing, its handing over to a running monitor, the file-port form and the status pop-up's
// start of the status-window program.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/marlisk/Monitor.h"
#include "driver/statusmonitor/programs/marlisk/tests/marlisk_run.h"
#include "driver/statusmonitor/utilities/StmMapFile.h"

#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using marlisktest::kMarlisk;

std::wstring Q(const std::wstring& text) { return L"\"" + text + L"\""; }

std::vector<std::string> Lines(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

size_t Count(const std::vector<std::string>& lines, const std::string& entry) {
    size_t n = 0;
    for (const std::string& l : lines) n += l.compare(0, entry.size() + 1, entry + "\t") == 0 || l == entry;
    return n;
}

// The driver's bidirectional library is of the kind installed with the driver (version 7), so
// the monitor finds its module ("RYXAPI32") in the driver's install path.
const std::string kBidModuleOfTheDriver = "REGENTER = DRV, \"RYXAPI_VERSION\", 7\r\n";

class MarliskMonitor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printer = new stmtest::TellvanePrinter(
            L"PgMon", "KV470", "PrnDll=KvStmRecord.dll\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
            "REGENTER = DRV, \"StatusWindowExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n" + kBidModuleOfTheDriver);
        stmtest::CopyBesideProgram(L"KvStmRecord.dll", printer->Folder());
        stmtest::CopyBesideProgram(L"KvStartup.exe", printer->Folder());
        SetPort(L"LPT1:");
        control = stmtest::MakeControlFolder(L"marlisk_monitor");
    }
    static void TearDownTestSuite() {
        stmtest::DeleteTargetKeysOf(printer->Name());
        delete printer;
        printer = nullptr;
    }
    static void SetPort(const wchar_t* port) { EXPECT_TRUE(marlisktest::SetPrinterPort(printer->Name(), port)); }
    void SetUp() override {
        DeleteFileW(Journal().c_str());
        DeleteFileW(Results().c_str());
        DeleteFileW(StartLog().c_str());
    }
    static std::wstring Journal() { return printer->Folder() + L"\\KvStmRecord.log"; }
    static std::wstring Results() { return printer->Folder() + L"\\KvStmRecord.ini"; }
    static std::wstring StartLog() { return printer->Folder() + L"\\KvStartup.log"; }
    static void Script(const std::vector<std::wstring>& statuses) {
        for (size_t i = 0; i < statuses.size(); ++i)
            WritePrivateProfileStringW(L"Status", std::to_wstring(i + 1).c_str(), statuses[i].c_str(), Results().c_str());
    }
    // Starts the monitor on the free clock; the process handle.
    static kv::platform::UniqueHandle Start(const std::wstring& options) {
        std::wstring line = L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" " + options;
        return stmtest::StartOnFreeClock(line, control);
    }
    static DWORD End(const kv::platform::UniqueHandle& process) {
        WaitForSingleObject(process.get(), 120000);  // the program's own end
        DWORD code = 259;
        GetExitCodeProcess(process.get(), &code);
        return code;
    }
    static size_t Polls() { return Count(Lines(Journal()), "PrGetStatus"); }
    // A fresh run with a job left queued: no journal or results of the run before, the printer
    // printing and then ready, `document` queued on `queue` (its job in `job`) and the monitor
    // started for the printer.
    static void StartWithAQueuedJob(const wchar_t* queue, const wchar_t* document, DWORD& job,
                                    kv::platform::UniqueHandle& process) {
        DeleteFileW(Journal().c_str());
        DeleteFileW(Results().c_str());
        Script({L"1,2,1,0", L"1,2,1,0", L"1,1,1,0"});
        job = 0;
        ASSERT_EQ(KvPeAddJob(queue, document, 4096, &job), KVPE_OK);
        process = Start(L"/MON /P " + Q(printer->Name()));
    }
    // Starts the monitor for the printer with held window timers and waits until it is past the
    // first-status wait (36 polls), where an idle printer's quit timer starts: its window.
    static HWND StartHeldPastTheFirstWait(kv::platform::UniqueHandle& process) {
        SetEnvironmentVariableW(L"KVPLATFORMEMU_TIMERS", L"held");
        process = Start(L"/MON /P " + Q(printer->Name()));
        SetEnvironmentVariableW(L"KVPLATFORMEMU_TIMERS", nullptr);
        HWND window = nullptr;
        for (int turn = 0; process && turn < 2400 && window == nullptr; ++turn) {
            if (Polls() >= 45) window = FindWindowW(kStmMonitorWindowClass, L"UlvexS BackMon");
            if (window == nullptr) Sleep(25);
        }
        return window;
    }
    static uint32_t Mapping() {
        std::wstring name = std::wstring(kStmMonitorMapPrefix) + printer->Name();
        for (wchar_t& c : name)
            if (c == L'\\') c = L'/';
        kv::platform::UniqueHandle m(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
        if (!m) return 0xFFFFFFFF;
        void* view = MapViewOfFile(m.get(), FILE_MAP_READ, 0, 0, 4);
        const uint32_t value = view != nullptr ? *static_cast<uint32_t*>(view) : 0xFFFFFFFE;
        if (view != nullptr) UnmapViewOfFile(view);
        return value;
    }
    static stmtest::TellvanePrinter* printer;
    static std::wstring control;
};
stmtest::TellvanePrinter* MarliskMonitor::printer = nullptr;
std::wstring MarliskMonitor::control;

TEST_F(MarliskMonitor, PrintingThenIdleEndsTheMonitor) {
    Script({L"1,2,1,0", L"1,2,1,0", L"1,1,1,0"});  // printing twice, then ready and not printing
    const auto process = Start(L"/MON /P " + Q(printer->Name()));
    ASSERT_TRUE(process);
    EXPECT_EQ(End(process), 0u);
    const auto journal = Lines(Journal());
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().substr(0, 20), "PrMonitoringStart\t1\t") << "the monitor window is handed over";
    EXPECT_NE(journal.front().find("\t(null)"), std::string::npos) << "no block outside the file-port form";
    EXPECT_EQ(Count(journal, "PrCheckModelID"), 1u);
    EXPECT_EQ(Count(journal, "PrGetChannel"), 1u);
    // Two printing polls, the not-printing poll and the first-status wait's 36 polls.
    EXPECT_EQ(Count(journal, "PrGetStatus"), 39u);
    EXPECT_EQ(journal.back(), "PrMonitoringEnd");
    EXPECT_EQ(Mapping(), 0xFFFFFFFFu) << "the mapping went with the monitor";
}

TEST_F(MarliskMonitor, AnIdleMonitorWithoutTimeOutRunsUntilClosedAndASecondOneHandsOver) {
    Script({L"1,1,1,0"});
    const auto process = Start(L"/MON /P " + Q(printer->Name()));
    ASSERT_TRUE(process);
    HWND window = nullptr;
    for (int turn = 0; turn < 2400 && window == nullptr; ++turn) {  // its window, then many polls
        if (Count(Lines(Journal()), "PrGetStatus") >= 100) window = FindWindowW(kStmMonitorWindowClass, L"UlvexS BackMon");
        if (window == nullptr) Sleep(25);
    }
    ASSERT_NE(window, nullptr) << "whether it still monitors after 100 polls";
    EXPECT_EQ(Mapping(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    const auto second = Start(L"/MON /P " + Q(printer->Name()));
    EXPECT_EQ(End(second), 0u);
    EXPECT_EQ(Count(Lines(Journal()), "PrMonitoringStart"), 1u) << "the second monitor only handed over";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(End(process), 0u);
    const auto journal = Lines(Journal());
    EXPECT_EQ(journal.back(), "PrMonitoringEnd");
}

// The printer has gone idle after printing, and one job is still in the queue (the spooler's
// job table the test shares with the program): a job of an application keeps the monitor for
// its turn, while the spooler's own placeholder documents do not.
TEST_F(MarliskMonitor, AJobStillQueuedAfterPrintingKeepsTheMonitorAndAPlaceholderDoesNot) {
    const struct {
        const wchar_t* document;
        bool keeps;
    } cases[] = {
        {L"Second photo", true},
        {L"Local DownLevel Document", false},
        {L"<<<*** Checking printer status. ***>>>", false},
    };
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, control.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document, c.document + wcslen(c.document)));
        DWORD job = 0;
        kv::platform::UniqueHandle process;
        ASSERT_NO_FATAL_FAILURE(StartWithAQueuedJob(printer->Name(), c.document, job, process));
        ASSERT_TRUE(process);
        if (c.keeps) {
            // Long after printing ended (the first-status wait is 36 polls) it still monitors.
            HWND window = nullptr;
            for (int turn = 0; turn < 2400 && window == nullptr; ++turn) {
                if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) break;
                if (Count(Lines(Journal()), "PrGetStatus") >= 100)
                    window = FindWindowW(kStmMonitorWindowClass, L"UlvexS BackMon");
                if (window == nullptr) Sleep(25);
            }
            ASSERT_NE(window, nullptr) << "the monitor ended with a job in the queue";
            EXPECT_EQ(Mapping(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(End(process), 0u);
        const auto journal = Lines(Journal());
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), "PrMonitoringEnd");
        if (!c.keeps) {
            EXPECT_LT(Count(journal, "PrGetStatus"), 100u) << "it ended after printing by itself";
        }
        EXPECT_EQ(Mapping(), 0xFFFFFFFFu);
        EXPECT_EQ(KvPeRemoveJob(job), KVPE_OK);
    }
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
}

// The printer's port is a print server's queue ("\\server\queue"): once printing has ended the
// job has gone on from the local queue to the server's, which is where the monitor then looks.
// (The server is this machine, so the spooler opens the queue by its server name, and the job
// table lists the jobs by the name the queue was opened with.)
TEST_F(MarliskMonitor, AJobOnThePrintServersQueueOfThePortKeepsTheMonitor) {
    wchar_t host[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD hostLength = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(host, &hostLength));
    kv470emu::EmuQueue server(L"KV470 srv " + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(server.Ok()) << std::string(server.Error().begin(), server.Error().end());
    const std::wstring serverQueue = L"\\\\" + std::wstring(host) + L"\\" + server.Name();
    {
        HANDLE probe = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(serverQueue.c_str()), &probe, nullptr))
            << "the spooler opens the queue by its server name";
        ClosePrinter(probe);
    }
    const struct {
        const wchar_t* document;
        bool keeps;
    } cases[] = {
        {L"Third photo", true},
        {L"Local DownLevel Document", false},  // the server's own placeholder
    };
    SetPort(serverQueue.c_str());
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, control.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document, c.document + wcslen(c.document)));
        DWORD job = 0;
        kv::platform::UniqueHandle process;
        ASSERT_NO_FATAL_FAILURE(StartWithAQueuedJob(serverQueue.c_str(), c.document, job, process));
        ASSERT_TRUE(process);
        bool ended = false;
        HWND window = nullptr;
        for (int turn = 0; turn < 2400 && window == nullptr && !ended; ++turn) {
            ended = WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
            if (!ended && Polls() >= 100) window = FindWindowW(kStmMonitorWindowClass, L"UlvexS BackMon");
            if (window == nullptr && !ended) Sleep(25);
        }
        EXPECT_EQ(window != nullptr, c.keeps) << "whether it still monitors after 100 polls";
        if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(End(process), 0u);
        const auto journal = Lines(Journal());
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), "PrMonitoringEnd");
        EXPECT_EQ(Mapping(), 0xFFFFFFFFu);
        EXPECT_EQ(KvPeRemoveJob(job), KVPE_OK);
    }
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
    SetPort(L"LPT1:");
}

TEST_F(MarliskMonitor, AFilePortGivesTheFilePortFormOnly) {
    SetPort(L"FILE:");
    const auto process = Start(L"/MON /P " + Q(printer->Name()) + L" /JI \"12\" /J \"3\" /EPM \"1\"");
    const DWORD code = End(process);
    SetPort(L"LPT1:");
    EXPECT_EQ(code, 0u);
    const auto journal = Lines(Journal());
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_NE(journal[0].find("\tflag=7;12;1;3"), std::string::npos) << journal[0];
    EXPECT_EQ(journal[1], "PrMonitoringEnd");
}

TEST_F(MarliskMonitor, APopupWithoutAStatusWindowStartsTheStatusWindowProgram) {
    Script({L"1,2,1,0", L"1,1,2,1", L"1,1,2,1", L"1,1,1,0"});  // printing, an error with a pop-up, then ready
    const auto process = Start(L"/MON /P " + Q(printer->Name()));
    EXPECT_EQ(End(process), 0u);
    std::string started;
    for (int turn = 0; turn < 600 && started.empty(); ++turn) {
        std::ifstream in(StartLog().c_str(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        started = all.str();
        if (started.empty()) Sleep(25);
    }
    ASSERT_NE(started.find('\t'), std::string::npos) << started;
    EXPECT_NE(started.find("/FU \""), std::string::npos) << started;
    const std::string name = stmtest::Narrow(printer->Name());
    EXPECT_EQ(started.substr(started.find('\t') + 1),
              "/P" + std::to_string(name.size()) + " \"" + name + "\"\n/O5 \"LPT1:\"\n/M5 \"KV470\"\n/S\n")
        << "one start, with the parameter file's options";
}

// A status module with the monitor's start and end but without two of its polling entry points:
// each missing one is named in a box captioned "ERROR", then message 1225 of the UI resource
// module; monitoring ends before its first poll.
TEST_F(MarliskMonitor, AStatusModuleWithoutItsPollingEntryPointsNamesThemAndEndsMonitoring) {
    stmtest::CopyBesideProgram(L"KvStmRecordPartial.dll", printer->Folder());
    WritePrivateProfileStringW(L"KV470", L"PrnDll", L"KvStmRecordPartial.dll", printer->profile.c_str());
    auto resourceString = [&](UINT id) {
        const kv::platform::UniqueModule module(
            LoadLibraryExW((printer->Folder() + L"\\KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        wchar_t text[1025] = {};
        if (module) LoadStringW(module.get(), id, text, 1024);
        return std::wstring(text);
    };
    DWORD pid = 0;
    const auto process = stmtest::StartOnFreeClock(
        L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" /MON /P " + Q(printer->Name()), control, &pid);
    ASSERT_TRUE(process);
    const auto run = marlisktest::AnswerUntilEnd(process.get(), pid);
    WritePrivateProfileStringW(L"KV470", L"PrnDll", L"KvStmRecord.dll", printer->profile.c_str());
    EXPECT_EQ(run.exitCode, 0u);
    const std::vector<std::wstring> boxes = {L"ERROR|PrGetChannel", L"ERROR|PrCheckModelID",
                                             resourceString(1100) + L"|" + resourceString(1225)};
    EXPECT_EQ(run.boxes, boxes);
    const auto journal = Lines(Journal());
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].substr(0, 18), "PrMonitoringStart\t");
    EXPECT_EQ(journal[1], "PrMonitoringEnd");
}

// The quit timer of an idle monitor ("TIMEOUT" seconds in the model's profile), on held window
// timers: the test gives the timer its turns (WM_TIMER 9 to the hidden window, as the timer
// would send it). A ready printer with an empty queue ends monitoring at the third turn (the
// first two are counted: one more than "TimeOutCountReadyErr"); a job in the queue keeps the
// timer off, so its turns count for nothing and the monitor stays.
TEST_F(MarliskMonitor, TheQuitTimerEndsAnIdleMonitorWithAnEmptyQueueAtItsThirdTurn) {
    const struct {
        const wchar_t* job;  // a document in the queue, or none
        int endsAtTurn;      // 0: still monitoring after five turns
    } cases[] = {{nullptr, 3}, {L"Second photo", 0}};
    WritePrivateProfileStringW(L"KV470", L"TIMEOUT", L"5", printer->profile.c_str());
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, control.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job != nullptr ? "a job queued" : "an empty queue");
        DeleteFileW(Journal().c_str());
        DeleteFileW(Results().c_str());
        Script({L"1,1,1,0"});  // ready, never printing
        DWORD job = 0;
        if (c.job != nullptr) {
            ASSERT_EQ(KvPeAddJob(printer->Name(), c.job, 4096, &job), KVPE_OK);
        }
        kv::platform::UniqueHandle process;
        const HWND window = StartHeldPastTheFirstWait(process);
        ASSERT_NE(window, nullptr);
        const int endedAt = marlisktest::GiveQuitTimerTurns(process.get(), window, 5, Polls);
        EXPECT_EQ(endedAt, c.endsAtTurn);
        if (endedAt == 0) PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(End(process), 0u);
        EXPECT_EQ(Lines(Journal()).back(), "PrMonitoringEnd");
        EXPECT_EQ(Mapping(), 0xFFFFFFFFu);
        if (job != 0) {
            EXPECT_EQ(KvPeRemoveJob(job), KVPE_OK);
        }
    }
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
    WritePrivateProfileStringW(L"KV470", L"TIMEOUT", nullptr, printer->profile.c_str());
}

// A second monitor started for the printer with a job hands over by the resume message: the
// first one's quit timer starts again and its count of idle turns with it, so after two counted
// turns it takes three more to end, where one would have ended it without the resume.
TEST_F(MarliskMonitor, AResumeFromASecondMonitorStartsTheQuitCountAgain) {
    WritePrivateProfileStringW(L"KV470", L"TIMEOUT", L"5", printer->profile.c_str());
    Script({L"1,1,1,0"});  // ready, never printing
    kv::platform::UniqueHandle process;
    const HWND window = StartHeldPastTheFirstWait(process);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(marlisktest::GiveQuitTimerTurns(process.get(), window, 2, Polls), 0) << "two turns counted";
    EXPECT_EQ(End(Start(L"/MON /P " + Q(printer->Name()) + L" /JI \"52\" /J \"6\"")), 0u) << "the second one ends";
    // The resume was posted at the second one's start, long before it ended; ten more polls of the
    // first one leave its window thread time to take it before the next turn is sent (a sent
    // message would be taken before a posted one still queued).
    const size_t before = Polls();
    for (int look = 0; look < 2400 && Polls() < before + 10; ++look) Sleep(25);
    EXPECT_EQ(marlisktest::GiveQuitTimerTurns(process.get(), window, 5, Polls), 3);
    if (WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0) PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(End(process), 0u);
    EXPECT_EQ(Count(Lines(Journal()), "PrMonitoringStart"), 1u);
    WritePrivateProfileStringW(L"KV470", L"TIMEOUT", nullptr, printer->profile.c_str());
}

// The monitor's usage counters (kind 1, 57 counters; counter 1 counts the monitors started for
// the printer), handed to the driver's usage-log module (the stand-in's journal): a monitor
// counts its start and writes it when monitoring ends; a second monitor for the printer, given
// a job, counts and writes at once and ends; with the model's usage log switched off nothing
// is written.
TEST_F(MarliskMonitor, EachMonitorCountsItsStartInTheUsageLogOnce) {
    const std::wstring appLog = printer->Folder() + L"\\KvAppLog.log";
    const std::wstring vif = stmtest::DriverFolder() + L"\\KV470T_PgMon_" + std::to_wstring(GetCurrentProcessId()) + L".INF";
    stmtest::CopyBesideProgram(L"KvAppLog.dll", printer->Folder());
    stmtest::Write(printer->Folder() + L"\\KvAppLog.ini", "[Answers]\r\nDeviceID=KV470\r\n[Stored]\r\nCounters=\r\n");
    struct SwitchedOn {
        std::wstring vif, profile;
        SwitchedOn(const std::wstring& v, const std::wstring& p) : vif(v), profile(p) {
            WritePrivateProfileStringW(L"CommonDrvInfo", L"AppLogModule", L"KvAppLog.dll", vif.c_str());
            WritePrivateProfileStringW(L"KV470", L"STM_LOG", L"1", profile.c_str());
        }
        ~SwitchedOn() {
            WritePrivateProfileStringW(L"CommonDrvInfo", L"AppLogModule", nullptr, vif.c_str());
            WritePrivateProfileStringW(L"KV470", L"STM_LOG", nullptr, profile.c_str());
        }
    } on(vif, printer->profile);
    std::string oneStart = "IncrementMultiLog STM_Detail_AB12C34567.xml 57: 0 1";
    for (int i = 2; i < 57; ++i) oneStart += " 0";
    oneStart += "\r\n";
    auto written = [&] {
        std::ifstream in(appLog.c_str(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    auto script = [&](const std::vector<std::wstring>& statuses) {
        DeleteFileW(Journal().c_str());
        DeleteFileW(Results().c_str());
        Script(statuses);
        WritePrivateProfileStringW(L"Serial", L"Cached", L"AB12C34567", Results().c_str());
    };
    DeleteFileW(appLog.c_str());

    // One monitor, printing then idle: its start is written when it ends.
    script({L"1,2,1,0", L"1,2,1,0", L"1,1,1,0"});
    EXPECT_EQ(End(Start(L"/MON /P " + Q(printer->Name()))), 0u);
    EXPECT_EQ(Lines(Journal()).back(), "PrMonitoringEnd");
    EXPECT_EQ(written(), oneStart);

    // An idle monitor, and a second one with a job that hands over to it.
    DeleteFileW(appLog.c_str());
    script({L"1,1,1,0"});
    const auto first = Start(L"/MON /P " + Q(printer->Name()));
    ASSERT_TRUE(first);
    HWND window = nullptr;
    for (int turn = 0; turn < 2400 && window == nullptr; ++turn) {
        window = FindWindowW(kStmMonitorWindowClass, L"UlvexS BackMon");
        if (window != nullptr && Mapping() != static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))) window = nullptr;
        if (window == nullptr) Sleep(25);
    }
    ASSERT_NE(window, nullptr) << "the first monitor owns the printer";
    EXPECT_EQ(written(), "") << "a running monitor has written nothing yet";
    EXPECT_EQ(End(Start(L"/MON /P " + Q(printer->Name()) + L" /JI \"31\" /J \"4\"")), 0u);
    EXPECT_EQ(written(), oneStart) << "the second monitor's start, written as it ends";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(End(first), 0u);
    EXPECT_EQ(written(), oneStart + oneStart) << "and the first one's at its end";
    EXPECT_EQ(Count(Lines(Journal()), "PrMonitoringStart"), 1u);

    // Switched off for the model: nothing is written.
    DeleteFileW(appLog.c_str());
    WritePrivateProfileStringW(L"KV470", L"STM_LOG", L"0", printer->profile.c_str());
    script({L"1,2,1,0", L"1,1,1,0"});
    EXPECT_EQ(End(Start(L"/MON /P " + Q(printer->Name()))), 0u);
    EXPECT_EQ(Lines(Journal()).back(), "PrMonitoringEnd");
    EXPECT_EQ(written(), "");
    for (const wchar_t* file : {L"KvAppLog.ini", L"KvAppLog.log"}) DeleteFileW((printer->Folder() + L"\\" + file).c_str());
}

std::vector<std::vector<uint8_t>> g_received;
std::vector<WPARAM> g_senders;

LRESULT CALLBACK StatusWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
        const auto* bytes = static_cast<const uint8_t*>(data->lpData);
        g_received.emplace_back(bytes, bytes + data->cbData);
        g_senders.push_back(w);
        return TRUE;
    }
    return DefWindowProcW(window, message, w, l);
}

TEST_F(MarliskMonitor, APopupGoesToTheOpenStatusWindowAsA869ByteBlock) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = StatusWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MarliskMonitorTestStatus";
    RegisterClassW(&wc);
    HWND status = CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(status, nullptr);
    kv::platform::UniqueHandle map(CreateMapFileV5(kStmMapV5));
    HWND shown = nullptr;
    ASSERT_EQ(CheckMapPrinterV5(map.get(), printer->Name(), 1, status, &shown), kStmMapRegistered);
    g_received.clear();
    Script({L"1,2,1,0", L"1,1,2,1", L"1,1,2,1", L"1,1,1,0"});
    const auto process = Start(L"/MON /P " + Q(printer->Name()) + L" /JI \"77\" /J \"5\" /EPM \"1\"");
    // This thread answers the monitor's messages until it ends.
    const HANDLE handle = process.get();
    for (int turn = 0; turn < 2400; ++turn) {
        if (MsgWaitForMultipleObjects(1, &handle, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    EXPECT_EQ(End(process), 0u);
    DeleteMapPrinterV5(map.get(), printer->Name(), 1);
    DestroyWindow(status);
    // The job-progress block at the start, then the status pop-up without the job.
    ASSERT_EQ(g_received.size(), 2u);
    for (const auto& block : g_received) {
        ASSERT_EQ(block.size(), 869u);
        EXPECT_EQ(block[0] | block[1] << 8, 869);
    }
    EXPECT_EQ(g_received[0][88], 2);
    EXPECT_EQ(g_received[0][89], '7') << "the job ID in slot 0";
    EXPECT_EQ(g_received[1][88], 8);
    EXPECT_EQ(g_received[1][89], 0) << "a status pop-up carries no job";
    EXPECT_EQ(g_received[1][349], '1') << "the EPM value stays";
    EXPECT_NE(g_senders[1], 0u) << "wParam is the monitor's window";
    EXPECT_TRUE(Lines(StartLog()).empty()) << "no status-window program was started";
}

// The bidirectional-module check before monitoring: the library's version gives the module's
// kind, and with it the folder where the module named by "RYXAPI32" must be: the driver's install
// path for the kinds installed with the driver (versions 4 and 7 and on), the system directory for
// the others (versions 1-3, or no version and a name of the first kind), where the test
// printer's module is not. Without its module the monitor ends without a message and never
// starts monitoring.
TEST_F(MarliskMonitor, TheBidirectionalModuleIsLookedForWhereItsKindIsInstalled) {
    struct Case {
        const wchar_t* tag;
        std::string versionLine;
        bool monitors;
    } cases[] = {
        {L"PgBid7", "REGENTER = DRV, \"RYXAPI_VERSION\", 7\r\n", true},
        {L"PgBid4", "REGENTER = DRV, \"RYXAPI_VERSION\", 4\r\n", true},
        {L"PgBid2", "REGENTER = DRV, \"RYXAPI_VERSION\", 2\r\n", false},
        {L"PgBid0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stmtest::Narrow(c.tag));
        stmtest::TellvanePrinter other(
            c.tag, "KV470", "PrnDll=KvStmRecord.dll\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
            c.versionLine);
        DeleteFileW(Journal().c_str());
        Script({L"1,2,1,0", L"1,1,1,0"});  // printing, then ready and not printing: a monitor ends
        const auto process = Start(L"/MON /P " + Q(other.Name()));
        ASSERT_TRUE(process);
        EXPECT_EQ(End(process), 0u) << "it ends by itself, without a message";
        const auto journal = Lines(Journal());
        EXPECT_EQ(Count(journal, "PrMonitoringStart") > 0, c.monitors);
        stmtest::DeleteTargetKeysOf(other.Name());
    }
}

}  // namespace
