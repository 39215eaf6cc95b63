#include "tools/demo/demo_steps.h"

#include "layers/rendering/selby_harness.h"
#include "tools/demo/demo_jobcontrol.h"
#include "tools/demo/demo_monitor.h"
#include "tools/demo/demo_printmanager.h"
#include "tools/demo/demo_sdk.h"
#include "tools/demo/demo_status.h"
#include "layers/platformemu/platformemu_control.h"
#include "station/machinecontrol/requests/HIDInfo.h"

#include <algorithm>
#include <iterator>

namespace kvdemo {

namespace {

std::string Percent(int64_t part, int64_t whole)
{
    if (whole <= 0) return "0";
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}


// What a page's blocks say, for the demo's lines.
std::string DescribeBlocks(const PRTSTRUCT& prt)
{
    return std::to_string(prt.printResolutionX) + " x " + std::to_string(prt.printResolutionY) + " dpi, colour mode " +
           std::to_string(prt.colourMode) + ", media " + std::to_string(prt.mediaType) + ", print area " +
           std::to_string(prt.areaWidth) + " x " + std::to_string(prt.areaHeight) + " dots";
}

// A page band output has printed (r): the job spooled as a raw job of the queue and fed to the
// emulated printer, which decodes it and writes its page preview (<previewPrefix>_page1.png).
bool JobToPrinter(DemoRun& run, MachineControl& mc, const std::wstring& jobPath, const std::wstring& previewPrefix,
                  const wchar_t* document, const kvrender::RenderedJob& r, KvEmuDecodedJob& d, const Say& say,
                  std::string* error, int previewScale = 1)
{
    std::string records;
    for (const auto& c : r.records) records += (records.empty() ? "" : " ") + std::to_string(c.type);
    say("the writer took " + std::to_string(r.stream.size()) + " bytes in " + std::to_string(r.writerCalls) +
        " calls: packets and control records " + records + "; de-framed, " + std::to_string(r.payload.size()) +
        " bytes for the printer (job header, remote-mode blocks, raster commands, page and job trailers)");
    if (!WriteFile(jobPath, r.payload, error)) return false;
    {
        wchar_t previous[MAX_PATH] = {};
        const DWORD kept = GetCurrentDirectoryW(MAX_PATH, previous);
        SetCurrentDirectoryW(ProgramFolder().c_str());
        const bool spooled = mc.SpoolFile(run.queueName, jobPath, document, say, error);
        if (kept > 0 && kept < MAX_PATH) SetCurrentDirectoryW(previous);
        if (!spooled) return false;
    }
    KvEmuResetDecoding(run.printerName.c_str());
    const std::string preview = Narrow(previewPrefix);
    KvEmuSetPreview(run.printerName.c_str(), preview.c_str(), previewScale);
    if (KvEmuFeedJob(run.printerName.c_str(), r.payload.data(), static_cast<uint32_t>(r.payload.size())) != 0) {
        *error = "the emulated printer refused the job bytes";
        return false;
    }
    d = KvEmuDecodedJob{};
    d.size = sizeof d;
    if (KvEmuGetDecodedJob(run.printerName.c_str(), &d) != 0 || !d.ok) {
        *error = std::string("the emulated printer cannot decode the job: ") + d.error;
        return false;
    }
    say("the emulated printer decoded the whole job (" + std::to_string(d.offset) + " bytes): exit from packet mode " +
        (d.exitedPacketMode ? "yes" : "no") + ", " + std::to_string(d.resets) + " resets, " +
        std::to_string(d.remoteBlocks) + " remote-mode blocks (" + d.remoteNames + "), " + std::to_string(d.pages) +
        " page, " + std::to_string(d.rasterBytes) + " raster bytes, " + std::to_string(d.dotsFired) + " dots fired");
    say("page preview: " + preview + "_page1.png (" + std::to_string(d.previews) + " written)");
    if (d.pages != 1 || d.dotsFired <= 0) {
        *error = "the printer did not print the page";
        return false;
    }
    return true;
}

// An RGB image through band output to the printer as the installed driver prints it: the job
// blocks of the queue's own configuration module (its exchange-block exports), on the DEVMODE the
// driver's settings module gives at the quality of the page's mode (or of `mode`, when given), in
// colour (the six inks of the head) on the first media, through the installed band output, which
// loads the halftone, pass-layout and table modules the blocks name in the driver folder; the
// printer's preview at `previewScale` dots a pixel. `blocksModule` is the module that made them.
bool ImageThroughBandOutput(const DemoOptions& o, DemoRun& run, MachineControl& mc, const Kv470Driver& driver,
                            const kvrender::PpmImage& image, const std::wstring& jobPath,
                            const std::wstring& previewPrefix, const wchar_t* document, kvrender::RenderedJob& r,
                            KvEmuDecodedJob& d, std::wstring& blocksModule, const Say& say, std::string* error,
                            int mode = 0, int previewScale = 1)
{
    if (mode == 0) mode = o.page.horizontal == 1440 ? 112 : o.page.vertical == 720 ? 80 : 64;
    // The KV470's qualities by their print modes: Speed 720 x 360, Normal 720 x 720, Fine 1440 x 720.
    const struct {
        int mode, quality, x, y;
    } kQualities[] = {{64, 1, 720, 360}, {80, 2, 720, 720}, {112, 3, 1440, 720}};
    const auto* q = std::find_if(std::begin(kQualities), std::end(kQualities), [&](const auto& k) { return k.mode == mode; });
    if (q == std::end(kQualities)) return *error = "the KV470 has no print mode " + std::to_string(mode), false;
    Bytes devmode;
    if (!DriverDevmode(run.settingsModule, run.queueName, devmode, error, q->quality)) return false;
    DriverJobBlocks blocks;
    if (!blocks.Make(driver, run.queueName, devmode, error)) return false;
    blocksModule = blocks.Module();
    say("the blocks were made by " + Narrow(blocks.Module()) + " (CreateMabelInfo, CreateStruct 1, 0 and 2) of the "
        "DEVMODE the settings module gives at quality " + std::to_string(q->quality) + " (" + DescribeDevmode(devmode) +
        "): " + DescribeBlocks(*blocks.Printer()) + "; the image at its top left");
    if (blocks.Printer()->printResolutionX != q->x || blocks.Printer()->printResolutionY != q->y)
        return *error = "the driver's blocks do not print at " + std::to_string(q->x) + " x " + std::to_string(q->y) + " dpi",
               false;
    kvrender::SelbyHarness harness(Narrow(driver.Folder()));
    if (!harness.Loaded()) {
        *error = "the installed band output cannot be loaded from " + harness.Folder();
        return false;
    }
    if (!harness.RenderNamedModules(*blocks.Printer(), *blocks.Page(), *blocks.Modules(), image, 32, &r, error))
        return false;
    say("InitJob, InitPage = 0; BandOut = 0 for " + std::to_string(r.bands) + " bands of 32 lines; TerminatePage, "
        "DestroyJob = 0");
    return JobToPrinter(run, mc, jobPath, previewPrefix, document, r, d, say, error, previewScale);
}

// The page as the installed driver prints it: the job blocks of the queue's own configuration
// module (its exchange-block exports, on the DEVMODE its document properties give in colour),
// through the installed band output, which loads the halftone, pass-layout and table modules the
// blocks name in the driver folder.
bool PrintThroughBandOutput(const DemoOptions& o, DemoRun& run, MachineControl& mc, const Kv470Driver& driver,
                            const Say& say, std::string* error)
{
    say("[5] the page through the installed driver: its job blocks and band output in " + Narrow(driver.Folder()));
    const Bytes rgbx = PagePrinter::MakeGradient(o.page.width, o.page.lines);
    kvrender::PpmImage image;
    image.width = o.page.width;
    image.height = o.page.lines;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i)
        for (int c = 0; c < 3; ++c) image.rgb[3 * i + c] = rgbx[4 * i + c];
    DriverJobBlocks blocks;
    if (!blocks.Make(driver, run.queueName, DMCOLOR_COLOR, error)) return false;
    run.bandOutputBlocksModule = blocks.Module();
    say("the blocks were made by " + Narrow(blocks.Module()) + " (CreateMabelInfo, CreateStruct 1, 0 and 2) of the "
        "queue's DEVMODE (" + DescribeDevmode(blocks.DevMode()) + ", colour): " + DescribeBlocks(*blocks.Printer()));
    say("the module block names " + std::string(blocks.Modules()->halftoneModule) + ", " +
        blocks.Modules()->rasterModule + " and " + blocks.Modules()->resourceModules[0]);
    kvrender::SelbyHarness harness(Narrow(driver.Folder()));
    if (!harness.Loaded()) {
        *error = "the installed band output cannot be loaded from " + harness.Folder();
        return false;
    }
    kvrender::RenderedJob& r = run.bandOutput;
    if (!harness.RenderNamedModules(*blocks.Printer(), *blocks.Page(), *blocks.Modules(), image, 32, &r, error))
        return false;
    say("InitJob, InitPage = 0; BandOut = 0 for " + std::to_string(r.bands) + " bands of 32 lines; TerminatePage, "
        "DestroyJob = 0");
    return JobToPrinter(run, mc, run.bandOutputJobPath, run.previewPrefix, L"kvdemo page through the installed driver",
                        r, run.bandOutputDecoded, say, error);
}

// The sheet's preview, like the chart's, at four dots a pixel: the printer's ink model mixes the
// dots of each preview pixel as the paper mixes neighbouring dots' light, where at one dot a
// pixel every pixel is a bare ink or bare paper and its mean is not the colour one sees.
constexpr int kSheetPreviewScale = 4;

bool ReadSheetGray(DemoRun& run, const Say& say, std::string* error);
bool ChartStep(const DemoOptions& o, DemoRun& run, MachineControl& mc, const Kv470Driver& driver, const Say& say,
               std::string* error);

// A hot-folder job through job control (Northcott), and its sheet on through band output; then
// the sheet's gray box read off its preview and the colour chart.
bool JobControlStep(const DemoOptions& o, DemoRun& run, MachineControl& mc, const Kv470Driver& driver, const Say& say,
                    std::string* error)
{
    say("[7] a hot-folder job through job control (Northcott.dll), as the print processor hands it over");
    run.jobControl = std::make_shared<JobControlRun>();
    if (!PrintThroughJobControl(o.page, *run.jobControl, say, error)) return false;
    say("the sheet through the installed driver's blocks and band output to the printer");
    if (!PreparePrinter(run.printerName, say, error)) return false;
    if (!ImageThroughBandOutput(o, run, mc, driver, run.jobControl->sheet, ProgramFolder() + L"kvdemo_sheet.prn",
                                ProgramFolder() + L"kvdemo_sheet_preview", L"kvdemo sheet through job control",
                                run.sheetBandOutput, run.sheetDecoded, run.sheetBlocksModule, say, error, 0,
                                kSheetPreviewScale))
        return false;
    if (!ReadSheetGray(run, say, error)) return false;
    return ChartStep(o, run, mc, driver, say, error);
}

// The sheet's gray box as the printer's preview (kSheetPreviewScale dots a pixel, the sheet at its
// top left) shows it: the mean sRGB of the box's middle half, in CIELAB against the box's own
// colour.
bool ReadSheetGray(DemoRun& run, const Say& say, std::string* error)
{
    const std::wstring path = ProgramFolder() + L"kvdemo_sheet_preview_page1.png";
    kv470emu::PreviewImage preview;
    if (!kv470emu::ReadPng(Narrow(path), &preview)) {
        *error = "cannot read the sheet's preview " + Narrow(path);
        return false;
    }
    const DemoBox* gray = nullptr;
    for (const DemoBox& b : run.jobControl->boxes)
        if (b.colour == 0x808080) gray = &b;
    if (!gray) return *error = "the sheet has no gray box", false;
    constexpr int s = kSheetPreviewScale;
    const int x0 = (gray->left + (gray->right - gray->left) / 4) / s, x1 = (gray->right - (gray->right - gray->left) / 4) / s;
    const int y0 = (gray->top + (gray->bottom - gray->top) / 4) / s, y1 = (gray->bottom - (gray->bottom - gray->top) / 4) / s;
    if (x1 <= x0 || y1 <= y0) return *error = "the sheet's gray box is too small to read", false;
    if (x1 > preview.width || y1 > preview.height) return *error = "the sheet's preview does not hold its gray box", false;
    double sum[3] = {};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) sum[c] += preview.rgb[(static_cast<size_t>(y) * preview.width + x) * 3 + c];
    const double n = static_cast<double>(x1 - x0) * (y1 - y0);
    kv470emu::PatchReading& r = run.sheetGray;
    r.patch = {"sheet gray", 128, 128, 128, true};
    r.r = sum[0] / n, r.g = sum[1] / n, r.b = sum[2] / n;
    r.input = kv470emu::SrgbToLab(128, 128, 128);
    r.printed = kv470emu::SrgbToLab(r.r, r.g, r.b);
    r.deltaE = kv470emu::Ciede2000(r.input, r.printed);
    char line[200];
    std::snprintf(line, sizeof line, "the sheet's gray box (sRGB 128, L* %.1f) prints at sRGB %.1f %.1f %.1f: L* %.1f a* %.2f b* %.2f, dE00 %.2f",
                  r.input.L, r.r, r.g, r.b, r.printed.L, r.printed.a, r.printed.b, r.deltaE);
    say(line);
    return true;
}

// The colour chart (layers/printer/colour_chart.h) through band output with no colour
// adjustment, in the KV470's photo mode (1440 x 720 dpi, the mode the colour table is fitted in),
// read off the printer's preview at four dots a pixel: each patch and the figures.
bool ChartStep(const DemoOptions& o, DemoRun& run, MachineControl& mc, const Kv470Driver& driver, const Say& say,
               std::string* error)
{
    say("the colour chart through band output to the printer at 1440 x 720 dpi, read off its preview");
    constexpr int kChartMode = 112, kChartScale = 4;
    const kv470emu::ChartLayout layout = kv470emu::MakeChartLayout(1440, 720);
    kvrender::PpmImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        kv470emu::ChartRow(layout, y, image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
    if (!PreparePrinter(run.printerName, say, error)) return false;
    const std::wstring prefix = ProgramFolder() + L"kvdemo_chart_preview";
    if (!ImageThroughBandOutput(o, run, mc, driver, image, ProgramFolder() + L"kvdemo_chart.prn", prefix,
                                L"kvdemo colour chart", run.chartBandOutput, run.chartDecoded, run.chartBlocksModule, say,
                                error, kChartMode, kChartScale))
        return false;
    kv470emu::PreviewImage preview;
    if (!kv470emu::ReadPng(Narrow(prefix) + "_page1.png", &preview)) {
        *error = "cannot read the chart's preview";
        return false;
    }
    run.chart = kv470emu::ReadChart(preview, layout, kChartScale);
    if (!run.chart.ok) {
        *error = "the chart cannot be read off its preview: " + run.chart.error;
        return false;
    }
    const std::string figures = kv470emu::FormatChartFigures(run.chart);
    for (size_t at = 0; at < figures.size();) {
        const size_t end = figures.find('\n', at);
        say(figures.substr(at, end - at));
        at = end == std::string::npos ? figures.size() : end + 1;
    }
    return true;
}

bool PrintThroughSdk(const DemoOptions& o, DemoRun& run, const Say& say, std::string* error)
{
    say("[6] the print-job SDK: a sample client of Ashgrove.dll on the emulated platform");
    if (!PreparePrinter(run.printerName, say, error)) return false;
    Installation installed;
    if (!InstallForSdk(run.queueName, run.settingsModule, installed, say, error)) return false;
    struct Unregister {
        const Installation& installed;
        ~Unregister() { RemoveSdkRegistration(installed); }
    } unregister{installed};
    const CHIDInfo model;
    if (KvPeReset() != KVPE_OK ||
        KvPePlugPrinter(run.queueName.c_str(), static_cast<WORD>(model.GetVendorId()),
                        static_cast<WORD>(model.GetProductId()), kDemoUsbId) != KVPE_OK) {
        *error = "the emulated platform cannot plug the printer";
        return false;
    }
    say("emulated platform (KvPlatformEmu.dll): the printer plugged on USB as " + Narrow(kDemoUsbId));
    run.sdk = std::make_shared<SdkRun>();
    // The job's DEVMODE is the queue's, as the driver's settings module gives it.
    if (!DriverDevmode(run.settingsModule, run.queueName, run.sdk->devmode, error)) return false;
    say("the queue's DEVMODE from the driver's settings module: " + DescribeDevmode(run.sdk->devmode));
    const Bytes page = PagePrinter::MakeGradient(o.page.width, o.page.lines);
    if (!RunSdkClient(run.queueName, run.printerName, o.page, page, run.sdk->devmode, *run.sdk, say, error)) return false;

    say("the recorded page through the halftone engine and the pass layout, to the printer");
    PageSettings settings = o.page;
    settings.source = &run.sdk->recordedRgbx;
    PagePrinter printer;
    if (!printer.Load(error) || !printer.Print(settings, run.sdkJob, say, error)) return false;
    if (!FeedPrinter(run.printerName, run.sdkJob, run.sdkReceived, say, error)) return false;
    const ReceivedJob& r = run.sdkReceived;
    say("against the halftoned recorded page: " + std::to_string(r.linesCovered) + " of " +
        std::to_string(run.sdkJob.page.lines) + " lines printed exactly, " + std::to_string(r.wrongDots) +
        " wrong dots, " + std::to_string(r.dotsNotFiredOnce) + " not fired exactly once");
    if (r.wrongDots != 0 || r.dotsNotFiredOnce != 0 || r.linesCovered != run.sdkJob.page.lines) {
        *error = "the printer did not receive the recorded page as it was halftoned";
        return false;
    }
    return true;
}

bool RunSteps(const DemoOptions& o, DemoRun& run, const Say& say, std::string* error)
{
    // 2. The emulated printer behind a queue of the prefix: a queue installed with the KV470
    // driver, which the emulator's queue takes over (it keeps the driver).
    say("[2] printer queue");
    Kv470Driver driver(run.queueName, L"KV470 demo driver " + std::to_wstring(GetCurrentProcessId()));
    if (!driver.Ok()) {
        *error = driver.Error();
        return false;
    }
    kv470emu::EmuQueue queue(run.queueName, kv470emu::EmuQueue::kDefaultLibrary, driver.DriverName());
    if (!queue.Ok()) {
        *error = "cannot register the printer queue: " + Narrow(queue.Error());
        return false;
    }
    run.driverName = driver.DriverName();
    run.settingsModule = driver.SettingsModule();
    if (!InstallSuiteFiles(say, error)) return false;
    say("queue \"" + Narrow(run.queueName) + "\" added with " + driver.Describe() +
        ", port FILE:, datatype RAW; taken over by the emulator: printer data RYXAPIB6Name = KV470RYX.dll, emulator "
        "library copied to " + Narrow(queue.DriverDirectory()));
    struct Remover {
        kv470emu::EmuQueue& queue;
        DemoRun& run;
        ~Remover() { run.queueDeleted = queue.Remove(); }
    } remover{queue, run};
    run.printerName = queue.AnsiName();
    if (!PreparePrinter(run.printerName, say, error)) return false;

    // 3. A maintenance request through the machine-control library.
    say("[3] maintenance request through Dunmere.dll");
    MachineControl mc;
    if (!mc.Load(error)) return false;
    say("Dunmere.dll loaded by name; MC_CreateHandle, MC_Request, MC_DeleteHandle, MC_DeleteBuffer bound");
    if (!mc.RunMaintenance(run.queueName, run.printerName, run.maintenance, say, error)) return false;

    // 4. A page: halftoning, pass layout, a raw job of the queue, what the printer received.
    say("[4] printing a page");
    PagePrinter printer;
    if (!printer.Load(error)) return false;
    if (!printer.Print(o.page, run.job, say, error)) return false;
    say("the job is the pass layout's raster commands alone: the job-language header and the remote-mode "
        "blocks belong to band output, which this build does not have");
    if (!WriteFile(run.jobPath, run.job.stream, error)) return false;
    say("job file written: " + Narrow(run.jobPath));
    {
        // Wine's spooler writes the job of a FILE: queue to a file named "FILE:" in the working
        // directory: that is the program's folder while the job runs, not the caller's.
        wchar_t previous[MAX_PATH] = {};
        const DWORD kept = GetCurrentDirectoryW(MAX_PATH, previous);
        SetCurrentDirectoryW(ProgramFolder().c_str());
        const bool spooled = mc.SpoolFile(run.queueName, run.jobPath, L"kvdemo test page", say, error);
        if (kept > 0 && kept < MAX_PATH) SetCurrentDirectoryW(previous);
        if (!spooled) return false;
    }
    say("Wine's spooler wrote the job to the file FILE: beside the program, not to a device: the same bytes go "
        "to the emulated printer as a raw job (KvEmuFeedJob)");
    if (!FeedPrinter(run.printerName, run.job, run.received, say, error)) return false;
    const ReceivedJob& r = run.received;
    std::string colours;
    for (const auto& [colour, count] : r.passesByColour) {
        char text[32];
        std::snprintf(text, sizeof(text), "%s%02X:%d", colours.empty() ? "" : " ", colour, count);
        colours += text;
    }
    say("decoded raster commands: " + std::to_string(r.headers) + " pass headers (plane passes; by colour " +
        colours + "), " + std::to_string(r.rasterLines) + " raster lines, " + std::to_string(r.feeds) +
        " paper feeds, " + std::to_string(r.positions) + " positionings; " + std::to_string(r.rasterBytes) +
        " raster bytes of " + std::to_string(r.bytes) + " job bytes");
    say("against the page: " + std::to_string(r.linesCovered) + " of " + std::to_string(run.job.page.lines) +
        " lines printed exactly as halftoned, " + std::to_string(r.inkedDots) + " inked dots (" +
        Percent(r.inkedDots, static_cast<int64_t>(run.job.page.lines) * run.job.page.width * run.job.page.planes) +
        " %), " + std::to_string(r.wrongDots) + " wrong, " + std::to_string(r.dotsNotFiredOnce) +
        " not fired exactly once");
    if (r.wrongDots != 0 || r.dotsNotFiredOnce != 0 || r.linesCovered != run.job.page.lines) {
        *error = "the printer did not receive the page as it was halftoned";
        return false;
    }

    // 5. The page through the installed driver: its own blocks through its band output, as a raw
    // job of the queue and to the emulated printer, which decodes the whole job and previews it.
    if (!PrintThroughBandOutput(o, run, mc, driver, say, error)) return false;

    // 6. The print-job SDK as an application uses it, and its page on to the printer.
    if (!PrintThroughSdk(o, run, say, error)) return false;

    // 7. A hot-folder job through job control; its sheet on to the printer.
    if (!JobControlStep(o, run, mc, driver, say, error)) return false;

    // 8. The printer's status through the status module, as the driver and the monitor read it.
    say("[8] the printer's status through the status module (Tellvane)");
    run.status = std::make_shared<StatusRun>();
    if (!ReadStatusThroughTellvane(run.queueName + L" status", *run.status, say, error)) return false;

    // 9. A job folder printed by the x86 print manager, as the operator's session runs it.
    if (o.printManager) {
        say("[9] a job folder through the print manager (Garroway.exe of the x86 build)");
        const std::wstring program = X86PrintManager();
        if (program.empty()) {
            *error = "the x86 build's Garroway.exe is not beside this build (build x86 too)";
            return false;
        }
        run.printManager = std::make_shared<PrintManagerRun>();
        if (!PrintThroughPrintManager(program, *run.printManager, say, error)) return false;
    }

    // 10. The queue goes (the remover, also on every failure above).
    say("[10] deleting the queue");
    return true;
}

}  // namespace

bool RunDemo(const DemoOptions& o, DemoRun& run, const Say& say, std::string* error)
{
    run.queueName = o.queueName.empty() ? kv470emu::EmuQueue::UniqueName(L"KV470 demo") : o.queueName;
    run.logPath = o.logPath.empty() ? ProgramFolder() + L"kvdemo.log" : o.logPath;
    run.jobPath = o.jobPath.empty() ? ProgramFolder() + L"kvdemo_page.prn" : o.jobPath;
    run.bandOutputJobPath = ProgramFolder() + L"kvdemo_driver_page.prn";
    run.previewPrefix = ProgramFolder() + L"kvdemo_preview";

    // The emulated platform's jobs and devices in a control folder that programs the demo starts share.
    const DemoControlFolder control;

    // 1. The debug-log reader, before any module writes.
    say("[1] debug-log reader");
    DebugLog log;
    if (!log.Start(run.logPath, error)) return false;
    say("reading the debug-log channel in this process; records go to " + Narrow(run.logPath));

    const bool ok = RunSteps(o, run, say, error);
    if (run.queueDeleted)
        say("queue \"" + Narrow(run.queueName) + "\" deleted");
    else if (!run.printerName.empty())
        say("the queue \"" + Narrow(run.queueName) + "\" could not be deleted");

    log.Flush(5000);
    log.Stop();
    run.logCounts = log.CountsByModule();
    run.logTotal = log.Total();
    say("debug log: " + std::to_string(run.logTotal) + " records in " + Narrow(run.logPath) +
        (run.logCounts.empty() ? "" : "; by module (tag, source file):"));
    for (const auto& [module, count] : run.logCounts) say("    " + std::to_string(count) + "\t" + module);
    if (ok && !run.queueDeleted) {
        *error = "the queue could not be deleted";
        return false;
    }
    return ok;
}

}  // namespace kvdemo
