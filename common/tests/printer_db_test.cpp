// The registered-printer database: files, cache, transactions, several threads and several
// processes. Each process of this program works in its own folder and with named objects
// tagged for the run; child processes run one of the DISABLED_ scenarios below with the
// parent's folder and tag on their command line.
#include "common/PrinterDBAccessor.h"

#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "tools/kit/ChildRun.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::wstring g_root;  // folder root of this process (or of the parent, in a child)
std::wstring g_tag;

const std::wstring kMaint = L"ProgramData\\Quintara\\KV470\\maintenance\\";

std::wstring DBFile(const std::wstring& root) { return root + L"\\" + kMaint + L"ZUL_PrinterIdInfo.dat"; }
std::wstring SettingsFile(const std::wstring& root, const std::wstring& serial) {
    return root + L"\\" + kMaint + L"ZUL_PrinterIdInfo_" + serial + L".dat";
}

void WriteFile(const std::wstring& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
}

int IniInt(const std::wstring& file, const wchar_t* section, const wchar_t* key, int fallback = -12345) {
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, file.c_str()));
}

std::wstring IniString(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t text[512] = {};
    GetPrivateProfileStringW(section, key, L"<absent>", text, 512, file.c_str());
    return text;
}

// A version-2 database of seven printers (two cache blocks).
void WriteSevenPrinters(const std::wstring& root) {
    std::string db = "[base]\r\nversion=2\r\ncount=7\r\n";
    for (int i = 0; i < 7; ++i) {
        std::string n = std::to_string(i);
        db += "[printer" + n + "]\r\nSerialNo=SN" + n + "\r\nUSBID=USB\\VID_04B8&PID_0" + n + "\r\nQueueName=KV470 Queue " + n + "\r\n";
        WriteFile(SettingsFile(root, L"SN" + std::to_wstring(i)),
                  "[setting]\r\nPaperType=" + std::to_string(10 + i) + "\r\nPaperWidth=1800\r\nPaperRemain=" +
                      std::to_string(100 * i) + "\r\nPaperMaxLen=0\r\nBuzzer=1\r\nPowerSave=0\r\nLastNotification=" +
                      std::to_string(1700000000000LL + i) + "\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(WriteFile(DBFile(root), db));
}

// The arguments of a child running the scenario with that folder root and tag ("-": none, as a
// test program with only an installation of its own).
std::wstring ChildArguments(const std::wstring& scenario, const std::wstring& root, const std::wstring& tag) {
    return L"--gtest_also_run_disabled_tests --gtest_filter=DBChild.DISABLED_" + scenario + L" \"--root=" + root +
           L"\" \"--tag=" + tag + L"\"";
}

DWORD RunChild(const std::wstring& scenario, const std::wstring& root, const std::wstring& tag) {
    return kv::kit::RunThisProgram(ChildArguments(scenario, root, tag), 120000);
}

// A folder and a tag of their own for a child that must start from fresh files and a fresh cache.
std::wstring FreshRoot(const std::wstring& name) {
    std::wstring root = kvtest::TestFolder() + L"\\" + name;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::create_directories(root + L"\\" + kMaint, ec);
    return root;
}
std::wstring FreshTag(const std::wstring& name) { return g_tag + name; }

class PrinterDB : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WriteSevenPrinters(g_root);
        // A printer whose serial number would name a file outside the folder.
    }
    CPrinterDBAccessor* db() {
        CPrinterDBAccessor* p = CPrinterDBAccessor::GetInstance();
        EXPECT_NE(p, nullptr);
        return p;
    }
};

TEST_F(PrinterDB, LoadsSevenPrintersIntoTwoBlocks) {
    std::vector<ZULPrinterInfo> list;
    ASSERT_TRUE(db()->GetPrinterList(list));
    ASSERT_EQ(list.size(), 7u);
    EXPECT_STREQ(list[0].wstrSerialNo, L"SN0");
    EXPECT_STREQ(list[6].wstrQueueName, L"KV470 Queue 6");   // block 1, slot 1
    EXPECT_STREQ(list[6].wstrUSBID, L"USB\\VID_04B8&PID_06");
    EXPECT_EQ(list[6].stPrinterSetting.nPaperType, 16);
    EXPECT_EQ(list[6].stPrinterSetting.nPaperRemain, 600);
    EXPECT_EQ(list[3].stPrinterSetting.tmLastNotification, 1700000000003LL);

    EXPECT_EQ(db()->FindPrinterIndex(L"KV470 Queue 4"), 4);
    EXPECT_EQ(db()->FindPrinterIndex(L"kv470 queue 4"), -1) << "names compare case-sensitively";
    EXPECT_EQ(db()->FindPrinterIndex(L"absent"), -1);
    EXPECT_EQ(db()->FindPrinterIndexBySerial(L"SN5"), 5);

    ZULPrinterInfo info{};
    EXPECT_TRUE(db()->GetPrinterInfoAt(6, info));
    EXPECT_FALSE(db()->GetPrinterInfoAt(7, info));
    EXPECT_FALSE(db()->GetPrinterInfoAt(-1, info));
    int64_t when = 0;
    EXPECT_TRUE(db()->GetLastNotificationTimeAt(2, when));
    EXPECT_EQ(when, 1700000000002LL);
}

TEST_F(PrinterDB, SettersWriteChangedItemsOnly) {
    std::wstring file = SettingsFile(g_root, L"SN1");
    // Equal value: nothing changes, nothing is written.
    WritePrivateProfileStringW(L"setting", L"Marker", L"kept", file.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    std::string before = kvtest::ReadTestFile(file);
    EXPECT_TRUE(db()->SetPaperType(1, 11));
    EXPECT_EQ(kvtest::ReadTestFile(file), before);

    EXPECT_TRUE(db()->SetPaperRemain(1, 4321));
    EXPECT_TRUE(db()->UpdateLastNotificationTimeAt(1, -5));
    EXPECT_EQ(IniInt(file, L"setting", L"PaperRemain"), 4321);
    EXPECT_EQ(IniString(file, L"setting", L"LastNotification"), L"-5");
    ZULPrinterInfo info{};
    ASSERT_TRUE(db()->GetPrinterInfoAt(1, info));
    EXPECT_EQ(info.stPrinterSetting.nPaperRemain, 4321);
    EXPECT_EQ(info.stPrinterSetting.tmLastNotification, -5);
    EXPECT_FALSE(db()->SetBuzzer(7, 1));
    EXPECT_FALSE(db()->SetBuzzer(-1, 1));
}

TEST_F(PrinterDB, OneTransactionChangingTwoPrintersWritesBoth) {
    ASSERT_TRUE(db()->StartTransaction());
    EXPECT_TRUE(db()->SetPaperWidth(2, 2154));
    EXPECT_TRUE(db()->SetPowerSave(5, 3));
    // Nested ends commit nothing; the caller's end does.
    EXPECT_NE(IniInt(SettingsFile(g_root, L"SN2"), L"setting", L"PaperWidth"), 2154);
    EXPECT_TRUE(db()->EndTransaction(true));
    EXPECT_EQ(IniInt(SettingsFile(g_root, L"SN2"), L"setting", L"PaperWidth"), 2154);
    EXPECT_EQ(IniInt(SettingsFile(g_root, L"SN5"), L"setting", L"PowerSave"), 3);

    // A fresh process with a fresh cache reads both back from the files.
    EXPECT_EQ(RunChild(L"SeesTwoPrinterChangesAfterReload", g_root, FreshTag(L"r")), 0u);
}

TEST_F(PrinterDB, TransactionEndedWithoutCommitDropsItsChanges) {
    ASSERT_TRUE(db()->StartTransaction());
    EXPECT_TRUE(db()->SetPaperMaxLen(3, 777));
    EXPECT_TRUE(db()->EndTransaction(false));
    ZULPrinterInfo info{};
    ASSERT_TRUE(db()->GetPrinterInfoAt(3, info));
    EXPECT_EQ(info.stPrinterSetting.nPaperMaxLen, 0);
}

TEST_F(PrinterDB, TwoThreadsBothKeepTheirChanges) {
    std::atomic<bool> failed{false};
    auto worker = [&](int index, int base) {
        for (int i = 1; i <= 15; ++i) {
            if (!db()->StartTransaction()) failed = true;
            if (!db()->SetPaperRemain(index, base + i)) failed = true;
            std::this_thread::yield();
            if (!db()->SetPaperMaxLen(index, base + i)) failed = true;
            if (!db()->EndTransaction(true)) failed = true;
        }
    };
    std::thread a(worker, 3, 1000), b(worker, 4, 2000);
    a.join();
    b.join();
    EXPECT_FALSE(failed);
    ZULPrinterInfo info3{}, info4{};
    ASSERT_TRUE(db()->GetPrinterInfoAt(3, info3));
    ASSERT_TRUE(db()->GetPrinterInfoAt(4, info4));
    EXPECT_EQ(info3.stPrinterSetting.nPaperRemain, 1015);
    EXPECT_EQ(info3.stPrinterSetting.nPaperMaxLen, 1015);
    EXPECT_EQ(info4.stPrinterSetting.nPaperRemain, 2015);
    EXPECT_EQ(info4.stPrinterSetting.nPaperMaxLen, 2015);
    EXPECT_EQ(IniInt(SettingsFile(g_root, L"SN3"), L"setting", L"PaperRemain"), 1015);
    EXPECT_EQ(IniInt(SettingsFile(g_root, L"SN4"), L"setting", L"PaperMaxLen"), 2015);
}

TEST_F(PrinterDB, AnotherProcessSharesTheCache) {
    ASSERT_TRUE(db()->SetPaperType(0, 42));
    // The child (same objects, same files) sees 42 and sets printer 6's buzzer to 9.
    ASSERT_EQ(RunChild(L"SharesTheCache", g_root, g_tag), 0u);
    ZULPrinterInfo info{};
    ASSERT_TRUE(db()->GetPrinterInfoAt(6, info));
    EXPECT_EQ(info.stPrinterSetting.nBuzzer, 9) << "seen through the shared cache, without a reload";
}

TEST(PrinterDBFiles, SerialNumbersThatLeaveTheFolderAreRefused) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ASSERT_NE(db, nullptr);
    std::wstring path;
    EXPECT_TRUE(db->CreateDBFileName(L"X12345", path));
    EXPECT_EQ(path, SettingsFile(g_root, L"X12345"));
    for (const wchar_t* bad : {L"..\\..\\evil", L"a/b", L"C:x", L"a:stream", L"", L"tab\there"})
        EXPECT_FALSE(db->CreateDBFileName(bad, path)) << bad;
    EXPECT_FALSE(db->CreateDBFileName(std::wstring(600, L'S').c_str(), path));
}

TEST(PrinterDBFiles, VersionOneIsRewrittenAsVersionTwo) {
    std::wstring root = FreshRoot(L"v1");
    WriteFile(DBFile(root),
              "[base]\r\ncount=2\r\n"
              "[printer0]\r\nSerialNo=AAA1\r\nUSBID=U0\r\nQueueName=Q0\r\nPaperType=3\r\nPaperRemain=50\r\nBuzzer=1\r\n"
              "LastNotification=123456789012\r\n"
              "[printer1]\r\nSerialNo=BBB2\r\nUSBID=U1\r\nQueueName=Q1\r\nPowerSave=2\r\n");
    ASSERT_EQ(RunChild(L"ReadsMigratedDatabase", root, FreshTag(L"v1")), 0u);
    std::wstring dbFile = DBFile(root);
    EXPECT_EQ(IniInt(dbFile, L"base", L"version"), 2);
    EXPECT_EQ(IniInt(dbFile, L"base", L"count"), 2);
    EXPECT_EQ(IniString(dbFile, L"printer1", L"QueueName"), L"Q1");
    EXPECT_EQ(IniString(dbFile, L"printer0", L"PaperType"), L"<absent>") << "settings leave the database file";
    EXPECT_EQ(IniInt(SettingsFile(root, L"AAA1"), L"setting", L"PaperRemain"), 50);
    EXPECT_EQ(IniString(SettingsFile(root, L"AAA1"), L"setting", L"LastNotification"), L"123456789012");
    EXPECT_EQ(IniInt(SettingsFile(root, L"BBB2"), L"setting", L"PowerSave"), 2);
    EXPECT_FALSE(std::filesystem::exists(dbFile + L".tmp"));
}

TEST(PrinterDBFiles, AFailedMigrationLeavesTheOldDatabaseAsItWas) {
    std::wstring root = FreshRoot(L"v1bad");
    const std::string v1 =
        "[base]\r\ncount=2\r\n"
        "[printer0]\r\nSerialNo=GOOD1\r\nQueueName=Q0\r\nPaperType=3\r\n"
        "[printer1]\r\nSerialNo=..\\..\\outside\r\nQueueName=Q1\r\nPaperType=4\r\n";
    ASSERT_NO_FATAL_FAILURE(WriteFile(DBFile(root), v1));
    ASSERT_EQ(RunChild(L"ReadsUnmigratedDatabase", root, FreshTag(L"v1bad")), 0u);
    EXPECT_EQ(kvtest::ReadTestFile(DBFile(root)), v1) << "the version-1 file is untouched";
    EXPECT_FALSE(std::filesystem::exists(DBFile(root) + L".tmp"));
    EXPECT_FALSE(std::filesystem::exists(root + L"\\ProgramData\\Quintara\\outside.dat"));
}

TEST(PrinterDBFiles, EmptyAndDamagedDatabases) {
    std::wstring root = FreshRoot(L"empty");
    ASSERT_NO_FATAL_FAILURE(WriteFile(DBFile(root), "[base]\r\nversion=2\r\ncount=0\r\n"));
    EXPECT_EQ(RunChild(L"EmptyDatabase", root, FreshTag(L"e")), 0u);
    // No file at all reads as an empty database too.
    std::wstring none = FreshRoot(L"none");
    EXPECT_EQ(RunChild(L"EmptyDatabase", none, FreshTag(L"n")), 0u);
    // An unknown version and an absurd count are refused, cleanly.
    std::wstring v3 = FreshRoot(L"v3");
    ASSERT_NO_FATAL_FAILURE(WriteFile(DBFile(v3), "[base]\r\nversion=3\r\ncount=1\r\n[printer0]\r\nSerialNo=S\r\n"));
    EXPECT_EQ(RunChild(L"RefusedDatabase", v3, FreshTag(L"v3")), 0u);
    std::wstring huge = FreshRoot(L"huge");
    ASSERT_NO_FATAL_FAILURE(WriteFile(DBFile(huge), "[base]\r\nversion=2\r\ncount=2000000000\r\n"));
    EXPECT_EQ(RunChild(L"RefusedDatabase", huge, FreshTag(L"h")), 0u);
    // A count above the records present: the missing ones read with their defaults.
    std::wstring sparse = FreshRoot(L"sparse");
    ASSERT_NO_FATAL_FAILURE(WriteFile(DBFile(sparse), "[base]\r\nversion=2\r\ncount=3\r\n[printer0]\r\nSerialNo=S0\r\nQueueName=Q0\r\n"));
    EXPECT_EQ(RunChild(L"SparseDatabase", sparse, FreshTag(L"s")), 0u);
}

// Adding and removing printers, in a child of its own (fresh files, fresh cache), which runs a
// second child on its cache and a third on the files alone.
// Two test programs, each with an installation of its own and no tag, run side by side: the one
// that loads its database later must not replace the other's list in a cache they share (the
// printer SDK of the first would see its printers go and drop every handle).
TEST(PrinterDBFiles, AnInstallationOfItsOwnKeepsItsCacheWhileAnotherLoads) {
    const std::wstring kept = kvtest::TestFolder() + L"\\own_kept";
    const std::wstring other = kvtest::TestFolder() + L"\\own_other";
    WriteSevenPrinters(kept);
    std::filesystem::create_directories(std::filesystem::path(other));
    const std::wstring loaded = kept + L"\\loaded", go = kept + L"\\go";
    DeleteFileW(loaded.c_str());
    DeleteFileW(go.c_str());
    kv::platform::UniqueHandle first = kv::kit::StartThisProgram(ChildArguments(L"KeepsItsListWhileAnotherInstallationLoads", kept, L"-"));
    ASSERT_TRUE(first);
    // The first has its seven printers in the cache (it says so with a file), then the second,
    // whose installation has none, starts and loads its database.
    for (int i = 0; i < 6000 && GetFileAttributesW(loaded.c_str()) == INVALID_FILE_ATTRIBUTES &&
                    WaitForSingleObject(first.get(), 0) == WAIT_TIMEOUT;
         ++i)
        Sleep(10);
    EXPECT_NE(GetFileAttributesW(loaded.c_str()), INVALID_FILE_ATTRIBUTES) << "the first child loaded its database";
    EXPECT_EQ(RunChild(L"EmptyDatabase", other, L"-"), 0u);
    ASSERT_NO_FATAL_FAILURE(WriteFile(go, ""));
    EXPECT_EQ(kv::kit::ExitCodeOf(std::move(first), 120000), 0u) << "the first child's list stayed its own";
}

TEST(DBChild, DISABLED_KeepsItsListWhileAnotherInstallationLoads) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ASSERT_NE(db, nullptr);
    std::vector<ZULPrinterInfo> list;
    ASSERT_TRUE(db->GetPrinterList(list));
    ASSERT_EQ(list.size(), 7u);
    ASSERT_NO_FATAL_FAILURE(WriteFile(g_root + L"\\loaded", ""));
    const std::wstring go = g_root + L"\\go";
    for (int i = 0; i < 6000 && GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
    ASSERT_TRUE(db->GetPrinterList(list));
    EXPECT_EQ(list.size(), 7u);
    EXPECT_EQ(db->FindPrinterIndex(L"KV470 Queue 3"), 3);
}

TEST(PrinterDBChanges, AddDeleteAndRemoveReachFilesCacheAndOtherProcesses) {
    std::wstring root = FreshRoot(L"changes");
    std::string db = "[base]\r\nversion=2\r\ncount=3\r\n";
    const char* serials[] = {"SA", "SB", "SC"};
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i);
        db += "[printer" + n + "]\r\nSerialNo=" + serials[i] + "\r\nUSBID=U" + n + "\r\nQueueName=Q" + n + "\r\n";
        WriteFile(SettingsFile(root, std::wstring(serials[i], serials[i] + 2)),
                  "[setting]\r\nPaperType=" + std::to_string(20 + i) + "\r\nPaperRemain=" + std::to_string(5 * i) + "\r\n");
    }
    ASSERT_NO_FATAL_FAILURE(WriteFile(DBFile(root), db));
    EXPECT_EQ(RunChild(L"AddsDeletesAndRemoves", root, FreshTag(L"c")), 0u);
    // Files: Q0 and the new Q3 remain, in that order; SB's and SC's settings files are gone.
    EXPECT_EQ(IniInt(DBFile(root), L"base", L"count"), 2);
    EXPECT_EQ(IniString(DBFile(root), L"printer0", L"QueueName"), L"Q0");
    EXPECT_EQ(IniString(DBFile(root), L"printer1", L"QueueName"), L"Q3");
    EXPECT_EQ(IniString(DBFile(root), L"printer1", L"SerialNo"), L"SD");
    EXPECT_EQ(IniString(DBFile(root), L"printer2", L"QueueName"), L"<absent>");
    EXPECT_EQ(IniInt(SettingsFile(root, L"SD"), L"setting", L"PaperType"), 33);
    EXPECT_EQ(IniInt(SettingsFile(root, L"SA"), L"setting", L"PaperType"), 20);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile(root, L"SB")));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile(root, L"SC")));
    // A fresh process reads the same from the files.
    EXPECT_EQ(RunChild(L"SeesTheChangedPrinters", root, FreshTag(L"f")), 0u);
}

TEST(PrinterDBChanges, DeletingWithoutSettingsFileStillRemovesAndTheLastLeavesNone) {
    std::wstring root = FreshRoot(L"gone");
    WriteFile(DBFile(root), "[base]\r\nversion=2\r\ncount=2\r\n[printer0]\r\nSerialNo=G0\r\nQueueName=Q0\r\n"
                            "[printer1]\r\nSerialNo=G1\r\nQueueName=Q1\r\n");
    ASSERT_NO_FATAL_FAILURE(WriteFile(SettingsFile(root, L"G1"), "[setting]\r\nPaperType=1\r\n"));
    EXPECT_EQ(RunChild(L"DeletingAPrinterWhoseFileIsGone", root, FreshTag(L"g")), 0u);
    EXPECT_EQ(IniInt(DBFile(root), L"base", L"count"), 0);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile(root, L"G1")));
}

// ---- scenarios run in child processes ----

TEST(DBChild, DISABLED_SeesTwoPrinterChangesAfterReload) {
    ZULPrinterInfo info{};
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ASSERT_TRUE(db->GetPrinterInfoAt(2, info));
    EXPECT_EQ(info.stPrinterSetting.nPaperWidth, 2154);
    ASSERT_TRUE(db->GetPrinterInfoAt(5, info));
    EXPECT_EQ(info.stPrinterSetting.nPowerSave, 3);
}

TEST(DBChild, DISABLED_SharesTheCache) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ZULPrinterInfo info{};
    ASSERT_TRUE(db->GetPrinterInfoAt(0, info));
    EXPECT_EQ(info.stPrinterSetting.nPaperType, 42);
    EXPECT_TRUE(db->SetBuzzer(6, 9));
}

TEST(DBChild, DISABLED_ReadsMigratedDatabase) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    std::vector<ZULPrinterInfo> list;
    ASSERT_TRUE(db->GetPrinterList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].wstrSerialNo, L"AAA1");
    EXPECT_EQ(list[0].stPrinterSetting.nPaperType, 3);
    EXPECT_EQ(list[0].stPrinterSetting.tmLastNotification, 123456789012LL);
    EXPECT_EQ(list[1].stPrinterSetting.nPowerSave, 2);
}

TEST(DBChild, DISABLED_ReadsUnmigratedDatabase) {
    // The cache holds what the file says even though it could not be rewritten.
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    std::vector<ZULPrinterInfo> list;
    ASSERT_TRUE(db->GetPrinterList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].stPrinterSetting.nPaperType, 3);
    EXPECT_EQ(list[1].stPrinterSetting.nPaperType, 4);
}

TEST(DBChild, DISABLED_EmptyDatabase) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    std::vector<ZULPrinterInfo> list(3);
    EXPECT_TRUE(db->GetPrinterList(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(db->FindPrinterIndex(L"anything"), -1);
    ZULPrinterInfo info{};
    EXPECT_FALSE(db->GetPrinterInfoAt(0, info));
    EXPECT_FALSE(db->SetPaperType(0, 1));
}

TEST(DBChild, DISABLED_RefusedDatabase) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ASSERT_NE(db, nullptr);
    std::vector<ZULPrinterInfo> list;
    EXPECT_FALSE(db->GetPrinterList(list));
    EXPECT_EQ(db->FindPrinterIndex(L"S"), -1);
}

TEST(DBChild, DISABLED_SparseDatabase) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    std::vector<ZULPrinterInfo> list;
    ASSERT_TRUE(db->GetPrinterList(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].wstrQueueName, L"Q0");
    EXPECT_STREQ(list[2].wstrSerialNo, L"-");
    EXPECT_STREQ(list[2].wstrQueueName, L"");
}

TEST(DBChild, DISABLED_AddsDeletesAndRemoves) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    ASSERT_NE(db, nullptr);
    ZULPrinterInfo added{};
    wcscpy(added.wstrSerialNo, L"SD");
    wcscpy(added.wstrUSBID, L"U3");
    wcscpy(added.wstrQueueName, L"Q3");
    added.stPrinterSetting.nPaperType = 33;
    ZULPrinterInfo taken = added;
    wcscpy(taken.wstrQueueName, L"Q1");
    wcscpy(taken.wstrSerialNo, L"SX");
    EXPECT_FALSE(db->AddPrinterInfo(taken)) << "a registered queue name";
    EXPECT_TRUE(db->AddPrinterInfo(added));
    std::vector<ZULPrinterInfo> list;
    ASSERT_TRUE(db->GetPrinterList(list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[3].wstrQueueName, L"Q3");

    // Removing index 1 of four keeps the others in order.
    EXPECT_TRUE(db->RemovePrinterInfoAt(1));
    EXPECT_FALSE(db->RemovePrinterInfoAt(3));
    EXPECT_FALSE(db->RemovePrinterInfoAt(-1));
    ASSERT_TRUE(db->GetPrinterList(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].wstrQueueName, L"Q0");
    EXPECT_STREQ(list[1].wstrQueueName, L"Q2");
    EXPECT_STREQ(list[2].wstrQueueName, L"Q3");
    // SB's record went without its file; remove the file as a deletion would.
    DeleteFileW(SettingsFile(g_root, L"SB").c_str());

    // Inside a caller's transaction nothing is written until the caller's end.
    ASSERT_TRUE(db->StartTransaction());
    EXPECT_TRUE(db->DeletePrinterInfo(L"Q2"));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile(g_root, L"SC"))) << "deleted at once";
    EXPECT_EQ(IniInt(DBFile(g_root), L"base", L"count"), 3);
    EXPECT_TRUE(db->EndTransaction(true));
    EXPECT_EQ(IniInt(DBFile(g_root), L"base", L"count"), 2);

    EXPECT_FALSE(db->DeletePrinterInfo(L"Q9")) << "not registered";
    EXPECT_FALSE(db->DeletePrinterInfo(nullptr));

    // Every failure above ended its transaction: another thread can still start one at once.
    bool started = false;
    std::thread other([&] {
        started = db->StartTransaction();
        db->EndTransaction(false);
    });
    other.join();
    EXPECT_TRUE(started);

    // A second process on the same cache sees the two printers.
    EXPECT_EQ(RunChild(L"SeesTheChangedPrinters", g_root, g_tag), 0u);
}

TEST(DBChild, DISABLED_SeesTheChangedPrinters) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    std::vector<ZULPrinterInfo> list;
    ASSERT_TRUE(db->GetPrinterList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].wstrSerialNo, L"SA");
    EXPECT_EQ(list[0].stPrinterSetting.nPaperType, 20);
    EXPECT_STREQ(list[1].wstrSerialNo, L"SD");
    EXPECT_STREQ(list[1].wstrUSBID, L"U3");
    EXPECT_EQ(list[1].stPrinterSetting.nPaperType, 33);
    EXPECT_EQ(db->FindPrinterIndex(L"Q2"), -1);
}

TEST(DBChild, DISABLED_DeletingAPrinterWhoseFileIsGone) {
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    EXPECT_FALSE(db->DeletePrinterInfo(L"Q0")) << "the settings file was gone";
    EXPECT_EQ(db->FindPrinterIndex(L"Q0"), -1) << "removed all the same";
    EXPECT_TRUE(db->DeletePrinterInfo(L"Q1"));
    std::vector<ZULPrinterInfo> list(2);
    ASSERT_TRUE(db->GetPrinterList(list));
    EXPECT_TRUE(list.empty());
}

std::wstring Argument(int argc, char** argv, const char* name) {
    size_t n = strlen(name);
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], name, n) == 0) {
            std::wstring out;
            for (const char* p = argv[i] + n; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
            return out;
        }
    return L"";
}

}  // namespace

int main(int argc, char** argv) {
    g_root = Argument(argc, argv, "--root=");
    g_tag = Argument(argc, argv, "--tag=");
    if (g_root.empty()) g_root = kvtest::TestFolder();
    if (g_tag.empty()) g_tag = L"_t" + std::to_wstring(GetCurrentProcessId());
    if (g_tag == L"-") g_tag.clear();  // no tag: the objects are the folder root's
    ZULSetFolderRootForTests(g_root);
    ZULSetPrinterDBObjectTagForTests(g_tag);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
