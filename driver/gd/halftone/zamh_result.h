// Result codes of the halftoning module. 0 is success; every function of the engine that can
// fail returns one of these (or reports it through a status out-parameter).
#pragma once

#include <cstdint>

enum ZamhResult : std::int32_t {
    kZamhOk = 0,
    kZamhNoMemory = 1,          // a memory allocation failed
    kZamhFreeFailed = 2,        // releasing memory failed
    kZamhNoTable = 3,           // a table resource is missing from the resource module
    kZamhNoEngineOut = 4,       // ZamhInit without an engine out pointer
    kZamhBadVersion = 5,        // ZamhInit with a version other than 1
    kZamhBadParam = 6,          // invalid init block, plane descriptor, ink set or adjustment value
    kZamhNoEngine = 8,          // Halftone without a usable engine
    kZamhBadBand = 11,          // invalid band arguments
    kZamhNoPageEngine = 12,     // HalftonePageEnd without a usable engine
    kZamhBadParamTable = 13,    // malformed parameter table
    kZamhBadColorTable = 14,    // malformed or unsupported colour or curve table
    kZamhBadCurveTable = 15,    // reading a curve table failed
    kZamhBadDotSet = 16,        // the dot-set table is missing or malformed
    kZamhBadLevelCurve = 17,    // the level-curve table is malformed or its maps cannot be formed
    kZamhNoRow = 18,            // no row of the parameter table fits the key, or it is not supported
    kZamhMissing = 19,          // an internal record, the pool or a required pointer is missing
    kZamhNoScreenMode = 20,     // no screening mode for the resolution ratio or the bit form
    kZamhBadPackedMatrix = 21,  // packed matrix format or odd matrix sizes
    kZamhBadPlainMatrix = 22,   // plain matrix format or cell size
    kZamhBadMatrixOffsets = 23, // matrix offsets resource
    kZamhBadMatrixList = 24,    // matrix list resource
    kZamhBadChannels = 25,      // colour table channel count does not fit the plane count
    kZamhBadContainer = -200,   // invalid table container
    kZamhBadGrid = -300,        // invalid colour grid layout
};
