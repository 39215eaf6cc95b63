// The overcoat plane: the plane of the record's overcoat colour prints a tile pattern over
// its own dots, one pattern per band of nozzles. With the block map, the pattern is printed
// only in the blocks (W bytes x H lines of the pattern set) where another plane has ink; the
// other blocks stay blank, except in the last band, which prints the plane's own dots there.
#pragma once

#include <cstdint>

#include "driver/gd/raster/cb_memory.h"

struct IracJob;

namespace kv::raster {

struct IracPassNozzles;

// IracOvercoatState (the window fields live in the job).
struct IracOvercoatState {
    int32_t blocksPerLine = 0;
    int32_t mapRows = 0;
    uint16_t inkMask = 0;     // planes whose ink starts the counting of a band
    CbArray<uint8_t> blocks;  // mapRows x blocksPerLine, 1 = the block carries the pattern
    CbArray<int32_t> rowFirst, rowLast;
    CbArray<uint8_t> scratch; // the plane's own dots of a line, beside the patterned ones
};

// Job start: the band thresholds and, with the block map, the map (50 on failure; 132 when
// the record names no usable pattern set).
int IracAllocOvercoat(IracJob* job);
// Page start: the window and, with the block map, an empty map.
void IracStartOvercoat(IracJob* job);
// Per pass of the overcoat plane, before it is written: marks the bands its last nozzle
// band reaches for the first time.
void IracOvercoatBlocks(IracJob* job, const IracPassNozzles& nz, int32_t count, int32_t step);
// The map row of line L's band (marked now when the last band never reached it: the lines
// above the first full pass); nullptr without the block map.
const uint8_t* IracOvercoatMapRow(IracJob* job, int32_t L);

}  // namespace kv::raster
