// The frequency control on the emulated platform: region from the user's geographical id,
// local time from the clock's fixed zone, and the clock set back.
#include "layers/platformemu/platformemu_control.h"
#include "common/ZULStationUtil.h"
#include "station/sdk/QRMNotificationFrequency.h"

#include <gtest/gtest.h>

namespace {

FILETIME FromUnix(int64_t seconds)
{
    const uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600ll) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

TEST(FrequencyControl, RegionAndLocalTimeComeFromThePlatform) {
    // Find a nation whose regional code has the daily period (10).
    GEOID daily = GEOID_NOT_AVAILABLE;
    for (GEOID id = 1; id < 400 && daily == GEOID_NOT_AVAILABLE; ++id) {
        if (ZULGetLocalSubsidiary(id) == 10) daily = id;
    }
    ASSERT_NE(daily, GEOID_NOT_AVAILABLE) << "a nation of the daily region";
    ASSERT_EQ(KvPeSetUserGeoId(daily), KVPE_OK);
    ASSERT_EQ(KvPeClockStep(1000000), KVPE_OK);
    ASSERT_EQ(KvPeClockSetTimeZone(-540), KVPE_OK);
    const int64_t now = 1797674400;  // 2026-12-19 10:00 UTC
    FILETIME wall = FromUnix(now);
    ASSERT_EQ(KvPeClockSetWallTime(&wall), KVPE_OK);

    CNotificationFrequencyControl control;
    control.Initialize(nullptr, -1);  // no database: the time starts at 0
    EXPECT_EQ(control.m_nGeoId, daily);
    EXPECT_EQ(control.m_nRegionalCode, 10);
    EXPECT_EQ(control.m_nPeriodDays, 1);
    EXPECT_FALSE(control.CalcPeriodOfDay()) << "no reminder recorded yet";
    control.tmLastNotificationTime = now - 23 * 3600;
    EXPECT_FALSE(control.CalcPeriodOfDay());
    ASSERT_EQ(KvPeClockAdvance(2 * 3600 * 1000), 0);
    EXPECT_TRUE(control.CalcPeriodOfDay()) << "25 hours on";
    wall = FromUnix(now - 48 * 3600);
    ASSERT_EQ(KvPeClockSetWallTime(&wall), KVPE_OK);
    EXPECT_FALSE(control.CalcPeriodOfDay()) << "clock set back before the last reminder";

    KvPeSetUserGeoId(GEOID_NOT_AVAILABLE);
    KvPeClockReal();
}

}  // namespace
