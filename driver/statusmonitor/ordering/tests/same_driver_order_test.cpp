// The services for every printer of a driver, through the status module:
// - ordering (PrTrelmSameDrvs): one launcher start per queue of the driver (another driver's
//   queue left out), read back from the emulated platform's launcher journal; a mode other than
//   "MENU" starts nothing;
// - the tray-icon start-up (PrIconInstall): each queue of the driver that this program serves
//   gets its target key, its start-up entry and a tray program with its parameter file, after
//   the wait for the driver's ordering key on the stepped clock;
// - the making of a printer's target key.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/ordering/SameDriverOrder.h"
#include "driver/statusmonitor/ordering/TargetKeys.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/ordering/tests/launch_journal.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <winspool.h>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

std::wstring ProgramName() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program);
    return path.substr(path.rfind(L'\\') + 1);
}

std::wstring PortOf(const std::wstring& printer) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, nullptr)) return {};
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed + 16);
    std::wstring port;
    if (GetPrinterW(handle, 2, buffer.data(), needed, &needed)) port = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName;
    ClosePrinter(handle);
    return port;
}

using ordertest::Launches;

TEST(SameDriverOrder, OneLauncherPerQueueOfTheDriver) {
    TellvanePrinter first(L"Sd", "KV470");
    ASSERT_TRUE(first.queue->Ok());
    // A second queue of the same driver, and a queue of another driver.
    kv470emu::EmuQueue second(L"KV470 tv Sd2 " + std::to_wstring(GetCurrentProcessId()), L"KV470RYX.dll", first.driver);
    TellvanePrinter other(L"So", "KV470");
    ASSERT_TRUE(second.Ok() && other.queue->Ok());
    KvPeClearLaunches();
    KvPeAnswerLaunch(ProgramName().c_str(), 0);  // the launcher runs nothing here
    EXPECT_EQ(TV_EXPORT(PrTrelmSameDrvs)(first.driver.c_str(), L"KV470", L"menu"), 1);
    EXPECT_EQ(KvPeLaunchCount(), 0) << "\"menu\" in small letters starts nothing";
    EXPECT_EQ(TV_EXPORT(PrTrelmSameDrvs)(first.driver.c_str(), L"KV470", L"MENU"), 1);
    std::vector<std::wstring> lines;
    for (const KvPeLaunch& l : Launches()) {
        EXPECT_EQ(std::wstring(l.file).substr(std::wstring(l.file).rfind(L'\\') + 1), ProgramName());
        lines.push_back(l.parameters);
    }
    // Without the ordering key: plain ordering; the port after "/O" without a blank.
    auto expected = [&](const std::wstring& name, const wchar_t* port) {
        return L" /A /T \"MENU\" /P" + std::to_wstring(name.size()) + L" \"" + name + L"\" /O\"" + port + L"\" /D \"" +
               first.driver + L"\" /M \"KV470\"";
    };
    std::vector<std::wstring> want{expected(first.queue->Name(), PortOf(first.queue->Name()).c_str()),
                                   expected(second.Name(), PortOf(second.Name()).c_str())};
    std::sort(lines.begin(), lines.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lines, want);
    KvPeClearLaunches();
}

TEST(SameDriverOrder, TheOptionsOfOneQueue) {
    EXPECT_EQ(SameDriverOrderOptions(true, L"MENU", L"KV470 \"A\"", L"USB001", L"Drv", L"KV470"),
              L" /ASMRT /T \"MENU\" /P9 \"KV470 \"A\"\" /O\"USB001\" /D \"Drv\" /M \"KV470\"");
    EXPECT_EQ(SameDriverOrderOptions(false, L"MENU", L"P", L"LPT1:", L"D", L"M"),
              L" /A /T \"MENU\" /P1 \"P\" /O\"LPT1:\" /D \"D\" /M \"M\"");
}

// ---- Target keys ----------------------------------------------------------------------------

std::wstring ListEntry(const std::wstring& name) { return std::wstring(kLocalTargetList) + L"\\" + name; }

void MakeEntry(const std::wstring& name, const wchar_t* printer, DWORD timer) {
    CStmRegKey key(HKEY_CURRENT_USER, ListEntry(name).c_str(), true);
    if (printer != nullptr) key.SetString(L"Name", printer);
    key.SetDWORD(L"Timer", timer);
    key.SetDWORD(L"Setting", 3);
    key.SetDWORD(L"TrayIconEnable", 1);
}

TEST(TargetKeys, APrintersKeyIsFoundOrMadeAtTheFirstFreeNumber) {
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> before;  // key name, its printer
        const wchar_t* expected;                                         // the key used
        std::vector<const wchar_t*> absent;                              // keys that must not exist
    };
    const wchar_t* me = L"KV470 tk me";
    const std::vector<Case> cases{
        {"an empty list gives number 0", {}, L"P0000000000000000", {L"P0000000000000001"}},
        {"a gap after another printer's key is taken", {{L"P0000000000000000", L"KV470 tk other"}, {L"P0000000000000002", L"KV470 tk x"}},
         L"P0000000000000001", {L"P0000000000000003"}},
        // The printer's own key above a free number is used: no second key for one printer.
        {"the printer's key beyond a gap", {{L"P0000000000000000", L"KV470 tk other"}, {L"P0000000000000002", L"kv470 TK ME"}},
         L"P0000000000000002", {L"P0000000000000001"}},
        {"a key without a name is another's", {{L"P0000000000000000", nullptr}}, L"P0000000000000001", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_CURRENT_USER, kLocalTargetList);
        for (const auto& [key, printer] : c.before) MakeEntry(key, printer, 30);
        wchar_t path[kTargetPathChars] = {};
        const int n = CreateMonitoringReg(me, path, kTargetPathChars);
        const std::wstring want = ListEntry(c.expected);
        EXPECT_EQ(std::wstring(path), want);
        EXPECT_EQ(n, static_cast<int>(want.size()));
        CStmRegKey key(HKEY_CURRENT_USER, want.c_str(), false, KEY_READ);
        EXPECT_STREQ(key.GetString(L"Name", L"?").c_str(), me);
        EXPECT_EQ(key.GetDWORD(L"Setting", 99), 0u);
        EXPECT_EQ(key.GetDWORD(L"Timer", 99), 10u);
        // A key that was there keeps its other values.
        const bool existed = std::any_of(c.before.begin(), c.before.end(),
                                         [&](const auto& b) { return std::wcscmp(b.first, c.expected) == 0; });
        EXPECT_EQ(key.GetDWORD(L"TrayIconEnable", 99), existed ? 1u : 99u);
        for (const wchar_t* gone : c.absent) {
            CStmRegKey other(HKEY_CURRENT_USER, ListEntry(gone).c_str(), false, KEY_READ);
            EXPECT_FALSE(other.IsOpen()) << "a key was made for nothing: " << std::string(gone, gone + wcslen(gone));
        }
    }
    // A path that does not fit the buffer, and no printer name, are failures.
    wchar_t small[20] = {};
    EXPECT_EQ(CreateMonitoringReg(me, small, 20), -1);
    EXPECT_EQ(CreateMonitoringReg(L"", small, 20), -1);
    RegDeleteTreeW(HKEY_CURRENT_USER, kLocalTargetList);
}

// ---- Tray-icon start-up ----------------------------------------------------------------------

constexpr wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring RunningProgram() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    return program;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The driver key's lines: this program as the driver's launcher (or another), the stand-in as
// its tray program.
std::string TrayDriverLines(const std::wstring& launcher) {
    return "REGENTER = DRV, \"DepExe\", \"" + Narrow(launcher) + "\"\r\n" +
           "REGENTER = DRV, \"TrayIconExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n";
}

const std::string kTrayProfile = "TrayIconEnable=1\r\nTrayIconSelected=2\r\nSoundNotifyEnable=1\r\n";

std::wstring RunValueOf(const std::wstring& printer, std::wstring* name = nullptr) {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(printer.c_str(), false, path, MAX_PATH) != 0) return L"<no target key>";
    const std::wstring value = std::wstring(path).substr(std::wstring(L"Software\\Norda\\Ulvex\\STMData\\").size());
    if (name != nullptr) *name = value;
    CStmRegKey run(HKEY_CURRENT_USER, kRunKey, false, KEY_READ | KEY_WOW64_64KEY);
    return run.GetString(value.c_str(), L"<none>").c_str();
}

// The parameter file a launch names after "/FU", as its bytes.
std::string ParamFileOf(const KvPeLaunch& launch) {
    std::wstring options = launch.parameters;
    const size_t open = options.find(L"/FU \"");
    if (open == std::wstring::npos) return "<no /FU>";
    const std::wstring file = options.substr(open + 5, options.size() - open - 6);
    std::ifstream in(file.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DeleteFileW(file.c_str());
    return bytes;
}

std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes + std::string(2, '\0');
}

std::wstring ExpectedParams(const std::wstring& printer, bool trayOff) {
    return L"/P" + std::to_wstring(printer.size()) + L" \"" + printer + L"\"\n/M5 \"KV470\"\n" + (trayOff ? L"/R\n" : L"") +
           L"/I\n";
}

// PrIconInstall on a thread of its own while this thread moves the stepped clock: `rounds`
// waits of 1000 ms (each printer without an ordering key waits three).
struct IconInstall {
    IconInstall(const std::wstring& printer, const std::wstring& driver, const std::wstring& model)
        : worker([=] {
              result = TV_EXPORT(PrIconInstall)(printer.c_str(), driver.c_str(), model.c_str());
              done = true;
          }) {}
    ~IconInstall() {
        if (worker.joinable()) worker.join();
    }
    // Lets one printer's wait pass; false when nothing waited.
    bool PassOneWait(int* launchesBeforeTheEnd) {
        if (KvPeClockWaitSleepers(1, 20000) != 0) return false;
        for (int round = 0; round < 3; ++round) {
            if (round == 2 && launchesBeforeTheEnd != nullptr) *launchesBeforeTheEnd = KvPeLaunchCount();
            if (KvPeClockAdvance(1000) != 0) return false;
        }
        return true;
    }
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    std::thread worker;
};

TEST(TrayIconStartup, EveryQueueOfTheDriverGetsItsEntryAndTrayProgram) {
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    TellvanePrinter first(L"Ti", "KV470", kTrayProfile, TrayDriverLines(RunningProgram()));
    ASSERT_TRUE(first.queue->Ok());
    kv470emu::EmuQueue second(L"KV470 tv Ti2 " + pid, L"KV470RYX.dll", first.driver);
    TellvanePrinter foreign(L"Tf", "KV470", kTrayProfile, TrayDriverLines(L"C:\\Other\\Marlisk.exe"));
    ASSERT_TRUE(second.Ok() && foreign.queue->Ok());
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvStartup.exe", first.Folder()));
    const std::wstring tray = first.Folder() + L"\\KvStartup.exe";
    // The second queue has its key already, with the tray icon off; the first has none.
    wchar_t secondKey[MAX_PATH] = {};
    ASSERT_EQ(AddTargetPrnKey(second.Name().c_str(), false, secondKey, MAX_PATH), 0);
    CStmRegKey(HKEY_CURRENT_USER, secondKey, false, KEY_ALL_ACCESS).SetDWORD(L"TrayIconEnable", 0);
    KvPeClearLaunches();
    KvPeAnswerLaunch(L"KvStartup.exe", 0);
    ASSERT_EQ(KvPeClockStep(1000000), 0);
    {
        IconInstall install(L"", first.driver, L"KV470");
        int before = -1;
        ASSERT_TRUE(install.PassOneWait(&before));
        EXPECT_EQ(before, 0) << "the tray program starts only after the wait for the ordering key";
        ASSERT_TRUE(install.PassOneWait(nullptr));
        install.worker.join();
        EXPECT_EQ(install.result, 1);
    }
    EXPECT_EQ(KvPeClockNow(), 1000000u + 6000u) << "three rounds of 1000 ms for each of the two queues";
    // The first queue's key was made with the model's defaults.
    wchar_t firstKey[MAX_PATH] = {};
    ASSERT_EQ(GetTargetPrnKey(first.Name(), false, firstKey, MAX_PATH), 0);
    CStmRegKey made(HKEY_CURRENT_USER, firstKey, false, KEY_READ);
    EXPECT_EQ(made.GetDWORD(L"TrayIconEnable", 99), 1u);
    EXPECT_EQ(made.GetDWORD(L"TrayIconSelected", 99), 2u);
    EXPECT_EQ(made.GetDWORD(L"Timer", 99), 10u);
    // Start-up entries: the tray program quoted, the key text, the model.
    for (const std::wstring& printer : {first.queue->Name(), second.Name()}) {
        std::wstring name;
        const std::wstring value = RunValueOf(printer, &name);
        EXPECT_EQ(value, L"\"" + tray + L"\" /QYT \"" + name + L"\" /M \"KV470\"");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
    }
    EXPECT_EQ(RunValueOf(foreign.queue->Name()), L"<no target key>");
    // One tray program per queue, in the spooler's order, each with its parameter file.
    const std::vector<KvPeLaunch> launches = Launches();
    ASSERT_EQ(launches.size(), 2u);
    std::vector<std::string> files, want{Utf16Bytes(ExpectedParams(first.queue->Name(), false)),
                                         Utf16Bytes(ExpectedParams(second.Name(), true))};
    for (const KvPeLaunch& l : launches) {
        EXPECT_EQ(std::wstring(l.file), tray);
        files.push_back(ParamFileOf(l));
    }
    std::sort(files.begin(), files.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(files, want);
    KvPeClockReal();
    KvPeClearLaunches();
}

TEST(TrayIconStartup, ANamedPrinterAloneAndNoneOfAnotherLauncher) {
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    TellvanePrinter mine(L"Tn", "KV470", kTrayProfile, TrayDriverLines(RunningProgram()));
    kv470emu::EmuQueue sibling(L"KV470 tv Tn2 " + pid, L"KV470RYX.dll", mine.driver);
    TellvanePrinter foreign(L"Tg", "KV470", kTrayProfile, TrayDriverLines(L"C:\\Other\\Marlisk.exe"));
    ASSERT_TRUE(mine.queue->Ok() && sibling.Ok() && foreign.queue->Ok());
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvStartup.exe", mine.Folder()));
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvStartup.exe", foreign.Folder()));
    for (const std::wstring* printer : {&mine.queue->Name(), &sibling.Name()}) {
        wchar_t key[MAX_PATH] = {};
        ASSERT_EQ(AddTargetPrnKey(printer->c_str(), false, key, MAX_PATH), 0);
        CStmRegKey(HKEY_CURRENT_USER, key, false, KEY_ALL_ACCESS).SetDWORD(L"TrayIconEnable", 1);
    }
    // The driver's ordering key is there: no wait (the clock would hold a waiting call).
    const std::wstring ordering = L"software\\Norda\\" + mine.driver + L" IO_URL";
    CStmRegKey(HKEY_LOCAL_MACHINE, ordering.c_str(), true);
    KvPeClearLaunches();
    KvPeAnswerLaunch(L"KvStartup.exe", 0);
    ASSERT_EQ(KvPeClockStep(5000), 0);
    struct Case {
        const char* what;
        std::wstring printer, driver, model;
        std::vector<std::wstring> started;  // the printers whose tray program starts
    };
    const std::vector<Case> cases{
        // Cut at the first comma and its blank, then looked up as a queue; the model from the driver key.
        {"a friendly name", mine.queue->Name() + L" ,USB001,x", mine.driver, L"", {mine.queue->Name()}},
        {"the name in other letters", sibling.Name().substr(0, 6) + L"TV" + sibling.Name().substr(8), mine.driver, L"KV470",
         {sibling.Name()}},
        {"no printer name needs a model id", L"", mine.driver, L"", {}},
        {"another launcher's printer, also by name", foreign.queue->Name(), foreign.driver, L"KV470", {}},
        {"a printer of another driver", foreign.queue->Name(), mine.driver, L"KV470", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvPeClearLaunches();
        KvPeAnswerLaunch(L"KvStartup.exe", 0);
        EXPECT_EQ(TV_EXPORT(PrIconInstall)(c.printer.c_str(), c.driver.c_str(), c.model.c_str()), 1);
        std::vector<std::string> got, want;
        for (const KvPeLaunch& l : Launches()) got.push_back(ParamFileOf(l));
        for (const std::wstring& p : c.started) want.push_back(Utf16Bytes(ExpectedParams(p, false)));
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(KvPeClockNow(), 5000u);
    EXPECT_EQ(RunValueOf(foreign.queue->Name()), L"<no target key>");
    for (const std::wstring* printer : {&mine.queue->Name(), &sibling.Name()}) {
        std::wstring name;
        RunValueOf(*printer, &name);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
    }
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ordering.c_str());
    KvPeClockReal();
    KvPeClearLaunches();
}

}  // namespace
