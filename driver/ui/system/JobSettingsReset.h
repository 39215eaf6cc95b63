// The two resets of a job's settings object by the exchange-block exports: job option 0x10
// (CreateMabelInfo) resets the colour adjustments' strategy for the job, job flag 0x80 (the job's
// preparation before the printer and halftone blocks) resets the settings for comparison. Both
// set the strategy word to 0, mark the settings as edited by hand and choose a mode selection.
// Plain C++ over the settings object.
#pragma once

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

inline constexpr unsigned kJobOptionResetAdjustments = 0x10;  // the Mabel request's option
inline constexpr unsigned kJobFlagCompare = 0x80;              // option 0x80, kept in the job flags

// Strategy word 0, the change mark, mode selection `selection` (0 for option 0x10, 1 for the
// comparison of job flag 0x80).
inline void ResetJobSettings(driverui::CData& data, int selection) {
    data.SetDword140AndMark(0);
    data.MarkSettingsEdited();
    data.SetModeSelection(selection);
}

}  // namespace kv::driversystem
