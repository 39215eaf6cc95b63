// A test road for the engine frame: builds an engine from the frame's own loaders (colour table,
// curve table, threshold matrices and offsets, level tables, noise) so that the frame and the
// tables of the resource module are tested without the engine roads.
#pragma once

#include <string>

#include "driver/gd/halftone/zamh_roads.h"

struct ZamhProbeLog {
    int built_std = 0;
    int built_mode7 = 0;
    int band_calls = 0;
    std::string last;
};

// The roads of the probe; calls are counted in the log.
const ZamhRoads* ZamhProbeRoads(ZamhProbeLog* log);
