#include "tools/demo/demo_sdk.h"

#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_memory.h"
#include "layers/printer/kv470emu_control.h"
#include "common/ZULErrorTblUtil.h"
#include "station/sdk/AshgroveApi.h"

#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace kvdemo {

namespace {

std::wstring ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path))) return L"";
    return path;
}

bool Put(const std::wstring& path, const std::string& bytes, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        *error = "cannot write " + Narrow(path);
        return false;
    }
    return true;
}

bool ReadSource(const wchar_t* name, std::string& bytes, std::string* error)
{
    const std::wstring path = ProgramFolder() + L"kvdemo-install\\" + name;
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        *error = "the installation source " + Narrow(path) + " is missing";
        return false;
    }
    return true;
}

}  // namespace

bool InstallForSdk(const std::wstring& queue, const std::wstring& settingsModule, Installation& in, const Say& say,
                   std::string* error)
{
    const std::wstring programs = ShellFolder(CSIDL_PROGRAM_FILESX86);
    const std::wstring common = ShellFolder(CSIDL_COMMON_APPDATA);
    if (programs.empty() || common.empty()) {
        *error = "the prefix has no program-files or common application-data folder";
        return false;
    }
    in.suiteFolder = programs + L"\\Quintara\\KV470\\";
    in.dataFolder = common + L"\\Quintara\\KV470\\";
#ifdef _WIN64
    in.settingsFile = in.suiteFolder + L"x64\\Ashgrove.dll.ini";
#else
    in.settingsFile = in.suiteFolder + L"x86\\Ashgrove.dll.ini";
#endif
    in.database = in.dataFolder + L"maintenance\\ZUL_PrinterIdInfo.dat";

    std::string modules, settings, errors;
    if (!ReadSource(L"ZULModules.xml", modules, error) || !ReadSource(L"Ashgrove.dll.ini", settings, error) ||
        !ReadSource(L"ErrorTable.ini", errors, error))
        return false;
    if (!Put(in.suiteFolder + L"ZULModules.xml", modules, error) || !Put(in.settingsFile, settings, error))
        return false;
    const std::wstring table = in.suiteFolder + L"ErrorTable_EN.ini";
    if (!Put(table, errors, error)) return false;
    kv::platform::UniqueHKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, ZULErrorTableKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        *error = "cannot create the registry key of the error table";
        return false;
    }
    const LONG set = RegSetValueExW(key.get(), L"ErrorTable_EN", 0, REG_SZ, reinterpret_cast<const BYTE*>(table.c_str()),
                                    static_cast<DWORD>((table.size() + 1) * sizeof(wchar_t)));
    key.reset();
    if (set != ERROR_SUCCESS) {
        *error = "cannot set the error table's registry value";
        return false;
    }
    // The firmware image carries its version at byte 1769511; the pattern files are the
    // maintenance patterns the build generated, whole print jobs of the KV470.
    std::string firmware(1769511 + 64, '\0');
    std::memcpy(&firmware[1769511], "KV10.00", 7);
    if (!Put(in.dataFolder + L"firmware\\KV470FW.bin", firmware, error)) return false;
    for (const wchar_t* pattern : {L"NozzleCheck.prn", L"GapAdjust.prn", L"PfAdjust.prn"}) {
        std::string job;
        if (!ReadSource(pattern, job, error) || !Put(in.dataFolder + L"maintenance\\" + pattern, job, error))
            return false;
    }
    const std::string record = "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=" + Narrow(kDemoSerial) +
                               "\r\nUSBID=" + Narrow(kDemoUsbId) + "\r\nQueueName=" + Narrow(queue) + "\r\n";
    if (!Put(in.database, record, error)) return false;
    if (!Put(in.dataFolder + L"maintenance\\ZUL_PrinterIdInfo_" + kDemoSerial + L".dat",
             "[setting]\r\nPaperType=1\r\nPaperWidth=2100\r\nPaperRemain=100\r\nPaperMaxLen=0\r\nBuzzer=1\r\n"
             "PowerSave=0\r\nLastNotification=0\r\n",
             error))
        return false;

    // The driver's settings module, installed with the queue's KV470 driver in the "3" folder of
    // the driver directory, where the SDK loads it.
    if (GetFileAttributesW(settingsModule.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *error = "the driver's settings module " + Narrow(settingsModule) + " is not installed";
        return false;
    }
    in.settingsModule = settingsModule;
    say("installed: module list and error table in " + Narrow(in.suiteFolder) + ", the SDK's settings file " +
        Narrow(in.settingsFile) + ", firmware and pattern files and the printer database (serial " + Narrow(kDemoSerial) +
        ", USB id " + Narrow(kDemoUsbId) + ") in " + Narrow(in.dataFolder) + "; the SDK loads the driver's settings module " +
        Narrow(in.settingsModule) + ", installed with the queue's driver");
    return true;
}

void RemoveSdkRegistration(const Installation& installed)
{
    if (!installed.database.empty()) DeleteFileW(installed.database.c_str());
}

Bytes MakeBmp(const Bytes& rgbx, int width, int height)
{
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    Bytes bmp(54 + stride * height, 0);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(bmp.size());
    file.bfOffBits = 54;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::memcpy(bmp.data(), &file, sizeof file);
    std::memcpy(bmp.data() + 14, &info, sizeof info);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bmp.data() + 54 + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgbx.data() + (static_cast<size_t>(y) * width + x) * 4;
            row[3 * x] = p[2];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[0];
        }
    }
    return bmp;
}

// ---- The sample client ----------------------------------------------------------------------

namespace {

// What the callbacks delivered (they are plain functions of the application).
struct Seen {
    std::mutex lock;
    std::vector<QRMPrintCompletionData> completions;
    std::vector<QRMFinishMaintenanceCallbackData> maintenance;
    std::vector<std::wstring> printed;
    std::vector<std::pair<uint32_t, uint32_t>> states;   // new, old
    std::vector<uint32_t> events;
    std::vector<std::string> lines;                       // said by the waiting thread, in order
};
Seen g_seen;

void Note(const std::string& line) { g_seen.lines.push_back(line); }

void CALLBACK OnEvent(QRMEventCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_seen.lock);
    g_seen.events.push_back(d->EventCode);
    Note("event callback: code " + std::to_string(d->EventCode) + (d->IsEventOccurred ? " occurred" : " reset"));
}
void CALLBACK OnPrint(QRMFinishPrintCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_seen.lock);
    g_seen.printed.emplace_back(d->DocumentName);
    Note("finish-print callback: the printer printed \"" + Narrow(d->DocumentName) + "\" (printed-job number " +
         std::to_string(d->Number) + ")");
}
void CALLBACK OnMaintenance(QRMFinishMaintenanceCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_seen.lock);
    g_seen.maintenance.push_back(*d);
    Note("finish-maintenance callback: maintenance id " + std::to_string(d->MaintenanceID) + ", Result " +
         std::to_string(d->Result));
}
void CALLBACK OnInitialize(QRMFinishInitializeCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_seen.lock);
    Note("finish-initialise callback: Result " + std::to_string(d->Result));
}
void CALLBACK OnChangeState(void*, QRMChangeStateCallbackData* d)
{
    std::lock_guard<std::mutex> lock(g_seen.lock);
    g_seen.states.emplace_back(d->stNewStatus, d->stOldStatus);
    Note("change-state callback: state " + std::to_string(d->stOldStatus) + " -> " + std::to_string(d->stNewStatus));
}
void __cdecl OnCompletion(QRMPrintCompletionData* d)
{
    std::lock_guard<std::mutex> lock(g_seen.lock);
    g_seen.completions.push_back(*d);
    static const char* const results[] = {"success", "cancel", "failed"};
    const char* result = d->eCompleteResult >= 0 && d->eCompleteResult <= 2 ? results[d->eCompleteResult] : "?";
    if (d->eCompleteObject == 1)
        Note("page completion: notification job " + std::to_string(d->nNJobID) + ", print id " +
             std::to_string(d->nPageID) + ", copy " + std::to_string(d->stPrintProgress[0]) + "/" +
             std::to_string(d->stPrintProgress[1]) + ", " + result);
    else
        Note("job completion: notification job " + std::to_string(d->nNJobID) + ", " + result);
}

// The exports the client binds, by name (and the decorated one by its constant).
struct Api {
    decltype(&QRM_InitInstance) init = nullptr;
    decltype(&QRM_ExitInstance) exit = nullptr;
    decltype(&QRM_GetSDKVersion) version = nullptr;
    decltype(&QRM_EnumRegisteredPrinters) enumerate = nullptr;
    decltype(&QRM_OpenPrinterEx) open = nullptr;
    decltype(&QRM_ClosePrinter) close = nullptr;
    decltype(&QRM_GetPrinterStatus) status = nullptr;
    decltype(&QRM_GetPrinterInformation) info = nullptr;
    decltype(&QRM_PerformMaintenance) maintenance = nullptr;
    decltype(&QRM_BeginJob) begin = nullptr;
    decltype(&QRM_PrintRequest) request = nullptr;
    decltype(&QRM_EndJob) end = nullptr;
    decltype(&QRM_GetPrintingInformation) printing = nullptr;

    template <class F>
    static bool Bind(HMODULE m, const char* name, F& f, std::string* error)
    {
        f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
        if (!f) *error = std::string("Ashgrove.dll does not export ") + name;
        return f != nullptr;
    }
    bool Load(HMODULE m, std::string* error)
    {
        return Bind(m, "QRM_InitInstance", init, error) && Bind(m, "QRM_ExitInstance", exit, error) &&
               Bind(m, "QRM_GetSDKVersion", version, error) &&
               Bind(m, "QRM_EnumRegisteredPrinters", enumerate, error) && Bind(m, "QRM_OpenPrinterEx", open, error) &&
               Bind(m, "QRM_ClosePrinter", close, error) && Bind(m, "QRM_GetPrinterStatus", status, error) &&
               Bind(m, "QRM_GetPrinterInformation", info, error) &&
               Bind(m, "QRM_PerformMaintenance", maintenance, error) && Bind(m, "QRM_BeginJob", begin, error) &&
               Bind(m, "QRM_PrintRequest", request, error) && Bind(m, "QRM_EndJob", end, error) &&
               Bind(m, "QRM_GetPrintingInformation", printing, error);
    }
};

std::string Call(const char* name, int result) { return std::string(name) + " = " + std::to_string(result); }

// Moves the stepped clock half a second at a time until `done` holds (at most `seconds` of
// emulated time), saying the callbacks' lines as they come.
template <class Done>
bool WaitFor(Done done, int seconds, const Say& say)
{
    for (int step = 0; step <= seconds * 2; ++step) {
        {
            std::lock_guard<std::mutex> lock(g_seen.lock);
            for (const std::string& line : g_seen.lines) say(line);
            g_seen.lines.clear();
            if (done()) return true;
        }
        KvPeClockAdvance(500);
        KvPeClockWaitIdle(5000);
    }
    return false;
}

bool ClientSteps(kv::platform::UniqueModule& library, const Api& api, const std::wstring& queue, const std::string& printer,
                 const PageSettings& page,
                 const Bytes& rgbx, const Bytes& driverDevmode, SdkRun& run, const Say& say, std::string* error)
{
    // 1. The library and the registered printers.
    wchar_t version[32] = {};
    api.version(version);
    run.version = version;
    say(Call("QRM_InitInstance", api.init()) + "; QRM_GetSDKVersion: " + Narrow(run.version));
    uint32_t needed = 0;
    int r = api.enumerate(nullptr, 0, &needed);
    say(Call("QRM_EnumRegisteredPrinters", r) + " (size query): " + std::to_string(needed) + " bytes needed");
    if (r != 0 || needed == 0 || needed % sizeof(QRMRegisteredPrinter) != 0) {
        *error = "the SDK lists no registered printer";
        return false;
    }
    std::vector<QRMRegisteredPrinter> list(needed / sizeof(QRMRegisteredPrinter));
    r = api.enumerate(list.data(), needed, &needed);
    if (r != 0) {
        *error = Call("QRM_EnumRegisteredPrinters", r);
        return false;
    }
    run.registeredCount = static_cast<uint32_t>(list.size());
    for (const QRMRegisteredPrinter& p : list) {
        say("registered: \"" + Narrow(p.PrinterName) + "\", model " + Narrow(p.ModelName) + ", serial " +
            Narrow(p.SerialNo) + ", USB id " + Narrow(p.USBID));
        if (queue == p.PrinterName) {
            run.listedQueue = p.PrinterName;
            run.listedSerial = p.SerialNo;
        }
    }
    if (run.listedQueue.empty()) {
        *error = "the emulated queue is not among the registered printers";
        return false;
    }

    // 2. The printer with the five callbacks, its status and ink.
    void* handle = nullptr;
    r = api.open(queue.c_str(), &handle, OnEvent, OnPrint, OnMaintenance, OnInitialize, OnChangeState, 3);
    run.handle = reinterpret_cast<uintptr_t>(handle);
    say(Call("QRM_OpenPrinterEx", r) + " (flags 3, five callbacks): handle " + std::to_string(run.handle));
    if (r != 0) {
        *error = Call("QRM_OpenPrinterEx", r);
        return false;
    }
    struct Closer {
        const Api& api;
        void*& handle;
        SdkRun& run;
        ~Closer()
        {
            if (handle) run.closeResult = api.close(handle);
        }
    } closer{api, handle, run};
    WaitFor([] { return true; }, 2, say);   // the first status poll
    r = api.status(handle, &run.stateAfterOpen);
    say(Call("QRM_GetPrinterStatus", r) + ": state " + std::to_string(run.stateAfterOpen));
    r = api.info(handle, QRM_INFO_ID_INK, &run.ink);
    std::string inks;
    static const char* const names[6] = {"Y", "LC", "C", "LM", "BK", "M"};
    for (int i = 0; i < 6; ++i) inks += std::string(i ? ", " : "") + names[i] + " " + std::to_string(run.ink.InkRemainingAmount[i]);
    say(Call("QRM_GetPrinterInformation", r) + " (id 3, ink): " + inks);
    if (r != 0) {
        *error = "the SDK cannot read the ink";
        return false;
    }

    // 3. An automatic nozzle check, its result through the Return target.
    r = api.maintenance(handle, QRM_MAINTENANCE_ID_AUTONOZZLECHECK, nullptr, &run.nozzleResult);
    say(Call("QRM_PerformMaintenance", r) + " (id 3, automatic nozzle check, with its Return)");
    if (r != 0) {
        *error = Call("QRM_PerformMaintenance", r);
        return false;
    }
    if (!WaitFor([] { return !g_seen.maintenance.empty(); }, 60, say)) {
        *error = "the finish-maintenance callback did not come";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_seen.lock);
        const QRMFinishMaintenanceCallbackData& m = g_seen.maintenance.front();
        run.maintenanceFinished = true;
        run.maintenanceId = m.MaintenanceID;
        run.maintenanceResult = m.Result;
        run.resultTargetBack = m.ResultTarget == &run.nozzleResult;
    }
    say("nozzle check: Result " + std::to_string(run.maintenanceResult) + ", nozzle result " +
        std::to_string(run.nozzleResult) + (run.nozzleResult == 0 ? " (no clogged nozzle)" : " (clogged nozzles)"));

    // 3b. The nozzle-check pattern (id 1): the SDK sends NozzleCheck.prn as a raw job, which the
    // emulated printer decodes and writes as its preview.
    KvPeResetJobDecoding(printer.c_str());
    const std::string preview = Narrow(ProgramFolder()) + "kvdemo_nozzlecheck";
    KvPeSetJobPreview(printer.c_str(), preview.c_str(), 1);
    r = api.maintenance(handle, QRM_MAINTENANCE_ID_NOZZLECHECK, nullptr, nullptr);
    say(Call("QRM_PerformMaintenance", r) + " (id 1, nozzle-check pattern, NozzleCheck.prn as a raw job)");
    if (r != 0) {
        *error = Call("QRM_PerformMaintenance", r);
        return false;
    }
    // The pattern ends in its finish-maintenance callback and, as a printed job, a finish-print
    // callback of its own (taken here, so the page's below is the page's).
    if (!WaitFor([] { return g_seen.maintenance.size() >= 2 && !g_seen.printed.empty(); }, 60, say)) {
        *error = "the nozzle-check pattern's finish-maintenance and finish-print callbacks did not come";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_seen.lock);
        run.patternId = g_seen.maintenance[1].MaintenanceID;
        run.patternResult = g_seen.maintenance[1].Result;
        run.patternPrinted = g_seen.printed.front();
        g_seen.printed.clear();
    }
    run.pattern = KvEmuDecodedJob{};
    run.pattern.size = sizeof run.pattern;
    if (KvPeGetDecodedJob(printer.c_str(), &run.pattern) != KVPE_OK || !run.pattern.ok) {
        *error = std::string("the emulated printer cannot decode the nozzle-check pattern: ") + run.pattern.error;
        return false;
    }
    // The jobs after this one are the SDK's own; they leave no preview under the pattern's name.
    KvPeSetJobPreview(printer.c_str(), "", 1);
    KvPeResetJobDecoding(printer.c_str());
    run.patternPreview = ProgramFolder() + L"kvdemo_nozzlecheck_page1.png";
    say("nozzle-check pattern: Result " + std::to_string(run.patternResult) + "; the printer decoded " +
        std::to_string(run.pattern.offset) + " bytes, remote-mode blocks (" + run.pattern.remoteNames + "), " +
        std::to_string(run.pattern.pages) + " page, " + std::to_string(run.pattern.dotsFired) +
        " dots fired; preview " + Narrow(run.patternPreview));
    if (run.pattern.pages != 1 || run.pattern.previews < 1) {
        *error = "the printer did not print the nozzle-check pattern";
        return false;
    }

    // 4. A page: the bitmap as a BMP file, one job of one request.
    const Bytes bmp = MakeBmp(rgbx, page.width, page.lines);
    run.bitmapPath = ProgramFolder() + L"kvdemo_sdk_page.bmp";
    if (!WriteFile(run.bitmapPath, bmp, error)) return false;
    Bytes devmode = driverDevmode;
    r = api.begin(handle, reinterpret_cast<DEVMODEW*>(devmode.data()), &run.jobId, OnCompletion, nullptr, nullptr);
    say(Call("QRM_BeginJob", r) + " (the driver's DEVMODE: " + DescribeDevmode(devmode) + "): notification job " +
        std::to_string(run.jobId));
    if (r != 0) {
        *error = Call("QRM_BeginJob", r);
        return false;
    }
    r = api.request(handle, run.jobId, QRM_PRINT_IMAGE_SOURCE_FILE, run.bitmapPath.c_str(), nullptr, 1, &run.printId,
                    nullptr, 0, nullptr, nullptr);
    say(Call("QRM_PrintRequest", r) + " (" + Narrow(run.bitmapPath) + ", centred, 1 copy): print id " +
        std::to_string(run.printId));
    if (r != 0) {
        *error = Call("QRM_PrintRequest", r);
        return false;
    }
    r = api.end(handle, run.jobId);
    QRMPrintingInformation counts{};
    api.printing(handle, &counts);
    say(Call("QRM_EndJob", r) + "; QRM_GetPrintingInformation: " + std::to_string(counts.nSDKTotal) +
        " page unfinished, " + std::to_string(counts.nInSpooler) + " in the spooler");
    if (r != 0) {
        *error = Call("QRM_EndJob", r);
        return false;
    }
    if (!WaitFor([] { return g_seen.completions.size() >= 2 && !g_seen.printed.empty(); }, 150, say)) {
        *error = "the page did not end in its completions and the finish-print callback";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_seen.lock);
        run.completions = g_seen.completions;
        run.printedDocument = g_seen.printed.front();
    }

    // 5. Close and exit; the library goes with the last FreeLibrary.
    run.closeResult = api.close(handle);
    handle = nullptr;
    run.exitResult = api.exit();
    say(Call("QRM_ClosePrinter", run.closeResult) + "; " + Call("QRM_ExitInstance", run.exitResult));
    library.reset();
    for (int i = 0; i < 2000 && GetModuleHandleW(L"Ashgrove.dll") != nullptr; ++i) Sleep(1);
    run.unloaded = GetModuleHandleW(L"Ashgrove.dll") == nullptr;
    say(std::string("Ashgrove.dll ") + (run.unloaded ? "unloaded" : "still loaded") + " after FreeLibrary");
    return run.closeResult == 0 && run.exitResult == 0;
}

// The recorded page against the bitmap, written back as a BMP.
bool CheckRecordedPage(const PageSettings& page, const Bytes& rgbx, SdkRun& run, const Say& say, std::string* error)
{
    KvPeDcPage info{};
    if (KvPeDcPageCount() != 1 || KvPeGetDcPage(0, &info, nullptr, 0) != KVPE_OK) {
        *error = "the recording DC kept " + std::to_string(KvPeDcPageCount()) + " pages, not one";
        return false;
    }
    run.recordedDocument = info.document;
    run.recordedWidth = static_cast<int>(info.width);
    run.recordedHeight = static_cast<int>(info.height);
    run.recordedPaperWidth = info.paperWidth;
    run.recordedPaperLength = info.paperLength;
    run.recordedMedia = info.mediaType;
    Bytes pixels(static_cast<size_t>(info.stride) * info.height);
    KvPeGetDcPage(0, nullptr, pixels.data(), static_cast<DWORD>(pixels.size()));
    if (run.recordedWidth != page.width || run.recordedHeight != page.lines) {
        *error = "the recorded page is " + std::to_string(info.width) + " x " + std::to_string(info.height);
        return false;
    }
    run.recordedRgbx.assign(rgbx.size(), 0);
    run.differingPixels = 0;
    for (int y = 0; y < page.lines; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint8_t* bgr = pixels.data() + static_cast<size_t>(y) * info.stride + 3 * x;
            uint8_t* out = run.recordedRgbx.data() + (static_cast<size_t>(y) * page.width + x) * 4;
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
            const uint8_t* want = rgbx.data() + (static_cast<size_t>(y) * page.width + x) * 4;
            if (out[0] != want[0] || out[1] != want[1] || out[2] != want[2]) ++run.differingPixels;
        }
    run.recordedPath = ProgramFolder() + L"kvdemo_sdk_recorded.bmp";
    if (!WriteFile(run.recordedPath, MakeBmp(run.recordedRgbx, page.width, page.lines), error)) return false;
    say("recorded page of \"" + Narrow(run.recordedDocument) + "\" (spooler job " + std::to_string(info.jobId) + "): " +
        std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels, paper " +
        std::to_string(info.paperWidth) + " x " + std::to_string(info.paperLength) + " (0.1 mm), media " +
        std::to_string(info.mediaType) + "; written to " + Narrow(run.recordedPath) + "; " +
        std::to_string(run.differingPixels) + " pixels differ from the bitmap");
    if (run.differingPixels != 0) {
        *error = "the recorded page is not the bitmap";
        return false;
    }
    return true;
}

}  // namespace

bool RunSdkClient(const std::wstring& queue, const std::string& printer, const PageSettings& page, const Bytes& rgbx,
                  const Bytes& devmode, SdkRun& run, const Say& say, std::string* error)
{
    {
        std::lock_guard<std::mutex> lock(g_seen.lock);
        g_seen.completions.clear();
        g_seen.maintenance.clear();
        g_seen.printed.clear();
        g_seen.states.clear();
        g_seen.events.clear();
        g_seen.lines.clear();
    }
    // The emulated printer: A4 roll paper (210 mm, 2976/360 inch) and a job that ends after
    // one status request; the recording DC at the page's size.
    KvEmuSetPaper(printer.c_str(), 2976, 0, 500);
    KvEmuSetWorkPolls(printer.c_str(), 1);
    // Cartridges that report their levels (the SDK reads values, not state letters) and a head
    // whose nozzle groups all fire.
    static const uint8_t colours[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
    static const uint8_t levels[6] = {80, 75, 70, 65, 60, 55};
    for (uint32_t slot = 0; slot < 6; ++slot) {
        const KvEmuInk ink{colours[slot], levels[slot], levels[slot]};
        KvEmuSetInk(printer.c_str(), slot, &ink);
    }
    kv470emu::WithMemory(printer.c_str(), [](kv470emu::MachineMemory& m) {
        for (auto& group : m.nozzleGroups) std::memcpy(group, "000", 4);
    });
    KvPeClearDcPages();
    KvPeSetDcPageSize(static_cast<DWORD>(page.width), static_cast<DWORD>(page.lines));
    if (KvPeClockStep(5000000) != KVPE_OK) {
        *error = "the emulated platform's clock cannot be stepped";
        return false;
    }
    struct RealClock {
        ~RealClock() { KvPeClockReal(); }
    } real;
    say("emulated printer: A4 roll paper (media 700), cartridges at 80 to 55 %, every nozzle firing; recording DC " + std::to_string(page.width) + " x " +
        std::to_string(page.lines) + "; the emulated platform's clock is stepped, the client moves it half a second "
        "at a time while it waits");

    kv::platform::UniqueModule library(LoadLibraryW(L"Ashgrove.dll"));
    if (!library) {
        *error = "cannot load Ashgrove.dll (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    Api api;
    if (!api.Load(library.get(), error)) return false;
    if (!GetProcAddress(library.get(), QRM_CANCEL_PREPARE_PRINT_EXPORT)) {
        *error = "Ashgrove.dll does not export " QRM_CANCEL_PREPARE_PRINT_EXPORT;
        return false;
    }
    say("Ashgrove.dll loaded by name; the exports bound (QRM_CancelPreparePrint as " QRM_CANCEL_PREPARE_PRINT_EXPORT ")");
    if (!ClientSteps(library, api, queue, printer, page, rgbx, devmode, run, say, error)) return false;
    return CheckRecordedPage(page, rgbx, run, say, error);
}

}  // namespace kvdemo
