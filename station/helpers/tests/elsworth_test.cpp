// The elevated admin operations: the command line's table of exit codes, the spool folder value
// written with its terminating null (in a key of the test's own, not the machine's), packages
// installed for two emulated printers (installed 2, installed with an error 3, failing 1, a
// profile outside the package 1 with nothing touched), and Elsworth.exe's own exit codes.
#include "station/helpers/elsworth/ElsworthApp.h"

#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/stationutil/tests/paper_package_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kSpoolKey = L"Software\\Quintara\\Elsworth test " + kPid;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring BinFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring bin(exe);
    return bin.substr(0, bin.rfind(L'\\') + 1);
}

int RunElsworth(const std::vector<std::wstring>& arguments) {
    CElsworthApp app(L"Elsworth test");
    return app.Run(arguments);
}

TEST(ElsworthCommandLine, BadArgumentsGiveMinus1004) {
    const std::vector<std::vector<std::wstring>> cases = {
        {}, {L"1"}, {L"1", L""}, {L"2", L""}, {L"3", L"C:\\spool"}, {L"abc", L"C:\\spool"}, {L"0", L"x"}};
    for (const auto& arguments : cases) EXPECT_EQ(kElsworthBadParameter, RunElsworth(arguments)) << arguments.size();
}

TEST(ElsworthSpoolFolder, StoresTheFolderWithItsTerminatingNull) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSpoolKey.c_str());
    CElsworthApp app(L"Elsworth test");
    app.m_hSpoolRoot = HKEY_CURRENT_USER;
    app.m_strSpoolKey = kSpoolKey;
    EXPECT_EQ(kElsworthRegistryOpen, app.Run({L"1", L"D:\\Spool"})) << "the key is not there";
    kv::platform::UniqueHKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kSpoolKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             key.put(), nullptr));
    const std::wstring folder = L"D:\\Print Spool\\KV470";
    EXPECT_EQ(0, app.Run({L"1", folder}));
    EXPECT_EQ(0, app.Result());
    wchar_t value[128] = {};
    DWORD type = 0, size = sizeof(value);
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key.get(), L"DefaultSpoolDirectory", nullptr, &type, reinterpret_cast<BYTE*>(value), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ((folder.size() + 1) * sizeof(wchar_t), size) << "(length + 1) x 2 bytes";
    EXPECT_EQ(folder, value);
    key.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, kSpoolKey.c_str());
}

class ElsworthPackages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        ZULSetPrinterDBObjectTagForTests(L"_elsworth" + kPid);
        s_a = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 elsworth A"));
        s_b = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 elsworth B"));
        kvtest::InstallPackageFixture({s_a->AnsiName(), s_b->AnsiName()});
    }
    static void TearDownTestSuite() {
        kvtest::RemovePackageProfiles();
        delete s_a;
        delete s_b;
        ZULSetFolderRootForTests(L"");
    }
    void SetUp() override {
        for (auto* q : {s_a, s_b}) {
            ASSERT_TRUE(q->Ok()) << Narrow(q->Error());
            ASSERT_EQ(0, KvEmuReset(q->AnsiName().c_str()));
            ASSERT_EQ(0, KvEmuResetMemory(q->AnsiName().c_str()));
            KvEmuClearFaults(q->AnsiName().c_str());
        }
        kvtest::RemovePackageProfiles();
        kvtest::RemoveTestFile(kvtest::kPackageMaint + L"PaperDefinition.xml");
    }
    static bool DefinitionInstalled() {
        return kvtest::PathThere(kvtest::TestFolder() + L"\\" + kvtest::kPackageMaint + L"PaperDefinition.xml");
    }
    static inline kv470emu::EmuQueue* s_a = nullptr;
    static inline kv470emu::EmuQueue* s_b = nullptr;
};

TEST_F(ElsworthPackages, InstalledGivesTwo) {
    const std::wstring package = kvtest::WritePaperPackage(L"Good " + kPid + L".paper", kvtest::kPackageCustomProfile);
    EXPECT_EQ(2, RunElsworth({L"2", package}));
    EXPECT_TRUE(DefinitionInstalled());
    EXPECT_TRUE(kvtest::PathThere(kvtest::ColourFolder() + kvtest::kPackageCustomProfile));
}

TEST_F(ElsworthPackages, InstalledWithAFailingPrinterGivesThree) {
    ASSERT_EQ(0, KvEmuQueueFault(s_b->AnsiName().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    const std::wstring package = kvtest::WritePaperPackage(L"Half " + kPid + L".paper", kvtest::kPackageCustomProfile);
    EXPECT_EQ(3, RunElsworth({L"2", package}));
    EXPECT_TRUE(DefinitionInstalled()) << "one printer took the papers";
}

TEST_F(ElsworthPackages, AMissingOrRefusedPackageGivesOneAndInstallsNothing) {
    EXPECT_EQ(1, RunElsworth({L"2", kvtest::TestFolder() + L"\\no such package.paper"}));
    const std::wstring evil = kvtest::WritePaperPackage(L"Evil " + kPid + L".paper", L"..\\..\\x.icc");
    EXPECT_EQ(1, RunElsworth({L"2", evil}));
    EXPECT_FALSE(DefinitionInstalled());
    EXPECT_FALSE(kvtest::PathThere(kvtest::ColourFolder() + kvtest::kPackageCustomProfile));
}

// Elsworth.exe itself: no arguments or an unknown operation end with -1004.
TEST(ElsworthProgram, ExitCodes) {
    for (const wchar_t* arguments : {L"", L" 3 \"C:\\spool\""}) {
        const std::wstring exe = BinFolder() + L"Elsworth.exe";
        std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process));
        kv::platform::UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(kElsworthBadParameter, static_cast<int>(code)) << Narrow(arguments);
    }
}

}  // namespace
