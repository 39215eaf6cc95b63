// Rows of a model-dependent dialog: absent rows give up their space, growing rows push later ones.
#include <gtest/gtest.h>

#include <vector>

#include "driver/ui/sheets/GroupLayout.h"

namespace kv::driverui {
namespace {

// Each case lists its rows as top, present and growth. Shifts turns them into LayoutRow records,
// runs ComputeLayout over them and hands back the vertical shifts that the tests compare.
struct RowIn {
    std::int32_t top;
    bool present;
    std::int32_t growth;
};

// The result holds one shiftY per input row, in input order. Pass out as well to check top and
// present, which ComputeLayout rewrites in place.
std::vector<std::int32_t> Shifts(const std::vector<RowIn>& in, std::vector<LayoutRow>* out = nullptr) {
    std::vector<LayoutRow> rows;
    std::uint16_t id = 100;
    for (const RowIn& r : in) {
        LayoutRow row;
        row.id = id++;
        row.top = r.top;
        row.present = r.present ? 1 : 0;
        row.growth = r.growth;
        rows.push_back(row);
    }
    ComputeLayout(rows.data(), rows.size());
    std::vector<std::int32_t> shifts;
    for (const LayoutRow& r : rows) shifts.push_back(r.shiftY);
    if (out) *out = rows;
    return shifts;
}

TEST(GroupLayout, AbsentRowsGiveUpTheirSpaceAndGrowthPushesLaterRows) {
    struct Case {
        const char* what;
        std::vector<RowIn> rows;
        std::vector<std::int32_t> shifts;
    };
    // In the growth and absent row case, the row at 70 loses the 20 units of the absent row and
    // gains 4 and 3 from the growing rows above it: 4 - 20 + 3 = -13. The absent row's own growth
    // of 7 counts for nothing.
    const Case cases[] = {
        {"all present", {{10, true, 0}, {30, true, 0}, {50, true, 0}}, {0, 0, 0}},
        {"second absent", {{10, true, 0}, {30, false, 0}, {50, true, 0}, {70, true, 0}}, {0, -20, -20, -20}},
        {"two absent in a row", {{10, true, 0}, {30, false, 0}, {50, false, 0}, {70, true, 0}}, {0, -20, -40, -40}},
        {"first grows", {{10, true, 5}, {30, true, 0}, {50, true, 0}}, {0, 5, 5}},
        {"growth and an absent row", {{10, true, 4}, {30, false, 7}, {50, true, 3}, {70, true, 0}}, {0, -20, -16, -13}},
        {"last absent", {{10, true, 0}, {30, true, 0}, {50, false, 0}}, {0, 0, -20}},
    };
    for (const Case& c : cases) EXPECT_EQ(Shifts(c.rows), c.shifts) << c.what;
}

TEST(GroupLayout, RowsWithoutAControlBecomeAbsentAtTheLastValidTop) {
    std::vector<LayoutRow> rows;
    // A top of -1 means no control was found, even with present set. The third row takes top 10,
    // so the row at 40 moves up by 40 - 10 = 30.
    EXPECT_EQ(Shifts({{-1, true, 0}, {10, true, 0}, {-1, true, 0}, {40, true, 0}}, &rows), (std::vector<std::int32_t>{0, 0, 0, -30}));
    EXPECT_EQ(rows[0].top, 10) << "a row before the first valid top takes that top";
    EXPECT_EQ(rows[2].present, 0);
    EXPECT_EQ(rows[2].top, 10);
    EXPECT_EQ(rows[3].shiftY, -30) << "the missing row's space is removed";

    std::vector<LayoutRow> none(2);
    none[0].top = none[1].top = -1;
    ComputeLayout(none.data(), none.size());
    EXPECT_EQ(none[0].shiftY, 0) << "no valid top: nothing moves";
    MarkLayoutRowAbsent(rows[1].id, rows.data(), rows.size());
    EXPECT_EQ(rows[1].present, 0);
}

}  // namespace
}  // namespace kv::driverui
