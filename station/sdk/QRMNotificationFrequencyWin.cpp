// The frequency control's Windows side: the database, the user's region, the clock.
#include "station/sdk/QRMNotificationFrequency.h"

#include "platform/clock.h"
#include "platform/system_state.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULStationUtil.h"

CNotificationFrequencyControl::CNotificationFrequencyControl()
    : m_mapNotificationFrequency(qrmfrequency::FrequencyTable()),
      m_mapNotificationFrequencyDays(qrmfrequency::DaysTable())
{
}

// Works out the period once and keeps it for CalcPeriodOfDay, which reads only the stored values.
// Until this has run the period is -1 and the time 0, so no reminder is due. The result is 0 also
// when the database gave nothing.
int CNotificationFrequencyControl::Initialize(CPrinterDBAccessor* accessor, int dbIndex)
{
    m_pPrinterDBAccessor = accessor;
    m_nDBIndex = dbIndex;
    int64_t last = 0;
    if (m_pPrinterDBAccessor == nullptr || !m_pPrinterDBAccessor->GetLastNotificationTimeAt(m_nDBIndex, last)) {
        ZUL_LOG(1, "Error. m_pPrinterDBAccessor->GetLastNotificationTimeAt() m_nDBIndex[%d]", m_nDBIndex);
        // IsReminderDue answers false for 0 whatever the period is, so a failed read suppresses
        // the reminder.
        last = 0;
    }
    tmLastNotificationTime = last;
    m_nGeoId = kv::platform::UserGeoId(GEOCLASS_NATION);
    m_nRegionalCode = ZULGetLocalSubsidiary(m_nGeoId);
    ZUL_LOG(3, "tmLastNotificationTime = %lld GEOID = 0x%04x", static_cast<long long>(tmLastNotificationTime),
            static_cast<unsigned>(m_nGeoId));
    // Id 0 stands unless the region is in the table; the days table maps it to -1, never.
    int32_t frequency = 0;
    const auto found = m_mapNotificationFrequency.find(m_nRegionalCode);
    if (found != m_mapNotificationFrequency.end()) {
        frequency = found->second;
    } else {
        ZULLogCheckThrowValue(__FILE__, __LINE__, "m_mapNotificationFrequency.end() != itFound", ZULERROR_PARAMETER,
                              m_nRegionalCode);
        ZUL_LOG(1, "catch error...(%d)", ZULERROR_PARAMETER);
    }
    const auto days = m_mapNotificationFrequencyDays.find(frequency);
    if (days != m_mapNotificationFrequencyDays.end()) {
        m_nPeriodDays = days->second;
    } else {
        ZULLogCheckThrowValue(__FILE__, __LINE__, "m_mapNotificationFrequencyDays.end() != itFoundDays",
                              ZULERROR_PARAMETER, frequency);
        ZUL_LOG(1, "catch error...(%d)", ZULERROR_PARAMETER);
        m_nPeriodDays = -1;
    }
    return 0;
}

bool CNotificationFrequencyControl::CalcPeriodOfDay()
{
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = kv::platform::CurrentClock().TimeZone(&zone);
    // Windows defines UTC = local time + bias, in minutes. With Bias -60 and DaylightBias -60 in
    // summer the sum is -120, so local time is UTC plus 7200 seconds. An unknown zone kind keeps
    // the plain Bias. The present bias is applied to both times, also when a clock change lies
    // between them.
    LONG bias = zone.Bias;
    if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    return qrmfrequency::IsReminderDue(tmLastNotificationTime, kv::platform::UnixTimeNow(), m_nPeriodDays, bias);
}

// Only the database gets the new time; tmLastNotificationTime keeps its value. The result is 0
// also after a failed write, so a caller learns of it only from the log.
int CNotificationFrequencyControl::WriteNotificationTime(int64_t time)
{
    if (m_pPrinterDBAccessor == nullptr || !m_pPrinterDBAccessor->UpdateLastNotificationTimeAt(m_nDBIndex, time)) {
        ZUL_LOG(1, "Error. m_pPrinterDBAccessor->UpdateLastNotificationTimeAt() m_nDBIndex[%d] in_tmUpdeteTime[%lld]",
                m_nDBIndex, static_cast<long long>(time));
    }
    ZUL_LOG(3, "tmCurrent = %lld", static_cast<long long>(time));
    return 0;
}
