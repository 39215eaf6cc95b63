// Pass plan, pass planner, pass state, nozzle assignment and the pass-plan queries.
#pragma once

#include <cstdint>

#include "driver/gd/raster/cb_memory.h"
#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/mode_record.h"

namespace kv::raster {

struct IracBottomPassEntry {
    int16_t firstNozzle = 0;
    int16_t endNozzle = 0;
    uint8_t columnPhase = 0;
    uint8_t shareTag = 0;
};

struct IracPassNozzles {
    int32_t topLine = 0;
    int16_t columnPhase = 0;
    int16_t shareTag = 0;
    int16_t maskParity = -1;
    int32_t sequenceA = -1;
    int32_t sequenceB = -1;
    CbArray<int32_t> maskRows;
    CbArray<int16_t> maskItems;
    CbArray<uint8_t> states;
};

// IracAltNozzleSet: the second nozzle geometry of the planes in the per-pass table.
struct IracAltNozzleSet {
    bool present = false;
    int16_t altPitch = 1;
    int16_t altNozzleCount = 0;
    CbArray<CbArray<NozzleRange>> altRanges;  // one range array per group
    int16_t mainPitch = 0;
    int16_t mainNozzleCount = 0;
    CbArray<NozzleRange*> mainRanges;  // the groups' own range arrays
    // The bottom-pass table of the geometry not in use (with bottom passes): the plan's own
    // table is swapped with it when the geometry changes.
    CbArray<IracBottomPassEntry> spareBottomTable;
    bool inUse = false;
};

struct IracPassPlan {
    CbArray<IracBottomPassEntry> bottomPassTable;
    CbArray<IracBottomPassEntry> referenceScratch;
    int32_t topPassCount = 0;
    int32_t bodyPassCount = 0;
    int32_t transitionPassCount = 0;
    int32_t bottomPassCount = 0;
    int32_t referencePassCount = 0;
    // The template copy: fields as stored, the plan's own groups and range copies.
    const IracPassTemplate* source = nullptr;
    int16_t pitch = 0;
    int16_t lineOffset = 0;
    int32_t groupCount = 0;
    CbArray<IracPassGroup> groups;
    CbArray<CbArray<NozzleRange>> rangeCopies;
    int32_t bodyFirstLine = 0;
    int32_t transitionFirstLine = 0;
    int32_t bottomFirstLine = 0;
    int32_t bottomAlignLine = 0;
    int16_t nozzleCount = 0;
    int16_t flags = 0;
    int32_t startLimitLine = 0;
    int32_t endLimitLine = 0;
    int32_t planLines = 0;
    uint8_t specialPlane = 0;
    int32_t nozzleBufferSize = 0;
    IracAltNozzleSet altSet;
};

struct IracPassState {
    const IracOptionParam* options = nullptr;
    CbMemory* mem = nullptr;
    uint32_t endPlanLines = 0;
    const IracModeSummary* summary = nullptr;
    const IracModeRecord* record = nullptr;
    int16_t planeCount = 0;
    int16_t planeOffsets[16] = {};
    int16_t planeRanks[16] = {};
    int16_t topShift = 0;
    int16_t referencePlane = 0;
    int32_t currentLine = 0;
    int32_t passCounter = 0;
    int32_t restartOffset = 0;
    IracPassPlan plan;
    int32_t cutLine = -1;
    IracPassNozzles nozzles;
    uint8_t altPlanes[16] = {};
    int16_t specialPlaneIndex = -1;
};

// Top line of pass p of a group (p >= 0), its cycle position, column phase and share tag.
int32_t GroupPassLine(const IracPassGroup& g, int32_t p);
int32_t GroupCyclePos(const IracPassGroup& g, int32_t p);
int16_t GroupColumnPhase(const IracPassGroup& g, int32_t p);
int16_t GroupShareTag(const IracPassGroup& g, int32_t p);

int IracLoadPassTemplate(IracPassState* st, int type);
void IracUseAltNozzleSet(IracPassPlan* plan);
void IracUseMainNozzleSet(IracPassPlan* plan);
int IracLayoutPasses(IracPassState* st, int32_t planLines, int32_t topShift, bool allocate);
void IracFreePassTables(IracPassState* st);

int IracStartPassState(IracPassState* st, int32_t planLines, int planeCount, const uint8_t* planeColours,
                       uint16_t planeMask, int32_t* startPosition, int16_t* specialPlane);
int IracPlanPasses(IracPassState* st, int32_t* firstLine);
int IracReplanPasses(IracPassState* st, int type, int32_t a, int32_t* firstLine);
int IracAdvancePass(IracPassState* st, int32_t* currentLine, bool* done);
void IracEndPassState(IracPassState* st);
void IracShiftBodyRanges(IracPassPlan* plan, int32_t a, int32_t b);

bool IracAssignPassNozzles(IracPassState* st, int32_t planeOffset, int32_t pass);
int IracGetPlanePass(IracPassState* st, int plane, IracPassNozzles** record, int32_t* nozzleCount, int32_t* pitch);

// Queries.
int32_t IracRingDepth(const IracModeSummary& s, const IracOptionParam& o, int16_t* spread);
int IracScanPassTable(const IracModeSummary& s, int32_t* width);
int32_t IracLeadEdgeSpan(const IracPassPlan& plan);
int32_t IracTemplateSpan(const IracPassState& st, int type);
int32_t IracMaxBodyFeed(const IracPassPlan& plan);
int32_t IracBodyFirstNozzleAt(const IracModeSummary& s, int32_t position);
int32_t IracBodyLastNozzleAt(const IracModeSummary& s, int32_t position);
int IracFindBodyStart(IracPassState* st, int32_t* line, int32_t* rest);
int IracCalcPassMemory(IracPassState* st, int32_t planLines, int planeCount, int64_t* size);
int IracGetPassValue(IracPassState* st, int32_t* value);
int IracGetPassValue2(IracPassState* st, int32_t* value);

}  // namespace kv::raster
