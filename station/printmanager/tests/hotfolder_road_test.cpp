// A job folder of the hot folder printed by the print manager on to the printer: the folder the
// edition-B driver leaves in the hot folder (written by the test writer in the driver's order) is
// carried by the job section and spool job through the SDK's printer object on the standard queue
// of an emulated KV470; the document the recording device context kept is played by the spooler's
// print processor through job control and the queue's installed driver to the printer, which
// decodes it: a colour photo and a grayscale one, borderless on the queue's A4 roll, and a sheet
// of two pages as edition B's job control lays them out.
#include "station/printmanager/engine/SpoolJob.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "station/printmanager/tests/spool_job_kit.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMRequestStatus.h"
#include "station/sdk/tests/print_road_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace sdktest {
namespace {

namespace fs = std::filesystem;

constexpr int kA4Width = 2100, kA4Length = 2970;   // 0.1 mm
// The sheet as large as the recording device context's page on A4 (60 dpi).
constexpr int kSheetWidth = kA4Width * 60 / 254, kSheetHeight = kA4Length * 60 / 254;

using HotFolderRoad = SdkPrintRoadStandardDriver;

// The sheet bitmap of a job folder: a photo over the whole sheet, or two photos one above the
// other with a white gap between them (the two cells of two pages per sheet).
std::vector<uint8_t> SheetPixels(bool gray, bool twoUp)
{
    const TestImage photo = Photo(kSheetWidth, kSheetHeight, gray);
    const size_t stride = (static_cast<size_t>(kSheetWidth) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> pixels(stride * kSheetHeight);
    const uint8_t* bits = photo.bmp.data() + sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < kSheetHeight; ++y) {   // the photo's rows bottom-up, the page's top first
        std::memcpy(&pixels[static_cast<size_t>(y) * stride], bits + static_cast<size_t>(kSheetHeight - 1 - y) * stride, stride);
        if (twoUp && y >= kSheetHeight / 2 - 20 && y < kSheetHeight / 2 + 20)
            std::memset(&pixels[static_cast<size_t>(y) * stride], 0xFF, static_cast<size_t>(kSheetWidth) * 3);
    }
    return pixels;
}

// Each job folder through the print manager's spool job and the SDK to the printer.
TEST_F(HotFolderRoad, JobFoldersOfPhotosAndOfTwoPagesReachThePrinter)
{
    Open();
    PrinterSdk sdk(*m_printer);
    CPMYotAccessor accessor;
    ASSERT_EQ(accessor.Setup(m_queue.Name().c_str()), 0);
    int number = 0;
    for (const HotFolderRoadJob& c : kHotFolderRoadJobs) {
        SCOPED_TRACE(c.what);
        m_completions.clear();
        KvPeClearDcPages();
        kv::hotfolder::JobInfo info;
        info.docname = L"Road photo";
        info.jobid = static_cast<uint32_t>(++number);
        info.queuename = L"KV470 EX";
        info.linkid = L"{link}";
        wchar_t uuid[64];
        swprintf(uuid, 64, L"6b1f0c2e-8a73-4d59-b0e4-%012d", number);
        kv::hotfolder::testing::JobFolderWriter writer(fs::path(DataPath(L"HOT")), uuid, info);
        writer.SetDevMode(JobDevmode(c.gray));
        writer.SetPageSize(kSheetWidth, kSheetHeight);
        ASSERT_TRUE(writer.Begin() && writer.WriteJobInfo() && writer.WriteDevMode());
        // The sheet the driver wrote, then the end of the job.
        const fs::path page = writer.JobFolder() / L"page0001.bmp";
        {
            std::vector<uint8_t> file = kv::hotfolder::testing::PageFile(1, kSheetWidth, kSheetHeight);
            const std::vector<uint8_t> pixels = SheetPixels(c.gray, c.twoUp);
            // The writer's page file with this sheet's pixels, bottom-up as a BMP keeps them.
            const size_t stride = pixels.size() / kSheetHeight, header = file.size() - pixels.size();
            for (int y = 0; y < kSheetHeight; ++y)
                std::memcpy(&file[header + static_cast<size_t>(kSheetHeight - 1 - y) * stride],
                            &pixels[static_cast<size_t>(y) * stride], stride);
            std::FILE* out = _wfopen(page.c_str(), L"wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
        ASSERT_TRUE(writer.End());
        const JOB_FOLDER_INFO folder = ClaimWholeFolder(writer, 1);

        CSpoolJob job(m_queue.Name(), 1, sdk, &OnCompletion);
        job.UpdateJob(folder);
        int stmOff = 0, printing = 0;
        ASSERT_EQ(job.PrintRequest(reinterpret_cast<void*>(1), accessor, stmOff, printing), 0);  // convert and begin
        ASSERT_EQ(job.PrintRequest(reinterpret_cast<void*>(1), accessor, stmOff, printing), 0);  // the page and the end
        ASSERT_TRUE(RunUntilJobCompletions(1)) << "no job completion";
        for (const Completion& done : m_completions) EXPECT_EQ(done.result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);

        PrintedDocument printed;
        PlayLastDocument(&printed);
        if (HasFatalFailure()) return;
        ExpectOnePhotoPage(printed, c.gray);
        if (HasFatalFailure()) return;
        const KvEmuDecodedJob& d = printed.decoded;
        if (c.twoUp)
            ExpectTwoPagesOneAboveTheOther(d.printed[0], kA4Length);
        else
            ExpectWholeArea(d, d.printed[0], kA4Width, kA4Length, true);
    }
}

}  // namespace
}  // namespace sdktest
