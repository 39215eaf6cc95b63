// The log deleter over log folders under the test folder: settings out of range, a missing or
// empty log folder, pruning the oldest files, the archive step through the archive extractor
// (packed, failing, refused names), a second instance, and Jessop.exe's exit codes.
#include "station/helpers/jessop/LogDeleter.h"

#include "station/afx/afxwin.h"
#include "layers/archiver/ZipArchive.h"
#include "platform/handles.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The directory parts repeat the folders that the fixture builds by hand: Suite is
// ProgramFiles\Quintara\KV470 and LogDir is ProgramData\Quintara\KV470\Log, both under the test
// folder. Change one side only and the deleter looks in a folder that the tests never fill.
const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <module><ArchiveExtractor name="KvArchiver.exe" path="Suite"/></module>
  <data><Log name="" path="LogDir"/><LoggerData name="ZULLogger.dat" path="Suite"/></data>
  <path><Suite directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470"/>
        <LogDir directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="Log"/></path>
</ZULModules>
)";

// The result keeps its trailing backslash, so callers append a bare file name.
std::wstring BinFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring bin(exe);
    return bin.substr(0, bin.rfind(L'\\') + 1);
}

// A folder counts as existing too, and a failed query of whatever kind reads as absent.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Jessop : public testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        ASSERT_TRUE(CopyFileW((BinFolder() + L"KvArchiver.exe").c_str(),
                              (kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\KvArchiver.exe").c_str(), FALSE));
        logFolder = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\Log\\";
        loggerData = kvtest::TestFolder() + L"\\ProgramFiles\\Quintara\\KV470\\ZULLogger.dat";
        settings = kvtest::TestFolder() + L"\\ZULDbmon.ini";
        // Leftovers of a run that ended before its TearDown would change the counts. This needs
        // the three paths set above and has to come before the log folder is made again.
        Clean();
        std::filesystem::create_directories(logFolder);
        app = std::make_unique<CWinApp>(L"Jessop test");
    }
    void TearDown() override {
        app.reset();
        Clean();
        ZULSetFolderRootForTests(L"");
    }
    void Clean() {
        // One test makes a folder named perm.zip. The loop below skips folders, and the log folder
        // can only be removed once it is empty, so that one goes first. Where perm.zip is an
        // ordinary file, this call fails without effect and the loop deletes it.
        RemoveDirectoryW((logFolder + L"perm.zip").c_str());
        WIN32_FIND_DATAW found{};
        kv::platform::UniqueFind search(FindFirstFileW((logFolder + L"*").c_str(), &found));
        if (search) {
            do {
                // The entries "." and ".." carry the directory attribute, so this test passes over
                // them as well.
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((logFolder + found.cFileName).c_str());
            } while (FindNextFileW(search.get(), &found));
        }
        RemoveDirectoryW(logFolder.c_str());
        DeleteFileW(loggerData.c_str());
        DeleteFileW(settings.c_str());
    }
    // A log file with a last-write time (seconds after a fixed day).
    void Log(const std::wstring& name, int seconds, size_t size = 10) {
        const std::wstring path = logFolder + name;
        kv::platform::UniqueHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file) << GetLastError();
        std::string bytes(size, 'x');
        DWORD written = 0;
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ULARGE_INTEGER t;
        // FILETIME counts units of 100 nanoseconds, so one second is 10,000,000 of them. Log(…,
        // 300) is therefore 200 seconds newer than Log(…, 100), however quickly the two files were
        // written.
        t.QuadPart = 133000000000000000ULL + static_cast<ULONGLONG>(seconds) * 10000000ULL;
        FILETIME time{t.LowPart, t.HighPart};
        // The time is set after the write, as writing would move it to the present. The null
        // arguments leave the creation and access times alone.
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &time));
    }
    void Setting(const wchar_t* key, int value) {
        WritePrivateProfileStringW(L"LOG", key, std::to_wstring(value).c_str(), settings.c_str());
    }
    // A null value removes the key, which differs from storing an empty one.
    void LoggerKey(const wchar_t* key, const wchar_t* value) {
        WritePrivateProfileStringW(L"Data", key, value, loggerData.c_str());
    }
    std::wstring LoggerValue(const wchar_t* key) {
        wchar_t text[260] = {};
        GetPrivateProfileStringW(L"Data", key, L"<none>", text, 260, loggerData.c_str());
        return text;
    }
    // A file that does not parse gives a single entry holding the reader's error, so a failed
    // comparison prints the reason rather than an empty list.
    std::vector<std::string> ZipNames(const std::wstring& path) {
        const std::string bytes = kvtest::ReadTestFile(path);
        auto read = kv::archiver::ReadZip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::vector<std::string> names;
        if (!read.ok) return {"<not a zip: " + read.error + ">"};
        for (const auto& e : read.entries) names.push_back(e.name);
        return names;
    }
    std::wstring logFolder, loggerData, settings;
    std::unique_ptr<CWinApp> app;  // the console program's application object
};

TEST_F(Jessop, SettingsOutOfRangeOrNoLogFolder) {
    Log(L"a.log", 1);
    // Each refused row breaks one limit only, so its result can be traced to that setting. The
    // rows fix the accepted ranges at both ends: counts 1 and 500 pass where 0 and 501 fail, sizes
    // 10 and 5000 pass where 9 and 5001 fail.
    const struct {
        int count, size;
        int result;
    } cases[] = {{0, 2000, kJessopBadSetting}, {501, 2000, kJessopBadSetting}, {1, 9, kJessopBadSetting},
                 {1, 5001, kJessopBadSetting}, {500, 10, kJessopDone},         {1, 5000, kJessopDone}};
    for (const auto& c : cases) {
        Setting(L"MAX_NUM_OF_LOG_FILE", c.count);
        Setting(L"MAX_SIZE_OF_LOG_DIR", c.size);
        EXPECT_EQ(c.result, RunLogDeleter(settings)) << c.count << " files, " << c.size << " MB";
    }
    // The two accepted runs delete nothing either: a single file of 10 bytes is within both
    // limits.
    EXPECT_TRUE(Exists(logFolder + L"a.log"));
    DeleteFileW((logFolder + L"a.log").c_str());
    EXPECT_EQ(kJessopNoLogFile, RunLogDeleter(settings)) << "an empty log folder";
    RemoveDirectoryW(logFolder.c_str());
    // The settings file still holds the last accepted pair, 1 and 5000, so this result comes from
    // the missing folder although it shares its code with a bad setting.
    EXPECT_EQ(kJessopBadSetting, RunLogDeleter(settings)) << "no log folder";
    app.reset();
    EXPECT_EQ(kJessopNoFramework, RunLogDeleter(settings)) << "no application object";
}

TEST_F(Jessop, DeletesTheOldestBeyondTheCount) {
    // The files are created out of age order, so only the write time can single out new.log as the
    // one to keep. The text file is the oldest of all and would go first if it were counted. The
    // size limit is left unset, which does not count as out of range.
    Log(L"new.log", 300);
    Log(L"old.log", 100);
    Log(L"mid.log", 200);
    Log(L"notes.txt", 1);
    Setting(L"MAX_NUM_OF_LOG_FILE", 1);
    EXPECT_EQ(kJessopDone, RunLogDeleter(settings));
    EXPECT_TRUE(Exists(logFolder + L"new.log"));
    EXPECT_FALSE(Exists(logFolder + L"mid.log"));
    EXPECT_FALSE(Exists(logFolder + L"old.log"));
    EXPECT_TRUE(Exists(logFolder + L"notes.txt")) << "not a log file";
}

TEST_F(Jessop, AFileThatCannotBeDeletedGivesMinus2) {
    Log(L"old.log", 100);
    Log(L"new.log", 200);
    Setting(L"MAX_NUM_OF_LOG_FILE", 1);
    // Share mode 0 denies every other open, including the one a deletion needs. The held file is
    // the older of the two, so it is the one that a count of 1 selects.
    kv::platform::UniqueHandle held(CreateFileW((logFolder + L"old.log").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(kJessopDeleteFailed, RunLogDeleter(settings));
    // A file marked for deletion disappears when its last handle closes, so the check that it
    // survived comes after this.
    held.reset();
    EXPECT_TRUE(Exists(logFolder + L"old.log"));
}

TEST_F(Jessop, ArchivesTheFinishedFiles) {
    Log(L"perm.log", 100, 3000);
    Log(L"daily.log", 200, 2000);
    LoggerKey(L"PermanentFile", L"perm.log");
    LoggerKey(L"ArchiveFile", L"perm.zip");
    LoggerKey(L"DailyFile", L"daily.log");
    LoggerKey(L"ArchiveFileDaily", L"daily.zip");
    EXPECT_EQ(kJessopDone, RunLogDeleter(settings));
    EXPECT_FALSE(Exists(logFolder + L"perm.log"));
    EXPECT_EQ((std::vector<std::string>{"perm.log"}), ZipNames(logFolder + L"perm.zip"));
    // The key is emptied, not removed.
    EXPECT_EQ(L"", LoggerValue(L"PermanentFile"));
    // The daily archive takes the daily file's name.
    EXPECT_FALSE(Exists(logFolder + L"daily.zip"));
    // The path is the original log's, so existence alone would prove nothing. Two thousand 'x'
    // bytes are no zip, and only a replaced file can list an entry.
    EXPECT_EQ((std::vector<std::string>{"daily.log"}), ZipNames(logFolder + L"daily.log"));
    EXPECT_EQ(L"", LoggerValue(L"DailyFile"));
}

TEST_F(Jessop, AFailedOrRefusedArchiveKeepsTheLogAndTheKeys) {
    Log(L"perm.log", 100);
    Log(L"daily.log", 200);
    // This file is what ..\outside.log reaches from the log folder. Because it exists, the refusal
    // must come from the name and not from a missing file.
    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\outside.log", "not the log folder's");
    // The archive cannot be written (a folder bears its name): the archiver fails.
    ASSERT_TRUE(CreateDirectoryW((logFolder + L"perm.zip").c_str(), nullptr));
    LoggerKey(L"PermanentFile", L"perm.log");
    LoggerKey(L"ArchiveFile", L"perm.zip");
    // A name leading out of the log folder is refused.
    LoggerKey(L"DailyFile", L"..\\outside.log");
    LoggerKey(L"ArchiveFileDaily", L"daily.zip");
    // Neither the failed archive nor the refused name shows in the exit code; only the files and
    // keys tell.
    EXPECT_EQ(kJessopDone, RunLogDeleter(settings));
    EXPECT_TRUE(Exists(logFolder + L"perm.log"));
    EXPECT_EQ(L"perm.log", LoggerValue(L"PermanentFile"));
    EXPECT_TRUE(Exists(kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\outside.log"));
    EXPECT_FALSE(Exists(logFolder + L"daily.zip"));
    EXPECT_EQ(L"..\\outside.log", LoggerValue(L"DailyFile"));
    // A daily file without an archive name: nothing archived.
    LoggerKey(L"DailyFile", L"daily.log");
    LoggerKey(L"ArchiveFileDaily", nullptr);
    EXPECT_EQ(kJessopDone, RunLogDeleter(settings));
    EXPECT_TRUE(Exists(logFolder + L"daily.log"));
    EXPECT_EQ(L"daily.log", LoggerValue(L"DailyFile"));
}

TEST_F(Jessop, ASecondInstanceEndsWithMinus99) {
    Log(L"a.log", 1);
    // The mutex is created without being owned: its name existing is enough to turn the second
    // instance away.
    kv::platform::UniqueHandle first(CreateMutexW(nullptr, FALSE, kJessopMutexName));
    ASSERT_TRUE(first);
    EXPECT_EQ(kJessopUnexpected, RunLogDeleter(settings));
    // Closing the last handle destroys the mutex. The run below succeeds only because the refused
    // run kept no handle of its own.
    first.reset();
    EXPECT_EQ(kJessopDone, RunLogDeleter(settings));
}

// Jessop.exe: without a complete installation in the prefix it finds no log folder (-1), or, where
// another test left the log folder but no logger data, no logger data (-3); while another log
// deleter holds the mutex, -99.
TEST(JessopProgram, ExitCodes) {
    auto run = [] {
        std::wstring exe = BinFolder() + L"Jessop.exe";
        // CreateProcessW may write to the command line, so it gets a modifiable string; the quotes
        // keep a path with spaces in one piece.
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        // Failures to start or to finish map to values far from the program's own codes: a missing
        // exe (error 2) gives 1000002, a timeout 2000000.
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return static_cast<int>(GetLastError()) + 1000000;
        kv::platform::UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) return 2000000;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        // The cast restores the sign: 4294967197 becomes -99.
        return static_cast<int>(code);
    };
    // This run has to come before the mutex below is created, or it would end with -99 too.
    const int alone = run();
    EXPECT_TRUE(alone == kJessopBadSetting || alone == kJessopNoLoggerData) << alone;
    kv::platform::UniqueHandle held(CreateMutexW(nullptr, FALSE, kJessopMutexName));
    ASSERT_TRUE(held);
    EXPECT_EQ(kJessopUnexpected, run());
}

}  // namespace
