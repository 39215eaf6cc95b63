/*
 * Turns a region into a reminder period and decides from two times whether that period has passed.
 * A regional code goes through two tables, first to a frequency id and then to days: code 4 gives
 * id 4 and 60 days, code 8 gives id 3 and 0 days. IsReminderDue compares the period with the class
 * from ElapsedClass. Nothing is stored beyond the constant tables.
 */
#include "station/sdk/QRMNotificationFrequency.h"

#include "common/ZULLog.h"

namespace qrmfrequency {

const std::map<int32_t, int32_t>& FrequencyTable()
{
    static const std::map<int32_t, int32_t> table = {{0, 0}, {1, 0}, {4, 4}, {5, 4}, {6, 0}, {8, 3}, {10, 2}, {11, 0}};
    return table;
}
const std::map<int32_t, int32_t>& DaysTable()
{
    static const std::map<int32_t, int32_t> table = {{0, -1}, {1, 7}, {2, 1}, {3, 0}, {4, 60}};
    return table;
}

namespace {
// Days since 1970 of a local time (floor division, also before 1970).
int64_t LocalDay(int64_t localSeconds)
{
    return localSeconds >= 0 ? localSeconds / 86400 : -((-localSeconds + 86399) / 86400);
}
}  // namespace

int32_t FrequencyIdOfRegion(int32_t regionalCode, bool* known)
{
    const auto found = FrequencyTable().find(regionalCode);
    if (known) *known = found != FrequencyTable().end();
    return found == FrequencyTable().end() ? 0 : found->second;
}

int32_t DaysOfFrequency(int32_t frequencyId, bool* known)
{
    const auto found = DaysTable().find(frequencyId);
    if (known) *known = found != DaysTable().end();
    return found == DaysTable().end() ? -1 : found->second;
}

int32_t ElapsedClass(int64_t lastUtc, int64_t nowUtc, int32_t biasMinutes)
{
    if (nowUtc < lastUtc) return -1;
    const int64_t lastLocal = lastUtc - static_cast<int64_t>(biasMinutes) * 60;
    const int64_t nowLocal = nowUtc - static_cast<int64_t>(biasMinutes) * 60;
    // Dates count only after a full 24 hours; from then on the local date decides: 20:00 on day 0
    // to 08:00 on day 7 is class 7 after 6.5 days.
    if (nowLocal - lastLocal < 86400) return 0;
    const int64_t days = LocalDay(nowLocal) - LocalDay(lastLocal);
    if (days < 7) return 1;
    if (days < 60) return 7;
    return 60;
}

bool IsReminderDue(int64_t lastUtc, int64_t nowUtc, int32_t periodDays, int32_t biasMinutes)
{
    // A missing time is tested before period 0, so without a record even "every time" gives false.
    if (lastUtc == 0 || periodDays == -1) return false;
    if (periodDays == 0) return true;
    const int32_t c = ElapsedClass(lastUtc, nowUtc, biasMinutes);
    ZUL_LOG(3, "in_tmBaseTime = %lld in_tmCompareTime = %lld Rerurn %d", static_cast<long long>(lastUtc),
            static_cast<long long>(nowUtc), c);
    return c >= periodDays;
}

}  // namespace qrmfrequency
