// The steps of the suite's demonstration, shared by the demo program (kvdemo) and the
// end-to-end test: the debug-log reader, an emulated KV470 behind a printer queue of the Wine
// prefix, a maintenance request through the machine-control library (Dunmere), and a page
// halftoned by Pembury, laid into passes by Radwell and handed to the printer as a raw job.
//
// Every step reports what it did through a Say callback and returns false with a message in
// *error when it fails.
#pragma once

#include "layers/logger/log_reader.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/colour_chart.h"
#include "layers/printer/kv470emu_control.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "layers/rendering/selby_harness.h"
#include "platform/handles.h"
#include "station/machinecontrol/PrinterStatusRecord.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv::layers {
class DriverInstall;
}

namespace kvdemo {

using Say = std::function<void(const std::string&)>;
using Bytes = std::vector<uint8_t>;

// The folder of this program, with a trailing backslash.
std::wstring ProgramFolder();
std::string Narrow(const std::wstring& text);

// ---- Debug log -----------------------------------------------------------------------------

// The debug-log reader in this process, writing every record to a file as the logger program
// does ("level<TAB>process id<TAB>thread id<TAB>text") and counting records by the module that
// wrote them (the tag and source file at the start of the text).
class DebugLog {
public:
    DebugLog() = default;
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    bool Start(const std::wstring& path, std::string* error);
    void Stop();
    // Records by writer ("[ZUL] MachineOperation.cpp"), in name order.
    std::map<std::string, int> CountsByModule() const;
    int Total() const;
    // Makes sure every record written so far has been taken (a mark of its own goes through the
    // channel behind them); false when the mark did not come back within the time-out.
    bool Flush(DWORD timeoutMs);
    const std::wstring& Path() const { return m_path; }

private:
    void Take(const kvlayers::LogRecord& record);

    kvlayers::LogReader m_reader;
    std::wstring m_path;
    FILE* m_file = nullptr;
    mutable std::mutex m_lock;
    std::map<std::string, int> m_counts;
    int m_total = 0;
    bool m_sawEnd = false;
};

// ---- Emulated printer and its queue --------------------------------------------------------

// Resets the emulated printer of the queue and gives it full cartridges and a roll of paper.
bool PreparePrinter(const std::string& printer, const Say& say, std::string* error);

// Commands the printer received from index `from` on.
std::vector<KvEmuCommand> CommandsSince(const std::string& printer, uint32_t from);
// True when the command holds the automatic nozzle check "NC" 02 00 00 11 (alone or inside a
// remote-mode block).
bool ContainsNozzleCheck(const KvEmuCommand& command);
// "NC 02 00 00 11" style: printable two-letter command names as text, then hexadecimal bytes.
std::string DescribeCommand(const KvEmuCommand& command, size_t maxBytes = 16);

// ---- The KV470 driver ----------------------------------------------------------------------

// The KV470 driver of this build's architecture installed for a queue as its installer leaves
// it: the configuration module (Tavisk64.dll / Tavisk32.dll) as the driver's configuration file,
// the data set (TAV470.INI, TAV470.DAT) of the driver data folder, and the settings module
// (QYSET64.DLL / QYSET32.DLL) beside them in the "3" folder of the driver directory, where the
// SDK and the print manager load it. The emulator's queue then takes the queue over (it keeps
// this driver). The queue goes with the object, then the driver.
class Kv470Driver {
public:
    // The settings module by the build's file name.
#ifdef _WIN64
    static constexpr const wchar_t* kConfigModule = L"Tavisk64.dll";
    static constexpr const wchar_t* kSettingsModule = L"QYSET64.dll";
#else
    static constexpr const wchar_t* kConfigModule = L"Tavisk32.dll";
    static constexpr const wchar_t* kSettingsModule = L"QYSET32.dll";
#endif
    static constexpr const wchar_t* kDataFile = L"TAV470.INI";
    static constexpr const wchar_t* kModelFile = L"TAV470.DAT";

    Kv470Driver(const std::wstring& queue, const std::wstring& driver);
    ~Kv470Driver();
    Kv470Driver(const Kv470Driver&) = delete;
    Kv470Driver& operator=(const Kv470Driver&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    const std::wstring& DriverName() const { return m_driver; }
    // The "3" folder of the driver directory, ending in a backslash.
    const std::wstring& Folder() const { return m_folder; }
    std::wstring SettingsModule() const { return m_folder + kSettingsModule; }
    // What was installed, for the demo's lines.
    std::string Describe() const;

private:
    std::unique_ptr<kv::layers::DriverInstall> m_install;
    std::wstring m_driver, m_folder;
    std::string m_error;
    bool m_ok = false;
};

// The driver data folder of this build (TAV470.INI, TAV470.DAT), as a path of the prefix.
std::wstring DriverDataFolder();

// The suite's files the installed driver reads, where the suite's installer leaves them: the
// module list in the suite's program folder and the print-mode definition file (the data set's)
// in its data folder, from the demo's installation sources (kvdemo-install beside the program).
bool InstallSuiteFiles(const Say& say, std::string* error);

// A page's job blocks as the installed driver makes them for the rendering module: the queue's
// configuration module loaded from the driver folder, the DEVMODE its document properties give
// with the colour (and media) asked for, and the printer, page and module blocks of its exchange-block
// exports (CreateMabelInfo, CreateStruct 1, 0 and 2). The blocks go back to the module with the
// object (DestroyStruct, DestroyMabelInfo).
class DriverJobBlocks {
public:
    DriverJobBlocks() = default;
    ~DriverJobBlocks();
    DriverJobBlocks(const DriverJobBlocks&) = delete;
    DriverJobBlocks& operator=(const DriverJobBlocks&) = delete;

    // False with a message when the module, its DEVMODE or a block cannot be had.
    // `dmMediaType` 0 keeps the queue's media.
    bool Make(const Kv470Driver& driver, const std::wstring& queue, short dmColor, std::string* error,
              unsigned long dmMediaType = 0);
    // The blocks of a DEVMODE the caller has (the settings module's, say), as the rendering module
    // hands the job's DEVMODE over.
    bool Make(const Kv470Driver& driver, const std::wstring& queue, const Bytes& devmode, std::string* error);
    const std::wstring& Module() const { return m_path; }
    const Bytes& DevMode() const { return m_devMode; }
    const PRTSTRUCT* Printer() const { return m_printer; }
    const HTSTRUCT* Page() const { return m_page; }
    const OUTMODSTRUCT* Modules() const { return m_modules; }

private:
    bool Load(const Kv470Driver& driver, std::string* error);
    bool MakeBlocks(const std::wstring& queue, std::string* error);
    void Release();

    std::wstring m_path;
    kv::platform::UniqueModule m_module;
    Bytes m_devMode;
    MabelInfo* m_info = nullptr;
    PRTSTRUCT* m_printer = nullptr;
    HTSTRUCT* m_page = nullptr;
    OUTMODSTRUCT* m_modules = nullptr;
};

// The queue's DEVMODE as the driver's settings module (a full path) gives it to a caller of its
// own (YOT_CreateInstance, YOT_PrinterSpecifiesW, YOT_GetDevModeW). False with a message when the
// file is not the driver's module (the settings-API tap, which a test puts in its place, exports
// SettingsTapReset) or a call fails. A quality (1 Speed, 2 Normal, 3 Fine) is set as an application
// sets it; 0 keeps the queue's.
bool DriverDevmode(const std::wstring& module, const std::wstring& queue, Bytes& devmode, std::string* error,
                   int quality = 0);
// "A4 (2100 x 2970), media 700": the paper and media of a DEVMODE.
std::string DescribeDevmode(const Bytes& devmode);

// ---- Machine control -----------------------------------------------------------------------

struct MaintenanceResult {
    uint32_t firstCommand = 0;             // command index before the request
    std::vector<KvEmuCommand> received;    // what the printer received for the requests
    bool sawNozzleCheck = false;           // the nozzle-check command ("NC", automatic check) came in
    QRMPrinterStatusRecord status{};       // the decoded status the library returned
    int statusResult = -1;
    int nozzleResult = -1;
};

// Dunmere.dll loaded by name, its exports bound by name.
class MachineControl {
public:
    MachineControl();
    ~MachineControl();
    MachineControl(const MachineControl&) = delete;
    MachineControl& operator=(const MachineControl&) = delete;

    bool Load(std::string* error);
    // A nozzle check (MC_REQ_OP_NOZZLECHECKAUTO) and the status request (MC_REQ_ST_STATUS)
    // through a handle of the queue.
    bool RunMaintenance(const std::wstring& queue, const std::string& printer, MaintenanceResult& result,
                        const Say& say, std::string* error);
    // The job file through the library's spooler path (MC_REQ_JB_FILE): a raw job of the queue.
    bool SpoolFile(const std::wstring& queue, const std::wstring& path, const std::wstring& document, const Say& say,
                   std::string* error);

private:
    struct Api;
    kv::platform::UniqueModule m_module;
    std::unique_ptr<Api> m_api;
};

std::string StateName(int32_t state);
std::string DescribeStatus(const QRMPrinterStatusRecord& status);

// ---- The page -----------------------------------------------------------------------------

struct PageSettings {
    int width = 720;       // pixels (and dots) per line, a multiple of 8
    int lines = 360;       // page lines
    int modeKey = 64;      // print-mode record: 720 x 360 dpi, two bits per dot
    uint32_t horizontal = 720, vertical = 360;
    uint32_t media = 18;
    uint32_t method = 1;   // halftone method of the ink record (error diffusion)
    uint32_t document = 0;
    uint32_t inkSet = 3;   // colour: the six inks of the head
    const std::vector<uint8_t>* source = nullptr;  // the page (4 bytes a pixel); null: the gradient
};

// One halftoned page as the pass layout received it: `planes` planes of 2-bit dots per line,
// plane k of line y at dots[(y * planes + k) * lineBytes].
struct DotPage {
    int lines = 0;
    int planes = 0;
    int lineBytes = 0;
    int width = 0;
    std::vector<uint8_t> planeCodes;   // the halftone engine's output plane codes used
    std::vector<uint8_t> colourKeys;   // the pass layout's colour keys of the planes
    Bytes dots;
    uint8_t Dot(int line, int plane, int x) const {
        const uint8_t b = dots[(static_cast<size_t>(line) * planes + plane) * lineBytes + x / 4];
        return (b >> (6 - 2 * (x % 4))) & 3;
    }
};

// What the pass layout's print-mode record tells about the head (read with the pass layout's
// own record parser from the same resources): what the printer knows of its print mode.
struct ModeFacts {
    int horizontalResolution = 0;
    int verticalResolution = 0;
    int32_t startLine = 0;
    std::map<uint8_t, int32_t> rowOffsets;      // printer colour code -> nozzle row offset
    std::map<uint8_t, uint8_t> colourOfKey;     // colour key -> printer colour code
};

struct PageJob {
    DotPage page;
    ModeFacts mode;
    Bytes stream;          // the pass layout's raster commands, as the output callback got them
    int outputCalls = 0;
    int passes = 0;        // raster headers the pass layout wrote (plane passes)
    int64_t halftonedDots = 0;
};

// The halftone engine (Pembury), its tables (Thornbury) and the pass layout (Radwell).
class PagePrinter {
public:
    PagePrinter() = default;
    ~PagePrinter();
    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    bool Load(std::string* error);
    // A colour gradient of the page size, halftoned and laid into passes.
    bool Print(const PageSettings& settings, PageJob& job, const Say& say, std::string* error);

    // The RGB test page: 4 bytes a pixel (R, G, B, 0), a gradient over the width and the lines.
    static Bytes MakeGradient(int width, int lines);

private:
    bool Halftone(const PageSettings& s, DotPage& page, const Say& say, std::string* error);
    bool LayPasses(const PageSettings& s, PageJob& job, const Say& say, std::string* error);
    bool ReadMode(const PageSettings& s, ModeFacts& facts, std::string* error);

    // In this order so that they are freed as radwell, pembury, thornbury (the tables last).
    kv::platform::UniqueModule m_thornbury;
    kv::platform::UniqueModule m_pembury;
    kv::platform::UniqueModule m_radwell;
};

// ---- What the printer received ------------------------------------------------------------

struct ReceivedJob {
    uint64_t bytes = 0;
    int headers = 0;
    int rasterLines = 0;
    int feeds = 0;
    int positions = 0;
    int64_t rasterBytes = 0;
    std::map<uint8_t, int> passesByColour;
    // Comparison with the page the pass layout was given.
    int64_t inkedDots = 0;
    int64_t wrongDots = 0;          // dots whose value differs from the page
    int64_t dotsNotFiredOnce = 0;   // inked dots fired zero times or more than once
    int linesCovered = 0;           // page lines on which every plane's dots are right
};

// Hands the job bytes to the emulated printer as a raw spooler job, reads back what it
// received and decodes that raster stream against the page.
bool FeedPrinter(const std::string& printer, const PageJob& job, ReceivedJob& received, const Say& say,
                 std::string* error);
bool DecodeReceived(const Bytes& bytes, const PageJob& job, ReceivedJob& received, std::string* error);

bool WriteFile(const std::wstring& path, const Bytes& bytes, std::string* error);

}  // namespace kvdemo

namespace kvdemo {

// Everything the demo did, for the program's summary and the end-to-end test's assertions.
struct DemoRun {
    std::wstring queueName;
    std::string printerName;
    std::wstring driverName;                 // the queue's KV470 driver
    std::wstring settingsModule;             // its settings module in the driver folder
    std::wstring logPath;
    std::wstring jobPath;
    MaintenanceResult maintenance;
    PageJob job;
    ReceivedJob received;
    std::wstring bandOutputJobPath;          // the installed driver's job (kvdemo_driver_page.prn)
    std::wstring bandOutputBlocksModule;     // the configuration module that made its blocks
    std::wstring previewPrefix;              // the emulated printer's page preview (kvdemo_preview)
    kvrender::RenderedJob bandOutput;
    KvEmuDecodedJob bandOutputDecoded{};
    std::map<std::string, int> logCounts;
    int logTotal = 0;
    bool queueDeleted = false;
    // The page through the print-job SDK (Ashgrove.dll), its recorded page halftoned and laid
    // into passes, and what the printer received of it.
    std::shared_ptr<struct SdkRun> sdk;
    // The status read through the status module.
    std::shared_ptr<struct StatusRun> status;
    PageJob sdkJob;
    ReceivedJob sdkReceived;
    // The hot-folder job through job control (Northcott.dll), and its sheet through band output.
    std::shared_ptr<struct JobControlRun> jobControl;
    kvrender::RenderedJob sheetBandOutput;
    KvEmuDecodedJob sheetDecoded{};
    std::wstring sheetBlocksModule;          // the configuration module that made the sheet's blocks
    std::wstring chartBlocksModule;          // and the chart's
    // The sheet's gray box (sRGB 128) as its preview shows it: the mean sRGB of its middle half.
    kv470emu::PatchReading sheetGray;
    // The colour chart through band output, read off the printer's preview.
    kvrender::RenderedJob chartBandOutput;
    KvEmuDecodedJob chartDecoded{};
    kv470emu::ChartReading chart;
    // The job folder through the x86 print manager (when the options ask for it).
    std::shared_ptr<struct PrintManagerRun> printManager;
};

struct DemoOptions {
    std::wstring queueName;      // empty: "KV470 demo <process id>"
    std::wstring logPath;        // empty: kvdemo.log beside the program
    std::wstring jobPath;        // empty: kvdemo_page.prn beside the program
    bool printManager = false;   // a job folder through the x86 print manager (Garroway.exe)
    PageSettings page;
};

// Runs the steps in order (log reader, queue, maintenance, page, job, log summary); the queue
// is deleted at the end, also after a failure. False with the failing step's message.
bool RunDemo(const DemoOptions& options, DemoRun& run, const Say& say, std::string* error);

}  // namespace kvdemo
