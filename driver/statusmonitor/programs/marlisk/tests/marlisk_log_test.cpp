// Marlisk.exe "/MON" in the debug-log channel's own Wine prefix (the test program's second run,
// marlisk_log_test): the channel's reader runs in this process, so the monitor's failure
// records reach it. Each case starts the real monitor on the free clock for a printer whose
// profile names its modules, answers its message boxes as a person would and reads back the
// monitor process's level-1 records: one record, in the log-line form, for a UI resource module
// or a status module that does not load, none while the environment set-up program's window is
// open (nor a box), and none when both modules load.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/marlisk/tests/marlisk_run.h"

#include "layers/driverinstall/module_names.h"
#include "layers/logger/log_reader.h"
#include "platform/handles.h"
#include "common/ZULLog.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using marlisktest::kMarlisk;

class MarliskLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The reader exists only while this suite runs (the channel's objects are the machine's).
        reader = new kvlayers::LogReader;
        DWORD error = 0;
        started = reader->Start(nullptr, &error);
        printer = new stmtest::TellvanePrinter(
            L"PgLog", "KV470", "PrnDll=KvStmRecord.dll\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
            "REGENTER = DRV, \"RYXAPI_VERSION\", 7\r\n");
        stmtest::CopyBesideProgram(L"KvStmRecord.dll", printer->Folder());
        marlisktest::SetPrinterPort(printer->Name(), L"LPT1:");  // not a file port: the monitor polls
        control = stmtest::MakeControlFolder(L"marlisk_log");
    }
    static void TearDownTestSuite() {
        stmtest::DeleteTargetKeysOf(printer->Name());
        delete printer;
        printer = nullptr;
        delete reader;
        reader = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started) << "the test owns the debug-log channel"; }
    void TearDown() override {
        UseModules(L"KV470STMUI.dll", L"KvStmRecord.dll");
        DeleteFileW((printer->Folder() + L"\\KvStmRecord.ini").c_str());
        DeleteFileW((printer->Folder() + L"\\KvStmRecord.log").c_str());
    }
    static void UseModules(const wchar_t* resource, const wchar_t* status) {
        WritePrivateProfileStringW(L"ENG", L"ResDll", resource, printer->profile.c_str());
        WritePrivateProfileStringW(L"KV470", L"PrnDll", status, printer->profile.c_str());
    }
    // Every record of the process so far. A record of this process written after the other one
    // ended is taken only after all of that one's: the channel holds one record at a time.
    static std::vector<kvlayers::LogRecord> RecordsOf(DWORD pid) {
        static int barrier = 0;
        const std::string mark = "marlisk log test barrier " + std::to_string(++barrier);
        CZULLogClient::GetInstance()->WriteA(5, mark.c_str());
        EXPECT_TRUE(reader->WaitFor([&](const kvlayers::LogRecord& r) { return r.text == mark; }, std::chrono::seconds(30)));
        std::vector<kvlayers::LogRecord> out;
        for (const auto& r : reader->Records())
            if (r.processId == pid) out.push_back(r);
        return out;
    }
    // Starts the monitor for the printer and answers it until it ends.
    static marlisktest::RunResult RunMonitor(DWORD& pid) {
        std::wstring line = L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" /MON /P \"" + printer->Name() + L"\"";
        const auto process = stmtest::StartOnFreeClock(line, control, &pid);
        if (!process) return {};
        return marlisktest::AnswerUntilEnd(process.get(), pid);
    }
    static std::wstring ResourceString(UINT id) {
        const kv::platform::UniqueModule module(
            LoadLibraryExW((printer->Folder() + L"\\KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        wchar_t text[1025] = {};
        if (module) LoadStringW(module.get(), id, text, 1024);
        return text;
    }
    static kvlayers::LogReader* reader;
    static bool started;
    static stmtest::TellvanePrinter* printer;
    static std::wstring control;
};
kvlayers::LogReader* MarliskLog::reader = nullptr;
bool MarliskLog::started = false;
stmtest::TellvanePrinter* MarliskLog::printer = nullptr;
std::wstring MarliskLog::control;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM w, LPARAM l) { return DefWindowProcW(window, message, w, l); }

TEST_F(MarliskLog, AModuleThatDoesNotLoadIsRecordedOnTheDebugLogChannel) {
    const std::wstring folder = printer->Folder() + L"\\";
    // The fixed text without the UI resource module, its message 1224 and caption 1100 with it.
    const std::wstring fixedBox = std::wstring(kStmProductCaption) + L"|Could not find specified file.";
    const std::wstring resourceBox = ResourceString(1100) + L"|" + ResourceString(1224);
    ASSERT_NE(resourceBox, L"|") << "the UI resource module's strings";
    struct Case {
        const char* what;
        const wchar_t* resource;
        const wchar_t* status;
        bool setupWindowOpen;
        const char* function;  // of the one level-1 record, or none
        std::string message;
        std::vector<std::wstring> boxes;
    } cases[] = {
        {"both modules load", L"KV470STMUI.dll", L"KvStmRecord.dll", false, nullptr, "", {}},
        // The language section's module is looked for and not found: no path, the system's
        // "file not found". One that is found but is no module: its path and "bad format".
        {"no UI resource module", L"KvNoSuchUi.dll", L"KvStmRecord.dll", false, "CMainFrame::LoadResDll",
         "Load ResDLL failed. ErrCode=2, File=", {fixedBox}},
        {"a UI resource module that is none", L"KvNotAModule.dll", L"KvStmRecord.dll", false, "CMainFrame::LoadResDll",
         "Load ResDLL failed. ErrCode=193, File=" + stmtest::Narrow(folder) + "KvNotAModule.dll", {fixedBox}},
        // A status module that is not there: "module not found".
        {"no status module", L"KV470STMUI.dll", L"KvNoSuchStm.dll", false, "CMainFrame::LinkDll",
         "Load ProcDLL failed. ErrCode=126, File=" + stmtest::Narrow(folder) + "KvNoSuchStm.dll", {resourceBox}},
        {"no UI resource module while set-up runs", L"KvNoSuchUi.dll", L"KvStmRecord.dll", true, nullptr, "", {}},
        {"no status module while set-up runs", L"KV470STMUI.dll", L"KvNoSuchStm.dll", true, nullptr, "", {}},
    };
    stmtest::Write(folder + L"KvNotAModule.dll", "not a module\r\n");
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"InstallExeClass";
    RegisterClassW(&wc);
    const std::regex form(R"(\[ZUL\]Monitor\.cpp\([0-9]+\)\t([^\t]*)\t(.*)\n)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Printing, then ready and idle: a monitor that starts ends by itself.
        DeleteFileW((printer->Folder() + L"\\KvStmRecord.log").c_str());
        WritePrivateProfileStringW(L"Status", L"1", L"1,2,1,0", (printer->Folder() + L"\\KvStmRecord.ini").c_str());
        WritePrivateProfileStringW(L"Status", L"2", L"1,1,1,0", (printer->Folder() + L"\\KvStmRecord.ini").c_str());
        UseModules(c.resource, c.status);
        HWND setup = c.setupWindowOpen ? CreateWindowW(L"InstallExeClass", L"Pevrill Environment Check", WS_OVERLAPPED, 0, 0, 10,
                                                       10, nullptr, nullptr, wc.hInstance, nullptr)
                                       : nullptr;
        ASSERT_EQ(setup != nullptr, c.setupWindowOpen);
        DWORD pid = 0;
        const auto run = RunMonitor(pid);
        if (setup != nullptr) DestroyWindow(setup);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.boxes, c.boxes);
        std::ifstream journal((printer->Folder() + L"\\KvStmRecord.log").c_str(), std::ios::binary);
        const std::string calls((std::istreambuf_iterator<char>(journal)), std::istreambuf_iterator<char>());
        EXPECT_EQ(calls.find("PrMonitoringStart") != std::string::npos, c.function == nullptr && !c.setupWindowOpen)
            << "only a monitor whose modules load monitors";
        std::vector<std::string> failures;
        for (const auto& r : RecordsOf(pid))
            if (r.level == 1) failures.push_back(r.text);
        if (c.function == nullptr) {
            EXPECT_TRUE(failures.empty()) << (failures.empty() ? std::string() : failures.front());
            continue;
        }
        ASSERT_EQ(failures.size(), 1u);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(failures[0], parts, form)) << failures[0];
        EXPECT_EQ(parts[1].str(), c.function);
        EXPECT_EQ(parts[2].str(), c.message);
    }
    UnregisterClassW(L"InstallExeClass", wc.hInstance);
    DeleteFileW((folder + L"KvNotAModule.dll").c_str());
}

// The status monitor's shared error values (HKLM "...\\STMCommon", set here, in this prefix
// only) when the printer's channel does not open at the first check: a value of 1 shows its
// message of the UI resource module and monitoring does not start; any other non-zero value
// stops it without a message; with none set monitoring goes on.
TEST_F(MarliskLog, TheSharedErrorValuesShowTheirMessageAndStopMonitoring) {
    const wchar_t key[] = L"Software\\Norda\\Ulvex\\STMCommon";
    const std::wstring results = printer->Folder() + L"\\KvStmRecord.ini";
    const std::wstring journal = printer->Folder() + L"\\KvStmRecord.log";
    const std::wstring caption = ResourceString(1100) + L"|";
    struct Case {
        const wchar_t* value;  // the one value set, or none
        DWORD data;
        std::vector<std::wstring> boxes;
        bool monitors;
    } cases[] = {
        {L"RST_FREPLACE", 1, {caption + ResourceString(1233)}, false},
        {L"ERR_RYXAPIINUSE", 1, {caption + ResourceString(1234)}, false},
        {L"ERR_OTHERS", 1, {caption + ResourceString(1235)}, false},
        {L"ERR_OTHERS", 2, {}, false},
        {nullptr, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? stmtest::Narrow(c.value) + "=" + std::to_string(c.data) : std::string("none"));
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr), ERROR_SUCCESS);
        for (const wchar_t* name : {L"RST_FREPLACE", L"ERR_RYXAPIINUSE", L"ERR_OTHERS"}) {
            const DWORD data = c.value != nullptr && std::wstring(name) == c.value ? c.data : 0;
            RegSetValueExW(raw, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
        }
        RegCloseKey(raw);
        DeleteFileW(journal.c_str());
        DeleteFileW(results.c_str());
        WritePrivateProfileStringW(L"Results", L"PrGetChannel", L"1", results.c_str());  // the channel does not open
        WritePrivateProfileStringW(L"Status", L"1", L"1,2,1,0", results.c_str());
        WritePrivateProfileStringW(L"Status", L"2", L"1,1,1,0", results.c_str());
        DWORD pid = 0;
        const auto run = RunMonitor(pid);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.boxes, c.boxes);
        std::ifstream in(journal.c_str(), std::ios::binary);
        size_t polls = 0;
        for (std::string l; std::getline(in, l);) polls += l.rfind("PrGetStatus\t", 0) == 0;
        // The first check's one poll; more only while monitoring goes on.
        if (c.monitors) {
            EXPECT_GT(polls, 1u);
        } else {
            EXPECT_EQ(polls, 1u);
        }
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
}

// The tray program's record, here too (the channel's prefix holds one test program of the
// status-monitor programs): Quenby started for the printer whose tray icon is on, with a UI
// resource module that is no module, writes its level-1 record, shows "Could not find specified
// file." and treats the icon as switched off.
TEST_F(MarliskLog, TheTrayProgramRecordsAUiResourceModuleThatDoesNotLoad) {
    const wchar_t* const quenby = kv::layers::modules::kQuenby;
    const std::wstring folder = printer->Folder() + L"\\";
    stmtest::Write(folder + L"KvNotAModule.dll", "not a module\r\n");
    UseModules(L"KvNotAModule.dll", L"KvStmRecord.dll");
    // The printer's target key (the monitors before made it) with the tray icon on.
    wchar_t path[260] = {};
    if (GetTargetPrnKey(printer->Name(), false, path, 260) != 0) {
        ASSERT_EQ(AddTargetPrnKey(printer->Name(), false, path, 260), 0);
    }
    const std::wstring target = path;
    DWORD one = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, target.c_str(), L"TrayIconEnable", REG_DWORD, &one, sizeof one), ERROR_SUCCESS);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer->Name()), &h, &defaults));
    DWORD on = 0;  // the printer's status monitor is on
    SetPrinterDataW(h, const_cast<LPWSTR>(L"STMSetting"), REG_DWORD, reinterpret_cast<BYTE*>(&on), sizeof on);
    ClosePrinter(h);
    std::wstring line = L"\"" + stmtest::ProgramFolder() + quenby + L"\" /P \"" + printer->Name() + L"\"";
    DWORD pid = 0;
    const auto process = stmtest::StartOnFreeClock(line, control, &pid);
    ASSERT_TRUE(process);
    const auto run = marlisktest::AnswerUntilEnd(process.get(), pid);
    EXPECT_EQ(run.boxes, std::vector<std::wstring>{std::wstring(kStmProductCaption) + L"|Could not find specified file."});
    std::vector<std::string> failures;
    for (const auto& r : RecordsOf(pid))
        if (r.level == 1) failures.push_back(r.text);
    ASSERT_EQ(failures.size(), 1u);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(failures[0], parts, std::regex(R"(\[ZUL\]TrayFrame\.cpp\([0-9]+\)\t([^\t]*)\t(.*)\n)")))
        << failures[0];
    EXPECT_EQ(parts[1].str(), "CMainFrame::LoadResDll");
    EXPECT_EQ(parts[2].str(), "Load DLL failed. ErrCode=193, File=" + stmtest::Narrow(folder) + "KvNotAModule.dll");
    DWORD enable = 77, size = sizeof enable;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, target.c_str(), L"TrayIconEnable", RRF_RT_REG_DWORD, nullptr, &enable, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(enable, 0u) << "the tray icon counts as switched off";
    DeleteFileW((folder + L"KvNotAModule.dll").c_str());
}

// The run log, switched on by the program's value under the user's key (here, in this prefix
// only), in the common application data folder.
class MarliskLogRun : public MarliskLog {
protected:
    void SetUp() override {
        MarliskLog::SetUp();
        wchar_t common[MAX_PATH] = {};
        ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)));
        const std::wstring folder = std::wstring(common) + L"\\Norda\\Ulvex\\";
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        m_file = folder + kMarliskLogFile;
        DeleteFileW(m_file.c_str());
        const DWORD one = 1;
        RegSetKeyValueW(HKEY_CURRENT_USER, kStmLogSwitchKey, kMarliskLogTag, REG_DWORD, &one, sizeof one);
    }
    void TearDown() override {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kStmLogSwitchKey, kMarliskLogTag);
        DeleteFileW(m_file.c_str());
        WritePrivateProfileStringW(L"KV470", L"TIMEOUT", nullptr, printer->profile.c_str());
        MarliskLog::TearDown();
    }
    static void Script(const std::vector<std::wstring>& statuses) {
        const std::wstring results = printer->Folder() + L"\\KvStmRecord.ini";
        DeleteFileW(results.c_str());
        for (size_t i = 0; i < statuses.size(); ++i)
            WritePrivateProfileStringW(L"Status", std::to_wstring(i + 1).c_str(), statuses[i].c_str(), results.c_str());
    }
    // The process's lines without their "pid;time; " prefix.
    std::vector<std::string> LinesOf(DWORD pid) const {
        std::ifstream in(m_file.c_str(), std::ios::binary);
        std::vector<std::string> lines;
        char pidText[16] = {};
        snprintf(pidText, sizeof pidText, "%04X;", static_cast<unsigned>(pid));
        for (std::string l; std::getline(in, l);) {
            if (l.rfind(pidText, 0) != 0) continue;
            const size_t body = l.find("; ", std::strlen(pidText));
            if (body != std::string::npos) lines.push_back(l.substr(body + 2));
        }
        return lines;
    }
    // Each expected line, in this order, among the run's lines.
    static void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
        ASSERT_FALSE(lines.empty()) << "the run log is written while its value is set";
        size_t at = 0;
        for (const std::string& e : expected) {
            while (at < lines.size() && lines[at] != e) ++at;
            ASSERT_LT(at, lines.size()) << "missing or out of order: " << e;
            ++at;
        }
    }
    std::wstring m_file;
};

// One run: the printer's identity and its job as given, the modules, the job's pop-up, two
// printing polls, the end of printing and the empty queue.
TEST_F(MarliskLogRun, TheMonitorsStepsFromStartToTheEndOfPrinting) {
    Script({L"1,2,1,0", L"1,2,1,0", L"1,1,1,0"});
    std::wstring line = L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" /MON /P \"" + printer->Name() +
                        L"\" /JI \"1a\" /J \"7\" /EPM \"2\"";
    DWORD pid = 0;
    const auto process = stmtest::StartOnFreeClock(line, control, &pid);
    ASSERT_TRUE(process);
    EXPECT_EQ(marlisktest::AnswerUntilEnd(process.get(), pid).exitCode, 0u);
    const std::string name = stmtest::Narrow(printer->Name()), dir = stmtest::Narrow(printer->Folder());
    ExpectInOrder(LinesOf(pid), {
        "***** LOG START ****** RUN",
        "***** LOG START ****** TARVO",
        "PrinterName = " + name + ", PortName = LPT1:, DriverName = " + stmtest::Narrow(printer->driver) +
            ", ModelID = KV470, RemoveFlag = 0, JobID = 1a, GenuineJobID = 7, EPM = 2",
        "DAT FILE =  : " + stmtest::Narrow(printer->profile),
        "ResourceDLL =  : " + dir + "\\KV470STMUI.dll",
        "ProcDLL =  : " + dir + "\\KvStmRecord.dll",
        "EnableGetStatusErr =  : 0",
        "CMainFrame::StartPopup : byFlags : 2",
        "Popup is not exist",
        "EventName  : MonitoringSynchroEvent_" + name,
        "Call PrMonitoringStart : 1",
        "CMainFrame::MonitorStatus",
        "nPopup = 0, bSoundPlay = 0, m_nPrintState = 2, m_nFineStNum = 1, m_nStNum = 1",
        "m_pcRyx->GetStatus : nRet : 1",
        "m_pcRyx->GetStatus : nPopup : 0",
        "Status is Printing",
        "CMainFrame::MonitorStatus",
        "nPopup = 0, bSoundPlay = 0, m_nPrintState = 2, m_nFineStNum = 1, m_nStNum = 1",
        "Status is Printing",
        "nPopup = 0, bSoundPlay = 0, m_nPrintState = 1, m_nFineStNum = 1, m_nStNum = 1",
        "Status is Ready",
        "It regard as completing to print",
        "monitoring is finish, because job is none.",
        "PrMonitoringEnd : 1",
        "***** LOG END ****** TARVO",
        "***** LOG END ****** RUN",
    });
}

// An idle printer with "TIMEOUT" 5 on held window timers, the test giving the timer its turns:
// the timer's start, each turn's decision with its inputs, and the end at the third.
TEST_F(MarliskLogRun, TheQuitTimersTurnsAndItsDecision) {
    Script({L"1,1,1,0"});
    WritePrivateProfileStringW(L"KV470", L"TIMEOUT", L"5", printer->profile.c_str());
    std::wstring line = L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" /MON /P \"" + printer->Name() + L"\"";
    DWORD pid = 0;
    SetEnvironmentVariableW(L"KVPLATFORMEMU_TIMERS", L"held");
    const auto process = stmtest::StartOnFreeClock(line, control, &pid);
    SetEnvironmentVariableW(L"KVPLATFORMEMU_TIMERS", nullptr);
    ASSERT_TRUE(process);
    auto polls = [&] {
        size_t n = 0;
        for (const std::string& l : LinesOf(pid)) n += l.rfind("nPopup = ", 0) == 0;
        return n;
    };
    HWND window = nullptr;
    for (int look = 0; look < 2400 && window == nullptr; ++look) {
        if (polls() >= 45) window = FindWindowW(kStmMonitorWindowClass, L"UlvexS BackMon");
        if (window == nullptr) Sleep(25);
    }
    ASSERT_NE(window, nullptr) << "past the first-status wait";
    EXPECT_EQ(marlisktest::GiveQuitTimerTurns(process.get(), window, 5, polls), 3);
    if (WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0) PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(marlisktest::AnswerUntilEnd(process.get(), pid).exitCode, 0u);
    std::vector<std::string> expected = {"Status is Ready", "Set QuitTimer length(s) : 5"};
    for (int turn = 0; turn < 3; ++turn)
        for (const char* l : {"CMainFrame::MonitorQuit", "m_nPrintState : 1", "MonitorQuit: nError : 0",
                              "MonitorQuit: nSpoolPause : 0", "MonitorQuit: nJobState : 0"})
            expected.push_back(l);
    for (const char* l : {"MonitorQuit: error catch", "PrMonitoringEnd : 1", "***** LOG END ****** TARVO"}) expected.push_back(l);
    const auto lines = LinesOf(pid);
    ExpectInOrder(lines, expected);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("CMainFrame::MonitorQuit")), 3) << "one decision a turn";
}

}  // namespace
