// Pembury as the band output binds it: by ordinal, with the Thornbury module handle.
#include <gtest/gtest.h>
#include <windows.h>

#include "driver/gd/halftone/pembury.h"
#include "driver/gd/halftone/tests/zamh_test_support.h"
#include "layers/driverinstall/module_names.h"

namespace {

// Loads the module on the first call and keeps the handle for the whole run. It is never freed, so
// addresses taken from it stay valid across tests. A failed load is remembered as null too, which
// the first test asserts on.
HMODULE Pembury() {
    static HMODULE module = LoadLibraryW(kv::layers::modules::kPembury);
    return module;
}

// MAKEINTRESOURCEA puts the number where a name pointer would go, and GetProcAddress then looks up
// by ordinal. Nothing checks F against the export: a wrong pairing of ordinal and type compiles
// and fails only when called.
template <typename F>
F ByOrdinal(int ordinal) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Pembury(), MAKEINTRESOURCEA(ordinal))));
}

TEST(PemburyModule, OrdinalsAndAliases) {
    ASSERT_NE(Pembury(), nullptr);
    // The order is the ordinal table: names[i] must sit at ordinal i + 1. The other tests bind by
    // these numbers, for example 1 for ZamhInit and 7 for HalftoneOutColorNum.
    const char* names[7] = {"ZamhInit", "ZamhEnd", "Halftone", "HalftonePageEnd", "ZamhWorkSize", "HalftoneOutColorOrder",
                            "HalftoneOutColorNum"};
    // Second ordinals of the same functions, in the order of names. ZamhInit answers at 1 and 9,
    // HalftonePageEnd at 4 and 14.
    const int alias_ordinal[7] = {9, 8, 11, 14, 10, 13, 12};
    for (int i = 0; i < 7; ++i) {
        // One address is reached in four ways: first ordinal, plain name, name with the A_ prefix,
        // and alias ordinal. Comparing addresses shows that they are one function rather than
        // copies.
        FARPROC by_ordinal = GetProcAddress(Pembury(), MAKEINTRESOURCEA(i + 1));
        ASSERT_NE(by_ordinal, nullptr) << i + 1;
        EXPECT_EQ(by_ordinal, GetProcAddress(Pembury(), names[i])) << names[i];
        EXPECT_EQ(by_ordinal, GetProcAddress(Pembury(), (std::string("A_") + names[i]).c_str())) << names[i];
        EXPECT_EQ(by_ordinal, GetProcAddress(Pembury(), MAKEINTRESOURCEA(alias_ordinal[i]))) << names[i];
    }
    EXPECT_EQ(GetProcAddress(Pembury(), "SetCMYKDuty"), nullptr);
}

TEST(PemburyModule, ColourOrderAndPlaneCounts) {
    auto num = ByOrdinal<HalftoneOutColorNumFn>(7);
    auto order = ByOrdinal<HalftoneOutColorOrderFn>(6);
    ASSERT_NE(num, nullptr);
    // Indexed by ink set, 0 to 28. Set 29 is the first one past the table and gives 0 planes
    // instead of an error code.
    const int counts[29] = {1, 4, 3, 6, 7, 4, 7, 7, 6, 8, 8, 6, 7, 6, 8, 8, 10, 7, 5, 8, 9, 9, 5, 1, 5, 7, 5, 8, 7};
    for (int s = 0; s < 29; ++s) EXPECT_EQ(num(s), counts[s]) << s;
    EXPECT_EQ(num(29), 0);
    InitBlock matte({3, 23, 1440, 720, 6, 2, 9});
    std::uint8_t keys[16] = {};
    // The return value is the number of codes written, eight for ink set 9. The third argument is
    // the interface version: 1 is accepted and 2 gives -1.
    ASSERT_EQ(order(keys, 16, 1, &matte.param), 8);
    EXPECT_EQ(keys[3], 12) << "free plane from Thornbury's parameter row";
    EXPECT_EQ(order(keys, 16, 2, &matte.param), -1);
}

TEST(PemburyModule, EnginesOfThePrintModes) {
    auto init = ByOrdinal<ZamhInitFn>(1);
    auto end = ByOrdinal<ZamhEndFn>(2);
    auto halftone = ByOrdinal<HalftoneFn>(3);
    auto page_end = ByOrdinal<HalftonePageEndFn>(4);
    auto work_size = ByOrdinal<ZamhWorkSizeFn>(5);
    // Null engines are answered without a crash but not alike: ending is a success, the band and
    // page calls give their own error codes, and the work size is 0.
    EXPECT_EQ(end(nullptr), 0);
    EXPECT_EQ(halftone(nullptr, nullptr, nullptr, 0, 0, 0, 0, 1, 0, 0, 0), 8);
    EXPECT_EQ(page_end(nullptr), 12);
    EXPECT_EQ(work_size(nullptr), 0);
    InitBlock b({3, 18, 720, 360, 6, 2, 9});
    ZamhEngine* engine = nullptr;
    EXPECT_EQ(init(nullptr, 1, &b.param), 4);
    EXPECT_EQ(init(&engine, 2, &b.param), 5);
    EXPECT_EQ(init(&engine, 1, nullptr), 6);
    InitBlock no_row({3, 5, 720, 360, 6, 2, 9});
    EXPECT_EQ(init(&engine, 1, &no_row.param), 18) << "the parameter table of Thornbury is read";
    // Every print mode: an engine when the module carries its road, else 19.
    int built = 0;
    for (const PrintMode& m : KV470Modes()) {
        InitBlock mode(m);
        const std::int32_t r = init(&engine, 1, &mode.param);
#ifdef KV_PEMBURY_STANDARD_ROAD
        const bool std_road = true;
#else
        const bool std_road = false;
#endif
#ifdef KV_PEMBURY_METHOD7_ROAD
        const bool mode7_road = true;
#else
        const bool mode7_road = false;
#endif
        // The document alone picks the road: 7 needs the method-7 road, any other the standard
        // one. The build switches above tell which of them the module carries.
        const bool road = m.document == 7 ? mode7_road : std_road;
        const std::string what = "method " + std::to_string(m.method) + " media " + std::to_string(m.media) + " " +
                                 std::to_string(m.h) + "x" + std::to_string(m.v) + " document " +
                                 std::to_string(m.document) + " bits " + std::to_string(m.bits) + " ink set " +
                                 std::to_string(m.ink_set);
        if (road) {
            EXPECT_EQ(r, 0) << what;
            // EXPECT does not leave the loop, so a mode that failed to build is skipped here
            // before its engine is used.
            if (r != 0) continue;
            ++built;
            EXPECT_GT(work_size(engine), static_cast<std::int64_t>(sizeof(ZamhPool))) << what;
            EXPECT_EQ(page_end(engine), 0) << what;
            EXPECT_EQ(end(engine), 0) << what;
        } else {
            EXPECT_EQ(r, 19) << what;
            EXPECT_EQ(engine, nullptr) << what;
        }
    }
    (void)built;
}

TEST(PemburyModule, DotSetCorrectionReadsTheAuthoredTables) {
    // Option 514 with a value per plane and dot size: the dot-set table (991) and the
    // level-curve tables of the rows (610, 611) are read by the engine builders.
    auto init = ByOrdinal<ZamhInitFn>(1);
    auto end = ByOrdinal<ZamhEndFn>(2);
    std::uint8_t corrections[3 + 24] = {0, 25, 0};
    // The 24 values run from 110 to 156, all different, and fit a byte.
    for (int i = 0; i < 24; ++i) corrections[3 + i] = static_cast<std::uint8_t>(110 + 2 * i);
    ZamhOptionList options{1, {{kZamhOptionDotCorrections, corrections}}};
    for (std::uint32_t media : {18u, 23u}) {
        for (std::uint32_t document : {6u, 7u}) {
            for (std::uint32_t bits : {1u, 2u}) {
                // Eight builds in all: two media, two documents and two bit forms. The ink set
                // follows the document, 9 for document 7 and 3 for document 6.
                InitBlock b({1, media, 1440, 720, document, bits, document == 7 ? 9u : 3u});
                b.plane.options = &options;
                ZamhEngine* engine = nullptr;
                const std::int32_t r = init(&engine, 1, &b.param);
#if defined(KV_PEMBURY_STANDARD_ROAD) && defined(KV_PEMBURY_METHOD7_ROAD)
                EXPECT_EQ(r, 0) << "media " << media << " document " << document << " bits " << bits;
                if (r == 0) {
                    EXPECT_EQ(end(engine), 0);
                }
#else
                (void)end;
                // With one road or none built in, the result depends on the document, so both
                // outcomes are accepted and only a built engine is ended.
                EXPECT_TRUE(r == 0 || r == 19) << r;
                if (r == 0) end(engine);
#endif
            }
        }
    }
}

}  // namespace
