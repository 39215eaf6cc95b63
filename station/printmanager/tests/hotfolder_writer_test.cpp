// The test writer of job folders, read back as the print manager sees a folder: the driver's
// order step by step (job information, DEVMODE, pages, the end mark, the work folder gone), a
// folder stopped before its end, a page gap, a truncated bitmap, a short DEVMODE and (on
// Windows) "job.dat" held open.
#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#define KV_PID _getpid()
#else
#include <unistd.h>
#define KV_PID getpid()
#endif

namespace {

namespace fs = std::filesystem;
using namespace kv::hotfolder;
using kv::hotfolder::testing::JobFolderWriter;

class HotFolderWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_hot = fs::temp_directory_path() / ("kv_hotwriter_" + std::to_string(KV_PID)) / test;
        std::error_code ignored;
        fs::remove_all(m_hot, ignored);
        fs::create_directories(m_hot);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_hot.parent_path(), ignored);
    }
    static JobInfo Info()
    {
        JobInfo info;
        info.docname = L"Holiday photo";
        info.jobid = 41;
        info.queuename = L"KV470 EX";
        info.linkid = L"{0f8fad5b-d9cb-469f-a165-70867728950e}";
        info.orderTime = HFSystemTime{2026, 12, 0, 27, 18, 40, 5, 123};
        return info;
    }
    static std::vector<uint8_t> Bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    JobFolderView View(const JobFolderWriter& writer)
    {
        JobFolderView view;
        EXPECT_TRUE(ReadJobFolder(writer.JobFolder(), view));
        return view;
    }
    fs::path m_hot;
    const std::wstring m_uuid = L"0f8fad5b-d9cb-469f-a165-70867728950e";
};

TEST_F(HotFolderWriter, StepByStepAsTheDriverWritesAJob)
{
    JobFolderWriter writer(m_hot, m_uuid, Info());
    ASSERT_TRUE(writer.Begin());
    EXPECT_EQ(writer.JobFolder(), m_hot / L"spool" / m_uuid);
    EXPECT_EQ(writer.WorkFolder(), m_hot / L"temp" / L"exdriver41");
    EXPECT_TRUE(fs::is_directory(writer.WorkFolder()));
    JobFolderView view = View(writer);
    EXPECT_FALSE(view.hasJobInfo);

    ASSERT_TRUE(writer.WriteJobInfo());
    view = View(writer);
    EXPECT_TRUE(view.hasJobInfo);
    ASSERT_TRUE(view.jobInfoRead);
    EXPECT_EQ(view.info.docname, L"Holiday photo");
    EXPECT_EQ(view.info.jobid, 41u);
    EXPECT_EQ(view.info.linkid, Info().linkid);
    EXPECT_FALSE(view.hasDevMode);
    EXPECT_FALSE(fs::exists(writer.WorkFolder() / L"job.dat")) << "moved, not copied";

    ASSERT_TRUE(writer.WriteDevMode());
    EXPECT_EQ(fs::file_size(writer.JobFolder() / L"job.dm"), kJobDevModeSize);
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(writer.WritePage(page));
        view = View(writer);
        EXPECT_EQ(view.pages, page);
        EXPECT_FALSE(view.complete) << "no end mark before the last step";
        const std::vector<uint8_t> file = Bytes(writer.JobFolder() / PageFileName(page));
        BitmapGeometry geometry;
        ASSERT_TRUE(ParseBitmapHeader(file.data(), file.size(), file.size(), geometry));
        EXPECT_EQ(geometry.width, 40);
        EXPECT_EQ(geometry.height, 30);
        EXPECT_EQ(file, writer.PageBytes(page));
    }
    ASSERT_TRUE(writer.End());
    view = View(writer);
    EXPECT_TRUE(view.complete);
    EXPECT_EQ(view.pages, 3);
    EXPECT_FALSE(fs::exists(writer.WorkFolder())) << "the work folder goes at the end";
    // Different pages carry different pixels (a reader that mixes them up is caught).
    EXPECT_NE(writer.PageBytes(1), writer.PageBytes(2));
}

TEST_F(HotFolderWriter, FaultsAReaderMustSurvive)
{
    JobFolderWriter writer(m_hot, m_uuid, Info());
    writer.SkipPage(4);
    writer.TruncatePage(2, 100);
    writer.ShortDevMode(600);
    ASSERT_TRUE(writer.WriteAll(6));
    const JobFolderView view = View(writer);
    EXPECT_TRUE(view.complete);
    EXPECT_EQ(view.pages, 3) << "pages count up to the gap at 4";
    EXPECT_TRUE(fs::exists(writer.JobFolder() / PageFileName(5)));
    EXPECT_FALSE(fs::exists(writer.JobFolder() / PageFileName(4)));
    EXPECT_EQ(fs::file_size(writer.JobFolder() / L"job.dm"), 600u);
    const std::vector<uint8_t> cut = Bytes(writer.JobFolder() / PageFileName(2));
    ASSERT_EQ(cut.size(), 100u);
    BitmapGeometry geometry;
    EXPECT_FALSE(ParseBitmapHeader(cut.data(), cut.size(), cut.size(), geometry)) << "the header's sizes pass the file";
}

TEST_F(HotFolderWriter, AFolderStoppedBeforeItsEndWaitsIncomplete)
{
    JobFolderWriter writer(m_hot, m_uuid, Info());
    ASSERT_TRUE(writer.Begin() && writer.WriteJobInfo() && writer.WriteDevMode() && writer.WritePage(1));
    JobFolderView view = View(writer);
    EXPECT_FALSE(view.complete);
    EXPECT_EQ(view.pages, 1);
    EXPECT_TRUE(fs::is_directory(writer.WorkFolder())) << "the driver still works on it";
    // The job is finished later.
    ASSERT_TRUE(writer.WritePage(2) && writer.End());
    view = View(writer);
    EXPECT_TRUE(view.complete);
    EXPECT_EQ(view.pages, 2);
}

#ifdef _WIN32
TEST_F(HotFolderWriter, HeldJobInformationCannotBeTakenOver)
{
    JobFolderWriter writer(m_hot, m_uuid, Info());
    ASSERT_TRUE(writer.Begin() && writer.WriteJobInfo());
    ASSERT_TRUE(writer.HoldJobInfo());
    const fs::path info = writer.JobFolder() / L"job.dat";
    std::error_code error;
    fs::rename(info, writer.JobFolder() / L"job.datRN", error);
    EXPECT_TRUE(error) << "a held file cannot be renamed";
    writer.Release();
    fs::rename(info, writer.JobFolder() / L"job.datRN", error);
    EXPECT_FALSE(error);
    const JobFolderView view = View(writer);
    EXPECT_TRUE(view.claimed);
}
#endif

}  // namespace
