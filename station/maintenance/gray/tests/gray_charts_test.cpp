// The gray charts printed from the adjustment frame on the emulated printer through the recording
// device context: the framed bitmap, the page, the user-defined paper size and the settings
// items, the outcome messages, the refusals before any file and the deletion of a failed job.
#include "station/maintenance/gray/tests/gray_fixture.h"

namespace mainte {
namespace graytest {
namespace {

TEST_F(GrayCharts, TheCheckPatternReachesThePrinterOneDotPerPixel)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);
    m_driver.Click(m_frame, 1111);
    const HWND progress = m_driver.WaitForDialog(150, 5000);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(Text(progress, 1126), L"Print Check Pattern in Progress");
    ASSERT_TRUE(WaitForPage()) << CallLog();
    // The framed chart file: 20 white pixels around the 660 x 460 check chart.
    const fs::path bitmap = m_temp / L"GrayChartPrint_KV47000000.bin";
    const std::string file = ReadAll(bitmap);
    ASSERT_GT(file.size(), 54u);
    int32_t width = 0, height = 0;
    std::memcpy(&width, file.data() + 18, 4);
    std::memcpy(&height, file.data() + 22, 4);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(std::abs(height), 500);

    std::vector<BYTE> pixels;
    const KvPeDcPage page = LastPage(pixels);
    const std::wstring document = page.document;
    EXPECT_EQ(document.size(), 32u);
    EXPECT_EQ(document.find_first_not_of(L"0123456789ABCDEFabcdef"), std::wstring::npos);
    EXPECT_EQ(page.paperSize, 256);
    EXPECT_EQ(page.paperWidth, 2100) << "the paper's 210 mm";
    EXPECT_EQ(page.paperLength, 1270) << "the chart's length is below the user-defined size's minimum, the roll's 127 mm";
    // One dot per pixel at the top left: the frame is white, the chart begins at (20, 20).
    ASSERT_GE(page.width, 700u);
    ASSERT_GE(page.height, 500u);
    const auto at = [&](int x, int y) { return pixels.data() + static_cast<size_t>(y) * page.stride + static_cast<size_t>(x) * 3; };
    EXPECT_EQ(at(5, 5)[0], 255);
    EXPECT_EQ(at(699, 499)[1], 255);
    bool inked = false;
    for (int x = 20; x < 680 && !inked; ++x) inked = at(x, 60)[0] < 250 || at(x, 60)[1] < 250 || at(x, 60)[2] < 250;
    EXPECT_TRUE(inked) << "the gray steps of the chart lie on row 60";
    PagePicture(page, pixels, L"gray_check_pattern_page");

    const auto calls = Calls();
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW"), 6);
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW item 7 1 "), 1);
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW item 10 2 "), 1);
    EXPECT_EQ(CountStarting(calls, "Custom 2001"), 0) << "the check pattern needs no extended command";

    // The document never starts on this printer: the wait ends the chart (the printed end is the
    // next test's).
    const MessageBoxInfo box = WaitForOutcome(350);
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    EXPECT_EQ(std::wstring(box.caption), L"Color Balance");
    EXPECT_FALSE(fs::exists(bitmap)) << "the chart file goes after the outcome";
    EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
    CloseAll();
}

// The printed end of a chart: the emulated printer completes the recorded document and the SDK's
// print-finished notification with the chart's name gives 535.
TEST_F(GrayCharts, APrintedCheckPatternReports535)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    const MessageBoxInfo box = WaitForOutcome();
    EXPECT_EQ(std::wstring(box.text), L"Check pattern printing is complete.");
    CloseAll();
}

TEST_F(GrayCharts, AWideDensityPatternPrintsInLandscapeWithTheExtendedCommand)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1091, 148));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);
    KvPeSetDcResolution(60);  // the paper's 210 mm are 496 dots: the chart is wider
    m_driver.Click(m_pane, 1136);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    std::vector<BYTE> pixels;
    const KvPeDcPage page = LastPage(pixels);
    EXPECT_EQ(page.paperSize, 256);
    EXPECT_EQ(page.paperWidth, 2100);
    // 5 x 200 + 40 pixels at 60 dpi, plus 5 mm.
    EXPECT_EQ(page.paperLength, (1040 * 254 + 30) / 60 + 50);
    EXPECT_GT(page.width, page.height) << "a landscape page";
    PagePicture(page, pixels, L"gray_density_pattern_page");
    const auto calls = Calls();
    EXPECT_EQ(CountStarting(calls, "YOT_SetDataW item 7 2 "), 1);
    EXPECT_EQ(CountStarting(calls, "Custom 2001 1 1 -> 0"), 1);
    const MessageBoxInfo box = WaitForOutcome(350);
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    EXPECT_EQ(std::wstring(box.caption), L"Density");
    CloseAll();
}

TEST_F(GrayCharts, TheGradationPatternOfThreePatchesPrintsToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1092, 149));
    m_driver.Click(m_pane, 1177);
    const HWND shifts = m_driver.WaitForDialog(160);
    ASSERT_NE(shifts, nullptr);
    m_driver.Click(shifts, 1151);
    EXPECT_TRUE(m_driver.WaitForClosed(shifts));
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    std::vector<BYTE> pixels;
    const KvPeDcPage page = LastPage(pixels);
    EXPECT_EQ(page.paperSize, 256);
    EXPECT_EQ(page.paperWidth, 2100);
    PagePicture(page, pixels, L"gray_gradation_pattern_page");
    // Each of the three patches leaves ink in its third of the page.
    for (DWORD third = 0; third < 3; ++third) {
        bool inked = false;
        for (DWORD y = 0; y < page.height && !inked; y += 2)
            for (DWORD x = third * page.width / 3; x < (third + 1) * page.width / 3 && !inked; x += 2) {
                const BYTE* p = pixels.data() + static_cast<size_t>(y) * page.stride + static_cast<size_t>(x) * 3;
                inked = p[0] < 200 && p[1] < 200 && p[2] < 200;
            }
        EXPECT_TRUE(inked) << "patch " << third + 1;
    }
    // The printer completes the document: the adjustment pattern's own message.
    const MessageBoxInfo box = WaitForOutcome();
    EXPECT_EQ(std::wstring(box.text), L"Adjustment pattern printing is complete.");
    EXPECT_EQ(std::wstring(box.caption), L"Gradation");
    CloseAll();
}

TEST_F(GrayCharts, ChartsAreRefusedBeforeAnyFileWhenPaperPrinterOrQueueCannotTakeThem)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    const fs::path bitmap = m_temp / L"GrayChartPrint_KV47000000.bin";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
        std::wstring text;
    };
    DWORD foreign = 0;
    const std::vector<Case> cases = {
        {"no paper", [&] { KvEmuSetPaper(Emu(0).c_str(), 0, 0, 0); }, [&] { KvEmuSetPaper(Emu(0).c_str(), 2976, 0, 500); },
         L"Printing failed."},
        {"a busy queue", [&] { KvPeAddJob(Queue(0).c_str(), L"someone else's", 100, &foreign); },
         [&] { KvPeRemoveJob(foreign); }, L"Printing failed."},
        {"the printer in error", [&] { KvEmuSetState(Emu(0).c_str(), KVEMU_ERROR); },
         [&] { KvEmuSetState(Emu(0).c_str(), KVEMU_IDLE); }, L"Printing failed."},
        {"the printer switched off", [&] { KvEmuQueueFault(Emu(0).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0); },
         [&] { KvEmuClearFaults(Emu(0).c_str()); }, L"Cannot communicate with the selected printer."},
    };
    for (const Case& c : cases) {
        c.arrange();
        for (int i = 0; i < 6; ++i) {  // the SDK's polls see the change
            KvPeClockAdvance(1000);
            KvPeClockWaitIdle(500);
        }
        m_driver.Click(m_frame, 1111);
        const MessageBoxInfo box = m_driver.WaitForMessageBox();
        ASSERT_TRUE(box) << c.what;
        EXPECT_EQ(std::wstring(box.text), c.text) << c.what;
        m_driver.AnswerMessageBox(box, IDOK);
        EXPECT_FALSE(fs::exists(bitmap)) << c.what;
        EXPECT_EQ(KvPeDcPageCount(), m_pagesBefore) << c.what;
        c.undo();
    }
    if (foreign != 0) {
        KvPeJob job{};
        EXPECT_NE(KvPeFindJob(foreign, &job), KVPE_OK) << "the test removed it; the chart job never touched it";
    }
    CloseAll();
}

TEST_F(GrayCharts, AnotherJobsEndFailsTheChartAndDeletesIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);  // our document never starts
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    KvEmuSetPrinted(Emu(0).c_str(), "SOMEONE ELSES JOB", 7);
    const MessageBoxInfo box = WaitForOutcome();
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    KvPeJob job{};
    for (DWORD i = 0; KvPeGetJob(Queue(0).c_str(), i, &job) == KVPE_OK; ++i)
        EXPECT_NE(std::wstring(job.document).size(), 32u) << "the chart job was deleted";
    CloseAll();
}

TEST_F(GrayCharts, APrinterErrorWhileTheChartWaitsFailsItAndDeletesIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);  // our document never starts
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    // A paper-path error: the SDK raises its event, which ends the chart long before the wait.
    KvEmuSetError(Emu(0).c_str(), 31);
    KvEmuSetState(Emu(0).c_str(), KVEMU_ERROR);
    const MessageBoxInfo box = WaitForOutcome(60);
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    KvPeJob job{};
    for (DWORD i = 0; KvPeGetJob(Queue(0).c_str(), i, &job) == KVPE_OK; ++i)
        EXPECT_NE(std::wstring(job.document).size(), 32u) << "the chart job was deleted";
    KvEmuSetError(Emu(0).c_str(), 0);
    KvEmuSetState(Emu(0).c_str(), KVEMU_IDLE);
    CloseAll();
}

TEST_F(GrayCharts, WithoutANotificationTheChartFailsAfterTheWaitAndIsDeleted)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1091, 148));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);
    m_driver.Click(m_pane, 1136);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    MessageBoxInfo early = WaitForOutcome(250);
    EXPECT_FALSE(early) << "no outcome within 250 s";
    if (early) return CloseAll();
    const MessageBoxInfo box = WaitForOutcome(100);
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    KvPeJob job{};
    for (DWORD i = 0; KvPeGetJob(Queue(0).c_str(), i, &job) == KVPE_OK; ++i)
        EXPECT_NE(std::wstring(job.document).size(), 32u) << "the chart job was deleted";
    CloseAll();
}

// The queue passes the frame's check, and the worker then finds it unusable (the queue no longer
// to be opened; another program's job there takes the same road): the chart fails with 519 before anything is
// printed, its file goes, and nothing is deleted from the printer (none of it was spooled).
TEST_F(GrayCharts, AQueueTakenAfterTheChecksFailsTheChartBeforeItIsPrinted)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    KvPeClearSpoolerFailures();
    const int specifiesBefore = CountStarting(Calls(), "YOT_PrinterSpecifiesW");
    // The frame's check opens the queue once; the worker's open is the next.
    ASSERT_EQ(KvPeFailSpoolerCallAfter(L"OpenPrinter", 1, ERROR_ACCESS_DENIED, 1), KVPE_OK);
    const DWORD opensBefore = KvPeSpoolerCallCount(L"OpenPrinter");
    m_driver.Click(m_frame, 1111);
    const MessageBoxInfo box = WaitForOutcome(10);
    ASSERT_TRUE(box);
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    EXPECT_EQ(std::wstring(box.caption), L"Color Balance");
    EXPECT_EQ(KvPeSpoolerCallCount(L"OpenPrinter") - opensBefore, 2u) << "the frame's check and the worker's";
    EXPECT_EQ(KvPeDcPageCount(), m_pagesBefore) << "nothing printed";
    EXPECT_EQ(CountStarting(Calls(), "YOT_PrinterSpecifiesW"), specifiesBefore) << "the chart printer never started";
    EXPECT_FALSE(fs::exists(m_temp / L"GrayChartPrint_KV47000000.bin"));
    EXPECT_FALSE(m_driver.WaitForMessageBox(300)) << "one message for the chart";
    EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
    KvPeClearSpoolerFailures();
    // The frame takes the next chart.
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    EXPECT_EQ(std::wstring(WaitForOutcome().text), L"Check pattern printing is complete.");
    CloseAll();
}

// The user-defined size a chart gets: the loaded paper's width within the size's limits, the
// orientation that fits the chart across it, and the chart's extent along the feed plus 5 mm
// within the limits; a resolution the page reports as 0 counts as 360 dpi.
TEST(GrayChartPaper, WidthOrientationAndLengthWithinTheUserSizesLimits)
{
    const ZULGray::UserSizeLimits limits{1270, 1000, 20000, 11180};
    struct Case {
        const char* what;
        int32_t paperMm, cross, feed;
        int pictureWidth, pictureHeight;
        int32_t width, length, orientation;
    };
    const Case cases[] = {
        {"a chart wider than the paper's 1998 dots turns", 141, 360, 360, 2220, 300, 1410, 1566 + 50, 2},
        {"no paper width: the least width", 0, 360, 360, 700, 500, 1000, 1270, 1},
        {"a short chart: the least length", 210, 360, 360, 700, 500, 2100, 1270, 1},
        {"a narrower paper than the least width", 50, 360, 360, 700, 500, 1000, 1270, 1},
        {"a wider paper than the largest width", 1200, 360, 360, 700, 500, 11180, 1270, 1},
        {"a chart longer than the largest length", 210, 360, 360, 100, 40000, 2100, 20000, 1},
        {"both resolutions 360", 210, 360, 360, 3000, 2000, 2100, 2117 + 50, 2},
        {"both resolutions 0: as 360", 210, 0, 0, 3000, 2000, 2100, 2117 + 50, 2},
        {"cross 0 with feed 720", 210, 0, 720, 6000, 100, 2100, 2117 + 50, 2},
        {"cross 720: a chart as wide fits across", 210, 720, 720, 3000, 4000, 2100, 1411 + 50, 1},
    };
    for (const Case& c : cases) {
        const ZULGray::ChartPaper paper = ZULGray::CGrayAdjustColorPrint::FitChartPaper(
            limits, c.paperMm, c.cross, c.feed, c.pictureWidth, c.pictureHeight);
        EXPECT_EQ(paper.width, c.width) << c.what;
        EXPECT_EQ(paper.length, c.length) << c.what;
        EXPECT_EQ(paper.orientation, c.orientation) << c.what;
    }
}

TEST_F(GrayCharts, ABitmapPathTooLongFailsBeforeTheSdkIsAskedAnything)
{
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    TapControl<PFN_SettingsTapReset>("SettingsTapReset")();
    ZULGray::GrayChartJobInfo info{};
    const std::wstring path = L"C:\\" + std::wstring(258, L'a');
    ASSERT_EQ(path.size(), 261u);
    wcsncpy(info.wszBitmapPath, path.c_str(), 511);
    ZULGray::CGrayAdjustColorPrint printer;
    EXPECT_EQ(printer.Print(L"KV470 no such queue", info, 1), -1999);
    EXPECT_EQ(CountStarting(Calls(), "YOT_PrinterSpecifiesW"), 0);
    EXPECT_EQ(CountStarting(Calls(), "YOT_GetRangeW"), 0);
    EXPECT_FALSE(printer.DocumentStarted());
}

// The check pattern names its print mode in the program's own English, whatever language module
// serves the screens: printed under the Japanese module (whose menu names the mode in Japanese) it
// is the same chart, byte for byte, as printed in English; the chart of another mode differs.
TEST_F(GrayCharts, TheCheckPatternNamesItsModeInEnglishUnderTheJapaneseModule)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path program(self);
    const fs::path module = program.parent_path() / (program.stem().wstring() + L"JPN.dll");
    ASSERT_TRUE(CopyFileW((program.parent_path() / L"WrenmoorJPN.dll").c_str(), module.c_str(), FALSE));
    ASSERT_NO_FATAL_FAILURE(Register(kOnePrinter));
    KvEmuSetPaper(Emu(0).c_str(), 2976, 0, 500);  // 210 mm, media 700: qualities 1, 2, 3
    const fs::path bitmap = m_temp / L"GrayChartPrint_KV47000000.bin";
    // Prints the check pattern of the menu's quality at `index`; the chart file as printed.
    const auto printChart = [&](const std::wstring& commandLine, int index, const wchar_t* modeName,
                                const wchar_t* pictures = nullptr) {
        std::string chart;
        if (StartTool(commandLine) == nullptr) {
            ADD_FAILURE() << "no tool";
            return chart;
        }
        m_menu = OpenMenu();
        if (!m_menu) {
            ADD_FAILURE() << "no menu";
            return chart;
        }
        EXPECT_EQ(std::wstring(m_driver.ComboItems(m_menu, 1046)[static_cast<size_t>(index)]), modeName);
        m_driver.SelectCombo(m_menu, 1046, index);
        m_driver.Click(m_menu, 1090);
        m_frame = m_driver.WaitForDialog(166);
        if (!m_frame || !m_driver.WaitForDialog(147)) {
            ADD_FAILURE() << "no frame";
            return chart;
        }
        m_pagesBefore = KvPeDcPageCount();
        m_driver.Click(m_frame, 1111);
        const HWND progress = m_driver.WaitForDialog(150, 5000);
        if (!progress) {
            const MessageBoxInfo refused = m_driver.WaitForMessageBox(0);
            std::wstring jobs;
            for (DWORD i = 0, n = KvPeJobCount(Queue(0).c_str()); i < n; ++i) {
                KvPeJob job{};
                KvPeGetJob(Queue(0).c_str(), i, &job);
                jobs += std::wstring(job.document) + L" status " + std::to_wstring(job.status) + L" ended " +
                        std::to_wstring(job.ended) + L"; ";
            }
            ADD_FAILURE() << "no progress; the frame showed: " << std::wstring(refused.text) << "; jobs: " << jobs;
            if (refused) m_driver.AnswerMessageBox(refused, IDOK);
            CloseAll();
            return chart;
        }
        EXPECT_TRUE(WaitForPage()) << CallLog();
        chart = ReadAll(bitmap);
        if (pictures) {
            std::vector<BYTE> pixels;
            const KvPeDcPage page = LastPage(pixels);
            PagePicture(page, pixels, std::wstring(L"gray_check_pattern_page_") + pictures);
        }
        const MessageBoxInfo box = WaitForOutcome();
        EXPECT_EQ(std::wstring(box.text), L"Check pattern printing is complete.") << commandLine;
        CloseAll();
        m_menu = m_frame = m_adjust = nullptr;
        // The emulated spooler keeps a recording device context's printed document listed until
        // it is deleted; a spooler lets it go once printed. Left, the next chart's check would
        // find the queue not empty.
        for (DWORD i = KvPeJobCount(Queue(0).c_str()); i-- > 0;) {
            KvPeJob job{};
            if (KvPeGetJob(Queue(0).c_str(), i, &job) == KVPE_OK && job.ended) {
                EXPECT_TRUE(job.status & JOB_STATUS_PRINTED) << commandLine;
                KvPeRemoveJob(job.id);
            }
        }
        EXPECT_EQ(KvPeJobCount(Queue(0).c_str()), 0u) << commandLine;
        return chart;
    };
    const std::string japanese = printChart(L"/L 411", 0, L"\x9AD8\x901F", L"jpn");  // "High Speed" in the module
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
    if (HMODULE loaded = GetModuleHandleW(module.c_str())) FreeLibrary(loaded);
    DeleteFileW(module.c_str());
    const std::string english = printChart(L"", 0, L"High Speed");
    const std::string standard = printChart(L"", 1, L"Standard");
    ASSERT_GT(japanese.size(), 54u);
    EXPECT_EQ(japanese.size(), english.size());
    EXPECT_TRUE(japanese == english) << "the label reads the same under both languages";
    EXPECT_EQ(standard.size(), english.size());
    EXPECT_FALSE(standard == english) << "another mode's name changes the label";
}

// The printer's report that the chart was printed racing the end of the worker's wait: the SDK's
// status thread delivers the print-finished notification of the chart (its job name, which the
// test reads off the recorded page, as the printer's spooler has it) on the same steps of the
// clock on which the worker's last rounds run out. Whichever takes the chart first reports it:
// one outcome a chart, and the job is deleted only when the wait won.
TEST_F(GrayCharts, APrintFinishedRacingTheEndOfTheWaitGivesTheChartOneOutcome)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);  // the printer itself never reports the chart
    std::vector<std::wstring> outcomes;
    for (int round = 0; round < 3; ++round) {
        m_pagesBefore = KvPeDcPageCount();
        m_driver.Click(m_frame, 1111);
        ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr) << "round " << round;
        ASSERT_TRUE(WaitForPage()) << CallLog();
        std::vector<BYTE> pixels;
        const std::wstring chart = LastPage(pixels).document;
        ASSERT_EQ(chart.size(), 32u);
        // The wait runs to 295 seconds (the print comes well before its end), to 299 (the two end
        // on the same steps, either may win) and to 303 (the wait has run out).
        const int waited[3] = {295, 299, 303};
        for (int s = 0; s < waited[round]; ++s) {
            KvPeClockAdvance(1000);
            KvPeClockWaitIdle(500);
        }
        const MessageBoxInfo early = m_driver.WaitForMessageBox(0);
        if (early) m_driver.AnswerMessageBox(early, IDOK);
        // The printer says the chart was printed; the next steps bring both ends.
        KvEmuSetPrinted(Emu(0).c_str(), std::string(chart.begin(), chart.end()).c_str(), 8 + round);
        const MessageBoxInfo box = early ? early : WaitForOutcome(10);
        ASSERT_TRUE(box) << "round " << round << ": no outcome";
        const std::wstring text(box.text);
        outcomes.push_back(text);
        EXPECT_TRUE(text == L"Check pattern printing is complete." || text == L"Printing failed.") << text;
        // Nothing more comes for this chart.
        for (int s = 0; s < 5; ++s) {
            KvPeClockAdvance(1000);
            KvPeClockWaitIdle(500);
        }
        const MessageBoxInfo second = m_driver.WaitForMessageBox(300);
        EXPECT_FALSE(second) << "round " << round << ": a second outcome: " << std::wstring(second.text);
        if (second) m_driver.AnswerMessageBox(second, IDOK);
        EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
        EXPECT_TRUE(m_driver.Ui().Call([&] { return IsWindowEnabled(m_frame) != FALSE; }));
        // The chart job is deleted exactly when the wait ran out first.
        bool listed = false;
        for (DWORD i = KvPeJobCount(Queue(0).c_str()); i-- > 0;) {
            KvPeJob job{};
            if (KvPeGetJob(Queue(0).c_str(), i, &job) != KVPE_OK) continue;
            if (chart == job.document) listed = true;
            KvPeRemoveJob(job.id);  // as the spooler lets a printed document go
        }
        EXPECT_EQ(listed, text == L"Check pattern printing is complete.") << "round " << round;
    }
    EXPECT_EQ(outcomes.front(), L"Check pattern printing is complete.") << "well before the wait's end the print wins";
    EXPECT_EQ(outcomes.back(), L"Printing failed.") << "after the wait's end the chart has failed";
    CloseAll();
}

// A chart started right after the last one's outcome, before the clock moved on, waits its own
// full time: the last chart's worker has ended by then and never takes the new chart's wait for
// its own (it did, and failed the new chart early, when the last one's worker still slept).
TEST_F(GrayCharts, AChartStartedRightAfterTheLastOnesOutcomeWaitsItsOwnFullTime)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    KvEmuSetDocumentOutcome(Emu(0).c_str(), -1, -1, 1);  // the printer itself never reports a chart
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    std::vector<BYTE> pixels;
    const std::wstring first = LastPage(pixels).document;
    for (int s = 0; s < 100; ++s) {
        KvPeClockAdvance(1000);
        KvPeClockWaitIdle(500);
    }
    KvEmuSetPrinted(Emu(0).c_str(), std::string(first.begin(), first.end()).c_str(), 9);
    const MessageBoxInfo printed = WaitForOutcome(10);
    ASSERT_EQ(std::wstring(printed.text), L"Check pattern printing is complete.");
    for (DWORD i = KvPeJobCount(Queue(0).c_str()); i-- > 0;) {
        KvPeJob job{};
        if (KvPeGetJob(Queue(0).c_str(), i, &job) == KVPE_OK) KvPeRemoveJob(job.id);  // printed, let go
    }

    // At once the next chart; no notification comes for it.
    m_pagesBefore = KvPeDcPageCount();
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    ASSERT_TRUE(WaitForPage()) << CallLog();
    const MessageBoxInfo early = WaitForOutcome(250);
    EXPECT_FALSE(early) << "an outcome within 250 s of the second chart: " << std::wstring(early.text);
    if (early) return CloseAll();
    const MessageBoxInfo box = WaitForOutcome(100);
    EXPECT_EQ(std::wstring(box.text), L"Printing failed.");
    CloseAll();
}

// The frame closed while its chart's worker is still inside the chart printer's calls (a slow
// settings module holds the first for ten seconds of the clock): the tool's thread waits for the
// worker to end, and meanwhile answers what other threads send it. (It answered nothing, and a look
// at one of its windows' texts from another thread then waited for ever when that thread was the
// one to move the time the worker waited for.) Once the time has passed the worker ends, the
// closed frame reports no outcome, and the tool goes on.
TEST_F(GrayCharts, AFrameClosedWhileItsWorkerIsInThePrintersCallsStillAnswersWhatIsSentToIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPaper(0));
    ASSERT_TRUE(OpenFrame(1090, 147));
    const auto held = TapControl<PFN_SettingsTapHeld>("SettingsTapHeld");
    TapControl<PFN_SettingsTapHold>("SettingsTapHold")("YOT_PrinterSpecifiesW", 10000);
    m_driver.Click(m_frame, 1111);
    ASSERT_NE(m_driver.WaitForDialog(150, 5000), nullptr);
    for (int i = 0; i < 500 && held() == 0; ++i) Sleep(10);
    ASSERT_EQ(held(), 1) << "the worker's first settings call is held";
    // The user closes the frame. The click is posted: the tool's thread takes posted messages
    // again only once the worker has ended.
    const HWND frame = m_frame;
    m_frame = nullptr;
    PostMessageW(frame, WM_COMMAND, MAKEWPARAM(1198, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(frame, 1198)));
    ASSERT_TRUE(m_driver.WaitForClosed(frame));
    // The frame's end waits for the worker, which the clock holds.
    wchar_t caption[256] = {};
    DWORD_PTR copied = 0;
    EXPECT_NE(SendMessageTimeoutW(m_menu, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(caption), SMTO_NORMAL, 5000, &copied), 0)
        << "the tool's thread answered nothing while it waited for the worker";
    EXPECT_GT(copied, 0u);
    EXPECT_EQ(held(), 1) << "the worker is still held";
    for (int s = 0; s < 15; ++s) {
        KvPeClockAdvance(1000);
        KvPeClockWaitIdle(500);
    }
    EXPECT_EQ(held(), 0);
    EXPECT_FALSE(m_driver.WaitForMessageBox(300)) << "a closed frame reports no outcome";
    EXPECT_EQ(g_hCurrentScreenWnd.load(), nullptr);
    EXPECT_FALSE(fs::exists(m_temp / L"GrayChartPrint_KV47000000.bin"));
    CloseAll();
}

}  // namespace
}  // namespace graytest
}  // namespace mainte
