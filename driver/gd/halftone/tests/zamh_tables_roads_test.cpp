// The authored tables that the engine roads read on their own: the method-7 ink tables, the
// 511-level curve table, and the dot-set and level-curve tables of the dot-set step.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"
#include "driver/gd/halftone/tests/zamh_test_support.h"

namespace {

class RoadTables : public ::testing::Test {
protected:
    void SetUp() override {
        std::int32_t status = 0;
        pool_ = ZamhPoolCreate(&status);
        access_ = ZamhOpenTables(pool_, &ThornburyTables(), &status);
        ASSERT_NE(access_, nullptr);
    }
    // The access was opened from the pool, so it is closed first. Curves made in a test are not
    // freed there; they go with the pool.
    void TearDown() override {
        ZamhCloseTables(access_);
        ZamhPoolDestroy(pool_);
    }
    ZamhPool* pool_ = nullptr;
    ZamhTableAccess* access_ = nullptr;
};

TEST_F(RoadTables, InkTablesOfBothVersions) {
    for (auto [table, version, limit] : {std::tuple<int, int, int>{430, 5000, 500}, {431, 5100, 480}}) {
        std::int32_t status = 0;
        std::size_t size = 0;
        const std::uint8_t* file = ZamhLoadTable(access_, table, &status, &size);
        ASSERT_NE(file, nullptr) << table;
        ASSERT_GE(size, 20u);
        EXPECT_EQ(std::memcmp(file + 16, version == 5000 ? "5000" : "5100", 4), 0);
        auto context = std::make_unique<ZamhMode7Context>();
        std::memset(context.get(), 0, sizeof(ZamhMode7Context));
        // The parser fills the ink table and also the context around it: ink_limit and full_scale,
        // checked below, lie outside ink.
        EXPECT_EQ(ZamhParseInkTable(&context->ink, context.get(), file, size, version), 0) << table;
        // Must follow the parse, which reads file, and must come before the next round, whose load
        // would be refused while this table is held.
        ZamhFreeTable(access_);
        EXPECT_EQ(context->ink.channels, 8);
        EXPECT_EQ(context->ink.levels, 256);
        EXPECT_EQ(context->ink_limit, limit);
        EXPECT_EQ(context->full_scale, 65280);
        // Values are stored by gray level with 8 channels each, so the index is gray * 8 +
        // channel. Black is channel 5, and 255 * 256 = 65280 equals full_scale.
        EXPECT_EQ(context->ink.values[0 * 8 + 5], 255 * 256) << "black at gray 0";
        EXPECT_EQ(context->ink.values[255 * 8 + 5], 0);
    }
}

TEST_F(RoadTables, CurveTableOf511Levels) {
    ZamhPlaneList planes{};
    ASSERT_EQ(ZamhInkSetInfo(&planes, 9, 12, false), 0);
    std::int32_t status = 0;
    auto* curves = ZamhPoolNew<ZamhCurveTable>(pool_, &status);
    EXPECT_EQ(ZamhReadInkTable(curves, 213, &planes, 2, pool_, access_), 0);
    EXPECT_EQ(curves->table_count, 2);
    // Index 510 is the last of the 511 rows, so this also shows that the widening reached the end.
    EXPECT_EQ(curves->tables[0].rows[510][2], 3280) << "the last of 256 levels widened to 511";
}

TEST_F(RoadTables, DotSetStepChangesThePlaneCurves) {
    struct Case {
        int smb, ink_id, free_code;
        const char* ink_set_text;
        const char* micro;
    };
    for (const Case& c : {Case{210, 610, 0, "0PK", "GL"}, Case{212, 611, 12, "12MK", "MT"}}) {
        // The dot-set step alters the curves in place, so each round loads a fresh set.
        for (int bits : {1, 2}) {
            ZamhPlaneList planes{};
            ASSERT_EQ(ZamhInkSetInfo(&planes, 9, c.free_code, false), 0);
            std::int32_t status = 0;
            ZamhCurveTable* curves = ZamhLoadCurveTable(c.smb, &planes, bits, pool_, access_, &status);
            ASSERT_NE(curves, nullptr) << status;
            std::uint8_t corrections[3 + 24] = {0, 25, 0};
            // 24 different values, from 96 up to 96 + 3 * 23 = 165, follow the three leading
            // bytes.
            for (int i = 0; i < 24; ++i) corrections[3 + i] = static_cast<std::uint8_t>(96 + 3 * i);
            // The request only points to the corrections and the planes, so both must live until
            // the call returns.
            const ZamhDotSetRequest request{c.ink_id, corrections, nullptr, c.ink_set_text, c.micro, &planes, 9, bits};
            ASSERT_EQ(ZamhApplyDotSet(curves, &request, pool_, access_, 256), 0) << c.smb << " bits " << bits;
            int changed = 0;
            for (int p = 0; p < curves->plane_count; ++p)
                for (int i = 0; i < 256; ++i) changed += curves->planes[p].curve[i] != i * 256;
            EXPECT_GT(changed, 100) << c.smb << " bits " << bits << ": the corrections reached the curves";
        }
    }
}

}  // namespace
