/*
 * Turns a nation, the printer status and the last warning date into a decision on whether a
 * cartridge check runs and where its results come from. A caller looks up the nation's row first
 * and passes it in the inputs of CsicPlanCheck, which asks CsicCheckWrTiming whether a warning is
 * due. CsicAnyFlagged then judges the results that were gathered. The functions keep no state, so
 * the caller must supply the dates.
 */
#include "driver/statusmonitor/alerts/CsicWarnRules.h"

#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"

#include "CsicNationTables.inc"

size_t CsicWrTypeRowCount() { return kCsicWrTypeRowCount; }

CsicWrType CsicLookupWrType(int32_t nation, bool secondTable) {
    CsicWrType type;
    if (nation == -1) return type;
    const int32_t(*table)[4] = secondTable ? g_dwCsicWrTypeGrp2 : g_dwCsicWrTypeGrp;
    // An unlisted nation stops at the closing row and takes that row's values, not the defaults of
    // CsicWrType. Without that row the search would run off the table.
    size_t row = 0;
    while (table[row][CSICWRIDX_NATION] != -1 && table[row][CSICWRIDX_NATION] != nation) ++row;
    type.dispType = table[row][CSICWRIDX_DISP];
    type.timingType = table[row][CSICWRIDX_TIME];
    type.helpFlag = table[row][CSICWRIDX_HELP];
    return type;
}

int32_t CsicDayOfYear(int32_t month, int32_t day) {
    static const int32_t kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return day + (month >= 1 && month <= 12 ? kBefore[month - 1] : 0);
}

namespace {

// True when at least `days` have passed: within one year as signed days, across years as
// unsigned ones (a last date in a later year counts as long past).
bool ElapsedAtLeast(const StmDate& today, const StmDate& last, int32_t days) {
    const int32_t difference = CsicDayOfYear(today.month, today.day) - CsicDayOfYear(last.month, last.day);
    if (today.year == last.year) return difference >= days;
    // Every year counts as 365 days: from 30 December to 2 January gives 365 + (2 - 364) = 3.
    const int32_t elapsed = (static_cast<int32_t>(today.year) - static_cast<int32_t>(last.year)) * 365 + difference;
    return static_cast<uint32_t>(elapsed) >= static_cast<uint32_t>(days);
}

// RC 0 calls for every colour, -1 for none; otherwise one bit shared with the mask is enough.
bool RcCalls(int32_t rc, uint32_t allColor) {
    return rc != -1 && (rc == 0 || (static_cast<uint32_t>(rc) & allColor) != 0);
}

}  // namespace

bool CsicCheckWrTiming(int32_t timingType, int32_t rc, uint32_t allColor, const StmDate& today,
                       const StmDate* last) {
    switch (timingType) {
    case CSICTIMETYPE_ONEWEEK:
        if (last == nullptr) return true;
        if (static_cast<int32_t>(today.day) - static_cast<int32_t>(last->day) >= 7) return true;
        if (today.year == last->year && today.month == last->month) return false;
        // Reached when the month or year differs: 28 January to 3 February is 34 - 28 = 6 days, so
        // not yet due.
        return ElapsedAtLeast(today, *last, 7);
    case CSICTIMETYPE_ONEDAY:
        if (last == nullptr) return true;
        return last->year < today.year || last->month < today.month || last->day < today.day;
    case CSICTIMETYPE_MKIWT:
        return true;
    case CSICTIMETYPE_TWOMONTHS:
        if (last == nullptr) return true;
        return ElapsedAtLeast(today, *last, 60);
    default:
        return RcCalls(rc, allColor);
    }
}

CsicCheckPlan CsicPlanCheck(const CsicCheckInputs& in) {
    CsicCheckPlan plan;
    int32_t rc = in.rc;
    if (in.timed && in.nation != -1) {
        // A calling RC overrides the timing, so the warning can return on the same day.
        const bool due = RcCalls(rc, in.allColor) ||
                         CsicCheckWrTiming(in.wrType.timingType, rc, in.allColor, in.today, in.hasLast ? &in.last : nullptr);
        if (!due) return plan;
        plan.nationPath = true;
        if (in.logoFlags != -1) {
            plan.source = CsicResultSource::StatusLogo;
        } else if (in.modelYear >= 12) {
            plan.source = CsicResultSource::AllClear;
        } else {
            plan.source = CsicResultSource::FormatII;
            plan.formatIIMode = 0;
        }
        return plan;
    }
    if (rc == -1) return plan;
    if (in.timed && RcCalls(rc, in.allColor)) rc = 0;  // an unknown nation: every colour is looked at
    // With mask 0x0F and RC 0x01, a timed model has been widened to 0x0F here, while an untimed
    // one keeps 0x01.
    if (rc == 0) rc = static_cast<int32_t>(in.allColor);
    if (in.logoFlags != -1) {
        plan.source = CsicResultSource::LogoFlagTest;
        plan.rcMask = static_cast<uint32_t>(rc) & in.allColor;
    } else if (in.modelYear < 12) {
        plan.source = CsicResultSource::FormatII;
        plan.formatIIMode = 1;
    } else {
        plan.source = CsicResultSource::AllClear;
    }
    return plan;
}

bool CsicAnyFlagged(const int32_t* results, int32_t inkCount) {
    if (results == nullptr) return false;
    // The clamp keeps the loop inside the result array whatever count is passed.
    const int32_t count = inkCount < 0 ? 0 : (inkCount > kCsicCartridgeMax ? kCsicCartridgeMax : inkCount);
    for (int32_t i = 0; i < count; ++i)
        if (results[i] == 1) return true;
    return false;
}
