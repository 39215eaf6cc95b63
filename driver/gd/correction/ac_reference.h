// The fixed colour knowledge of the correction settings, expressed in the colour spaces of the
// picture: the reference colours (statistics ranges and face-detector settings) and the
// adjustment defaults chosen by the levels of the correction mode.
#pragma once

#include <cstdint>

#include "driver/gd/correction/ac_records.h"
#include "driver/gd/correction/ac_scene_stats.h"

std::int32_t AcPrepareReferenceColours(const AcWorkConfig* config, AcReferenceColours* out);
// The default image with the mode's levels applied (layout of the adjustment defaults;
// its first byte is the target level).
std::int32_t AcFillAdjustDefaults(const AcModeInfo* mode, AcAdjustDefaults* out);
std::int32_t AcBuildAdjustDefaults(const AcWorkConfig* config, const AcModeInfo* mode, AcEngineSettings* settings);
// Reference colours and adjustment defaults of a mode in one settings block.
std::int32_t AcDefaultEngineSettings(const AcWorkConfig* config, const AcModeInfo* mode, AcEngineSettings* settings);
