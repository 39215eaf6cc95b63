// The log-save utility on Windows with the emulated platform: commands through the launcher
// seam (the real command interpreter and Wine's tools, or answered stand-ins), event-log
// backups and the Windows version from the emulated module, the system temporary folder from a
// module list of the test's own folder.
#include "layers/platformemu/platformemu_control.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "platform/handles.h"
#include "station/maintenance/logsave/ZULLogSaveUtility.h"
#include "station/maintenance/logsave/ZULSysInfoCollect.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <data><SystemTempDir name="" path="Temp"/></data>
  <path><Temp directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="temp"/></path>
</ZULModules>
)";

std::wstring TempDir() { return kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\temp\\"; }

std::vector<KvPeLaunch> Launches()
{
    std::vector<KvPeLaunch> out(KvPeLaunchCount());
    for (size_t i = 0; i < out.size(); ++i) KvPeGetLaunch(static_cast<DWORD>(i), &out[i]);
    return out;
}

bool Exists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

class LogSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        std::error_code error;
        std::filesystem::remove_all(TempDir(), error);
        KvPeClearLaunches();
        KvPeSetWindowsVersion(0, 0, 0, 0);
        KvPeFailEventLogBackups(0);
    }
    void TearDown() override
    {
        KvPeClearLaunches();
        KvPeSetWindowsVersion(0, 0, 0, 0);
        KvPeFailEventLogBackups(0);
        KvPeClockReal();
    }
};

TEST_F(LogSave, TemporaryFolderAndNames)
{
    wchar_t folder[1024] = {};
    ASSERT_EQ(ZULUtilGetSystemTempDir(folder), 0);
    EXPECT_EQ(std::wstring(folder), TempDir());
    EXPECT_TRUE(std::filesystem::is_directory(TempDir()));  // made with its parents

    wchar_t a[1024] = {}, b[1024] = {};
    ASSERT_EQ(ZULUtilCreateTempFilePath(a), 0);
    ASSERT_EQ(ZULUtilCreateTempFilePath(b), 0);
    EXPECT_EQ(std::wstring(a).substr(0, TempDir().size()), TempDir());
    EXPECT_EQ(std::wstring(a).size(), TempDir().size() + 36);  // the UUID's string form, no extension
    EXPECT_NE(std::wstring(a), std::wstring(b));
    EXPECT_EQ(ZULUtilCreateUuidString(nullptr), -1004);

    // Without a temporary folder in the module list the folder cannot be resolved.
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", "<?xml version=\"1.0\"?><ZULModules/>");
    EXPECT_EQ(ZULUtilGetSystemTempDir(folder), -1012);
    EXPECT_EQ(ZULUtilCreateTempFilePath(a), -1012);
}

TEST_F(LogSave, OnlyTemporaryFilesAreRemoved)
{
    bool flag = true;
    EXPECT_EQ(ZULUtilIsTemporaryFile(nullptr, flag), -1004);
    EXPECT_EQ(ZULUtilIsTemporaryFile(L"C:\\Users\\Temp\\kv470\\x.txt", flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ZULUtilIsTemporaryFile(L"C:\\Users\\Temp\\x_KV470.txt", flag), 0);
    EXPECT_FALSE(flag);

    const std::wstring temporary = kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\temp\\t.txt", "x");
    const std::wstring kept = kvtest::WriteTestFile(L"keep\\keep.txt", "x");  // "temp", no model name
    EXPECT_EQ(ZULUtilRemoveTemporaryFile(temporary.c_str()), 0);
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(ZULUtilRemoveTemporaryFile(kept.c_str()), 0);  // not temporary: left alone, no failure
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(ZULUtilRemoveTemporaryFile(temporary.c_str()), -1016);  // nothing to delete
    EXPECT_EQ(ZULUtilRemoveTemporaryFile(nullptr), -1004);
}

TEST_F(LogSave, CommandsRunHiddenThroughTheLauncher)
{
    EXPECT_EQ(ZULUtilExecuteCommand(nullptr), -1004);
    EXPECT_EQ(ZULUtilExecuteCommand(L"kv_no_such_program_here.exe /x"), -1017);
    // The command's own exit code is not examined.
    KvPeClearLaunches();
    KvPeAnswerLaunch(L"kvanswered.exe", 7);
    EXPECT_EQ(ZULUtilExecuteCommand(L"\"C:\\a b\\kvanswered.exe\"  -p \"q r\""), 0);
    const auto launches = Launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_STREQ(launches[0].file, L"C:\\a b\\kvanswered.exe");
    EXPECT_STREQ(launches[0].parameters, L"-p \"q r\"");
    EXPECT_STREQ(launches[0].verb, L"");
    EXPECT_EQ(launches[0].show, SW_HIDE);
    EXPECT_TRUE(launches[0].answered);
}

TEST_F(LogSave, BasicCollectionWritesSystemInformationAndDrives)
{
    CZULSysInfoCollectBasic basic;
    ASSERT_EQ(basic.ExecuteCollect(), 0);
    const std::wstring path = TempDir() + L"ZUL_SysInfo.txt";
    std::vector<std::wstring> files;
    basic.GetCollectFiles(files);
    ASSERT_EQ(files, std::vector<std::wstring>{path});

    std::string text = kvtest::ReadTestFile(path);
    EXPECT_NE(text.find("Drive Information =============================================="), std::string::npos);
    EXPECT_NE(text.find("Drive[C:](DRIVE_FIXED/"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("Byte, Total:"), std::string::npos);
    const auto launches = Launches();
    ASSERT_GE(launches.size(), 4u);
    EXPECT_STREQ(launches[0].file, L"cmd");
    EXPECT_EQ(std::wstring(launches[0].parameters), L"/c systeminfo >> \"" + path + L"\"");
    EXPECT_EQ(std::wstring(launches[1].parameters), L"/c tasklist /v >> \"" + path + L"\"");
    for (const auto& launch : launches) EXPECT_EQ(launch.show, SW_HIDE);

    // A second collection replaces the file; deleting removes it.
    {
        std::FILE* f = _wfopen(path.c_str(), L"ab");
        ASSERT_NE(f, nullptr);
        std::fputs("KV-OLD-MARK", f);
        std::fclose(f);
    }
    CZULSysInfoCollectBasic again;
    ASSERT_EQ(again.ExecuteCollect(), 0);
    text = kvtest::ReadTestFile(path);
    EXPECT_EQ(text.find("KV-OLD-MARK"), std::string::npos);
    EXPECT_EQ(text.find("Drive Information"), text.rfind("Drive Information"));
    EXPECT_EQ(again.DeleteCollectFiles(), 0);
    EXPECT_FALSE(Exists(path));
    files.clear();
    again.GetCollectFiles(files);
    EXPECT_TRUE(files.empty());
}

TEST_F(LogSave, EventLogsInTheNewFormatAreExported)
{
    KvPeSetWindowsVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    KvPeAnswerLaunch(L"wevtutil", 0);  // the stand-in writes nothing: no file is listed
    CZULSysInfoCollectEvtLog events;
    ASSERT_EQ(events.ExecuteCollect(), 0);
    const auto launches = Launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_STREQ(launches[0].file, L"wevtutil");
    EXPECT_EQ(std::wstring(launches[0].parameters),
              L"epl Application \"" + TempDir() +
                  L"ZUL_SysInfoAppEvt.evtx\" /q:\"*[System[TimeCreated[timediff(@SystemTime) <= 604800000]]]\" ");  // it ends with a blank
    EXPECT_EQ(std::wstring(launches[1].parameters).substr(0, 11), L"epl System ");
    std::vector<std::wstring> files;
    events.GetCollectFiles(files);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(KvPeEventLogBackupCount(), 0);
}

TEST_F(LogSave, EventLogsInTheOldFormatAreBackedUpAndReplaced)
{
    KvPeSetWindowsVersion(5, 1, 2600, VER_PLATFORM_WIN32_NT);
    const std::wstring app = TempDir() + L"ZUL_SysInfoAppEvt.evt", sys = TempDir() + L"ZUL_SysInfoSysEvt.evt";
    for (int round = 0; round < 2; ++round) {  // the second finds the files of the first
        CZULSysInfoCollectEvtLog events;
        ASSERT_EQ(events.ExecuteCollect(), 0);
        std::vector<std::wstring> files;
        events.GetCollectFiles(files);
        EXPECT_EQ(files, (std::vector<std::wstring>{app, sys}));
        EXPECT_NE(kvtest::ReadTestFile(app).find("backup: Application"), std::string::npos);
        EXPECT_NE(kvtest::ReadTestFile(sys).find("backup: System"), std::string::npos);
        if (round == 1) {
            events.DeleteCollectFiles();
            EXPECT_FALSE(Exists(app));
            EXPECT_FALSE(Exists(sys));
        }
    }
    EXPECT_EQ(Launches().size(), 0u);
}

// Whether the process token holds the backup privilege, and enabled.
bool BackupPrivilegeEnabled()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    kv::platform::UniqueHandle token(raw);
    LUID backup{};
    if (!LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &backup)) return false;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size)) return false;
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
        if (p.Luid.LowPart == backup.LowPart && p.Luid.HighPart == backup.HighPart)
            return (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    return false;
}

// The old format's backups need the backup privilege: the collector enables it on the process
// token (Wine's user is an administrator, whose token holds it disabled until then).
TEST_F(LogSave, TheBackupPrivilegeIsEnabledOnTheProcessToken)
{
    // Put back as it was: other cases of the program start with the token as Windows gives it.
    HANDLE raw = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw));
    kv::platform::UniqueHandle token(raw);
    TOKEN_PRIVILEGES off{};
    off.PrivilegeCount = 1;
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &off.Privileges[0].Luid));
    off.Privileges[0].Attributes = 0;
    ASSERT_TRUE(AdjustTokenPrivileges(token.get(), FALSE, &off, 0, nullptr, nullptr));
    ASSERT_FALSE(BackupPrivilegeEnabled());
    CZULSysInfoCollectEvtLog events;
    EXPECT_EQ(events.EnableTokenPrivilege(), 0);
    EXPECT_TRUE(BackupPrivilegeEnabled());
    AdjustTokenPrivileges(token.get(), FALSE, &off, 0, nullptr, nullptr);
}

TEST_F(LogSave, BackupFailingTenTimesGivesNoFile)
{
    KvPeClockStep(0);
    KvPeFailEventLogBackups(100);
    CZULSysInfoCollectEvtLog events;
    std::atomic<bool> done{false};
    int result = 1;
    const std::wstring path = TempDir() + L"ZUL_SysInfoAppEvt.evt";
    std::thread worker([&] {
        result = events.CollectEventLog(0, false);
        done = true;
    });
    int turns = 0;
    while (!done) {
        if (KvPeClockWaitSleepers(1, 50) == 0 && !done) {
            KvPeClockAdvance(200);
            ++turns;
        }
    }
    worker.join();
    EXPECT_EQ(result, 0);  // a backup that never succeeds is not reported
    EXPECT_EQ(KvPeEventLogBackupCount(), 10);
    EXPECT_EQ(turns, 9);   // 200 ms between attempts
    EXPECT_EQ(KvPeClockNow(), 1800u);
    EXPECT_FALSE(Exists(path));
    std::vector<std::wstring> files;
    events.GetCollectFiles(files);
    EXPECT_TRUE(files.empty());
}

TEST_F(LogSave, CrashLogsByWindowsVersion)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\DrWatson", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring regLogFolder = kvtest::TestFolder() + L"\\watson\\";
    const std::wstring regDump = kvtest::WriteTestFile(L"watson\\crash.dmp", "dump");
    const std::wstring regLog = kvtest::WriteTestFile(L"watson\\Drwtsn32.log", "reglog");
    const auto setValue = [&](const wchar_t* name, const std::wstring& value) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    setValue(L"LogFilePath", regLogFolder);
    setValue(L"CrashDumpFile", regDump);
    const std::wstring defaultLog =
        kvtest::WriteTestFile(L"ProgramData\\Microsoft\\Dr Watson\\Drwtsn32.log", "defaultlog");

    wchar_t value[1024] = {};
    EXPECT_EQ(ZULUtilGetRegistryValue(L"CrashDumpFile", value), 0);
    EXPECT_EQ(std::wstring(value), regDump);
    EXPECT_EQ(ZULUtilGetRegistryValue(L"KvNoSuchValue", value), -1011);
    EXPECT_EQ(ZULUtilGetRegistryValue(nullptr, value), -1004);
    setValue(L"KvTooLong", std::wstring(1100, L'x'));
    EXPECT_EQ(ZULUtilGetRegistryValue(L"KvTooLong", value), -1011);
    RegDeleteValueW(key, L"KvTooLong");

    {  // Windows 10 (what Wine reports): nothing is collected.
        KvPeSetWindowsVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
        CZULSysInfoCollectCrushLog crash;
        EXPECT_EQ(crash.ExecuteCollect(), 0);
        std::vector<std::wstring> files;
        crash.GetCollectFiles(files);
        EXPECT_TRUE(files.empty());
    }
    {  // Windows XP: the default log ahead of the registry's; the dump only through the registry.
        KvPeSetWindowsVersion(5, 1, 2600, VER_PLATFORM_WIN32_NT);
        CZULSysInfoCollectCrushLog crash;
        EXPECT_EQ(crash.ExecuteCollect(), 0);
        std::vector<std::wstring> files;
        crash.GetCollectFiles(files);
        EXPECT_EQ(files, (std::vector<std::wstring>{defaultLog, regDump}));
        crash.DeleteCollectFiles();  // the system's files stay
        EXPECT_TRUE(Exists(defaultLog));
        EXPECT_TRUE(Exists(regDump));
    }
    {  // Without the default log the registry's; a dump path naming a folder is not taken.
        std::filesystem::remove(defaultLog);
        setValue(L"CrashDumpFile", regLogFolder);
        CZULSysInfoCollectCrushLog crash;
        crash.ExecuteCollect();
        std::vector<std::wstring> files;
        crash.GetCollectFiles(files);
        EXPECT_EQ(files, std::vector<std::wstring>{regLog});
    }
    RegDeleteValueW(key, L"LogFilePath");
    RegDeleteValueW(key, L"CrashDumpFile");
    RegCloseKey(key);
}

}  // namespace
