// The demo's steps end to end in the test's Wine prefix: the debug-log reader, an emulated
// KV470 behind a printer queue of its own (installed with the KV470 driver), a nozzle check and the status through Dunmere, and a
// page halftoned by Pembury, laid into passes by Radwell, spooled through machine control's
// file job and received by the emulated printer.
#include "tools/demo/demo_jobcontrol.h"
#include "tools/demo/demo_printmanager.h"
#include "tools/demo/demo_sdk.h"
#include "tools/demo/demo_status.h"
#include "tools/demo/demo_steps.h"

#include "layers/printer/colour_chart.h"
#include "layers/printer/kv470emu_control.h"
#include "layers/printer/preview_png.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/sdk/QRMRequestStatus.h"

#include <gtest/gtest.h>
#include <winspool.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

bool QueueExists(const std::wstring& name)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return false;
    ClosePrinter(printer);
    return true;
}

bool DriverExists(const std::wstring& name)
{
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed + 16);
    if (!EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (name == drivers[i].pName) return true;
    return false;
}

DEVMODEW PublicPart(const kvdemo::Bytes& devmode)
{
    DEVMODEW dm{};
    if (devmode.size() >= sizeof dm) std::memcpy(&dm, devmode.data(), sizeof dm);
    return dm;
}

std::string ReadAll(const std::wstring& path)
{
    std::ifstream f(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::wstring folder = kvdemo::ProgramFolder();
        const std::wstring pid = std::to_wstring(GetCurrentProcessId());
        s_options = new kvdemo::DemoOptions;
        s_options->queueName = L"KV470 e2e " + pid;
        s_options->logPath = folder + L"e2e_demo_" + pid + L".log";
        s_options->jobPath = folder + L"e2e_demo_" + pid + L".prn";
        // The print manager's step runs where the x86 build stands beside this one.
        s_options->printManager = !kvdemo::X86PrintManager().empty();
        s_run = new kvdemo::DemoRun;
        s_ok = kvdemo::RunDemo(*s_options, *s_run, [](const std::string& line) { s_lines += line + "\n"; }, &s_error);
    }
    static void TearDownTestSuite()
    {
        DeleteFileW(s_options->logPath.c_str());
        DeleteFileW(s_options->jobPath.c_str());
        delete s_run;
        delete s_options;
    }
    void SetUp() override { ASSERT_TRUE(s_ok) << s_error << "\n" << s_lines; }

    static inline kvdemo::DemoOptions* s_options = nullptr;
    static inline kvdemo::DemoRun* s_run = nullptr;
    static inline bool s_ok = false;
    static inline std::string s_error;
    static inline std::string s_lines;
};

TEST_F(EndToEnd, TheQueueAndItsDriverAreGoneAfterTheRun)
{
    EXPECT_TRUE(s_run->queueDeleted);
    EXPECT_FALSE(QueueExists(s_run->queueName));
    ASSERT_FALSE(s_run->driverName.empty());
    EXPECT_FALSE(DriverExists(s_run->driverName)) << "the queue's KV470 driver was removed after the queue";
}

TEST_F(EndToEnd, TheStatusModuleReadsTheIdlePrinter)
{
    ASSERT_TRUE(s_run->status != nullptr);
    const kvdemo::StatusRun& s = *s_run->status;
    EXPECT_GT(s.replyLength, 10);
    EXPECT_EQ(s.reply.substr(0, 10), "@BDC ST2\r\n");
    EXPECT_EQ(1, s.modelCheck);
    EXPECT_EQ(1, s.statusNumber) << "the idle printer's status number";
    EXPECT_EQ("Ready", s.title);
    EXPECT_EQ("It is ready to print.", s.message);
}

// The ink monitor's package pop-up for an ink of the status queue: shown in its first form (no
// site number), ticked "do not show again" and closed, the tick stored in the ink's key.
TEST_F(EndToEnd, TheInkPackagePopUpIsShownTickedAndClosed)
{
    ASSERT_TRUE(s_run->status != nullptr);
    const kvdemo::PackageRun& p = s_run->status->package;
    ASSERT_TRUE(p.shown);
    EXPECT_EQ(L"Ink Package", p.title);
    EXPECT_FALSE(p.webButton) << "no site number: the first form";
    EXPECT_TRUE(p.ended);
    EXPECT_EQ(1u, p.isPopup);
    ASSERT_FALSE(p.screenPng.empty()) << "the screen was written";
    const std::string png = ReadAll(p.screenPng);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(0, png.compare(1, 3, "PNG"));
}

// The print-time monitor, started for the status queue as the driver starts it, watches the job
// the demo prints: its hidden window, named by the printer's monitor mapping, while the printer
// prints the job; once printed and gone from the queue it ends by itself, mapping and window gone.
TEST_F(EndToEnd, ThePrintTimeMonitorWatchesThePrintingJobAndEndsAfterIt)
{
    ASSERT_TRUE(s_run->status != nullptr);
    const kvdemo::MonitorRun& m = s_run->status->monitor;
    EXPECT_NE(0u, m.jobId);
    ASSERT_TRUE(m.windowFound);
    EXPECT_EQ(L"UlvexS BackMon", m.windowTitle);
    EXPECT_FALSE(m.windowVisible) << "the monitor works hidden";
    EXPECT_TRUE(m.windowOfMonitor);
    EXPECT_TRUE(m.mappingHeldWindow);
    EXPECT_TRUE(m.runningWhilePrinting);
    EXPECT_TRUE(m.readWhilePrinting) << "the monitor read the printer printing the job";
    EXPECT_TRUE(m.endedByItself);
    EXPECT_EQ(0u, m.exitCode);
    EXPECT_TRUE(m.mappingGone);
    EXPECT_TRUE(m.windowGone);
    ASSERT_FALSE(m.screenPng.empty()) << "the screen was written";
    const std::string png = ReadAll(m.screenPng);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(0, png.compare(1, 3, "PNG"));
}

TEST_F(EndToEnd, ThePrinterSawTheNozzleCheckAndReportsIdle)
{
    const kvdemo::MaintenanceResult& m = s_run->maintenance;
    EXPECT_EQ(0, m.nozzleResult);
    EXPECT_TRUE(m.sawNozzleCheck);
    // The command goes inside a remote-mode block, sent through on the remote channel.
    const std::string nozzle("NC\x02\x00\x00\x11", 6);
    int found = 0;
    for (const KvEmuCommand& c : m.received) {
        const std::string bytes(reinterpret_cast<const char*>(c.bytes), c.size < 1000 ? c.size : 1000);
        if (bytes.find(nozzle) == std::string::npos) continue;
        ++found;
        EXPECT_EQ(KVEMU_CHANNEL_REMOTE, c.channelKind);
        EXPECT_EQ(KVEMU_VIA_SEND_THROUGH, c.via);
        EXPECT_TRUE(kvdemo::ContainsNozzleCheck(c));
    }
    EXPECT_EQ(1, found) << "one nozzle check";
    EXPECT_EQ(0, m.statusResult);
    EXPECT_EQ(1, m.status.stStateValid);
    EXPECT_EQ(MCPrtStt_Idle, m.status.eState);
    EXPECT_EQ(0, m.status.errorValid);
    EXPECT_EQ(24 * 360, m.status.paperWidth) << "the paper the emulator was given";
    for (const QRMInkSlot& slot : m.status.ink) EXPECT_EQ(1, slot.state) << "cartridge installed";
}

TEST_F(EndToEnd, TheHalftonedPageHasInkOnEveryPlane)
{
    const kvdemo::DotPage& page = s_run->job.page;
    ASSERT_EQ(6, page.planes) << "the six colours of the print head";
    EXPECT_EQ(s_options->page.lines, page.lines);
    for (int k = 0; k < page.planes; ++k) {
        int64_t inked = 0;
        for (int y = 0; y < page.lines; ++y)
            for (int x = 0; x < page.width; ++x) inked += page.Dot(y, k, x) != 0;
        EXPECT_GT(inked, 0) << "plane code " << int(page.planeCodes[k]);
    }
}

TEST_F(EndToEnd, ThePrinterReceivedEveryLineOfThePageExactlyOnce)
{
    const kvdemo::ReceivedJob& r = s_run->received;
    const kvdemo::PageJob& job = s_run->job;
    EXPECT_EQ(job.stream.size(), r.bytes);
    EXPECT_GT(r.headers, 0);
    EXPECT_EQ(job.passes, r.headers) << "the passes the pass layout wrote reached the printer";
    EXPECT_GT(r.rasterLines, 0);
    EXPECT_GT(r.feeds, 0);
    EXPECT_EQ(6u, r.passesByColour.size()) << "passes of every colour";
    EXPECT_GT(r.inkedDots, 0);
    EXPECT_EQ(0, r.wrongDots);
    EXPECT_EQ(0, r.dotsNotFiredOnce);
    EXPECT_EQ(job.page.lines, r.linesCovered);
    EXPECT_EQ(job.halftonedDots, r.inkedDots) << "every dot the engine made reached the printer";
}

TEST_F(EndToEnd, ThePageThroughBandOutputIsDecodedWholeByThePrinter)
{
    const kvrender::RenderedJob& r = s_run->bandOutput;
    EXPECT_EQ(0, r.initJob);
    EXPECT_EQ(0, r.destroyJob);
    std::vector<int> records;
    for (const auto& c : r.records) records.push_back(c.type);
    EXPECT_EQ((std::vector<int>{9, 10, 3, 4, 1, 2}), records) << "header, page trailer and job trailer marked";
    const KvEmuDecodedJob& d = s_run->bandOutputDecoded;
    EXPECT_EQ(1, d.ok) << d.error;
    EXPECT_EQ(r.payload.size(), d.offset) << "the printer read every byte";
    EXPECT_EQ(1, d.exitedPacketMode);
    EXPECT_EQ(1, d.pages);
    EXPECT_EQ(2, d.remoteBlocks);
    EXPECT_GT(d.dotsFired, 0);
    EXPECT_EQ(1, d.previews);
    const std::string preview = ReadAll(s_run->previewPrefix + L"_page1.png");
    ASSERT_GT(preview.size(), 8u);
    EXPECT_EQ(0, preview.compare(1, 3, "PNG"));
    const std::string file = ReadAll(s_run->bandOutputJobPath);
    EXPECT_EQ(r.payload.size(), file.size());
    EXPECT_TRUE(std::vector<uint8_t>(file.begin(), file.end()) == r.payload) << "the job file is the job";
    // The blocks came from the queue's own configuration module in the spooler's driver folder.
    const std::wstring& module = s_run->bandOutputBlocksModule;
#ifdef _WIN64
    const std::wstring configModule = L"\\spool\\drivers\\x64\\3\\Tavisk64.dll";
#else
    const std::wstring configModule = L"\\spool\\drivers\\w32x86\\3\\Tavisk32.dll";
#endif
    ASSERT_GE(module.size(), configModule.size());
    EXPECT_EQ(0, _wcsicmp(module.c_str() + module.size() - configModule.size(), configModule.c_str()))
        << std::string(module.begin(), module.end());
    EXPECT_NE(std::wstring::npos, s_run->bandOutputJobPath.find(L"kvdemo_driver_page.prn"));
}

TEST_F(EndToEnd, AHotFolderJobThroughJobControlPrintsItsSheet)
{
    ASSERT_TRUE(s_ok) << s_error << "\n" << s_lines;
    ASSERT_TRUE(s_run->jobControl);
    const kvdemo::JobControlRun& j = *s_run->jobControl;
    EXPECT_EQ(1u, j.sendResult);
    EXPECT_EQ(1u, j.endResult);
    EXPECT_TRUE(j.view.hasJobInfo && j.view.hasDevMode && j.view.complete);
    EXPECT_EQ(1, j.view.pages);
    EXPECT_EQ(s_options->page.width, j.sheet.width);
    EXPECT_EQ(s_options->page.lines, j.sheet.height);
    EXPECT_EQ(0, j.wrongPixels) << "every box in its colour";
    // White between the boxes: the first row and the gap between patches and bar.
    for (int y : {0, s_options->page.lines * 9 / 16})
        for (int x = 0; x < j.sheet.width; ++x)
            ASSERT_EQ(0xFF, j.sheet.rgb[(static_cast<size_t>(y) * j.sheet.width + x) * 3 + 1]) << x << "," << y;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(j.sheetPng.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(j.jobFolder.c_str())) << "the demo leaves no job folder";
    // The sheet reached the printer through band output and was decoded whole, on the blocks of the
    // installed queue's own configuration module, as the colour chart after it.
    const KvEmuDecodedJob& d = s_run->sheetDecoded;
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(1, d.pages);
    EXPECT_GT(d.dotsFired, 0);
    for (const std::wstring* module : {&s_run->sheetBlocksModule, &s_run->chartBlocksModule})
        EXPECT_EQ(0, lstrcmpiW(module->c_str(), s_run->bandOutputBlocksModule.c_str()))
            << std::string(module->begin(), module->end());
}

// The print looks like the picture: the colour chart the demo prints through band output with
// no colour adjustment reads back within the calibration's figures, and the sheet's gray box
// prints at its own lightness, neutral.
TEST_F(EndToEnd, TheColourChartAndTheSheetsGrayBoxPrintAsThePicture)
{
    const KvEmuDecodedJob& d = s_run->chartDecoded;
    EXPECT_TRUE(d.ok) << d.error;
    EXPECT_EQ(1, d.pages);
    const kv470emu::ChartReading& chart = s_run->chart;
    ASSERT_TRUE(chart.ok) << chart.error;
    ASSERT_EQ(kv470emu::ChartPatches().size(), chart.patches.size());
    EXPECT_LE(chart.meanDeltaE, 3.0) << kv470emu::FormatChartFigures(chart);
    EXPECT_LE(chart.maxDeltaE, 6.0) << kv470emu::FormatChartFigures(chart);
    EXPECT_LE(chart.maxNeutralAb, 2.0) << kv470emu::FormatChartFigures(chart);
    for (const kv470emu::PatchReading& p : chart.patches) {
        if (p.patch.neutral) {
            EXPECT_NEAR(p.printed.L, p.input.L, 5.0) << p.patch.name;
        }
    }
    // The sheet prints at 720 x 360 dpi (the table's balance is fitted there too) and is read
    // off its preview as the chart is: its gray keeps its lightness and is neutral.
    const kv470emu::PatchReading& gray = s_run->sheetGray;
    EXPECT_NEAR(gray.input.L, 53.6, 0.1);
    EXPECT_NEAR(gray.printed.L, gray.input.L, 5.0) << gray.r << " " << gray.g << " " << gray.b;
    EXPECT_LE(std::fabs(gray.printed.a), 2.0) << gray.r << " " << gray.g << " " << gray.b;
    EXPECT_LE(std::fabs(gray.printed.b), 2.0) << gray.r << " " << gray.g << " " << gray.b;
}

// The x86 print manager, started by the x64 or x86 demo, holds a job folder while the driver writes
// it, prints both pages through the print-job SDK once its end marker is there (pixels as in the
// folder), deletes the folder, counts no job and ends with 0 when closed.
TEST_F(EndToEnd, AJobFolderThroughThePrintManagerIsPrintedAndCleared)
{
    if (!s_options->printManager) GTEST_SKIP() << "no x86 build beside this one";
    ASSERT_TRUE(s_run->printManager);
    const kvdemo::PrintManagerRun& p = *s_run->printManager;
    EXPECT_EQ(1, p.listedWhileWritten);
    EXPECT_EQ(1, p.countedWhileWritten);
    EXPECT_EQ(2u, p.printedPages);
    EXPECT_EQ(0, p.wrongPixels);
    EXPECT_TRUE(p.folderGone);
    EXPECT_EQ(0, p.rowsAfter);
    EXPECT_EQ(0, p.countedAfter);
    EXPECT_EQ(0, p.exitCode);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(p.root.c_str())) << "the installation went";
    EXPECT_FALSE(QueueExists(p.standardQueue));
    EXPECT_FALSE(QueueExists(p.editionBQueue));
}

// The job folder's DEVMODE is the standard queue's from the driver's settings module; the print
// manager's accessor made it the standard driver's through the x86 driver's module, and the
// printed pages have its media on the printer's roll.
TEST_F(EndToEnd, ThePrintManagersPagesPrintOnTheDriversDevmode)
{
    if (!s_options->printManager) GTEST_SKIP() << "no x86 build beside this one";
    ASSERT_TRUE(s_run->printManager);
    const kvdemo::PrintManagerRun& p = *s_run->printManager;
    ASSERT_EQ(1016u, p.jobDevmode.size()) << "the driver's DEVMODE: 220 public and 796 private bytes";
    const DEVMODEW dm = PublicPart(p.jobDevmode);
    EXPECT_EQ(700u, dm.dmMediaType) << "the driver's media for the printer's paper 0";
    EXPECT_EQ(p.standardQueue, std::wstring(dm.dmDeviceName));
    ASSERT_EQ(2u, p.pages.size());
    for (const KvPeDcPage& page : p.pages) {
        EXPECT_EQ(700u, page.mediaType) << "page " << page.pageInDocument;
        EXPECT_EQ(2100, page.paperWidth) << "page " << page.pageInDocument << ": the roll's width";
        EXPECT_EQ(p.standardQueue, std::wstring(page.printer)) << "page " << page.pageInDocument;
    }
}

TEST_F(EndToEnd, TheJobFileHoldsTheStreamThatWasSpooled)
{
    const std::string file = ReadAll(s_run->jobPath);
    ASSERT_EQ(s_run->job.stream.size(), file.size());
    EXPECT_EQ(0, std::memcmp(file.data(), s_run->job.stream.data(), file.size()));
}

TEST_F(EndToEnd, TheDebugLogHoldsTheMachineControlRecords)
{
    // Dunmere logs its requests; every record reached the log file and the module counts.
    EXPECT_GT(s_run->logTotal, 0);
    int counted = 0;
    for (const auto& [module, count] : s_run->logCounts) counted += count;
    EXPECT_EQ(s_run->logTotal, counted);
    const std::string log = ReadAll(s_run->logPath);
    int lines = 0;
    for (char c : log) lines += c == '\n';
    EXPECT_EQ(s_run->logTotal, lines);
    bool machineControl = false;
    for (const auto& [module, count] : s_run->logCounts)
        machineControl = machineControl || module.find("Machine") != std::string::npos;
    EXPECT_TRUE(machineControl) << "records of the machine-control requests";
}

TEST_F(EndToEnd, TheSdkClientListedAndOpenedTheEmulatedPrinterAndReadItsInk)
{
    ASSERT_TRUE(s_run->sdk);
    const kvdemo::SdkRun& sdk = *s_run->sdk;
    EXPECT_EQ(L"4.3.0.4350", sdk.version);
    EXPECT_EQ(1u, sdk.registeredCount);
    EXPECT_EQ(s_run->queueName, sdk.listedQueue);
    EXPECT_EQ(std::wstring(kvdemo::kDemoSerial), sdk.listedSerial);
    EXPECT_EQ(1u, sdk.handle) << "the first handle of the library";
    EXPECT_EQ(0, sdk.stateAfterOpen) << "idle";
    const int32_t levels[8] = {80, 75, 70, 65, 60, 55, -1, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(levels[i], sdk.ink.InkRemainingAmount[i]) << "slot " << i;
}

// The SDK loaded the settings module the queue's KV470 driver installed, and the job's DEVMODE,
// the one that module gives for the queue, is the DEVMODE the recording DC printed the page on.
TEST_F(EndToEnd, TheSdkJobPrintsOnTheDriversDevmode)
{
    ASSERT_TRUE(s_run->sdk);
    const kvdemo::SdkRun& sdk = *s_run->sdk;
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed));
    EXPECT_EQ(0, lstrcmpiW(s_run->settingsModule.c_str(),
                           (std::wstring(directory) + L"\\3\\" + kvdemo::Kv470Driver::kSettingsModule).c_str()))
        << kvdemo::Narrow(s_run->settingsModule);
    ASSERT_EQ(1016u, sdk.devmode.size()) << "the driver's DEVMODE: 220 public and 796 private bytes";
    const DEVMODEW dm = PublicPart(sdk.devmode);
    EXPECT_EQ(s_run->queueName, std::wstring(dm.dmDeviceName));
    EXPECT_EQ(700u, dm.dmMediaType) << "the driver's media for the printer's paper 0";
    EXPECT_EQ(dm.dmMediaType, sdk.recordedMedia);
    EXPECT_EQ(dm.dmPaperWidth, sdk.recordedPaperWidth);
    EXPECT_EQ(dm.dmPaperLength, sdk.recordedPaperLength);
}

TEST_F(EndToEnd, TheSdkNozzleCheckEndsInItsFinishMaintenanceCallback)
{
    const kvdemo::SdkRun& sdk = *s_run->sdk;
    EXPECT_TRUE(sdk.maintenanceFinished);
    EXPECT_EQ(3u, sdk.maintenanceId);
    EXPECT_EQ(1u, sdk.maintenanceResult);
    EXPECT_EQ(0u, sdk.nozzleResult) << "no clogged nozzle, written to the Return target";
    EXPECT_TRUE(sdk.resultTargetBack);
}

TEST_F(EndToEnd, TheSdkNozzleCheckPatternIsAPageThePrinterDecodesAndPreviews)
{
    const kvdemo::SdkRun& sdk = *s_run->sdk;
    EXPECT_EQ(1u, sdk.patternId);
    EXPECT_EQ(1u, sdk.patternResult) << "the printer reported the pattern's job printed";
    ASSERT_EQ(1, sdk.pattern.ok) << sdk.pattern.error;
    EXPECT_EQ(1, sdk.pattern.exitedPacketMode);
    EXPECT_STREQ("JS LB; LD JE;", sdk.pattern.remoteNames) << "job header and trailer";
    EXPECT_EQ(L"NC-5D0B7A3E-2F41-4C8B-9E63-0A1D2C3B4E5F", sdk.patternPrinted) << "printed under the module list's job name";
    EXPECT_EQ(1, sdk.pattern.pages);
    // Every nozzle of the head's six rows of 180 fires one dash of 12 dots.
    EXPECT_EQ(6 * 180 * 12, sdk.pattern.dotsFired);
    // The preview at full size: one ink pixel for every dot fired.
    kv470emu::PreviewImage preview;
    ASSERT_TRUE(kv470emu::ReadPng(kvdemo::Narrow(sdk.patternPreview), &preview)) << kvdemo::Narrow(sdk.patternPreview);
    int64_t inked = 0;
    for (size_t i = 0; i + 2 < preview.rgb.size(); i += 3)
        if (preview.rgb[i] != 255 || preview.rgb[i + 1] != 255 || preview.rgb[i + 2] != 255) ++inked;
    EXPECT_EQ(sdk.pattern.dotsFired, inked);
}

TEST_F(EndToEnd, TheSdkPageEndsInItsCompletionsAndTheFinishPrintCallback)
{
    const kvdemo::SdkRun& sdk = *s_run->sdk;
    ASSERT_EQ(2u, sdk.completions.size());
    const QRMPrintCompletionData& page = sdk.completions[0];
    EXPECT_EQ(1, page.eCompleteObject);
    EXPECT_EQ(QRM_PRINT_COMPLETE_RESULT_SUCCESS, page.eCompleteResult);
    EXPECT_EQ(sdk.jobId, page.nNJobID);
    EXPECT_EQ(sdk.printId, page.nPageID);
    EXPECT_EQ(1u, page.stPrintProgress[0]);
    EXPECT_EQ(1u, page.stPrintProgress[1]);
    const QRMPrintCompletionData& job = sdk.completions[1];
    EXPECT_EQ(0, job.eCompleteObject);
    EXPECT_EQ(QRM_PRINT_COMPLETE_RESULT_SUCCESS, job.eCompleteResult);
    EXPECT_EQ(sdk.jobId, job.nNJobID);
    EXPECT_FALSE(sdk.printedDocument.empty());
    EXPECT_EQ(sdk.recordedDocument, sdk.printedDocument) << "the printer reported the document the DC recorded";
    EXPECT_EQ(0, sdk.closeResult);
    EXPECT_EQ(0, sdk.exitResult);
    EXPECT_TRUE(sdk.unloaded) << "the library left the process after the last close and FreeLibrary";
}

TEST_F(EndToEnd, TheRecordedSdkPageIsTheBitmapAndReachedThePrinterDotByDot)
{
    const kvdemo::SdkRun& sdk = *s_run->sdk;
    EXPECT_EQ(s_options->page.width, sdk.recordedWidth);
    EXPECT_EQ(s_options->page.lines, sdk.recordedHeight);
    EXPECT_EQ(0, sdk.differingPixels);
    const kvdemo::Bytes gradient = kvdemo::PagePrinter::MakeGradient(s_options->page.width, s_options->page.lines);
    const std::string bmp = ReadAll(sdk.recordedPath);
    const kvdemo::Bytes expected = kvdemo::MakeBmp(gradient, s_options->page.width, s_options->page.lines);
    ASSERT_EQ(expected.size(), bmp.size());
    EXPECT_EQ(0, std::memcmp(expected.data(), bmp.data(), bmp.size())) << "the BMP written from the recorded page";
    const kvdemo::ReceivedJob& r = s_run->sdkReceived;
    EXPECT_EQ(s_run->sdkJob.stream.size(), r.bytes);
    EXPECT_EQ(0, r.wrongDots);
    EXPECT_EQ(0, r.dotsNotFiredOnce);
    EXPECT_EQ(s_run->sdkJob.page.lines, r.linesCovered);
    EXPECT_EQ(s_run->sdkJob.halftonedDots, r.inkedDots);
    EXPECT_EQ(s_run->job.halftonedDots, s_run->sdkJob.halftonedDots) << "the recorded page halftones as the bitmap";
}

}  // namespace

namespace {

// A step that fails after the queue was added: the run reports the step and the queue goes.
TEST(EndToEndFailure, AFailingStepIsReportedAndTheQueueIsStillDeleted)
{
    const std::wstring folder = kvdemo::ProgramFolder();
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    kvdemo::DemoOptions options;
    options.queueName = L"KV470 e2e failing " + pid;
    options.logPath = folder + L"e2e_failing_" + pid + L".log";
    options.jobPath = folder + L"e2e_failing_" + pid + L".prn";
    options.page.width = 100;  // not a multiple of 8: the page step refuses it
    kvdemo::DemoRun run;
    std::string error, lines;
    EXPECT_FALSE(kvdemo::RunDemo(options, run, [&](const std::string& line) { lines += line + "\n"; }, &error));
    EXPECT_NE(std::string::npos, error.find("multiple of 8")) << error;
    EXPECT_TRUE(run.maintenance.sawNozzleCheck) << "the steps before the page ran";
    EXPECT_TRUE(run.queueDeleted) << lines;
    EXPECT_FALSE(QueueExists(options.queueName));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(options.jobPath.c_str())) << "no job was written";
    DeleteFileW(options.logPath.c_str());
}

}  // namespace

namespace {

// The status reply the emulated printer gives now.
std::string PrinterReply(const std::string& printer)
{
    std::string reply(4096, '\0');
    const int32_t n = KvEmuStatusReply(printer.c_str(), reinterpret_cast<uint8_t*>(&reply[0]),
                                       static_cast<uint32_t>(reply.size()));
    reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return reply;
}

// The monitor's first status reads come late (under load its first poll can follow the demo's
// next steps): its status reads get no reply while the demo holds the printer printing. They get
// their replies once the demo waits for the monitor's read, or as soon as the demo moves the
// printer on unread (the printer's reply is no longer the printing one), which the test records:
// a monitor that never saw the job print watches the idle printer on and does not end.
TEST(EndToEndMonitorStep, ThePrinterPrintsOnUntilTheMonitorHasReadItPrinting)
{
    const kvdemo::DemoControlFolder control;
    const std::wstring queue = L"KV470 e2e monitor " + std::to_wstring(GetCurrentProcessId());
    const std::string printer(queue.begin(), queue.end());
    std::mutex lock;
    std::string lines, printing;
    std::atomic<bool> withheld{false}, demoWaits{false}, stepDone{false}, movedOnUnread{false};
    const auto say = [&](const std::string& line) {
        std::lock_guard<std::mutex> hold(lock);
        lines += line + "\n";
        if (line.find("the printer prints it") != std::string::npos && !withheld) {
            printing = PrinterReply(printer);
            KvEmuQueueFault(printer.c_str(), KVEMU_FAULT_NO_REPLY, 0, 0, 0, 0);  // until cleared
            withheld = true;
        }
        if (line.find("until the monitor's status module has read it printing") != std::string::npos) demoWaits = true;
    };
    std::thread replies([&] {
        while (!stepDone) {
            if (withheld) {
                std::string expected;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    expected = printing;
                }
                const bool movedOn = PrinterReply(printer) != expected;
                if (movedOn || demoWaits) {
                    movedOnUnread = movedOn;
                    KvEmuClearFaults(printer.c_str());
                    return;
                }
            }
            Sleep(5);
        }
    });
    kvdemo::StatusRun run;
    std::string error;
    const bool ok = kvdemo::ReadStatusThroughTellvane(queue, run, say, &error);
    stepDone = true;
    replies.join();
    KvEmuClearFaults(printer.c_str());
    ASSERT_TRUE(withheld) << "the step printed no job for the monitor\n" << lines;
    EXPECT_FALSE(movedOnUnread) << "the printer left printing before the monitor read it\n" << lines;
    EXPECT_TRUE(ok) << error << "\n" << lines;
    const kvdemo::MonitorRun& m = run.monitor;
    EXPECT_TRUE(m.readWhilePrinting);
    EXPECT_TRUE(m.endedByItself);
    EXPECT_EQ(0u, m.exitCode);
    EXPECT_TRUE(m.mappingGone);
    EXPECT_FALSE(QueueExists(queue));
}

}  // namespace
