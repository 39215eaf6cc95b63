/*
 * Checks the engine layer beneath the module's exports: plane lists, argument checks, the engine's
 * life from init to end, and the noise generator. The engine tests pass in probe roads, which
 * stand in for the real stage builders and log their calls, so a failure can be shown to stop
 * before any road is entered. Most of them read the Thornbury tables, and the InitBlock fields are
 * method, media, horizontal and vertical resolution, document, bit form and ink set, in that
 * order. An engine is initialised, run over bands, reset at page end and then ended. One test
 * swaps the process-wide heap and puts it back before it finishes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/gd/halftone/tests/zamh_probe_road.h"
#include "driver/gd/halftone/tests/zamh_test_support.h"
#include "driver/gd/halftone/zamh_api.h"

namespace {

TEST(InkSets, PlaneCountsOfAllSetsWithOverrides) {
    const int counts[29] = {1, 4, 3, 6, 7, 4, 7, 7, 6, 8, 8, 6, 7, 6, 8, 8, 10, 7, 5, 8, 9, 9, 5, 1, 5, 7, 5, 8, 7};
    // These counts include the output-order overrides: set 11 gives 6 here, but only 4 from
    // ZamhInkSetInfo when its last argument is false.
    for (int s = 0; s < 29; ++s) EXPECT_EQ(ZamhOutColorNum(s), counts[s]) << s;
    EXPECT_EQ(ZamhOutColorNum(29), 0);
    EXPECT_EQ(ZamhOutColorNum(-1), 0);
    // Without overrides ink set 11 has its four planes.
    ZamhPlaneList list{};
    ASSERT_EQ(ZamhInkSetInfo(&list, 11, 0, false), 0);
    EXPECT_EQ(list.count, 4);
}

TEST(InkSets, OutputOrderOfAllSets) {
    // The built-in table with the output-order overrides; free plane code 99.
    const std::vector<std::vector<int>> expected = {
        {99}, {1, 2, 3, 99}, {1, 2, 3}, {1, 2, 3, 99, 4, 5}, {1, 2, 3, 99, 4, 5, 6}, {1, 2, 3, 99},
        {1, 2, 3, 99, 4, 5, 7}, {1, 2, 3, 99, 8, 9, 10}, {1, 2, 3, 99, 8, 9}, {1, 2, 3, 99, 4, 5, 7, 11},
        {1, 2, 3, 12, 8, 9, 10, 13}, {1, 2, 3, 99, 4, 5}, {1, 2, 3, 99, 8, 14, 10}, {1, 2, 3, 99, 8, 14},
        {1, 2, 3, 12, 8, 14, 10, 13}, {1, 2, 3, 99, 4, 5, 14, 15}, {1, 2, 3, 99, 4, 5, 7, 11, 14, 15},
        {1, 2, 3, 99, 15, 14, 10}, {1, 2, 3, 12, 13}, {1, 2, 3, 12, 15, 14, 10, 13}, {1, 2, 3, 99, 4, 5, 14, 15, 16},
        {129, 130, 131, 128, 132, 133, 142, 143, 144}, {132, 133, 131, 128, 144}, {16}, {1, 2, 3, 99, 17},
        {1, 2, 3, 99, 4, 5, 17}, {1, 2, 3, 99, 18}, {1, 2, 3, 99, 8, 14, 9, 10}, {1, 2, 3, 12, 4, 5, 13}};
    for (int s = 0; s < 29; ++s) {
        ZamhPlaneList list{};
        // Code 99 belongs to no ink set, so wherever it shows up in a list it must have come from
        // the free-plane argument. Sets such as 10 or 18, with a fixed 12 in fourth place, show no
        // 99.
        ASSERT_EQ(ZamhInkSetInfo(&list, s, 99, true), 0);
        EXPECT_EQ(std::vector<int>(list.codes, list.codes + list.count), expected[static_cast<std::size_t>(s)]) << s;
        // Slots behind the last plane hold 255, which keeps them apart from code 0, a valid plane.
        for (int i = list.count; i < 10; ++i) EXPECT_EQ(list.codes[i], 255);
    }
    // A row whose ink-set text is empty or begins with no digit gives free code 0.
    ZamhParamRow row{};
    EXPECT_EQ(ZamhFreePlaneCode(&row), 0);
    // The copied length includes the terminator. Reading stops at the first character that is no
    // digit: "K12" gives 0 at once, "12MK" gives 12.
    std::memcpy(row.ink_set_text, "K12", 4);
    EXPECT_EQ(ZamhFreePlaneCode(&row), 0);
    std::memcpy(row.ink_set_text, "12MK", 5);
    EXPECT_EQ(ZamhFreePlaneCode(&row), 12);
    ZamhPlaneList list{};
    ASSERT_EQ(ZamhInkSetInfo(&list, 1, 0, false), 0);
    EXPECT_EQ((std::vector<int>(list.codes, list.codes + 4)), (std::vector<int>{1, 2, 3, 0}));
}

TEST(InkSets, FreePlaneAndPadding) {
    ZamhPlaneList list{};
    ASSERT_EQ(ZamhInkSetInfo(&list, 16, 12, false), 0);
    EXPECT_EQ(list.count, 10);
    // free_index is the position of the free plane, and codes holds the given value there: index 3
    // and code 12 for set 16. A set whose codes are all fixed, such as 21, reports -1.
    EXPECT_EQ(list.free_index, 3);
    EXPECT_EQ((std::vector<int>(list.codes, list.codes + 10)), (std::vector<int>{1, 2, 3, 12, 4, 5, 7, 11, 14, 15}));
    ASSERT_EQ(ZamhInkSetInfo(&list, 21, 0, false), 0);
    EXPECT_EQ(list.free_index, -1);
    EXPECT_EQ(list.codes[8], 144);
    ASSERT_EQ(ZamhInkSetInfo(&list, 26, 7, true), 0);
    EXPECT_EQ((std::vector<int>(list.codes, list.codes + 10)), (std::vector<int>{1, 2, 3, 7, 18, 255, 255, 255, 255, 255}));
    // A negative free code and a set past the table are told apart by status, 19 against 6.
    EXPECT_EQ(ZamhInkSetInfo(&list, 3, -1, false), 19);
    EXPECT_EQ(ZamhInkSetInfo(&list, 29, 0, false), 6);
}

TEST(OutColorOrder, CodesFromTheParameterRow) {
    InitBlock glossy({3, 18, 720, 360, 6, 2, 9});
    std::uint8_t out[16] = {};
    ASSERT_EQ(ZamhOutColorOrder(out, 16, 1, &glossy.param, &ThornburyTables()), 8);
    // Media 18 leaves the free plane at code 0, while the row for media 23 names 12. Apart from
    // the media the two blocks are equal, so the difference comes from the parameter row.
    EXPECT_EQ((std::vector<int>(out, out + 8)), (std::vector<int>{1, 2, 3, 0, 4, 5, 7, 11}));
    InitBlock matte({3, 23, 720, 360, 6, 2, 9});
    ASSERT_EQ(ZamhOutColorOrder(out, 16, 1, &matte.param, &ThornburyTables()), 8);
    EXPECT_EQ(out[3], 12) << "matte black from the row's ink-set text";
    // Ink set 11 has the override order; without a readable table the free code is 0.
    InitBlock eleven({3, 18, 720, 360, 6, 2, 11});
    ASSERT_EQ(ZamhOutColorOrder(out, 16, 1, &eleven.param, nullptr), 6);
    EXPECT_EQ((std::vector<int>(out, out + 6)), (std::vector<int>{1, 2, 3, 0, 4, 5}));
    // A capacity one short writes nothing.
    std::uint8_t small[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Eight codes do not fit into seven bytes. The buffer is filled with 9 beforehand because the
    // first code would be 1; a 9 still in place shows that nothing was written before the refusal.
    EXPECT_EQ(ZamhOutColorOrder(small, 7, 1, &glossy.param, &ThornburyTables()), -1);
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(ZamhOutColorOrder(out, 16, 2, &glossy.param, &ThornburyTables()), -1);
    EXPECT_EQ(ZamhOutColorOrder(nullptr, 16, 1, &glossy.param, &ThornburyTables()), -1);
    EXPECT_EQ(ZamhOutColorOrder(out, 16, 1, nullptr, &ThornburyTables()), -1);
}

TEST(Init, ArgumentChecksInTheirOrder) {
    InitBlock b({3, 18, 720, 360, 6, 2, 3});
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    // The value 1 is only a marker for "not null" and is never dereferenced.
    ZamhEngine* engine = reinterpret_cast<ZamhEngine*>(1);
    EXPECT_EQ(ZamhInitEngine(nullptr, 1, &b.param, &ThornburyTables(), roads), 4);
    EXPECT_EQ(ZamhInitEngine(&engine, 2, nullptr, &ThornburyTables(), roads), 6) << "null block before the version";
    EXPECT_EQ(ZamhInitEngine(&engine, 2, &b.param, &ThornburyTables(), roads), 5);
    ZamhInitParam p = b.param;
    // p is a copy, so clearing its ink leaves b whole, and assigning b.param again below restores
    // the field for the next check.
    p.ink = nullptr;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &p, &ThornburyTables(), roads), 6);
    p = b.param;
    p.mode = 1;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &p, &ThornburyTables(), roads), 6) << "mode 1 without a second descriptor";
    p.plane2 = &b.plane2;
    // Mode 1 works with two descriptors of one document type. The first has type 6, so 5 in the
    // second is enough to have the block refused.
    b.plane2.document_type = 5;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &p, &ThornburyTables(), roads), 6) << "document types differ";
    p.mode = 2;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &p, &ThornburyTables(), roads), 6);
    // None of the refused calls got as far as the standard road's builder.
    EXPECT_EQ(log.built_std, 0);
}

TEST(Init, FailuresLeaveNothingAndNullOut) {
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    // The rows differ from a working mode in one field each, apart from the ink set in some, so
    // the expected status can be traced to that field.
    struct Case {
        const char* name;
        PrintMode mode;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"no row for the media", {3, 5, 720, 360, 6, 2, 9}, 18},
        {"no row for the resolution", {3, 18, 360, 360, 6, 2, 9}, 18},
        {"no row for the method", {2, 18, 720, 360, 6, 2, 9}, 18},
        {"ink set outside the table", {3, 18, 720, 360, 6, 2, 29}, 6},
        {"document key outside the names", {3, 18, 720, 360, 30, 2, 9}, 13},
    };
    for (const Case& c : cases) {
        InitBlock b(c.mode);
        // Starts from a marker that is not null, so the null seen afterwards must have been
        // written by the failing init.
        ZamhEngine* engine = reinterpret_cast<ZamhEngine*>(1);
        EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), roads), c.expected) << c.name;
        EXPECT_EQ(engine, nullptr) << c.name;
    }
    InitBlock b({3, 18, 720, 360, 6, 2, 3});
    ZamhEngine* engine = nullptr;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, nullptr, roads), 3) << "no resource module";
    b.plane.reserved1 = 1;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), roads), 6) << "reserved field";
    // Set back to zero so that the following calls fail for want of a road and not for the
    // reserved field.
    b.plane.reserved1 = 0;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), nullptr), 19) << "no road built in";
    // A copy of the road table with one entry cleared. Document 6 needs the standard builder, so
    // the method-7 entries that remain do not help and the status is 19.
    ZamhRoads only_mode7 = *roads;
    only_mode7.build_std = nullptr;
    EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), &only_mode7), 19);
    EXPECT_EQ(engine, nullptr);
}

TEST(Engine, LifecycleWithWorkSizeAndNoise) {
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    InitBlock b({3, 18, 720, 360, 6, 2, 3});
    ZamhEngine* engine = nullptr;
    ASSERT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), roads), 0);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->kind, 0u);
    const std::int64_t size = ZamhEngineWorkSize(engine);
    EXPECT_GT(size, static_cast<std::int64_t>(sizeof(ZamhPool)));
    EXPECT_EQ(size, static_cast<std::int64_t>(ZamhPoolSize(engine->pool)));
    std::int32_t status = 0;
    ASSERT_NE(ZamhPoolAlloc(engine->pool, 1000, 0, &status), nullptr);
    // The work size is the pool's running total of requested bytes: a block of 1000 adds exactly
    // 1000, with no rounding or slot overhead.
    EXPECT_EQ(ZamhEngineWorkSize(engine), size + 1000);

    auto* stages = static_cast<ZamhStdStages*>(engine->stage_cell->stages);
    const std::uint8_t line[8] = {};
    const std::uint8_t* in[4] = {line, line, nullptr, nullptr};
    std::uint8_t out_line[8] = {};
    std::uint8_t* out[2] = {out_line, out_line};
    EXPECT_EQ(ZamhHalftoneEngine(engine, roads, in, out, 8, 0, 8, 0, 2, 0), 0);
    // Screening a band moves the noise state on. Page end puts all four words back to their start
    // values, so the next page begins with the same noise as this one.
    EXPECT_NE(stages->noise->w[0], kZamhNoiseStart[0]);
    EXPECT_EQ(ZamhPageEnd(engine), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stages->noise->w[i], kZamhNoiseStart[i]);
    // The roads are passed again with each band call and not remembered by the engine, so a valid
    // engine still gets 8 when they are null.
    EXPECT_EQ(ZamhHalftoneEngine(engine, nullptr, in, out, 8, 0, 8, 0, 2, 0), 8) << "road not built in";
    EXPECT_EQ(ZamhEndEngine(engine), 0);
}

// A heap that counts live blocks and refuses the n-th allocation.
struct CountingHeap {
    // Static because the heap interface consists of plain function pointers and gives the
    // callbacks no object to work on.
    static inline int live = 0;
    // Number of allocations still to let through before one is refused; -1 refuses none. With 2,
    // two calls succeed and count it down to 0, and the third returns null.
    static inline int refuse_at = -1;
    static void* Alloc(std::size_t bytes, bool zero) {
        if (refuse_at == 0) {
            // Going back to -1 limits the refusal to one call, so later allocations succeed again.
            // It also tells the test that the refusal took place.
            refuse_at = -1;
            return nullptr;
        }
        if (refuse_at > 0) --refuse_at;
        ++live;
        return zero ? std::calloc(bytes, 1) : std::malloc(bytes);
    }
    static bool Release(void* p) {
        --live;
        std::free(p);
        return true;
    }
};

TEST(Init, AllocationFailuresGive1AndLeaveNothing) {
    static const ZamhHeap heap{&CountingHeap::Alloc, &CountingHeap::Release};
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    InitBlock b({3, 18, 720, 360, 6, 2, 3});
    ZamhSetHeapForTesting(&heap);
    int failures = 0;
    // Has no end condition of its own. Each round refuses one allocation further on, until n
    // reaches the number of allocations a whole build makes. For a build of 20, rounds 0 to 19
    // fail and round 20 succeeds and leaves the loop.
    for (int n = 0;; ++n) {
        CountingHeap::live = 0;
        CountingHeap::refuse_at = n;
        ZamhEngine* engine = reinterpret_cast<ZamhEngine*>(1);
        const std::int32_t r = ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), roads);
        // Must be read after init: -1 means the refusal was used up, while a build that never got
        // that far leaves 0 or more.
        const bool refused = CountingHeap::refuse_at == -1;
        if (refused) {
            ++failures;
            EXPECT_EQ(r, 1) << "allocation " << n;
            EXPECT_EQ(engine, nullptr);
            EXPECT_EQ(CountingHeap::live, 0) << "allocation " << n << " left blocks behind";
            continue;
        }
        // More allocations allowed than the build makes: it succeeds and ends cleanly.
        ASSERT_EQ(r, 0) << n;
        EXPECT_EQ(ZamhEndEngine(engine), 0);
        EXPECT_EQ(CountingHeap::live, 0);
        break;
    }
    ZamhSetHeapForTesting(nullptr);
    // Guards against a hollow pass. If the build did not allocate through the test heap, the loop
    // would end in its first round with no failures at all.
    EXPECT_GT(failures, 10);
}

TEST(Engine, NullEngines) {
    EXPECT_EQ(ZamhEndEngine(nullptr), 0);
    EXPECT_EQ(ZamhHalftoneEngine(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 1, 0), 8);
    EXPECT_EQ(ZamhPageEnd(nullptr), 12);
    EXPECT_EQ(ZamhEngineWorkSize(nullptr), 0);
    ZamhEngine broken{};
    // An engine of unknown kind is answered like a null one, before its other fields, all zero
    // here, are used.
    broken.kind = 5;
    EXPECT_EQ(ZamhPageEnd(&broken), 12);
    EXPECT_EQ(ZamhHalftoneEngine(&broken, nullptr, nullptr, nullptr, 0, 0, 0, 0, 1, 0), 8);
}

TEST(Noise, GoldenWordsSeedsAndBytes) {
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    ZamhNoiseState* noise = ZamhNoiseCreate(pool, &status);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(ZamhNoiseNext(noise), 0x234A0147u);
    EXPECT_EQ(ZamhNoiseNext(noise), 0x8799B659u);
    EXPECT_EQ(ZamhNoiseNext(noise), 0x595E0960u);
    ZamhNoiseReset(noise);
    // After a reset the seed equals the first word drawn above, because that word already lies
    // between kZamhSeedLow and kZamhSeedHigh and needs no stepping.
    EXPECT_EQ(ZamhNoiseSeed(noise), 0x234A0147u) << "inside the window: its own seed";
    std::uint32_t x = 0x234A0147u;
    std::vector<std::uint32_t> bytes;
    for (int i = 0; i < 4; ++i) {
        x = ZamhNoiseStep(x);
        bytes.push_back(ZamhNoiseByte(x));
    }
    EXPECT_EQ(bytes, (std::vector<std::uint32_t>{87, 214, 63, 51}));
    EXPECT_EQ(ZamhNoiseSeed(nullptr), 0u);
    EXPECT_EQ(ZamhNoiseByte(ZamhNoiseStep(0)), 255u);
    EXPECT_EQ(ZamhNoiseNext(nullptr), 0u);
    // A word outside the window is stepped into it.
    ZamhNoiseState low{{0x00000010u, 0, 0, 0}};
    const std::uint32_t seed = ZamhNoiseSeed(&low);
    EXPECT_GE(seed, kZamhSeedLow);
    EXPECT_LE(seed, kZamhSeedHigh);
    EXPECT_EQ(ZamhNoiseLevel(0xFF00, 0), 255u);
    // The result is the high byte, and the noise decides whether the low byte lifts it. For
    // 0x1280, noise 0 leaves 0x12 and noise 255 raises it to 0x13.
    EXPECT_EQ(ZamhNoiseLevel(0x1280, 0), 0x12u);
    EXPECT_EQ(ZamhNoiseLevel(0x1280, 255), 0x13u);
    EXPECT_EQ(ZamhNoiseCreate(nullptr, &status), nullptr);
    EXPECT_EQ(status, 19);
    EXPECT_EQ(ZamhNoiseCreate(pool, nullptr), nullptr);
    ZamhPoolDestroy(pool);
}

}  // namespace
