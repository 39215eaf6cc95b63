// The pass-layout job: context, pass ring, line advance and pass emission. The IRAC_ entry
// points (irac.h) drive it.
#pragma once

#include <climits>
#include <cstdint>

#include "driver/gd/raster/blank_skip.h"
#include "driver/gd/raster/cb_memory.h"
#include "driver/gd/raster/command_writer.h"
#include "driver/gd/raster/dot_tables.h"
#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/mode_record.h"
#include "driver/gd/raster/mono_sections.h"
#include "driver/gd/raster/overcoat.h"
#include "driver/gd/raster/paired_rows.h"
#include "driver/gd/raster/pass_plan.h"

namespace kv::raster {

constexpr int kMaxPlanes = 16;

// IracPassRing: the most recent passSpan lines of the page, per stored plane.
struct IracPassRing {
    int32_t depth = 0;
    int32_t stride = 0;
    int32_t leftOffset = 0;
    int32_t rightPad = 0;
    int32_t planes = 0;
    CbArray<uint8_t> store[kMaxPlanes];
    CbArray<int32_t> firstInk[kMaxPlanes];
    CbArray<int32_t> lastInk[kMaxPlanes];
    CbArray<uint16_t> lineMask;
    uint8_t selectPlanes = 0;
    uint16_t planeSelectMask = 0;
    uint16_t inkPlaneMask = 0;
    int32_t linesStored = 0;  // mirror of the job's counter, for the range check of readers

    int32_t Slot(int32_t line) const { return line % depth; }
    bool Holds(int32_t line) const { return line >= 0 && line < linesStored && line >= linesStored - depth; }
    const uint8_t* IracRingLine(int32_t line, int plane) const;
    bool IracRingInkBounds(int32_t line, int plane, int32_t* first, int32_t* last) const;
};

// Dot-count block of a plane (the dense-pass rule).
struct DotCountBlock {
    uint8_t active = 0;
    int16_t row = 0;
    int32_t lowMargin = 0;
    int32_t highMargin = 0;
    int32_t left = 0;
    int32_t right = 0;
};

}  // namespace kv::raster

struct IracJob {
    IracCallbacks callbacks{};
    IracJobParam jobParam{};
    IracOptionParam options{};
    IracSizeParam size{};
    int state = 1;
    kv::raster::CbMemory mem;
    kv::raster::IracModeRecord* record = nullptr;
    // Page geometry.
    int32_t interleave = 1;
    int32_t alignUnit = 1;
    int32_t paddedWidth = 0;
    int32_t lineBufferBytes = 0;
    int32_t alignedLeft = 0;
    int32_t byteOffset = 0;
    int32_t subDots = 0;
    bool extraByte = false;
    uint8_t planeCodes[kv::raster::kMaxPlanes] = {};
    kv::raster::CbArray<uint8_t> lineBuffer;
    kv::raster::CbArray<uint8_t> passBuffer;
    kv::raster::CbArray<uint8_t> subPassCodes;
    int32_t subPassLength = 1;
    int32_t subPassCount = 1;
    int16_t planeRows[kv::raster::kMaxPlanes] = {};
    kv::raster::CbArray<kv::raster::IracPassState> passState;
    kv::raster::IracPassRing ring;
    kv::raster::IracCommandWriter writer;
    kv::raster::DotTables dots;
    kv::raster::IracMaskContext mask;
    kv::raster::PairedRows paired;
    // Page counters.
    int32_t linesStored = 0;
    int32_t runLines = 0;
    int32_t nextLine = 0;
    int32_t pageLength = 0;
    bool pageOpen = false;
    bool pageGrew = false;
    bool endOfPlan = false;
    bool firstInkPending = false;
    int32_t passCounter = 0;
    int32_t emitLimit = 0;
    int32_t leadStart = 0;
    int32_t leadEdgeSpan = 0;
    int32_t shiftStep = 0;
    int32_t shiftStepPasses = 0;
    int32_t startPosition = 0;
    int32_t firstPassLine = 0;
    // Feed pattern.
    int32_t feedLastLine = 0;
    int32_t feedStepCount = 0;
    // Head skew.
    bool skewActive = false;
    int16_t skewCount = 1;
    int16_t skewShift = 0;
    int16_t skewUnit = 0;
    kv::raster::CbArray<int16_t> skewTable;
    int32_t rowsPerStep = 1;
    int32_t skewBytes = 0;
    // Split plane (IracSplitState).
    int32_t splitItems = 1;
    int32_t splitStartRow = 1;
    int32_t splitN = 0;
    kv::raster::CbArray<int32_t> splitOverlap, splitPhase, splitLast, splitFirstNozzle, splitLastNozzle;
    // Overcoat plane (IracOvercoatState).
    bool overcoatActive = false;
    int32_t overcoatWindowEnd = 0;
    int32_t overcoatWindowStart = 0;
    int32_t overcoatPreviousEnd = 0;
    kv::raster::CbArray<int32_t> overcoatThresholds;
    kv::raster::IracOvercoatState overcoatMap;
    // Per-pass plane table.
    kv::raster::CbArray<int32_t> perPassValues;  // planeCount x passCycleLength, plane-major
    int32_t perPassCount = 0;
    // Dense-pass rule.
    kv::raster::CbArray<kv::raster::DotCountBlock> dotCount;
    kv::raster::CbArray<int32_t> dotCountWork;
    // Blank-stretch skipping and the end template.
    kv::raster::BlankSkipState blank;
    kv::raster::IracMonoState mono;
    int32_t monoEndLine = INT_MAX;
    int32_t writtenTo = -1;  // the lowest page line that has received dots on this page  // line beyond which the page counts as ending (monochrome sections)

    kv::raster::IracPassState& ps() { return passState[0]; }
};

namespace kv::raster {

int IracAdvanceLine(IracJob* job);
// Steps 4 and 5 of the line advance: to the next pass, with its feed and shift bookkeeping.
int IracFinishPass(IracJob* job);
void IracUpdateEmitLimit(IracJob* job);
int IracEmitPass(IracJob* job);
int IracEmitSweepPass(IracJob* job);
void IracStartDotCount(IracJob* job);
void IracStartSplitPlane(IracJob* job);
int IracStoreLine(IracJob* job, const IracBand& band, int index);
int IracStoreBlankLine(IracJob* job, bool countRun);
void IracNextFeedStep(IracJob* job, int32_t line);

// The page length: the page's lines less the record's top and bottom margins, worked out in
// 64 bits (a long page and large or negative margins leave the 32-bit range).
inline int64_t IracPageLength(const IracSizeParam& size, const IracModeRecord& rec) {
    return int64_t{size.pageLines} - rec.topMargin - rec.bottomMargin;
}

}  // namespace kv::raster
