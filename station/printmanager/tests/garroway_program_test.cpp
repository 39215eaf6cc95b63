// Garroway.exe as the edition-B driver starts it: "-STM -P:" and a queue name hands the printer
// over (to no running print manager here) and ends with -100 before any single-instance check,
// so it never becomes the print manager itself; a start while another print manager of the
// session runs ends with -101. Started on the emulated platform's free clock over an
// installation of the test's own (its folder root on the command line): no queue of the
// edition-B driver ends the start with -103 (the printer list's retries run on the clock); a
// hot folder it cannot use shows string 129 and ends with -102, after the stale process
// markers were removed; a marker of another live print manager ends it with -101. End to end:
// job folders of the test writer printed by the program through the print-job SDK's module on
// an emulated KV470 the test shares with it, or kept with the failure shown.
#include "station/printmanager/startup/GarrowayRules.h"
#include "station/printmanager/startup/GarrowayStartup.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "layers/logger/log_reader.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "common/ZULFolders.h"
#include "common/ZULLog.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "common/tests/test_files.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/printmanager/tests/pm_test_setup.h"
#include "station/printmanager/yot/PMYotAccessor.h"
#include "station/sdk/QRMSTMCounter.h"
#include "station/sdk/tests/driver_queue.h"
#include "station/sdk/tests/print_road_kit.h"
#include "tests/uidriver/SheetDriver.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

std::wstring BesideThisProgram(const wchar_t* name)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Runs the program; its exit code, or a value no run gives when it could not be started.
long RunGarroway(const std::wstring& arguments)
{
    const std::wstring exe = BesideThisProgram(KV_GARROWAY_EXE);
    std::wstring line = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 77777;
    // A guard only: the hand-over ends at once.
    const DWORD waited = ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 66666;
    if (waited == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &code);
    else ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return static_cast<long>(static_cast<int>(code));
}

TEST(GarrowayProgram, AStartWithAPrinterToShowHandsOverAndEnds)
{
    EXPECT_EQ(RunGarroway(L"-STM \"-P:KV470 nobody's queue\""), -100);
    EXPECT_EQ(RunGarroway(L"/stm /p:other"), -100) << "options in any case, after - or /";
    EXPECT_EQ(::FindWindowW(L"GarrowayWindowClassKV470", nullptr), nullptr) << "it never became the print manager";
}

TEST(GarrowayProgram, ASecondStartEndsAtOnce)
{
    // This process holds the print manager's single-instance object, as a running one does.
    garroway::CSingleInstance running;
    ASSERT_FALSE(running.IsExecuted());
    EXPECT_EQ(RunGarroway(L""), garroway::kExitExecuted);
    EXPECT_EQ(::FindWindowW(L"GarrowayWindowClassKV470", nullptr), nullptr);
}

namespace fs = std::filesystem;

const std::wstring kPid = std::to_wstring(::GetCurrentProcessId());
// The edition-B queues' driver, named for this run: each suite that adds a queue on it deletes it
// at its end, and one an earlier run left at its start.
const std::wstring kDriverExBase = L"KV470 GWP EX";
const std::wstring kDriverEx = kv::kit::RunDriverName(kDriverExBase);

// The driver for a suite's edition-B queues: one an ended run left deleted first.
std::unique_ptr<kv::kit::RunDriver> SuiteDriverEx()
{
    kv::kit::DeleteDriversOfEndedRuns(kDriverExBase);
    return std::make_unique<kv::kit::RunDriver>(kDriverEx);
}

// Garroway.exe over the test's installation below `root`, on the free clock.
class GarrowayInstalled : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = kvtest::TestFolder() + L"\\gwp_" + std::wstring(test.begin(), test.end());
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
        m_markers = m_root + L"\\ProgramData\\Quintara\\KV470\\";
        fs::create_directories(fs::path(m_markers));
        m_control = stmtest::MakeControlFolder(L"gwp_" + std::wstring(test.begin(), test.end()));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(fs::path(m_root), ignored);
    }
    kv::platform::UniqueHandle Start(DWORD* pid = nullptr, const std::wstring& arguments = L"")
    {
        return stmtest::StartOnFreeClock(L"\"" + BesideThisProgram(KV_GARROWAY_EXE) + L"\" \"-KVTESTROOT:" + m_root + L"\" " +
                                             arguments,
                                         m_control, pid);
    }
    static long ExitCode(const kv::platform::UniqueHandle& process)
    {
        // A guard only: every start here ends by itself.
        if (::WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process.get(), 1);
            return 66666;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(process.get(), &code);
        return static_cast<long>(static_cast<int>(code));
    }
    void Marker(DWORD pid) { std::ofstream(fs::path(m_markers + L"procid" + std::to_wstring(pid))); }
    std::vector<std::wstring> Markers() const
    {
        std::vector<std::wstring> out;
        for (const auto& e : fs::directory_iterator(fs::path(m_markers)))
            if (e.path().filename().wstring().rfind(L"procid", 0) == 0) out.push_back(e.path().filename().wstring());
        return out;
    }
    // The id of a process that has ended.
    static DWORD EndedProcess()
    {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        std::wstring line = L"cmd.exe /c exit 0";
        if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
            return 0;
        ::WaitForSingleObject(pi.hProcess, 30000);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        return pi.dwProcessId;
    }
    // The message box a process shows (title "KV470 Print Manager"), null when none came.
    // A box whose text is in control `textControl` (0xFFFF: a message box; 1006: the print
    // manager's own message window), so that one box is not taken for the other.
    static HWND MessageBoxOf(DWORD pid, const kv::platform::UniqueHandle& process, int textControl = 0xFFFF)
    {
        for (int look = 0; look < 600; ++look) {
            for (HWND w = ::FindWindowW(L"#32770", L"KV470 Print Manager"); w != nullptr;
                 w = ::FindWindowExW(nullptr, w, L"#32770", L"KV470 Print Manager")) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(w, &owner);
                if (owner == pid && ::IsWindowVisible(w) && ::GetDlgItem(w, textControl) != nullptr) return w;
            }
            if (::WaitForSingleObject(process.get(), 100) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }

    std::wstring m_root, m_markers, m_control;
};

TEST_F(GarrowayInstalled, NoQueueOfTheEditionBDriverEndsTheStartWithMinus103)
{
    pmtest::WriteModuleList(m_root, L"KV470 GWP Std " + kPid, kDriverEx);
    const kv::platform::UniqueHandle process = Start();
    ASSERT_TRUE(process);
    EXPECT_EQ(ExitCode(process), garroway::kExitNoDriverEx);
    EXPECT_TRUE(Markers().empty()) << "it ended before it made its marker";
}

// A window of the print manager's class on a thread of its own, standing for the running print
// manager: what `dispprinter` said each time message 0x401 came.
class RunningPrintManager {
public:
    explicit RunningPrintManager(std::wstring settings) : m_settings(std::move(settings))
    {
        s_self = this;
        m_thread = std::thread([this] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &RunningPrintManager::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"GarrowayWindowClassKV470";
            ::RegisterClassW(&wc);
            m_window = ::CreateWindowW(wc.lpszClassName, L"KV470 Print Manager", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                       nullptr, wc.hInstance, nullptr);
            m_ready.set_value();
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
            ::DestroyWindow(m_window);
            ::UnregisterClassW(wc.lpszClassName, wc.hInstance);
        });
        m_ready.get_future().wait();
    }
    ~RunningPrintManager()
    {
        ::PostThreadMessageW(::GetWindowThreadProcessId(m_window, nullptr), WM_QUIT, 0, 0);
        m_thread.join();
        s_self = nullptr;
    }
    std::vector<std::wstring> Told()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_told;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == 0x401 && s_self != nullptr) {
            wchar_t name[512] = {};
            ::GetPrivateProfileStringW(L"config", L"dispprinter", L"", name, 512, s_self->m_settings.c_str());
            std::lock_guard<std::mutex> hold(s_self->m_lock);
            s_self->m_told.push_back(name);
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    inline static RunningPrintManager* s_self = nullptr;
    std::wstring m_settings;
    std::thread m_thread;
    std::promise<void> m_ready;
    HWND m_window = nullptr;
    std::mutex m_lock;
    std::vector<std::wstring> m_told;
};

TEST_F(GarrowayInstalled, TheHandOverWritesThePrinterIntoTheSettingsAndTellsTheRunningPrintManager)
{
    pmtest::WriteModuleList(m_root, L"KV470 GWP Std " + kPid, kDriverEx);
    pmtest::WriteSettings(m_root, "no_del_file=0\r\n");
    {
        RunningPrintManager running(m_root + L"\\ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg");
        const kv::platform::UniqueHandle process = Start(nullptr, L"-stm \"-P:KV470 Handed Queue\" -P:second");
        ASSERT_TRUE(process);
        EXPECT_EQ(ExitCode(process), garroway::kExitHandedOver);
        EXPECT_EQ(running.Told(), std::vector<std::wstring>{L"KV470 Handed Queue"})
            << "0x401 came once the first name was written";
    }
    EXPECT_TRUE(Markers().empty()) << "a hand-over never becomes the print manager";
}

class GarrowayWithQueue : public GarrowayInstalled {
protected:
    static void SetUpTestSuite()
    {
        s_driverEx = SuiteDriverEx();   // goes after the queue on it
        s_queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 gwp ex " + kPid, L"", kDriverEx);
        ASSERT_TRUE(s_queue->Ok()) << pmtest::Narrow(s_queue->Error());
    }
    static void TearDownTestSuite()
    {
        s_queue.reset();
        s_driverEx.reset();
        EXPECT_FALSE(kv::kit::DriverInstalled(kDriverEx)) << "the edition-B queue's driver is deleted at the end";
    }
    void SetUp() override
    {
        GarrowayInstalled::SetUp();
        pmtest::WriteModuleList(m_root, L"KV470 GWP Std " + kPid, kDriverEx);
    }
    inline static std::unique_ptr<kv::kit::RunDriver> s_driverEx;
    inline static std::unique_ptr<kv470emu::EmuQueue> s_queue;
};

TEST_F(GarrowayWithQueue, AnUnusableHotFolderShowsItsMessageAndEndsWithMinus102AfterTheStaleMarkersWent)
{
    // Markers of a process that has ended and of one that runs another program are stale.
    const DWORD ended = EndedProcess();
    ASSERT_NE(ended, 0u);
    Marker(ended);
    Marker(::GetCurrentProcessId());
    pmtest::WriteSettings(m_root, pmtest::Narrow(L"hotfolder=" + m_root + L"\\no such folder\\HOT\r\n"));
    DWORD pid = 0;
    const kv::platform::UniqueHandle process = Start(&pid);
    ASSERT_TRUE(process);
    const HWND box = MessageBoxOf(pid, process);
    ASSERT_NE(box, nullptr) << "string 129 is shown";
    EXPECT_EQ(kv::uidriver::ControlText(box, 0xFFFF).rfind(L"Cannot access the Print Data Temporary Storage Folder.", 0), 0u);
    EXPECT_TRUE(kv::uidriver::CaptureScreen(box, L"garroway_hotfolder_message"));
    const std::vector<std::wstring> during = Markers();
    EXPECT_EQ(during, std::vector<std::wstring>{L"procid" + std::to_wstring(pid)}) << "the stale ones went, its own is made";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(ExitCode(process), garroway::kExitHotFolder);
    EXPECT_TRUE(Markers().empty()) << "its own marker goes with the refused start";
}

// A start over a usable hot folder removes only the driver's work folders: an operator's files
// and folders there survive it. The one edition-B queue is linked to no standard queue, so the
// main window says so (string 131) and the start ends with -103.
TEST_F(GarrowayWithQueue, AnOperatorsFilesInTheHotFolderSurviveAStartThatFindsNoLinkedQueue)
{
    const std::wstring hot = m_root + L"\\HOT";
    const std::vector<std::wstring> operators = {hot + L"\\notes.txt", hot + L"\\mine\\proof.tif",
                                                 hot + L"\\spool\\keep.txt"};
    for (const std::wstring& file : operators) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(fs::path(file)) << "the operator's";
    }
    const std::wstring work = hot + L"\\temp\\exdriver0001";
    fs::create_directories(fs::path(work));
    std::ofstream(fs::path(work) / L"page.tmp") << "left by the driver";
    pmtest::WriteSettings(m_root, pmtest::Narrow(L"hotfolder=" + hot + L"\r\n"));
    DWORD pid = 0;
    const kv::platform::UniqueHandle process = Start(&pid);
    ASSERT_TRUE(process);
    const HWND box = MessageBoxOf(pid, process);
    ASSERT_NE(box, nullptr) << "the main window's message";
    EXPECT_EQ(kv::uidriver::ControlText(box, 0xFFFF), L"Cannot find the print queue. Print Manager has been closed.");
    EXPECT_TRUE(kv::uidriver::CaptureScreen(box, L"garroway_no_linked_queue"));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(ExitCode(process), garroway::kExitNoDriverEx);
    for (const std::wstring& file : operators) EXPECT_TRUE(fs::exists(fs::path(file))) << pmtest::Narrow(file);
    EXPECT_FALSE(fs::exists(fs::path(work))) << "the driver's work folder goes";
    EXPECT_TRUE(Markers().empty());
}

TEST_F(GarrowayWithQueue, AMarkerOfAnotherLivePrintManagerEndsTheStartWithMinus101)
{
    // A print manager of another logon session: a live Garroway.exe that holds no mutex of
    // this session (it never ran), named by its marker.
    const std::wstring exe = BesideThisProgram(KV_GARROWAY_EXE);
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION other{};
    ASSERT_TRUE(::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                                 &si, &other));
    const kv::platform::UniqueHandle otherProcess(other.hProcess), otherThread(other.hThread);
    Marker(other.dwProcessId);
    const kv::platform::UniqueHandle process = Start();
    ASSERT_TRUE(process);
    EXPECT_EQ(ExitCode(process), garroway::kExitExecuted);
    EXPECT_EQ(Markers(), std::vector<std::wstring>{L"procid" + std::to_wstring(other.dwProcessId)}) << "the live one stays";
    ::TerminateProcess(otherProcess.get(), 0);
    ::WaitForSingleObject(otherProcess.get(), 30000);
}

// What the print manager's process logs while a test runs, read from the debug-log channel (the
// test owns the channel's reader meanwhile): the SDK's lines of the printer's status-monitor
// holder count and of its initialisations. The reader may be told to take its time over the
// records that come just before the holder count changes (the program's "STM OFF" and "STM ON"
// lines), as a reader on a loaded machine does: the program's next record, the count's line,
// then finds the channel's one buffer still taken and must wait for the reader's turn.
class PrinterTrace {
public:
    explicit PrinterTrace(std::wstring printer, DWORD slowTurnMs = 0)
        : m_printer(std::move(printer)), m_slowTurnMs(slowTurnMs)
    {
        DWORD error = 0;
        m_started = m_reader.Start([this](const kvlayers::LogRecord& r) { Take(r); }, &error);
    }
    bool Started() const { return m_started; }
    // Every record written so far has been taken (the channel holds one record at a time: this
    // process's own mark comes after the ones written before it).
    bool Settle()
    {
        const std::string mark = "printer trace mark " + std::to_string(++m_marks);
        CZULLogClient::GetInstance()->WriteA(5, mark.c_str());
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::any_of(m_records.begin(), m_records.end(),
                               [&](const kvlayers::LogRecord& r) { return r.text.find(mark) != std::string::npos; });
        });
    }
    // The records of the printer holding the text.
    std::vector<std::string> Lines(const std::string& text) const
    {
        const std::string printer = "[" + pmtest::Narrow(m_printer) + "]";
        std::vector<std::string> out;
        for (const kvlayers::LogRecord& r : Records())
            if (r.text.find(text) != std::string::npos && r.text.find(printer) != std::string::npos) out.push_back(r.text);
        return out;
    }
    // The slow turns the reader took (each before the buffer was free again).
    int SlowTurns() const { return m_slowTurns.load(); }
    int ExpectHolderCountsNeverBelowZero() const
    {
        int count = 0, raises = 0;
        for (const std::string& line : Lines("in_bInc = ")) {
            int inc = -1, now = -1;
            const size_t at = line.find("in_bInc = ");
            if (std::sscanf(line.c_str() + at, "in_bInc = %d, Counter = %d", &inc, &now) != 2) {
                ADD_FAILURE() << "unread line " << line;
                continue;
            }
            EXPECT_GE(now, 0) << line;
            if (inc == 1) {
                ++raises;
                EXPECT_EQ(now, count + 1) << "a raise adds one holder: " << line;
            } else {
                EXPECT_GT(count, 0) << "a release without a holder: " << line;
                EXPECT_EQ(now, count - 1) << "a release takes one holder: " << line;
            }
            count = now;
        }
        EXPECT_EQ(count, 0) << "every holder released";
        return raises;
    }

    // Writes every record taken into the file (beside the test, for a failure to be read).
    ~PrinterTrace()
    {
        m_reader.Stop();
        if (!::testing::Test::HasFailure()) return;
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring name(test.begin(), test.end());
        std::ofstream out(fs::path(BesideThisProgram((name + L".trace.txt").c_str())), std::ios::binary);
        for (const kvlayers::LogRecord& r : Records()) out << r.processId << ' ' << r.text << '\n';
    }

private:
    std::vector<kvlayers::LogRecord> Records() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records;
    }
    // On the reader's thread, before it frees the buffer for the next record.
    void Take(const kvlayers::LogRecord& r)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_records.push_back(r);
        }
        m_changed.notify_all();
        if (m_slowTurnMs != 0 && (r.text.find("STM OFF hPrinter") != std::string::npos ||
                                  r.text.find("STM ON hPrinter") != std::string::npos)) {
            ++m_slowTurns;
            ::Sleep(m_slowTurnMs);
        }
    }

    std::wstring m_printer;
    DWORD m_slowTurnMs;
    std::atomic<int> m_slowTurns{0};
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<kvlayers::LogRecord> m_records;
    kvlayers::LogReader m_reader;  // last: its thread ends before the records it fills go
    bool m_started = false;
    int m_marks = 0;
};

// The whole road: Garroway.exe over an installation of the test's own, an edition-B queue linked
// to a standard queue of an emulated KV470 (plugged in the emulated platform the test shares
// with the program), job folders of the test writer arriving in its hot folder. The program
// prints them through the print-job SDK's module to the printer; the pages that reached it are
// read back from the shared control folder. The standard queue is installed with the KV470's
// standard driver (by its own name, which the print manager writes into the DEVMODEs it
// converts) and the driver's settings module, and then taken over by the emulator; the job's
// DEVMODE is the one the driver's module gives for the queue.
class GarrowayPrints : public GarrowayInstalled {
protected:
    static constexpr int kWidth = 40, kHeight = 30;

    static void SetUpTestSuite()
    {
        s_driver = std::make_unique<sdktest::Kv470DriverQueue>(true, sdktest::kKv470StandardDriver);
        ASSERT_TRUE(s_driver->Ok()) << s_driver->Error();
        s_std = std::make_unique<kv470emu::EmuQueue>(s_driver->QueueName(), kv470emu::EmuQueue::kDefaultLibrary,
                                                     s_driver->DriverName());
        ASSERT_TRUE(s_std->Ok()) << pmtest::Narrow(s_std->Error());
        // The print manager and the SDK load the driver's own settings module.
        CPMYotAccessor accessor;
        ASSERT_EQ(lstrcmpiW(accessor.GetDLLPath().c_str(), s_driver->SettingsModulePath().c_str()), 0);
        const kv::platform::UniqueModule module(::LoadLibraryW(s_driver->SettingsModulePath().c_str()));
        ASSERT_TRUE(module);
        ASSERT_FALSE(sdktest::IsSettingsTap(module.get())) << "the settings-API tap is left in the settings module's place";
        s_devmode = sdktest::ModuleDevmode(module.get(), s_std->Name());
        ASSERT_EQ(s_devmode.size(), kPMJobDevModeSize) << "the driver's DEVMODE of the queue";
        // The driver's page for the roll the printer holds: A4 wide, driver media 700 for the
        // printer's paper 0.
        const auto* dm = reinterpret_cast<const DEVMODEW*>(s_devmode.data());
        ASSERT_EQ(dm->dmPaperWidth, 2100);
        ASSERT_EQ(dm->dmMediaType, 700u);
        s_driverEx = SuiteDriverEx();   // goes after the queue on it
        s_ex = std::make_unique<kv470emu::EmuQueue>(L"KV470 gwp road ex " + kPid, L"", kDriverEx);
        ASSERT_TRUE(s_ex->Ok()) << pmtest::Narrow(s_ex->Error());
    }
    static void TearDownTestSuite()
    {
        s_ex.reset();
        s_driverEx.reset();
        EXPECT_FALSE(kv::kit::DriverInstalled(kDriverEx)) << "the edition-B queue's driver is deleted at the end";
        s_std.reset();  // before the driver's queue it took over
        s_driver.reset();
    }
    void SetUp() override
    {
        GarrowayInstalled::SetUp();
        m_hot = m_root + L"\\HOT";
        fs::create_directories(fs::path(m_hot));
        kvtest::WriteTestFile(fs::path(m_root).filename().wstring() + L"\\ProgramFiles\\Quintara\\KV470\\ZULModules.xml",
                              ModuleList());
        pmtest::WriteSettings(m_root, pmtest::Narrow(L"hotfolder=" + m_hot + L"\r\n"));
        // The standard queue is a registered printer of the installation.
        const std::wstring maintenance = fs::path(m_root).filename().wstring() + L"\\ProgramData\\Quintara\\KV470\\maintenance\\";
        kvtest::WriteTestFile(maintenance + L"ZUL_PrinterIdInfo.dat",
                              "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=GWPROAD\r\nUSBID=" +
                                  pmtest::Narrow(kSerial) + "\r\nQueueName=" + s_std->AnsiName() + "\r\n");
        kvtest::WriteTestFile(maintenance + L"ZUL_PrinterIdInfo_GWPROAD.dat",
                              "[setting]\r\nPaperType=1\r\nPaperWidth=1800\r\nPaperRemain=100\r\nPaperMaxLen=0\r\n"
                              "Buzzer=1\r\nPowerSave=0\r\nLastNotification=0\r\n");
        ASSERT_TRUE(ZULSetLinkID(s_std->Name().c_str(), Link().c_str()));
        ASSERT_TRUE(ZULSetLinkID(s_ex->Name().c_str(), Link().c_str()));
        // The printer: plugged in the control folder the program is started with, ready, inks full.
        ::SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, m_control.c_str());
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        KvPeClearSharedDcPages();
        ASSERT_EQ(KvPePlugPrinter(s_std->Name().c_str(), 0x1A2B, 0x0470, kSerial.c_str()), KVPE_OK);
        const std::string emu = s_std->AnsiName();
        KvEmuReset(emu.c_str());
        for (uint32_t slot = 0; slot < 6; ++slot) {
            static const uint8_t colors[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
            const KvEmuInk ink{colors[slot], 60, 60};
            KvEmuSetInk(emu.c_str(), slot, &ink);
        }
        KvEmuSetTank(emu.c_str(), 40);
        // A4 roll, printer paper 0 (driver media 700), enough of it for a few of the driver's A4 pages.
        KvEmuSetPaper(emu.c_str(), 2976, 0, 5000);
        KvEmuSetDocumentOutcome(emu.c_str(), 2, -1, 1);
        // The installation's error table, named by a key of this test alone (the program is told
        // it on its command line), so no table another test left in the prefix is read.
        const std::wstring rel = fs::path(m_root).filename().wstring() + L"\\ErrorTable.ini";
        kvtest::WriteTestFile(rel, kErrorTable);
        const std::wstring table = m_root + L"\\ErrorTable.ini";
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ErrorTableKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(key, L"ErrorTable_EN", 0, REG_SZ, reinterpret_cast<const BYTE*>(table.c_str()),
                         static_cast<DWORD>((table.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    void TearDown() override
    {
        if (m_process) {
            // A guard only: the tests end the program themselves.
            ::TerminateProcess(m_process.get(), 1);
            ::WaitForSingleObject(m_process.get(), 30000);
        }
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, ErrorTableKey().c_str());
        KvPeClearSharedDcPages();
        ::SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
        GarrowayInstalled::TearDown();
    }
    static std::wstring Link() { return L"gwp-road-" + kPid; }
    static std::wstring ErrorTableKey() { return L"SOFTWARE\\KVTest\\GwpRoad" + kPid; }
    // The model's error table as the status dialog reads it: the printer that does not answer.
    static constexpr const char* kErrorTable =
        "[35101]\r\nErrorID=E-35101\r\nMessage1=Printer offline\r\nMessage2=Check the printer's cable and power.\r\n"
        "Message3=Connection code $MACRO_NUMBER$\r\nNumberOfButton=1\r\nButtonString1=OK\r\n";
    // The module list of the installation: the print manager's settings, the SDK's module, the
    // drivers, the printer's USB ids and a status-monitor guard of this process alone.
    static std::string ModuleList()
    {
        return R"(<?xml version="1.0" encoding="utf-8"?>
<ZULModules>
  <module><QRM_SDK name="Ashgrove.dll"><x86 path="SuiteX86"/><x64 path="SuiteX64"/></QRM_SDK></module>
  <data><PrintManagerCfg name="Garroway.cfg" path="Maint"/></data>
  <path>
    <SuiteX86 directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470" directory04="x86"/>
    <SuiteX64 directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470" directory04="x64"/>
    <Maint directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="maintenance"/>
  </path>
  <definition><driver_name>)" +
               pmtest::Narrow(s_driver->DriverName()) + "</driver_name><driver_name_ex>" + pmtest::Narrow(kDriverEx) +
               "</driver_name_ex><vendor_id>1A2B</vendor_id><product_id>0470</product_id><stm_off_uuid>STM-GWP-" +
               pmtest::Narrow(kPid) + R"(</stm_off_uuid></definition>
</ZULModules>
)";
    }
    // Starts the program and waits for its main window.
    HWND StartPrintManager(DWORD* started = nullptr)
    {
        DWORD pid = 0;
        m_process = Start(&pid, L"\"-KVTESTERRORTABLE:" + ErrorTableKey() + L"\"");
        if (started != nullptr) *started = pid;
        if (!m_process) return nullptr;
        // A guard only: the window comes once the printers are opened.
        for (int look = 0; look < 600; ++look) {
            for (HWND w = ::FindWindowW(L"GarrowayWindowClassKV470", nullptr); w != nullptr;
                 w = ::FindWindowExW(nullptr, w, L"GarrowayWindowClassKV470", nullptr)) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(w, &owner);
                if (owner == pid) return w;
            }
            if (::WaitForSingleObject(m_process.get(), 100) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }
    std::unique_ptr<kv::hotfolder::testing::JobFolderWriter> Writer(const std::wstring& document, int number,
                                                                     int32_t width = kWidth,
                                                                     short colour = DMCOLOR_COLOR)
    {
        kv::hotfolder::JobInfo info;
        info.docname = document;
        info.jobid = static_cast<uint32_t>(number);
        info.queuename = s_ex->Name();
        info.linkid = Link();
        wchar_t uuid[64];
        swprintf(uuid, 64, L"3e2a1c0b-7d64-4b1f-9a85-%012d", number);
        auto writer = std::make_unique<kv::hotfolder::testing::JobFolderWriter>(fs::path(m_hot), uuid, info);
        writer->SetPageSize(width, kHeight);
        // The driver's DEVMODE for the roll the printer holds (A4, driver media 700 for the
        // printer's paper 0; a job for other paper waits for an answer at the printer), a colour
        // photo job unless the test asks for grayscale.
        std::vector<uint8_t> devMode = s_devmode;
        auto* dm = reinterpret_cast<DEVMODEW*>(devMode.data());
        dm->dmFields |= DM_COLOR;
        dm->dmColor = colour;
        writer->SetDevMode(std::move(devMode));
        return writer;
    }
    // Waits (a guard only) while the program runs until the predicate holds.
    bool Until(const std::function<bool()>& predicate)
    {
        for (int look = 0; look < 1200; ++look) {
            if (predicate()) return true;
            if (::WaitForSingleObject(m_process.get(), 50) == WAIT_OBJECT_0) return predicate();
        }
        return predicate();
    }
    // The folder's file names, for a failure's message.
    static std::string Files(const fs::path& folder)
    {
        std::string names;
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(folder, ignored)) names += pmtest::Narrow(e.path().filename().wstring()) + " ";
        return names;
    }
    static LRESULT Ask(HWND window, UINT message)
    {
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer)) return -1;
        return static_cast<LRESULT>(answer);
    }
    static int Rows(HWND window)
    {
        const HWND list = ::GetDlgItem(window, 1002);
        return list == nullptr ? -1 : static_cast<int>(Ask(list, LVM_GETITEMCOUNT));
    }
    // The program ends as by the tray's "Close".
    long Close(HWND window)
    {
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        const long code = ExitCode(m_process);
        m_process.reset();
        return code;
    }
    // The SDK's count of holders that keep the printer's status monitor off; -1 when no
    // process holds its counter (nobody keeps the monitor off).
    static int StatusMonitorHolders(const std::wstring& printer)
    {
        kv::platform::UniqueHandle mapping(
            ::OpenFileMappingW(FILE_MAP_READ, FALSE, QRMSTMCounterMappingName(printer).c_str()));
        if (!mapping) return -1;
        kv::platform::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(int32_t)));
        return view ? *view.as<int32_t>() : -2;
    }
    // The queue's STMSetting as the status monitor reads it (0 it may run, 2 it stays off);
    // a value no writer gives when it cannot be read.
    static DWORD StatusMonitorSetting(const std::wstring& printer)
    {
        std::wstring name = printer;
        HANDLE handle = nullptr;
        if (!::OpenPrinterW(name.data(), &handle, nullptr)) return 999;
        DWORD type = 0, value = 999, needed = 0;
        if (::GetPrinterDataExW(handle, L"PrinterDriverData", L"STMSetting", &type, reinterpret_cast<LPBYTE>(&value),
                                sizeof(value), &needed) != ERROR_SUCCESS)
            value = 998;
        ::ClosePrinter(handle);
        return value;
    }
    // The documents of the printer's queue that the spooler has ended and handed to the printer.
    static int HandedOver(const std::wstring& printer)
    {
        int ended = 0;
        const DWORD count = KvPeJobCount(printer.c_str());
        for (DWORD i = 0; i < count; ++i) {
            KvPeJob job{};
            if (KvPeGetJob(printer.c_str(), i, &job) == KVPE_OK && job.ended != 0) ++ended;
        }
        return ended;
    }
    // The printer's status dialog of the program (dialog 131, its caption the edition-B queue),
    // shown or not; null when it did not come.
    HWND StatusDialog(DWORD pid)
    {
        HWND found = nullptr;
        Until([&] {
            for (HWND w = ::FindWindowW(L"#32770", s_ex->Name().c_str()); w != nullptr;
                 w = ::FindWindowExW(nullptr, w, L"#32770", s_ex->Name().c_str())) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(w, &owner);
                if (owner == pid && ::GetDlgItem(w, kStatusTitle) != nullptr) found = w;
            }
            return found != nullptr;
        });
        return found;
    }
    // A cell of the main window's job list as it shows it (the list lives in the program's
    // process: the text is asked into a buffer there).
    static std::wstring RowText(DWORD pid, HWND window, int row, int column)
    {
        const HWND list = ::GetDlgItem(window, 1002);
        kv::platform::UniqueHandle process(
            ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
        if (!list || !process) return L"(no list)";
        constexpr size_t kChars = 260;
        void* remote = ::VirtualAllocEx(process.get(), nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT,
                                        PAGE_READWRITE);
        if (!remote) return L"(no buffer)";
        LVITEMW item{};
        item.iSubItem = column;
        item.cchTextMax = static_cast<int>(kChars);
        item.pszText = reinterpret_cast<LPWSTR>(static_cast<BYTE*>(remote) + sizeof(LVITEMW));
        std::wstring text = L"(not read)";
        if (::WriteProcessMemory(process.get(), remote, &item, sizeof(item), nullptr)) {
            DWORD_PTR chars = 0;
            wchar_t buffer[kChars] = {};
            if (::SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote),
                                      SMTO_ABORTIFHUNG, 10000, &chars) &&
                ::ReadProcessMemory(process.get(), item.pszText, buffer, sizeof(buffer) - sizeof(wchar_t), nullptr))
                text = buffer;
        }
        ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
        return text;
    }
    // One turn of the program as its timers give it: the print timer wakes the printers, then
    // the status dialog polls its printer; each is handled before the next.
    // One turn of a window's timer, handled when this returns. Sent, not posted: a window's
    // thread takes the messages sent to it before its posted ones, so a WM_NULL sent behind a
    // posted WM_TIMER can come back before the timer's turn has run.
    static void Tick(HWND window, UINT_PTR timer)
    {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(window, WM_TIMER, timer, 0, SMTO_ABORTIFHUNG, 10000, &answer);
    }
    // A pass of the print manager's printers (its timer 2), then a poll of the status dialog (1).
    static void Turn(HWND window, HWND status)
    {
        Tick(window, 2);
        Tick(status, 1);
    }
    static constexpr int kStatusTitle = 1007, kStatusMessage = 1008, kStatusPaperType = 1010, kStatusPaperWidth = 1011,
                         kStatusButton1 = 1015;
    struct SharedPage {
        KvPeDcPage info{};
        std::vector<uint8_t> pixels;
    };
    static std::vector<SharedPage> PrintedPages()
    {
        std::vector<SharedPage> out;
        const DWORD count = KvPeSharedDcPageCount();
        for (DWORD i = 0; i < count; ++i) {
            SharedPage page;
            if (KvPeGetSharedDcPage(i, &page.info, nullptr, 0) != KVPE_OK) continue;
            page.pixels.resize(static_cast<size_t>(page.info.stride) * page.info.height);
            if (KvPeGetSharedDcPage(i, nullptr, page.pixels.data(), static_cast<DWORD>(page.pixels.size())) != KVPE_OK)
                continue;
            out.push_back(std::move(page));
        }
        return out;
    }
    // The page's picture, centred on the printed page, is the bitmap the folder held.
    static void ExpectPicture(const SharedPage& printed, int page)
    {
        const std::vector<uint8_t> expected = kv::hotfolder::testing::PagePixels(page, kWidth, kHeight);
        const size_t stride = expected.size() / kHeight;
        const int left = (static_cast<int>(printed.info.width) - kWidth) / 2;
        const int top = (static_cast<int>(printed.info.height) - kHeight) / 2;
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t want = expected[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3 + c];
                    const uint8_t got = printed.pixels[static_cast<size_t>(top + y) * printed.info.stride +
                                                       static_cast<size_t>(left + x) * 3 + c];
                    if (want != got && ++wrong <= 3) ADD_FAILURE() << "page " << page << " at " << x << "," << y;
                }
        EXPECT_EQ(wrong, 0) << "page " << page;
    }


    // A job folder the driver writes into the hot folder: its pages' pictures are of a width of
    // their own, so each job's pages tell the job they belong to.
    struct HotJob {
        std::unique_ptr<kv::hotfolder::testing::JobFolderWriter> writer;
        int pages = 0;
        int32_t width = kWidth;
    };
    // The printer prints each page as the spooler hands it over, as a queue that starts printing
    // at once does: the SDK closes a document of several A4 pages only when the printer reports
    // its pages printed while the document is still open.
    static void PrintWhileSpooling() { ASSERT_EQ(KvEmuSetPrintWhileSpooling(s_std->AnsiName().c_str(), 1), 0); }
    HotJob Job(const std::wstring& document, int number, int pages, int32_t width)
    {
        HotJob job;
        job.writer = Writer(document, number, width);
        job.pages = pages;
        job.width = width;
        return job;
    }
    // Whether the printed page shows the picture, centred, and nothing else is asked of it.
    static bool ShowsPicture(const SharedPage& printed, const std::vector<uint8_t>& expected, int32_t width)
    {
        const size_t stride = expected.size() / kHeight;
        const int left = (static_cast<int>(printed.info.width) - width) / 2;
        const int top = (static_cast<int>(printed.info.height) - kHeight) / 2;
        if (left < 0 || top < 0) return false;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (expected[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3 + c] !=
                        printed.pixels[static_cast<size_t>(top + y) * printed.info.stride + static_cast<size_t>(x + left) * 3 + c])
                        return false;
        return true;
    }
    // Jobs in = jobs printed: every page of every job reached the printer once, on the linked
    // standard queue, in the job's order, with the job's pixels, and nothing else did; by jobs,
    // pages and the bytes of the pages' pictures. (A document the printer lost part of while
    // away may be ended and the rest sent as a document of its own: pages are counted, not the
    // spooler's documents.)
    static void ExpectEveryJobPrintedOnce(const std::vector<const HotJob*>& jobs)
    {
        const std::vector<SharedPage> printed = PrintedPages();
        std::vector<std::vector<int>> times(jobs.size());
        std::vector<int> last(jobs.size(), 0);
        size_t pagesIn = 0, bytesIn = 0, bytesPrinted = 0;
        for (size_t j = 0; j < jobs.size(); ++j) {
            times[j].assign(static_cast<size_t>(jobs[j]->pages) + 1, 0);
            pagesIn += static_cast<size_t>(jobs[j]->pages);
            for (int page = 1; page <= jobs[j]->pages; ++page)
                bytesIn += kv::hotfolder::testing::PagePixels(page, jobs[j]->width, kHeight).size();
        }
        for (size_t n = 0; n < printed.size(); ++n) {
            const SharedPage& p = printed[n];
            EXPECT_EQ(std::wstring(p.info.printer), s_std->Name()) << "printed page " << n;
            bool known = false;
            for (size_t j = 0; j < jobs.size() && !known; ++j)
                for (int page = 1; page <= jobs[j]->pages && !known; ++page) {
                    const std::vector<uint8_t> picture = kv::hotfolder::testing::PagePixels(page, jobs[j]->width, kHeight);
                    if (!ShowsPicture(p, picture, jobs[j]->width)) continue;
                    known = true;
                    ++times[j][static_cast<size_t>(page)];
                    bytesPrinted += picture.size();
                    EXPECT_GT(page, last[j]) << "job " << pmtest::Narrow(jobs[j]->writer->Info().docname)
                                             << ": page " << page << " after page " << last[j];
                    last[j] = page;
                }
            EXPECT_TRUE(known) << "printed page " << n << " (document " << p.info.jobId << ", its page "
                               << p.info.pageInDocument << ") is no page of the hot folder's jobs";
        }
        int jobsPrinted = 0;
        for (size_t j = 0; j < jobs.size(); ++j) {
            bool whole = true;
            for (int page = 1; page <= jobs[j]->pages; ++page) {
                EXPECT_EQ(times[j][static_cast<size_t>(page)], 1)
                    << "job " << pmtest::Narrow(jobs[j]->writer->Info().docname) << ", page " << page;
                whole = whole && times[j][static_cast<size_t>(page)] == 1;
            }
            if (whole) ++jobsPrinted;
        }
        EXPECT_EQ(jobsPrinted, static_cast<int>(jobs.size())) << "jobs in, jobs printed";
        EXPECT_EQ(printed.size(), pagesIn) << "pages at the printer";
        EXPECT_EQ(bytesPrinted, bytesIn) << "the pages' picture bytes at the printer";
    }

    inline static const std::wstring kSerial = L"KV470GWPROAD01";
    inline static std::unique_ptr<sdktest::Kv470DriverQueue> s_driver;
    inline static std::unique_ptr<kv::kit::RunDriver> s_driverEx;
    inline static std::unique_ptr<kv470emu::EmuQueue> s_std, s_ex;
    inline static std::vector<uint8_t> s_devmode;
    std::wstring m_hot;
    kv::platform::UniqueHandle m_process;
};

// A folder the driver is still writing waits listed until its "jobend.dat": each page is asked
// for as it arrives and reaches the printer, but the job does not end and its folder stays.
// Once the end is there the job ends: both pages printed once with the folder's pixels, then
// the folder goes, its row goes and no job is counted.
TEST_F(GarrowayPrints, AJobFolderWaitsUntilItsEndThenPrintsOnThePrinterAndGoes)
{
    const HWND window = StartPrintManager();
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const auto writer = Writer(L"Road of two pages", 41);
    ASSERT_TRUE(writer->Begin() && writer->WriteJobInfo() && writer->WriteDevMode() && writer->WritePage(1) &&
                writer->WritePage(2));
    ASSERT_TRUE(Until([&] { return Rows(window) == 1; })) << "the folder is listed while it is written";
    ASSERT_TRUE(Until([&] { return KvPeSharedDcPageCount() == 2; }))
        << "the pages written so far reach the printer; " << KvPeSharedDcPageCount() << " did";
    // A few more passes of the printers: the job still waits for its end.
    for (int pass = 0; pass < 5; ++pass) Tick(window, 2);
    EXPECT_EQ(Rows(window), 1) << "still listed";
    EXPECT_EQ(Ask(window, 0x415), 1) << "one job counted";
    EXPECT_TRUE(fs::exists(writer->JobFolder() / L"job.datRN")) << "its folder stays: " << Files(writer->JobFolder());

    ASSERT_TRUE(writer->End());
    ASSERT_TRUE(Until([&] { return !fs::exists(writer->JobFolder()); }))
        << "the printed folder is deleted; it holds " << Files(writer->JobFolder()) << " and " << KvPeSharedDcPageCount()
        << " pages printed";
    const std::vector<SharedPage> printed = PrintedPages();
    ASSERT_EQ(printed.size(), 2u);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const SharedPage& p = printed[static_cast<size_t>(page - 1)];
        EXPECT_EQ(std::wstring(p.info.printer), s_std->Name()) << "printed on the linked standard queue";
        EXPECT_EQ(p.info.pageInDocument, static_cast<DWORD>(page));
        ExpectPicture(p, page);
    }
    EXPECT_TRUE(Until([&] { return Rows(window) == 0; })) << "its row goes";
    EXPECT_EQ(Ask(window, 0x415), 0) << "no job is counted";
    EXPECT_EQ(Close(window), 0);
}

// A grayscale job prints as a colour one does: the print manager asks its settings for no colour
// management then, and the folder goes once its page has printed.
TEST_F(GarrowayPrints, AGrayscaleJobPrintsAndGoes)
{
    const HWND window = StartPrintManager();
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const auto writer = Writer(L"Grayscale page", 46, kWidth, DMCOLOR_MONOCHROME);
    ASSERT_TRUE(writer->WriteAll(1));
    ASSERT_TRUE(Until([&] { return !fs::exists(writer->JobFolder()); }))
        << "the printed folder is deleted; it holds " << Files(writer->JobFolder()) << " and " << KvPeSharedDcPageCount()
        << " pages printed";
    const std::vector<SharedPage> printed = PrintedPages();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(std::wstring(printed[0].info.printer), s_std->Name());
    ExpectPicture(printed[0], 1);
    EXPECT_EQ(Close(window), 0);
}

// The hot folder's jobs on to the printer: job folders of a colour photo, a grayscale one and a
// sheet of two pages (as edition B's job control lays them out, a white band between them), each
// a page of the A4 page's size, dropped into the hot folder as the driver writes them. The print
// manager prints each through the SDK; the document its recording device context kept (read from
// the shared control folder) is played by the spooler's print processor through the standard
// queue's installed driver to the emulated KV470, which decodes it: borderless on the A4 roll
// from edge to edge, the black ink alone in grayscale, two areas of ink on the sheet of two pages.
TEST_F(GarrowayPrints, HotFolderJobsReachThePrinterAndAreDecoded)
{
    const std::wstring settings = s_driver->SettingsModulePath();
    const std::string installed = sdktest::InstallPrintModules(settings.substr(0, settings.find_last_of(L'\\') + 1));
    ASSERT_TRUE(installed.empty()) << installed;
    const std::wstring base = fs::path(m_root).filename().wstring();
    const std::string modules = sdktest::WithPrintModeFile(ModuleList());
    ASSERT_FALSE(modules.empty());
    kvtest::WriteTestFile(base + L"\\ProgramFiles\\Quintara\\KV470\\ZULModules.xml", modules);
    kvtest::WriteTestFile(base + L"\\ProgramData\\Quintara\\KV470\\PrintMode.xml", sdktest::PrintModeDefinition());
    const HWND window = StartPrintManager();
    ASSERT_NE(window, nullptr) << "the print manager runs";
    constexpr int32_t kA4Width = 2100, kA4Length = 2970, kPageWidth = kA4Width * 60 / 254, kPageHeight = kA4Length * 60 / 254;
    int number = 60;
    for (const sdktest::HotFolderRoadJob& c : sdktest::kHotFolderRoadJobs) {
        SCOPED_TRACE(c.what);
        KvPeClearSharedDcPages();
        const auto writer = Writer(L"Road photo", ++number, kPageWidth, c.gray ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
        writer->SetPageSize(kPageWidth, kPageHeight);
        ASSERT_TRUE(writer->Begin() && writer->WriteJobInfo() && writer->WriteDevMode());
        // The sheet, written in the work folder and moved in, as the driver writes a page.
        std::vector<uint8_t> page = kv::hotfolder::testing::PageFile(1, kPageWidth, kPageHeight);
        if (c.twoUp) {
            const size_t stride = (static_cast<size_t>(kPageWidth) * 3 + 3) & ~size_t{3};
            const size_t header = page.size() - stride * kPageHeight;
            for (int y = kPageHeight / 2 - 20; y < kPageHeight / 2 + 20; ++y)
                std::fill_n(page.begin() + static_cast<std::ptrdiff_t>(header + static_cast<size_t>(y) * stride),
                            static_cast<size_t>(kPageWidth) * 3, uint8_t{0xFF});
        }
        {
            std::ofstream out(writer->WorkFolder() / L"page0001.bmp", std::ios::binary);
            out.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
        }
        fs::rename(writer->WorkFolder() / L"page0001.bmp", writer->JobFolder() / L"page0001.bmp");
        ASSERT_TRUE(writer->End());
        ASSERT_TRUE(Until([&] { return !fs::exists(writer->JobFolder()); }))
            << "the printed folder is deleted; it holds " << Files(writer->JobFolder());

        // The document the print manager's process printed, on to the printer.
        const std::vector<kv::printprocessor::SpooledDocument> documents = kv::printprocessor::SharedRecordedDocuments();
        ASSERT_FALSE(documents.empty()) << "the print manager's recording device context kept the document";
        const kv::printprocessor::SpooledDocument& document = documents.back();
        ASSERT_EQ(document.queue, s_std->Name());
        ASSERT_EQ(document.pages.size(), 1u);
        ASSERT_TRUE(ZULSetProcessFolderRootForTests(m_root));
        sdktest::PrintedDocument printed;
        sdktest::PlayAndDecode(document, s_std->AnsiName(), &printed);
        ZULSetProcessFolderRootForTests(L"");
        if (HasFatalFailure()) return;
        sdktest::ExpectOnePhotoPage(printed, c.gray);
        if (HasFatalFailure()) return;
        const KvEmuDecodedJob& d = printed.decoded;
        if (c.twoUp)
            sdktest::ExpectTwoPagesOneAboveTheOther(d.printed[0], kA4Length);
        else
            sdktest::ExpectWholeArea(d, d.printed[0], kA4Width, kA4Length, true);
    }
    EXPECT_EQ(Close(window), 0);
}

// A page the driver left truncated cannot print: the print manager says the document failed
// (string 134 with the queue and document) and keeps its folder; what printed before it is not
// deleted unprinted.
TEST_F(GarrowayPrints, ATruncatedPageShowsTheFailureAndKeepsTheFolder)
{
    DWORD pid = 0;
    const HWND window = StartPrintManager(&pid);
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const auto writer = Writer(L"Cut short", 42);
    writer->TruncatePage(2, 200);
    ASSERT_TRUE(writer->WriteAll(2));
    const HWND box = MessageBoxOf(pid, m_process, 1006);
    ASSERT_NE(box, nullptr) << "the failure is shown";
    EXPECT_EQ(kv::uidriver::ControlText(box, 1006), L"Failed to print " + s_ex->Name() + L" : Cut short.");
    EXPECT_TRUE(kv::uidriver::CaptureScreen(box, L"garroway_print_failed"));
    ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(fs::exists(writer->JobFolder() / L"jobend.dat")) << "the failed job's folder stays";
    bool truncatedKept = false;
    for (const auto& e : fs::directory_iterator(writer->JobFolder()))
        truncatedKept = truncatedKept || e.path().filename().wstring().rfind(L"page0002", 0) == 0;
    EXPECT_TRUE(truncatedKept) << "the page that did not print stays";
    EXPECT_EQ(Close(window), 0);
}

// The print manager keeps the printer's status monitor off while it prints a job and switches
// it on again once no job remains: while the job prints the SDK counts the print manager as the
// one holder; once the job has printed nobody holds the monitor off and the queue says it may
// run, while the print manager still runs.
TEST_F(GarrowayPrints, AfterAJobHasPrintedTheStatusMonitorIsOnAgain)
{
    const HWND window = StartPrintManager();
    ASSERT_NE(window, nullptr) << "the print manager runs";
    // The most holders seen while the job is taken in and prints.
    std::atomic<bool> sampling{true};
    std::atomic<int> most{-1};
    std::thread sampler([&] {
        while (sampling) {
            const int now = StatusMonitorHolders(s_std->Name());
            if (now > most) most = now;
            ::Sleep(0);
        }
    });
    const auto writer = Writer(L"Monitor back on", 43);
    const bool written = writer->WriteAll(2);
    const bool printed = Until([&] { return !fs::exists(writer->JobFolder()); });
    const bool released = Until([&] { return StatusMonitorHolders(s_std->Name()) <= 0; });
    sampling = false;
    sampler.join();
    ASSERT_TRUE(written);
    ASSERT_TRUE(printed) << "the job prints; its folder holds " << Files(writer->JobFolder());
    EXPECT_EQ(PrintedPages().size(), 2u);
    EXPECT_EQ(most.load(), 1) << "the job switches the monitor off";
    EXPECT_TRUE(released) << "the job's hold is released; holders " << StatusMonitorHolders(s_std->Name());
    EXPECT_TRUE(Until([&] { return Rows(window) == 0; })) << "its row goes";
    EXPECT_EQ(StatusMonitorSetting(s_std->Name()), 0u) << "the queue says the monitor may run again";

    EXPECT_EQ(Close(window), 0);
    EXPECT_EQ(StatusMonitorHolders(s_std->Name()), -1) << "nobody holds the monitor off";
    EXPECT_EQ(StatusMonitorSetting(s_std->Name()), 0u);
}

// A printer unplugged in the middle of a job holds the job: the printer's status dialog opens by
// itself with the error table's texts for a printer that does not answer, the job's row says
// so, and the page the driver adds meanwhile waits. Once the printer is plugged in again the job
// prints on (each page once, with the folder's pixels), its folder goes and the dialog shows
// the printer ready; its OK button closes it.
TEST_F(GarrowayPrints, APrinterUnpluggedMidJobHoldsTheJobAndPrintsItWhenItReturns)
{
    DWORD pid = 0;
    const HWND window = StartPrintManager(&pid);
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const auto writer = Writer(L"Held while away", 44);
    ASSERT_TRUE(writer->Begin() && writer->WriteJobInfo() && writer->WriteDevMode() && writer->WritePage(1));
    // The job has begun: its first page is taken over and asked for, the monitor held off.
    ASSERT_TRUE(Until([&] {
        return StatusMonitorHolders(s_std->Name()) == 1 && fs::exists(writer->JobFolder() / L"page0001.bmpRN");
    })) << "the job begins; its folder holds " << Files(writer->JobFolder());

    ASSERT_EQ(KvPeUnplug(s_std->Name().c_str()), KVPE_OK);
    const HWND status = StatusDialog(pid);
    ASSERT_NE(status, nullptr) << "the printer's status dialog";
    EXPECT_TRUE(Until([&] {
        return ::IsWindowVisible(status) && kv::uidriver::ControlText(status, kStatusTitle) == L"Printer offline";
    })) << "the dialog opens and says the printer is offline; it says "
        << pmtest::Narrow(kv::uidriver::ControlText(status, kStatusTitle));
    EXPECT_EQ(kv::uidriver::ControlText(status, kStatusMessage),
              L"Check the printer's cable and power.\r\nConnection code " + std::to_wstring(MCERROR_USB_ABSENT) +
                  L"\r\n\r\nE-35101")
        << "the error table's texts, with the connection's error";
    EXPECT_EQ(kv::uidriver::ControlText(status, kStatusButton1), L"OK");
    // Its next poll finds no printer: what the printer holds is not known (the gauges grey).
    Turn(window, status);
    EXPECT_EQ(kv::uidriver::ControlText(status, kStatusPaperType), L"");
    EXPECT_EQ(kv::uidriver::ControlText(status, kStatusPaperWidth), L"");
    // Moved clear of the screen's corner (the tray of a desktop without a task bar) to be seen.
    ::SetWindowPos(status, nullptr, 120, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(kv::uidriver::CaptureScreen(status, L"garroway_status_unplugged"));
    EXPECT_TRUE(Until([&] { return RowText(pid, window, 0, 1) == L"Error Occurred"; }))
        << "the job's row says " << pmtest::Narrow(RowText(pid, window, 0, 1));

    // The driver ends the job while the printer is away: the new page does not reach the
    // printer, and nothing of the job goes, while the print manager's passes and the dialog's
    // polls turn.
    ASSERT_TRUE(writer->WritePage(2) && writer->End());
    for (int turn = 0; turn < 10; ++turn) Turn(window, status);
    EXPECT_LT(KvPeSharedDcPageCount(), 2u) << "the second page waits for the printer";
    EXPECT_TRUE(fs::exists(writer->JobFolder() / L"jobend.dat")) << "the held job stays: " << Files(writer->JobFolder());
    EXPECT_TRUE(fs::exists(writer->JobFolder() / L"page0002.bmp") || fs::exists(writer->JobFolder() / L"page0002.bmpRN"))
        << "its unprinted page stays: " << Files(writer->JobFolder());
    EXPECT_EQ(Rows(window), 1) << "the job is still listed";
    EXPECT_EQ(Ask(window, 0x415), 1);

    ASSERT_EQ(KvPePlugPrinter(s_std->Name().c_str(), 0x1A2B, 0x0470, kSerial.c_str()), KVPE_OK);
    ASSERT_TRUE(Until([&] { return !fs::exists(writer->JobFolder()); }))
        << "the job prints once the printer is back; its folder holds " << Files(writer->JobFolder()) << " and "
        << KvPeSharedDcPageCount() << " pages printed";
    const std::vector<SharedPage> printed = PrintedPages();
    ASSERT_EQ(printed.size(), 2u) << "each page printed once";
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(std::wstring(printed[static_cast<size_t>(page - 1)].info.printer), s_std->Name());
        ExpectPicture(printed[static_cast<size_t>(page - 1)], page);
    }
    EXPECT_TRUE(Until([&] { return Rows(window) == 0; })) << "its row goes";
    EXPECT_EQ(Ask(window, 0x415), 0);
    EXPECT_TRUE(Until([&] { return kv::uidriver::ControlText(status, kStatusTitle) == L"Ready"; }))
        << "the dialog shows the printer ready again; it says "
        << pmtest::Narrow(kv::uidriver::ControlText(status, kStatusTitle));
    EXPECT_EQ(kv::uidriver::ControlText(status, kStatusPaperWidth), L"8.3 inch(210 mm)") << "the printer's roll is known again";
    EXPECT_TRUE(kv::uidriver::CaptureScreen(status, L"garroway_status_plugged_again"));
    ::PostMessageW(status, WM_COMMAND, MAKEWPARAM(kStatusButton1, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(status, kStatusButton1)));
    EXPECT_TRUE(Until([&] { return !::IsWindowVisible(status); })) << "its OK closes it";
    EXPECT_EQ(Close(window), 0);
}

// A document that reached the printer and waits there when the printer is unplugged is lost
// with it: back again, the printer reports it cancelled. The print manager was not asked to
// cancel it, so the job did not print: it says so (string 134 with the queue and document) and
// keeps the job's folder with every page as the driver wrote it; the job leaves the list.
TEST_F(GarrowayPrints, AJobThePrinterLostWhileUnpluggedShowsTheFailureAndKeepsItsFolder)
{
    const std::string emu = s_std->AnsiName();
    KvEmuSetDocumentOutcome(emu.c_str(), -1, -1, 1);  // documents wait at the printer
    DWORD pid = 0;
    const HWND window = StartPrintManager(&pid);
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const auto writer = Writer(L"Lost while away", 45);
    ASSERT_TRUE(writer->WriteAll(2));
    ASSERT_TRUE(Until([&] { return KvPeSharedDcPageCount() == 2 && HandedOver(s_std->Name()) == 1; }))
        << "the document reaches the printer; " << KvPeSharedDcPageCount() << " pages drawn, "
        << HandedOver(s_std->Name()) << " documents handed over";
    EXPECT_TRUE(fs::exists(writer->JobFolder())) << "the printer has not printed it";

    ASSERT_EQ(KvPeUnplug(s_std->Name().c_str()), KVPE_OK);
    const HWND status = StatusDialog(pid);
    ASSERT_NE(status, nullptr) << "the printer's status dialog";
    EXPECT_TRUE(Until([&] {
        return ::IsWindowVisible(status) && kv::uidriver::ControlText(status, kStatusTitle) == L"Printer offline";
    })) << "it says " << pmtest::Narrow(kv::uidriver::ControlText(status, kStatusTitle));
    EXPECT_EQ(Rows(window), 1) << "the job is held while the printer is away";

    // Back again, the printer ends the waiting document as cancelled on the printer.
    ASSERT_EQ(KvPePlugPrinter(s_std->Name().c_str(), 0x1A2B, 0x0470, kSerial.c_str()), KVPE_OK);
    ASSERT_EQ(KvEmuSetDocumentOutcome(emu.c_str(), 3, -1, 1), 0);
    const HWND box = MessageBoxOf(pid, m_process, 1006);
    ASSERT_NE(box, nullptr) << "the failure is shown";
    EXPECT_EQ(kv::uidriver::ControlText(box, 1006), L"Failed to print " + s_ex->Name() + L" : Lost while away.");
    EXPECT_TRUE(kv::uidriver::CaptureScreen(box, L"garroway_print_lost_unplugged"));
    ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(Until([&] { return Rows(window) == 0; })) << "the failed job leaves the list";
    EXPECT_EQ(Ask(window, 0x415), 0);
    EXPECT_EQ(Close(window), 0);

    // Nothing of the job went: its end marker, its information, its DEVMODE and both pages,
    // byte for byte as the driver wrote them.
    const fs::path folder = writer->JobFolder();
    EXPECT_TRUE(fs::exists(folder / L"jobend.dat")) << Files(folder);
    EXPECT_TRUE(fs::exists(folder / L"job.datRN")) << Files(folder);
    EXPECT_TRUE(fs::exists(folder / L"job.dmRN")) << Files(folder);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        wchar_t name[32];
        swprintf(name, 32, L"page%04d.bmpRN", page);
        std::ifstream in(folder / name, std::ios::binary);
        const std::vector<uint8_t> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, writer->PageBytes(page)) << "the page the printer lost is kept; the folder holds " << Files(folder);
    }
}


// How long the trace's reader takes over the records just before each change of the holder
// count (a reader on a loaded machine); the program's writes meanwhile wait for its turn.
constexpr DWORD kSlowReaderTurnMs = 300;

// A printer unplugged between two jobs: the job before it printed; the jobs the driver leaves
// in the hot folder while the printer is away wait there, listed, and none of their pages goes
// anywhere; once it is plugged in again each of them prints once. Jobs in = jobs printed, by
// count and by page bytes at the printer; the SDK's holder count of the status monitor never
// goes below 0 and ends at 0.
TEST_F(GarrowayPrints, APrinterUnpluggedBetweenJobsPrintsTheJobsThatCameMeanwhileOnceItReturns)
{
    PrintWhileSpooling();
    ASSERT_EQ(StatusMonitorHolders(s_std->Name()), -1) << "no holder is left from before";
    PrinterTrace trace(s_std->Name(), kSlowReaderTurnMs);
    ASSERT_TRUE(trace.Started()) << "the test owns the debug-log channel";
    DWORD pid = 0;
    const HWND window = StartPrintManager(&pid);
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const HWND status = StatusDialog(pid);
    ASSERT_NE(status, nullptr) << "the printer's status dialog";
    const HotJob before = Job(L"Before the unplug", 51, 2, 40);
    ASSERT_TRUE(before.writer->WriteAll(before.pages));
    ASSERT_TRUE(Until([&] { return !fs::exists(before.writer->JobFolder()); }))
        << "the first job prints; its folder holds " << Files(before.writer->JobFolder());
    ASSERT_TRUE(Until([&] { return Rows(window) == 0 && StatusMonitorHolders(s_std->Name()) == 0; }))
        << "nothing queued, nobody holds the monitor off; holders " << StatusMonitorHolders(s_std->Name());

    ASSERT_EQ(KvPeUnplug(s_std->Name().c_str()), KVPE_OK);
    // Its texts for a printer that does not answer: the offline ones while it is hidden and
    // nothing prints, else the error table's.
    ASSERT_TRUE(Until([&] {
        const std::wstring title = kv::uidriver::ControlText(status, kStatusTitle);
        return title == L"Not ready" || title == L"Printer offline";
    })) << "the print manager sees the printer gone; its dialog says "
        << pmtest::Narrow(kv::uidriver::ControlText(status, kStatusTitle));
    const HotJob one = Job(L"Left while away", 52, 1, 44);
    const HotJob three = Job(L"Three while away", 53, 3, 48);
    ASSERT_TRUE(one.writer->WriteAll(one.pages) && three.writer->WriteAll(three.pages));
    ASSERT_TRUE(Until([&] { return Rows(window) == 2; })) << "both are listed; rows " << Rows(window);
    for (int turn = 0; turn < 10; ++turn) Turn(window, status);
    EXPECT_EQ(KvPeSharedDcPageCount(), static_cast<DWORD>(before.pages)) << "nothing more reached the printer";
    EXPECT_TRUE(fs::exists(one.writer->JobFolder() / L"jobend.dat")) << Files(one.writer->JobFolder());
    EXPECT_TRUE(fs::exists(three.writer->JobFolder() / L"jobend.dat")) << Files(three.writer->JobFolder());
    EXPECT_EQ(Ask(window, 0x415), 2) << "two jobs wait";

    ASSERT_EQ(KvPePlugPrinter(s_std->Name().c_str(), 0x1A2B, 0x0470, kSerial.c_str()), KVPE_OK);
    ASSERT_TRUE(Until([&] { return !fs::exists(one.writer->JobFolder()) && !fs::exists(three.writer->JobFolder()); }))
        << "the waiting jobs print once the printer is back; " << KvPeSharedDcPageCount() << " pages drawn, "
        << HandedOver(s_std->Name()) << " documents handed over, " << Rows(window) << " rows; the folders hold "
        << Files(one.writer->JobFolder()) << "/ " << Files(three.writer->JobFolder());
    ExpectEveryJobPrintedOnce({&before, &one, &three});
    EXPECT_TRUE(Until([&] { return Rows(window) == 0; })) << "their rows go";
    EXPECT_EQ(Close(window), 0);
    ASSERT_TRUE(trace.Settle());
    EXPECT_GE(trace.ExpectHolderCountsNeverBelowZero(), 2) << "each run of jobs kept the monitor off";
    EXPECT_GE(trace.SlowTurns(), 4) << "the reader took its time before each raise and release";
    EXPECT_EQ(StatusMonitorHolders(s_std->Name()), -1) << "nobody holds the monitor off";
    EXPECT_EQ(StatusMonitorSetting(s_std->Name()), 0u);
}

// A printer unplugged while a job prints, with another job complete behind it: the job in print
// is held, the one behind waits; back again, the first prints on and the second after it, each
// page once. Jobs in = jobs printed; the holder count never goes below 0.
TEST_F(GarrowayPrints, APrinterUnpluggedDuringAJobPrintsItAndTheJobBehindItOnceItReturns)
{
    PrintWhileSpooling();
    ASSERT_EQ(StatusMonitorHolders(s_std->Name()), -1) << "no holder is left from before";
    PrinterTrace trace(s_std->Name(), kSlowReaderTurnMs);
    ASSERT_TRUE(trace.Started()) << "the test owns the debug-log channel";
    DWORD pid = 0;
    const HWND window = StartPrintManager(&pid);
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const HotJob held = Job(L"Held in print", 54, 2, 40);
    ASSERT_TRUE(held.writer->Begin() && held.writer->WriteJobInfo() && held.writer->WriteDevMode() &&
                held.writer->WritePage(1));
    ASSERT_TRUE(Until([&] {
        return StatusMonitorHolders(s_std->Name()) == 1 && fs::exists(held.writer->JobFolder() / L"page0001.bmpRN");
    })) << "the job begins; its folder holds " << Files(held.writer->JobFolder());
    const HotJob behind = Job(L"Behind it", 55, 2, 44);
    ASSERT_TRUE(behind.writer->WriteAll(behind.pages));
    ASSERT_TRUE(Until([&] { return Rows(window) == 2; })) << "both are listed; rows " << Rows(window);

    ASSERT_EQ(KvPeUnplug(s_std->Name().c_str()), KVPE_OK);
    const HWND status = StatusDialog(pid);
    ASSERT_NE(status, nullptr) << "the printer's status dialog";
    ASSERT_TRUE(Until([&] {
        return ::IsWindowVisible(status) && kv::uidriver::ControlText(status, kStatusTitle) == L"Printer offline";
    })) << "the dialog says " << pmtest::Narrow(kv::uidriver::ControlText(status, kStatusTitle));
    ASSERT_TRUE(held.writer->WritePage(2) && held.writer->End());
    for (int turn = 0; turn < 10; ++turn) Turn(window, status);
    EXPECT_LT(KvPeSharedDcPageCount(), 2u) << "nothing of the held job's second page nor of the job behind it printed";
    EXPECT_TRUE(fs::exists(held.writer->JobFolder() / L"jobend.dat")) << Files(held.writer->JobFolder());
    EXPECT_TRUE(fs::exists(behind.writer->JobFolder() / L"jobend.dat")) << Files(behind.writer->JobFolder());
    EXPECT_EQ(Ask(window, 0x415), 2);

    ASSERT_EQ(KvPePlugPrinter(s_std->Name().c_str(), 0x1A2B, 0x0470, kSerial.c_str()), KVPE_OK);
    ASSERT_TRUE(Until([&] { return !fs::exists(held.writer->JobFolder()) && !fs::exists(behind.writer->JobFolder()); }))
        << "both print once the printer is back; " << KvPeSharedDcPageCount() << " pages printed";
    ExpectEveryJobPrintedOnce({&held, &behind});
    EXPECT_TRUE(Until([&] { return Rows(window) == 0; })) << "their rows go";
    EXPECT_EQ(Close(window), 0);
    ASSERT_TRUE(trace.Settle());
    EXPECT_GE(trace.ExpectHolderCountsNeverBelowZero(), 1);
    EXPECT_EQ(StatusMonitorHolders(s_std->Name()), -1);
    EXPECT_EQ(StatusMonitorSetting(s_std->Name()), 0u);
}

// A printer that goes away while the print manager initialises it: the initialisation's request
// to the printer finds no printer (its channel gone), so the initialisation ends without
// success while the jobs the driver finished before the start wait in the hot folder; the
// printer is then off the USB list for a while. Plugged in again, the print manager initialises
// it anew and prints every job once.
TEST_F(GarrowayPrints, APrinterUnpluggedDuringItsInitialisationPrintsTheWaitingJobsOnceItReturns)
{
    PrintWhileSpooling();
    ASSERT_EQ(StatusMonitorHolders(s_std->Name()), -1) << "no holder is left from before";
    const HotJob first = Job(L"Waiting for the start", 56, 2, 40);
    const HotJob second = Job(L"Also waiting", 57, 1, 44);
    ASSERT_TRUE(first.writer->WriteAll(first.pages) && second.writer->WriteAll(second.pages));
    // The printer's channel for remote commands goes away: every command sent answers "not
    // connected" while its status still reads.
    const std::string emu = s_std->AnsiName();
    ASSERT_EQ(KvEmuQueueFault(emu.c_str(), KVEMU_FAULT_RESULT, 0, KVEMU_RYX_NOT_CONNECTED, KVEMU_FN_SEND, KVEMU_CHANNEL_REMOTE),
              0);
    PrinterTrace trace(s_std->Name(), kSlowReaderTurnMs);
    ASSERT_TRUE(trace.Started()) << "the test owns the debug-log channel";
    DWORD pid = 0;
    const HWND window = StartPrintManager(&pid);
    ASSERT_NE(window, nullptr) << "the print manager runs";
    const HWND status = StatusDialog(pid);
    ASSERT_NE(status, nullptr) << "the printer's status dialog";
    ASSERT_TRUE(Until([&] {
        Turn(window, status);
        if (!trace.Settle()) return false;
        const std::vector<std::string> ends = trace.Lines("InitializeFlag[");
        return std::any_of(ends.begin(), ends.end(), [](const std::string& l) { return l.find("Result[0]") != std::string::npos; });
    })) << "the initialisation ends without success";
    ASSERT_EQ(KvPeUnplug(s_std->Name().c_str()), KVPE_OK);
    ASSERT_TRUE(Until([&] {
        const std::wstring title = kv::uidriver::ControlText(status, kStatusTitle);
        return title == L"Not ready" || title == L"Printer offline";
    })) << "the dialog says " << pmtest::Narrow(kv::uidriver::ControlText(status, kStatusTitle));
    ASSERT_EQ(KvEmuClearFaults(emu.c_str()), 0);
    for (int turn = 0; turn < 5; ++turn) Turn(window, status);
    EXPECT_EQ(KvPeSharedDcPageCount(), 0u) << "nothing printed while the printer was away";
    EXPECT_EQ(Rows(window), 2) << "both jobs wait listed";

    ASSERT_EQ(KvPePlugPrinter(s_std->Name().c_str(), 0x1A2B, 0x0470, kSerial.c_str()), KVPE_OK);
    ASSERT_TRUE(Until([&] {
        Turn(window, status);
        return !fs::exists(first.writer->JobFolder()) && !fs::exists(second.writer->JobFolder());
    })) << "the jobs print once the printer is back; " << KvPeSharedDcPageCount() << " pages printed, folders "
        << Files(first.writer->JobFolder()) << "/ " << Files(second.writer->JobFolder());
    ExpectEveryJobPrintedOnce({&first, &second});
    EXPECT_TRUE(Until([&] { return Rows(window) == 0; })) << "their rows go";
    EXPECT_EQ(Close(window), 0);
    ASSERT_TRUE(trace.Settle());
    const std::vector<std::string> ends = trace.Lines("InitializeFlag[");
    EXPECT_EQ(std::count_if(ends.begin(), ends.end(), [](const std::string& l) { return l.find("Result[1]") != std::string::npos; }),
              1)
        << "initialised once, when the printer was back";
    EXPECT_GE(trace.ExpectHolderCountsNeverBelowZero(), 1);
    EXPECT_EQ(StatusMonitorHolders(s_std->Name()), -1);
}

}  // namespace
