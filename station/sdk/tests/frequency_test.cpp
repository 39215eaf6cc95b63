// The reminder period of a region and whether a reminder is due since the last one.
#include "station/sdk/QRMNotificationFrequency.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
// 2026-12-19 10:00 UTC.
constexpr int64_t kNow = 1797674400;

TEST(ReminderPeriod, RegionsGiveTheirPeriods) {
    struct Row {
        int32_t region;
        int32_t days;
    };
    for (const Row& r : {Row{0, -1}, Row{1, -1}, Row{4, 60}, Row{5, 60}, Row{6, -1}, Row{8, 0}, Row{10, 1},
                         Row{11, -1}, Row{2, -1}, Row{99, -1}}) {
        EXPECT_EQ(qrmfrequency::DaysOfFrequency(qrmfrequency::FrequencyIdOfRegion(r.region)), r.days)
            << "region " << r.region;
    }
    bool known = true;
    EXPECT_EQ(qrmfrequency::FrequencyIdOfRegion(3, &known), 0);
    EXPECT_FALSE(known);
    EXPECT_EQ(qrmfrequency::DaysOfFrequency(7, &known), -1);
    EXPECT_FALSE(known);
    EXPECT_EQ(qrmfrequency::DaysOfFrequency(1), 7);
}

TEST(ReminderDue, ByPeriodAndElapsedLocalTime) {
    struct Row {
        const char* what;
        int64_t last;
        int32_t period;
        int32_t bias;
        bool due;
    };
    const Row rows[] = {
        {"never recorded, every time", 0, 0, 0, false},
        {"never recorded, daily", 0, 1, 0, false},
        {"never", kNow - 400 * kDay, -1, 0, false},
        {"every time", kNow, 0, 0, true},
        {"every time even after the clock went back", kNow + kDay, 0, 0, true},
        {"daily, 23 hours ago", kNow - 23 * kHour, 1, 0, false},
        {"daily, 25 hours ago", kNow - 25 * kHour, 1, 0, true},
        {"daily, exactly 24 hours ago", kNow - 24 * kHour, 1, 0, true},
        {"weekly, 6 days 23 hours ago but 7 calendar days", kNow - 7 * kDay + kHour, 7, 0, true},
        {"weekly, 6 calendar days ago", kNow - 6 * kDay - 9 * kHour, 7, 0, false},
        {"weekly, 7 calendar days ago", kNow - 7 * kDay, 7, 0, true},
        {"60 days, 59 calendar days ago", kNow - 59 * kDay, 60, 0, false},
        {"60 days, 60 calendar days ago", kNow - 60 * kDay, 60, 0, true},
        {"clock set back before the last time", kNow + kHour, 1, 0, false},
        // Local dates: the last reminder 6 days 14 hours ago, 2026-12-12 20:00 UTC, is on the
        // 12th in UTC (7 dates before the 19th) but on the 13th at UTC+9 (6 dates before).
        {"weekly by local dates, UTC", kNow - 6 * kDay - 14 * kHour, 7, 0, true},
        {"weekly by local dates, UTC+9", kNow - 6 * kDay - 14 * kHour, 7, -540, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(qrmfrequency::IsReminderDue(r.last, kNow, r.period, r.bias), r.due) << r.what;
    }
}

TEST(ReminderDue, ElapsedClasses) {
    EXPECT_EQ(qrmfrequency::ElapsedClass(kNow, kNow - 1, 0), -1);
    EXPECT_EQ(qrmfrequency::ElapsedClass(kNow - kDay + 1, kNow, 0), 0);
    EXPECT_EQ(qrmfrequency::ElapsedClass(kNow - kDay, kNow, 0), 1);
    EXPECT_EQ(qrmfrequency::ElapsedClass(kNow - 7 * kDay, kNow, 0), 7);
    EXPECT_EQ(qrmfrequency::ElapsedClass(kNow - 60 * kDay, kNow, 0), 60);
    EXPECT_EQ(qrmfrequency::ElapsedClass(-5 * kDay, kNow, 0), 60) << "times before 1970 take their own day";
}

}  // namespace
