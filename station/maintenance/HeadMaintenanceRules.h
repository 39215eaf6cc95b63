// Which message the head-maintenance screens show for a start refused by the SDK and for a
// completion, and the consumables that stop a power cleaning. Plain C++: every table is tested
// natively.
#pragma once

#include <cstdint>
#include <string>

// Cleaning level of the forced cleaning and checking method of the nozzle check.
enum : int { kCleaningNormal = 0, kCleaningPower = 1 };
enum : int { kNozzleCheckAuto = 0, kNozzleCheckPattern = 1 };

// Message ids. A refused start (code from QRM_PerformMaintenance, not 0):
int DiagnosticCleaningStartMessage(int code);          // 400, 550, 540 or 503
int ForcedCleaningStartMessage(int code, int level);   // 400, 504 (with the consumables), 539 or 507
int NozzleCheckStartMessage(int code, int method);     // 400, 550, 519 or 510
// A completion (result 1 succeeded) with the clogged flag the SDK wrote:
int DiagnosticCleaningResultMessage(uint32_t result, int32_t clogged);  // 501, 502 or 503
int ForcedCleaningResultMessage(uint32_t result, int level);            // 505, 506 or 507
int NozzleCheckResultMessage(uint32_t result, int method, int32_t clogged);  // 508-511 or 519

// The consumables below the power cleaning's thresholds: inks 1-6 under 5 by their names, joined
// with ", ", then the maintenance cartridge's name when the tank is under 12 (after a line break
// when an ink is listed).
std::wstring PowerCleaningConsumables(const int32_t (&inkLevels)[6], int32_t tankLevel,
                                      const std::wstring (&inkNames)[6], const std::wstring& cartridgeName);
