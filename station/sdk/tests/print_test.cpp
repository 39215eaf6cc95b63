// The print pipeline on the emulated KV470 under the stepped clock: pages drawn on the
// recording device context, documents through the spooler form to the emulated printer and its
// job information, completion callbacks per page and per job.
#include "station/sdk/tests/print_fixture.h"

#include "layers/printerinfo/printerinfo_control.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMRequestStatus.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMRequestQueue.h"

#include <shlwapi.h>

#include <algorithm>

namespace sdktest {
namespace {

std::vector<Completion> Pages(const std::vector<Completion>& all)
{
    std::vector<Completion> out;
    for (const Completion& c : all)
        if (c.object == 1) out.push_back(c);
    return out;
}
std::vector<Completion> Jobs(const std::vector<Completion>& all)
{
    std::vector<Completion> out;
    for (const Completion& c : all)
        if (c.object == 0) out.push_back(c);
    return out;
}

// Every pixel of the image at (left, top) on the page, white elsewhere; the first mismatch.
std::string ComparePage(const RecordedPage& page, const TestImage& image, int left, int top)
{
    for (int y = 0; y < static_cast<int>(page.info.height); ++y) {
        for (int x = 0; x < static_cast<int>(page.info.width); ++x) {
            const int ix = x - left, iy = y - top;
            const bool inside = ix >= 0 && iy >= 0 && ix < image.width && iy < image.height;
            const uint32_t expected = inside ? image.Pixel(ix, iy) : 0xFFFFFFu;
            if (page.Pixel(x, y) != expected) {
                char text[160];
                std::snprintf(text, sizeof(text), "page pixel (%d,%d) is %06X, expected %06X", x, y, page.Pixel(x, y),
                              expected);
                return text;
            }
        }
    }
    return "";
}

}  // namespace

using Print = SdkPrint;

TEST_F(Print, OneFilePageReachesThePrinterAndEndsWithAPageAndAJobCallback)
{
    Open();
    const TestImage image = MakeImage(40, 30);
    const std::wstring path = WriteImage(image, L"page.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    EXPECT_GE(job, 1u);
    ASSERT_EQ(m_printer->PrintRequest(1, job, QRM_PRINT_IMAGE_SOURCE_FILE, path.c_str(), nullptr, 1, &printId, nullptr,
                                      false, nullptr, nullptr),
              0);
    EXPECT_GE(printId, 1u);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1)) << "no job completion";

    const std::vector<Completion> pages = Pages(m_completions);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    EXPECT_EQ(pages[0].njob, job);
    EXPECT_EQ(pages[0].page, printId);
    EXPECT_EQ(pages[0].handle, 1u);
    EXPECT_EQ(pages[0].copy, 1u);
    EXPECT_EQ(pages[0].copies, 1u);
    const std::vector<Completion> jobs = Jobs(m_completions);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    EXPECT_EQ(jobs[0].njob, job);
    EXPECT_EQ(jobs[0].page, 0u);
    EXPECT_NE(jobs[0].thread, GetCurrentThreadId()) << "completions run on the monitoring thread";

    const std::vector<RecordedPage> recorded = RecordedPages();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].info.width, 200u);
    EXPECT_EQ(recorded[0].info.height, 300u);
    EXPECT_EQ(ComparePage(recorded[0], image, (200 - 40) / 2, (300 - 30) / 2), "");
    // The document reached the emulated printer under its 32-character name.
    EXPECT_EQ(std::wstring(recorded[0].info.document).size(), 32u);
}

}  // namespace sdktest
