// The print pipeline on the emulated KV470 under the stepped clock: pages drawn on the
// recording device context, documents through the spooler form to the emulated printer and its
// job information, completion callbacks per page and per job.
#include "station/sdk/tests/print_fixture.h"

#include "layers/settingstap/settings_tap_control.h"
#include "common/tests/test_files.h"
#include "platform/handles.h"
#include "station/sdk/QRMLockRules.h"
#include "station/sdk/QRMPrinterState.h"
#include "driver/ui/api/QRMYotApi.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMRequestStatus.h"
#include "station/sdk/QRMJob.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMRequestQueue.h"

#include <psapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace sdktest {
namespace {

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
// The tests that set the stand-in's extension level (the driver's module always grants FULL).
using PrintTapped = SdkPrintTapped;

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

namespace sdktest {
namespace {

IStream* StreamOf(const TestImage& image)
{
    return SHCreateMemStream(image.bmp.data(), static_cast<UINT>(image.bmp.size()));
}

// Draws a filled 10 x 10 square at (5, 5) in pure red (the drawing function of a page).
std::vector<QRMOptionalDrawData> g_drawn;
void __cdecl DrawSquare(QRMOptionalDrawData* d)
{
    g_drawn.push_back(*d);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{5, 5, 15, 15};
    FillRect(d->hPrintDC, &r, red);
    DeleteObject(red);
}

}  // namespace

// Three copies of the driver's A4 page (297 mm) in one document: the paper queued behind the page
// in print stays above the request time-out's 250 mm until the printer has printed a page, so the
// document is closed only because the printer prints while the spooler writes it (a printer that
// takes the document at its end would wait for it for ever).
TEST_F(Print, StreamCopiesShareOnePrintIdAndLandAtTheirPosition)
{
    ASSERT_EQ(KvEmuSetPrintWhileSpooling(Emu().c_str(), 1), 0);
    Open();
    const TestImage image = MakeImage(30, 20);
    IStream* stream = StreamOf(image);
    ASSERT_NE(stream, nullptr);
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    const RECT at{10, 20, 0, 0};
    ASSERT_EQ(m_printer->PrintRequest(1, job, QRM_PRINT_IMAGE_SOURCE_STREAM, stream, &at, 3, &printId, nullptr, false,
                                      nullptr, nullptr),
              0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    stream->Release();
    const std::vector<Completion> pages = Pages(m_completions);
    ASSERT_EQ(pages.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i].page, printId) << i;
        EXPECT_EQ(pages[i].copy, i + 1) << i;
        EXPECT_EQ(pages[i].copies, 3u) << i;
        EXPECT_EQ(pages[i].result, QRM_PRINT_COMPLETE_RESULT_SUCCESS) << i;
    }
    const std::vector<RecordedPage> recorded = RecordedPages();
    ASSERT_EQ(recorded.size(), 3u);
    for (const RecordedPage& page : recorded) EXPECT_EQ(ComparePage(page, image, 10, 20), "");
    // One document for the three copies.
    EXPECT_EQ(std::wstring(recorded[0].info.document), std::wstring(recorded[2].info.document));
    EXPECT_EQ(recorded[2].info.pageInDocument, 3u);
    // The next request of the process gets the next print id.
    uint32_t job2 = 0, next = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job2, OnCompletion, nullptr, nullptr), 0);
    EXPECT_EQ(job2, job + 1);
    const std::wstring path = WriteImage(image, L"next.bmp");
    ASSERT_EQ(m_printer->PrintRequest(1, job2, QRM_PRINT_IMAGE_SOURCE_FILE, path.c_str(), nullptr, 1, &next, nullptr,
                                      false, nullptr, nullptr),
              0);
    EXPECT_EQ(next, printId + 1);
}

TEST_F(Print, CallbackOnlyPagesDrawOnlyTheCallbackAndPrintIdLinesAppear)
{
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\x64\\Ashgrove.dll.ini", "[Page]\r\nDrawPrintID=1\r\n");
    KvPeSetDcPageSize(600, 600);
    Open();
    g_drawn.clear();
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    int context = 7;
    ASSERT_EQ(m_printer->PrintRequest(1, job, QRM_PRINT_IMAGE_SOURCE_FILE, nullptr, nullptr, 1, &printId, nullptr, true,
                                      DrawSquare, &context),
              0);
    const TestImage image = MakeImage(20, 20);
    const std::wstring path = WriteImage(image, L"id.bmp");
    uint32_t second = 0;
    ASSERT_EQ(m_printer->PrintRequest(1, job, QRM_PRINT_IMAGE_SOURCE_FILE, path.c_str(), nullptr, 1, &second, nullptr,
                                      false, nullptr, nullptr),
              0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].nPrintID, printId);
    EXPECT_EQ(g_drawn[0].nNJobID, job);
    EXPECT_EQ(g_drawn[0].pContext, &context);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_drawn[0].Handle), 1u);
    const std::vector<RecordedPage> recorded = RecordedPages();
    ASSERT_EQ(recorded.size(), 2u);
    // The callback-only page: the square and nothing else.
    size_t coloured = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            const bool square = x >= 5 && x < 15 && y >= 5 && y < 15;
            const uint32_t p = recorded[0].Pixel(x, y);
            if (square) {
                EXPECT_EQ(p, 0xFF0000u) << x << "," << y;
            } else if (p != 0xFFFFFFu) {
                ++coloured;
            }
        }
    EXPECT_EQ(coloured, 0u) << "a callback-only page draws no image and no identity lines";
    // The image page carries the identity lines at (50, 400) and (200, 450).
    size_t text = 0;
    for (int y = 395; y < 480; ++y)
        for (int x = 40; x < 600; ++x) text += recorded[1].Pixel(x, y) != 0xFFFFFFu ? 1 : 0;
    EXPECT_GT(text, 50u) << "DrawPrintID lines";
    EXPECT_EQ(ComparePage(recorded[1], image, 290, 290).substr(0, 10), std::string("page pixel").substr(0, 10))
        << "the text is on the page besides the image";
}

// Pages join the open job only when their DEVMODEs differ in paper size and length alone; jobs with
// extended settings never join, and their settings reach the driver's module: the last job's
// DEVMODE names media 701, its settings media 700, and the job's DEVMODE made by the driver's
// module names media 700 (so it passes the paper check of the loaded paper 0). The first document
// has two pages (297 and 150 mm), so the printer prints while the spooler writes it.
TEST_F(Print, JobsJoinOnlyWhenTheDevmodesDifferInPaperLength)
{
    ASSERT_EQ(KvEmuSetPrintWhileSpooling(Emu().c_str(), 1), 0);
    const std::vector<uint8_t> otherMedia = ModuleDevmode(m_yot, m_queue.Name(), 701);
    ASSERT_EQ(otherMedia.size(), kYotDevmodeSize) << "the driver's DEVMODE of media 701";
    ASSERT_EQ(reinterpret_cast<const DEVMODEW*>(otherMedia.data())->dmMediaType, 701u);
    Open();
    const TestImage image = MakeImage(8, 8);
    const std::wstring path = WriteImage(image, L"join.bmp");
    auto job = [&](const std::vector<uint8_t>& devmode, const QRMPrintSettingEX* settings) {
        uint32_t id = 0, printId = 0;
        EXPECT_EQ(m_printer->BeginJob(1, reinterpret_cast<const DEVMODEW*>(devmode.data()), &id, OnCompletion, nullptr,
                                      settings),
                  0);
        EXPECT_EQ(m_printer->PrintRequest(1, id, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
        EXPECT_EQ(m_printer->EndJob(1, id), 0);
        return id;
    };
    job(m_devmode, nullptr);
    auto processor = m_printer->PrintProcessor();
    ASSERT_TRUE(processor);
    EXPECT_EQ(processor->RequestQueue()->Count(), 1u);
    job(Sized(2100, 1500), nullptr);  // only the paper size and length differ: joins
    EXPECT_EQ(processor->RequestQueue()->Count(), 1u);
    job(Sized(2070, 1000), nullptr);  // another width: a job of its own
    EXPECT_EQ(processor->RequestQueue()->Count(), 2u);
    int32_t media = 700;
    QRMPrintSettingEX settings{};
    settings.pnMedia = &media;
    job(Sized(2070, 1000), &settings);  // extended settings never join
    EXPECT_EQ(processor->RequestQueue()->Count(), 3u);
    job(otherMedia, &settings);
    EXPECT_EQ(processor->RequestQueue()->Count(), 4u);
    CQRMJob* last = processor->RequestQueue()->GetLatestJob();
    ASSERT_NE(last, nullptr);
    const DEVMODEW* inner = last->GetInnerYotAdjustDevMode();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->dmMediaType, 700u) << "the media item the job's extended settings wrote";
    ASSERT_TRUE(RunUntilJobCompletions(5));
    for (const Completion& c : Jobs(m_completions)) EXPECT_EQ(c.result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    EXPECT_EQ(Pages(m_completions).size(), 5u);
    const std::vector<RecordedPage> recorded = RecordedPages();
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(std::wstring(recorded[1].info.document), std::wstring(recorded[0].info.document)) << "joined";
    EXPECT_NE(std::wstring(recorded[2].info.document), std::wstring(recorded[1].info.document));
    EXPECT_NE(std::wstring(recorded[3].info.document), std::wstring(recorded[2].info.document));
}

TEST_F(Print, EndStatesFromThePrinter)
{
    struct Row {
        const char* what;
        int32_t endState;
        int32_t pictureCount;
        int32_t pageResult;
    };
    const Row rows[] = {
        {"completed", 2, -1, QRM_PRINT_COMPLETE_RESULT_SUCCESS},
        {"picture count unlike the pages", 2, 5, QRM_PRINT_COMPLETE_RESULT_CANCEL},
        {"canceled on the printer", 3, -1, QRM_PRINT_COMPLETE_RESULT_CANCEL},
    };
    Open();
    const TestImage image = MakeImage(8, 8);
    const std::wstring path = WriteImage(image, L"end.bmp");
    for (const Row& row : rows) {
        KvEmuSetDocumentOutcome(Emu().c_str(), row.endState, row.pictureCount, 1);
        m_completions.clear();
        uint32_t job = 0, printId = 0;
        ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0) << row.what;
        ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
        ASSERT_EQ(m_printer->EndJob(1, job), 0);
        ASSERT_TRUE(RunUntilJobCompletions(1)) << row.what;
        const std::vector<Completion> pages = Pages(m_completions);
        ASSERT_EQ(pages.size(), 1u) << row.what;
        EXPECT_EQ(pages[0].result, row.pageResult) << row.what;
        EXPECT_EQ(Jobs(m_completions)[0].result, row.pageResult) << row.what;
    }
}

TEST_F(Print, CancelBeforeAnythingIsSpooledEndsThePagesCanceledAtOnce)
{
    Open();
    const TestImage image = MakeImage(8, 8);
    const std::wstring path = WriteImage(image, L"cancel.bmp");
    // The printer in the error state: no printing step is taken (state 2 stops them).
    KvEmuSetState(Emu().c_str(), KVEMU_ERROR);
    Poll();
    ASSERT_EQ(State(), QRM_PRINTER_STATUS_ERROR);
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 2, &printId, nullptr, false, nullptr, nullptr), 0);
    Run(8);
    EXPECT_TRUE(RecordedPages().empty()) << "no step in the error state";
    ASSERT_EQ(m_printer->CancelJob(1, job), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    Run(4);
    KvEmuSetState(Emu().c_str(), KVEMU_IDLE);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    const std::vector<Completion> pages = Pages(m_completions);
    ASSERT_EQ(pages.size(), 2u);
    for (const Completion& c : pages) EXPECT_EQ(c.result, QRM_PRINT_COMPLETE_RESULT_CANCEL);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_CANCEL);
    EXPECT_TRUE(RecordedPages().empty()) << "nothing was drawn";
}

TEST_F(Print, RefusalsOfTheJobCalls)
{
    Open();
    uint32_t job = 0, printId = 0;
    // A second BeginJob while the first is open.
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    uint32_t other = 0;
    EXPECT_EQ(m_printer->BeginJob(1, Devmode(), &other, OnCompletion, nullptr, nullptr), -201);
    // A page DEVMODE that differs in width, an unknown job, a foreign DEVMODE.
    const std::vector<uint8_t> wide = Sized(3000, 2970);
    const std::wstring path = WriteImage(MakeImage(4, 4), L"refuse.bmp");
    EXPECT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId,
                                      reinterpret_cast<const DEVMODEW*>(wide.data()), false, nullptr, nullptr),
              QRMERROR_PARAMETER);
    EXPECT_EQ(m_printer->PrintRequest(1, job + 100, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr),
              QRMERROR_PARAMETER);
    EXPECT_EQ(m_printer->EndJob(1, job), 0);
    EXPECT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), -201);
    // A job without a DEVMODE waits for the first page's; a page without one is refused.
    uint32_t bare = 0;
    ASSERT_EQ(m_printer->BeginJob(1, nullptr, &bare, OnCompletion, nullptr, nullptr), 0);
    EXPECT_EQ(m_printer->PrintRequest(1, bare, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr),
              QRMERROR_PARAMETER);
    std::vector<uint8_t> foreign = m_devmode;
    reinterpret_cast<DEVMODEW*>(foreign.data())->dmDriverVersion ^= 0x0101;  // another driver's DEVMODE
    EXPECT_EQ(m_printer->PrintRequest(1, bare, 0, path.c_str(), nullptr, 1, &printId,
                                      reinterpret_cast<const DEVMODEW*>(foreign.data()), false, nullptr, nullptr),
              QRMERROR_CREATE_OBJECT);
    EXPECT_EQ(m_printer->PrintRequest(1, bare, 0, path.c_str(), nullptr, 1, &printId, Devmode(), false, nullptr, nullptr), 0);
    EXPECT_EQ(m_printer->EndJob(1, bare), 0);
}

// The settings module cannot bind the printer: every job call is refused with 200, and nothing
// reaches the printer.
TEST_F(PrintTapped, APrinterTheSettingsModuleCannotBindRefusesTheJobCallsWith200)
{
    Tap<PFN_SettingsTapFail>("SettingsTapFail")("YOT_PrinterSpecifiesW", YOTERROR_NOPRINTER, 0);
    Open();
    uint32_t job = 0;
    EXPECT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), QRMERROR_CREATE_OBJECT);
    EXPECT_EQ(m_printer->EndJob(1, 1), QRMERROR_CREATE_OBJECT);
    EXPECT_EQ(m_printer->CancelJob(1, 1), QRMERROR_CREATE_OBJECT);
    int binds = 0;
    const int32_t count = Tap<PFN_SettingsTapCallCount>("SettingsTapCallCount")();
    for (int32_t i = 0; i < count; ++i) {
        char line[512] = {};
        Tap<PFN_SettingsTapGetCall>("SettingsTapGetCall")(i, line, sizeof line);
        binds += std::string(line).rfind("YOT_PrinterSpecifiesW ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(binds, 1) << "the job asked the settings module for the printer";
    EXPECT_EQ(KvPeDcPageCount(), 0u);
}

namespace {

// The image as a top-down BMP (rows stored from the top, a negative height).
std::vector<uint8_t> TopDown(const TestImage& image)
{
    std::vector<uint8_t> bmp = image.bmp;
    const size_t offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    const size_t stride = static_cast<size_t>((image.width * 3 + 3) & ~3);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(bmp.data() + offset + y * stride, image.bmp.data() + offset + (image.height - 1 - y) * stride, stride);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(bmp.data() + sizeof(BITMAPFILEHEADER));
    info->biHeight = -image.height;
    return bmp;
}

}  // namespace

// An image of several bands (9000-byte rows: 466 rows a band) goes to the page band by band, from
// a file centred and from a top-down stream placed above and left of the page, where its first
// band falls wholly off the page: every pixel lands where the whole copy would have put it.
TEST_F(Print, AnImageOfManyBandsLandsWholeAndClippedAsOneCopy)
{
    KvPeSetDcPageSize(400, 1200);
    Open();
    const TestImage image = MakeImage(3000, 1000);
    const std::wstring path = WriteImage(image, L"bands.bmp");
    const std::vector<uint8_t> topDown = TopDown(image);
    IStream* stream = SHCreateMemStream(topDown.data(), static_cast<UINT>(topDown.size()));
    ASSERT_NE(stream, nullptr);
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, QRM_PRINT_IMAGE_SOURCE_FILE, path.c_str(), nullptr, 1, &printId, nullptr,
                                      false, nullptr, nullptr),
              0);
    const RECT at{-2900, -600, 0, 0};
    ASSERT_EQ(m_printer->PrintRequest(1, job, QRM_PRINT_IMAGE_SOURCE_STREAM, stream, &at, 1, &printId, nullptr, false,
                                      nullptr, nullptr),
              0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    stream->Release();
    const std::vector<Completion> pages = Pages(m_completions);
    ASSERT_EQ(pages.size(), 2u);
    for (const Completion& page : pages) EXPECT_EQ(page.result, QRM_PRINT_COMPLETE_RESULT_SUCCESS);
    const std::vector<RecordedPage> recorded = RecordedPages();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(ComparePage(recorded[0], image, (400 - 3000) / 2, (1200 - 1000) / 2), "");
    EXPECT_EQ(ComparePage(recorded[1], image, -2900, -600), "");
}

// A 24-bit BMP whose rows stop short of its height is left to GDI+, as any image the bands cannot
// take, which refuses it: the page ends failed.
TEST_F(Print, AnImageCutShortEndsItsPageFailed)
{
    Open();
    TestImage image = MakeImage(100, 100);
    image.bmp.resize(image.bmp.size() / 2);
    const std::wstring path = WriteImage(image, L"cut.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    const std::vector<Completion> pages = Pages(m_completions);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].result, QRM_PRINT_COMPLETE_RESULT_FAILED);
}

TEST_F(Print, AnUndecodableImageEndsItsPageFailed)
{
    Open();
    const std::wstring path = kvtest::WriteTestFile(L"ProgramData\\images\\broken.bmp", "BM not an image at all");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    const std::wstring good = WriteImage(MakeImage(6, 6), L"good.bmp");
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, good.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    const std::vector<Completion> pages = Pages(m_completions);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].result, QRM_PRINT_COMPLETE_RESULT_FAILED);
    EXPECT_EQ(Jobs(m_completions)[0].result, QRM_PRINT_COMPLETE_RESULT_FAILED);
}

TEST_F(Print, ThePrintingLockIsGivenBackOnTheFourthIdleCycleWithTheKeepAwakeCount)
{
    Open();
    const int awakeBefore = QRMKeepAwakeCount();
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    EXPECT_EQ(QRMKeepAwakeCount(), awakeBefore + 1);
    const std::wstring path = WriteImage(MakeImage(4, 4), L"lock.bmp");
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits), QRM_LOCK_STATE_OWNS_LOCK);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    auto processor = m_printer->PrintProcessor();
    // The notification job is notified; from now on every monitoring cycle is idle.
    const uint32_t start = processor->MonitorCycles();
    uint32_t givenBackAt = 0;
    for (int i = 0; i < 40 && givenBackAt == 0; ++i) {
        Advance(500);
        if (m_printer->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits) == QRM_LOCK_STATE_UNLOCKED)
            givenBackAt = processor->MonitorCycles() - start;
    }
    // Held on after the job's end, given back within the fourth idle cycle (the first idle
    // cycle may already have run when the completion was seen).
    EXPECT_GE(givenBackAt, 1u);
    EXPECT_LE(givenBackAt, 5u);
    EXPECT_EQ(QRMKeepAwakeCount(), awakeBefore) << "raised once for the hold, lowered once at its give-back";
}

namespace {

// A client's close made while the monitoring thread is inside a cycle: in the page's completion
// (which the monitoring thread calls), either from another thread or from the completion itself.
struct CloseInCycle {
    CQRMPrinter* printer = nullptr;
    // Not a reference: one would keep the processor from going at the close.
    CQRMPrintProcessor* processor = nullptr;
    bool fromCompletion = false;
    std::atomic<bool> entered{false};
    bool gapSeen = false;  // the close had given the locks back or asked the processor to end
    int closed = -1;
    std::thread closer;
};
CloseInCycle* g_close = nullptr;

void __cdecl CloseAtThePage(QRMPrintCompletionData* d)
{
    OnCompletion(d);
    if (g_close == nullptr || d->eCompleteObject != 1 || g_close->entered.exchange(true)) return;
    CloseInCycle& c = *g_close;
    if (c.fromCompletion) {
        c.closed = c.printer->CloseClient(1);
        return;
    }
    c.closer = std::thread([&c] { c.closed = c.printer->CloseClient(1); });
    // The cycle is held here until the close is under way: it has given the process's locks
    // back, or asked the processor to end (which then waits for this cycle).
    for (int i = 0; i < 20000 && !c.gapSeen; ++i) {
        uint32_t bits = 0;
        c.gapSeen = c.processor->StopRequested() ||
                    c.printer->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits) != QRM_LOCK_STATE_OWNS_LOCK;
        if (!c.gapSeen) Sleep(1);
    }
}

class PrintClose : public SdkPrint, public testing::WithParamInterface<bool> {};

}  // namespace

// Handle 1 closes while its job waits for its end (a page printed, no EndJob yet) and the
// monitoring thread is in its cycle; handle 2 of the same process keeps the printer open. The
// rest of that cycle finds a job waiting and the printing lock free: it must not take the lock
// again, which no processor would give back (the processor goes with the close), so that no
// other program could print on the printer while this process lives.
TEST_P(PrintClose, AClientClosedInTheMonitoringCycleLeavesNoLockBehind)
{
    Open();
    ASSERT_NO_FATAL_FAILURE(Register(2));
    const std::wstring path = WriteImage(MakeImage(4, 4), L"close.bmp");
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, CloseAtThePage, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    CloseInCycle close;
    close.printer = m_printer.get();
    close.processor = m_printer->PrintProcessor().get();
    close.fromCompletion = GetParam();
    g_close = &close;
    for (int i = 0; i < 240 && !close.entered; ++i) Advance(500);
    if (close.closer.joinable()) close.closer.join();
    g_close = nullptr;
    ASSERT_TRUE(close.entered) << "the page's completion";
    EXPECT_EQ(close.closed, 0);
    if (!close.fromCompletion) EXPECT_TRUE(close.gapSeen) << "the close under way while the cycle was held";
    uint32_t bits = 0;
    EXPECT_EQ(m_printer->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits), QRM_LOCK_STATE_UNLOCKED)
        << "the closed client's printing lock was taken again";
    Run(8);
    EXPECT_EQ(m_printer->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits), QRM_LOCK_STATE_UNLOCKED) << "and later";
}

INSTANTIATE_TEST_SUITE_P(Close, PrintClose, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FromTheCompletion") : std::string("FromAnotherThread");
                         });

}  // namespace sdktest

namespace sdktest {

// Not a timed test and no assertion on the figures: run it by hand for the memory of a
// 4800 x 7200 page (24-bit, 104 MB of bitmap) printed from a file:
//   tools/wine-run build/x64/bin/sdk_print_test.exe --gtest_also_run_disabled_tests
//       --gtest_filter=Print.DISABLED_LargePageFigures
// The file is written row by row, so the process holds no copy of it before the print. It prints
// the working set before the request, the peak, the recording surface's share (the platform's
// page, not ours) and the FNV-1a checksum of the recorded page, which must not change.
TEST_F(Print, DISABLED_LargePageFigures)
{
    constexpr int kWidth = 4800, kHeight = 7200;
    KvPeSetDcPageSize(kWidth, kHeight);
    Open();
    const int stride = (kWidth * 3 + 3) & ~3;
    const std::wstring path = WriteImage(MakeImage(1, 1), L"large.bmp");
    {
        kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        BITMAPFILEHEADER header{};
        BITMAPINFOHEADER info{};
        info.biSize = sizeof(info);
        info.biWidth = kWidth;
        info.biHeight = kHeight;
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biSizeImage = static_cast<DWORD>(stride) * kHeight;
        header.bfType = 0x4D42;
        header.bfOffBits = sizeof(header) + sizeof(info);
        header.bfSize = header.bfOffBits + info.biSizeImage;
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), &header, sizeof(header), &written, nullptr));
        ASSERT_TRUE(WriteFile(file.get(), &info, sizeof(info), &written, nullptr));
        std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
        const TestImage pattern;
        for (int y = kHeight - 1; y >= 0; --y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = pattern.Pixel(x, y);
                row[x * 3] = static_cast<uint8_t>(p);
                row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
            }
            ASSERT_TRUE(WriteFile(file.get(), row.data(), static_cast<DWORD>(row.size()), &written, nullptr));
        }
    }
    PROCESS_MEMORY_COUNTERS before{};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
    uint32_t job = 0, printId = 0;
    ASSERT_EQ(m_printer->BeginJob(1, Devmode(), &job, OnCompletion, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->PrintRequest(1, job, 0, path.c_str(), nullptr, 1, &printId, nullptr, false, nullptr, nullptr), 0);
    ASSERT_EQ(m_printer->EndJob(1, job), 0);
    const ULONGLONG start = GetTickCount64();  // real time: the page is drawn on the printing thread
    ULONGLONG drawn = 0;
    for (int i = 0; i < 400 && drawn == 0; ++i) {
        Advance(500);
        if (KvPeDcPageCount() > 0) drawn = GetTickCount64() - start;
    }
    ASSERT_NE(drawn, 0u);
    ASSERT_TRUE(RunUntilJobCompletions(1));
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    // The recorded page, row by row against the file's pattern, and its checksum.
    KvPeDcPage info{};
    ASSERT_EQ(KvPeGetDcPage(0, &info, nullptr, 0), KVPE_OK);
    std::vector<uint8_t> pixels(static_cast<size_t>(info.stride) * info.height);
    ASSERT_EQ(KvPeGetDcPage(0, nullptr, pixels.data(), static_cast<DWORD>(pixels.size())), KVPE_OK);
    uint64_t fnv = 1469598103934665603ull;
    for (uint8_t b : pixels) fnv = (fnv ^ b) * 1099511628211ull;
    RecordedPage page;
    page.info = info;
    page.pixels = std::move(pixels);
    const TestImage pattern;
    EXPECT_EQ(page.Pixel(0, 0), pattern.Pixel(0, 0));
    EXPECT_EQ(page.Pixel(kWidth - 1, kHeight - 1), pattern.Pixel(kWidth - 1, kHeight - 1));
    EXPECT_EQ(page.Pixel(1234, 5678), pattern.Pixel(1234, 5678));
    const double mib = 1024.0 * 1024.0;
    const double bitmap = static_cast<double>(stride) * kHeight / mib;
    std::printf("4800 x 7200 page (%s): drawn within %llu ms (real time, including the clock steps)\n",
                sizeof(void*) == 8 ? "x64" : "x86", static_cast<unsigned long long>(drawn));
    std::printf("  bitmap %.1f MiB; working set before the request %.1f MiB; peak %.1f MiB (%.2f x the bitmap)\n",
                bitmap, before.WorkingSetSize / mib, counters.PeakWorkingSetSize / mib,
                counters.PeakWorkingSetSize / mib / bitmap);
    std::printf("  peak above the start %.1f MiB, of which the recording surface (the platform's page) %.1f MiB: "
                "ours %.1f MiB\n",
                (counters.PeakWorkingSetSize - before.WorkingSetSize) / mib, bitmap,
                (counters.PeakWorkingSetSize - before.WorkingSetSize) / mib - bitmap);
    std::printf("  recorded page %lu x %lu, FNV-1a %016llx\n", static_cast<unsigned long>(info.width),
                static_cast<unsigned long>(info.height), static_cast<unsigned long long>(fnv));
}

}  // namespace sdktest
