/*
 * Maps SDK codes and completion results to message ids, and builds the list of consumables that
 * are too low for a power cleaning. The functions keep no state; in each one the specific codes
 * are tested first and the last return catches everything else.
 */
#include "station/maintenance/HeadMaintenanceRules.h"

namespace {

constexpr int kOffline = -21;          // QRMERROR_OFFLINE
constexpr int kInkLow = -18;           // QRMERROR_INK_LOW
constexpr int kMaintenanceBox = -19;   // QRMERROR_MAINTENANCE_BOX
constexpr int kNozzleCheckOff = -24;   // QRMERROR_NOZZLECHECK_OFF
constexpr int32_t kInkThreshold = 5;
constexpr int32_t kTankThreshold = 12;

}  // namespace

int DiagnosticCleaningStartMessage(int code)
{
    if (code == kOffline) return 400;
    if (code == kNozzleCheckOff) return 550;
    if (code == kMaintenanceBox) return 540;
    return 503;
}

int ForcedCleaningStartMessage(int code, int level)
{
    if (code == kOffline) return 400;
    // Power cleaning gets 504, whose text has room for the consumables list; normal cleaning gets
    // the plain 539.
    if (code == kInkLow || code == kMaintenanceBox) return level == kCleaningPower ? 504 : 539;
    return 507;
}

int NozzleCheckStartMessage(int code, int method)
{
    if (code == kOffline) return 400;
    if (code == kNozzleCheckOff) return 550;
    return method == kNozzleCheckPattern ? 519 : 510;
}

// The clogged flag counts only when the result is 1; after a failure it is not looked at.
int DiagnosticCleaningResultMessage(uint32_t result, int32_t clogged)
{
    if (result != 1) return 503;
    return clogged != 0 ? 502 : 501;
}

int ForcedCleaningResultMessage(uint32_t result, int level)
{
    if (result != 1) return 507;
    return level == kCleaningPower ? 506 : 505;
}

int NozzleCheckResultMessage(uint32_t result, int method, int32_t clogged)
{
    // Decided before the flag is considered, because a pattern print does not set it.
    if (method == kNozzleCheckPattern) return result == 1 ? 511 : 519;
    if (result != 1) return 510;
    return clogged != 0 ? 509 : 508;
}

std::wstring PowerCleaningConsumables(const int32_t (&inkLevels)[6], int32_t tankLevel,
                                      const std::wstring (&inkNames)[6], const std::wstring& cartridgeName)
{
    std::wstring list;
    for (int i = 0; i < 6; ++i) {
        // The limit itself is enough: levels 5, 4, 9, 3, 8, 8 list the second and fourth ink, and
        // a tank at 12 adds nothing.
        if (inkLevels[i] >= kInkThreshold) continue;
        if (!list.empty()) list += L", ";
        list += inkNames[i];
    }
    if (tankLevel < kTankThreshold) {
        if (!list.empty()) list += L"\n";
        list += cartridgeName;
    }
    return list;
}
