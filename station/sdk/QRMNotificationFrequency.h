// How often the non-genuine-ink reminder may appear: the period of the user's region and the
// decision whether a reminder is due since the last one. The decision is plain C++ (times in
// seconds since 1970 UTC, local dates in a zone given by its bias); the frequency control
// keeps the last reminder time in the registered-printer database.
#pragma once

#include <cstdint>
#include <map>

#ifdef _WIN32
class CPrinterDBAccessor;
#endif

namespace qrmfrequency {

// The two tables: regional code -> frequency id, frequency id -> period in days.
const std::map<int32_t, int32_t>& FrequencyTable();
const std::map<int32_t, int32_t>& DaysTable();
// Regional code -> frequency id (a code not in the table: 0, never).
int32_t FrequencyIdOfRegion(int32_t regionalCode, bool* known = nullptr);
// Frequency id -> period in days: -1 never, 0 every time, 1, 7 or 60 (an unknown id: -1).
int32_t DaysOfFrequency(int32_t frequencyId, bool* known = nullptr);

// The elapsed-time class from the last reminder to now: -1 (now before the last), 0 (less than
// 24 hours), 1 (local date less than 7 days on), 7 (less than 60 days on), 60. Local times
// are UTC minus biasMinutes (Windows' sign).
int32_t ElapsedClass(int64_t lastUtc, int64_t nowUtc, int32_t biasMinutes);
// Whether a reminder is due: never without a recorded time (0) or with period -1; always with
// period 0; else when the elapsed class reaches the period.
bool IsReminderDue(int64_t lastUtc, int64_t nowUtc, int32_t periodDays, int32_t biasMinutes);

}  // namespace qrmfrequency

#ifdef _WIN32
class CNotificationFrequencyControl {
public:
    CNotificationFrequencyControl();
    virtual ~CNotificationFrequencyControl() = default;

    // Stores the database and index, reads the last reminder time and the user's region.
    int Initialize(CPrinterDBAccessor* accessor, int dbIndex);
    // True when a reminder is due now (the current clock's wall time and time zone).
    bool CalcPeriodOfDay();
    // Writes the time to the database for the printer (failures are logged only).
    int WriteNotificationTime(int64_t time);

    int64_t tmLastNotificationTime = 0;  // seconds since 1970 UTC; 0 = none recorded
    int32_t m_nGeoId = 0;
    int32_t m_nRegionalCode = 0;
    int32_t m_nPeriodDays = -1;
    std::map<int32_t, int32_t> m_mapNotificationFrequency;
    std::map<int32_t, int32_t> m_mapNotificationFrequencyDays;
    CPrinterDBAccessor* m_pPrinterDBAccessor = nullptr;
    int m_nDBIndex = -1;
};
#endif
