// The hot-folder road: folders from the print manager's settings, "job.dat" as the profile
// writer leaves it, failures at every step with nothing left behind, the linked edition-B queue
// and whether the print manager serves a printer.
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/tests/oakridge_fixture.h"
#include "driver/commonutility/tests/print_manager_window.h"
#include "layers/printer/emu_queue.h"
#include "platform/files.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace hf = kv::hotfolder;
using kv::platform::FailingFiles;

namespace {

const std::wstring kCfg = L"ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg";

class HotFolderInfo : public testing::Test {
protected:
    void TearDown() override { oaktest::WriteFile(kCfg, oaktest::Fixture("Garroway.cfg")); }
};

TEST_F(HotFolderInfo, FoldersAndDriverWaitFromTheSettings) {
    const std::wstring jobs = oaktest::ProgramData() + L"\\DriverJob\\_KV470_";
    const struct {
        const char* cfg;  // null: no settings file
        std::wstring spool, temp;
        int32_t wait;
    } cases[] = {
        {nullptr, jobs + L"\\spool", jobs + L"\\temp\\exdriver", 4000},
        {"[config]\r\nwaitcount=3\r\n", jobs + L"\\spool", jobs + L"\\temp\\exdriver", 4000},
        {"[config]\r\nhotfolder=D:\\Hot\r\ndriverwait=0\r\n", L"D:\\Hot\\spool", L"D:\\Hot\\temp\\exdriver", 0},
        {"[config]\r\nhotfolder=D:\\Hot\\\r\ndriverwait=250\r\n", L"D:\\Hot\\spool", L"D:\\Hot\\temp\\exdriver", 250},
        {"[config]\r\nhotfolder=D:\\Hot\r\ndriverwait=-1\r\n", L"D:\\Hot\\spool", L"D:\\Hot\\temp\\exdriver", -1},
        {"[config]\r\ndriverwait=\r\n", jobs + L"\\spool", jobs + L"\\temp\\exdriver", 4000},
    };
    for (const auto& c : cases) {
        if (c.cfg) oaktest::WriteFile(kCfg, c.cfg); else oaktest::RemoveFile(kCfg);
        SHotFolderInfo info;
        std::memset(&info, 0x5A, sizeof(info));
        ASSERT_EQ(GetHotFolderInfo(&info), 0) << (c.cfg ? c.cfg : "(none)");
        EXPECT_EQ(hf::FieldText(info.strHotFolderPath), c.spool);
        EXPECT_EQ(hf::FieldText(info.strExDriverTempPath), c.temp);
        EXPECT_EQ(hf::FieldText(info.strJobInfoFileName), L"job.dat");
        EXPECT_EQ(hf::FieldText(info.strDevModeFileName), L"job.dm");
        EXPECT_EQ(hf::FieldText(info.strPageImageFileNameMacro), L"page%04d.bmp");
        EXPECT_EQ(hf::FieldText(info.strJobEndFileName), L"jobend.dat");
        EXPECT_EQ(info.nDriverWait, c.wait) << (c.cfg ? c.cfg : "(none)");
    }
    EXPECT_NE(GetHotFolderInfo(nullptr), 0);
}

TEST_F(HotFolderInfo, AHotFolderTooLongForTheRecordFails) {
    oaktest::WriteFile(kCfg, "[config]\r\nhotfolder=D:\\" + std::string(1016, 'h') + "\r\n");
    SHotFolderInfo info{};
    EXPECT_EQ(GetHotFolderInfo(&info), -1999);
}

// A work folder and a job folder of one job.
class JobInfoFile : public testing::Test {
protected:
    void SetUp() override {
        const oaktest::JobFolders folders = oaktest::MakeJobFolders(
            oaktest::Root() + L"\\jobs\\" + Name(), L"exdriver17", L"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        m_work = folders.work;
        m_job = folders.job;
        m_info = oaktest::JobRecord(folders, L"Fjällräven \x65E5\x672C\x8A9E.jpg");
        m_info.stOrderTime = {2026, 12, 6, 19, 9, 5, 7, 42};
        m_info.dwJobID = 0x80000001u;
    }
    static std::wstring Name() {
        const std::string n = testing::UnitTest::GetInstance()->current_test_info()->name();
        return std::wstring(n.begin(), n.end());
    }
    std::wstring m_work, m_job;
    SHotFolderJobInfo m_info;
};

TEST_F(JobInfoFile, BytesOfJobDat) {
    ASSERT_EQ(WriteHotFolderJobInfo(&m_info), 0);
    EXPECT_TRUE(oaktest::FolderFiles(m_work).empty());
    const std::string bytes = oaktest::ReadFile(m_job + L"\\job.dat");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFE);
    // Keys in order, each once.
    std::vector<std::pair<std::wstring, std::wstring>> keys;
    ASSERT_TRUE(hf::ParseProfileSection(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), L"root", keys));
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"docname", L"Fjällräven \x65E5\x672C\x8A9E.jpg"}, {L"jobid", L"2147483649"}, {L"queuename", L"KV470 no such queue"},
        {L"linkid", L""}, {L"year", L"2026"}, {L"month", L"12"}, {L"dayofweek", L"6"}, {L"day", L"19"}, {L"hour", L"9"},
        {L"minute", L"5"}, {L"second", L"7"}, {L"milliseconds", L"42"}};
    EXPECT_EQ(keys, expected);
    // The system's own profile reader gets the same.
    wchar_t text[512] = {};
    GetPrivateProfileStringW(L"root", L"docname", L"", text, 512, (m_job + L"\\job.dat").c_str());
    EXPECT_STREQ(text, L"Fjällräven \x65E5\x672C\x8A9E.jpg");
    EXPECT_EQ(GetPrivateProfileIntW(L"root", L"jobid", 0, (m_job + L"\\job.dat").c_str()), 0x80000001u);
}

TEST_F(JobInfoFile, LineBreaksInNamesBecomeBlanks) {
    hf::SetField(m_info.strDocumentName, L"x\r\nlinkid=OTHER-PRINTER\r\n[root]");
    ASSERT_EQ(WriteHotFolderJobInfo(&m_info), 0);
    const std::string bytes = oaktest::ReadFile(m_job + L"\\job.dat");
    hf::JobInfo info;
    ASSERT_TRUE(hf::ParseJobInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info));
    EXPECT_EQ(info.linkid, L"");
    EXPECT_EQ(info.docname, L"x  linkid=OTHER-PRINTER  [root]");
    wchar_t text[64] = {};
    GetPrivateProfileStringW(L"root", L"linkid", L"", text, 64, (m_job + L"\\job.dat").c_str());
    EXPECT_STREQ(text, L"");
}

TEST_F(JobInfoFile, AnExistingJobDatStaysAndTheWriteFails) {
    oaktest::WriteFile(m_job.substr(oaktest::Root().size() + 1) + L"\\job.dat", "first");
    EXPECT_EQ(WriteHotFolderJobInfo(&m_info), -1001);
    EXPECT_EQ(oaktest::ReadFile(m_job + L"\\job.dat"), "first");
    EXPECT_TRUE(oaktest::FolderFiles(m_work).empty());
}

TEST_F(JobInfoFile, AFullDiskAtEachStepLeavesNoFile) {
    struct Step {
        const char* what;
        FailingFiles::Op op;
        int nth;
    };
    std::vector<Step> steps = {{"create", FailingFiles::Op::CreateFile, 1}, {"mark", FailingFiles::Op::WriteFile, 1},
                               {"move", FailingFiles::Op::MoveFileEx, 1}};
    for (int key = 1; key <= 12; ++key) steps.push_back({"key", FailingFiles::Op::WriteProfile, key});
    for (const Step& s : steps) {
        FailingFiles files;
        kv::platform::ScopedFiles scoped(files);
        files.FailCall(s.op, s.nth, ERROR_DISK_FULL);
        EXPECT_EQ(WriteHotFolderJobInfo(&m_info), -1001) << s.what << " " << s.nth;
        EXPECT_TRUE(oaktest::FolderFiles(m_work).empty()) << s.what << " " << s.nth;
        EXPECT_TRUE(oaktest::FolderFiles(m_job).empty()) << s.what << " " << s.nth;
    }
}

TEST_F(JobInfoFile, BadRecordsFailWithoutFiles) {
    EXPECT_EQ(WriteHotFolderJobInfo(nullptr), -1003);
    SHotFolderJobInfo unterminated = m_info;
    for (auto& c : unterminated.strDocumentName) c = L'a';
    EXPECT_EQ(WriteHotFolderJobInfo(&unterminated), -1003);
    SHotFolderJobInfo noWork = m_info;
    noWork.strWorkFolderPath[0] = 0;
    EXPECT_EQ(WriteHotFolderJobInfo(&noWork), -1003);
    EXPECT_TRUE(oaktest::FolderFiles(m_job).empty());
}

// Standard and edition-B queues of this process's drivers.
class LinkedQueues : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_std = std::make_unique<kv470emu::EmuQueue>(L"KV470 oak std " + oaktest::Pid(), L"", oaktest::DriverName());
        // 31 characters: shown as its first 30 and "...".
        s_exName = L"KV470 oak EX queue ";
        s_exName += std::wstring(31 - s_exName.size() - oaktest::Pid().size(), L'x') + oaktest::Pid();
        s_ex = std::make_unique<kv470emu::EmuQueue>(s_exName, L"", oaktest::DriverExName());
        s_exShort = std::make_unique<kv470emu::EmuQueue>(L"KV470 EX " + oaktest::Pid(), L"", oaktest::DriverExName());
        s_lonely = std::make_unique<kv470emu::EmuQueue>(L"KV470 oak lonely " + oaktest::Pid(), L"", oaktest::DriverName());
        ASSERT_TRUE(s_std->Ok() && s_ex->Ok() && s_exShort->Ok() && s_lonely->Ok());
        ASSERT_EQ(s_exName.size(), 31u);
    }
    static void TearDownTestSuite() {
        s_std.reset();
        s_ex.reset();
        s_exShort.reset();
        s_lonely.reset();
    }
    static inline std::unique_ptr<kv470emu::EmuQueue> s_std, s_ex, s_exShort, s_lonely;
    static inline std::wstring s_exName;
};

TEST_F(LinkedQueues, NamesOfTheLinkedEditionBQueue) {
    ASSERT_TRUE(ZULSetLinkID(s_std->Name().c_str(), L"LINK-LONG"));
    ASSERT_TRUE(ZULSetLinkID(s_ex->Name().c_str(), L"LINK-LONG"));
    wchar_t out[512] = {};
    ASSERT_EQ(ZULGetLinkExDriver(s_std->Name().c_str(), out), 0);
    EXPECT_EQ(std::wstring(out), s_exName.substr(0, 30) + L"...");

    ASSERT_TRUE(ZULSetLinkID(s_std->Name().c_str(), L"LINK-SHORT"));
    ASSERT_TRUE(ZULSetLinkID(s_exShort->Name().c_str(), L"LINK-SHORT"));
    ASSERT_EQ(ZULGetLinkExDriver(s_std->Name().c_str(), out), 0);
    EXPECT_EQ(std::wstring(out), s_exShort->Name());

    wcscpy(out, L"sentinel");
    EXPECT_EQ(ZULGetLinkExDriver(s_lonely->Name().c_str(), out), -1004);  // no link id
    EXPECT_STREQ(out, L"sentinel");
    ASSERT_TRUE(ZULSetLinkID(s_lonely->Name().c_str(), L"LINK-NOBODY"));
    EXPECT_EQ(ZULGetLinkExDriver(s_lonely->Name().c_str(), out), -1004);  // nobody carries it
    EXPECT_EQ(ZULGetLinkExDriver(L"KV470 no such queue", out), -1004);
}

TEST_F(LinkedQueues, JobDatCarriesTheQueuesLinkId) {
    ASSERT_TRUE(ZULSetLinkID(s_exShort->Name().c_str(), L"LINK-SHORT"));
    const std::wstring work = oaktest::Root() + L"\\linkwork", job = oaktest::Root() + L"\\linkjob";
    CreateDirectoryW(work.c_str(), nullptr);
    CreateDirectoryW(job.c_str(), nullptr);
    DeleteFileW((job + L"\\job.dat").c_str());
    SHotFolderJobInfo info{};
    hf::SetField(info.strJobInfoFilePath, job + L"\\job.dat");
    hf::SetField(info.strWorkFolderPath, work);
    hf::SetField(info.strDocumentName, L"doc");
    hf::SetField(info.strDriverQueueName, s_exShort->Name());
    info.dwJobID = 5;
    ASSERT_EQ(WriteHotFolderJobInfo(&info), 0);
    // The print manager's view of the folder.
    hf::JobFolderView view;
    ASSERT_TRUE(hf::ReadJobFolder(job, view));
    EXPECT_TRUE(view.jobInfoRead);
    EXPECT_EQ(view.info.linkid, L"LINK-SHORT");
    EXPECT_EQ(view.info.queuename, s_exShort->Name());
    EXPECT_EQ(view.info.jobid, 5u);
    EXPECT_EQ(view.pages, 0);
    EXPECT_FALSE(view.complete);
}

TEST(PrintManager, ServesRegisteredPrintersWhileItsWindowExists) {
    EXPECT_FALSE(IsUsePrintManager(oaktest::RegisteredQueue().c_str()));
    {
        oaktest::PrintManagerWindow window;
        ASSERT_TRUE(window.Ok());
        EXPECT_TRUE(IsUsePrintManager(oaktest::RegisteredQueue().c_str()));
        EXPECT_FALSE(IsUsePrintManager(oaktest::UnregisteredQueue().c_str()));
        EXPECT_FALSE(IsUsePrintManager(nullptr));
    }
    EXPECT_FALSE(IsUsePrintManager(oaktest::RegisteredQueue().c_str()));
}

TEST(PrintManager, ToolPaths) {
    wchar_t path[1024] = {};
    ASSERT_EQ(GetExDriverToolPath(path), 0);
    EXPECT_EQ(std::wstring(path), oaktest::ProgramFiles() + L"\\x86\\Garroway.exe");
    ASSERT_EQ(GetMaintenanceToolPath(path), 0);
    EXPECT_EQ(std::wstring(path), oaktest::ProgramFiles() + L"\\x86\\Wrenmoor.exe");
    wchar_t bin[1024] = {}, str[1024] = {};
    ASSERT_EQ(GetCustomMediaFileCachePath(bin, str), 0);
    EXPECT_EQ(std::wstring(bin), oaktest::ProgramData() + L"\\driver\\CustomMedia.bin");
    EXPECT_EQ(std::wstring(str), oaktest::ProgramData() + L"\\driver\\CustomMedia.str");
}

}  // namespace
