// Monitoring of shared printers from the preferences of an emulated KV470, used as a person
// does: the shared check box read from the sharing agent, the two shared-printer services
// installed, refreshed or removed at the opening and at OK (program starts read back from the
// launcher journal, files from their folders, service states from the emulated service manager), the
// newest agent switched through the receiver program, and the wait dialog of the older agents
// ended by the agent worker, the setup program's message or its 10 000 ms on the stepped clock.
#include "driver/statusmonitor/acquisition/CheckBid.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/SharedServices.h"
#include "driver/statusmonitor/ordering/WaitDlg.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "tests/windriver/DialogDriver.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::vector<KvPeLaunch> Launches() {
    std::vector<KvPeLaunch> out;
    for (int i = 0; i < KvPeLaunchCount(); ++i) {
        KvPeLaunch l{};
        if (KvPeGetLaunch(static_cast<DWORD>(i), &l) == KVPE_OK) out.push_back(l);
    }
    return out;
}

// "file|parameters" of every start, in order.
std::vector<std::wstring> Starts() {
    std::vector<std::wstring> out;
    for (const KvPeLaunch& l : Launches()) out.push_back(std::wstring(l.file) + L"|" + l.parameters);
    return out;
}

std::wstring CommonServiceFolder() {
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, 0, common);
    return std::wstring(common) + L"\\NORDA\\Ulvex";
}

std::wstring SystemFolder() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return system;
}

void WriteFile(const std::wstring& path, const std::string& text) {
    std::ofstream(path.c_str(), std::ios::binary) << text;
}

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetWriteTime(const std::wstring& path, ULONGLONG units) {
    HANDLE f = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
    SetFileTime(f, nullptr, nullptr, &t);
    CloseHandle(f);
}

// A service installed and stopped, in the service manager the status module asks (the emulated
// platform's: this process's own, so the service goes with the process).
struct InstalledService {
    explicit InstalledService(const std::wstring& n)
        : name(n), ok(KvPeSetServiceState(name.c_str(), SERVICE_STOPPED, INFINITE, SERVICE_STOPPED) == KVPE_OK) {}
    std::wstring name;
    bool ok = false;
};

using PFN_SET_STATE = void(WINAPI*)(DWORD);
using PFN_LOG = DWORD(WINAPI*)(wchar_t*, DWORD);

// A KV470 whose preferences show the shared check box, with the two service programs in its
// install folder, the sharing-agent stand-in beside the driver (held loaded so its state
// stays), the receiver program and a unique internal name for the print monitor's service (the
// bidirectional library's has none: its program goes to the system directory).
struct SharedPrinter {
    SharedPrinter(const std::wstring& tag, int ryxVersion, bool withAgent)
        : printer(tag, "KV470", "ShowSharedChk=1\r\nSOUND=1\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
                  "REGENTER = DRV, \"STMSRV_NAME\", \"KvPmSrv" + Narrow(tag + kPid) + ".exe\"\r\n"
                  "REGENTER = DRV, \"STMSRV_RYXNAME\", \"KvRyxSrv" + Narrow(tag + kPid) + ".exe\"\r\n"
                  "REGENTER = DRV, \"STMSRV_INTERNALNAME\", \"KVTEST_PM_" + Narrow(tag + kPid) + "\"\r\n"
                  "REGENTER = DRV, \"ReceiverExe\", DRIVERDIR+\"\\KvReceiver.exe\"\r\n" +
                  (ryxVersion != 0 ? "REGENTER = DRV, \"RYXAPI_VERSION\", " + std::to_string(ryxVersion) + "\r\n" : "")) {
        folder = printer.Folder();
        stmName = L"KVTEST_PM_" + tag + kPid;
        pmFile = L"KvPmSrv" + tag + kPid + L".exe";
        ryxFile = L"KvRyxSrv" + tag + kPid + L".exe";
        WriteFile(folder + L"\\" + pmFile, "print monitor service " + Narrow(tag));
        WriteFile(folder + L"\\" + ryxFile, "bidirectional service " + Narrow(tag));
        WriteFile(folder + L"\\KvReceiver.exe", "receiver");
        SHCreateDirectoryExW(nullptr, CommonServiceFolder().c_str(), nullptr);
        if (withAgent) {
            const std::wstring vif = stmtest::DriverFolder() + L"\\KV470T_" + tag + L"_" + kPid + L".INF";
            // Through the profile functions: a plain write in the same second as the driver's
            // installation can be hidden by the system's cache of the file.
            WritePrivateProfileStringW(L"CommonDrvInfo", L"RyxPShareDLL", L"KvSAgent.dll", vif.c_str());
            stmtest::CopyBesideProgram(L"KvSAgent.dll", folder);
            if (holder.Load(printer.driver.c_str(), printer.Name()) != 1)
                ADD_FAILURE() << "agent module " << Narrow(CAgentControl::ModulePath(printer.Name()).c_str()) << " vif "
                              << [&] { CDatReader r; CStmString v; return r.GetVifPathByPrinter(printer.Name(), v) ? Narrow(v.c_str()) : std::string("none"); }()
                              << " error " << GetLastError() << " of "
                              << Narrow(vif) << ": " << ReadFile(vif);
        }
        KvPeClearLaunches();
        KvPeAnswerLaunch(pmFile.c_str(), 0);
        KvPeAnswerLaunch(ryxFile.c_str(), 0);
        KvPeAnswerLaunch(L"KvReceiver.exe", 0);
        KvPeAnswerLaunch(kRyxSetupProgram, 0);
    }
    ~SharedPrinter() {
        DeleteFileW(PmCopy().c_str());
        DeleteFileW(RyxCopy().c_str());
        KvPeClearLaunches();
        wchar_t path[MAX_PATH] = {};
        if (GetTargetPrnKey(printer.Name(), false, path, MAX_PATH) == 0 && path[0] != 0) {
            RegDeleteTreeW(HKEY_CURRENT_USER, path);
            RegDeleteKeyW(HKEY_CURRENT_USER, path);
        }
    }
    void AgentState(DWORD state) {
        HMODULE m = GetModuleHandleW((folder + L"\\KvSAgent.dll").c_str());
        ASSERT_NE(m, nullptr);
        reinterpret_cast<PFN_SET_STATE>(reinterpret_cast<void*>(GetProcAddress(m, "KvSAgentSetState")))(state);
    }
    std::wstring AgentLog() {
        HMODULE m = GetModuleHandleW((folder + L"\\KvSAgent.dll").c_str());
        if (m == nullptr) return L"(not loaded)";
        wchar_t text[512] = {};
        reinterpret_cast<PFN_LOG>(reinterpret_cast<void*>(GetProcAddress(m, "KvSAgentLog")))(text, 512);
        return text;
    }
    std::wstring PmSource() const { return folder + L"\\" + pmFile; }
    std::wstring PmCopy() const { return CommonServiceFolder() + L"\\" + pmFile; }
    std::wstring RyxCopy() const { return SystemFolder() + L"\\" + ryxFile; }

    TellvanePrinter printer;
    std::wstring folder, stmName, pmFile, ryxFile;
    CAgentControl holder;
};

// The preferences of the printer, opened through the status module on a thread of the test.
struct Preferences {
    explicit Preferences(const TellvanePrinter& p, bool wait = true)
        : ui(p.Folder() + L"\\KV470STMUI.dll"), thread([&p, this] {
              result = TV_EXPORT(PrStartPreference)(p.Name(), p.driver.c_str(), L"USB001", L"KV470", p.profile.c_str(),
                                                    ui.c_str());
              done = true;
          }) {
        title = std::wstring(L"Monitoring Preferences : ") + p.Name();
        if (wait) Wait();
    }
    void Wait() {
        const DWORD start = GetTickCount();  // a guard against a hang only
        while ((dlg = FindWindowW(L"#32770", title.c_str())) == nullptr && !done && GetTickCount() - start < 20000)
            SwitchToThread();
        while (dlg != nullptr && !IsWindowVisible(dlg) && GetTickCount() - start < 20000) SwitchToThread();
    }
    // The box's state as a person sees it: checked, and whether it can be clicked.
    bool Checked() const { return IsDlgButtonChecked(dlg, 208) == BST_CHECKED; }
    bool Usable() const { return IsWindowVisible(GetDlgItem(dlg, 208)) && IsWindowEnabled(GetDlgItem(dlg, 208)); }
    void Click() { SendMessageW(GetDlgItem(dlg, 208), BM_CLICK, 0, 0); }
    bool Close(int button) {
        PostMessageW(GetDlgItem(dlg, button), BM_CLICK, 0, 0);
        return thread.Join();
    }
    std::wstring ui, title;
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread;
    HWND dlg = nullptr;
};

TEST(SharedPrinters, TheNewestAgentIsSwitchedByTheReceiverAndTheServicesFollowItsAnswer) {
    SharedPrinter s(L"S7", 7, true);
    ASSERT_TRUE(s.printer.queue->Ok());
    s.AgentState(0);  // the agent does not allow monitoring
    HWND dialog = nullptr;
    {
        Preferences p(s.printer);
        ASSERT_NE(p.dlg, nullptr);
        EXPECT_FALSE(p.Checked());
        EXPECT_TRUE(p.Usable()) << "Wine's user is an administrator";
        EXPECT_TRUE(Starts().empty()) << "no service is installed and none may be: nothing to do at the opening";
        p.Click();
        EXPECT_TRUE(p.thread.Call([&] { return stmtest::CaptureScreen(p.dlg, L"stm_preferences_shared"); }));
        ASSERT_TRUE(p.Close(IDOK));
        EXPECT_EQ(p.result, 0);
        dialog = p.dlg;
    }
    std::vector<KvPeLaunch> launches = Launches();
    ASSERT_EQ(launches.size(), 1u) << "the agent still refuses and gave no result: the services stay away";
    EXPECT_STREQ(launches[0].verb, L"open");
    // Owned by the preferences, and no message of the shell's own: the receiver's outcome is
    // only traced.
    EXPECT_EQ(launches[0].owner, reinterpret_cast<ULONG_PTR>(dialog));
    EXPECT_EQ(launches[0].mask & (SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC), ULONG(SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC));
    EXPECT_EQ(std::wstring(launches[0].file), s.folder + L"\\KvReceiver.exe");
    EXPECT_EQ(std::wstring(launches[0].parameters),
              L"/SI /P:\"" + std::wstring(s.printer.Name()) + L"\" /D:\"" + s.printer.driver + L"\"");
    EXPECT_EQ(GetFileAttributesW(s.PmCopy().c_str()), INVALID_FILE_ATTRIBUTES);

    // The agent now allows monitoring: the opening installs both services (copies, then "/IS").
    KvPeClearLaunches();
    KvPeAnswerLaunch(s.pmFile.c_str(), 0);
    KvPeAnswerLaunch(s.ryxFile.c_str(), 0);
    KvPeAnswerLaunch(L"KvReceiver.exe", 0);
    s.AgentState(1);
    {
        Preferences p(s.printer);
        ASSERT_NE(p.dlg, nullptr);
        EXPECT_TRUE(p.Checked());
        const std::vector<std::wstring> expected = {s.PmCopy() + L"|/IS", s.RyxCopy() + L"|/IS"};
        EXPECT_EQ(Starts(), expected);
        EXPECT_EQ(ReadFile(s.PmCopy()), "print monitor service S7");
        EXPECT_EQ(ReadFile(s.RyxCopy()), "bidirectional service S7") << "no internal name: the system directory";
        // Off and on again before OK: no change, nothing runs.
        KvPeClearLaunches();
        KvPeAnswerLaunch(L"KvReceiver.exe", 0);
        p.Click();
        p.Click();
        ASSERT_TRUE(p.Close(IDOK));
        EXPECT_TRUE(Starts().empty());
    }
    {
        // Off: the receiver is told "/SU"; the agent (a stand-in of the receiver ran nothing)
        // still allows monitoring, so the services, not installed, are installed again.
        KvPeAnswerLaunch(s.pmFile.c_str(), 0);
        KvPeAnswerLaunch(s.ryxFile.c_str(), 0);
        Preferences p(s.printer);
        ASSERT_NE(p.dlg, nullptr);
        KvPeClearLaunches();
        KvPeAnswerLaunch(s.pmFile.c_str(), 0);
        KvPeAnswerLaunch(s.ryxFile.c_str(), 0);
        KvPeAnswerLaunch(L"KvReceiver.exe", 0);
        p.Click();
        ASSERT_TRUE(p.Close(IDOK));
        const std::vector<std::wstring> expected = {
            s.folder + L"\\KvReceiver.exe|/SU /P:\"" + s.printer.Name() + L"\" /D:\"" + s.printer.driver + L"\"",
            s.PmCopy() + L"|/IS", s.RyxCopy() + L"|/IS"};
        EXPECT_EQ(Starts(), expected);
    }
}

TEST(SharedPrinters, AnInstalledServiceIsRefreshedFromANewerProgramOrRemoved) {
    SharedPrinter s(L"SR", 7, true);
    ASSERT_TRUE(s.printer.queue->Ok());
    InstalledService service(s.stmName);
    ASSERT_TRUE(service.ok);
    ASSERT_EQ(ServiceState(s.stmName.c_str()), 1) << "installed, not running";
    EXPECT_EQ(ServiceState((L"KVTEST_NONE_" + kPid).c_str()), -1);
    // The copy is as new as the program: nothing to refresh.
    ASSERT_TRUE(CopyFileW(s.PmSource().c_str(), s.PmCopy().c_str(), FALSE));
    const ULONGLONG day = 864000000000ull, base = 132000000000000000ull;
    SetWriteTime(s.PmSource(), base);
    SetWriteTime(s.PmCopy(), base + day);
    s.AgentState(1);
    {
        Preferences p(s.printer);
        ASSERT_NE(p.dlg, nullptr);
        ASSERT_TRUE(p.Close(IDCANCEL));
        EXPECT_EQ(Starts(), std::vector<std::wstring>{s.RyxCopy() + L"|/IS"}) << "the other service is installed";
    }
    // A newer program: the service is removed ("/R"), polled 20 times 500 ms while it still
    // exists (the stepped clock), the program copied and the service installed.
    WriteFile(s.PmSource(), "print monitor service SR, newer");
    SetWriteTime(s.PmSource(), base + 2 * day);
    KvPeClearLaunches();
    KvPeAnswerLaunch(s.pmFile.c_str(), 0);
    KvPeAnswerLaunch(s.ryxFile.c_str(), 0);
    ASSERT_EQ(KvPeClockStep(1000000), 0);
    {
        Preferences p(s.printer, false);
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(KvPeClockWaitSleepers(1, 20000), 0) << "poll " << i;
            KvPeClockAdvanceCapped(500, 200);
        }
        p.Wait();
        ASSERT_NE(p.dlg, nullptr) << "the dialog opens after the 20th poll";
        EXPECT_EQ(KvPeClockNow(), 1000000u + 20u * 500u);
        ASSERT_TRUE(p.Close(IDCANCEL));
    }
    KvPeClockReal();
    {
        const std::vector<std::wstring> expected = {s.PmCopy() + L"|/R", s.PmCopy() + L"|/IS", s.RyxCopy() + L"|/IS"};
        EXPECT_EQ(Starts(), expected);
        EXPECT_EQ(ReadFile(s.PmCopy()), "print monitor service SR, newer");
    }
    // The agent refuses monitoring: the installed service is removed at the opening.
    KvPeClearLaunches();
    KvPeAnswerLaunch(s.pmFile.c_str(), 0);
    s.AgentState(0);
    {
        Preferences p(s.printer);
        ASSERT_NE(p.dlg, nullptr);
        EXPECT_FALSE(p.Checked());
        ASSERT_TRUE(p.Close(IDCANCEL));
    }
    EXPECT_EQ(Starts(), std::vector<std::wstring>{s.PmCopy() + L"|/R"});
}

// A service's state as the service manager answers it: running, or installed and not running
// (stopped, paused, starting), also as it changes between two queries; a name the manager does
// not know is not installed. A shared service asks under its internal name.
TEST(SharedPrinters, TheServiceStateFollowsTheServiceManager) {
    struct Case {
        const wchar_t* tag;
        DWORD state, queriesBefore, stateAfter;
        std::vector<int> expected;  // one a query
    };
    const Case cases[] = {
        {L"RUNNING", SERVICE_RUNNING, INFINITE, SERVICE_RUNNING, {2, 2}},
        {L"STOPPED", SERVICE_STOPPED, INFINITE, SERVICE_STOPPED, {1, 1}},
        {L"PAUSED", SERVICE_PAUSED, INFINITE, SERVICE_PAUSED, {1}},
        {L"STARTING", SERVICE_START_PENDING, 1, SERVICE_RUNNING, {1, 2}},
        {L"STOPPING", SERVICE_RUNNING, 1, SERVICE_STOPPED, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::wstring name = L"KVTEST_STATE_" + std::wstring(c.tag) + kPid;
        SCOPED_TRACE(Narrow(name));
        ASSERT_EQ(KvPeSetServiceState(name.c_str(), c.state, c.queriesBefore, c.stateAfter), KVPE_OK);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.expected.size(); ++i) seen.push_back(ServiceState(name.c_str()));
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(KvPeServiceQueryCount(name.c_str()), static_cast<int>(c.expected.size())) << "one query of the manager each";
    }
    EXPECT_EQ(ServiceState((L"KVTEST_STATE_UNKNOWN_" + kPid).c_str()), -1) << "a service the manager does not know";
    EXPECT_EQ(ServiceState(L""), -1) << "no name names no service";
    CSharedService pm;
    pm.internalName = L"KVTEST_STATE_RUNNING" + kPid;
    EXPECT_EQ(pm.Check(), 2);
    pm.internalName = L"KVTEST_STATE_UNKNOWN_" + kPid;
    EXPECT_EQ(pm.Check(), -1);
}

TEST(SharedPrinters, WithoutShowSharedChkNothingRuns) {
    // The profile without "ShowSharedChk": the box is hidden and neither the opening nor OK
    // touches the agent or the services, although the agent allows monitoring.
    SharedPrinter s(L"SH", 7, true);
    ASSERT_TRUE(s.printer.queue->Ok());
    std::ofstream(s.printer.profile.c_str(), std::ios::binary | std::ios::trunc)
        << "[KV470]\r\nBmpDll=" << Narrow(stmtest::kFennickFile) << "\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n";
    s.AgentState(1);
    Preferences p(s.printer);
    ASSERT_NE(p.dlg, nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(p.dlg, 208)));
    ASSERT_TRUE(p.Close(IDOK));
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(GetFileAttributesW(s.PmCopy().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SharedPrinters, ServiceProgramsAndTheirDestinations) {
    SharedPrinter s(L"SD", 7, false);
    ASSERT_TRUE(s.printer.queue->Ok());
    CSharedService pm{s.printer.driver, L"KV470", s.printer.Name(), s.stmName, false};
    CSharedService ryx{s.printer.driver, L"KV470", s.printer.Name(), L"", true};
    EXPECT_EQ(pm.Source(), s.PmSource());
    wchar_t out[MAX_PATH] = {};
    const ULONGLONG day = 864000000000ull, base = 132000000000000000ull;
    // Which copy is current: by the last-write times (a later copy is current even when the
    // program was read after it), a missing copy never is, a missing program is -3.
    const struct {
        bool copy;
        int copyDays;  // the copy's write time after the program's
        int result;
    } cases[] = {{false, 0, 1}, {true, 1, 0}, {true, 0, 0}, {true, -1, 1}};
    for (const auto& c : cases) {
        DeleteFileW(s.PmCopy().c_str());
        if (c.copy) {
            ASSERT_TRUE(CopyFileW(s.PmSource().c_str(), s.PmCopy().c_str(), FALSE));
        }
        SetWriteTime(s.PmSource(), base);
        if (c.copy) SetWriteTime(s.PmCopy(), base + static_cast<ULONGLONG>(static_cast<LONGLONG>(c.copyDays) * static_cast<LONGLONG>(day)));
        out[0] = 0;
        EXPECT_EQ(pm.GetDestination(s.PmSource().c_str(), out), c.result) << c.copy << " " << c.copyDays;
        EXPECT_EQ(std::wstring(out), s.PmCopy());
    }
    EXPECT_EQ(pm.GetDestination((s.folder + L"\\none.exe").c_str(), out), -3);
    // Without an internal name the bidirectional library's program goes to the system directory.
    EXPECT_EQ(ryx.GetDestination((s.folder + L"\\" + s.ryxFile).c_str(), out), 1);
    EXPECT_EQ(std::wstring(out), s.RyxCopy());
    // Installing: copied and started; a program that cannot start is a failure, not a start;
    // a missing program is -2.
    KvPeClearLaunches();
    DeleteFileW(s.PmCopy().c_str());
    EXPECT_EQ(pm.Set(1), 0) << "the copy is no program: its start fails";
    EXPECT_EQ(ReadFile(s.PmCopy()), "print monitor service SD");
    EXPECT_EQ(Starts(), std::vector<std::wstring>{s.PmCopy() + L"|/IS"}) << "tried";
    KvPeClearLaunches();
    KvPeAnswerLaunch(s.pmFile.c_str(), 0);
    EXPECT_EQ(pm.Set(0), 1);
    EXPECT_EQ(Starts(), std::vector<std::wstring>{s.PmCopy() + L"|/R"});
    DeleteFileW(s.PmSource().c_str());
    EXPECT_EQ(pm.Set(1), -2);
    EXPECT_EQ(pm.Update(), -3);
}

// The wait dialog of the older agents, found by its title as a person sees it, once it has
// started: its title is set before its start timer, so a dialog found by the title alone may not
// have the timer yet, and time moved then would pass by it (the timer would be due 100 ms after
// that time and never run). Null when it did not show or start.
HWND FindWait() {
    const DWORD start = GetTickCount();  // a guard against a hang only
    HWND w = nullptr;
    while ((w = FindWindowW(L"#32770", L"Monitoring Preferences")) == nullptr && GetTickCount() - start < 20000) Sleep(5);
    while (w != nullptr && KvPeGetWindowTimer(w, CWaitDlg::kStartTimer, nullptr, nullptr, nullptr) != KVPE_OK) {
        if (GetTickCount() - start >= 20000) return nullptr;
        Sleep(5);
    }
    return w;
}

TEST(SharedPrinters, TheWaitDialogEndsAtTheAgentWorkersMessage) {
    // An older library (version 4): OK shows the wait dialog; 100 ms after it opens the agent
    // module's worker installs and starts the agent and its message ends the dialog; the agent
    // now allows monitoring and the services are installed.
    SharedPrinter s(L"WA", 4, true);
    ASSERT_TRUE(s.printer.queue->Ok());
    s.AgentState(0);
    ASSERT_EQ(KvPeClockStep(2000000), 0);
    Preferences p(s.printer);
    ASSERT_NE(p.dlg, nullptr);
    p.Click();
    PostMessageW(GetDlgItem(p.dlg, IDOK), BM_CLICK, 0, 0);
    HWND wait = FindWait();
    ASSERT_NE(wait, nullptr);
    wchar_t text[128] = {};
    GetDlgItemTextW(wait, 222, text, 128);
    EXPECT_STREQ(text, L"Printing is in progress.");
    EXPECT_EQ(GetWindowLongPtrW(wait, GWL_STYLE) & WS_MINIMIZEBOX, 0);
    const DWORD shown = GetTickCount();  // a guard against a hang only
    while (!IsWindowVisible(wait) && GetTickCount() - shown < 20000) Sleep(5);
    EXPECT_TRUE(p.thread.Call([&] { return stmtest::CaptureScreen(wait, L"stm_shared_wait"); }));
    EXPECT_EQ(s.AgentLog().find(L"install"), std::wstring::npos) << "nothing before 100 ms";
    KvPeClockAdvanceCapped(100, 200);
    ASSERT_TRUE(p.thread.Join());
    KvPeClockReal();
    EXPECT_EQ(p.result, 0);
    const std::wstring name(s.printer.Name());
    EXPECT_NE(s.AgentLog().find(L"install:" + name + L";check:" + name + L";start:" + name + L";"), std::wstring::npos)
        << s.AgentLog();
    const std::vector<std::wstring> expected = {s.PmCopy() + L"|/IS", s.RyxCopy() + L"|/IS"};
    EXPECT_EQ(Starts(), expected);
}

TEST(SharedPrinters, WithoutTheAgentModuleTheSetupProgramRunsAndItsMessageOrTenSecondsEndTheWait) {
    SharedPrinter s(L"SS", 4, false);
    ASSERT_TRUE(s.printer.queue->Ok());
    const std::wstring info = L"Software\\Norda\\RYXAPIInfo";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, info.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring dir = s.folder;  // no trailing backslash: one is added
    RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                   static_cast<DWORD>((dir.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    for (const bool byMessage : {true, false}) {
        SCOPED_TRACE(byMessage ? "by the message" : "by the time-out");
        KvPeClearLaunches();
        KvPeAnswerLaunch(kRyxSetupProgram, 0);
        KvPeAnswerLaunch(s.pmFile.c_str(), 0);
        KvPeAnswerLaunch(s.ryxFile.c_str(), 0);
        ASSERT_EQ(KvPeClockStep(3000000), 0);
        Preferences p(s.printer);
        ASSERT_NE(p.dlg, nullptr);
        EXPECT_FALSE(p.Checked()) << "no agent module and no agent key: monitoring is not allowed";
        p.Click();
        PostMessageW(GetDlgItem(p.dlg, IDOK), BM_CLICK, 0, 0);
        HWND wait = FindWait();
        ASSERT_NE(wait, nullptr);
        KvPeClockAdvanceCapped(100, 200);  // the setup program starts
        const DWORD start = GetTickCount();  // a guard against a hang only
        while (KvPeLaunchCount() == 0 && GetTickCount() - start < 20000) Sleep(5);
        std::vector<KvPeLaunch> launches = Launches();
        ASSERT_GE(launches.size(), 1u);
        wchar_t ret[64] = {};
        swprintf(ret, 64, L"/Ret=WM:%llx;40a", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(wait)));
        EXPECT_EQ(std::wstring(launches[0].file), s.folder + L"\\" + kRyxSetupProgram);
        EXPECT_EQ(std::wstring(launches[0].parameters),
                  std::wstring(L"/Act=Ch /RYXP=A:NC ") + ret + L" /Agt=On");
        EXPECT_TRUE(IsWindow(wait)) << "the dialog waits for the setup program";
        if (byMessage) {
            PostMessageW(wait, CWaitDlg::kSetupMessage, 0, 0);
        } else {
            DWORD period = 0;
            ULONGLONG due = 0;
            DWORD fired = 0;
            const DWORD set = GetTickCount();  // a guard against a hang only
            while (KvPeGetWindowTimer(wait, CWaitDlg::kWaitTimer, &period, &due, &fired) != KVPE_OK &&
                   GetTickCount() - set < 20000)
                Sleep(5);
            EXPECT_EQ(period, 10000u);
            EXPECT_EQ(due, KvPeClockNow() + 10000u);
            KvPeClockAdvanceCapped(9999, 200);
            EXPECT_TRUE(IsWindow(wait)) << "not before 10 000 ms";
            KvPeClockAdvanceCapped(1, 200);
        }
        const bool joined = p.thread.Join();
        EXPECT_FALSE(IsWindow(wait));
        KvPeClockReal();
        ASSERT_TRUE(joined);
        EXPECT_EQ(p.result, 0);
        // Monitoring is still not allowed, but the setup program was started for "on": the
        // missing services are installed.
        std::vector<std::wstring> starts = Starts();
        ASSERT_FALSE(starts.empty());
        starts.erase(starts.begin());
        const std::vector<std::wstring> expected = {s.PmCopy() + L"|/IS", s.RyxCopy() + L"|/IS"};
        EXPECT_EQ(starts, expected);
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, info.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, info.c_str());
}

}  // namespace
