// The print-job SDK's jobs as the printer prints them: a job through the printer object
// (BeginJob, its pages, EndJob) on a queue installed with the KV470 driver and taken over by the
// emulated printer. The recording device context keeps the job's pages and DEVMODE; the spooler's
// print processor plays the document through job control and the queue's driver to the queue's
// port, and the emulated KV470 decodes it: the paper, the page unit, each page's printed area and
// the inks that fired.
#include "station/sdk/tests/print_road_fixture.h"

#include "driver/ui/engine/PrivateDevMode.h"

#include <gtest/gtest.h>

#include <functional>

namespace sdktest {
namespace {

constexpr int32_t kBorderless = 2, kWithMargins = 1;   // the SDK's margins values
constexpr int kA4Width = 2100, kA4Length = 2970;        // 0.1 mm
// A page as large as the recording device context's page on A4 (60 dpi).
constexpr int kPageWidth = kA4Width * 60 / 254, kPageHeight = kA4Length * 60 / 254;

using PrintRoad = SdkPrintRoad;

// A photo page in colour and in grayscale, borderless and with margins on the queue's A4 roll, at
// the Speed quality (720 x 360): the printer decodes one page on the A4 paper whose ink covers the
// print area (the whole paper borderless, the paper within its margins on the roll with margins),
// the black ink alone in grayscale and the colour inks in colour.
TEST_F(PrintRoad, PhotosInColourAndGrayBorderlessAndWithMarginsReachThePrinter)
{
    Open();
    const struct {
        const char* what;
        bool gray;
        int32_t margins;
    } cases[] = {
        {"a colour photo, borderless", false, kBorderless},
        {"a grayscale photo, borderless", true, kBorderless},
        {"a colour photo with margins", false, kWithMargins},
        {"a grayscale photo with margins", true, kWithMargins},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_completions.clear();
        KvPeClearDcPages();
        int32_t quality = 1, margins = c.margins;
        QRMPrintSettingEX settings{};
        settings.pnQualityType = &quality;
        settings.pnMargins = &margins;
        const TestImage photo = Photo(kPageWidth, kPageHeight, c.gray);
        ASSERT_TRUE(PrintJob(JobDevmode(c.gray), &settings, {WriteImage(photo, L"road_photo.bmp")}));
        PrintedDocument printed;
        PlayLastDocument(&printed);
        if (HasFatalFailure()) return;
        EXPECT_EQ(printed.played.resolutionX, 720);
        EXPECT_EQ(printed.played.resolutionY, 360);
        EXPECT_EQ(printed.played.pagesPerSheet, 1);
        EXPECT_EQ(printed.played.sheets, 1);
        ExpectOnePhotoPage(printed, c.gray);
        if (HasFatalFailure()) return;
        const KvEmuDecodedJob& d = printed.decoded;
        ExpectWholeArea(d, d.printed[0], kA4Width, kA4Length, c.margins == kBorderless);
    }
}

// Two pages per sheet (the DEVMODE's layout 2) on the roll with margins: the two photos of one
// job (each four fifths of its page, centred on it) print on one sheet, each page in its half of
// it: the printer decodes one page with two areas of ink one above the other on the paper, both
// within the paper's margins and alike.
TEST_F(PrintRoad, TwoPagesPerSheetPrintAsTwoAreasOfOneSheet)
{
    Open();
    std::vector<uint8_t> devmode = JobDevmode(false);
    reinterpret_cast<kv::driverui::DriverDevMode*>(devmode.data())->wLayout = 2;
    int32_t quality = 1, margins = kWithMargins;
    QRMPrintSettingEX settings{};
    settings.pnQualityType = &quality;
    settings.pnMargins = &margins;
    const int photoWidth = kPageWidth * 4 / 5, photoHeight = kPageHeight * 4 / 5;
    const std::wstring first = WriteImage(Photo(photoWidth, photoHeight, false), L"road_first.bmp");
    const std::wstring second = WriteImage(Photo(photoWidth, photoHeight, false), L"road_second.bmp");
    ASSERT_TRUE(PrintJob(devmode, &settings, {first, second}));
    PrintedDocument printed;
    PlayLastDocument(&printed);
    if (HasFatalFailure()) return;
    EXPECT_EQ(printed.played.pagesPerSheet, 2);
    EXPECT_EQ(printed.played.sheets, 1) << "both pages on one sheet";
    const KvEmuDecodedJob& d = printed.decoded;
    ASSERT_EQ(d.pages, 1) << "both pages on one sheet";
    ASSERT_EQ(d.printedPages, 1);
    const KvEmuPrintedArea& a = d.printed[0];
    ::testing::Message where;
    where << "ink at columns " << a.left << ".." << a.right << " (" << a.columnRuns << " runs), lines " << a.top << ".."
          << a.bottom << " (" << a.lineRuns << " runs)";
    ASSERT_EQ(a.lineRuns, 2) << "two pages one above the other on the paper: " << where;
    EXPECT_EQ(a.columnRuns, 1) << where;
    // The sheet: the paper less its margins, in the page's dots.
    const int h = a.horizontalResolution, v = a.verticalResolution;
    const int sheetColumns = kA4Width * h / 254 - 2 * (43 * h / 360), sheetLines = kA4Length * v / 254 - 2 * (43 * v / 360);
    EXPECT_GE(a.left, 0) << where;
    EXPECT_LE(a.right, sheetColumns) << "within the sheet: " << where;
    EXPECT_GE(a.top, 0) << where;
    EXPECT_LE(a.bottom, sheetLines) << "within the sheet: " << where;
    // Each photo in its half: the first run in the first half of the sheet, the second in the other.
    EXPECT_LE(a.lineRun[0][1], sheetLines / 2) << where;
    EXPECT_GE(a.lineRun[1][0], sheetLines / 2) << where;
    const int firstLength = a.lineRun[0][1] - a.lineRun[0][0], secondLength = a.lineRun[1][1] - a.lineRun[1][0];
    EXPECT_NEAR(firstLength, secondLength, 2) << "the two photos alike: " << where;
    EXPECT_GT(firstLength, sheetLines / 4) << where;
    EXPECT_GE(printed.inks[0].size(), 4u) << "the colour inks";
}

// A document the print processor cannot play says why and sends nothing to the printer: no pages,
// no DEVMODE of the driver's, a landscape one, a page whose pixels run short, a queue that does
// not exist.
TEST_F(PrintRoad, ADocumentThatCannotBePlayedSaysWhyAndSendsNothing)
{
    kv::printprocessor::SpooledDocument good;
    good.queue = m_queue.Name();
    good.name = L"refused";
    good.devmode = JobDevmode(false);
    kv::printprocessor::SpooledPage page;
    page.width = page.height = 4;
    page.bgr.assign(page.Stride() * 4, 0x40);
    good.pages.push_back(page);
    const struct {
        const char* what;
        std::function<void(kv::printprocessor::SpooledDocument&)> change;
        const char* error;
    } cases[] = {
        {"no pages", [](auto& d) { d.pages.clear(); }, "the document has no pages"},
        {"a public DEVMODE alone", [](auto& d) { d.devmode.resize(sizeof(DEVMODEW)); },
         "the document has no DEVMODE of the driver's"},
        {"landscape",
         [](auto& d) {
             auto* dm = reinterpret_cast<DEVMODEW*>(d.devmode.data());
             dm->dmFields |= DM_ORIENTATION;
             dm->dmOrientation = DMORIENT_LANDSCAPE;
         },
         "a landscape document is not played"},
        {"pixels that run short", [](auto& d) { d.pages[0].bgr.resize(10); }, "a page's pixels run short"},
        {"no such queue", [](auto& d) { d.queue = L"KV470 no such queue"; }, "does not open"},
    };
    const std::string emu = Emu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kv::printprocessor::SpooledDocument d = good;
        c.change(d);
        const uint64_t before = KvEmuJobBytes(emu.c_str(), nullptr, 0);
        kv::printprocessor::PlayedDocument played;
        std::string error;
        EXPECT_FALSE(kv::printprocessor::PlayDocument(d, &played, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(KvEmuJobBytes(emu.c_str(), nullptr, 0), before) << "nothing reached the printer";
    }
}

}  // namespace
}  // namespace sdktest
