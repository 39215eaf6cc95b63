// A job folder of the test writer printed end to end: the job section and spool job drive the
// SDK's printer object over the emulated KV470 (the recording device context, the KV470 driver's
// settings module in the driver directory): the DEVMODE converted by the real accessor, every
// page drawn with the folder's pixels, the completions deleting the printed pages and handing
// the folder back.
#include "station/printmanager/engine/SpoolJob.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "station/printmanager/tests/spool_job_kit.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMRequestStatus.h"
#include "station/sdk/tests/print_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sdktest {
namespace {

namespace fs = std::filesystem;

// On the KV470's standard driver and its own settings module: the print manager names that driver
// in the DEVMODE it converts (so the driver takes it as its own) and asks it for "no colour
// adjustment" and, on the roll, the roll option that takes the paper's trim mode.
using SectionPrint = SdkPrintStandardDriver;

TEST_F(SectionPrint, AJobFolderPrintsEveryPageAndIsHandedBack)
{
    Open();
    PrinterSdk sdk(*m_printer);
    CPMYotAccessor accessor;
    ASSERT_EQ(accessor.Setup(m_queue.Name().c_str()), 0);

    kv::hotfolder::JobInfo info;
    info.docname = L"Two pages";
    info.jobid = 3;
    info.queuename = L"KV470 EX";
    info.linkid = L"{link}";
    const fs::path hot = fs::path(DataPath(L"HOT"));
    kv::hotfolder::testing::JobFolderWriter writer(hot, L"0f8fad5b-d9cb-469f-a165-70867728950e", info);
    // A colour photo job: the driver offers "no colour adjustment" to colour jobs alone (a
    // grayscale job's colour management is fixed).
    std::vector<uint8_t> devMode = m_devmode;
    auto* dm = reinterpret_cast<DEVMODEW*>(devMode.data());
    dm->dmFields |= DM_COLOR;
    dm->dmColor = DMCOLOR_COLOR;
    writer.SetDevMode(std::move(devMode));
    ASSERT_TRUE(writer.WriteAll(2));
    const JOB_FOLDER_INFO folder = ClaimWholeFolder(writer, 2);

    CSpoolJob job(m_queue.Name(), 1, sdk, &OnCompletion);
    job.UpdateJob(folder);
    EXPECT_EQ(job.DocumentName(), L"Two pages");
    int stmOff = 0, printing = 0;
    ASSERT_EQ(job.PrintRequest(reinterpret_cast<void*>(1), accessor, stmOff, printing), 0);  // convert and begin
    ASSERT_EQ(job.PrintRequest(reinterpret_cast<void*>(1), accessor, stmOff, printing), 0);  // pages and end
    EXPECT_EQ(stmOff, 1);
    ASSERT_TRUE(RunUntilJobCompletions(1)) << "no job completion";

    // The completions as the controller hands them on.
    std::wstring handedBack;
    int pagesDone = 0;
    for (const Completion& c : m_completions) {
        QRMPrintCompletionData data{};
        data.nNJobID = c.njob;
        data.nPageID = c.page;
        data.eCompleteObject = c.object;
        data.eCompleteResult = c.result;
        EXPECT_EQ(c.result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
        std::wstring path;
        job.NotifyPrintCompletion(data, path);
        if (c.object != 0) ++pagesDone;
        else handedBack = path;
    }
    EXPECT_EQ(pagesDone, 2);
    EXPECT_EQ(handedBack, writer.JobFolder().wstring());
    EXPECT_FALSE(fs::exists(writer.JobFolder() / L"page0001.bmpRN")) << "printed pages are deleted";
    EXPECT_FALSE(fs::exists(writer.JobFolder() / L"page0002.bmpRN"));

    // What reached the printer: both pages, with the folder's pixels, centred on the page.
    const std::vector<RecordedPage> recorded = RecordedPages();
    ASSERT_EQ(recorded.size(), 2u);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const RecordedPage& r = recorded[static_cast<size_t>(page - 1)];
        const int left = (static_cast<int>(r.info.width) - 40) / 2, top = (static_cast<int>(r.info.height) - 30) / 2;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{17, 13}, std::pair{39, 29}}) {
            const uint32_t expected = (static_cast<uint32_t>((x ^ y ^ page) & 0xFF) << 16) |
                                      (static_cast<uint32_t>((page * 11 + y) & 0xFF) << 8) |
                                      static_cast<uint32_t>((page * 37 + x) & 0xFF);
            EXPECT_EQ(r.Pixel(left + x, top + y), expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace sdktest
