// Selby.dll over the real modules (Pembury, Radwell, Thornbury beside the test, by full path):
// one page per shipped mode, the bytes the same as the native chain's, and the emulated KV470
// decoding the whole job with a preview of the page.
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
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"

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
    HMODULE module = LoadLibraryA(sizeof(void*) == 8 ? "Selby.dll" : "Selby32.dll");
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
    } modes[] = {{720, 360, 64, 0, 4155181553955201822ull}, {720, 720, 80, 0, 4497993448549515754ull},
                 {1440, 720, 112, 0, 16164335692248130954ull}, {720, 360, 64, 3, 8191757805753440288ull},
                 {720, 720, 80, 3, 8357944694546550103ull}, {1440, 720, 112, 3, 12711717176832600089ull}};
    for (const auto& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.key) + ", colour mode " + std::to_string(m.colourMode));
        const int width = 96, lines = 40;
        JobBlocks job(ModeChoice{m.h, m.v, 1, m.colourMode, 7}, width, lines);
        job.modules.halftoneModule = pembury.c_str();
        job.modules.rasterModule = radwell.c_str();
        job.names[0] = thornbury.c_str();
        void* handle = nullptr;
        ASSERT_EQ(selby.initJob(&handle, &job.prt, &job.modules), 0);
        ASSERT_EQ(selby.initPage(handle, &job.page), 0);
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
        const std::vector<std::uint8_t> stream = job.sink.All();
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

}  // namespace
