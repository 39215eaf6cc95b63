// The printer-information values that follow from the status record or the printer's replies
// by rule alone: paper width classes, ink and tank values, energy-saving codes, the checks of
// the adjustment values, and the media-table and ink-chip records in the SDK's form. Plain C++.
#pragma once

#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/sdk/Ashgrove.h"

#include <cstdint>

namespace qrminfo {

// The widest of the photo roll width classes (210 mm) and the widest roll the printer takes
// (44 in), in 1/360 inch.
constexpr int32_t kWidestWidthClass = 2976;
constexpr int32_t kWidestRollWidth = 44 * 360;

// Paper width in millimetres from the record's width in 1/360 inch (0 stays 0): the nearest
// photo roll class (102, 127, 152, 203 or 210 mm); a roll more than half a class step wider than
// 210 mm, up to 44 in, by its own width (610, 914, 1118 mm); a width beyond 44 in as 210 mm.
int32_t PaperWidthMillimetres(int32_t widthIn360th);
// Ink slot values (cartridge without a state letter: as received, else -1); two trailing -1.
QRMInkInfo InkRemaining(const QRMPrinterStatusRecord& status);
// The tank value as received when the tank has no state letter, else -1.
int32_t MaintenanceTank(const QRMPrinterStatusRecord& status);
// The printer's sleep-time code as EnergySaving 1-6 (false: out of range, read as 3).
bool EnergySavingOfSleepTime(uint32_t sleepTime, uint32_t* energySaving);
// EnergySaving 0-6 as the sleep-time code (false: above 6, sent as 3).
bool SleepTimeOfEnergySaving(uint32_t energySaving, uint32_t* sleepTime);
// Gap of id 8: one of -6, -4, -2, 0, 2, 4, 6.
bool IsValidGap(int32_t gap);
// Feed correction of id 10: -16..16, not +-5, 7, 9, 11, 13, 15.
bool IsValidPaperFeed(int32_t pf);
// Width class of ids 10 and 103: 0-6 or 255.
bool IsValidPaperWidthClass(int32_t widthClass);

// The printer's 113-byte media-table record (index first) and the SDK's entry.
void MediaTableFromPrinter(uint8_t index, const uint8_t (&bytes)[112], QRMMediaTableInfo& out);
void MediaTableToPrinter(const QRMMediaTableInfo& entry, uint8_t (&out)[113]);
// The printer's 216-byte ink-chip record widened (the slot word is kept).
void CsicFromPrinter(const uint8_t (&bytes)[216], QRMCSICInfo& out);

}  // namespace qrminfo
