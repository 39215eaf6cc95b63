// The hot-folder output with its Windows host under Wine: a whole job folder of real files (the
// entries a print manager reads), and a full disk while a page bitmap is written: the page fails,
// nothing half-written enters the job folder, and the abort leaves neither folder behind.
#include "driver/gd/jobcontrol/WinHotFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "driver/gd/jobcontrol/kit/quiet_render.h"
#include "platform/files.h"

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;

// A rendering module that delivers nothing: every sheet is white.
using WhiteRender = JcQuietRender;

struct Folders {
    // The process id keeps test runs going on at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("kvhf_" + std::to_string(GetCurrentProcessId()));
    Folders() { fs::create_directories(root / "hot"); }
    ~Folders()
    {
        // With an error code remove_all reports trouble instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static std::u16string U(const fs::path& p)
    {
        // On Windows a wide character is one UTF-16 unit, so copying unit by unit loses nothing.
        const std::wstring w = p.wstring();
        return std::u16string(w.begin(), w.end());
    }
    void Bind(Win32HotFolderHost* host) const
    {
        const fs::path hot = root / "hot", work = root / "work";
        // The paths are captured by value because the callback is called long after Bind has
        // returned.
        host->hotFolderInfo = [hot, work](JcHotFolderInfo* info) {
            info->hotFolder = U(hot);
            info->tempRoot = U(work);
            info->driverWait = 0;
            return true;
        };
        host->jobInfoWriter = [](const JcHotFolderJobInfo& info) {
            std::ofstream(fs::path(std::wstring(info.jobInfoPath.begin(), info.jobInfoPath.end()))) << "job\n";
            return true;
        };
        host->devmodeWriter = [](const void*, const std::u16string& path) {
            std::ofstream(fs::path(std::wstring(path.begin(), path.end())), std::ios::binary) << std::string(1016, '\0');
            return true;
        };
    }
    std::vector<std::string> JobFolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& job : fs::directory_iterator(root / "hot"))
            for (const auto& e : fs::directory_iterator(job.path())) names.push_back(e.path().filename().string());
        // Directory iteration has no promised order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct HotJob {
    CJobCon job;
    JCOutputWriter writer{};
    std::uint8_t devmode[1016] = {};
    HotJob()
    {
        job.m_block.m_wJobFlags = kJobHotFolder;
        job.m_block.m_nPrintWidth = 30;
        job.m_block.m_nPrintHeight = 20;
        job.m_block.m_wOrientation = 1;
        job.m_block.m_wResX = job.m_block.m_wResY = 360;
        // Joined to the `work` root, this id gives the folder work7 that the tests look for.
        writer.dwJobId = 7;
        job.m_pWriter = &writer;
        job.m_pDevMode = devmode;
    }
    CHotFolderOutput* Out() { return static_cast<CHotFolderOutput*>(job.m_pOutputKind[1].get()); }
};

TEST(HotFolderWin, AJobFolderOfRealFiles)
{
    Folders folders;
    Win32HotFolderHost host;
    folders.Bind(&host);
    WhiteRender render;
    HotJob j;
    ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
    EXPECT_EQ(j.Out()->m_wstrUuid.size(), 36u) << "a UUID in its string form";
    JcBandPlan plan;
    ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
    ASSERT_EQ(j.Out()->EndPage(&j.job, 0), 1);
    ASSERT_EQ(j.Out()->EndDoc(&j.job), 1);
    EXPECT_EQ(folders.JobFolderEntries(), (std::vector<std::string>{"job.dat", "job.dm", "jobend.dat", "page0001.bmp"}));
    EXPECT_FALSE(fs::exists(folders.root / "work7")) << "the work folder goes at the end";
    // A row of 30 pixels is 90 bytes plus 2 of padding, so 20 rows and the headers make 1894
    // bytes.
    for (const auto& job : fs::directory_iterator(folders.root / "hot"))
        EXPECT_EQ(fs::file_size(job.path() / "page0001.bmp"), 54u + 20u * 92u);
}

TEST(HotFolderWin, AFullDiskLosesNothingAndLeavesNothing)
{
    Folders folders;
    Win32HotFolderHost host;
    folders.Bind(&host);
    WhiteRender render;
    HotJob j;
    ASSERT_EQ(DsplStartDoc(&j.job, host, &render), 1);
    JcBandPlan plan;
    ASSERT_GT(j.Out()->StartPage(&j.job, &plan), 0u);
    // Put in place only after StartPage, so job.dat and job.dm are already in the folder and the
    // failure falls into EndPage. `use` is declared after `failing` and therefore ends first.
    kv::platform::FailingFiles failing;
    kv::platform::ScopedFiles use(failing);
    failing.FailCall(kv::platform::FailingFiles::Op::WriteFile, 3, ERROR_DISK_FULL);
    EXPECT_EQ(j.Out()->EndPage(&j.job, 0), 0);
    EXPECT_FALSE(fs::exists(folders.root / "work7" / "page0001.bmp")) << "the half-written page is deleted";
    // Neither a page nor jobend.dat is there, so a reader cannot take the folder for a finished
    // job.
    EXPECT_EQ(folders.JobFolderEntries(), (std::vector<std::string>{"job.dat", "job.dm"}));
    EXPECT_EQ(j.Out()->AbortDoc(&j.job), 1);
    EXPECT_TRUE(fs::is_empty(folders.root / "hot")) << "the unclaimed job folder goes";
    EXPECT_FALSE(fs::exists(folders.root / "work7"));
}

}  // namespace
}  // namespace kv::jobcontrol
