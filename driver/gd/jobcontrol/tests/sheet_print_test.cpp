// A hot-folder job through the module's exports as the print processor runs it, on an installed
// queue of the KV470 driver's edition B: job control binds the modules the queue's
// driver-information file names, the rendering module (the stand-in installed under the driver's
// name for it, bound by ordinal), edition B's configuration module as the UI module with its
// DEVMODE writer, the driver-side utility library's hot-folder functions and the registry-service
// module. The sheets arrive in the print manager's spool folder, read back as the print manager
// reads them; a rendering module that fails or is missing fails the job and leaves nothing behind.
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/JobBlock.h"
#include "driver/gd/jobcontrol/ModuleKeys.h"
#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/WinJob.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "layers/rendering/selby_harness.h"
#include "platform/spooler.h"
#include "platform/handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;
namespace hf = kv::hotfolder;

const bool k64 = sizeof(void*) == 8;
const wchar_t* const kModule = kv::layers::modules::kNorthcott;
const wchar_t* const kRender = k64 ? L"KvRender64.dll" : L"KvRender32.dll";

fs::path Beside(const std::wstring& name)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / name;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A driver-information file beside the test naming the job's modules of this build's folder,
// with the UI module given (a queue of another model names this build's configuration module so).
struct Modules {
    fs::path info = Beside(L"kvjc_sheet_" + std::to_wstring(GetCurrentProcessId()) + L".ini");
    explicit Modules(const std::wstring& ui)
    {
        std::ofstream(info) << "[User Mode Printer Driver Information]\n"
                            << "Vantry0164=" << (k64 ? "Vantry64.dll" : "Vantry32.dll") << "\n"
                            << "UIModuleI64=" << Narrow(ui) << "\n"
                            << "IMMDModule64=" << Narrow(kRender) << "\n"
                            << "ZULCommonUtility=Oakridge.dll\n";
    }
    ~Modules()
    {
        std::error_code ec;
        fs::remove(info, ec);
    }
};

// The print manager's folders as the utility library gives them (made when missing); the job
// folders a test adds are removed again.
struct SpoolFolder {
    fs::path spool, temp;
    std::set<fs::path> before;
    SpoolFolder()
    {
        kv::platform::UniqueModule utility(LoadLibraryW(Beside(L"Oakridge.dll").c_str()));
        auto info = reinterpret_cast<PFN_GetHotFolderInfo>(
            reinterpret_cast<void*>(GetProcAddress(utility.get(), "GetHotFolderInfo")));
        auto record = std::make_unique<SHotFolderInfo>();
        if (info && info(record.get()) == 0) {
            spool = hf::FieldText(record->strHotFolderPath);
            temp = fs::path(hf::FieldText(record->strExDriverTempPath)).parent_path();
            std::error_code ec;
            fs::create_directories(spool, ec);
            fs::create_directories(temp, ec);
            for (const auto& e : fs::directory_iterator(spool, ec)) before.insert(e.path());
        }
    }
    ~SpoolFolder()
    {
        std::error_code ec;
        for (const fs::path& p : New()) fs::remove_all(p, ec);
    }
    std::vector<fs::path> New() const
    {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(spool, ec))
            if (!before.count(e.path())) out.push_back(e.path());
        return out;
    }
};

// An installed KV470 queue of one edition as the job's print processor finds it: the edition's
// configuration module as the driver, its driver-information file as the driver's data file
// (edition A's TAV470.INI, edition B's TAV470EX.INI, under a name of this process's own), the
// utility library, the registry service and the driver's resource and language modules beside
// them. The driver-information file names the rendering module the driver package ships (the
// printer maker's, not built here): the rendering stand-in is installed under that name; a queue
// given `missingRender` names that module instead, which its driver folder lacks. `extras` add a
// test's own modules: each key named in the installed file and its module put beside the
// driver's. The job block names the driver's data file as the spooler gives it.
class RoadQueue {
public:
    struct Extra {
        std::string key;
        std::wstring module;
    };
    explicit RoadQueue(char edition, const std::vector<Extra>& extras = {}, const std::wstring& missingRender = L"")
    {
        using kv::modeldata::test::DosPath;
        using kv::modeldata::test::ModuleFolder;
        static int installed = 0;
        const std::wstring id = std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++installed);
        queue_ = std::wstring(L"KV470 road ") + wchar_t(edition) + L" " + id;
        driver_ = queue_ + L" Driver";
        module_ = edition == 'B' ? kv::layers::modules::kTaviskex : kv::layers::modules::kTavisk;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        source_ = fs::path(temp) / (L"kvjc_road_" + std::wstring(1, wchar_t(edition)) + L"_" + id);
        std::error_code ec;
        fs::create_directories(source_, ec);
        const fs::path data = DosPath(KV_DRIVERDATA_DIR);
        std::ifstream in(data / (edition == 'B' ? L"TAV470EX.INI" : L"TAV470.INI"), std::ios::binary);
        std::string ini{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string section = "[User Mode Printer Driver Information]\r\n", key = "\r\nIMMDModule64=";
        const std::size_t at = ini.find(section), named = ini.find(key);
        if (at == std::string::npos || named == std::string::npos) {
            error_ = "the data set's driver-information file has no module section naming the rendering module";
            return;
        }
        const std::size_t value = named + key.size(), valueEnd = ini.find("\r\n", value);
        const std::string render = ini.substr(value, valueEnd - value);
        render_ = std::wstring(render.begin(), render.end());
        if (!missingRender.empty()) {
            ini.replace(value, valueEnd - value, Narrow(missingRender));
            render_ = missingRender;
        }
        std::string lines;
        for (const Extra& e : extras) lines += e.key + "=" + Narrow(e.module) + "\r\n";
        ini.insert(at + section.size(), lines);
        const std::wstring infoName = std::wstring(L"TAVRD") + wchar_t(edition) + id + L".INI";
        std::ofstream(source_ / infoName, std::ios::binary) << ini;
        const std::vector<std::wstring> package = kv::modeldata::test::PackageFiles();
        for (const std::wstring& f : package) fs::copy_file(data / f, source_ / f, ec);
        install_ = std::make_unique<kv::layers::DriverInstall>(queue_, driver_, source_.wstring(), ModuleFolder() + module_,
                                                             infoName, package);
        if (!install_->Ok()) {
            error_ = Narrow(install_->Error());
            return;
        }
        std::vector<std::pair<std::wstring, std::wstring>> files;   // (built file, installed name)
        for (const wchar_t* f : {L"Oakridge.dll", kv::layers::modules::kVantry, L"Taviskres32.dll",
                                 kv::layers::modules::kTaviskimg, L"Tavlmw.dll"})
            files.emplace_back(f, f);
        for (const Extra& e : extras) files.emplace_back(e.module, e.module);
        if (missingRender.empty()) files.emplace_back(kRender, render_);
        for (const auto& [built, name] : files)
            if (!kv::layers::InstallFile(ModuleFolder() + built, install_->DriverFolder() + name))
                error_ = "cannot install " + Narrow(built) + " as " + Narrow(name);
        // The driver's data file as the print processor reads it from the queue's driver.
        dataFile_ = kv::layers::QueueDataFile(queue_);
        if (dataFile_.empty()) error_ = "the queue does not open, or its driver gives no data file";
    }
    ~RoadQueue()
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
        install_.reset();
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
        std::error_code ec;
        fs::remove_all(source_, ec);
    }
    RoadQueue(const RoadQueue&) = delete;
    RoadQueue& operator=(const RoadQueue&) = delete;

    bool Ok() const { return error_.empty() && !dataFile_.empty(); }
    const std::string& Error() const { return error_; }
    const std::wstring& Queue() const { return queue_; }
    // The driver's data file, a full path in the driver folder.
    const std::wstring& DataFile() const { return dataFile_; }
    // The edition's configuration module in the driver folder.
    std::wstring Module() const { return InDriverFolder(module_); }
    // A module of the driver folder by its file name.
    std::wstring InDriverFolder(const std::wstring& name) const { return install_->DriverFolder() + name; }
    // The rendering module the driver-information file names, and its file in the driver folder.
    const std::wstring& RenderName() const { return render_; }
    std::wstring RenderModule() const { return InDriverFolder(render_); }
    // The queue's default DEVMODE as the installed module gives it (empty when it does not).
    std::vector<std::uint8_t> DevMode() const
    {
        using PropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
        kv::platform::UniqueModule module(LoadLibraryW(Module().c_str()));
        auto properties = module ? reinterpret_cast<PropertiesFn>(reinterpret_cast<void*>(
                                       GetProcAddress(module.get(), "DrvDocumentProperties")))
                                 : nullptr;
        kv::platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!properties || !OpenPrinterW(const_cast<LPWSTR>(queue_.c_str()), printer.put(), &defaults)) return {};
        const LONG size = properties(nullptr, printer.get(), nullptr, nullptr, nullptr, 0);
        if (size <= 0) return {};
        std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
        if (properties(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), nullptr, DM_OUT_BUFFER) != IDOK)
            return {};
        return out;
    }

private:
    std::wstring queue_, driver_, module_, dataFile_, render_;
    fs::path source_;
    std::string error_;
    std::unique_ptr<kv::layers::DriverInstall> install_;
};

// The UI module job control binds for a driver-information file, as it looks it up.
std::wstring UiModuleOf(const std::wstring& info)
{
    std::u16string path;
    if (GetModuleFilePath(kModuleUi, std::u16string(info.begin(), info.end()), &path, SystemProfileReader()) == 0) return {};
    return std::wstring(path.begin(), path.end());
}

std::unique_ptr<JCJobBlock> HotBlock(const fs::path& info, std::uint32_t width, std::uint32_t height)
{
    auto b = std::make_unique<JCJobBlock>();
    const std::wstring p = info.wstring();
    std::copy(p.begin(), p.end(), b->m_szDriverInfoPath);
    const std::wstring queue = L"KV470 hot folder";
    std::copy(queue.begin(), queue.end(), b->m_szPrinterName);
    b->m_wJobFlags = kJobHotFolder;
    b->m_nPrintWidth = b->m_nPageWidth = width;
    b->m_nPrintHeight = b->m_nPageHeight = height;
    b->m_wOrientation = 1;
    b->m_wResX = b->m_wResY = 360;
    b->m_wExtraSize = static_cast<std::uint16_t>(kJobBlockMaxExtra);   // the whole variable part
    return b;
}

std::vector<std::uint8_t> MemoryPage()
{
    std::vector<std::uint8_t> page(748);
    for (std::uint8_t type : {0x13, 0x63, 0x14}) page.insert(page.end(), {type, 0, 0, 0});
    return page;
}

void Put32(std::vector<std::uint8_t>& v, std::int32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
}

// A page of filled boxes (32-bit compound records with their box part): left, top, right,
// bottom, colour 0x00BBGGRR.
std::vector<std::uint8_t> BoxPage(const std::vector<std::array<std::int32_t, 5>>& boxes)
{
    std::vector<std::uint8_t> page(748);
    page.insert(page.end(), {0x13, 0, 0, 0});
    for (const auto& b : boxes) {
        page.insert(page.end(), {0x22, 0x02, 0, 0});
        for (int i = 0; i < 4; ++i) Put32(page, b[i]);
        page.insert(page.end(), 8, 0);
        for (int i = 0; i < 5; ++i) Put32(page, b[i]);
    }
    page.insert(page.end(), {0x14, 0, 0, 0});
    return page;
}

std::vector<std::uint8_t> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A pixel of a sheet's page bitmap as the job folder holds it (a 54-byte header, then 24-bit
// rows of 900 bytes, 300 pixels, in the file's order): 0x00BBGGRR.
std::uint32_t SheetPixel(const std::vector<std::uint8_t>& bytes, int x, int y)
{
    const std::uint8_t* p = bytes.data() + 54 + y * 900 + 3 * x;
    return std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
}

// The driver wait after every page runs on the stepped clock: the job runs on a thread of its
// own, and time moves on whenever it sleeps there.
struct SteppedClock {
    SteppedClock() { KvPeClockStep(1000); }
    ~SteppedClock() { KvPeClockReal(); }
    template <class F>
    void Run(F job)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            job();
            done = true;
        });
        while (!done)
            if (KvPeClockSleepers() > 0)
                KvPeClockAdvance(5000);
            else
                SwitchToThread();
        worker.join();
    }
};

using StartFn = void*(JC_CALL*)(JCJobBlock*, void*, JCOutputWriter*, JCMonitorBlock*, DWORD);
using EndFn = DWORD(JC_CALL*)(void*);
using SendFn = DWORD(JC_CALL*)(void*, void*, DWORD, const wchar_t*, DWORD, DWORD, void*);
using CallsFn = std::uint32_t (*)(std::uint16_t);
using FailFn = void (*)(std::uint16_t, std::uint16_t);
using ResetFn = void (*)();

class SheetPrint : public ::testing::Test {
protected:
    kv::platform::UniqueModule module{LoadLibraryW(Beside(kModule).c_str())};
    StartFn start = At<StartFn>(1);
    EndFn end = At<EndFn>(2);
    EndFn abort = At<EndFn>(3);
    SendFn send = At<SendFn>(4);
    JCOutputWriter writer{};
    std::uint8_t devmode[1016] = {};
    SteppedClock clock;

    template <class F>
    F At(int ordinal)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module.get(), MAKEINTRESOURCEA(ordinal))));
    }
    void SetUp() override
    {
        ASSERT_TRUE(module && start && end && abort && send);
        writer.dwJobId = 4000 + (GetCurrentProcessId() % 1000);
        devmode[0] = 'K';
    }
    static void TearDownTestSuite() { s_installed.reset(); }

    // The installed edition-B queue the drawing and rendering tests print on (installed once for
    // the suite), with its DEVMODE as the driver gives it.
    static const RoadQueue& Installed()
    {
        if (!s_installed) {
            s_installed = std::make_unique<RoadQueue>('B');
            if (s_installed->Ok()) s_installedDevmode = s_installed->DevMode();
        }
        return *s_installed;
    }
    // A hot-folder job of width x height pixels on an installed queue: the block names the queue's
    // driver information and the queue; the job's DEVMODE is the queue's.
    std::unique_ptr<JCJobBlock> QueueJob(const RoadQueue& queue, std::uint32_t width, std::uint32_t height)
    {
        const std::vector<std::uint8_t> queueDevmode = &queue == s_installed.get() ? s_installedDevmode : queue.DevMode();
        EXPECT_EQ(queueDevmode.size(), sizeof devmode) << "the driver's DEVMODE fills the job's";
        std::memcpy(devmode, queueDevmode.data(), std::min(queueDevmode.size(), sizeof devmode));
        auto block = HotBlock(queue.DataFile(), width, height);
        std::fill(std::begin(block->m_szPrinterName), std::end(block->m_szPrinterName), u'\0');
        std::copy(queue.Queue().begin(), queue.Queue().end(), block->m_szPrinterName);
        return block;
    }

    static std::unique_ptr<RoadQueue> s_installed;
    static std::vector<std::uint8_t> s_installedDevmode;
    // Runs a job of `pages` recorded pages: the end's result (or the failed send's 0).
    DWORD RunJob(const JCJobBlock& block, int pages, const std::vector<std::uint8_t>& recorded = MemoryPage(),
                 JCMonitorBlock* monitor = nullptr)
    {
        return RunPages(block, std::vector<std::vector<std::uint8_t>>(static_cast<std::size_t>(pages), recorded), monitor);
    }
    // Runs a job of the recorded pages given, in their order.
    DWORD RunPages(const JCJobBlock& block, std::vector<std::vector<std::uint8_t>> pages, JCMonitorBlock* monitor = nullptr)
    {
        DWORD result = 0xFFFFFFFF;
        clock.Run([&] {
            JCJobBlock copy = block;
            void* job = start(&copy, devmode, &writer, monitor, 0);
            if (job == nullptr) return;
            for (std::vector<std::uint8_t>& page : pages)
                if (send(job, page.data(), static_cast<DWORD>(page.size()), nullptr, 0, 0, nullptr) == 0) {
                    end(job);
                    result = 0;
                    return;
                }
            result = end(job);
        });
        return result;
    }

    // What the emulated printer received of a job and decoded.
    struct Printed {
        DWORD ended = 0;
        std::vector<std::uint8_t> bytes;
        KvEmuDecodedJob decoded{};
    };
    // The printer road on an installed edition-B queue: the job block names the queue's driver
    // information and the queue, the job's DEVMODE is the queue's; the rendering stand-in of the
    // driver folder prints through band output (720 x 360, colour) into the print processor's
    // writer, which job control flushes in packet mode through WritePrinter to an emulated
    // KV470's queue. The block's output flags send packets; `adjust` sets the rest of the block.
    void PrintOnThePrinterRoad(const RoadQueue& edition, std::uint32_t width, std::uint32_t height,
                               const std::vector<std::vector<std::uint8_t>>& pages,
                               const std::function<void(JCJobBlock&)>& adjust, Printed* out)
    {
        const std::vector<std::uint8_t> queueDevmode = edition.DevMode();
        ASSERT_EQ(queueDevmode.size(), sizeof devmode) << "the driver's DEVMODE fills the job's";
        std::memcpy(devmode, queueDevmode.data(), sizeof devmode);
        kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV470 job control"));
        ASSERT_TRUE(queue.Ok()) << Narrow(queue.Error());
        const std::string printer = queue.AnsiName();
        ASSERT_EQ(KvEmuReset(printer.c_str()), 0);
        KvEmuResetDecoding(printer.c_str());
        auto& spooler = kv::platform::CurrentSpooler();
        HANDLE h = nullptr;
        std::wstring name = queue.Name();
        ASSERT_TRUE(spooler.OpenPrinter(name.data(), &h, nullptr));
        wchar_t document[] = L"job control printer road", datatype[] = L"RAW";
        DOC_INFO_1W doc{document, nullptr, datatype};
        const DWORD id = spooler.StartDocPrinter(h, 1, reinterpret_cast<LPBYTE>(&doc));
        ASSERT_NE(id, 0u);
        std::vector<std::uint8_t> buffer(8 << 20);
        writer.hPrinter.value = h;
        writer.pBuffer.value = buffer.data();
        writer.dwFlags = kWriterToPrinter;
        writer.dwJobId = id;

        // The rendering stand-in of the driver folder, the one the job loads.
        kv::platform::UniqueModule render(LoadLibraryW(edition.RenderModule().c_str()));
        using PrintingFn = void (*)(const char*, std::int32_t, std::int32_t, std::int32_t, JCOutputWriter*, std::uint32_t);
        auto printing =
            reinterpret_cast<PrintingFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderSetPrinting")));
        auto reset = reinterpret_cast<ResetFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderReset")));
        ASSERT_TRUE(printing && reset);
        const std::string bin = Narrow(Beside(L"").wstring());
        printing(bin.c_str(), 720, 360, 3, &writer, static_cast<std::uint32_t>(buffer.size()));

        auto block = HotBlock(edition.DataFile(), width, height);
        std::fill(std::begin(block->m_szPrinterName), std::end(block->m_szPrinterName), u'\0');
        std::copy(edition.Queue().begin(), edition.Queue().end(), block->m_szPrinterName);
        block->m_dwOutputFlags = kOutputPackets;
        if (adjust) adjust(*block);
        JCMonitorBlock monitor{};
        out->ended = RunPages(*block, pages, &monitor);
        reset();
        EXPECT_TRUE(spooler.EndDocPrinter(h));
        spooler.ClosePrinter(h);
        EXPECT_EQ(writer.nPending, 0u) << "everything was flushed";

        // What the printer received, decoded by the emulator's job decoder.
        const std::uint64_t received = KvEmuJobBytes(printer.c_str(), nullptr, 0);
        ASSERT_GT(received, 0u);
        out->bytes.resize(static_cast<std::size_t>(received));
        ASSERT_EQ(KvEmuJobBytes(printer.c_str(), out->bytes.data(), static_cast<std::uint32_t>(out->bytes.size())),
                  received);
        out->decoded = Decode(printer + " road", out->bytes);
        EXPECT_EQ(out->decoded.ok, 1) << out->decoded.error;
        EXPECT_EQ(out->decoded.offset, received) << "the whole job decodes";
    }
    // A job's bytes decoded afresh by the emulated printer of that name.
    static KvEmuDecodedJob Decode(const std::string& name, const std::vector<std::uint8_t>& job)
    {
        KvEmuDecodedJob d{};
        d.size = sizeof d;
        KvEmuResetDecoding(name.c_str());
        KvEmuFeedJob(name.c_str(), job.data(), static_cast<std::uint32_t>(job.size()));
        KvEmuGetDecodedJob(name.c_str(), &d);
        return d;
    }
};

std::unique_ptr<RoadQueue> SheetPrint::s_installed;
std::vector<std::uint8_t> SheetPrint::s_installedDevmode;

TEST_F(SheetPrint, EverySheetReachesTheSpoolFolderAsThePrintManagerReadsIt)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    SpoolFolder folder;
    ASSERT_FALSE(folder.spool.empty()) << "the utility library names the spool folder";
    auto block = QueueJob(queue, 300, 200);

    ASSERT_EQ(RunJob(*block, 2), 1u);
    EXPECT_EQ(GetModuleHandleW(queue.RenderModule().c_str()), nullptr) << "the rendering module goes with the job";
    const auto jobs = folder.New();
    ASSERT_EQ(jobs.size(), 1u);
    hf::JobFolderView view;
    ASSERT_TRUE(hf::ReadJobFolder(jobs[0], view));
    EXPECT_TRUE(view.hasJobInfo && view.jobInfoRead && view.hasDevMode && view.complete);
    EXPECT_EQ(view.pages, 2) << "one bitmap per sheet";
    EXPECT_EQ(view.info.jobid, writer.dwJobId);
    EXPECT_EQ(view.info.queuename, queue.Queue());
    EXPECT_EQ(ReadAll(jobs[0] / "job.dm"), s_installedDevmode) << "the queue's DEVMODE, as edition B's module wrote it";
    for (const char* name : {"page0001.bmp", "page0002.bmp"}) {
        const auto bytes = ReadAll(jobs[0] / name);
        hf::BitmapGeometry g;
        ASSERT_TRUE(hf::ParseBitmapHeader(bytes.data(), bytes.size(), bytes.size(), g)) << name;
        EXPECT_EQ(g.width, 300);
        EXPECT_EQ(g.height, 200);
        // A page with nothing drawn is white in every band the rendering module delivered.
        EXPECT_TRUE(std::all_of(bytes.begin() + 54, bytes.end(), [](std::uint8_t b) { return b == 0xFF; })) << name;
    }
    EXPECT_FALSE(fs::exists(folder.temp / ("exdriver" + std::to_string(writer.dwJobId)))) << "the work folder goes";
}

// Edition B's configuration module of the installed queue as the job's UI module: job control
// binds its ordinal 105, and the job folder's "job.dm" is the job's DEVMODE byte for byte, whatever
// the job's DEVMODE holds.
TEST_F(SheetPrint, EditionBsConfigurationModuleWritesTheJobsDevmodeFile)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    EXPECT_EQ(lstrcmpiW(UiModuleOf(queue.DataFile()).c_str(), queue.Module().c_str()), 0)
        << Narrow(UiModuleOf(queue.DataFile())) << ": the queue's driver information names edition B's module";
    auto block = QueueJob(queue, 120, 90);
    SpoolFolder folder;
    // A DEVMODE of the driver's sizes (220 public, 796 private bytes) with every byte distinct by
    // position, the copies and paper fields set.
    for (std::size_t i = 0; i < sizeof devmode; ++i) devmode[i] = static_cast<std::uint8_t>(i * 13 + 5);
    auto put16 = [&](std::size_t offset, std::uint16_t v) { std::memcpy(devmode + offset, &v, 2); };
    put16(68, 220);
    put16(70, 796);
    put16(80, 2970);
    put16(82, 2100);
    put16(86, 2);
    const std::vector<std::uint8_t> job(devmode, devmode + sizeof devmode);

    ASSERT_EQ(RunJob(*block, 1), 1u);
    const auto jobs = folder.New();
    ASSERT_EQ(jobs.size(), 1u);
    hf::JobFolderView view;
    ASSERT_TRUE(hf::ReadJobFolder(jobs[0], view));
    EXPECT_TRUE(view.hasDevMode && view.complete);
    EXPECT_EQ(ReadAll(jobs[0] / "job.dm"), job);
    EXPECT_EQ(std::vector<std::uint8_t>(devmode, devmode + sizeof devmode), job) << "the job's DEVMODE is left as it was";
}

// Edition A's configuration module as the job's UI module, over an installed KV470 queue with
// the DEVMODE the module itself gives. Job control asks it for the UI data with the job's DEVMODE
// and queue name: what the job hands back, and the margins and printable length the job takes,
// are the module's own answer to the same question. Edition A has no DEVMODE writer (ordinal
// 105), so a hot-folder job fails and leaves no job folder for the print manager.
TEST_F(SheetPrint, EditionAsConfigurationModuleAnswersTheJobsUiDataQuestion)
{
    RoadQueue queue('A');
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    const std::wstring info = queue.DataFile();
    EXPECT_EQ(lstrcmpiW(UiModuleOf(info).c_str(), queue.Module().c_str()), 0)
        << Narrow(UiModuleOf(info)) << ": the queue's driver information names edition A's module in the driver folder";
    // The margin queue below is another model's: its UI module comes from a driver-information
    // file naming this build's module.
    Modules modules(kv::layers::modules::kTavisk);
    kv::platform::UniqueModule module(LoadLibraryW(queue.Module().c_str()));
    ASSERT_TRUE(module);
    using PropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
    using UiDataFn = BOOL(WINAPI*)(const void*, void*, const void*, const wchar_t*);
    auto properties = reinterpret_cast<PropertiesFn>(
        reinterpret_cast<void*>(GetProcAddress(module.get(), "DrvDocumentProperties")));
    auto uiData = reinterpret_cast<UiDataFn>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DRVUIGetUIData2")));
    ASSERT_TRUE(properties && uiData);
    // Edition A has no DEVMODE writer: its ordinal 105 is the settings API's first entry.
    ASSERT_EQ(GetProcAddress(module.get(), "ZULWriteDevmode"), nullptr);
    ASSERT_EQ(GetProcAddress(module.get(), MAKEINTRESOURCEA(105)), GetProcAddress(module.get(), "YOT_CreateInstance"));
    {
        kv::platform::UniquePrinter printer;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue.Queue().c_str()), printer.put(), &defaults));
        ASSERT_EQ(properties(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(devmode), nullptr, DM_OUT_BUFFER),
                  IDOK);
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode);
    ASSERT_EQ(std::size_t{dm->dmSize} + dm->dmDriverExtra, sizeof devmode) << "the driver's DEVMODE fills the job's";

    // The module's own answer, over a record of a pattern it must overwrite.
    JcUiData answer;
    std::memset(static_cast<void*>(&answer), 0xA5, sizeof answer);
    ASSERT_TRUE(uiData(devmode, &answer, info.c_str(), queue.Queue().c_str()));

    auto block = HotBlock(info, 300, 2000);
    block->m_wJobFlags = 0;   // a job for the printer, not the hot folder
    block->m_dwOutputFlags = kOutputUiMargins;
    std::fill(std::begin(block->m_szPrinterName), std::end(block->m_szPrinterName), u'\0');
    std::copy(queue.Queue().begin(), queue.Queue().end(), block->m_szPrinterName);
    for (const std::uint16_t res : {std::uint16_t{360}, std::uint16_t{720}}) {
        block->m_wResX = block->m_wResY = res;
        CJobConWin* job = JcLocalStartDoc(block.get(), devmode, nullptr, nullptr, 0, nullptr);
        ASSERT_NE(job, nullptr) << res;
        JcUiData asked;
        std::memset(static_cast<void*>(&asked), 0xA5, sizeof asked);
        EXPECT_TRUE(JcQueryUiData(job, &asked)) << res;
        EXPECT_EQ(std::memcmp(&asked, &answer, sizeof answer), 0) << res << ": the job hands back the module's answer";
        EXPECT_EQ(job->m_nUiMarginX, answer.a * res / 360) << res;
        EXPECT_EQ(job->m_nUiMarginY, answer.b * res / 360) << res;
        EXPECT_EQ(job->m_nUiMarginRight, answer.c * res / 360) << res;
        EXPECT_EQ(job->m_nUiMarginBottom, answer.d * res / 360) << res;
        const std::uint32_t length =
            answer.f != 0 ? static_cast<std::uint32_t>(answer.g) * res / 360 : 2000u - static_cast<std::uint32_t>(answer.d * res / 360);
        EXPECT_EQ(job->m_block.m_nPrintHeight, length) << res;
        EXPECT_EQ(JcEndDoc(job), 1u);
    }

    // A queue of the margin model (the KV470's data with margins of 30, 50, 40 and 70/360 inch on
    // every paper and a roll source borderless at the sides): the module answers the paper's top
    // and bottom margins, and the job takes them in its own resolution.
    {
        kv::driversystem::test::InstalledQueue margins(L"KV470 sheet margins",
                                                       kv::driversystem::test::DriverModules({L"Oakridge.dll"}),
                                                       L"SYNMARGIN.INI", L"SYNMARGIN.DAT");
        ASSERT_TRUE(margins.Ok()) << margins.Error();
        std::uint8_t marginDevmode[1016] = {};
        {
            kv::platform::UniquePrinter printer;
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
            ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(margins.Queue().c_str()), printer.put(), &defaults));
            ASSERT_EQ(properties(nullptr, printer.get(), nullptr, reinterpret_cast<PDEVMODEW>(marginDevmode), nullptr,
                                 DM_OUT_BUFFER),
                      IDOK);
            // The job's DEVMODE carries the margin flags the engine gives this roll source when it is
            // chosen (0x1, 0x8, 0x80 at byte 468): the queue's default DEVMODE names the source without them.
            std::uint32_t chosen = 0x89;
            std::memcpy(static_cast<std::uint8_t*>(marginDevmode) + 468, &chosen, 4);
            ASSERT_EQ(reinterpret_cast<const DEVMODEW*>(marginDevmode)->dmDefaultSource, 257);
        }
        auto marginBlock = HotBlock(modules.info, 300, 2000);
        marginBlock->m_wJobFlags = 0;
        marginBlock->m_dwOutputFlags = kOutputUiMargins;
        std::fill(std::begin(marginBlock->m_szPrinterName), std::end(marginBlock->m_szPrinterName), u'\0');
        std::copy(margins.Queue().begin(), margins.Queue().end(), marginBlock->m_szPrinterName);
        const struct {
            std::uint16_t res;
            std::int32_t top, bottom;   // dots
        } cases[] = {{360, 50, 70}, {720, 100, 140}};
        for (const auto& c : cases) {
            marginBlock->m_wResX = marginBlock->m_wResY = c.res;
            CJobConWin* job = JcLocalStartDoc(marginBlock.get(), marginDevmode, nullptr, nullptr, 0, nullptr);
            ASSERT_NE(job, nullptr) << c.res;
            JcUiData asked;
            std::memset(static_cast<void*>(&asked), 0xA5, sizeof asked);
            EXPECT_TRUE(JcQueryUiData(job, &asked)) << c.res;
            EXPECT_EQ(asked.a, 0) << c.res;
            EXPECT_EQ(asked.b, 50) << c.res;
            EXPECT_EQ(asked.c, 0) << c.res;
            EXPECT_EQ(asked.d, 70) << c.res;
            EXPECT_EQ(job->m_nUiMarginX, 0) << c.res;
            EXPECT_EQ(job->m_nUiMarginY, c.top) << c.res;
            EXPECT_EQ(job->m_nUiMarginRight, 0) << c.res;
            EXPECT_EQ(job->m_nUiMarginBottom, c.bottom) << c.res;
            EXPECT_EQ(job->m_block.m_nPrintHeight, 2000u - static_cast<std::uint32_t>(c.bottom)) << c.res;
            EXPECT_EQ(JcEndDoc(job), 1u);
        }
    }

    // A queue the module does not know: the module leaves the record alone, and so does the job.
    auto other = HotBlock(info, 300, 2000);
    other->m_wJobFlags = 0;
    other->m_dwOutputFlags = kOutputUiMargins;
    CJobConWin* job = JcLocalStartDoc(other.get(), devmode, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(job, nullptr);
    JcUiData untouched;
    std::memset(static_cast<void*>(&untouched), 0xA5, sizeof untouched);
    JcQueryUiData(job, &untouched);
    EXPECT_EQ(untouched.d, static_cast<std::int32_t>(0xA5A5A5A5));
    EXPECT_EQ(job->m_nUiMarginBottom, 0);
    EXPECT_EQ(JcEndDoc(job), 1u);

    // The hot folder needs the DEVMODE file, which edition A cannot write: the job fails, nothing
    // is left behind, and the other entry at 105 is not called with the job's DEVMODE (it would
    // write an instance handle over its first bytes).
    const std::vector<std::uint8_t> before(devmode, devmode + sizeof devmode);
    SpoolFolder folder;
    EXPECT_EQ(RunJob(*HotBlock(info, 120, 90), 1), 0u);
    EXPECT_TRUE(folder.New().empty()) << "no job folder is left for the print manager";
    EXPECT_EQ(std::vector<std::uint8_t>(devmode, devmode + sizeof devmode), before) << "the job's DEVMODE is left as it was";
}

TEST_F(SheetPrint, FilledBoxesArriveInTheirColoursAcrossBands)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    SpoolFolder folder;
    auto block = QueueJob(queue, 300, 200);
    // Red inside one band; green across the boundary of the first two bands (line 64); blue
    // down to the last line.
    const auto page = BoxPage({{10, 20, 110, 60, 0x0000FF}, {150, 40, 200, 100, 0x00FF00}, {250, 150, 300, 200, 0xFF0000}});
    ASSERT_EQ(RunJob(*block, 1, page), 1u);
    const auto jobs = folder.New();
    ASSERT_EQ(jobs.size(), 1u);
    const auto bytes = ReadAll(jobs[0] / "page0001.bmp");
    ASSERT_EQ(bytes.size(), 54u + 200u * 900u);
    auto pixel = [&](int x, int y) { return SheetPixel(bytes, x, y); };   // 0x00BBGGRR
    const struct {
        int x, y;
        std::uint32_t colour;
    } expected[] = {
        {10, 20, 0x0000FF}, {109, 59, 0x0000FF}, {60, 40, 0x0000FF}, {110, 40, 0xFFFFFF}, {60, 60, 0xFFFFFF},
        {9, 20, 0xFFFFFF},  {150, 40, 0x00FF00}, {170, 63, 0x00FF00}, {170, 64, 0x00FF00}, {199, 99, 0x00FF00},
        {170, 100, 0xFFFFFF}, {299, 199, 0xFF0000}, {250, 150, 0xFF0000}, {249, 150, 0xFFFFFF}, {0, 0, 0xFFFFFF},
    };
    for (const auto& e : expected) EXPECT_EQ(pixel(e.x, e.y), e.colour) << e.x << "," << e.y;
    std::size_t red = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) red += pixel(x, y) == 0x0000FF;
    EXPECT_EQ(red, 100u * 40u) << "the box and nothing more";
}

// A page with one image record: a 2 x 2 picture (red, green over blue, white; blue, green,
// red bytes, rows from the top) drawn into (20, 20)-(220, 180).
std::vector<std::uint8_t> ImagePage(std::uint16_t format)
{
    std::vector<std::uint8_t> block;
    auto put16 = [&](std::uint16_t v) { block.push_back(std::uint8_t(v)), block.push_back(std::uint8_t(v >> 8)); };
    std::vector<std::uint8_t> table, pixels;
    if (format == 5) {
        pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    } else {   // 8-bit palette, expanded to 24 bits on the way
        table = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
        pixels = {0, 1, 0, 0, 2, 3, 0, 0};
    }
    put16(format);
    put16(0);
    for (std::uint32_t v : {2u, 2u, format == 5 ? 8u : 4u, std::uint32_t(table.size()), std::uint32_t(pixels.size()), 0u})
        Put32(block, static_cast<std::int32_t>(v));
    block.insert(block.end(), table.begin(), table.end());
    block.insert(block.end(), pixels.begin(), pixels.end());
    std::vector<std::uint8_t> page(748);
    page.insert(page.end(), {0x13, 0, 0, 0});
    page.insert(page.end(), {0x42, 0x01, 0xCC, 0xCC});
    for (std::int32_t v : {20, 20, 220, 180, 0, 0, 2, 2}) Put32(page, v);
    Put32(page, static_cast<std::int32_t>(block.size()));
    page.insert(page.end(), block.begin(), block.end());
    while (page.size() % 4) page.push_back(0);
    page.insert(page.end(), {0x14, 0, 0, 0});
    return page;
}

TEST_F(SheetPrint, ImagesReachTheSheetScaledIntoTheirDestination)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    for (const std::uint16_t format : {std::uint16_t{5}, std::uint16_t{2}}) {
        SpoolFolder folder;
        auto block = QueueJob(queue, 300, 200);
        ASSERT_EQ(RunJob(*block, 1, ImagePage(format)), 1u) << format;
        const auto jobs = folder.New();
        ASSERT_EQ(jobs.size(), 1u);
        const auto bytes = ReadAll(jobs[0] / "page0001.bmp");
        ASSERT_EQ(bytes.size(), 54u + 200u * 900u);
        auto pixel = [&](int x, int y) { return SheetPixel(bytes, x, y); };
        const struct {
            int x, y;
            std::uint32_t colour;
        } expected[] = {{25, 25, 0x0000FF}, {215, 25, 0x00FF00}, {25, 175, 0xFF0000}, {215, 175, 0xFFFFFF},
                        {110, 90, 0x0000FF}, {130, 90, 0x00FF00}, {110, 110, 0xFF0000}, {19, 25, 0xFFFFFF},
                        {25, 181, 0xFFFFFF}, {221, 25, 0xFFFFFF}};
        for (const auto& e : expected) EXPECT_EQ(pixel(e.x, e.y), e.colour) << format << " at " << e.x << "," << e.y;
    }
}

// Red-eye removal: the job binds the module of key 115, hands it the picture and draws what it
// removed; a module lacking the per-picture entries removes nothing and the job goes on.
TEST_F(SheetPrint, RedEyeRemovalChangesThePictureBeforeItIsDrawn)
{
    using CallsLog = std::int32_t(JC_CALL*)(char*, std::int32_t);
    using Reset = void(JC_CALL*)();
    struct Case {
        const wchar_t* module;
        const char* calls;
        std::uint32_t corner;   // the picture's red corner on the sheet
    } cases[] = {
        {k64 ? L"KvRedEye64.dll" : L"KvRedEye32.dll",
         "LoadDLL path\nInitializeJob 0\nStart 2x2 8 1\nSetImage 0,0 2x2\nAutoRemove 1\nEnd\nTerminateJob 0\nFreeDLL\n",
         0x282828},
        {k64 ? L"KvRedEyeBare64.dll" : L"KvRedEyeBare32.dll",
         "LoadDLL path\nInitializeJob 0\nStart 2x2 8 1\nEnd\nTerminateJob 0\nFreeDLL\n", 0x0000FF},
    };
    for (const Case& c : cases) {
        // A queue whose driver information names the red-eye module, installed beside the driver;
        // its calls are read from the module the job loads.
        const RoadQueue queue('B', {{"RedEyeModule", c.module}});
        ASSERT_TRUE(queue.Ok()) << queue.Error();
        kv::platform::UniqueModule redEye(LoadLibraryW(queue.InDriverFolder(c.module).c_str()));
        ASSERT_TRUE(redEye);
        auto calls = reinterpret_cast<CallsLog>(reinterpret_cast<void*>(GetProcAddress(redEye.get(), "KvRedEyeCalls")));
        auto reset = reinterpret_cast<Reset>(reinterpret_cast<void*>(GetProcAddress(redEye.get(), "KvRedEyeReset")));
        ASSERT_TRUE(calls && reset);
        reset();
        SpoolFolder folder;
        auto block = QueueJob(queue, 300, 200);
        block->m_wRedEyeMode = 1;
        ASSERT_EQ(RunJob(*block, 1, ImagePage(5)), 1u);
        char log[512] = {};
        calls(log, sizeof log);
        EXPECT_STREQ(log, c.calls);
        const auto jobs = folder.New();
        ASSERT_EQ(jobs.size(), 1u);
        const auto bytes = ReadAll(jobs[0] / "page0001.bmp");
        ASSERT_EQ(bytes.size(), 54u + 200u * 900u);
        auto pixel = [&](int x, int y) { return SheetPixel(bytes, x, y); };
        EXPECT_EQ(pixel(25, 25), c.corner) << Narrow(c.module);
        EXPECT_EQ(pixel(215, 25), 0x00FF00u) << "the other pixels as they were";
    }
}

// Checks a sheet whose stamp shows red, green over blue, white at 200 x 200, centred.
void ExpectStampedSheet(const std::vector<std::uint8_t>& bytes, const char* what)
{
    ASSERT_EQ(bytes.size(), 54u + 200u * 900u) << what;
    auto pixel = [&](int x, int y) { return SheetPixel(bytes, x, y); };
    const struct {
        int x, y;
        std::uint32_t colour;
    } expected[] = {{60, 10, 0x0000FF}, {240, 10, 0x00FF00}, {60, 190, 0xFF0000}, {240, 190, 0xFFFFFF}, {40, 10, 0xFFFFFF},
                    {260, 10, 0xFFFFFF}};
    for (const auto& e : expected) EXPECT_EQ(pixel(e.x, e.y), e.colour) << what << " at " << e.x << "," << e.y;
}

// A page whose header asks for a stamp: a picture file (`path`) or resource `id` of the module.
std::vector<std::uint8_t> StampPage(const std::wstring& path, std::uint16_t id)
{
    std::vector<std::uint8_t> page = MemoryPage();
    const std::int32_t on = 1;
    const std::uint16_t scale = 100, density = 100, flags = id ? 0x8 : 0;
    std::memcpy(page.data() + 100, &on, 4);
    std::memcpy(page.data() + 104 + 4, &flags, 2);
    if (id) std::memcpy(page.data() + 104 + 8, &id, 2);
    for (std::size_t i = 0; i < path.size(); ++i) std::memcpy(page.data() + 104 + 8 + 2 * i, &path[i], 2);
    std::memcpy(page.data() + 104 + 542, &scale, 2);
    std::memcpy(page.data() + 104 + 536, &density, 2);
    return page;
}

TEST_F(SheetPrint, StampPicturesFromAFileAndFromTheResourceModuleAreDrawnOverThePage)
{
    // A queue whose driver information names the stamp resource module, installed beside the driver.
    const RoadQueue queue('B', {{"StampResourceModule64", k64 ? L"KvStamps64.dll" : L"KvStamps32.dll"}});
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    // A 2 x 2 24-bit BMP stored bottom-up: red, green over blue, white.
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    Put32(bmp, 14 + 40 + 16);
    Put32(bmp, 0);
    Put32(bmp, 14 + 40);
    for (std::int32_t v : {40, 2, 2}) Put32(bmp, v);
    bmp.insert(bmp.end(), {1, 0, 24, 0});
    for (std::int32_t v : {0, 16, 0, 0, 0, 0}) Put32(bmp, v);
    bmp.insert(bmp.end(), {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0});
    const fs::path file = fs::temp_directory_path() / (L"kvstamp" + std::to_wstring(GetCurrentProcessId()) + L".bmp");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    // The module's 101 (24 bits, bottom-up) and 104 (4 bits, top-down) hold the same picture.
    const struct {
        std::wstring path;
        std::uint16_t id;
        const char* what;
    } cases[] = {{file.wstring(), 0, "file"}, {L"", 101, "resource 101"}, {L"", 104, "resource 104"}};
    for (const auto& c : cases) {
        SpoolFolder folder;
        auto block = QueueJob(queue, 300, 200);
        block->m_wLayoutFlags = kLayoutWatermark;
        ASSERT_EQ(RunJob(*block, 1, StampPage(c.path, c.id)), 1u) << c.what;
        const auto jobs = folder.New();
        ASSERT_EQ(jobs.size(), 1u);
        ExpectStampedSheet(ReadAll(jobs[0] / "page0001.bmp"), c.what);
    }
    fs::remove(file);
}

TEST_F(SheetPrint, SheetCutLinesAreDashedAcrossTheSheetAfterThePage)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    SpoolFolder folder;
    auto block = QueueJob(queue, 300, 200);
    block->m_dwSettingFlags = kSettingCutLines;
    // A blue box over the top rows: the cut line is drawn over it.
    const auto page = BoxPage({{0, 0, 300, 10, 0xFF0000}});
    ASSERT_EQ(RunJob(*block, 1, page), 1u);
    const auto jobs = folder.New();
    ASSERT_EQ(jobs.size(), 1u);
    const auto bytes = ReadAll(jobs[0] / "page0001.bmp");
    ASSERT_EQ(bytes.size(), 54u + 200u * 900u);
    auto pixel = [&](int x, int y) { return SheetPixel(bytes, x, y); };
    // Rows 0 and 199 carry the lines (their dashes are the rendering module's to draw), drawn
    // after the page: black over the blue box; nothing between them.
    for (const int y : {0, 199}) {
        int black = 0;
        for (int x = 0; x < 300; ++x) black += pixel(x, y) == 0;
        EXPECT_GT(black, 50) << "row " << y;
    }
    int between = 0;
    for (int y = 1; y < 199; ++y)
        for (int x = 0; x < 300; ++x) between += pixel(x, y) == 0;
    EXPECT_EQ(between, 0) << "one pixel wide";
    EXPECT_EQ(pixel(150, 5), 0xFF0000u) << "the page beneath the lines";
    EXPECT_EQ(pixel(150, 100), 0xFFFFFFu);
    EXPECT_EQ(pixel(150, 198), 0xFFFFFFu) << "one pixel wide";
}

// A page of the state and path records: mix, brush, a filled triangle, a pen and a stroked
// line, a clip rectangle and a box drawn through it, a glyph in the text colour.
std::vector<std::uint8_t> PathPage()
{
    std::vector<std::uint8_t> page(748);
    page.insert(page.end(), {0x13, 0, 0, 0});
    page.insert(page.end(), {0x64, 0, 0x0D, 0x0D});
    page.insert(page.end(), {0x62, 0, 0, 0});   // solid brush, green
    Put32(page, 0x00FF00);
    Put32(page, 0xFFFFFF);
    auto segment = [&](std::uint8_t flags, std::uint16_t type, const std::vector<std::int32_t>& pts) {
        page.insert(page.end(), {0x32, static_cast<std::uint8_t>(flags | 0x80), static_cast<std::uint8_t>(type),
                                 static_cast<std::uint8_t>(type >> 8)});
        Put32(page, static_cast<std::int32_t>(pts.size() / 2));
        for (std::int32_t v : pts) Put32(page, v);
    };
    segment(0x08, 20, {20, 20, 120, 20, 20, 120});   // filled polygon
    page.insert(page.end(), {0x61, 0, 0, 0, 10, 0, 5, 0});   // solid pen, width 5, red
    Put32(page, 0x0000FF);
    Put32(page, 0xFFFFFF);
    segment(0x04, 18, {150, 50, 280, 50});   // stroked line
    // A glyph in the text colour (magenta): an inline cached object of 16 x 8 pixels, an "L".
    page.insert(page.end(), {0x63, 0xFF, 0x00, 0xFF});
    page.insert(page.end(), {0x24, 0, 0, 0});
    Put32(page, 24);   // the inline object's stored size
    Put32(page, 30);
    Put32(page, 150);
    page.insert(page.end(), {0, 0, 16, 0, 16, 0, 8, 0});
    for (int row = 0; row < 8; ++row)
        page.insert(page.end(), {std::uint8_t(row < 7 ? 0xC0 : 0xFF), std::uint8_t(row < 7 ? 0x00 : 0xFF)});
    // A span group filled in the brush colour: rows 175 to 179 from x 200 to 259.
    segment(0x08, 80, {});
    page.insert(page.end(), {0x32, 0x00, 5, 0, 1, 0, 0, 0});
    for (std::int16_t v : {2, 175, 180, 200, 260, 2}) page.insert(page.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    segment(0, 81, {});
    page.insert(page.end(), {0x51, 0x81, 0, 0});   // clip rectangle
    for (std::int32_t v : {150, 120, 200, 170}) Put32(page, v);
    const auto box = BoxPage({{140, 110, 250, 190, 0xFF0000}});   // a blue box larger than the clip
    page.insert(page.end(), box.begin() + 752, box.end() - 4);
    page.insert(page.end(), {0x14, 0, 0, 0});
    return page;
}

TEST_F(SheetPrint, PathsPensBrushesClipsAndGlyphsReachTheSheet)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    SpoolFolder folder;
    ASSERT_EQ(RunJob(*QueueJob(queue, 300, 200), 1, PathPage()), 1u);
    const auto jobs = folder.New();
    ASSERT_EQ(jobs.size(), 1u);
    const auto bytes = ReadAll(jobs[0] / "page0001.bmp");
    ASSERT_EQ(bytes.size(), 54u + 200u * 900u);
    auto pixel = [&](int x, int y) { return SheetPixel(bytes, x, y); };
    const struct {
        int x, y;
        std::uint32_t colour;
        const char* what;
    } expected[] = {
        {40, 40, 0x00FF00, "inside the triangle"},     {110, 110, 0xFFFFFF, "beyond its long side"},
        {25, 100, 0x00FF00, "near its corner"},         {200, 50, 0x0000FF, "on the line"},
        {200, 52, 0x0000FF, "within the pen's width"},   {200, 56, 0xFFFFFF, "beyond the pen's width"},
        {175, 145, 0xFF0000, "the box inside the clip"}, {145, 145, 0xFFFFFF, "the box outside the clip"},
        {220, 150, 0xFFFFFF, "right of the clip"},       {175, 180, 0xFFFFFF, "below the clip"},
        {30, 150, 0xFF00FF, "the glyph's stem"},        {31, 156, 0xFF00FF, "the stem's second column"},
        {32, 152, 0xFFFFFF, "beside the stem"},         {45, 157, 0xFF00FF, "the glyph's foot"},
        {46, 157, 0xFFFFFF, "past the glyph"},          {30, 158, 0xFFFFFF, "below the glyph"},
        {200, 175, 0x00FF00, "the spans' first pixel"}, {259, 179, 0x00FF00, "the spans' last pixel"},
        {260, 177, 0xFFFFFF, "past the spans"},         {230, 180, 0xFFFFFF, "below the spans"},
        {230, 174, 0xFFFFFF, "above the spans"},
    };
    for (const auto& e : expected) EXPECT_EQ(pixel(e.x, e.y), e.colour) << e.what << " (" << e.x << "," << e.y << ")";
}

TEST_F(SheetPrint, TheRenderingModuleIsDrivenPageByPageAndBandByBand)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    SpoolFolder folder;
    // The rendering stand-in of the driver folder, the one the job loads.
    kv::platform::UniqueModule render(LoadLibraryW(queue.RenderModule().c_str()));
    ASSERT_TRUE(render);
    auto calls = reinterpret_cast<CallsFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderCalls")));
    auto reset = reinterpret_cast<ResetFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderReset")));
    ASSERT_TRUE(calls && reset);
    reset();
    auto block = QueueJob(queue, 300, 200);
    ASSERT_EQ(RunJob(*block, 3), 1u);
    EXPECT_EQ(calls(1000), 1u) << "one render job per document";
    EXPECT_EQ(calls(1100), 3u);
    EXPECT_EQ(calls(1101), 3u);
    EXPECT_EQ(calls(1400), 3u) << "the page transform of every sheet";
    EXPECT_GE(calls(1103), 3u) << "every band is started";
    EXPECT_EQ(calls(1001), 1u);
    EXPECT_EQ(calls(1102), 0u);
    reset();
}

TEST_F(SheetPrint, AFailingOrMissingRenderingModuleFailsTheJobAndLeavesNothing)
{
    SpoolFolder folder;
    {
        // The page end fails: the sheet fails, the end aborts, the job folder goes.
        const RoadQueue& queue = Installed();
        ASSERT_TRUE(queue.Ok()) << queue.Error();
        kv::platform::UniqueModule render(LoadLibraryW(queue.RenderModule().c_str()));
        auto fail = reinterpret_cast<FailFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderFail")));
        auto reset = reinterpret_cast<ResetFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderReset")));
        ASSERT_TRUE(fail && reset);
        reset();
        fail(1101, 7);
        EXPECT_EQ(RunJob(*QueueJob(queue, 120, 90), 1), 0u);
        reset();
        EXPECT_TRUE(folder.New().empty()) << "no job folder is left for the print manager";
    }
    {
        // A queue whose driver folder lacks the rendering module its driver information names.
        const RoadQueue queue('B', {}, L"KvNoSuchRender.dll");
        ASSERT_TRUE(queue.Ok()) << queue.Error();
        ASSERT_FALSE(fs::exists(queue.RenderModule()));
        EXPECT_EQ(RunJob(*QueueJob(queue, 120, 90), 1), 0u);
        EXPECT_TRUE(folder.New().empty());
    }
}

// The printer road on an installed edition-B queue: the job block names the queue's own driver
// information, as the print processor reads it from the queue's driver, so job control binds
// edition B's configuration module from the driver folder as the job's UI module, whose DEVMODE
// writer leaves the queue's DEVMODE as "job.dm". The rendering module's printing setting installs
// its band sink, which drives band output (Selby) band by band; band output's stream goes into
// the print processor's writer buffer, which job control flushes in packet mode through
// WritePrinter to the queue, whose spooler hands it to the emulated printer. What the printer
// decoded equals band output fed the same sheet directly.
TEST_F(SheetPrint, ThePrinterRoadCarriesTheSheetThroughBandOutputToThePrinter)
{
    RoadQueue edition('B');
    ASSERT_TRUE(edition.Ok()) << edition.Error();
    EXPECT_EQ(lstrcmpiW(UiModuleOf(edition.DataFile()).c_str(), edition.Module().c_str()), 0)
        << Narrow(UiModuleOf(edition.DataFile())) << ": the queue's driver information names edition B's module";
    const std::vector<std::uint8_t> queueDevmode = edition.DevMode();
    ASSERT_EQ(queueDevmode.size(), sizeof devmode) << "the driver's DEVMODE fills the job's";
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(queueDevmode.data())->dmSize, sizeof(DEVMODEW));
    SpoolFolder folder;
    const std::vector<std::array<std::int32_t, 5>> boxes = {{20, 10, 140, 70, 0x0000FF}, {160, 50, 280, 180, 0xFF8000}};
    Printed printed;
    ASSERT_NO_FATAL_FAILURE(PrintOnThePrinterRoad(edition, 300, 200, {BoxPage(boxes)}, nullptr, &printed));
    if (HasFatalFailure()) return;
    ASSERT_EQ(printed.ended, 1u);
    const std::vector<std::uint8_t>& bytes = printed.bytes;
    const KvEmuDecodedJob& road = printed.decoded;
    EXPECT_EQ(road.exitedPacketMode, 1);
    EXPECT_EQ(road.pages, 1);
    EXPECT_GT(road.dotsFired, 0);

    // Band output fed the same sheet directly, to a second emulated printer.
    kvrender::SelbyHarness harness(Narrow(Beside(L"").wstring()));
    ASSERT_TRUE(harness.Loaded());
    // The KV470's 720 x 360 mode in colour on the first media, as the road prints it.
    const kvtest::Kv470Job d{64, 1, 3};
    kvrender::PpmImage image;
    image.width = 300;
    image.height = 200;
    image.rgb.assign(300 * 200 * 3, 0xFF);
    for (const auto& b : boxes)
        for (int y = b[1]; y < b[3]; ++y)
            for (int x = b[0]; x < b[2]; ++x)
                for (int c = 0; c < 3; ++c) image.rgb[(y * 300 + x) * 3 + c] = static_cast<std::uint8_t>(b[4] >> (8 * c));
    kvrender::RenderedJob direct;
    std::string error;
    ASSERT_TRUE(harness.Render(d, image, 64, &direct, &error)) << error;
    const KvEmuDecodedJob same = Decode("KV470 job control direct " + std::to_string(GetCurrentProcessId()), direct.payload);
    EXPECT_EQ(same.ok, 1) << same.error;
    EXPECT_EQ(bytes, direct.payload) << "the printer received band output's job byte for byte";
    EXPECT_EQ(road.rasterBytes, same.rasterBytes);
    EXPECT_EQ(road.dotsFired, same.dotsFired);
    // Where the printer put the ink: the two boxes side by side at their columns (720 dots per
    // inch, the page image's), one stretch of lines from the first box's top to the second's
    // bottom (360 lines per inch).
    ASSERT_EQ(road.printedPages, 1);
    const KvEmuPrintedArea& area = road.printed[0];
    EXPECT_EQ(area.horizontalResolution, 720);
    EXPECT_EQ(area.verticalResolution, 360);
    ASSERT_EQ(area.columnRuns, 2) << "two boxes side by side";
    ASSERT_EQ(area.lineRuns, 1);
    for (int box = 0; box < 2; ++box) {
        EXPECT_NEAR(area.columnRun[box][0], boxes[box][0], 1) << "box " << box;
        EXPECT_NEAR(area.columnRun[box][1], boxes[box][2], 1) << "box " << box;
    }
    EXPECT_NEAR(area.lineRun[0][0], boxes[0][1], 1);
    EXPECT_NEAR(area.lineRun[0][1], boxes[1][3], 1);
    EXPECT_EQ(area.left, area.columnRun[0][0]);
    EXPECT_EQ(area.right, area.columnRun[1][1]);

    // The job folder: the queue's name and DEVMODE, as edition B's module wrote it; the sheet of a
    // printed job stays white.
    const auto jobs = folder.New();
    ASSERT_EQ(jobs.size(), 1u);
    hf::JobFolderView view;
    ASSERT_TRUE(hf::ReadJobFolder(jobs[0], view));
    EXPECT_TRUE(view.hasJobInfo && view.hasDevMode && view.complete);
    EXPECT_EQ(view.info.queuename, edition.Queue());
    EXPECT_EQ(ReadAll(jobs[0] / "job.dm"), queueDevmode) << "job.dm is the queue's DEVMODE byte for byte";
    const auto sheet = ReadAll(jobs[0] / "page0001.bmp");
    ASSERT_EQ(sheet.size(), 54u + 200u * 900u);
    EXPECT_TRUE(std::all_of(sheet.begin() + 54, sheet.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

// A 2-up job on the printer road: two recorded pages of 300 x 400 pixels, each with a box of its
// own, on a sheet whose printable area is 400 x 600 (portrait). Job control turns the sheet for two
// pages per sheet: the pages go into the two 300 x 400 cells side by side across the landscape
// sheet (600 x 400), which band output prints down the portrait paper, the landscape sheet's left
// edge at the paper's end (sheet x becomes line 600 - x, sheet y the column). The printer decodes
// one page whose ink lies in two line runs, each page's box at its place in its cell: the first
// page in the first cell, or, in the reversed page order, in the second.
TEST_F(SheetPrint, TwoPagesPerSheetPrintInTheirCellsOfOneSheet)
{
    RoadQueue edition('B');
    ASSERT_TRUE(edition.Ok()) << edition.Error();
    SpoolFolder folder;
    constexpr std::int32_t kSheetWidth = 400, kSheetLength = 600, kPageWidth = 300, kPageHeight = 400;
    // Each page's box: left, top, right, bottom (page pixels), colour.
    const std::array<std::int32_t, 5> first = {20, 10, 140, 70, 0x0000FF}, second = {160, 50, 280, 180, 0xFF8000};
    const struct {
        const char* what;
        std::int16_t order;          // the job block's page order
        std::int32_t firstCell;      // the cell the first page lands in
    } cases[] = {
        {"pages in their order", 0, 0},
        {"pages in the reversed order (page order 5)", 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Printed printed;
        PrintOnThePrinterRoad(edition, kSheetWidth, kSheetLength, {BoxPage({first}), BoxPage({second})},
                              [&](JCJobBlock& b) {
                                  b.m_nPageWidth = kPageWidth;   // a recorded page fills one cell
                                  b.m_nPageHeight = kPageHeight;
                                  b.m_wLayoutFlags = kLayoutSeveral;
                                  b.m_wLayoutKind = 1;     // two pages per sheet
                                  b.m_wPageOrder = c.order;
                              },
                              &printed);
        if (HasFatalFailure()) return;
        ASSERT_EQ(printed.ended, 1u);
        const KvEmuDecodedJob& road = printed.decoded;
        EXPECT_EQ(road.exitedPacketMode, 1);
        ASSERT_EQ(road.pages, 1) << "both pages on one sheet";
        ASSERT_EQ(road.printedPages, 1);
        const KvEmuPrintedArea& area = road.printed[0];
        EXPECT_EQ(area.horizontalResolution, 720);
        EXPECT_EQ(area.verticalResolution, 360);
        ASSERT_EQ(area.lineRuns, 2) << "two pages, one above the other on the paper";
        ASSERT_EQ(area.columnRuns, 1) << "the boxes' columns overlap";
        // Each box on the landscape sheet: its cell's origin (0 or the cell width) plus its place on
        // its page; on the paper its sheet columns become lines from the end, its rows columns.
        auto lines = [&](const std::array<std::int32_t, 5>& box, std::int32_t cell) {
            return std::array<std::int32_t, 2>{kSheetLength - (cell * kPageWidth + box[2]),
                                               kSheetLength - (cell * kPageWidth + box[0])};
        };
        std::array<std::array<std::int32_t, 2>, 2> expected = {lines(first, c.firstCell), lines(second, 1 - c.firstCell)};
        std::sort(expected.begin(), expected.end());
        for (int run = 0; run < 2; ++run) {
            EXPECT_NEAR(area.lineRun[run][0], expected[run][0], 1) << "run " << run;
            EXPECT_NEAR(area.lineRun[run][1], expected[run][1], 1) << "run " << run;
        }
        EXPECT_NEAR(area.columnRun[0][0], first[1], 1) << "the first page's box's top";
        EXPECT_NEAR(area.columnRun[0][1], second[3], 1) << "the second page's box's bottom";
        // The hot folder gets the one sheet.
        const auto jobs = folder.New();
        ASSERT_EQ(jobs.size(), 1u);
        hf::JobFolderView view;
        ASSERT_TRUE(hf::ReadJobFolder(jobs[0], view));
        EXPECT_EQ(view.pages, 1) << "one bitmap for the sheet";
        std::error_code ec;
        for (const fs::path& p : jobs) fs::remove_all(p, ec);
    }
}

// A 4-up job on the printer road: four recorded pages of 300 x 200 pixels, each with the same box
// in a colour of its own, go into the four 300 x 200 cells of one 600 x 400 sheet (four pages per
// sheet: the sheet keeps its orientation). The printer decodes one page whose ink lies in two
// column runs and two line runs: the box at its place in each cell.
TEST_F(SheetPrint, FourPagesPerSheetPrintInTheFourCellsOfOneSheet)
{
    RoadQueue edition('B');
    ASSERT_TRUE(edition.Ok()) << edition.Error();
    SpoolFolder folder;
    constexpr std::int32_t kPageWidth = 300, kPageHeight = 200;
    const std::array<std::int32_t, 4> box = {40, 30, 200, 150};   // left, top, right, bottom
    std::vector<std::vector<std::uint8_t>> pages;
    for (std::int32_t colour : {0x0000FF, 0x00C000, 0xFF0000, 0x000000})
        pages.push_back(BoxPage({{box[0], box[1], box[2], box[3], colour}}));
    Printed printed;
    PrintOnThePrinterRoad(edition, 2 * kPageWidth, 2 * kPageHeight, pages,
                          [&](JCJobBlock& b) {
                              b.m_nPageWidth = kPageWidth;
                              b.m_nPageHeight = kPageHeight;
                              b.m_wLayoutFlags = kLayoutSeveral;
                              b.m_wLayoutKind = 3;   // four pages per sheet
                          },
                          &printed);
    if (HasFatalFailure()) return;
    ASSERT_EQ(printed.ended, 1u);
    const KvEmuDecodedJob& road = printed.decoded;
    ASSERT_EQ(road.pages, 1) << "the four pages on one sheet";
    ASSERT_EQ(road.printedPages, 1);
    const KvEmuPrintedArea& area = road.printed[0];
    ASSERT_EQ(area.columnRuns, 2) << "two cells side by side";
    ASSERT_EQ(area.lineRuns, 2) << "two rows of cells";
    for (int cell = 0; cell < 2; ++cell) {
        EXPECT_NEAR(area.columnRun[cell][0], cell * kPageWidth + box[0], 1) << "column " << cell;
        EXPECT_NEAR(area.columnRun[cell][1], cell * kPageWidth + box[2], 1) << "column " << cell;
        EXPECT_NEAR(area.lineRun[cell][0], cell * kPageHeight + box[1], 1) << "row " << cell;
        EXPECT_NEAR(area.lineRun[cell][1], cell * kPageHeight + box[3], 1) << "row " << cell;
    }
    // Each page in its cell: the job is band output's of the sheet with the four pages' boxes in
    // their colours at their cells.
    kvrender::SelbyHarness harness(Narrow(Beside(L"").wstring()));
    ASSERT_TRUE(harness.Loaded());
    kvrender::PpmImage image;
    image.width = 2 * kPageWidth;
    image.height = 2 * kPageHeight;
    image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0xFF);
    // The cells left to right, top to bottom: the pages in their order (page order 0 puts page k
    // into cell 0, 2, 1, 3 of the four-up table, whose cells 0 to 3 are top left, bottom left, top
    // right, bottom right).
    const std::int32_t colours[4] = {0x0000FF, 0x00C000, 0xFF0000, 0x000000};
    for (int cell = 0; cell < 4; ++cell)
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x)
                for (int c = 0; c < 3; ++c)
                    image.rgb[(((cell / 2) * kPageHeight + y) * image.width + (cell % 2) * kPageWidth + x) * 3 + c] =
                        static_cast<std::uint8_t>(colours[cell] >> (8 * c));
    kvrender::RenderedJob direct;
    std::string error;
    ASSERT_TRUE(harness.Render(kvtest::Kv470Job{64, 1, 3}, image, 64, &direct, &error)) << error;
    const KvEmuDecodedJob same = Decode("KV470 4-up direct " + std::to_string(GetCurrentProcessId()), direct.payload);
    EXPECT_EQ(road.dotsFired, same.dotsFired) << "the sheet as band output prints the four pages in their cells";
    EXPECT_EQ(printed.bytes, direct.payload) << "the printer received band output's job of that sheet byte for byte";
    std::error_code ec;
    for (const fs::path& p : folder.New()) fs::remove_all(p, ec);
}

// The band sink a test installs through the rendering module: what the output context passes.
struct SinkSeen {
    int bands = 0, withPosition = 0;
    std::int32_t lastTop = -1;
};
SinkSeen g_sinkSeen;
std::int32_t JC_CALL CountingSink(void* user, const std::int32_t*, const DsplBandRows* rows, std::int32_t,
                                  const std::int32_t* position, const DsplBandInfo*, const std::int32_t* position2,
                                  std::int32_t)
{
    auto* seen = static_cast<SinkSeen*>(user);
    ++seen->bands;
    if (position2 != nullptr) ++seen->withPosition;
    if (rows == nullptr || rows->cells == nullptr || position == nullptr) return -1;
    seen->lastTop = position[1];
    return 0;
}

// The recovery option ("DTMRECOVER" under the printer software key, read through the
// registry-service module) makes the band sink go without the band-position record.
TEST_F(SheetPrint, TheRecoveryOptionDropsTheBandPositionForTheBandSink)
{
    const RoadQueue& queue = Installed();
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    SpoolFolder folder;
    kv::platform::UniqueModule render(LoadLibraryW(queue.RenderModule().c_str()));
    using SinkFn = void (*)(DsplBandSinkFn, void*);
    auto install = reinterpret_cast<SinkFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderSetBandSink")));
    auto reset = reinterpret_cast<ResetFn>(reinterpret_cast<void*>(GetProcAddress(render.get(), "KvRenderReset")));
    ASSERT_TRUE(install && reset);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norda\\PRINTER\\WLK", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    kv::platform::UniqueHKey owned(key);
    for (DWORD option : {0u, 1u}) {
        if (option) {
            ASSERT_EQ(RegSetValueExW(key, L"DTMRECOVER", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&option), sizeof option),
                      ERROR_SUCCESS);
        }
        g_sinkSeen = SinkSeen{};
        reset();
        install(&CountingSink, &g_sinkSeen);
        ASSERT_EQ(RunJob(*QueueJob(queue, 100, 150), 1), 1u) << option;
        reset();
        EXPECT_EQ(g_sinkSeen.bands, 3) << "150 lines in bands of 64";
        EXPECT_EQ(g_sinkSeen.lastTop, 128);
        EXPECT_EQ(g_sinkSeen.withPosition, option ? 0 : 3) << option;
    }
    RegDeleteValueW(key, L"DTMRECOVER");
}

}  // namespace
}  // namespace kv::jobcontrol
