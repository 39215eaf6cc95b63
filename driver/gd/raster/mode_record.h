// The print-mode records of resource type 4000: the directory (id 256), the colour list and
// the print-mode record of the job's mode key, parsed into the job's in-memory records.
#pragma once

#include <cstdint>

#include "driver/gd/raster/cb_memory.h"
#include "driver/gd/raster/irac.h"

namespace kv::raster {

constexpr int kDirectoryResourceId = 256;
constexpr int kVariantCount = 5;

struct NozzleRange {
    int16_t first = 0;
    int16_t end = 0;
};

// One pattern of passes. Arrays point into storage owned by the record (feeds, phases, tags,
// mask items) or by the pass plan (ranges, which the plan copies).
struct IracPassGroup {
    int16_t kind = 0;
    int32_t firstLine = 0;
    int32_t lastLine = 0;
    int16_t passCount = 0;  // N
    int16_t phaseCount = 0;  // M
    int16_t tagCount = 0;  // K
    int16_t hasMaskItems = 0;
    int16_t passPhase = 0;
    int16_t columnPhaseStart = 0;
    int16_t tagPhaseStart = 0;
    int16_t cycleFeed = 0;
    const int16_t* feeds = nullptr;
    NozzleRange* ranges = nullptr;
    const int16_t* columnPhases = nullptr;
    const int16_t* shareTags = nullptr;
    const int16_t* maskItems = nullptr;
};

struct GroupStorage {
    CbArray<int16_t> feeds;
    CbArray<NozzleRange> ranges;
    CbArray<int16_t> columnPhases;
    CbArray<int16_t> shareTags;
    CbArray<int16_t> maskItems;
};

struct IracPassTemplate {
    int16_t pitch = 0;
    int16_t lineOffset = 0;
    int32_t groupCount = 0;
    uint8_t smallField1 = 0;
    uint8_t reportable = 0;
    int16_t smallField2 = 0;
    CbArray<IracPassGroup> groups;
    CbArray<GroupStorage> storage;
    CbArray<int16_t> extra;  // E values
    int16_t bCount = 0;
    CbArray<int16_t> b[4];
    int16_t cCount = 0;
    CbArray<int16_t> c[3];
};

struct IracDotMaskItem {
    uint16_t flags = 0;
    int16_t count = 0;
    CbArray<int16_t> levels;
    bool hasBitmap = false;
    int16_t bitmapRowBytes = 0;
    int16_t bitmapStoredRow = 0;
    int16_t bitmapBitsPerDot = 0;
    CbArray<uint8_t> bitmap;
    bool hasThreshold = false;
    int16_t thresholdRowBytes = 0;
    uint8_t thresholdMatrix = 0;
    uint8_t thresholdRowStep = 0;
    bool hasRange = false;
    int16_t range[3] = {0, 0, 0};
};

struct ThresholdMatrix {
    uint8_t width = 0;
    uint8_t height = 0;
    CbArray<uint8_t> bytes;
};

struct PatternSet {
    int32_t width = 0;
    int32_t height = 0;
    CbArray<uint8_t> patterns;  // patternSetSize blocks of width x height bytes
};

struct MonoSection {
    uint8_t inkSet = 0;
    int32_t lineA = 0, lineB = 0, lineC = 0;
    int16_t value = 0;
    CbArray<uint8_t> colours;
    CbArray<uint8_t> second;
};

struct DotCountRule {
    uint8_t weights[3] = {0, 0, 0};
    int32_t lowLimit = 0, highLimit = 0;
    int16_t runLength = 0, gapLength = 0, sweepCount = 0;
    CbArray<uint8_t> colours;
    int32_t rows = 0;  // L
    CbArray<int32_t> offsets;  // rows x colours
};

// IracModeSummary: what the pass state and the planner read.
struct IracModeSummary {
    int16_t rowCount = 0;
    CbArray<uint8_t> rowColourCodes;
    CbArray<int16_t> rowLineOffsets;
    int16_t templateIndex[4] = {-1, -1, -1, -1};
    int32_t variantOffset = 0;
    CbArray<IracPassTemplate> templates;
    uint16_t headResolution = 0;
    int32_t headOffset = 0;
    int16_t headRowCount = 0;
    int16_t nozzlesPerRow = 0;
    uint8_t headFlag = 0;
    int16_t headValue = 0;
    CbArray<int16_t> headRowOffsets;
    int16_t headSpan = 0;
    int16_t headTail = 0;
    int32_t nozzleLimit = 0;
    int16_t verticalResolution = 0;
    int16_t passCycleLength = 0;
    int32_t summaryValue = 0;
    uint8_t headRowAdjust = 0;
    uint8_t pairedRows = 0;
    uint8_t perPassTableFlag = 0;
    CbArray<uint8_t> perPassColours;
    uint8_t overcoatFlag = 0;
    uint8_t overcoatColour = 0;
    int32_t endOffset = 0;
    int16_t rowGroupSize = 1;
};

// IracRasterOptions: what the command writer reads.
struct IracRasterOptions {
    uint8_t dotSizeCode = 0;
    uint8_t modeCode = 0;
    int8_t runParameter = 0;
    int16_t payloadLength = 0;
    uint8_t payload[255] = {};
    int16_t baseUnit = 0;
    int16_t columnResolution = 0;
    int16_t rowResolution = 0;
    uint8_t bitsPerDot = 0;
    int16_t remapCount = 0;
    CbArray<uint8_t> remapKeys;
    CbArray<uint8_t> remapValues;
};

// IracModeRecord with its summary and raster options.
struct IracModeRecord {
    int16_t horizontalResolution = 0;
    int16_t verticalResolution = 0;
    int16_t dotBits = 0;
    int16_t passCycleLength = 0;
    int32_t topMargin = 0, bottomMargin = 0;
    uint8_t blankSkip = 0, endTemplate = 0, firstInkMark = 0;
    int32_t passSpan = 0;
    int32_t blankSkipFrom = 0, blankSkipTo = 0;
    uint8_t pairedRows = 0;
    uint8_t rowPairs[8] = {};
    int16_t columnPhaseCount = 0;
    int16_t headColumnResolution = 0;
    uint8_t shiftPatternFlag = 0;
    int16_t shiftScale = 0;
    int16_t shiftStepCount = 0;
    CbArray<int16_t> stepPasses;
    CbArray<int16_t> shiftOffsets;
    uint8_t monoSectionFlag = 0;
    MonoSection mono;
    uint8_t rowGroupFlag = 0;
    int16_t rowGroupSize = 0;
    CbArray<uint8_t> rowGroupTable;
    uint8_t feedPatternFlag = 0;
    int16_t feedResolution = 0;
    CbArray<int16_t> feedCorrections;
    uint8_t layeredPlaneFlag = 0;
    uint8_t layeredColour = 0;
    CbArray<uint8_t> layerCodes;
    uint8_t splitPlaneFlag = 0;
    uint8_t splitColour = 0, secondColour = 0;
    int16_t splitMaskItem = 0;
    uint8_t perPageDotTables = 0;
    int16_t densityCount = 0;
    CbArray<int16_t> densityValues;
    uint8_t perPassTableFlag = 0;
    CbArray<uint8_t> perPassColours;
    uint8_t dotCountRuleFlag = 0;
    DotCountRule dotCount;
    uint8_t overcoatFlag = 0;
    uint8_t overcoatColour = 0, overcoatMode = 0;
    int32_t overcoatSet = 0;
    uint8_t headSkewFlag = 0;
    int16_t skewUnit = 0;
    int16_t rowCount = 0;
    CbArray<IracDotMaskItem> maskItems;
    // From the directory.
    uint16_t headResolution = 0;
    CbArray<int32_t> wordTables[3];  // dot tables 0, 1, 2
    CbArray<int8_t> byteTables[3];   // dot tables 3, 4, 6 (index 0, 1, 2)
    CbArray<ThresholdMatrix> matrices;  // dot table 5
    CbArray<int8_t> permutation;  // dot table 7
    CbArray<int8_t> permutationOffsets;  // dot table 8
    int32_t patternSetSize = 0;
    CbArray<PatternSet> patternSets;
    // The colour list.
    int16_t colourCount = 0;
    CbArray<uint8_t> colourKeys;
    CbArray<uint8_t> colourCodes;

    IracModeSummary summary;
    IracRasterOptions raster;
    int64_t allocatedBytes = 0;  // IracModeRecordSize
};

// Parses the three records through the callbacks (entries 10, 11, 12, 14). On failure nothing
// stays allocated and the code is returned.
int IracLoadModeRecord(CbMemory* mem, const IracJobParam& job, IracModeRecord** out);
void IracFreeModeRecord(CbMemory* mem, IracModeRecord* record);

// The parsers over bytes of known size (used by the loader, the tests and the fuzz target).
struct IracModeDirectory {
    uint32_t colourListId = 0;
    uint32_t recordId = 0;
};
int ParseDirectory(CbMemory* mem, const uint8_t* bytes, int64_t size, int modeKeyLowByte, IracModeRecord* rec,
                   IracModeDirectory* info, int64_t* consumed = nullptr);
int ParseColourList(CbMemory* mem, const uint8_t* bytes, int64_t size, IracModeRecord* rec, int64_t* consumed = nullptr);
int ParsePrintModeRecord(CbMemory* mem, const uint8_t* bytes, int64_t size, int jobMode, IracModeRecord* rec,
                         int64_t* consumed = nullptr);

}  // namespace kv::raster
