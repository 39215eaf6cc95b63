// The demo's print-manager step. The print manager is an x86 program and the demo an x64 one:
// the demo installs what each architecture's modules look for (the queues' drivers, the standard
// queue's being the KV470 driver with its settings module, and the emulator library in both
// driver directories), then starts Garroway.exe as the operator's session does, on the emulated platform of a control
// folder both processes share (the plugged printer, the pages its recording device context
// received). The job folder arrives in the hot folder in the edition-B driver's order: the
// folder is listed while it is written and printed once its "jobend.dat" is there.
#include "tools/demo/demo_printmanager.h"

#include "driver/commonutility/hotfolder/testing/HotFolderWriter.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "tools/kit/RunDrivers.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace kvdemo {

namespace {

namespace fs = std::filesystem;
namespace hft = kv::hotfolder::testing;

constexpr int kWidth = 40, kHeight = 30;   // the job's page bitmaps
constexpr wchar_t kX86[] = L"Windows NT x86";
constexpr wchar_t kSerial[] = L"KV470DEMOPM01";
constexpr wchar_t kStandardDriver[] = L"Quintara KV470";   // the KV470's standard driver
constexpr wchar_t kX86ConfigModule[] = L"Tavisk32.dll";     // the KV470 driver of the x86 build
constexpr wchar_t kX86SettingsModule[] = L"QYSET32.dll";   // the x86 build's settings module

void WriteText(const fs::path& file, const std::string& text)
{
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    std::ofstream(file, std::ios::binary) << text;
}

// Copies a file unless an identical one is there (another program of the prefix may have it
// loaded), through a name of its own renamed over the old.
bool Install(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (fs::exists(target, ec) && fs::file_size(target, ec) == fs::file_size(source, ec)) {
        std::ifstream a(source, std::ios::binary), b(target, std::ios::binary);
        if (std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                       std::istreambuf_iterator<char>(b)))
            return true;
    }
    const fs::path temporary = target.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
    if (!CopyFileW(source.c_str(), temporary.c_str(), FALSE)) return false;
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(temporary.c_str());
    return fs::exists(target, ec);
}

// Registers a driver for the x86 environment (one that is there already counts as added).
bool AddX86Driver(const std::wstring& name, const std::wstring& driverPath, const std::wstring& dataFile,
                  const std::wstring& configFile, wchar_t* dependentFiles, const char* what, std::string* error)
{
    DRIVER_INFO_3W info = {};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(name.c_str());
    info.pEnvironment = const_cast<LPWSTR>(kX86);
    info.pDriverPath = const_cast<LPWSTR>(driverPath.c_str());
    info.pDataFile = const_cast<LPWSTR>(dataFile.c_str());
    info.pConfigFile = const_cast<LPWSTR>(configFile.c_str());
    info.pDependentFiles = dependentFiles;
    if (AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES) ||
        GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
        return true;
    *error = std::string(what) + " \"" + Narrow(name) + "\" cannot be added (error " + std::to_string(GetLastError()) + ")";
    return false;
}

// The queues' drivers for the x86 environment too, so that an x86 process finds the queues'
// driver directory and the standard queue's settings: the KV470 driver of the x86 build for the
// standard queue (its configuration module Tavisk32.dll, the data set, the settings module
// QYSET32.DLL beside them), Wine's PostScript driver under our name for the edition-B queue; the
// emulator library of the x86 build in that directory. (For an x86 demo the standard queue's
// driver is installed already: the same files and driver stay.)
bool InstallX86Side(const std::wstring& standardDriver, const std::wstring& editionBDriver, const fs::path& x86Bin,
                    std::string* error)
{
    wchar_t wow[MAX_PATH] = {};
    if (GetSystemWow64DirectoryW(wow, MAX_PATH) == 0) {
        *error = "this prefix has no 32-bit system folder";
        return false;
    }
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(kX86), 1, reinterpret_cast<LPBYTE>(directory),
                                    sizeof(directory), &needed)) {
        *error = "no x86 driver directory";
        return false;
    }
    const fs::path x86Drivers = directory;
    const fs::path data = DriverDataFolder();
    for (const auto& [source, target] : std::vector<std::pair<fs::path, fs::path>>{
             {x86Bin / kv470emu::EmuQueue::kDefaultLibrary, x86Drivers / L"3" / kv470emu::EmuQueue::kDefaultLibrary},
             {x86Bin / kv470emu::EmuQueue::kDefaultLibrary, x86Drivers / kv470emu::EmuQueue::kDefaultLibrary},
             {x86Bin / kX86ConfigModule, x86Drivers / L"3" / kX86ConfigModule},
             {x86Bin / kX86SettingsModule, x86Drivers / L"3" / kX86SettingsModule},
             {data / Kv470Driver::kDataFile, x86Drivers / L"3" / Kv470Driver::kDataFile},
             {data / Kv470Driver::kModelFile, x86Drivers / L"3" / Kv470Driver::kModelFile}})
        if (!Install(source, target)) {
            *error = "cannot install " + Narrow(source.wstring()) + " in " + Narrow(target.parent_path().wstring());
            return false;
        }
    const std::wstring config = (x86Drivers / L"3" / kX86ConfigModule).wstring();
    const std::wstring dataFile = (x86Drivers / L"3" / Kv470Driver::kDataFile).wstring();
    std::wstring dependent = std::wstring(Kv470Driver::kModelFile) + L'\0';
    dependent += L'\0';
    if (!AddX86Driver(standardDriver, config, dataFile, config, &dependent[0], "the x86 KV470 driver", error)) return false;
    const std::wstring file = std::wstring(wow) + L"\\wineps.drv";
    return AddX86Driver(editionBDriver, file, file, file, nullptr, "the x86 driver", error);
}

// The installation the print manager runs over: the module list (the SDK's module, its settings
// file, the drivers, the printer's USB ids), its settings (the hot folder) and the
// registered-printer database naming the standard queue.
void WriteInstallation(const fs::path& root, const std::wstring& standard, const std::wstring& driverStd,
                       const std::wstring& driverEx)
{
    WriteText(root / L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml",
              R"(<?xml version="1.0" encoding="utf-8"?>
<ZULModules>
  <module><QRM_SDK name="Ashgrove.dll"><x86 path="SuiteX86"/><x64 path="SuiteX64"/></QRM_SDK></module>
  <data><PrintManagerCfg name="Garroway.cfg" path="Maint"/></data>
  <path>
    <SuiteX86 directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470" directory04="x86"/>
    <SuiteX64 directory01="*ProgramFiles(x86)*" directory02="Quintara" directory03="KV470" directory04="x64"/>
    <Maint directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="maintenance"/>
  </path>
  <definition><driver_name>)" + Narrow(driverStd) +
                  "</driver_name><driver_name_ex>" + Narrow(driverEx) +
                  "</driver_name_ex><vendor_id>1A2B</vendor_id><product_id>0470</product_id><stm_off_uuid>STM-KVDEMO-" +
                  std::to_string(GetCurrentProcessId()) + R"(</stm_off_uuid></definition>
</ZULModules>
)");
    const fs::path maintenance = root / L"ProgramData\\Quintara\\KV470\\maintenance";
    WriteText(maintenance / L"Garroway.cfg", "[config]\r\nhotfolder=" + Narrow((root / L"HOT").wstring()) + "\r\n");
    WriteText(maintenance / L"ZUL_PrinterIdInfo.dat", "[base]\r\nversion=2\r\ncount=1\r\n[printer0]\r\nSerialNo=KVDEMOPM\r\nUSBID=" +
                                                          Narrow(kSerial) + "\r\nQueueName=" + Narrow(standard) + "\r\n");
    WriteText(maintenance / L"ZUL_PrinterIdInfo_KVDEMOPM.dat",
              "[setting]\r\nPaperType=1\r\nPaperWidth=1800\r\nPaperRemain=100\r\nPaperMaxLen=0\r\nBuzzer=1\r\nPowerSave=0\r\n"
              "LastNotification=0\r\n");
}

// Starts the program with the control folder and the free clock of the emulated platform.
kv::platform::UniqueHandle StartOnFreeClock(std::wstring commandLine, const std::wstring& control, DWORD* pid)
{
    std::wstring block;
    wchar_t* env = GetEnvironmentStringsW();
    for (const wchar_t* p = env; *p != 0; p += wcslen(p) + 1) block += std::wstring(p) + L'\0';
    FreeEnvironmentStringsW(env);
    block += std::wstring(KV_PLATFORM_EMU_DIR_VARIABLE) + L"=" + control + L'\0' + L"KVPLATFORMEMU_CLOCK=free" + L'\0' + L'\0';
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, &block[0], nullptr,
                        &si, &pi))
        return kv::platform::UniqueHandle();
    const kv::platform::UniqueHandle thread(pi.hThread);  // not needed: closed on return
    *pid = pi.dwProcessId;
    return kv::platform::UniqueHandle(pi.hProcess);
}

HWND WindowOf(DWORD pid, HANDLE process)
{
    // A guard only: the window comes once the printers are opened.
    for (int look = 0; look < 600; ++look) {
        for (HWND w = FindWindowW(L"GarrowayWindowClassKV470", nullptr); w != nullptr;
             w = FindWindowExW(nullptr, w, L"GarrowayWindowClassKV470", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid) return w;
        }
        if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

// The text of a message box the process shows, for a failure's message.
std::string BoxText(DWORD pid)
{
    for (HWND w = FindWindowW(L"#32770", nullptr); w != nullptr; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != pid || !IsWindowVisible(w)) continue;
        wchar_t text[512] = {};
        for (int id : {0xFFFF, 1006})
            if (text[0] == 0) GetDlgItemTextW(w, id, text, 512);
        return ": it shows \"" + Narrow(text) + "\"";
    }
    return std::string();
}

long Ask(HWND window, UINT message)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer)) return -1;
    return static_cast<long>(answer);
}

int Rows(HWND window)
{
    const HWND list = GetDlgItem(window, 1002);
    return list == nullptr ? -1 : static_cast<int>(Ask(list, LVM_GETITEMCOUNT));
}

// Waits (a guard only: one minute) while the program runs until the predicate holds.
bool Until(HANDLE process, const std::function<bool()>& predicate)
{
    for (int look = 0; look < 1200; ++look) {
        if (predicate()) return true;
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return predicate();
    }
    return predicate();
}

// Pixels of the printed page that differ from the page bitmap, centred on the printed page.
int64_t WrongPixels(const KvPeDcPage& info, const std::vector<uint8_t>& pixels, int page)
{
    const std::vector<uint8_t> expected = hft::PagePixels(page, kWidth, kHeight);
    const size_t stride = expected.size() / kHeight;
    const int left = (static_cast<int>(info.width) - kWidth) / 2, top = (static_cast<int>(info.height) - kHeight) / 2;
    if (left < 0 || top < 0) return static_cast<int64_t>(kWidth) * kHeight;
    int64_t wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                if (expected[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3 + c] !=
                    pixels[static_cast<size_t>(top + y) * info.stride + static_cast<size_t>(left + x) * 3 + c]) {
                    ++wrong;
                    break;
                }
    return wrong;
}

}  // namespace

std::wstring X86PrintManager()
{
    const fs::path exe = fs::path(ProgramFolder()) / L".." / L".." / L"x86" / L"bin" / L"Garroway.exe";
    std::error_code ec;
    const fs::path found = fs::weakly_canonical(exe, ec);
    return !ec && fs::exists(found, ec) ? found.wstring() : std::wstring();
}

namespace {

// The step over its queues, installation and printer; they are gone when it returns.
bool PrintThroughQueues(const std::wstring& program, const std::wstring& driverEx, PrintManagerRun& run, const Say& say,
                        std::string* error)
{
    run.program = program;
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    // The standard queue's driver by its own name: the print manager names that driver in the
    // DEVMODE it converts, and the driver takes a DEVMODE as its own only when it names it.
    const std::wstring driverStd = kStandardDriver;
    run.standardQueue = L"KV470 demo pm std " + pid;
    run.editionBQueue = L"KV470 demo pm ex " + pid;
    const std::wstring link = L"kvdemo-pm-" + pid;
    const fs::path root = fs::path(ProgramFolder()) / (L"kvdemo-printmanager-" + pid);
    run.root = root.wstring();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The control folder of this run (the x64 and x86 demos may run at once). The shared state's
    // mapping stays open in this process, so the folder itself stays until the prefix's next
    // clean-up; its files are emptied at the end.
    const std::wstring control = std::wstring(temp) + L"kvdemo_pm_" + pid;
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(control, ec);

    // The x86 KV470 driver goes once the queues have gone (an x86 demo deletes the same driver twice:
    // the second finds it gone).
    struct X86DriverRemover {
        const std::wstring& driver;
        ~X86DriverRemover() { DeletePrinterDriverW(nullptr, const_cast<LPWSTR>(kX86), const_cast<LPWSTR>(driver.c_str())); }
    } x86Remover{driverStd};
    // The standard queue is installed with the KV470 driver, then taken over by the emulator.
    Kv470Driver kv470(run.standardQueue, driverStd);
    kv470emu::EmuQueue standard(run.standardQueue, kv470emu::EmuQueue::kDefaultLibrary, driverStd);
    kv470emu::EmuQueue editionB(run.editionBQueue, L"", driverEx);
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, control.c_str());
    kv::platform::UniqueHandle process;
    struct Cleanup {
        kv::platform::UniqueHandle& process;
        fs::path root;
        ~Cleanup()
        {
            if (process) {
                TerminateProcess(process.get(), 1);
                WaitForSingleObject(process.get(), 30000);
            }
            KvPeClearSharedDcPages();
            KvPeReset();
            SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    } cleanup{process, root};
    if (!kv470.Ok()) {
        *error = kv470.Error();
        return false;
    }
    if (!standard.Ok() || !editionB.Ok()) {
        *error = "cannot add the print manager's queues: " + Narrow(standard.Error() + editionB.Error());
        return false;
    }
    if (!InstallX86Side(driverStd, driverEx, fs::path(program).parent_path(), error)) return false;
    say("queues \"" + Narrow(run.editionBQueue) + "\" (edition-B driver) and \"" + Narrow(run.standardQueue) + "\" (" +
        kv470.Describe() + ", taken over by the emulator) linked by \"" + Narrow(link) +
        "\"; for x86 too: the KV470 driver of the x86 build (" + Narrow(kX86ConfigModule) + ", the data set, " +
        Narrow(kX86SettingsModule) + "), the edition-B queue's driver and the emulator library");
    if (!ZULSetLinkID(run.standardQueue.c_str(), link.c_str()) || !ZULSetLinkID(run.editionBQueue.c_str(), link.c_str())) {
        *error = "cannot link the queues";
        return false;
    }
    WriteInstallation(root, run.standardQueue, driverStd, driverEx);
    fs::create_directories(root / L"HOT", ec);
    say("installation of its own below " + Narrow(run.root) + ": module list, Garroway.cfg (hot folder " +
        Narrow((root / L"HOT").wstring()) + "), the registered-printer database");

    // The printer: plugged in the shared control folder, ready, inks full, a 210 mm roll.
    const std::string emu = standard.AnsiName();
    if (KvPeReset() != KVPE_OK || KvPeClearSharedDcPages() != KVPE_OK ||
        KvPePlugPrinter(run.standardQueue.c_str(), 0x1A2B, 0x0470, kSerial) != KVPE_OK || KvEmuReset(emu.c_str()) != 0) {
        *error = "the emulated platform cannot plug the printer";
        return false;
    }
    const uint8_t colours[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
    for (uint32_t slot = 0; slot < 6; ++slot) {
        const KvEmuInk ink{colours[slot], 60, 60};
        KvEmuSetInk(emu.c_str(), slot, &ink);
    }
    KvEmuSetTank(emu.c_str(), 40);
    KvEmuSetPaper(emu.c_str(), 2976, 0, 500);
    KvEmuSetDocumentOutcome(emu.c_str(), 2, -1, 1);
    say("emulated printer \"" + emu + "\" plugged on USB as " + Narrow(kSerial) + " in the control folder " +
        Narrow(control) + ": ready, a 210 mm roll");

    DWORD started = 0;
    process = StartOnFreeClock(L"\"" + program + L"\" \"-KVTESTROOT:" + run.root + L"\"", control, &started);
    const HWND window = process ? WindowOf(started, process.get()) : nullptr;
    if (window == nullptr) {
        DWORD code = STILL_ACTIVE;
        if (process) GetExitCodeProcess(process.get(), &code);
        *error = !process ? "the print manager cannot be started"
                 : code != STILL_ACTIVE
                     ? "the print manager ended with " + std::to_string(static_cast<int>(code)) + " before its window came"
                     : "the print manager shows no window" + BoxText(started);
        return false;
    }
    say("Garroway.exe (x86) started: its window \"GarrowayWindowClassKV470\", the hot folder watched");

    kv::hotfolder::JobInfo info;
    info.docname = L"kvdemo through the print manager";
    info.jobid = 51;
    info.queuename = run.editionBQueue;
    info.linkid = link;
    hft::JobFolderWriter writer(root / L"HOT", L"5d1e0c3a-8b27-4f60-9e14-0000000000" + std::to_wstring(10 + started % 90), info);
    writer.SetPageSize(kWidth, kHeight);
    // The job's DEVMODE is the driver's (media 700 on the printer's paper 0), as the driver's
    // settings module gives it for the standard queue, for a colour job (the pages are coloured,
    // and the print manager asks for "no colour adjustment", which the driver offers colour jobs
    // alone).
    if (!DriverDevmode(kv470.SettingsModule(), run.standardQueue, run.jobDevmode, error)) return false;
    {
        DEVMODEW dm;
        std::memcpy(&dm, run.jobDevmode.data(), sizeof dm);
        dm.dmFields |= DM_COLOR;
        dm.dmColor = DMCOLOR_COLOR;
        std::memcpy(run.jobDevmode.data(), &dm, sizeof dm);
    }
    say("the job's DEVMODE from the driver's settings module, in colour: " + DescribeDevmode(run.jobDevmode));
    writer.SetDevMode(run.jobDevmode);
    if (!(writer.Begin() && writer.WriteJobInfo() && writer.WriteDevMode() && writer.WritePage(1) && writer.WritePage(2))) {
        *error = "cannot write the job folder";
        return false;
    }
    Until(process.get(), [&] { return Rows(window) == 1; });
    run.listedWhileWritten = Rows(window);
    run.countedWhileWritten = Ask(window, 0x415);
    say("job folder " + Narrow(writer.JobFolder().filename().wstring()) +
        " written as the driver writes it (job.dat, job.dm, two pages), its jobend.dat not yet: " +
        std::to_string(run.listedWhileWritten) + " row listed, 0x415 answers " +
        std::to_string(run.countedWhileWritten) + ", " + std::to_string(KvPeSharedDcPageCount()) + " pages printed");
    if (run.listedWhileWritten != 1 || KvPeSharedDcPageCount() != 0) {
        *error = "the print manager did not hold the unfinished job";
        return false;
    }
    if (!writer.End()) {
        *error = "cannot end the job folder";
        return false;
    }
    run.folderGone = Until(process.get(), [&] { return !fs::exists(writer.JobFolder()); });
    run.printedPages = KvPeSharedDcPageCount();
    run.wrongPixels = 0;
    for (DWORD i = 0; i < run.printedPages; ++i) {
        KvPeDcPage page{};
        std::vector<uint8_t> pixels;
        if (KvPeGetSharedDcPage(i, &page, nullptr, 0) == KVPE_OK) {
            pixels.resize(static_cast<size_t>(page.stride) * page.height);
            if (KvPeGetSharedDcPage(i, nullptr, pixels.data(), static_cast<DWORD>(pixels.size())) == KVPE_OK) {
                run.wrongPixels += WrongPixels(page, pixels, static_cast<int>(i) + 1);
                run.pages.push_back(page);
                say("page " + std::to_string(page.pageInDocument) + " reached \"" + Narrow(page.printer) + "\" (" +
                    std::to_string(page.width) + " x " + std::to_string(page.height) + " pixels, paper " +
                    std::to_string(page.paperWidth) + " x " + std::to_string(page.paperLength) + ", media " +
                    std::to_string(page.mediaType) + ")");
                continue;
            }
        }
        run.wrongPixels += static_cast<int64_t>(kWidth) * kHeight;
    }
    Until(process.get(), [&] { return Rows(window) == 0; });
    run.rowsAfter = Rows(window);
    run.countedAfter = Ask(window, 0x415);
    say("after jobend.dat: " + std::to_string(run.printedPages) + " pages printed through Ashgrove.dll, " +
        std::to_string(run.wrongPixels) + " pixels off the folder's bitmaps; the folder " +
        (run.folderGone ? "deleted" : "still there") + ", " + std::to_string(run.rowsAfter) + " rows, 0x415 answers " +
        std::to_string(run.countedAfter));
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    if (WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.get(), &code);
        run.exitCode = static_cast<long>(static_cast<int>(code));
        process.reset();
    }
    say("the print manager closed as by its tray menu's Close: exit code " + std::to_string(run.exitCode));
    if (run.printedPages != 2 || run.wrongPixels != 0 || !run.folderGone || run.rowsAfter != 0 || run.countedAfter != 0 ||
        run.exitCode != 0) {
        *error = "the print manager did not print the job folder and clear it";
        return false;
    }
    return true;
}

}  // namespace

bool PrintThroughPrintManager(const std::wstring& program, PrintManagerRun& run, const Say& say, std::string* error)
{
    // The edition-B queue's driver is named for this run. One an earlier run left (it was stopped
    // before its end) goes first, with the queue on it.
    const std::wstring base = L"KV470 demo PM EX";
    for (const wchar_t* environment : {static_cast<const wchar_t*>(nullptr), kX86})
        for (const std::wstring& name : kv::kit::DeleteDriversOfEndedRuns(base, environment))
            say("the driver \"" + Narrow(name) + "\" an ended run left deleted");
    kv::kit::RunDriver driverEx(kv::kit::RunDriverName(base)), driverExX86(kv::kit::RunDriverName(base), kX86);
    run.editionBDriver = driverEx.Name();
    const bool printed = PrintThroughQueues(program, driverEx.Name(), run, say, error);
    // The queues have gone: their driver goes for both architectures, as the prefix's driver list
    // shows.
    const bool deleted = driverEx.Delete();
    run.editionBDriverDeleted = driverExX86.Delete() && deleted;
    if (!printed) return false;
    if (!run.editionBDriverDeleted) {
        *error = "the edition-B queue's driver \"" + Narrow(run.editionBDriver) + "\" is still installed";
        return false;
    }
    say("the queues deleted, then their driver \"" + Narrow(run.editionBDriver) + "\" for x64 and x86");
    return true;
}

}  // namespace kvdemo
