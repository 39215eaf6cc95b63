// Monochrome sections: stretches of a page where only the monochrome colours have ink are
// printed with the monochrome pass plan (template of type 1), the rest with the colour plan
// (type 2). The plan is switched only at the verified restarts of blank-stretch skipping, so
// every dot still prints exactly once (see README.md).
#pragma once

#include <cstdint>

struct IracJob;

namespace kv::raster {

struct IracModeRecord;

// IracMonoState, as far as the switch at a verified restart needs it.
struct IracMonoState {
    uint8_t active = 0;      // the feature acts on this page
    uint8_t inMono = 0;      // the running plan is the monochrome one
    uint16_t colourMask = 0; // stored planes whose colour is not a monochrome colour
    int16_t monoPlane = -1;  // the last plane with a monochrome colour
    int32_t monoShift = 0;   // line C less the monochrome plane's line offset
    int32_t runNeeded = 1;   // colour-free lines that make a section worth it
    // Counted per page, for the tests and the emulator's report.
    int32_t entered = 0;
    int32_t left = 0;
};

// Page start (after the passes are planned and blank skipping is set up).
void IracStartMonoSections(IracJob* job);
// The plan type of a verified restart at line `restartLine`, whose blank stretch ends at
// line `inkFrom` (the first line that may have ink): 1 when the lines from there on are
// known to be without colour ink for long enough (or to the page end), else 2. Always 2
// when the feature is off.
int IracMonoRestartType(const IracJob* job, int32_t inkFrom);
// Before a replan of `type` (1, 2 or 3): writes the ink-set command and moves the writer's
// line when the plan switches between the colour and the monochrome set, and hands the
// overcoat over. `inkFrom` is the first line the new plan prints ink on (the first inked line
// below the blank stretch; the page length when nothing follows).
// It stands for both the enter and the leave of a section (IracMonoEnter, IracMonoLeave);
// the search for a section (IracMonoStep, IracMonoFindStart, IracMonoResume) is the
// restart test of IracBlankSkipStep with IracMonoRestartType.
int IracMonoSwitch(IracJob* job, int type, int32_t inkFrom);
// Monochrome layers: inside a section, with ink-set bit 1, the monochrome plane is written as
// one sub-pass per code of the second monochrome list (the l-th a block of nozzlesPerRow
// nozzles, the last block up to the pass's nozzle count). 0 when `plane` is written as usual.
int IracMonoLayers(const IracJob* job, int plane);
// Records whose monochrome layers would meet row groups, a layered plane or a split plane
// (each of those chooses its own sub-pass codes) are not carried.
bool IracMonoLayersSupported(const IracModeRecord& rec);
// Page end: back to the colour ink set when the page ended in a monochrome section.
int IracMonoPageEnd(IracJob* job);

}  // namespace kv::raster
