// Oakridge.dll's files through the emulated platform's file forms: the built library, loaded as
// the driver modules load it, writes "job.dat" and reads its settings through the file seam of
// its own copy of platform/, so a full disk at any step of the write, chosen from the test,
// fails the write and leaves no file behind, and an unreadable settings file reads as a missing
// one (the driver wait's default).
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "driver/commonutility/tests/oakridge_fixture.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace hf = kv::hotfolder;

namespace {

const std::wstring kCfg = L"ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg";

class OakridgeFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KvPeClearFileFailures(), KVPE_OK);
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring path(self);
        path.erase(path.find_last_of(L'\\') + 1);
        m_module.reset(LoadLibraryW((path + L"Oakridge.dll").c_str()));
        ASSERT_TRUE(m_module) << "the built Oakridge.dll beside the test";
        m_write = reinterpret_cast<PFN_WriteHotFolderJobInfo>(GetProcAddress(m_module.get(), "WriteHotFolderJobInfo"));
        m_info = reinterpret_cast<PFN_GetHotFolderInfo>(GetProcAddress(m_module.get(), "GetHotFolderInfo"));
        ASSERT_TRUE(m_write && m_info);
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring base = oaktest::Root() + L"\\files_" + std::wstring(name.begin(), name.end());
        const oaktest::JobFolders folders =
            oaktest::MakeJobFolders(base, L"exdriver3", L"6B29FC40-CA47-1067-B31D-00DD010662DA");
        m_work = folders.work;
        m_job = folders.job;
        m_record = oaktest::JobRecord(folders, L"Harbour at dusk.tif");
        m_record.stOrderTime = {2026, 12, 3, 30, 9, 41, 7, 5};
        m_record.dwJobID = 41;
    }
    void TearDown() override {
        KvPeClearFileFailures();
        oaktest::WriteFile(kCfg, oaktest::Fixture("Garroway.cfg"));
    }

    kv::platform::UniqueModule m_module;
    PFN_WriteHotFolderJobInfo m_write = nullptr;
    PFN_GetHotFolderInfo m_info = nullptr;
    std::wstring m_work, m_job;
    SHotFolderJobInfo m_record;
};

TEST_F(OakridgeFiles, AFullDiskAtEachStepOfTheLibrarysWriteLeavesNoFile) {
    struct Step {
        const wchar_t* call;
        DWORD skip;  // calls of that name that pass first
    };
    std::vector<Step> steps = {{L"CreateFile", 0}, {L"WriteFile", 0}, {L"MoveFileEx", 0}};
    for (DWORD key = 0; key < 12; ++key) steps.push_back({L"WritePrivateProfileString", key});
    for (const Step& s : steps) {
        const std::string what = oaktest::Narrow(s.call) + " after " + std::to_string(s.skip);
        ASSERT_EQ(KvPeClearFileFailures(), KVPE_OK);
        ASSERT_EQ(KvPeFailFileCall(s.call, s.skip, ERROR_DISK_FULL, 1), KVPE_OK);
        EXPECT_EQ(m_write(&m_record), -1001) << what;
        EXPECT_GT(KvPeFileCallCount(s.call), s.skip) << what << ": the library's call reached the emulated form";
        EXPECT_TRUE(oaktest::FolderFiles(m_work).empty()) << what;
        EXPECT_TRUE(oaktest::FolderFiles(m_job).empty()) << what;
    }
    // Without a failure the same write lands, and every write went through the seam.
    ASSERT_EQ(KvPeClearFileFailures(), KVPE_OK);
    ASSERT_EQ(m_write(&m_record), 0);
    EXPECT_EQ(oaktest::FolderFiles(m_job), std::vector<std::wstring>{L"job.dat"});
    EXPECT_TRUE(oaktest::FolderFiles(m_work).empty());
    EXPECT_EQ(KvPeFileCallCount(L"CreateFile"), 1u);
    EXPECT_EQ(KvPeFileCallCount(L"WriteFile"), 1u);
    EXPECT_EQ(KvPeFileCallCount(L"WritePrivateProfileString"), 13u) << "twelve keys and the cache flush";
    EXPECT_EQ(KvPeFileCallCount(L"MoveFileEx"), 1u);
}

TEST_F(OakridgeFiles, AnUnreadableSettingsFileReadsAsAMissingOne) {
    oaktest::WriteFile(kCfg, "[config]\r\ndriverwait=250\r\n");
    SHotFolderInfo info{};
    ASSERT_EQ(m_info(&info), 0);
    EXPECT_EQ(info.nDriverWait, 250);
    EXPECT_EQ(KvPeFileCallCount(L"GetPrivateProfileString"), 1u);
    ASSERT_EQ(KvPeFailFileCall(L"GetPrivateProfileString", 0, ERROR_SHARING_VIOLATION, 1), KVPE_OK);
    ASSERT_EQ(m_info(&info), 0);
    EXPECT_EQ(info.nDriverWait, 4000) << "the default, as without the file";
    ASSERT_EQ(m_info(&info), 0);
    EXPECT_EQ(info.nDriverWait, 250) << "read again once the file can be read";
}

}  // namespace

int main(int argc, char** argv) {
    ZULSetFolderRootForTests(oaktest::Root());
    // The library's own copy of the folder code reads the same installation.
    if (!ZULSetProcessFolderRootForTests(oaktest::Root())) return 3;
    ZULSetPrinterDBObjectTagForTests(L"_oakf" + oaktest::Pid());
    oaktest::InstallSuite();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
