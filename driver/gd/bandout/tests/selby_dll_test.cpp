// Selby.dll over the real modules (Pembury, Radwell, Thornbury beside the test, by full path):
// one page per shipped mode, the bytes the same as the native chain's, and the emulated KV470
// decoding the whole job with a preview of the page.
#include <windows.h>
#undef FindResource
#undef FreeModule
#undef ReportEvent

#include <gtest/gtest.h>

#include <string>

#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/selby.h"
#include "driver/gd/bandout/tests/job_fixture.h"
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
        int h, v, key;
        std::uint64_t hash;   // the native chain's bytes (chain_test.cpp)
    } modes[] = {{720, 360, 64, 4155181553955201822ull}, {720, 720, 80, 4497993448549515754ull},
                 {1440, 720, 112, 16164335692248130954ull}};
    for (const auto& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.key));
        const int width = 96, lines = 40;
        JobBlocks job(ModeChoice{m.h, m.v, 1, 0, 7}, width, lines);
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
        const std::string printer = "SelbyTest" + std::to_string(m.key) + (x64 ? "x64" : "x86");
        KvEmuResetDecoding(printer.c_str());
        const std::string preview = "selby_" + std::to_string(m.key) + (x64 ? "_x64" : "_x86");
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

}  // namespace
