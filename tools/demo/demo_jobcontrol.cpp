// The demo's job-control step: a recorded page of coloured boxes goes through the job-control
// module (Northcott) as the print processor hands it a hot-folder job: the module binds the
// rendering module, the UI module and the driver-side utility library named by a
// driver-information file, replays the sheet band by band and leaves the job folder in the print
// manager's spool folder. The sheet is read back as the print manager reads it, written as a
// PNG, and its pixels go on through band output to the emulated printer.
#include "tools/demo/demo_jobcontrol.h"

#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "driver/gd/jobcontrol/JobBlock.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/printer/preview_png.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace kvdemo {

namespace {

namespace fs = std::filesystem;
namespace hf = kv::hotfolder;
namespace jc = kv::jobcontrol;

// A process can load only DLLs of its own bitness, so module file names are chosen by this.
const bool k64 = sizeof(void*) == 8;

using StartFn = void*(JC_CALL*)(jc::JCJobBlock*, void*, jc::JCOutputWriter*, jc::JCMonitorBlock*, DWORD);
using EndFn = DWORD(JC_CALL*)(void*);
using SendFn = DWORD(JC_CALL*)(void*, void*, DWORD, const wchar_t*, DWORD, DWORD, void*);

// Appends x with its low byte first: 0x0080FF is stored as FF 80 00 00. The cast to unsigned keeps
// the shift well defined for negative values.
void Put32(Bytes& v, int32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
}

}  // namespace

std::vector<DemoBox> DemoSheetBoxes(int width, int lines)
{
    // Seven colour patches across the sheet, and a black bar crossing the band boundaries.
    const uint32_t colours[7] = {0xFFFF00, 0xFF00FF, 0x00FFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    std::vector<DemoBox> boxes;
    const int cell = width / 8;
    for (int i = 0; i < 7; ++i)
        boxes.push_back({cell / 2 + i * cell, lines / 8, cell / 2 + i * cell + cell * 3 / 4, lines / 2, colours[i]});
    boxes.push_back({cell / 2, lines * 5 / 8, width - cell / 2, lines * 7 / 8, 0x000000});
    return boxes;
}

// Builds the page as the byte stream the job-control module replays. Each box takes 48 bytes: 4
// for the record head, 16 for the bounds, 8 zeros, 16 for the box and 4 for the colour. With the
// 748-byte header and a 4-byte record at each end, eight boxes make 1140 bytes.
Bytes RecordedBoxPage(const std::vector<DemoBox>& boxes)
{
    Bytes page(748);   // the page header
    page.insert(page.end(), {0x13, 0, 0, 0});
    for (const DemoBox& b : boxes) {
        // A 32-bit compound record with its box part: bounds, then left, top, right, bottom, colour.
        page.insert(page.end(), {0x22, 0x02, 0, 0});
        for (int32_t v : {b.left, b.top, b.right, b.bottom}) Put32(page, v);
        page.insert(page.end(), 8, 0);
        for (int32_t v : {b.left, b.top, b.right, b.bottom}) Put32(page, v);
        Put32(page, static_cast<int32_t>(b.colour));
    }
    page.insert(page.end(), {0x14, 0, 0, 0});
    return page;
}

Bytes RecordedDemoPage(const std::vector<DemoBox>& boxes, int width, int lines)
{
    Bytes page = RecordedBoxPage(boxes);
    // Relies on RecordedBoxPage ending in a record of exactly 4 bytes; the same record is appended
    // again once the drawing is in.
    page.resize(page.size() - 4);   // the page end follows the drawing below
    // Appends one run of points: flags, the type with its low byte first, the number of points,
    // then the coordinates. points holds x and y in turn, so its length must be even; the zigzag's
    // 34 values are counted as 17 points.
    auto segment = [&](uint8_t flags, uint16_t type, const std::vector<int32_t>& points) {
        page.insert(page.end(), {0x32, static_cast<uint8_t>(flags | 0x80), static_cast<uint8_t>(type),
                                 static_cast<uint8_t>(type >> 8)});
        Put32(page, static_cast<int32_t>(points.size() / 2));
        for (int32_t v : points) Put32(page, v);
    };
    // A dark blue zigzag in the bottom margin: a pen 3 pixels wide stroking a line run.
    page.insert(page.end(), {0x61, 0, 0, 0, 10, 0, 3, 0});
    // Red is in the low byte here too, so 0x800000 is a dark blue.
    Put32(page, 0x800000);
    Put32(page, 0xFFFFFF);
    std::vector<int32_t> zigzag;
    for (int i = 0; i <= 16; ++i) {
        // Multiplying before dividing keeps the rounding from adding up: at width 800 the points
        // fall at 50, 93, 137 and so on, and the last lands exactly on 750.
        zigzag.push_back(width / 16 + i * (width - width / 8) / 16);
        zigzag.push_back(i % 2 ? lines * 29 / 32 : lines * 31 / 32);
    }
    segment(0x04, 18, zigzag);
    // An orange triangle filled with the brush above the last patch.
    page.insert(page.end(), {0x62, 0, 0, 0});
    Put32(page, 0x0080FF);
    Put32(page, 0xFFFFFF);
    // On an 800 x 1600 sheet the corners are (700, 25), (775, 25) and (750, 160).
    segment(0x08, 20, {width - width / 8, lines / 64, width - width / 32, lines / 64, width - width / 16, lines / 10});
    page.insert(page.end(), {0x14, 0, 0, 0});
    return page;
}

namespace {

// The hot-folder queue: the KV470 driver of edition B (configuration module Taviskex, its
// driver-information file TAV470EX.INI as the driver's data file), installed as its installer
// leaves it, with the utility library, the registry service and the driver's resource and
// language modules beside it. The driver-information file names the rendering module the driver
// package ships (the printer maker's, not built here): the stand-in of layers/rendering is
// installed under that name.
class EditionBQueue {
public:
    // Stages the package in a temporary folder, installs it, adds the modules, then reads back the
    // data file path and the DEVMODE. The first step that fails sets m_error and returns, and Ok()
    // is just the absence of that text. The process id in the queue, driver, folder and
    // information file names keeps runs at the same time apart.
    EditionBQueue()
        : m_queue(L"KV470 demo hot folder " + std::to_wstring(GetCurrentProcessId())), m_driver(m_queue + L" Driver")
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_source = fs::path(temp) / (L"kvdemo_editionb_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        fs::create_directories(m_source, ec);
        const fs::path data = DriverDataFolder();
        std::ifstream in(data / L"TAV470EX.INI", std::ios::binary);
        std::string ini{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The leading line break ties the match to the start of a line, so a longer key that
        // merely ends in this name is not taken. It also means the file must have CRLF line ends.
        const std::string key = "\r\nIMMDModule64=";
        const std::size_t named = ini.find(key);
        if (named == std::string::npos) {
            m_error = "the data set has no edition-B driver-information file (TAV470EX.INI) naming a rendering module";
            return;
        }
        const std::size_t value = named + key.size();
        // When no CRLF follows, the count is still larger than what remains, and substr takes the
        // rest of the file.
        const std::string render = ini.substr(value, ini.find("\r\n", value) - value);
        m_infoName = L"TAVDEMOB" + std::to_wstring(GetCurrentProcessId()) + L".INI";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the install below reads it.
        std::ofstream(m_source / m_infoName, std::ios::binary) << ini;
        // The driver package's files beside its driver-information file, as its installer copies them.
        const std::vector<std::wstring> package{L"TAV470.DAT", L"TAV470P.TXT", L"TAV470E.DAT", L"KV470STD.ICC"};
        for (const std::wstring& f : package) fs::copy_file(data / f, m_source / f, ec);
        m_install = std::make_unique<kv::layers::DriverInstall>(m_queue, m_driver, m_source.wstring(),
                                                              ProgramFolder() + kModule, m_infoName, package);
        if (!m_install->Ok()) {
            m_error = "cannot install the edition-B driver: " + Narrow(m_install->Error());
            return;
        }
        // Pairs of the built file's name and its name in the driver folder. They differ only for
        // the rendering module, which takes the name read from the driver-information file.
        const std::vector<std::pair<std::wstring, std::wstring>> files = {
            {L"Oakridge.dll", L"Oakridge.dll"}, {k64 ? L"Vantry64.dll" : L"Vantry32.dll", k64 ? L"Vantry64.dll" : L"Vantry32.dll"},
            {L"Taviskres32.dll", L"Taviskres32.dll"},
            {k64 ? L"Taviskimg64.dll" : L"Taviskimg32.dll", k64 ? L"Taviskimg64.dll" : L"Taviskimg32.dll"},
            {L"Tavlmw.dll", L"Tavlmw.dll"}, {kRender, std::wstring(render.begin(), render.end())}};
        for (const auto& [built, name] : files)
            if (!kv::layers::InstallFile(ProgramFolder() + built, m_install->DriverFolder() + name)) {
                m_error = "cannot put " + Narrow(built) + " beside the edition-B driver as " + Narrow(name);
                return;
            }
        // The driver's data file, as the print processor reads it from the queue's driver.
        kv::platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        DWORD needed = 0;
        if (!OpenPrinterW(const_cast<LPWSTR>(m_queue.c_str()), printer.put(), &defaults)) {
            m_error = "the edition-B queue does not open";
            return;
        }
        // Called without a buffer to learn the size. This call is expected to fail, so its result
        // is not looked at; needed carries the answer.
        GetPrinterDriverW(printer.get(), nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        if (needed == 0 || !GetPrinterDriverW(printer.get(), nullptr, 2, info.data(), needed, &needed)) {
            m_error = "the edition-B queue's driver gives no data file";
            return;
        }
        // pDataFile points into info, so the path is copied into a string that outlives the
        // buffer.
        m_dataFile = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pDataFile;
        // The queue's own DEVMODE, from the installed configuration module.
        using PropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
        kv::platform::UniqueModule module(LoadLibraryW((m_install->DriverFolder() + kModule).c_str()));
        auto properties = module ? reinterpret_cast<PropertiesFn>(reinterpret_cast<void*>(
                                       GetProcAddress(module.get(), "DrvDocumentProperties")))
                                 : nullptr;
        // A module that did not load or lacks the export gives size 0, which leaves m_devmode
        // empty and ends in the one error below.
        const LONG size = properties ? properties(nullptr, printer.get(), nullptr, nullptr, nullptr, 0) : 0;
        if (size > 0) {
            m_devmode.assign(static_cast<std::size_t>(size), 0);
            if (properties(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(m_devmode.data()), nullptr,
                           DM_OUT_BUFFER) != IDOK)
                m_devmode.clear();
        }
        if (m_devmode.empty()) m_error = "the edition-B driver gives no DEVMODE for its queue";
    }
    // Removes what the run left behind: the driver's registry tree, the queue, the driver, then
    // the staged files. The queue goes before the driver because a driver in use cannot be
    // deleted. installed is read first, since the reset destroys the object that answers it.
    ~EditionBQueue()
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + m_driver).c_str());
        const bool installed = m_install && m_install->Ok();
        m_install.reset();
        if (installed) DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(m_driver.c_str()));
        std::error_code ec;
        fs::remove_all(m_source, ec);
    }
    EditionBQueue(const EditionBQueue&) = delete;
    EditionBQueue& operator=(const EditionBQueue&) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::wstring& Queue() const { return m_queue; }
    const std::wstring& DataFile() const { return m_dataFile; }
    const Bytes& DevMode() const { return m_devmode; }
    // A key of the installed driver-information file's module section.
    std::wstring Key(const wchar_t* key) const
    {
        // A missing key gives an empty string. The file is named by its full path, because Windows
        // looks for a bare name in its own folder instead.
        wchar_t value[MAX_PATH] = {};
        GetPrivateProfileStringW(L"User Mode Printer Driver Information", key, L"", value, MAX_PATH, m_dataFile.c_str());
        return value;
    }

    static constexpr const wchar_t* kModule = k64 ? L"Taviskex64.dll" : L"Taviskex32.dll";
    static constexpr const wchar_t* kRender = k64 ? L"KvRender64.dll" : L"KvRender32.dll";

private:
    // m_queue has to stay ahead of m_driver: members are initialised in this order, and the
    // driver's name is built from the queue's.
    std::wstring m_queue, m_driver, m_infoName, m_dataFile;
    fs::path m_source;
    Bytes m_devmode;
    std::unique_ptr<kv::layers::DriverInstall> m_install;
    std::string m_error;
};

}  // namespace

// Carries one sheet from the recorded page to checked pixels: install the queue, find the spool
// folder, run the job, read the job folder back, compare, write the PNG. run is filled as the
// steps succeed, so after a failure it holds the results so far. The job folder is removed only at
// the end of a successful run. The queue object must live through the job, because its destructor
// takes away the driver files the module loads.
bool PrintThroughJobControl(const PageSettings& settings, JobControlRun& run, const Say& say, std::string* error)
{
    const std::wstring folder = ProgramFolder();
    // The job names the hot-folder queue's driver information, which names the modules the
    // job-control module loads.
    EditionBQueue queue;
    if (!queue.Ok()) {
        *error = queue.Error();
        return false;
    }
    const fs::path info = queue.DataFile();
    const std::wstring uiModule = info.parent_path() / queue.Key(L"UIModuleI64");
    say("hot-folder queue \"" + Narrow(queue.Queue()) + "\": the KV470 driver of edition B (" +
        Narrow(EditionBQueue::kModule) + "), driver information " + Narrow(info.wstring()) + ": registry service " +
        Narrow(queue.Key(L"Vantry0164")) + ", UI module " + Narrow(queue.Key(L"UIModuleI64")) + ", rendering module " +
        Narrow(queue.Key(L"IMMDModule64")) + " (" + Narrow(EditionBQueue::kRender) +
        ", the stand-in, installed under that name), utility library " + Narrow(queue.Key(L"ZULCommonUtility")));
    // Makes sure the module that will write job.dm is the one this demo installed, before anything
    // is printed.
    if (fs::path(uiModule).filename() != EditionBQueue::kModule) {
        *error = "the edition-B queue's driver information names " + Narrow(uiModule) + " as the UI module";
        return false;
    }
    say("the queue's DEVMODE from " + Narrow(EditionBQueue::kModule) + ": " + std::to_string(queue.DevMode().size()) +
        " bytes");

    // The print manager's spool folder, as the utility library gives it.
    kv::platform::UniqueModule utility(LoadLibraryW((folder + L"Oakridge.dll").c_str()));
    auto hotInfo = utility ? reinterpret_cast<PFN_GetHotFolderInfo>(
                                 reinterpret_cast<void*>(GetProcAddress(utility.get(), "GetHotFolderInfo")))
                           : nullptr;
    auto record = std::make_unique<SHotFolderInfo>();
    if (!hotInfo || hotInfo(record.get()) != 0) {
        *error = "the utility library gives no hot folder";
        return false;
    }
    const fs::path spool = hf::FieldText(record->strHotFolderPath);
    std::error_code ec;
    fs::create_directories(spool, ec);
    // Only the parent is made here, not the temporary path itself.
    fs::create_directories(fs::path(hf::FieldText(record->strExDriverTempPath)).parent_path(), ec);
    // A record of what the spool folder already holds. The job's folder is found later as the
    // entry that is not in this set, so folders left by other jobs are not mistaken for it.
    std::set<fs::path> before;
    for (const auto& e : fs::directory_iterator(spool, ec)) before.insert(e.path());
    say("the print manager's spool folder: " + Narrow(spool.wstring()) + " (driver wait " +
        std::to_string(record->nDriverWait) + " ms, on the emulated platform's stepped clock)");

    kv::platform::UniqueModule module(LoadLibraryW((folder + (k64 ? L"Northcott.dll" : L"Northcott32.dll")).c_str()));
    // The exports are looked up by ordinal, not by name: 1 starts a job, 2 ends it and 4 sends a
    // page.
    auto at = [&](int ordinal) {
        return module ? reinterpret_cast<void*>(GetProcAddress(module.get(), MAKEINTRESOURCEA(ordinal))) : nullptr;
    };
    auto start = reinterpret_cast<StartFn>(at(1));
    auto end = reinterpret_cast<EndFn>(at(2));
    auto send = reinterpret_cast<SendFn>(at(4));
    if (!start || !end || !send) {
        *error = "Northcott cannot be loaded or lacks its job exports";
        return false;
    }
    auto block = std::make_unique<jc::JCJobBlock>();
    const std::wstring infoPath = info.wstring();
    // Only the characters are copied. The null that ends each string comes from the zeroed block
    // that make_unique provides.
    std::copy(infoPath.begin(), infoPath.end(), block->m_szDriverInfoPath);
    std::copy(queue.Queue().begin(), queue.Queue().end(), block->m_szPrinterName);
    block->m_wJobFlags = jc::kJobHotFolder;
    // Print area and page are the same size in pixels, so the sheet has no margins and box
    // coordinates apply to it directly.
    block->m_nPrintWidth = block->m_nPageWidth = static_cast<uint32_t>(settings.width);
    block->m_nPrintHeight = block->m_nPageHeight = static_cast<uint32_t>(settings.lines);
    block->m_wOrientation = 1;
    block->m_wResX = block->m_wResY = 360;
    block->m_wExtraSize = static_cast<uint16_t>(jc::kJobBlockMaxExtra);
    jc::JCOutputWriter writer{};
    // Gives an id from 900 to 999; process 1234 prints as job 934.
    writer.dwJobId = 900 + GetCurrentProcessId() % 100;
    Bytes devmode = queue.DevMode();
    // The same boxes feed the recorded page and, after the job, the pixel check.
    run.boxes = DemoSheetBoxes(settings.width, settings.lines);
    Bytes page = RecordedDemoPage(run.boxes, settings.width, settings.lines);

    // The job on a thread of its own; the driver wait after the sheet passes on the stepped clock.
    KvPeClockStep(1000);
    std::atomic<bool> done{false};
    // The job needs its own thread because its waits pass only when this one advances the clock.
    // The lambda writes to run, and this thread reads those results only after the join.
    std::thread job([&] {
        void* handle = start(block.get(), devmode.data(), &writer, nullptr, 0);
        if (handle) {
            run.sendResult = send(handle, page.data(), static_cast<DWORD>(page.size()), nullptr, 0, 0, nullptr);
            // The job is ended whatever the send returned, so a started job's handle is not left
            // open; both results are judged after the join.
            run.endResult = end(handle);
            run.started = true;
        }
        done = true;
    });
    // Time is moved on only while a thread sleeps on the emulated clock; otherwise this thread
    // gives up its turn and looks again. Joining straight away would hang, since nothing else
    // advances a wait.
    while (!done)
        if (KvPeClockSleepers() > 0)
            KvPeClockAdvance(5000);
        else
            SwitchToThread();
    job.join();
    // Put back before the first return that follows, so the stepped clock does not outlast the job
    // on a failure either.
    KvPeClockReal();
    if (!run.started) {
        *error = "JCStartDoc refused the job";
        return false;
    }
    say("JCStartDoc, JCSendPage = " + std::to_string(run.sendResult) + " (one recorded page of " +
        std::to_string(run.boxes.size()) + " boxes, a stroked zigzag and a filled triangle, " +
        std::to_string(page.size()) + " bytes), JCEndDoc = " +
        std::to_string(run.endResult));
    if (run.sendResult != 1 || run.endResult != 1) {
        *error = "the job-control module did not print the sheet";
        return false;
    }

    // If several entries are new, the last one listed is taken.
    for (const auto& e : fs::directory_iterator(spool, ec))
        if (!before.count(e.path())) run.jobFolder = e.path().wstring();
    hf::JobFolderView view;
    if (run.jobFolder.empty() || !hf::ReadJobFolder(run.jobFolder, view)) {
        *error = "no job folder arrived in the spool folder";
        return false;
    }
    run.view = view;
    say("job folder " + Narrow(fs::path(run.jobFolder).filename().wstring()) + ": job.dat (job id " +
        std::to_string(view.info.jobid) + ", queue \"" + Narrow(view.info.queuename) + "\"), job.dm, " +
        std::to_string(view.pages) + " page bitmap, jobend.dat " + (view.complete ? "present" : "missing"));
    {
        std::ifstream in(fs::path(run.jobFolder) / "job.dm", std::ios::binary);
        const Bytes written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Compared with the buffer that was handed to the start call, so a single differing byte
        // or a different length fails the step.
        if (written != devmode) {
            *error = "job.dm is not the queue's DEVMODE";
            return false;
        }
    }
    say("the job's UI module that answered: " + Narrow(uiModule) + " (edition B's, from the queue's driver folder): its "
        "ZULWriteDevmode wrote job.dm, the queue's DEVMODE byte for byte (" + std::to_string(devmode.size()) + " bytes)");
    Bytes bitmap;
    {
        std::ifstream in(fs::path(run.jobFolder) / "page0001.bmp", std::ios::binary);
        bitmap.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    hf::BitmapGeometry g;
    // Exactly one page is accepted, with the end marker present and a header that parses; g is
    // used only after this.
    if (!view.complete || view.pages != 1 || !hf::ParseBitmapHeader(bitmap.data(), bitmap.size(), bitmap.size(), g)) {
        *error = "the job folder is not complete";
        return false;
    }
    run.sheet.width = g.width;
    run.sheet.height = g.height;
    // Rows are packed here without padding, unlike in the bitmap: a sheet 5 pixels wide takes 15
    // bytes a row, against 16 in the file.
    run.sheet.rgb.resize(static_cast<size_t>(g.width) * g.height * 3);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            // 54 bytes are the file header (14) and the info header (40). Rows are stored
            // top-down, so y needs no flipping, but they are stride bytes apart. Pixels are blue,
            // green, red, hence the swapped copy below.
            const uint8_t* p = bitmap.data() + 54 + static_cast<size_t>(y) * g.stride + 3 * x;
            uint8_t* d = run.sheet.rgb.data() + (static_cast<size_t>(y) * g.width + x) * 3;
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
        }
    // Every box in its colour, pixel by pixel.
    for (const DemoBox& b : run.boxes)
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) {
                const uint8_t* d = run.sheet.rgb.data() + (static_cast<size_t>(y) * g.width + x) * 3;
                // The box colour has red in its low byte, matching d[0]. For 0xFFFF00 the pixel
                // must be 0, 255, 255.
                if (d[0] != (b.colour & 0xFF) || d[1] != ((b.colour >> 8) & 0xFF) || d[2] != ((b.colour >> 16) & 0xFF))
                    ++run.wrongPixels;
            }
    run.sheetPng = folder + L"kvdemo_sheet.png";
    kv470emu::PreviewImage png;
    png.width = g.width;
    png.height = g.height;
    png.rgb = run.sheet.rgb;
    if (!kv470emu::WritePng(Narrow(run.sheetPng), png)) {
        *error = "cannot write " + Narrow(run.sheetPng);
        return false;
    }
    say("sheet " + std::to_string(g.width) + " x " + std::to_string(g.height) + ", 24-bit top-down: " +
        std::to_string(run.wrongPixels) + " pixels of the boxes off their colour; written as " +
        Narrow(run.sheetPng));
    // Judged only after the PNG is written, so a sheet with wrong pixels can still be looked at.
    if (run.wrongPixels != 0) {
        *error = "the sheet does not hold the recorded boxes";
        return false;
    }
    // The print manager would take the folder; the demo leaves no job behind.
    if (fs::remove_all(run.jobFolder, ec) == static_cast<std::uintmax_t>(-1) || ec)
        say("the job folder could not be removed: " + ec.message());
    return true;
}

}  // namespace kvdemo
