// The decision rules of the cartridge warnings: the nation tables, the timing of a repeated
// warning and the plan of a check, as tables of cases.
#include "driver/statusmonitor/alerts/CsicWarnRules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CsicNationTables, BothTablesListTheSameUniqueNationsAndEndWithTheOtherRow) {
    const size_t rows = CsicWrTypeRowCount();
    ASSERT_GT(rows, 1u);
    for (const auto* table : {g_dwCsicWrTypeGrp, g_dwCsicWrTypeGrp2}) {
        std::set<int32_t> nations;
        for (size_t i = 0; i + 1 < rows; ++i) {
            EXPECT_NE(table[i][CSICWRIDX_NATION], -1) << "row " << i;
            nations.insert(table[i][CSICWRIDX_NATION]);
        }
        EXPECT_EQ(nations.size(), 170u);
        const int32_t* last = table[rows - 1];
        EXPECT_EQ(last[CSICWRIDX_NATION], -1);
        EXPECT_EQ(last[CSICWRIDX_DISP], 0);
        EXPECT_EQ(last[CSICWRIDX_TIME], 0);
        EXPECT_EQ(last[CSICWRIDX_HELP], 0);
    }
    for (size_t i = 0; i < rows; ++i) EXPECT_EQ(g_dwCsicWrTypeGrp[i][0], g_dwCsicWrTypeGrp2[i][0]) << "row " << i;
}

struct NationCase {
    int32_t nation;
    CsicWrType first, second;
};

const NationCase kNations[] = {
    {39, {1, 0, 0}, {1, 0, 0}},         {244, {1, 0, 0}, {1, 0, 0}},        {166, {2, 1, 0}, {2, 1, 0}},
    {110, {0, 0, 1}, {5, 4, 1}},        {19618, {0, 0, 1}, {5, 4, 1}},      {209, {0, 0, 1}, {5, 4, 1}},
    {134, {1, 2, 1}, {1, 2, 1}},        {45, {3, 0, 1}, {3, 0, 1}},         {237, {1, 3, 1}, {1, 3, 1}},
    {113, {1, 1, 1}, {2, 3, 1}},        {7299303, {1, 1, 1}, {2, 3, 1}},    {122, {1, 0, 1}, {1, 0, 1}},
    {999, {0, 0, 0}, {0, 0, 0}},        {-1, {-1, -1, 0}, {-1, -1, 0}},     {0, {0, 0, 0}, {0, 0, 0}},
};

TEST(CsicNationTables, LookupGivesTheRowOfTheNation) {
    for (const NationCase& c : kNations) {
        for (bool second : {false, true}) {
            const CsicWrType want = second ? c.second : c.first;
            const CsicWrType got = CsicLookupWrType(c.nation, second);
            EXPECT_EQ(got.dispType, want.dispType) << c.nation << " table " << (second ? 2 : 1);
            EXPECT_EQ(got.timingType, want.timingType) << c.nation << " table " << (second ? 2 : 1);
            EXPECT_EQ(got.helpFlag, want.helpFlag) << c.nation << " table " << (second ? 2 : 1);
        }
    }
}

TEST(CsicWarnTiming, DayOfYearCountsNoLeapDays) {
    const struct { int32_t month, day, want; } cases[] = {
        {1, 1, 1}, {2, 28, 59}, {3, 1, 60}, {12, 31, 365}, {12, 28, 362}, {0, 5, 5}, {13, 5, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(CsicDayOfYear(c.month, c.day), c.want) << c.month << "/" << c.day;
}

StmDate D(int y, int m, int d) { return StmDate{static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)}; }

struct TimingCase {
    const char* what;
    int32_t type;
    StmDate today;
    bool hasLast;
    StmDate last;
    int32_t rc;
    bool due;
};

constexpr uint32_t kAll = 0x3F;

const TimingCase kTimings[] = {
    {"week: 6 days", 1, D(2013, 4, 9), true, D(2013, 4, 3), 0x40, false},
    {"week: 7 days", 1, D(2013, 4, 10), true, D(2013, 4, 3), 0x40, true},
    {"week: across the month, 6 days", 1, D(2013, 5, 2), true, D(2013, 4, 26), 0x40, false},
    {"week: across the month, 7 days", 1, D(2013, 5, 3), true, D(2013, 4, 26), 0x40, true},
    {"week: 28 December to 4 January", 1, D(2014, 1, 4), true, D(2013, 12, 28), 0x40, true},
    {"week: 29 December to 4 January", 1, D(2014, 1, 4), true, D(2013, 12, 29), 0x40, false},
    {"week: same month of an earlier year", 1, D(2014, 4, 5), true, D(2013, 4, 3), 0x40, true},
    {"week: a later date of this year", 1, D(2013, 4, 3), true, D(2013, 6, 1), 0x40, false},
    {"week: a date of a later year", 1, D(2013, 4, 20), true, D(2014, 4, 19), 0x40, true},
    {"week: none stored", 1, D(2013, 4, 9), false, D(0, 0, 0), 0x40, true},
    {"day: the same date", 2, D(2013, 4, 9), true, D(2013, 4, 9), 0x40, false},
    {"day: the next day", 2, D(2013, 4, 10), true, D(2013, 4, 9), 0x40, true},
    {"day: the next month", 2, D(2013, 5, 1), true, D(2013, 4, 30), 0x40, true},
    {"day: the next year", 2, D(2014, 1, 1), true, D(2013, 12, 31), 0x40, true},
    {"day: none stored", 2, D(2013, 4, 9), false, D(0, 0, 0), 0x40, true},
    {"always", 3, D(2013, 4, 9), true, D(2013, 4, 9), 0x40, true},
    {"two months: 59 days", 4, D(2013, 3, 1), true, D(2013, 1, 1), 0x40, false},
    {"two months: 60 days", 4, D(2013, 3, 2), true, D(2013, 1, 1), 0x40, true},
    {"two months: 59 days across the year", 4, D(2014, 1, 28), true, D(2013, 11, 30), 0x40, false},
    {"two months: 60 days across the year", 4, D(2014, 1, 29), true, D(2013, 11, 30), 0x40, true},
    {"two months: none stored", 4, D(2013, 4, 9), false, D(0, 0, 0), 0x40, true},
    {"other: RC 0", 0, D(2013, 4, 9), true, D(2013, 4, 9), 0, true},
    {"other: RC within the colours", 0, D(2013, 4, 9), true, D(2013, 4, 9), 0x02, true},
    {"other: RC outside the colours", 0, D(2013, 4, 9), false, D(0, 0, 0), 0x40, false},
    {"other: RC unknown", -1, D(2013, 4, 9), false, D(0, 0, 0), -1, false},
};

TEST(CsicWarnTiming, RepeatedWarningIsDueByItsType) {
    for (const TimingCase& c : kTimings)
        EXPECT_EQ(CsicCheckWrTiming(c.type, c.rc, kAll, c.today, c.hasLast ? &c.last : nullptr), c.due) << c.what;
}

struct PlanCase {
    const char* what;
    bool timed;
    int32_t nation;
    int32_t timingType;
    int32_t rc, logo, modelYear;
    bool hasLast;
    CsicResultSource source;
    uint32_t rcMask;
    int32_t mode;
    bool nationPath;
};

const PlanCase kPlans[] = {
    {"untimed, logo flags: tested within RC", false, 110, 0, 0x06, 0x01, 10, false, CsicResultSource::LogoFlagTest, 0x06, 0, false},
    {"untimed, RC 0 means every colour", false, -1, -1, 0, 0x01, 10, false, CsicResultSource::LogoFlagTest, kAll, 0, false},
    {"untimed, RC beyond the colours is masked", false, -1, -1, 0x46, 0x01, 10, false, CsicResultSource::LogoFlagTest, 0x06, 0, false},
    {"untimed, no logo flags, older model", false, -1, -1, 0x06, -1, 10, false, CsicResultSource::FormatII, 0, 1, false},
    {"untimed, no logo flags, model year 12", false, -1, -1, 0x06, -1, 12, false, CsicResultSource::AllClear, 0, 0, false},
    {"untimed, no status", false, -1, -1, -1, -1, 10, false, CsicResultSource::End, 0, 0, false},
    {"timed nation, RC 0 is due at once", true, 244, 0, 0, 0x01, 10, true, CsicResultSource::StatusLogo, 0, 0, true},
    {"timed nation, RC colours due at once", true, 110, 0, 0x02, -1, 10, true, CsicResultSource::FormatII, 0, 0, true},
    {"timed nation, model year 12", true, 110, 0, 0x02, -1, 12, true, CsicResultSource::AllClear, 0, 0, true},
    {"timed nation, RC outside, timing 0: not due", true, 110, 0, 0x40, 0x01, 10, true, CsicResultSource::End, 0, 0, false},
    {"timed nation, RC outside, timing always", true, 151, 3, 0x40, 0x01, 10, true, CsicResultSource::StatusLogo, 0, 0, true},
    {"timed nation, no status, nothing stored", true, 11, 1, -1, -1, 10, false, CsicResultSource::FormatII, 0, 0, true},
    {"timed, unknown nation, no status", true, -1, -1, -1, -1, 10, false, CsicResultSource::End, 0, 0, false},
    {"timed, unknown nation, RC colours: every colour", true, -1, -1, 0x02, 0x01, 10, false, CsicResultSource::LogoFlagTest, kAll, 0, false},
    {"timed, unknown nation, RC outside kept", true, -1, -1, 0x40, 0x01, 10, false, CsicResultSource::LogoFlagTest, 0, 0, false},
};

TEST(CsicCheckPlan, SourceOfTheResultsFollowsNationTimingAndStatus) {
    for (const PlanCase& c : kPlans) {
        CsicCheckInputs in;
        in.timed = c.timed;
        in.nation = c.nation;
        in.wrType.timingType = c.timingType;
        in.rc = c.rc;
        in.logoFlags = c.logo;
        in.allColor = kAll;
        in.modelYear = c.modelYear;
        in.today = D(2013, 4, 9);
        in.hasLast = c.hasLast;
        in.last = D(2013, 4, 9);
        const CsicCheckPlan plan = CsicPlanCheck(in);
        EXPECT_EQ(static_cast<int>(plan.source), static_cast<int>(c.source)) << c.what;
        if (c.source == CsicResultSource::LogoFlagTest) {
            EXPECT_EQ(plan.rcMask, c.rcMask) << c.what;
        }
        if (c.source == CsicResultSource::FormatII) {
            EXPECT_EQ(plan.formatIIMode, c.mode) << c.what;
        }
        if (c.source != CsicResultSource::End) {
            EXPECT_EQ(plan.nationPath, c.nationPath) << c.what;
        }
    }
}

TEST(CsicCheckPlan, OnlyTheModelsInksAreLookedAt) {
    int32_t results[20] = {};
    results[6] = 1;
    const struct { int32_t inks; bool flagged; } cases[] = {{6, false}, {7, true}, {20, true}, {25, true}, {0, false}, {-3, false}};
    for (const auto& c : cases) EXPECT_EQ(CsicAnyFlagged(results, c.inks), c.flagged) << c.inks;
    results[6] = 2;  // only 1 marks a cartridge
    EXPECT_FALSE(CsicAnyFlagged(results, 20));
    EXPECT_FALSE(CsicAnyFlagged(nullptr, 20));
}

}  // namespace
