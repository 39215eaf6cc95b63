// The usage-log record of a job (CPrintLogInfo): nine bytes that say which quality kind and trim
// the job's settings select and which image and print options the user changed from their
// media's defaults. Plain C++ over the settings object (every build).
//
// Readings of the record's terms: the colour-mode record is the media-quality record that the
// current media entry names for the job's colour setting (the mode-2 record for colour mode 2 on
// a model with capability 0x8000 of the third word, the colour record for dmColor 2, else the
// mode-0 record); its quality kind is the quality id of that setting's sub-block (word 0x3C), its
// record value the sub-block's mode value (word 0x00); the mode record's option value is the
// finest-detail option (fixed by the sub-block's state, else the record's mode value); the media's
// default option value is that of the media's first media-quality entry.
#pragma once

#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

inline constexpr std::size_t kPrintLogInfoBytes = 9;

class CPrintLogInfo {
public:
    // Fills the record; false when the settings name no media-quality entry.
    static bool Fill(driverui::CData& data, std::uint8_t out[kPrintLogInfoBytes]);
};

}  // namespace kv::driversystem
