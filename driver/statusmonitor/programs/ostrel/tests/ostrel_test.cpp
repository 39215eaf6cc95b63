// Ostrel.exe (Ostrel32.exe) run as a process, as a driver's installer starts it: the install
// of a driver's status-monitor environment from its INF (read back in both registry views), the
// result record of each failure, a second instance, the uninstall of the driver's keys and its
// printers' target keys, the program's manifest, and the start-up module started as the user
// logged on at the console (the sessions, users and processes of the emulated platform).
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"

#include "kv470_environment.h"

#include "layers/driverinstall/module_names.h"
#include "layers/platformemu/platformemu_control.h"

#include "platform/handles.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kv::layers::modules::kOstrel;
const wchar_t kResultKey[] = L"Software\\Norda\\Ulvex\\SDKResult";

std::wstring Pid() { return std::to_wstring(GetCurrentProcessId()); }

// Starts the program and pumps this thread's messages until it ends (the launcher it starts
// may close this thread's windows).
DWORD RunOstrel(const std::wstring& options) {
    std::wstring line = L"\"" + stmtest::ProgramFolder() + kOstrel + L"\" " + options;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFFFFFF;
    kv::platform::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    for (int turn = 0; turn < 2400; ++turn) {  // the program's end
        if (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DWORD code = 259;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
}

// Starts the program on the emulated platform's free clock with its window timers held (they
// fire only when the test posts their WM_TIMER).
kv::platform::UniqueHandle StartHeld(std::wstring line, const std::wstring& control, DWORD* pid) {
    std::wstring block;
    wchar_t* env = GetEnvironmentStringsW();
    for (const wchar_t* p = env; *p != 0; p += wcslen(p) + 1) block += std::wstring(p) + L'\0';
    FreeEnvironmentStringsW(env);
    block += L"KVPLATFORMEMU_DIR=" + control + L'\0' + L"KVPLATFORMEMU_CLOCK=free" + L'\0' + L"KVPLATFORMEMU_TIMERS=held" + L'\0' +
             L'\0';
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, &block[0], nullptr, &si, &pi))
        return kv::platform::UniqueHandle();
    CloseHandle(pi.hThread);
    *pid = pi.dwProcessId;
    return kv::platform::UniqueHandle(pi.hProcess);
}

// The program's hidden window (a guard only: it comes at the start).
HWND WindowOf(DWORD pid, HANDLE process) {
    for (int look = 0; look < 600; ++look) {
        for (HWND w = FindWindowW(L"InstallExeClass", nullptr); w != nullptr; w = FindWindowExW(nullptr, w, L"InstallExeClass", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid) return w;
        }
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The folder of the shared service programs, <Common Files>\Norda\Ulvex; empty when the system
// names no common-files folder.
std::wstring SharedServicesFolder() {
    wchar_t common[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, 0, common))) return L"";
    return std::wstring(common) + L"\\Norda\\Ulvex";
}

// The same folder, made when missing (as an earlier install leaves it).
std::wstring MadeSharedServicesFolder() {
    const std::wstring folder = SharedServicesFolder();
    if (folder.empty()) return folder;
    CreateDirectoryW(folder.substr(0, folder.find_last_of(L'\\')).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// A process of that program file name runs.
bool Running(const std::wstring& exe) {
    const kv::platform::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        if (_wcsicmp(entry.szExeFile, exe.c_str()) == 0) return true;
    return false;
}

// A value of HKLM in a view (0: 64-bit, 1: 32-bit, 2: this build's own); "(none)" when missing;
// DWORDs as "#n".
std::wstring Value(const std::wstring& key, const wchar_t* name, int view) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | (view == 0 ? KEY_WOW64_64KEY : view == 1 ? KEY_WOW64_32KEY : 0), &raw) !=
        ERROR_SUCCESS)
        return L"(no key)";
    kv::platform::UniqueHKey owner(raw);
    BYTE data[1024] = {};
    DWORD type = 0, size = sizeof data - 2;
    if (RegQueryValueExW(raw, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return L"(none)";
    if (type == REG_DWORD) return L"#" + std::to_wstring(*reinterpret_cast<DWORD*>(data));
    return reinterpret_cast<wchar_t*>(data);
}

std::wstring Result() {
    // The program writes its record in its own view, as its starter of the same build reads it.
    return Value(kResultKey, L"ErrorCode1", 2) + L"/" + Value(kResultKey, L"ErrorCode2", 2);
}

void SetMarkerResult() {
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kResultKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    const DWORD marker = 77;
    RegSetValueExW(raw, L"ErrorCode1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&marker), sizeof marker);
    RegSetValueExW(raw, L"ErrorCode2", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&marker), sizeof marker);
    RegCloseKey(raw);
}

void DeleteTree(const std::wstring& parent, const std::wstring& child) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_ALL_ACCESS | view, &raw) != ERROR_SUCCESS) continue;
        RegDeleteTreeW(raw, child.c_str());
        RegDeleteKeyExW(raw, child.c_str(), view, 0);
        RegCloseKey(raw);
    }
}

constexpr const wchar_t* kLauncher = kv::layers::modules::kMarlisk;

class Ostrel : public ::testing::Test {
protected:
    void SetUp() override {
        driver = L"KV470 Os " + Pid();
        keep = L"KV470 Os keep " + Pid();
        const std::wstring vif = stmtest::DriverFolder() + L"\\KV470OS_" + Pid() + L".VIF";
        stmtest::Write(vif, "[User Mode Printer Driver Information]\r\nModelNameI=KV470OS\r\n");
        ASSERT_TRUE(stmtest::InstallDriver(driver, vif));
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        inf = std::wstring(temp) + L"ostrel_" + Pid() + L".inf";
        extra = L"OsTest" + Pid();
    }
    void TearDown() override {
        DeleteFileW(inf.c_str());
        DeleteTree(L"Software\\Norda\\Ulvex\\Driver", driver);
        DeleteTree(L"Software\\Norda\\Ulvex\\Driver", keep);
        DeleteTree(L"Software\\Norda", extra);
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            HKEY raw = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RyxPrinter4\\InstalledENSAgentModels", 0,
                              KEY_ALL_ACCESS | view, &raw) == ERROR_SUCCESS) {
                RegDeleteValueW(raw, driver.c_str());
                RegCloseKey(raw);
            }
        }
    }
    std::string Inf(const std::string& install, bool registryBase = true) const {
        return "[Install]\r\n" + install + "[KV470OS]\r\nRegistryBaseSTM=" + (registryBase ? "1" : "0") + "\r\n";
    }
    std::string DriverLine() const { return "DRVNAME=\"" + stmtest::Narrow(driver) + "\"\r\nModelID=KV470OS\r\n"; }
    std::string DriverKeyPath() const { return "HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + stmtest::Narrow(driver); }
    std::wstring DriverKey() const { return std::wstring(kStmDriverKeyPrefixForTests) + driver; }
    // Another driver's key stands beside the driver's (the status-monitor tree is kept at
    // uninstall), and the driver is installed with the launcher as its status-window program.
    void InstallWithTheLauncher() {
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kStmDriverKeyPrefixForTests) + keep).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(raw);
        const std::string launcher = stmtest::Narrow(stmtest::ProgramFolder() + kLauncher);
        stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\"\r\n" +
                                "REGENTER = REG0, \"StatusWindowExe\", \"" + launcher + "\"\r\n"));
        ASSERT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
    }
    static constexpr const wchar_t* kStmDriverKeyPrefixForTests = L"Software\\Norda\\Ulvex\\Driver\\";
    std::wstring driver, keep, inf, extra;
};

TEST_F(Ostrel, InstallWritesTheTemplateAndTheDriverKeyInBothViews) {
    const std::string extraPath = "HKEY_LOCAL_MACHINE\\Software\\Norda\\" + stmtest::Narrow(extra);
    stmtest::Write(inf, Inf(DriverLine() +
                            "LANGUAGEMON3=\"KvLm.dll\",\"KV470 Language Monitor\"\r\n"
                            "REGPATH = REG0, \"" + DriverKeyPath() + "\", ALL\r\n"
                            "REGENTER = REG0, \"InstallPath\", DRIVERDIR\r\n"
                            "REGENTER = REG0, \"Server\", DRIVERDIR+\"\\TellvaneSrv.exe\"\r\n"
                            "REGENTER = REG0, \"Timer\", 0x10\r\n"
                            "REGENTER = REG0, \"Count\", 42abc\r\n"
                            "REGENTER = REG0, \"Only64\", 1, WIN2KLATER, BUILD64\r\n"
                            "REGENTER = REG0, \"Only32\", 1, ALL, BUILD32\r\n"
                            "REGENTER = REG0, \"Never\", 1, BUILD64\r\n"
                            "REGENTER = REG0, \"Nine\", 1, WIN9X\r\n"
                            "REGPATH = REG1, \"" + extraPath + "\"\r\n"
                            "REGPATH = REG1, \"" + extraPath + "Second\"\r\n"
                            "REGENTER = REG1, Default, \"v\"\r\n"));
    SetMarkerResult();
    EXPECT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
    EXPECT_EQ(Result(), L"#0/#0");
    const std::wstring folder = stmtest::DriverFolder();
    for (int view : {0, 1}) {
        const std::wstring in = view == 0 ? L" (64-bit view)" : L" (32-bit view)";
        EXPECT_EQ(Value(DriverKey(), L"InstallPath", view), folder) << in;
        EXPECT_EQ(Value(DriverKey(), L"Server", view), folder + L"\\TellvaneSrv.exe") << in;
        EXPECT_EQ(Value(DriverKey(), L"Timer", view), L"#0") << in;
        EXPECT_EQ(Value(DriverKey(), L"Count", view), L"#42") << in;
        EXPECT_EQ(Value(DriverKey(), L"Only64", view), L"#1") << in << ": a 64-bit system takes BUILD64 entries in both";
        EXPECT_EQ(Value(DriverKey(), L"Only32", view), L"(none)") << in;
        EXPECT_EQ(Value(DriverKey(), L"Never", view), L"(none)") << in;
        EXPECT_EQ(Value(DriverKey(), L"Nine", view), L"(none)") << in;
        EXPECT_EQ(Value(DriverKey(), L"LanguageMon", view), L"KV470 Language Monitor") << in;
        EXPECT_EQ(Value(DriverKey(), L"LanguageMonDll", view), L"KvLm.dll") << in;
        EXPECT_EQ(Value(L"Software\\Norda\\" + extra, L"", view), L"v") << in << ": the first REGPATH of a slot wins";
        EXPECT_EQ(Value(L"Software\\Norda\\" + extra + L"Second", L"", view), L"(no key)") << in;
        EXPECT_EQ(Value(L"Software\\Norda\\RyxPrinter4\\InstalledENSAgentModels", driver.c_str(), view), L"") << in;
    }
    DeleteTree(L"Software\\Norda", extra + L"Second");
}

TEST_F(Ostrel, WithoutTheRegistryBaseOnlyAnEmptyDriverKeyIsMade) {
    stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\"\r\nREGENTER = REG0, \"X\", 1\r\n", false));
    EXPECT_EQ(RunOstrel(L"/IU:" + inf), 0u);
    EXPECT_EQ(Result(), L"#0/#0");
    for (int view : {0, 1}) {
        EXPECT_EQ(Value(DriverKey(), L"X", view), L"(none)");
        EXPECT_NE(Value(DriverKey(), L"X", view), L"(no key)");
    }
}

TEST_F(Ostrel, EachFailureLeavesItsResultRecord) {
    struct Case {
        const char* what;
        std::string inf;  // empty: no file
        std::wstring expected;
    } cases[] = {
        {"no INF", "", L"#6/#1"},
        {"no DRVNAME", Inf("ModelID=KV470OS\r\n"), L"#6/#3"},
        {"a driver that is not installed", Inf("DRVNAME=\"KV470 Os missing driver\"\r\n"), L"#5/#1"},
        {"a REGENTER without its REGPATH", Inf(DriverLine() + "REGENTER = REG3, \"X\", 1\r\n"), L"#3/#35"},
        {"a key path without a known root", Inf(DriverLine() + "REGPATH = REG0, \"HKLM\\Software\\Norda\"\r\n"), L"#6/#7"},
    };
    for (const Case& c : cases) {
        DeleteFileW(inf.c_str());
        if (!c.inf.empty()) stmtest::Write(inf, c.inf);
        SetMarkerResult();
        EXPECT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u) << c.what;
        EXPECT_EQ(Result(), c.expected) << c.what;
    }
}

TEST_F(Ostrel, ASecondInstanceIsRefusedAndWritesNothing) {
    stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\"\r\nREGENTER = REG0, \"X\", 1\r\n"));
    kv::platform::UniqueHandle running(CreateMutexW(nullptr, TRUE, L"Norda Pevrill Environment Check"));
    ASSERT_TRUE(running);
    SetMarkerResult();
    EXPECT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
    EXPECT_EQ(Result(), L"#77/#77") << "9 / 1 writes no record";
    EXPECT_EQ(Value(DriverKey(), L"X", 0), L"(no key)");
    ReleaseMutex(running.get());
}

TEST_F(Ostrel, UninstallRemovesTheDriverKeyAndItsPrintersTargetKeys) {
    // Another driver stays installed: the status-monitor tree is kept.
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kStmDriverKeyPrefixForTests) + keep).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(raw);
    stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\", ALL\r\n" +
                            "REGENTER = REG0, \"ModelID\", \"KV470OS\"\r\n"));
    ASSERT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
    ASSERT_EQ(Value(DriverKey(), L"ModelID", 0), L"KV470OS");
    // A printer of the driver with its target key and tray entry, and another printer's key.
    kv470emu::EmuQueue queue(L"KV470 os q " + Pid(), L"KV470RYX.dll", driver);
    ASSERT_TRUE(queue.Ok());
    const std::wstring list = L"Software\\Norda\\Ulvex\\STMData\\QYLTarget";
    const std::wstring mine = list + L"\\ostrel_mine_" + Pid(), other = list + L"\\ostrel_other_" + Pid();
    for (auto [key, name] : {std::pair<std::wstring, std::wstring>{mine, queue.Name()}, {other, L"Another printer " + Pid()}}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExW(k, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                       static_cast<DWORD>((name.size() + 1) * 2));
        RegCloseKey(k);
    }
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &run, nullptr),
              ERROR_SUCCESS);
    const std::wstring entry = L"\"C:\\x\\Quenby.exe\"";
    RegSetValueExW(run, queue.Name().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.c_str()),
                   static_cast<DWORD>((entry.size() + 1) * 2));
    SetMarkerResult();
    EXPECT_EQ(RunOstrel(L"/RU:" + std::to_wstring(driver.size()) + L" \"" + driver + L"\""), 0u);
    // No launcher is named: 3 / 22, and the record is written.
    EXPECT_EQ(Result(), L"#3/#22");
    for (int view : {0, 1}) EXPECT_EQ(Value(DriverKey(), L"ModelID", view), L"(no key)");
    EXPECT_NE(Value(std::wstring(kStmDriverKeyPrefixForTests) + keep, L"x", 0), L"(no key)");
    HKEY k = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, mine.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS) << "the printer's target key goes";
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, other.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS) << "another printer's stays";
    if (k != nullptr) RegCloseKey(k);
    DWORD size = 0;
    EXPECT_NE(RegQueryValueExW(run, queue.Name().c_str(), nullptr, nullptr, nullptr, &size), ERROR_SUCCESS)
        << "its tray entry goes";
    RegCloseKey(run);
    RegDeleteKeyW(HKEY_CURRENT_USER, other.c_str());
}

TEST_F(Ostrel, TheTrayIconSwitchRecordsAndStartsTheStartUpModuleForThePrinter) {
    const std::wstring folder = stmtest::DriverFolder();
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvStartup.exe", folder));
    const std::wstring log = folder + L"\\KvStartup.log";
    DeleteFileW(log.c_str());
    stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\"\r\n" +
                            "REGENTER = REG0, \"ModelID\", \"KV470OS\"\r\n"
                            "KickModule01 = DRIVERDIR+\"\\KvStartup.exe\", \"/S\", \"\", \"/X\"\r\n"));
    const std::wstring printer = L"KV470 os tray " + Pid();
    EXPECT_EQ(RunOstrel(L"/IU:\"" + inf + L"\" /P:\"" + printer + L",winspool\" /T ION"), 0u);
    EXPECT_EQ(Result(), L"#0/#0");
    const std::wstring module = DriverKey() + L"\\KickModule01";
    EXPECT_EQ(Value(module, L"ExePath", 0), folder + L"\\KvStartup.exe");
    EXPECT_EQ(Value(module, L"Install", 0), L"/S");
    EXPECT_EQ(Value(module, L"StartUp", 0), L" ");
    EXPECT_EQ(Value(module, L"UnInstall", 1), L"/X");
    // The module runs on its own: its record appears when it has read its file.
    std::string line;
    for (int turn = 0; turn < 600 && line.empty(); ++turn) {
        std::ifstream in(log.c_str(), std::ios::binary);
        std::getline(in, line);
        if (line.empty()) Sleep(50);
    }
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    EXPECT_EQ(line.substr(tab + 1), "/S /P \"" + stmtest::Narrow(printer) + "\"");
    const size_t open = line.find("/FU \""), close = line.find('"', open + 5);
    ASSERT_NE(close, std::string::npos);
    const std::string file = line.substr(open + 5, close - open - 5);
    EXPECT_NE(file.find("\\Norda\\Ulvex\\KVS"), std::string::npos) << file;
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "the module deleted its file";
    DeleteFileW(log.c_str());
}

TEST_F(Ostrel, TheServiceProgramIsCopiedWhenTheDriverBringsANewerOne) {
    const std::wstring file = L"KvStmSrv_" + Pid() + L".exe";
    const std::wstring source = stmtest::DriverFolder() + L"\\" + file;
    ASSERT_TRUE(CopyFileW((stmtest::ProgramFolder() + L"KvStartup.exe").c_str(), source.c_str(), FALSE));
    const std::wstring services = SharedServicesFolder();
    ASSERT_FALSE(services.empty());
    const std::wstring copy = services + L"\\" + file;
    DeleteFileW(copy.c_str());
    stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\"\r\n" +
                            "REGENTER = REG0, \"STMSRV_NAME\", \"" + stmtest::Narrow(file) + "\"\r\n" +
                            "REGENTER = REG0, \"STMSRV_INTERNALNAME\", \"KvStmSrv" + stmtest::Narrow(Pid()) + "\"\r\n"));
    ASSERT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
    ASSERT_NE(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES) << "the first install copies the program";
    auto stamp = [](const std::wstring& path, LONGLONG offset) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME t{};
        GetSystemTimeAsFileTime(&t);
        ULARGE_INTEGER u{};
        u.LowPart = t.dwLowDateTime;
        u.HighPart = t.dwHighDateTime;
        u.QuadPart += offset;
        t.dwLowDateTime = u.LowPart;
        t.dwHighDateTime = u.HighPart;
        SetFileTime(h, nullptr, nullptr, &t);
        CloseHandle(h);
    };
    auto size = [](const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA d{};
        GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d);
        return d.nFileSizeLow;
    };
    const DWORD original = size(copy);
    stmtest::Write(copy, "a copy as new as the source");
    stamp(copy, 0);
    stamp(source, -10000000LL * 60);  // a minute older
    ASSERT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
    EXPECT_NE(size(copy), original) << "a copy as new as the driver's stays";
    stamp(source, 10000000LL * 3600);  // an hour newer
    ASSERT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
    EXPECT_EQ(size(copy), original) << "a newer program replaces the copy";
    EXPECT_EQ(Result(), L"#0/#0");
    DeleteFileW(copy.c_str());
    DeleteFileW(source.c_str());
}

TEST_F(Ostrel, UninstallHasTheLauncherCloseTheMonitorsAndRestartTheTrayIcons) {
    ASSERT_NO_FATAL_FAILURE(InstallWithTheLauncher());
    ASSERT_EQ(Value(DriverKey(), L"StatusWindowExe", 2), stmtest::ProgramFolder() + kLauncher);
    // A print-time monitor's window (of this test): the launcher's "/U" closes it.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kStmMonitorWindowClass;
    RegisterClassW(&wc);
    HWND monitor = CreateWindowW(kStmMonitorWindowClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(monitor, nullptr);
    SetMarkerResult();
    EXPECT_EQ(RunOstrel(L"/RU:\"" + driver + L"\""), 0u);
    EXPECT_FALSE(IsWindow(monitor)) << "the launcher's \"/U\" closed the monitor";
    EXPECT_EQ(Result(), L"#0/#0") << "both launcher starts succeeded";
    for (int view : {0, 1}) EXPECT_EQ(Value(DriverKey(), L"StatusWindowExe", view), L"(no key)");
    if (IsWindow(monitor)) DestroyWindow(monitor);
}

TEST_F(Ostrel, AServiceProgramAnotherDriverNamesIsNotStopped) {
    // Both drivers' data files name the same service program through their templates.
    const std::wstring folder = stmtest::DriverFolder();
    const std::wstring file = L"KvStmSrvShared_" + Pid() + L".exe";
    auto templated = [&](const std::wstring& name, const std::wstring& base) {
        const std::wstring vif = folder + L"\\" + base + L".VIF";
        stmtest::Write(vif, "[User Mode Printer Driver Information]\r\nSADatI=" + stmtest::Narrow(base) + ".DAT\r\n");
        stmtest::Write(folder + L"\\" + base + L".DAT",
                       "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" +
                           stmtest::Narrow(name) + "\"\r\nREGENTER = DRV, \"STMSRV_NAME\", \"" + stmtest::Narrow(file) + "\"\r\n");
        return vif;
    };
    const std::wstring mine = templated(driver, L"KV470OSA_" + Pid());
    const std::wstring other = L"KV470 Os other " + Pid();
    ASSERT_TRUE(stmtest::InstallDriver(other, templated(other, L"KV470OSB_" + Pid())));
    const std::wstring services = MadeSharedServicesFolder();
    ASSERT_FALSE(services.empty());
    const std::wstring service = services + L"\\" + file;
    ASSERT_TRUE(CopyFileW((stmtest::ProgramFolder() + L"KvStartup.exe").c_str(), service.c_str(), FALSE));
    const std::wstring log = services + L"\\KvStartup.log";
    DeleteFileW(log.c_str());
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kStmDriverKeyPrefixForTests) + keep).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(raw);
    SetMarkerResult();
    EXPECT_EQ(RunOstrel(L"/RU:\"" + driver + L"\" /V:\"" + mine + L"\""), 0u);
    EXPECT_EQ(GetFileAttributesW(log.c_str()), INVALID_FILE_ATTRIBUTES) << "the shared program was not told to stop";
    EXPECT_NE(GetFileAttributesW(service.c_str()), INVALID_FILE_ATTRIBUTES) << "and its file stays";
    DeleteFileW(service.c_str());
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(other.c_str()));
}

// The service program's stop at uninstall: it is told "/R", then its file is deleted at the
// third turn of the one-second timer, and a file that cannot be deleted is tried again three
// turns later, five times in all (3 to 15 s), before the result record says which program's file
// stayed. The program runs on the emulated platform's free clock with its window timers held:
// the test gives the timer its turns one at a time.
TEST_F(Ostrel, TheStoppedServiceProgramsFileIsDeletedAtTheThirdTurnAndTriedFiveTimes) {
    const std::wstring folder = stmtest::DriverFolder();
    const std::wstring services = MadeSharedServicesFolder();
    ASSERT_FALSE(services.empty());
    const std::wstring log = services + L"\\KvStartup.log";
    const std::wstring control = stmtest::MakeControlFolder(L"ostrel_stop");
    struct Case {
        const char* value;       // the template's value naming the program
        bool held;               // the test holds the file open (it cannot be deleted)
        int turns;               // timer turns until the program ends
        const wchar_t* result;
    } cases[] = {
        {"STMSRV_NAME", false, 3, L"#0/#0"},
        {"STMSRV_NAME", true, 15, L"#4/#8"},
        {"STMSRV_RYXNAME", true, 15, L"#4/#14"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.held ? " held open" : ""));
        const std::wstring base = L"KV470OSS" + std::to_wstring(n) + L"_" + Pid();
        const std::wstring file = L"KvStmStop" + std::to_wstring(n++) + L"_" + Pid() + L".exe";
        const std::wstring vif = folder + L"\\" + base + L".VIF", dat = folder + L"\\" + base + L".DAT";
        stmtest::Write(vif, "[User Mode Printer Driver Information]\r\nSADatI=" + stmtest::Narrow(base) + ".DAT\r\n");
        stmtest::Write(dat, "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" +
                                stmtest::Narrow(driver) + "\"\r\nREGENTER = DRV, \"" + c.value + "\", \"" + stmtest::Narrow(file) +
                                "\"\r\nREGENTER = DRV, \"ModelID\", \"KV470OS\"\r\nREGENTER = DRV, \"StatusWindowExe\", \"" +
                                stmtest::Narrow(stmtest::ProgramFolder() + kLauncher) + "\"\r\n");
        const std::wstring service = services + L"\\" + file;
        ASSERT_TRUE(CopyFileW((stmtest::ProgramFolder() + L"KvStartup.exe").c_str(), service.c_str(), FALSE));
        DeleteFileW(log.c_str());
        SetMarkerResult();
        DWORD pid = 0;
        const kv::platform::UniqueHandle process =
            StartHeld(L"\"" + stmtest::ProgramFolder() + kOstrel + L"\" /RU:\"" + driver + L"\" /V:\"" + vif + L"\"", control, &pid);
        ASSERT_TRUE(process);
        // A program left waiting by a failed check would hold the set-up program's single
        // instance for the tests after this one.
        struct Ender {
            HANDLE process;
            ~Ender() {
                if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) TerminateProcess(process, 1);
            }
        } ender{process.get()};
        const HWND window = WindowOf(pid, process.get());
        ASSERT_NE(window, nullptr);
        // The program was told to stop, and has ended, before its file is held or its turns come.
        for (int look = 0; look < 600 && (!Exists(log) || Running(file)); ++look) Sleep(50);
        ASSERT_TRUE(Exists(log)) << "the service program was started with \"/R\"";
        kv::platform::UniqueHandle holder;
        if (c.held)
            holder.reset(CreateFileW(service.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        // The record is written when the program closes; until then it holds the test's marker,
        // or nothing once the uninstall removed the status monitor's tree with it.
        auto closed = [] {
            const std::wstring r = Result();
            return r != L"#77/#77" && r != L"(no key)/(no key)";
        };
        int turns = 0;
        while (turns < 20 && !closed()) {
            EXPECT_TRUE(Exists(service)) << "turn " << turns;
            DWORD_PTR ignored = 0;
            ASSERT_TRUE(SendMessageTimeoutW(window, WM_TIMER, 1, 0, SMTO_ABORTIFHUNG, 30000, &ignored)) << "turn " << turns;
            ++turns;
        }
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(Result(), c.result);
        EXPECT_EQ(Exists(service), c.held);
        EXPECT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0) << "the program ends after its last turn";
        holder.reset();
        DeleteFileW(service.c_str());
        DeleteFileW(vif.c_str());
        DeleteFileW(dat.c_str());
    }
    DeleteFileW(log.c_str());
    RemoveDirectoryW(control.c_str());
}

// The KV470 driver's generated files as a driver package installs them: the driver data file's
// template gives the status monitor its values before any install, and the set-up program's
// install from the generated INF writes the driver key in both views with the values expanded
// (the driver's folder, numbers as DWORDs, the programs of a 64-bit system).
TEST(OstrelEnvironment, TheGeneratedInfAndDataFileInstallTheDriversEnvironment) {
    const std::wstring driver(kStmEnvironmentDriver, kStmEnvironmentDriver + std::strlen(kStmEnvironmentDriver));
    const std::wstring folder = stmtest::DriverFolder(), generated = stmtest::ProgramFolder() + L"stmenv\\";
    for (const wchar_t* file : {L"KV470STM.VIF", L"KV470STM.DAT", L"KV470STM.INI"})
        ASSERT_TRUE(CopyFileW((generated + file).c_str(), (folder + L"\\" + file).c_str(), FALSE));
    ASSERT_TRUE(stmtest::InstallDriver(driver, folder + L"\\KV470STM.VIF"));
    const std::wstring key = L"Software\\Norda\\Ulvex\\Driver\\" + driver;
    DeleteTree(L"Software\\Norda\\Ulvex\\Driver", driver);
    EXPECT_EQ(GetRyxApiVersion(driver.c_str(), nullptr), 7u) << "read from the driver data file's template";
    SetMarkerResult();
    EXPECT_EQ(RunOstrel(L"/IU:\"" + generated + L"KV470STM.INF\""), 0u);
    EXPECT_EQ(Result(), L"#0/#0");
    const struct {
        const wchar_t* name;
        std::wstring value;
    } values[] = {
        {L"InstallPath", folder},
        {L"ModelID", L"KV470"},
        {L"RYXAPI32", L"KV470RYX.dll"},
        {L"RYXAPI_VERSION", L"#7"},
        {L"Profile", folder + L"\\KV470STM.INI"},
        {L"StatusWindowExe", folder + L"\\Marlisk.exe"},
        {L"TrayIconExe", folder + L"\\Quenby.exe"},
        {L"Timer", L"#10"},
    };
    for (int view : {0, 1})
        for (const auto& v : values)
            EXPECT_EQ(Value(key, v.name, view), v.value) << stmtest::Narrow(v.name) << " in view " << view;
    EXPECT_EQ(GetRyxApiVersion(driver.c_str(), nullptr), 7u) << "and from the installed driver key";
    DeleteTree(L"Software\\Norda\\Ulvex\\Driver", driver);
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver.c_str()));
    for (const wchar_t* file : {L"KV470STM.VIF", L"KV470STM.DAT", L"KV470STM.INI"}) DeleteFileW((folder + L"\\" + file).c_str());
}

TEST(OstrelProgram, TheManifestAsksForAdministratorRightsAndCommonControls6) {
    HMODULE image = LoadLibraryExW((stmtest::ProgramFolder() + kOstrel).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string manifest(text, SizeofResource(image, found));
    FreeLibrary(image);
    EXPECT_NE(manifest.find("requestedExecutionLevel level=\"requireAdministrator\""), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

}  // namespace

namespace {

// The sharing agent's stand-in beside the driver: its calls, read back from its file.
class OstrelAgent : public Ostrel {
protected:
    void SetUp() override {
        Ostrel::SetUp();
        folder = stmtest::DriverFolder();
        ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvSAgent.dll", folder));
        vif = folder + L"\\KV470OS_" + Pid() + L".VIF";
        stmtest::Write(vif, "[User Mode Printer Driver Information]\r\nModelNameI=KV470OS\r\n[CommonDrvInfo]\r\nRyxPShareDLL=KvSAgent.dll\r\n");
        DeleteFileW(Log().c_str());
        DeleteFileW(Ini().c_str());
    }
    void TearDown() override {
        DeleteFileW(Ini().c_str());
        Ostrel::TearDown();
    }
    std::wstring Log() const { return folder + L"\\KvSAgent.log"; }
    std::wstring Ini() const { return folder + L"\\KvSAgent.ini"; }
    std::string Calls() const {
        std::ifstream in(Log().c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::wstring AgentList(int view) const {
        return Value(L"Software\\Norda\\RyxPrinter4\\InstalledENSAgentModels", driver.c_str(), view);
    }
    void Install() {
        stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\", ALL\r\n" +
                                "REGENTER = REG0, \"ModelID\", \"KV470OS\"\r\n"));
        ASSERT_EQ(RunOstrel(L"/IU:\"" + inf + L"\""), 0u);
        for (int view : {0, 1}) ASSERT_EQ(AgentList(view), L"") << "the install lists the driver";
    }
    std::wstring Uninstall() const { return L"/RU:\"" + driver + L"\" /V:\"" + vif + L"\""; }
    std::wstring folder, vif;
};

TEST_F(OstrelAgent, TheAgentOptionsRunTheirOperationsForThePrinter) {
    kv470emu::EmuQueue queue(L"KV470 os ag " + Pid(), L"KV470RYX.dll", driver);
    ASSERT_TRUE(queue.Ok());
    const std::string p = stmtest::Narrow(queue.Name());
    const std::wstring names = L" /P:\"" + queue.Name() + L"\" /D:\"" + driver + L"\"";
    struct Case {
        std::wstring options;
        std::string calls;
    } cases[] = {
        {L"/SI" + names, "install:" + p + ";check:" + p + ";start:" + p + ";"},
        {L"/SU" + names, "uninstall:" + p + ";"},
        {L"/SS" + names, "install:" + p + ";check:" + p + ";start:" + p + ";firewall;"},
        {L"/SS /D:\"" + driver + L"\"", ""},  // without the printer nothing runs
    };
    for (const Case& c : cases) {
        DeleteFileW(Log().c_str());
        EXPECT_EQ(RunOstrel(c.options), 0u);
        EXPECT_EQ(Calls(), c.calls) << stmtest::Narrow(c.options);
    }
}

TEST_F(OstrelAgent, TheLastDriverUsingTheAgentRemovesItAtUninstall) {
    Install();
    WritePrivateProfileStringW(L"Results", L"UninstallSAgent", L"0", Ini().c_str());
    EXPECT_EQ(RunOstrel(Uninstall()), 0u);
    EXPECT_EQ(Calls(), "uninstall:" + stmtest::Narrow(driver) + ";") << "the control module is told the driver";
    for (int view : {0, 1})
        EXPECT_EQ(Value(L"Software\\Norda\\RyxPrinter4\\InstalledENSAgentModels", L"", view), L"(no key)") << "the agent list goes";
}

TEST_F(OstrelAgent, ARefusedRemovalFallsBackToTheAgentSetUpProgram) {
    Install();
    // The stand-in lies in a folder of this test's own: its record file beside it is then written
    // by this start alone, not also by a copy in the shared driver folder that another program
    // (a tray icon or monitor another test left running) starts there.
    const std::wstring own = stmtest::MakeControlFolder(L"ostrel_agent_setup");
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvStartup.exe", own));
    const std::wstring started = own + L"\\KvStartup.log";
    DeleteFileW(started.c_str());
    struct Cleanup {
        std::wstring folder;
        ~Cleanup() {
            DeleteFileW((folder + L"\\KvStartup.log").c_str());
            DeleteFileW((folder + L"\\KvStartup.exe").c_str());
            RemoveDirectoryW(folder.c_str());
        }
    } cleanup{own};
    // The driver key names the set-up program: the stand-in records its command line.
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DriverKey().c_str(), 0, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
    const std::wstring setup = own + L"\\KvStartup.exe";
    RegSetValueExW(raw, L"ADDNET_SET_Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(setup.c_str()),
                   static_cast<DWORD>((setup.size() + 1) * 2));
    RegCloseKey(raw);
    EXPECT_EQ(RunOstrel(Uninstall()), 0u);  // the module answers 5: refused
    std::ifstream in(started.c_str(), std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(line, "/SU /V \"" + stmtest::Narrow(vif) + "\" /D \"" + stmtest::Narrow(driver) + "\"\t\n")
        << "waited for, so its record is there";
}

TEST_F(OstrelAgent, AnotherDriverStillUsingTheAgentKeepsIt) {
    Install();
    // A second driver whose own data file names the agent module (no generation given: counts).
    const std::wstring other = L"KV470 Os agent user " + Pid();
    const std::wstring otherVif = folder + L"\\KV470OSA_" + Pid() + L".VIF";
    stmtest::Write(otherVif, "[User Mode Printer Driver Information]\r\nModelNameI=KV470OS\r\n[CommonDrvInfo]\r\nRyxPShareDLL=KvSAgent.dll\r\n");
    ASSERT_TRUE(stmtest::InstallDriver(other, otherVif));
    WritePrivateProfileStringW(L"Results", L"UninstallSAgent", L"0", Ini().c_str());
    EXPECT_EQ(RunOstrel(Uninstall()), 0u);
    DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(other.c_str()));
    DeleteFileW(otherVif.c_str());
    EXPECT_EQ(Calls(), "") << "the agent is not removed while another driver uses it";
    EXPECT_EQ(AgentList(0), L"(none)") << "only this driver leaves the list";
}


// The service program's replacement while its service runs: the copy is told "/R", the service
// is checked after each wait (five at most), the newer program replaces the copy only once the
// service no longer runs, and "/IS" starts it again either way. The service states come from the
// emulated platform (it stops after a number of queries), loaded into this process by the last
// suite of the program: the seams of this process serve its forms from then on. The program runs on the free clock, so its
// waits return at once; the query that first says the service stopped waits for the test to see
// the "/R" program ended, as the real wait lets it end before the copy.
class OstrelService : public Ostrel {};

TEST_F(OstrelService, ARunningServiceIsStoppedBeforeItsProgramIsReplacedAndStartedAgain) {
    const std::wstring control = stmtest::MakeControlFolder(L"ostrel_service");
    // The module opens its shared state in this folder at its first call; the programs started
    // by the tests after this one must not inherit it.
    ASSERT_TRUE(SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", control.c_str()));
    struct Unset {
        ~Unset() { SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", nullptr); }
    } unset;
    const HMODULE emu = LoadLibraryW((stmtest::ProgramFolder() + L"KvPlatformEmu.dll").c_str());
    ASSERT_NE(emu, nullptr);
    using SetFn = int (*)(const WCHAR*, DWORD, DWORD, DWORD);
    using CountFn = int (*)(const WCHAR*);
    const auto setState = reinterpret_cast<SetFn>(reinterpret_cast<void*>(GetProcAddress(emu, "KvPeSetServiceState")));
    const auto queryCount = reinterpret_cast<CountFn>(reinterpret_cast<void*>(GetProcAddress(emu, "KvPeServiceQueryCount")));
    ASSERT_TRUE(setState != nullptr && queryCount != nullptr);
    const std::wstring services = MadeSharedServicesFolder();
    ASSERT_FALSE(services.empty());
    const std::wstring log = services + L"\\KvStartup.log";
    auto size = [](const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA d{};
        return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d) ? d.nFileSizeLow : 0u;
    };
    auto readLog = [&log] {
        std::ifstream in(log.c_str(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* name;
        DWORD state;            // the service's state at first
        DWORD queriesBefore;    // queries answered so before it changes (INFINITE: never)
        DWORD stateAfter;
        bool replaced;          // the driver's newer program replaced the copy
        int queries;            // the program's checks of the service
        const char* started;    // the copy's starts, sorted
    } cases[] = {
        {"stops at the third check after \"/R\"", SERVICE_RUNNING, 3, SERVICE_STOPPED, true, 4, "/IS\t\n/R\t\n"},
        {"never stops", SERVICE_RUNNING, INFINITE, SERVICE_RUNNING, false, 6, "/IS\t\n/R\t\n"},
        {"stop pending counts as not running", SERVICE_STOP_PENDING, INFINITE, SERVICE_STOP_PENDING, true, 1, ""},
        {"not running", SERVICE_STOPPED, INFINITE, SERVICE_STOPPED, true, 1, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = L"KvStmRun" + std::to_wstring(n) + L"_" + Pid() + L".exe";
        const std::wstring name = L"KvStmRunSrv" + std::to_wstring(n++) + L"_" + Pid();
        const std::wstring source = stmtest::DriverFolder() + L"\\" + file, copy = services + L"\\" + file;
        // The copy is the stand-in program (it records its starts); the driver's program is the
        // same with bytes appended (it runs the same), an hour newer.
        ASSERT_TRUE(CopyFileW((stmtest::ProgramFolder() + L"KvStartup.exe").c_str(), copy.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(copy.c_str(), source.c_str(), FALSE));
        {
            std::ofstream out(source.c_str(), std::ios::binary | std::ios::app);
            out << "a newer program of the driver";
        }
        {
            HANDLE h = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            FILETIME t{};
            GetSystemTimeAsFileTime(&t);
            ULARGE_INTEGER u{};
            u.LowPart = t.dwLowDateTime;
            u.HighPart = t.dwHighDateTime;
            u.QuadPart += 10000000ULL * 3600;
            t.dwLowDateTime = u.LowPart;
            t.dwHighDateTime = u.HighPart;
            SetFileTime(h, nullptr, nullptr, &t);
            CloseHandle(h);
        }
        const DWORD oldSize = size(copy), newSize = size(source);
        ASSERT_NE(oldSize, newSize);
        DeleteFileW(log.c_str());
        ASSERT_EQ(setState(name.c_str(), c.state, c.queriesBefore, c.stateAfter), 0);
        const kv::platform::UniqueHandle release(
            CreateEventW(nullptr, TRUE, FALSE, (L"KvPeServiceRelease_" + name).c_str()));
        ASSERT_TRUE(release);
        stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\"\r\n" +
                                "REGENTER = REG0, \"STMSRV_NAME\", \"" + stmtest::Narrow(file) + "\"\r\n" +
                                "REGENTER = REG0, \"STMSRV_INTERNALNAME\", \"" + stmtest::Narrow(name) + "\"\r\n"));
        SetMarkerResult();
        const kv::platform::UniqueHandle process =
            stmtest::StartOnFreeClock(L"\"" + stmtest::ProgramFolder() + kOstrel + L"\" /IU:\"" + inf + L"\"", control);
        ASSERT_TRUE(process);
        bool released = false;
        for (int turn = 0; turn < 1200; ++turn) {
            HANDLE h = process.get();
            if (MsgWaitForMultipleObjects(1, &h, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) break;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (!released && readLog().find("/R\t") != std::string::npos && !Running(file)) {
                SetEvent(release.get());
                released = true;
            }
        }
        DWORD code = 259;
        GetExitCodeProcess(process.get(), &code);
        if (code == 259) TerminateProcess(process.get(), 1);
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(Result(), L"#0/#0");
        EXPECT_EQ(queryCount(name.c_str()), c.queries);
        EXPECT_EQ(size(copy), c.replaced ? newSize : oldSize);
        // "/IS" is started without a wait (its record comes when the stand-in ends), and with a
        // service that never stops, while the "/R" program may still run: the starts as a set.
        auto starts = [&readLog] {
            std::vector<std::string> lines;
            const std::string text = readLog();
            for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
                lines.push_back(text.substr(at, end - at));
            std::sort(lines.begin(), lines.end());
            std::string sorted;
            for (const std::string& line : lines) sorted += line + "\n";
            return sorted;
        };
        for (int look = 0; look < 200 && starts() != c.started; ++look) Sleep(50);
        EXPECT_EQ(starts(), c.started);
        for (int look = 0; look < 200 && Running(file); ++look) Sleep(50);
        DeleteFileW(copy.c_str());
        DeleteFileW(source.c_str());
    }
    DeleteFileW(log.c_str());
}

// The start-up module an install runs is started as the user logged on at the console: the
// active session's user, a process running as that user (names without regard to case) and
// that session's user token; a process whose session gives no token is passed over for the
// next. Without a user, or when no start as the user works, the module starts plainly. The
// sessions, users and processes are the emulated platform's; every start is read back from its
// control folder's journal.
class OstrelSession : public Ostrel {
protected:
    // The emulated platform in this process on a control folder of its own (the programs this
    // test starts inherit it), its control functions bound, its state emptied.
    void SetUp() override {
        Ostrel::SetUp();
        control = stmtest::MakeControlFolder(L"ostrel_session");
        ASSERT_TRUE(SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", control.c_str()));
        const HMODULE emu = LoadLibraryW((stmtest::ProgramFolder() + L"KvPlatformEmu.dll").c_str());
        ASSERT_NE(emu, nullptr);
        auto bind = [emu](const char* name) { return reinterpret_cast<void*>(GetProcAddress(emu, name)); };
        reset = reinterpret_cast<int (*)()>(bind("KvPeReset"));
        setUser = reinterpret_cast<int (*)(DWORD, const WCHAR*, const WCHAR*, const WCHAR*)>(bind("KvPeSetSessionUser"));
        refuse = reinterpret_cast<int (*)(BOOL)>(bind("KvPeRefuseSessionToken"));
        setProcesses = reinterpret_cast<int (*)(const KvPeUserProcess*, DWORD)>(bind("KvPeSetUserProcesses"));
        launchCount = reinterpret_cast<int (*)()>(bind("KvPeSharedLaunchCount"));
        getLaunch = reinterpret_cast<int (*)(DWORD, KvPeSharedLaunch*)>(bind("KvPeGetSharedLaunch"));
        answer = reinterpret_cast<int (*)(const WCHAR*, const WCHAR*, DWORD)>(bind("KvPeAnswerSharedLaunch"));
        ASSERT_TRUE(reset && setUser && refuse && setProcesses && launchCount && getLaunch && answer);
        ASSERT_EQ(reset(), 0);
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", nullptr);  // later tests' programs run on the system
        Ostrel::TearDown();
    }
    // The journal's starts of programs whose path ends with `tail` (any case).
    std::vector<KvPeSharedLaunch> StartsOf(const std::wstring& tail) const {
        std::vector<KvPeSharedLaunch> starts;
        for (int i = 0; i < launchCount(); ++i) {
            KvPeSharedLaunch entry{};
            if (getLaunch(static_cast<DWORD>(i), &entry) != 0) continue;
            const std::wstring file = entry.launch.file;
            if (file.size() >= tail.size() && _wcsicmp(file.substr(file.size() - tail.size()).c_str(), tail.c_str()) == 0)
                starts.push_back(entry);
        }
        return starts;
    }
    std::wstring control;
    int (*reset)() = nullptr;
    int (*setUser)(DWORD, const WCHAR*, const WCHAR*, const WCHAR*) = nullptr;
    int (*refuse)(BOOL) = nullptr;
    int (*setProcesses)(const KvPeUserProcess*, DWORD) = nullptr;
    int (*launchCount)() = nullptr;
    int (*getLaunch)(DWORD, KvPeSharedLaunch*) = nullptr;
    int (*answer)(const WCHAR*, const WCHAR*, DWORD) = nullptr;
};

TEST_F(OstrelSession, TheStartUpModuleIsStartedAsTheLoggedOnUser) {
    const std::wstring folder = stmtest::DriverFolder();
    ASSERT_TRUE(stmtest::CopyBesideProgram(L"KvStartup.exe", folder));
    stmtest::Write(inf, Inf(DriverLine() + "REGPATH = REG0, \"" + DriverKeyPath() + "\"\r\n" +
                            "REGENTER = REG0, \"ModelID\", \"KV470OS\"\r\n"
                            "KickModule01 = DRIVERDIR+\"\\KvStartup.exe\", \"/S\", \"\", \"/X\"\r\n"));
    const std::wstring printer = L"KV470 os user " + Pid();
    // From Windows 8 on the start takes the user token of the matching process's session, before
    // it the matching process's own token.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    const bool bySession = version.dwMajorVersion * 100 + version.dwMinorVersion > 601;
    auto process = [](DWORD pid, DWORD session, const wchar_t* user, const wchar_t* domain, BOOL refuses) {
        KvPeUserProcess p{};
        p.processId = pid;
        p.session = session;
        lstrcpynW(p.user, user, 64);
        lstrcpynW(p.domain, domain, 64);
        lstrcpynW(p.sid, L"S-1-5-21-1-2-3-1001", 96);
        p.refusesStarts = refuses;
        return p;
    };
    // Bob's process; Alice's in a session left without a token (its own token refuses starts);
    // Alice's in the active session.
    const std::vector<KvPeUserProcess> machine{process(9001, 1, L"bob", L"KVDOM", FALSE),
                                               process(9002, 3, L"ALICE", L"kvdom", TRUE),
                                               process(9003, 2, L"alice", L"KVDOM", FALSE)};
    struct Case {
        const char* what;
        const wchar_t* user;  // logged on at session 2; null: no one
        std::vector<KvPeUserProcess> processes;
        bool tokenRefused;
        bool asUser;  // else a plain start
        bool runs;    // started for real (the others are answered in the control folder)
    } cases[] = {
        {"no one logged on", nullptr, machine, false, false, true},
        {"Alice at the console", L"Alice", machine, false, true, false},
        {"no process runs as her", L"Carol", machine, false, false, false},
        {"her token refused", L"Alice", {process(9003, 2, L"alice", L"KVDOM", TRUE)}, true, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(reset(), 0);
        ASSERT_EQ(setUser(2, c.user, L"KVDOM", L"S-1-5-21-1-2-3-1001"), 0);
        ASSERT_EQ(refuse(c.tokenRefused), 0);
        ASSERT_EQ(setProcesses(c.processes.data(), static_cast<DWORD>(c.processes.size())), 0);
        if (!c.runs) {
            ASSERT_EQ(answer(L"KvStartup.exe", nullptr, 0), 0);
        }
        const std::wstring log = folder + L"\\KvStartup.log";
        DeleteFileW(log.c_str());
        EXPECT_EQ(RunOstrel(L"/IU:\"" + inf + L"\" /P:\"" + printer + L",winspool\" /T ION"), 0u) << c.what;
        EXPECT_EQ(Result(), L"#0/#0") << c.what;
        const std::vector<KvPeSharedLaunch> starts = StartsOf(L"\\KvStartup.exe");
        ASSERT_EQ(starts.size(), 1u) << c.what << ": the module is started once";
        const KvPeSharedLaunch& start = starts[0];
        EXPECT_EQ(std::wstring(start.launch.parameters).substr(0, 5), L"/FU \"") << c.what;
        EXPECT_EQ(start.launch.answered, c.runs ? FALSE : TRUE) << c.what;
        if (c.asUser) {
            EXPECT_STREQ(start.launch.verb, L"asuser") << c.what;
            EXPECT_EQ(_wcsicmp(start.user, L"alice"), 0) << c.what;
            EXPECT_EQ(_wcsicmp(start.domain, L"kvdom"), 0) << c.what;
            EXPECT_EQ(start.session, 2u) << c.what << ": the active session, not the one without a token";
            EXPECT_EQ(start.tokenProcess, bySession ? 0u : 9003u) << c.what;
            EXPECT_STREQ(start.desktop, bySession ? L"winsta0\\default" : L"") << c.what;
        } else {
            EXPECT_STREQ(start.launch.verb, L"process") << c.what << ": a plain start";
            EXPECT_STREQ(start.user, L"") << c.what;
        }
        const std::wstring parameters = start.launch.parameters;
        const size_t close = parameters.find(L'"', 5);
        ASSERT_NE(close, std::wstring::npos) << c.what;
        const std::wstring file = parameters.substr(5, close - 5);
        if (c.runs) {
            // The module ran: it read and deleted its file.
            for (int turn = 0; turn < 600 && GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; ++turn) Sleep(50);
            EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << c.what << ": the module deleted its file";
        } else {
            EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << c.what << ": answered, nothing read it";
            DeleteFileW(file.c_str());
        }
    }
    DeleteFileW((folder + L"\\KvStartup.log").c_str());
}

// The uninstall's launcher starts ("/U" closing the monitors, waited for, and "/C" restarting the
// tray icons) go as the logged-on user too.
TEST_F(OstrelSession, TheUninstallsLauncherStartsRunAsTheLoggedOnUser) {
    ASSERT_NO_FATAL_FAILURE(InstallWithTheLauncher());
    const std::wstring launcher = stmtest::ProgramFolder() + kLauncher;
    KvPeUserProcess alice{};
    alice.processId = 9003;
    alice.session = 2;
    lstrcpynW(alice.user, L"alice", 64);
    lstrcpynW(alice.domain, L"KVDOM", 64);
    ASSERT_EQ(setUser(2, L"Alice", L"KVDOM", L"S-1-5-21-1-2-3-1001"), 0);
    ASSERT_EQ(setProcesses(&alice, 1), 0);
    ASSERT_EQ(answer(kLauncher, nullptr, 0), 0);
    SetMarkerResult();
    EXPECT_EQ(RunOstrel(L"/RU:\"" + driver + L"\""), 0u);
    EXPECT_EQ(Result(), L"#0/#0") << "both launcher starts succeeded";
    const std::vector<KvPeSharedLaunch> starts = StartsOf(launcher);
    ASSERT_EQ(starts.size(), 2u) << "\"/U\", then \"/C\"";
    EXPECT_EQ(std::wstring(starts[0].launch.parameters).substr(0, 2), L"/U");
    EXPECT_STREQ(starts[1].launch.parameters, L"/C");
    for (const KvPeSharedLaunch& start : starts) {
        EXPECT_STREQ(start.launch.verb, L"asuser") << stmtest::Narrow(start.launch.parameters);
        EXPECT_EQ(_wcsicmp(start.user, L"alice"), 0);
        EXPECT_EQ(start.session, 2u);
        EXPECT_TRUE(start.launch.answered);
    }
}

}  // namespace
