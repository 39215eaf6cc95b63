// Garroway.exe as the edition-B driver starts it: "-STM -P:" and a queue name hands the printer
// over (to no running print manager here) and ends with -100 before any single-instance check,
// so it never becomes the print manager itself; a start while another print manager of the
// session runs ends with -101. Started on the emulated platform's free clock over an
// installation of the test's own (its folder root on the command line): no queue of the
// edition-B driver ends the start with -103 (the printer list's retries run on the clock); a
// hot folder it cannot use shows string 129 and ends with -102, after the stale process
// markers were removed; a marker of another live print manager ends it with -101.
#include "station/printmanager/startup/GarrowayRules.h"
#include "station/printmanager/startup/GarrowayStartup.h"

#include "driver/statusmonitor/programs/common/tests/stm_program_test.h"
#include "layers/printer/emu_queue.h"
#include "station/common/tests/test_files.h"
#include "station/printmanager/tests/pm_test_setup.h"
#include "tests/uidriver/SheetDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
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
const std::wstring kDriverEx = L"KV470 GWP EX " + kPid;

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
    static HWND MessageBoxOf(DWORD pid, const kv::platform::UniqueHandle& process)
    {
        for (int look = 0; look < 600; ++look) {
            for (HWND w = ::FindWindowW(L"#32770", L"KV470 Print Manager"); w != nullptr;
                 w = ::FindWindowExW(nullptr, w, L"#32770", L"KV470 Print Manager")) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(w, &owner);
                if (owner == pid && ::IsWindowVisible(w)) return w;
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
        s_queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 gwp ex " + kPid, L"", kDriverEx);
        ASSERT_TRUE(s_queue->Ok()) << pmtest::Narrow(s_queue->Error());
    }
    static void TearDownTestSuite() { s_queue.reset(); }
    void SetUp() override
    {
        GarrowayInstalled::SetUp();
        pmtest::WriteModuleList(m_root, L"KV470 GWP Std " + kPid, kDriverEx);
    }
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

}  // namespace
