// Selby.dll over the real modules (Pembury, Radwell, Thornbury beside the test, by full path):
// one page per KV470 mode from the blocks of the driver's job-parameter builder, the bytes the
// same as the native chain's, and the emulated KV470 decoding the whole job with a preview of the
// page.
#include <windows.h>
#undef FindResource
#undef FreeModule
#undef ReportEvent

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/selby.h"
#include "driver/gd/bandout/tests/job_fixture.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/rendering/standins/standin_control.h"
#include "layers/printer/kv470emu_control.h"
#include "layers/driverinstall/module_names.h"

using namespace kvtest;

namespace {

std::string Beside(const char* name)
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

std::uint64_t Hash(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

struct Selby {
    HMODULE module = LoadLibraryW(kv::layers::modules::kSelby);
    SelbyInitJobFn initJob = Get<SelbyInitJobFn>(10);
    SelbyInitPageFn initPage = Get<SelbyInitPageFn>(11);
    SelbyBandOutFn bandOut = Get<SelbyBandOutFn>(12);
    SelbyTerminatePageFn terminatePage = Get<SelbyTerminatePageFn>(13);
    SelbyDestroyJobFn destroyJob = Get<SelbyDestroyJobFn>(14);
    ~Selby()
    {
        if (module) FreeLibrary(module);
    }
    template <typename F>
    F Get(int ordinal)
    {
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))))
                      : nullptr;
    }
};

TEST(SelbyDll, OnePagePerShippedModeToTheEmulatedPrinter)
{
    const bool x64 = sizeof(void*) == 8;
    const std::string pembury = Beside(x64 ? "Pembury.dll" : "Pembury32.dll");
    const std::string radwell = Beside(x64 ? "Radwell.dll" : "Radwell32.dll");
    const std::string thornbury = Beside(x64 ? "Thornbury.dll" : "Thornbury32.dll");
    Selby selby;
    ASSERT_NE(selby.module, nullptr);
    ASSERT_TRUE(selby.initJob && selby.initPage && selby.bandOut && selby.terminatePage && selby.destroyJob);
    const struct {
        int h, v, key, colourMode;
        std::uint64_t hash;   // the native chain's bytes (chain_test.cpp)
    } modes[] = {{720, 360, 64, 0, 18396079388058676920ull}, {720, 720, 80, 0, 11841159148146651535ull},
                 {1440, 720, 112, 0, 1853810093415682098ull}, {720, 360, 64, 3, 7004037577204008023ull},
                 {720, 720, 80, 3, 8514228088021827543ull}, {1440, 720, 112, 3, 3052086547921459771ull}};
    for (const auto& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.key) + ", colour mode " + std::to_string(m.colourMode));
        std::string made;
        const std::unique_ptr<RealJobBlocks> job = RealJobBlocks::Make(Kv470Job{m.key, 1, m.colourMode}, &made);
        ASSERT_TRUE(job) << made;
        EXPECT_EQ(job->prt->printResolutionX, m.h);
        EXPECT_EQ(job->prt->printResolutionY, m.v);
        const int width = job->prt->areaWidth, lines = 40;   // a strip of the paper's width
        // The builder's module block with the modules beside the test.
        OUTMODSTRUCT modules = *job->modules;
        const char* names[1] = {thornbury.c_str()};
        modules.halftoneModule = pembury.c_str();
        modules.rasterModule = radwell.c_str();
        modules.resourceModules = names;
        modules.resourceCount = 1;
        void* handle = nullptr;
        ASSERT_EQ(selby.initJob(&handle, job->prt, &modules), 0);
        ASSERT_EQ(selby.initPage(handle, job->page), 0);
        std::vector<std::uint8_t> image = MakePage(width, lines, 4);
        for (int y = 0; y < lines; y += 16) {
            const int h = std::min(16, lines - y);
            SelbyRect data{0, 0, width, h}, band{0, y, width, y + h};
            SelbyBand d1{width * 4, image.data() + static_cast<std::size_t>(y) * width * 4};
            SelbyBandExtra extra{};
            ASSERT_EQ(selby.bandOut(handle, &data, &d1, nullptr, &band, &extra), 0);
        }
        EXPECT_EQ(selby.terminatePage(handle), 0);
        EXPECT_EQ(selby.destroyJob(handle), 0);
        const std::vector<std::uint8_t> stream = job->sink.All();
        EXPECT_EQ(Hash(stream), m.hash) << std::hex << Hash(stream);

        std::vector<std::uint8_t> payload;
        std::string error;
        ASSERT_TRUE(kv::bandout::Deframe(stream, &payload, nullptr, &error)) << error;
        const std::string printer =
            "SelbyTest" + std::to_string(m.key) + "c" + std::to_string(m.colourMode) + (x64 ? "x64" : "x86");
        KvEmuResetDecoding(printer.c_str());
        const std::string preview = "selby_" + std::to_string(m.key) + (m.colourMode ? "_colour" : "_black") +
                                    (x64 ? "_x64" : "_x86");
        KvEmuSetPreview(printer.c_str(), preview.c_str(), 1);
        // In pieces of odd sizes, as a spooler would hand them on.
        for (std::size_t at = 0; at < payload.size(); at += 1000)
            ASSERT_EQ(KvEmuFeedJob(printer.c_str(), payload.data() + at,
                                   static_cast<std::uint32_t>(std::min<std::size_t>(1000, payload.size() - at))),
                      0);
        KvEmuDecodedJob decoded{};
        decoded.size = sizeof decoded;
        ASSERT_EQ(KvEmuGetDecodedJob(printer.c_str(), &decoded), 0);
        EXPECT_EQ(decoded.ok, 1) << decoded.error;
        EXPECT_EQ(decoded.offset, payload.size());
        EXPECT_EQ(decoded.exitedPacketMode, 1);
        EXPECT_EQ(decoded.pages, 1);
        EXPECT_EQ(decoded.remoteBlocks, 2);
        EXPECT_STREQ(decoded.remoteNames, "LB FP;;");
        EXPECT_GT(decoded.dotsFired, 0);
        EXPECT_EQ(decoded.previews, 1);
        EXPECT_NE(GetFileAttributesA((preview + "_page1.png").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// Selby takes local time and the event log from the seams: with the emulated platform loaded
// (this test links it), the job header's time is the platform's wall time in its zone, and the
// halftone engine's failed starts reach the emulated event log.
TEST(SelbyDll, LocalTimeAndEventLogComeThroughTheSeams)
{
    const bool x64 = sizeof(void*) == 8;
    const std::string pembury = Beside(x64 ? "Pembury.dll" : "Pembury32.dll");
    const std::string radwell = Beside(x64 ? "Radwell.dll" : "Radwell32.dll");
    const std::string thornbury = Beside(x64 ? "Thornbury.dll" : "Thornbury32.dll");
    Selby selby;
    ASSERT_NE(selby.module, nullptr);
    // 2026-03-14 15:09:26 UTC, shown in a zone one hour east of UTC (bias -60 minutes).
    SYSTEMTIME utc{2026, 3, 6, 14, 15, 9, 26, 0};
    FILETIME wall{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &wall));
    ASSERT_EQ(KvPeClockSetWallTime(&wall), 0);
    ASSERT_EQ(KvPeClockSetTimeZone(-60), 0);
    ASSERT_EQ(KvPeClearEvents(), 0);

    // A job with its identification and the job texts asked for (second flag word bit 23
    // clear): the remote-mode block opens with TI.
    JobBlocks job(ModeChoice{720, 360, 1, 3, 7}, 64, 16);
    job.prt.secondFlags &= ~(1u << 23);
    job.modules.halftoneModule = pembury.c_str();
    job.modules.rasterModule = radwell.c_str();
    job.names[0] = thornbury.c_str();
    static const char document[] = "Photo";
    PRTJobIdent ident{};
    ident.version = 1;
    ident.documentText = document;
    ident.documentLength = 5;
    ident.userLength = -2;
    job.prt.jobIdent = &ident;
    void* handle = nullptr;
    ASSERT_EQ(selby.initJob(&handle, &job.prt, &job.modules), 0);
    ASSERT_EQ(selby.initPage(handle, &job.page), 0);
    std::vector<std::uint8_t> image = MakePage(64, 16, 4);
    SelbyRect data{0, 0, 64, 16}, band{0, 0, 64, 16};
    SelbyBand d1{64 * 4, image.data()};
    SelbyBandExtra extra{};
    ASSERT_EQ(selby.bandOut(handle, &data, &d1, nullptr, &band, &extra), 0);
    EXPECT_EQ(selby.terminatePage(handle), 0);
    EXPECT_EQ(selby.destroyJob(handle), 0);
    std::vector<std::uint8_t> payload;
    std::string error;
    ASSERT_TRUE(kv::bandout::Deframe(job.sink.All(), &payload, nullptr, &error)) << error;
    const std::uint8_t ti[] = {'T', 'I', 0x08, 0x00, 0x00, 0x07, 0xEA, 3, 14, 16, 9, 26};
    EXPECT_NE(std::search(payload.begin(), payload.end(), std::begin(ti), std::end(ti)), payload.end())
        << "TI with 2026-03-14 16:09:26, the wall time in the zone; the job holds" << [&] {
               std::string text;
               const std::uint8_t name[] = {'T', 'I'};
               auto at = std::search(payload.begin(), payload.end(), std::begin(name), std::end(name));
               for (int i = 0; at != payload.end() && i < 12 && at + i != payload.end(); ++i)
                   text += " " + std::to_string(at[i]);
               return text.empty() ? std::string(" no TI") : text;
           }();
    EXPECT_EQ(KvPeEventCount(), 0) << "no event for a job that starts the engine at once";

    // Eight planes (colour mode 9) where the tables have six channels: every start fails, each
    // retry and the give-up are reported.
    JobBlocks eight(ModeChoice{720, 360, 1, 9, 7}, 64, 16);
    eight.modules.halftoneModule = pembury.c_str();
    eight.modules.rasterModule = radwell.c_str();
    eight.names[0] = thornbury.c_str();
    handle = nullptr;
    ASSERT_EQ(selby.initJob(&handle, &eight.prt, &eight.modules), 0);
    EXPECT_EQ(selby.initPage(handle, &eight.page), -3004);
    EXPECT_EQ(selby.destroyJob(handle), -3004) << "the job's last failure";
    const int count = KvPeEventCount();
    ASSERT_GE(count, 2);
    std::vector<DWORD> ids;
    KvPeEvent last{};
    for (int i = 0; i < count; ++i) {
        KvPeEvent e{};
        ASSERT_EQ(KvPeGetEvent(static_cast<DWORD>(i), &e), 0);
        EXPECT_STREQ(e.source, "PRINT");
        EXPECT_EQ(e.type, EVENTLOG_WARNING_TYPE);
        EXPECT_EQ(e.stringCount, 3u);
        EXPECT_STREQ(e.strings[0], "Halftone");
        last = e;
    }
    EXPECT_NE(std::strstr(last.strings[2], "ID:13"), nullptr) << last.strings[2];
    EXPECT_NE(std::strstr(last.strings[2], "Halftone Initialization Failure"), nullptr) << last.strings[2];
    EXPECT_EQ(KvPeGetEvent(static_cast<DWORD>(count), &last), KVPE_NOT_FOUND);
    KvPeClockSetTimeZone(0);
}

// The gray-adjustment and calibration stand-ins beside the test, with their control exports.
struct StandIn {
    HMODULE module;
    KvStandInResetFn reset = nullptr;
    KvStandInInjectFn inject = nullptr;
    KvStandInCallsFn calls = nullptr;
    explicit StandIn(const std::string& path) : module(LoadLibraryA(path.c_str()))
    {
        if (!module) return;
        reset = reinterpret_cast<KvStandInResetFn>(reinterpret_cast<void*>(GetProcAddress(module, "KvStandInReset")));
        inject = reinterpret_cast<KvStandInInjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "KvStandInInject")));
        calls = reinterpret_cast<KvStandInCallsFn>(reinterpret_cast<void*>(GetProcAddress(module, "KvStandInCalls")));
    }
    ~StandIn()
    {
        if (module) FreeLibrary(module);
    }
    bool Ok() const { return reset && inject && calls; }
    std::string Calls() const
    {
        std::string text(static_cast<std::size_t>(calls(nullptr, 0)) + 1, '\0');
        calls(&text[0], static_cast<int>(text.size()));
        text.resize(text.size() - 1);
        return text;
    }
};

std::string Arch(const char* name)
{
    return Beside((std::string(name) + (sizeof(void*) == 8 ? ".dll" : "32.dll")).c_str());
}

struct PageRun {
    int initJob = 1, initPage = 1, bandOut = 1, terminatePage = 1, destroyJob = 1;
    std::vector<std::uint8_t> stream;
};

// One page of 96 x 40 in bands of 16 lines; it stops at the first failure and always ends the job.
PageRun RunPage(Selby& selby, JobBlocks& job)
{
    static const std::string pembury = Arch("Pembury"), radwell = Arch("Radwell"), thornbury = Arch("Thornbury");
    job.modules.halftoneModule = pembury.c_str();
    job.modules.rasterModule = radwell.c_str();
    job.names[0] = thornbury.c_str();
    const int width = 96, lines = 40;
    PageRun r;
    void* handle = nullptr;
    r.initJob = selby.initJob(&handle, &job.prt, &job.modules);
    if (r.initJob != 0) return r;
    r.initPage = selby.initPage(handle, &job.page);
    std::vector<std::uint8_t> image = MakePage(width, lines, 4);
    r.bandOut = r.initPage;
    for (int y = 0; r.initPage == 0 && y < lines; y += 16) {
        const int h = std::min(16, lines - y);
        SelbyRect data{0, 0, width, h}, band{0, y, width, y + h};
        SelbyBand d1{width * 4, image.data() + static_cast<std::size_t>(y) * width * 4};
        SelbyBandExtra extra{};
        r.bandOut = selby.bandOut(handle, &data, &d1, nullptr, &band, &extra);
        if (r.bandOut != 0) break;
    }
    if (r.bandOut == 0) r.terminatePage = selby.terminatePage(handle);
    r.destroyJob = selby.destroyJob(handle);
    r.stream = job.sink.All();
    return r;
}

TEST(SelbyDll, GrayAdjustmentStandInAdjustsEveryBandOfThePage)
{
    Selby selby;
    ASSERT_NE(selby.module, nullptr);
    const std::string path = Arch("KvGrayAdjust");
    StandIn gray(path);
    ASSERT_TRUE(gray.Ok()) << path;
    JobBlocks plainJob(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    const PageRun plain = RunPage(selby, plainJob);
    ASSERT_EQ(plain.destroyJob, 0);

    const PRTGrayAdjust adjust{1, path.c_str(), L"C:\\kv\\adjust.dat"};
    gray.reset();
    JobBlocks job(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    job.prt.grayAdjust = &adjust;
    const PageRun r = RunPage(selby, job);
    EXPECT_EQ(r.initJob, 0);
    EXPECT_EQ(r.initPage, 0);
    EXPECT_EQ(r.bandOut, 0);
    EXPECT_EQ(r.terminatePage, 0);
    EXPECT_EQ(r.destroyJob, 0);
    EXPECT_EQ(gray.Calls(), "7 C:\\kv\\adjust.dat;1;2 1536;2 1536;2 768;3") << "file, page open, three bands, close";
    EXPECT_NE(r.stream, plain.stream) << "the adjusted page prints lighter";
    EXPECT_LT(r.stream.size(), plain.stream.size()) << "fewer dots";

    // Results of the module: -1100 opening the page is -6101; -1500 for a band, a code the table
    // does not name, is -6009 and leaves the page; a positive result too.
    const struct {
        int ordinal, result;
        int initPage, bandOut;
    } faults[] = {{1, -1100, -6101, -6101}, {2, -1500, 0, -6009}, {7, 3, -6009, -6009}};
    for (const auto& f : faults) {
        SCOPED_TRACE("ordinal " + std::to_string(f.ordinal) + " gives " + std::to_string(f.result));
        gray.reset();
        gray.inject(f.ordinal, f.result);
        JobBlocks failing(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
        failing.prt.grayAdjust = &adjust;
        const PageRun e = RunPage(selby, failing);
        EXPECT_EQ(e.initJob, 0);
        EXPECT_EQ(e.initPage, f.initPage);
        EXPECT_EQ(e.bandOut, f.bandOut);
    }

    // A module that lacks ordinal 4 is not bound: the job start fails with -4.
    const std::string no4 = Arch("KvGrayAdjustNo4");
    const PRTGrayAdjust partial{1, no4.c_str(), L"C:\\kv\\adjust.dat"};
    JobBlocks lacking(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    lacking.prt.grayAdjust = &partial;
    EXPECT_EQ(RunPage(selby, lacking).initJob, -4);
}

TEST(SelbyDll, CalibrationStandInTakesPartInEveryBand)
{
    Selby selby;
    ASSERT_NE(selby.module, nullptr);
    const std::string path = Arch("KvCalibration");
    StandIn calibration(path);
    ASSERT_TRUE(calibration.Ok()) << path;
    const std::string file = Beside(sizeof(void*) == 8 ? "kv_calibration_x64.dat" : "kv_calibration_x86.dat");
    {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const char data[] = "Zcalibration";
        DWORD written = 0;
        WriteFile(h, data, sizeof data - 1, &written, nullptr);
        CloseHandle(h);
    }
    JobBlocks plainJob(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    plainJob.prt.firstFlags |= 0x100;
    const PageRun plain = RunPage(selby, plainJob);
    ASSERT_EQ(plain.destroyJob, 0);

    const PRTCalibInfo info{0, path.c_str(), file.c_str()};
    calibration.reset();
    JobBlocks job(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    job.prt.firstFlags |= 0x100;   // calibration on
    job.prt.calibInfo = &info;
    const PageRun r = RunPage(selby, job);
    EXPECT_EQ(r.initJob, 0);
    EXPECT_EQ(r.initPage, 0);
    EXPECT_EQ(r.bandOut, 0);
    EXPECT_EQ(r.terminatePage, 0);
    EXPECT_EQ(r.destroyJob, 0);
    const std::string calls = calibration.Calls();
    // Job start with the paper's lines and the file's first byte ('Z' = 90), the page start, the
    // engine's tone callback for each line pair (with the pass layout's answer to IRAC_GetValue),
    // the job end.
    // IRAC_GetValue (selector 0) answers 0 from inside every band.
    std::string expected = "501 40 90;504";
    for (int line = 0; line < 40; line += 2) expected += ";503 " + std::to_string(line) + " 0";
    EXPECT_EQ(calls, expected + ";502");
    EXPECT_NE(r.stream, plain.stream) << "the calibration's tone maps lighten the page";
    EXPECT_LT(r.stream.size(), plain.stream.size()) << "fewer dots";

    // A positive result n of the job start is -5000 - n; a negative one is passed on.
    for (const auto& [result, expected] : {std::pair<int, int>{7, -5007}, std::pair<int, int>{-1500, -1500}}) {
        calibration.reset();
        calibration.inject(501, result);
        JobBlocks failing(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
        failing.prt.firstFlags |= 0x100;
        failing.prt.calibInfo = &info;
        EXPECT_EQ(RunPage(selby, failing).initJob, expected) << "501 gives " << result;
    }

    // A module that lacks ordinal 503: -103.
    const std::string no503 = Arch("KvCalibrationNo503");
    const PRTCalibInfo partial{0, no503.c_str(), file.c_str()};
    JobBlocks lacking(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    lacking.prt.firstFlags |= 0x100;
    lacking.prt.calibInfo = &partial;
    EXPECT_EQ(RunPage(selby, lacking).initJob, -103);
    DeleteFileA(file.c_str());
}

// Tone curves named by the page block come from the prefix's HKEY_LOCAL_MACHINE: a curve file
// that is missing is reported with the registry's error text (through the event seam), one that
// is there is read without a report. The x64 run uses the tone curve (kind 1, E0101) and the x86
// run the calibration curve (kind 2, E0001), so the two runs of one prefix own their values;
// the test removes what it wrote.
TEST(SelbyDll, ToneCurvesFromThePrefixRegistry)
{
    const bool x64 = sizeof(void*) == 8;
    const std::string key = std::string("SOFTWARE\\KV470Tests\\ToneCurves") + (x64 ? "64" : "32");
    const char* errors = "SoftWare\\NORDA\\Printer\\CCM\\ErrorCode";
    const char* code = x64 ? "E0101" : "E0001";
    const std::string text = std::string("curve file missing (") + (x64 ? "x64" : "x86") + ")";
    const std::string curveFile = Beside(x64 ? "kv_curve_x64.bin" : "kv_curve_x86.bin");
    DeleteFileA(curveFile.c_str());
    HKEY curves = nullptr, texts = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &curves, nullptr),
              ERROR_SUCCESS);
    const DWORD flag = x64 ? 1 : 2;
    RegSetValueExA(curves, "Flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flag), sizeof flag);
    RegSetValueExA(curves, x64 ? "TonFN" : "CalFN", 0, REG_SZ, reinterpret_cast<const BYTE*>(curveFile.c_str()),
                   static_cast<DWORD>(curveFile.size() + 1));
    RegCloseKey(curves);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, errors, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &texts, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(texts, code, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));

    Selby selby;
    ASSERT_NE(selby.module, nullptr);
    ASSERT_EQ(KvPeClearEvents(), 0);
    JobBlocks missing(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    missing.page.toneCurveKey = key.c_str();
    const PageRun a = RunPage(selby, missing);
    EXPECT_EQ(a.initPage, 0);
    EXPECT_EQ(a.destroyJob, 0) << "a missing curve is reported, not a failure";
    ASSERT_EQ(KvPeEventCount(), 1);
    KvPeEvent e{};
    ASSERT_EQ(KvPeGetEvent(0, &e), 0);
    ASSERT_EQ(e.stringCount, 3u);
    EXPECT_STREQ(e.strings[0], "Halftone");
    EXPECT_STREQ(e.strings[1], code);
    EXPECT_EQ(std::string(e.strings[2]), text);

    {
        HANDLE h = CreateFileA(curveFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::int32_t curve[256];
        for (int i = 0; i < 256; ++i) curve[i] = i * 256;
        DWORD written = 0;
        WriteFile(h, curve, sizeof curve, &written, nullptr);
        CloseHandle(h);
    }
    ASSERT_EQ(KvPeClearEvents(), 0);
    JobBlocks present(ModeChoice{720, 360, 1, 3, 7}, 96, 40);
    present.page.toneCurveKey = key.c_str();
    const PageRun b = RunPage(selby, present);
    EXPECT_EQ(b.initPage, 0);
    EXPECT_EQ(b.destroyJob, 0);
    EXPECT_EQ(KvPeEventCount(), 0) << "the curve file was read";

    RegDeleteValueA(texts, code);
    RegCloseKey(texts);
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str()), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &gone), ERROR_SUCCESS) << "removed";
    DeleteFileA(curveFile.c_str());
}

}  // namespace
