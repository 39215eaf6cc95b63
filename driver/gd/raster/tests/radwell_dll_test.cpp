// Radwell.dll as band output binds it: by ordinals 501 to 508, with the print-mode records
// found as resources of type 4000 (here: resources of this test program). Synthetic dot lines
// of every shipped mode must come back out of the raster stream unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layers/driverinstall/module_names.h"

#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/kit/byte_callbacks.h"
#include "driver/gd/raster/stream/raster_stream_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

using StartJobFn = decltype(&IRAC_StartJob);
using EndJobFn = decltype(&IRAC_EndJob);
using StartPageFn = decltype(&IRAC_StartPage);
using EndPageFn = decltype(&IRAC_EndPage);
using DrawDataFn = decltype(&IRAC_DrawData);
using GetMemorySizeFn = decltype(&IRAC_GetMemorySize);
using AbortJobFn = decltype(&IRAC_AbortJob);
using GetValueFn = decltype(&IRAC_GetValue);

// Loads the module and resolves its eight entry points by ordinal. If the load fails, every
// pointer stays null, so each test asserts on one before calling through it. The destructor
// unloads the module, so neither a pointer nor a job may outlive this object.
struct Radwell {
    HMODULE module = nullptr;
    StartJobFn startJob = nullptr;
    EndJobFn endJob = nullptr;
    StartPageFn startPage = nullptr;
    EndPageFn endPage = nullptr;
    DrawDataFn drawData = nullptr;
    GetMemorySizeFn getMemorySize = nullptr;
    AbortJobFn abortJob = nullptr;
    GetValueFn getValue = nullptr;

    Radwell() {
        module = LoadLibraryW(kv::layers::modules::kRadwell);
        if (!module) return;
        // MAKEINTRESOURCEA puts the ordinal where a name pointer is expected, and an absent
        // ordinal gives null. The casts below check nothing, so each number must be paired by hand
        // with the matching signature.
        auto get = [&](int ordinal) { return GetProcAddress(module, MAKEINTRESOURCEA(ordinal)); };
        startJob = reinterpret_cast<StartJobFn>(get(501));
        endJob = reinterpret_cast<EndJobFn>(get(502));
        startPage = reinterpret_cast<StartPageFn>(get(503));
        endPage = reinterpret_cast<EndPageFn>(get(504));
        drawData = reinterpret_cast<DrawDataFn>(get(505));
        getMemorySize = reinterpret_cast<GetMemorySizeFn>(get(506));
        abortJob = reinterpret_cast<AbortJobFn>(get(507));
        getValue = reinterpret_cast<GetValueFn>(get(508));
    }
    ~Radwell() {
        if (module) FreeLibrary(module);
    }
};

// Shared by all tests. Each one clears it after startJob and just before startPage, so the decoder
// sees only what was written from the page start on.
Bytes g_output;
// Blocks handed out by Alloc and not yet given to Free. Realloc leaves it alone because one block
// replaces another.
int g_live = 0;

void* Alloc(uint32_t n) {
    void* p = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, n);
    if (p) ++g_live;
    return p;
}
// GMEM_MOVEABLE lets the block move to a new address when it can't grow in place. Bytes added by
// growth are not zeroed, unlike those from Alloc.
void* Realloc(void* p, uint32_t n) { return GlobalReAlloc(p, n, GMEM_MOVEABLE); }
// Returns 0 on success and 1 for null or a failed release. GlobalFree itself reports success with
// null, hence the comparison.
int Free(void* p) {
    if (!p) return 1;
    --g_live;
    return GlobalFree(p) == nullptr ? 0 : 1;
}
int Output(void*, const uint8_t* b, int len, int) {
    g_output.insert(g_output.end(), b, b + len);
    return 1;
}
// The resource user value: the module that holds the type-4000 resources (null: this program).
struct ResourceModule {
    HMODULE module = nullptr;
};
// Id 0 is looked up under the name 0x4000 (hexadecimal, 16384), which is not the decimal type
// 4000. A null module makes Windows search the running program.
HRSRC Find(HMODULE m, int id) {
    return FindResourceW(m, MAKEINTRESOURCEW(id == 0 ? 0x4000 : id), MAKEINTRESOURCEW(4000));
}
// The pointer leads into the loaded module's own image, so there is nothing to free and Release
// can be empty, but it is valid only while that module stays loaded. A null user is refused, while
// a user holding a null module is accepted.
const uint8_t* Load(void* user, int id) {
    if (!user) return nullptr;
    HMODULE m = static_cast<ResourceModule*>(user)->module;
    HRSRC r = Find(m, id);
    if (!r) return nullptr;
    HGLOBAL g = LoadResource(m, r);
    return g ? static_cast<const uint8_t*>(LockResource(g)) : nullptr;
}
int Size(void* user, int id) {
    if (!user) return -1;
    HMODULE m = static_cast<ResourceModule*>(user)->module;
    HRSRC r = Find(m, id);
    return r ? static_cast<int>(SizeofResource(m, r)) : -1;
}
void Release(void*, const uint8_t*) {}

// The initializer is positional and must follow the member order of IracCallbacks. Only the
// address of resources is stored, so the object has to outlive the job.
IracCallbacks Callbacks(ResourceModule* resources) {
    IracCallbacks callbacks{Alloc, Realloc, Free, nullptr, nullptr, nullptr, nullptr, nullptr, Output, nullptr,
                            Load, resources, Release, nullptr, Size};
    kv::raster::kit::SetByteCallbacks(callbacks);
    return callbacks;
}

ResourceModule g_self;

TEST(RadwellDll, ExportsByOrdinal) {
    Radwell r;
    ASSERT_NE(r.module, nullptr);
    EXPECT_TRUE(r.startJob && r.endJob && r.startPage && r.endPage && r.drawData && r.getMemorySize && r.abortJob &&
                r.getValue);
    EXPECT_EQ(reinterpret_cast<void*>(r.startJob), reinterpret_cast<void*>(GetProcAddress(r.module, "IRAC_StartJob")));
}

TEST(RadwellDll, WritesCompleteStreamsForTheShippedModes) {
    Radwell r;
    ASSERT_NE(r.startJob, nullptr);
    struct Mode {
        int key, vres, hres;
        int32_t start;
        int32_t rowOffset;
    };
    // The last two columns grow with vres: from 360 to 720 the start goes from -708 to -1416 and
    // the row offset from -1 to -2.
    const Mode modes[] = {{64, 360, 720, -708, -1}, {80, 720, 720, -1416, -2}, {112, 720, 1440, -1416, -2}};
    const uint8_t keys[6] = {0, 1, 2, 3, 4, 5};
    // Indexed like the planes of a line: codes[k] is the code under which the decoder is asked for
    // plane k.
    const uint8_t codes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.key);
        const int32_t lineBytes = 48, lines = 900, left = 5;
        std::vector<Bytes> page(lines, Bytes(static_cast<size_t>(lineBytes) * 6, 0));
        // Seeding with the mode key gives each mode its own data, the same on every run.
        std::mt19937 rng(m.key);
        // The last 10 lines of every 50 stay blank, and about a third of the bytes elsewhere are
        // zero, so the stream has to cope with gaps both down and across the page.
        for (int32_t y = 0; y < lines; ++y)
            if (y % 50 < 40)
                for (auto& b : page[y]) b = static_cast<uint8_t>(rng() % 3 ? rng() : 0);
        IracCallbacks cb = Callbacks(&g_self);
        IracJobParam jp{m.key, 3};
        IracSizeParam size{lineBytes, lines, 6, 0};
        IracOptionParam options{};
        int16_t head[2];
        IracMemoryFigures fig{};
        ASSERT_EQ(r.getMemorySize(&jp, &size, &options, &fig, &cb), 0);
        EXPECT_GT(fig.workBytes, fig.ringBytes);
        IracJob* job = nullptr;
        ASSERT_EQ(r.startJob(&job, &jp, &size, &options, head, &cb), 0);
        g_output.clear();
        ASSERT_EQ(r.startPage(job, left, keys), 0);
        IracPassFacts facts{};
        EXPECT_EQ(r.getValue(job, 0, &facts), 0);
        // Lines go in two at a time, so the line count must be even or page[y + 1] would run past
        // the end.
        for (int32_t y = 0; y < lines; y += 2) {
            const uint8_t* ptrs[2] = {page[y].data(), page[y + 1].data()};
            IracBand band{ptrs, lineBytes, 2, y};
            ASSERT_EQ(r.drawData(job, &band), 0);
        }
        ASSERT_EQ(r.endPage(job), 0);
        r.endJob(job);
        // The count is never reset between modes, so a block leaked by one mode also fails the
        // later ones.
        EXPECT_EQ(g_live, 0);
        kv::raster::RasterStreamDecoder dec(m.vres, m.hres, m.start);
        dec.rowOffsets = {{0x11, m.rowOffset}, {0x04, m.rowOffset}, {0x12, m.rowOffset}};
        std::string error;
        ASSERT_TRUE(dec.Decode(g_output.data(), g_output.size(), &error)) << error;
        int64_t mismatches = 0, inked = 0;
        for (int k = 0; k < 6; ++k) {
            for (int32_t y = 0; y < lines; ++y)
                for (int32_t x = 0; x < lineBytes * 4; ++x) {
                    // Four dots to a byte, leftmost in the top bits, with planes stored one after
                    // another. For k = 2 and x = 5 the byte is 2 * 48 + 1 = 97 and the shift is 4.
                    const uint8_t want = (page[y][k * lineBytes + x / 4] >> (6 - 2 * (x % 4))) & 3;
                    uint8_t fired = 0;
                    const uint8_t got = dec.Dot(codes[k], y, left + x, &fired);
                    inked += want != 0;
                    // An inked dot must have the right size and a fired value of exactly 1, a
                    // blank one 0, so a matching size alone is not enough.
                    mismatches += got != want || fired != (want ? 1 : 0);
                }
        }
        EXPECT_EQ(mismatches, 0);
        // Guards against an empty pass: blank pages would also give zero mismatches.
        EXPECT_GT(inked, 10000);
    }
}

// The halftone resource module as band output loads it: the records come from Thornbury.
TEST(RadwellDll, ReadsThePrintModeRecordsFromTheResourceModule) {
    const wchar_t* name = kv::layers::modules::kThornbury;
    // Mapped as data, the module runs no code but still serves resource lookups.
    ResourceModule thornbury{LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE)};
    ASSERT_NE(thornbury.module, nullptr) << "the resource module beside the test (every Windows build makes it)";
    struct Row {
        int id;
        int size;
    };
    // Size gives -1 for a missing record, so absence shows up here as a size mismatch.
    for (const Row r : {Row{64, 893}, Row{80, 799}, Row{112, 867}, Row{256, 4224}, Row{257, 32}})
        EXPECT_EQ(Size(&thornbury, r.id), r.size) << r.id;
    Radwell rw;
    ASSERT_NE(rw.startJob, nullptr);
    IracCallbacks cb = Callbacks(&thornbury);
    IracJobParam jp{112, 3};
    IracSizeParam size{32, 600, 6, 0};
    IracOptionParam options{};
    int16_t head[2];
    IracJob* job = nullptr;
    ASSERT_EQ(rw.startJob(&job, &jp, &size, &options, head, &cb), 0);
    const uint8_t keys[6] = {0, 1, 2, 3, 4, 5};
    g_output.clear();
    ASSERT_EQ(rw.startPage(job, 0, keys), 0);
    // 0x99 is 10 01 10 01 in binary, so every plane alternates dots of size 2 and 1.
    Bytes line(32 * 6, 0x99);
    for (int32_t y = 0; y < 600; y += 2) {
        const uint8_t* ptrs[2] = {line.data(), line.data()};
        IracBand band{ptrs, 32, 2, y};
        ASSERT_EQ(rw.drawData(job, &band), 0);
    }
    ASSERT_EQ(rw.endPage(job), 0);
    rw.endJob(job);
    // Same geometry as mode 112 above. No row offsets are set because this test checks header
    // values and does not compare dots.
    kv::raster::RasterStreamDecoder dec(720, 1440, -1416);
    std::string error;
    ASSERT_TRUE(dec.Decode(g_output.data(), g_output.size(), &error)) << error;
    EXPECT_EQ(dec.modeCode, 112);
    EXPECT_EQ(dec.dotSizeCode, 0x23);
    EXPECT_GT(dec.stats.headers, 0);
    // Comes after endJob because Load hands out pointers into this module.
    FreeLibrary(thornbury.module);
}

}  // namespace
