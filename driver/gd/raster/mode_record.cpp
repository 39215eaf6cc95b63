/*
 * Builds an IracModeRecord from three binary resources: a directory, a colour list and the print
 * mode record. IracLoadModeRecord parses them in that order, because the directory supplies the
 * ids of the other two and the head figures that the mode record is checked against. Each parser
 * reads its bytes front to back through a ByteReader, so the order of the reads is the format
 * itself. Counts are tested against the remaining bytes before memory is taken for them, and
 * arrays come from the caller's CbMemory. Damage, a wrong format and a failed allocation give
 * different codes, and any failure frees the half-built record.
 */
#include "driver/gd/raster/mode_record.h"

#include <cstdint>
#include <new>

#include "driver/gd/raster/byte_reader.h"
#include "driver/gd/raster/irac_codes.h"

namespace kv::raster {
namespace {

constexpr uint16_t kMagic = 5;
constexpr uint16_t kMaxVersion = 2;
// Leaves 131072 of headroom below INT32_MAX, more than the 65535 by which two 16-bit offsets can
// differ.
constexpr int32_t kVariantOffsetLimit = INT32_MAX - 0x20000;

// Reads the 16-byte head common to the three resources: magic, version and 12 bytes that are
// passed over. On false the caller asks r.ok() which case it is: a reader that ran out means
// damage, an intact one a wrong magic or a version above 2.
bool ReadHead(ByteReader& r, uint16_t* version) {
    const uint16_t magic = r.U16();
    *version = r.U16();
    r.Skip(12);
    return r.ok() && magic == kMagic && *version <= kMaxVersion;
}

// Checks the bytes before allocating, so a false count can't ask for memory the resource doesn't
// back. A caller that has already made the same check may take false to mean a failed allocation.
template <class T>
bool ReadI16Array(ByteReader& r, CbMemory* mem, CbArray<T>& out, int64_t n) {
    if (n < 0 || !r.Has(n * 2)) return false;
    if (!out.Allocate(mem, n)) return false;
    for (int64_t i = 0; i < n; ++i) out[i] = static_cast<T>(r.I16());
    return true;
}

// Callers refuse a negative count beforehand. Here it returns false without touching the reader,
// and ArrayResult would then report it as an allocation failure.
template <class T>
bool ReadByteArray(ByteReader& r, CbMemory* mem, CbArray<T>& out, int64_t n) {
    if (n < 0 || !r.Has(n)) return false;
    if (!out.Allocate(mem, n)) return false;
    r.Bytes(out.data(), n);
    return true;
}

// Reads an array whose count was checked against the remaining bytes: a failure is an
// allocation failure (code) unless the reader ran out (damaged).
int ArrayResult(ByteReader& r, bool ok, int allocCode, int damagedCode) {
    if (ok) return kIracOk;
    return r.ok() ? allocCode : damagedCode;
}

// Reads one pass group. The arrays are owned by the GroupStorage and the group merely points into
// them, so the storage must live as long as the group and keep its arrays in place.
int ParseGroup(ByteReader& r, CbMemory* mem, IracPassGroup& g, GroupStorage& s) {
    constexpr int D = kIracModeRecordDamaged;
    g.kind = r.I16();
    g.firstLine = r.I32();
    g.lastLine = r.I32();
    g.passCount = r.I16();
    g.phaseCount = r.I16();
    g.tagCount = r.I16();
    g.hasMaskItems = r.I16();
    g.passPhase = r.I16();
    g.columnPhaseStart = r.I16();
    g.tagPhaseStart = r.I16();
    g.cycleFeed = r.I16();
    if (!r.ok()) return D;
    // Cycles must not be empty: every walk of the planner and the nozzle assignment takes
    // positions modulo these counts.
    if (g.passCount < 1 || g.phaseCount < 1 || g.tagCount < 1) return D;
    const int64_t n = g.passCount;
    // One check covers all the arrays that follow, which is why each later failure is reported as
    // an allocation failure. With 4 passes, 2 phases, 1 tag and mask items it asks for 8 + 16 + 4
    // + 2 + 8 = 38 bytes.
    if (!r.Has(n * 2 + n * 4 + g.phaseCount * 2 + g.tagCount * 2 + (g.hasMaskItems ? n * 2 : 0))) return D;
    if (!ReadI16Array(r, mem, s.feeds, n)) return kIracAllocGroupArrays;
    if (!s.ranges.Allocate(mem, n)) return kIracAllocGroupArrays;
    for (int64_t i = 0; i < n; ++i) {
        s.ranges[i].first = r.I16();
        s.ranges[i].end = r.I16();
        // Negative nozzle bounds are refused here, as the ranges are later used for nozzle
        // arithmetic such as the overlap in IracStartSplitPlane.
        if (s.ranges[i].first < 0 || s.ranges[i].end < 0) return D;
    }
    if (!ReadI16Array(r, mem, s.columnPhases, g.phaseCount)) return kIracAllocGroupArrays;
    if (!ReadI16Array(r, mem, s.shareTags, g.tagCount)) return kIracAllocGroupArrays;
    if (g.hasMaskItems && !ReadI16Array(r, mem, s.maskItems, n)) return kIracAllocGroupArrays;
    g.feeds = s.feeds.data();
    g.ranges = s.ranges.data();
    g.columnPhases = s.columnPhases.data();
    g.shareTags = s.shareTags.data();
    // Null tells users of the group that it has no mask items of its own.
    g.maskItems = g.hasMaskItems ? s.maskItems.data() : nullptr;
    return kIracOk;
}

// Reads one template from a reader that holds only that template, so the checks against the
// remaining bytes are checks against its own stored size.
int ParseTemplate(ByteReader& r, CbMemory* mem, IracPassTemplate& t) {
    constexpr int D = kIracModeRecordDamaged;
    t.pitch = r.I16();
    t.lineOffset = r.I16();
    t.groupCount = r.I32();
    const int16_t e = r.I16();
    t.smallField1 = r.U8();
    t.reportable = r.U8();
    t.smallField2 = r.I16();
    t.bCount = r.I16();
    t.cCount = r.I16();
    if (!r.ok()) return D;
    if (t.pitch < 1 || t.groupCount < 0 || e < 0 || t.bCount < 0 || t.cCount < 0) return D;
    // Each group takes at least 32 stored bytes: a count the resource cannot hold is a lie.
    if (static_cast<int64_t>(t.groupCount) * 32 > r.remaining()) return D;
    if (!t.groups.Allocate(mem, t.groupCount) || !t.storage.Allocate(mem, t.groupCount)) return kIracAllocGroups;
    for (int32_t i = 0; i < t.groupCount; ++i) {
        const int code = ParseGroup(r, mem, t.groups[i], t.storage[i]);
        if (code) return code;
    }
    // The small arrays are checked together: e single values, then the columns of b and of c,
    // stored column after column with bCount and cCount values in each.
    if (!r.Has(static_cast<int64_t>(e) * 2 + t.bCount * 8 + t.cCount * 6)) return D;
    if (!ReadI16Array(r, mem, t.extra, e)) return kIracAllocTemplateArrays;
    for (auto& col : t.b)
        if (!ReadI16Array(r, mem, col, t.bCount)) return kIracAllocTemplateArrays;
    for (auto& col : t.c)
        if (!ReadI16Array(r, mem, col, t.cCount)) return kIracAllocTemplateArrays;
    return kIracOk;
}

// Reads the dot mask items, whose length varies with their flags. The order of the flag tests
// below is the order of the parts in the stream, so they can't be rearranged.
int ParseMaskItems(ByteReader& r, CbMemory* mem, int16_t count, IracModeRecord* rec) {
    constexpr int D = kIracModeRecordDamaged;
    if (count < 0) return D;
    // An item takes at least 4 bytes, its flags and its count, which bounds the array before it is
    // allocated.
    if (static_cast<int64_t>(count) * 4 > r.remaining()) return D;
    if (!rec->maskItems.Allocate(mem, count)) return kIracAllocMaskItems;
    for (int16_t i = 0; i < count; ++i) {
        IracDotMaskItem& item = rec->maskItems[i];
        item.flags = r.U16();
        item.count = r.I16();
        if (!r.ok() || item.count < 0) return D;
        // Bit 0x4000 replaces the levels with a range. Flags 0x40 bring levels and a threshold,
        // while 0x4040 bring a threshold and a range but no levels.
        if ((item.flags & 0x73) && !(item.flags & 0x4000)) {
            if (!ReadI16Array(r, mem, item.levels, item.count)) return ArrayResult(r, false, kIracAllocMaskItems, D);
        }
        if (item.flags & 0x180) {
            item.hasBitmap = true;
            item.bitmapRowBytes = r.I16();
            item.bitmapStoredRow = r.I16();
            item.bitmapBitsPerDot = r.I16();
            if (!r.ok() || item.bitmapStoredRow < 0) return D;
            // The size follows the stored row length, not bitmapRowBytes: 16 rows of 12 stored
            // bytes take 192.
            const int64_t n = static_cast<int64_t>(item.count) * item.bitmapStoredRow;
            if (!ReadByteArray(r, mem, item.bitmap, n)) return ArrayResult(r, false, kIracAllocBitmaps, D);
        }
        if (item.flags & 0x40) {
            item.hasThreshold = true;
            item.thresholdRowBytes = r.I16();
            item.thresholdMatrix = r.U8();
            item.thresholdRowStep = r.U8();
        }
        if (item.flags & 0x4000) {
            item.hasRange = true;
            for (auto& v : item.range) v = r.I16();
        }
        if (!r.ok()) return D;
    }
    return kIracOk;
}

}  // namespace

// Reads the head figures and dot tables into the record, and the ids of the other two resources
// into info. The mode is looked up last, since the entry table stands at the end of the stream.
int ParseDirectory(CbMemory* mem, const uint8_t* bytes, int64_t size, int modeKeyLowByte, IracModeRecord* rec,
                   IracModeDirectory* info, int64_t* consumed) {
    constexpr int D = kIracDirectoryDamaged;
    ByteReader r(bytes, size);
    uint16_t version = 0;
    if (!ReadHead(r, &version)) return r.ok() ? kIracDirectoryFormat : D;
    IracModeSummary& s = rec->summary;
    s.headResolution = r.U16();
    rec->headResolution = s.headResolution;
    s.headOffset = r.I32();
    s.headRowCount = r.I16();
    s.nozzlesPerRow = r.I16();
    // Fields added by later versions sit in the middle of the stream. Each is read under its
    // version test, because reading it from an older resource would shift everything after it.
    if (version >= 2) s.headFlag = r.U8();
    s.headValue = r.I16();
    s.headSpan = r.I16();
    s.headTail = r.I16();
    // Version 0 stores no limit, so the nozzles of one row serve as the limit.
    s.nozzleLimit = version >= 1 ? r.I32() : s.nozzlesPerRow;
    int16_t counts[9];
    // The nine counts are stored together, ahead of their tables: 0 to 2 size the word tables, 3,
    // 4 and 6 the byte tables, 5 the matrices, 7 and 8 the permutation and its offsets.
    for (auto& c : counts) c = r.I16();
    const int32_t patternSetCount = version >= 1 ? r.I32() : 0;
    const int16_t entryCount = r.I16();
    info->colourListId = r.U32();
    if (!r.ok()) return D;
    if (s.headRowCount < 0 || s.headResolution == 0 || s.nozzlesPerRow < 1 || s.nozzleLimit < 1 ||
        s.nozzleLimit > 4096 || s.nozzlesPerRow > 4096)
        return D;
    // Each count must be known to be non-negative before it sizes an array or enters a byte check.
    for (int16_t c : counts)
        if (c < 0) return D;
    if (!r.Has(s.headRowCount * 2)) return D;
    if (!ReadI16Array(r, mem, s.headRowOffsets, s.headRowCount)) return kIracAllocHeadRows;
    for (int t = 0; t < 3; ++t) {
        if (!r.Has(static_cast<int64_t>(counts[t]) * 4)) return D;
        if (!rec->wordTables[t].Allocate(mem, counts[t])) return kIracAllocDotTable;
        for (int16_t i = 0; i < counts[t]; ++i) rec->wordTables[t][i] = r.I32();
    }
    for (int t = 3; t <= 4; ++t)
        if (!ReadByteArray(r, mem, rec->byteTables[t - 3], counts[t])) return ArrayResult(r, false, kIracAllocDotTable, D);
    if (static_cast<int64_t>(counts[5]) * 2 > r.remaining()) return D;
    if (!rec->matrices.Allocate(mem, counts[5])) return kIracAllocDotTable;
    for (int16_t i = 0; i < counts[5]; ++i) {
        ThresholdMatrix& m = rec->matrices[i];
        m.width = r.U8();
        m.height = r.U8();
        if (!ReadByteArray(r, mem, m.bytes, static_cast<int64_t>(m.width) * m.height))
            return ArrayResult(r, false, kIracAllocDotTable, D);
    }
    if (!ReadByteArray(r, mem, rec->byteTables[2], counts[6])) return ArrayResult(r, false, kIracAllocDotTable, D);
    if (!ReadByteArray(r, mem, rec->permutation, counts[7])) return ArrayResult(r, false, kIracAllocDotTable, D);
    if (!ReadByteArray(r, mem, rec->permutationOffsets, counts[8])) return ArrayResult(r, false, kIracAllocDotTable, D);
    if (patternSetCount < 0) return D;
    if (patternSetCount > 0) {
        rec->patternSetSize = r.I32();
        if (!r.ok() || rec->patternSetSize < 0) return D;
        if (static_cast<int64_t>(patternSetCount) * 8 > r.remaining()) return D;
        if (!rec->patternSets.Allocate(mem, patternSetCount)) return kIracAllocPatternSet;
        for (int32_t i = 0; i < patternSetCount; ++i) {
            PatternSet& p = rec->patternSets[i];
            p.width = r.I32();
            p.height = r.I32();
            if (!r.ok() || p.width < 0 || p.height < 0) return D;
            // Three counts whose product must fit the bytes that remain.
            const int64_t area = static_cast<int64_t>(p.width) * p.height;
            // Dividing avoids a product of three 32-bit counts that could overflow 64 bits. A 100
            // by 50 pattern has area 5000, so with 20000 bytes left patternSetSize may be at most
            // 4.
            if (area > 0 && rec->patternSetSize > r.remaining() / area) return D;
            const int64_t n = area * rec->patternSetSize;
            if (!ReadByteArray(r, mem, p.patterns, n)) return ArrayResult(r, false, kIracAllocPatternSet, D);
        }
    }
    if (entryCount < 0) return kIracNoModeEntry;
    if (!r.Has(static_cast<int64_t>(entryCount) * 5)) return D;
    bool found = false;
    // The first entry with the key wins. The loop still reads to the end of the table, so that the
    // position given in consumed lies behind all the entries.
    for (int16_t i = 0; i < entryCount; ++i) {
        const uint8_t key = r.U8();
        const uint32_t id = r.U32();
        if (!found && key == static_cast<uint8_t>(modeKeyLowByte)) {
            info->recordId = id;
            found = true;
        }
    }
    if (consumed) *consumed = r.position();
    return found ? kIracOk : kIracNoModeEntry;
}

// Reads two parallel arrays, all the keys and then all the codes. Entry i of one belongs to entry
// i of the other, and IRAC_StartPage relies on this when it turns a caller's key into a plane
// code.
int ParseColourList(CbMemory* mem, const uint8_t* bytes, int64_t size, IracModeRecord* rec, int64_t* consumed) {
    constexpr int D = kIracColourListDamaged;
    ByteReader r(bytes, size);
    uint16_t version = 0;
    if (!ReadHead(r, &version)) return r.ok() ? kIracColourListFormat : D;
    rec->colourCount = r.I16();
    if (!r.ok() || rec->colourCount < 0 || !r.Has(rec->colourCount * 2)) return D;
    if (!ReadByteArray(r, mem, rec->colourKeys, rec->colourCount)) return kIracAllocColourList;
    if (!ReadByteArray(r, mem, rec->colourCodes, rec->colourCount)) return kIracAllocColourList;
    if (consumed) *consumed = r.position();
    return kIracOk;
}

// Reads the mode's settings, its optional sections and its templates. The directory must have been
// parsed into the same record first, as the row count is checked against headRowCount.
int ParsePrintModeRecord(CbMemory* mem, const uint8_t* bytes, int64_t size, int jobMode, IracModeRecord* rec,
                         int64_t* consumed) {
    constexpr int D = kIracModeRecordDamaged;
    ByteReader r(bytes, size);
    uint16_t version = 0;
    if (!ReadHead(r, &version)) return r.ok() ? kIracModeRecordFormat : D;
    IracModeSummary& s = rec->summary;
    IracRasterOptions& o = rec->raster;
    const int v = jobMode;
    rec->horizontalResolution = r.I16();
    rec->verticalResolution = r.I16();
    rec->dotBits = r.I16();
    rec->passCycleLength = r.I16();
    // Some settings are stored once per job mode. All the variants are read, to keep the reader in
    // step, and only the one for jobMode is kept.
    for (int i = 0; i < kVariantCount; ++i) {
        const int32_t x = r.I32();
        if (i == v) rec->topMargin = x;
    }
    for (int i = 0; i < kVariantCount; ++i) {
        const int32_t x = r.I32();
        if (i == v) rec->bottomMargin = x;
    }
    for (int i = 0; i < kVariantCount; ++i) {
        const uint8_t blank = r.U8(), endT = r.U8(), mark = r.U8();
        const int32_t span = r.I32(), endOffset = r.I32();
        if (i == v) {
            rec->blankSkip = blank;
            rec->endTemplate = endT;
            rec->firstInkMark = mark;
            rec->passSpan = span;
            s.endOffset = endOffset;
        }
    }
    if (!r.ok()) return D;
    // A variant without a positive pass span is one the mode doesn't offer for this job mode, and
    // it gets a code of its own instead of counting as damage.
    if (rec->passSpan <= 0) return kIracEmptyVariant;
    rec->blankSkipFrom = r.I32();
    rec->blankSkipTo = r.I32();
    s.summaryValue = r.I32();
    s.headRowAdjust = r.U8();
    rec->pairedRows = s.pairedRows = r.U8();
    r.Bytes(rec->rowPairs, 8);
    const int16_t maskItemCount = r.I16();
    rec->columnPhaseCount = r.I16();
    rec->headColumnResolution = r.I16();
    rec->shiftPatternFlag = r.U8();
    rec->shiftScale = r.I16();
    rec->shiftStepCount = r.I16();
    rec->monoSectionFlag = r.U8();
    rec->rowGroupFlag = r.U8();
    rec->feedPatternFlag = r.U8();
    rec->layeredPlaneFlag = r.U8();
    rec->splitPlaneFlag = r.U8();
    rec->perPageDotTables = r.U8();
    rec->densityCount = r.I16();
    rec->perPassTableFlag = s.perPassTableFlag = r.U8();
    rec->dotCountRuleFlag = r.U8();
    if (version >= 1) rec->overcoatFlag = s.overcoatFlag = r.U8();
    if (version >= 2) rec->headSkewFlag = r.U8();
    o.dotSizeCode = r.U8();
    o.modeCode = r.U8();
    o.runParameter = r.I8();
    o.payloadLength = r.I16();
    // The payload field takes 255 bytes in the stream whatever payloadLength says, so the length
    // is checked further down against that size.
    r.Bytes(o.payload, 255);
    o.baseUnit = r.I16();
    o.columnResolution = r.I16();
    o.rowResolution = r.I16();
    // Only the flag stands here. The remap arrays come much later, after the optional sections.
    const uint8_t remapFlag = r.U8();
    rec->rowCount = s.rowCount = r.I16();
    for (int i = 0; i < kVariantCount; ++i)
        for (int k = 0; k < 4; ++k) {
            const int16_t x = r.I16();
            if (i == v) s.templateIndex[k] = x;
        }
    const int16_t templateCount = r.I16();
    for (int i = 0; i < kVariantCount; ++i) {
        const int32_t x = r.I32();
        if (i == v) s.variantOffset = x;
    }
    if (!r.ok()) return D;
    s.verticalResolution = rec->verticalResolution;
    s.passCycleLength = rec->passCycleLength;
    o.bitsPerDot = static_cast<uint8_t>(rec->dotBits & 0xFF);
    // Values the rest of the module divides by or sizes with.
    if (rec->horizontalResolution <= 0 || rec->verticalResolution <= 0 || rec->headColumnResolution <= 0 ||
        (rec->dotBits != 1 && rec->dotBits != 2) || rec->passCycleLength < 1 || rec->columnPhaseCount < 1 ||
        rec->rowCount < 0 || rec->rowCount > s.headRowCount || templateCount < 0 || o.payloadLength > 255 ||
        o.baseUnit <= 0 || o.columnResolution <= 0 || o.rowResolution <= 0 || rec->passSpan > (1 << 20))
        return D;
    // The page's start position is the variant offset moved by row line offsets (16 bits each
    // way): an offset without room for them cannot be placed in 32 bits.
    if (s.variantOffset < -kVariantOffsetLimit || s.variantOffset > kVariantOffsetLimit) return D;

    int code = ParseMaskItems(r, mem, maskItemCount, rec);
    if (code) return code;
    // From here on each section is in the stream only if its flag is set, and in this order. A
    // section read without its flag, or left unread with it, would misplace all that follows.
    if (rec->shiftPatternFlag) {
        if (rec->shiftStepCount < 1) return D;
        const int64_t n = static_cast<int64_t>(rec->shiftStepCount);
        if (!r.Has(n * 2 + n * rec->columnPhaseCount * 2)) return D;
        if (!ReadI16Array(r, mem, rec->stepPasses, n)) return kIracAllocShiftPattern;
        if (!ReadI16Array(r, mem, rec->shiftOffsets, n * rec->columnPhaseCount)) return kIracAllocShiftPattern;
    }
    if (rec->monoSectionFlag) {
        MonoSection& m = rec->mono;
        m.inkSet = r.U8();
        m.lineA = r.I32();
        m.lineB = r.I32();
        m.lineC = r.I32();
        m.value = r.I16();
        const int16_t n = r.I16();
        if (!r.ok() || n < 0 || !r.Has(n)) return D;
        if (!ReadByteArray(r, mem, m.colours, n)) return kIracAllocMonoLists;
        const int16_t n2 = r.I16();
        if (!r.ok() || n2 < 0 || !r.Has(n2)) return D;
        if (n2 > 0 && !ReadByteArray(r, mem, m.second, n2)) return kIracAllocMonoLists;
    }
    if (rec->rowGroupFlag) {
        rec->rowGroupSize = r.I16();
        if (!r.ok() || rec->rowGroupSize < 1) return D;
        // The table holds rowGroupSize codes for each row, one row after the other, so code k of a
        // row is at row * rowGroupSize + k.
        const int64_t n = static_cast<int64_t>(rec->rowCount) * rec->rowGroupSize;
        if (!r.Has(n)) return D;
        if (!ReadByteArray(r, mem, rec->rowGroupTable, n)) return kIracAllocRowGroups;
    }
    // Without row groups the size is 1, so that products with it, such as the lead start of a
    // page, leave the figure unchanged.
    s.rowGroupSize = rec->rowGroupFlag ? rec->rowGroupSize : 1;
    if (rec->feedPatternFlag) {
        rec->feedResolution = r.I16();
        const int16_t n = r.I16();
        if (!r.ok() || n < 1 || rec->feedResolution <= 0 || !r.Has(n * 2)) return D;
        if (!ReadI16Array(r, mem, rec->feedCorrections, n)) return kIracAllocFeedPattern;
    }
    // Declared outside the section because the dot-count rule further down may take its row count
    // from it.
    int16_t layerCount = 0;
    if (rec->layeredPlaneFlag) {
        rec->layeredColour = r.U8();
        layerCount = r.I16();
        if (!r.ok() || layerCount < 1 || !r.Has(layerCount)) return D;
        if (!ReadByteArray(r, mem, rec->layerCodes, layerCount)) return kIracAllocLayeredPlane;
    }
    if (rec->splitPlaneFlag) {
        rec->splitColour = r.U8();
        rec->secondColour = r.U8();
        rec->splitMaskItem = r.I16();
    }
    if (rec->densityCount < 0) return D;
    {
        // With per-page dot tables each row has its own densities, otherwise one set serves them
        // all: 17 densities and 4 rows make 68 values or 17.
        const int64_t n = static_cast<int64_t>(rec->densityCount) * (rec->perPageDotTables ? rec->rowCount : 1);
        if (n > 0) {
            if (!r.Has(n * 2)) return D;
            if (!ReadI16Array(r, mem, rec->densityValues, n)) return kIracAllocDensity;
        }
    }
    if (rec->perPassTableFlag) {
        const int16_t n = r.I16();
        if (!r.ok() || n < 0 || !r.Has(n)) return D;
        if (!ReadByteArray(r, mem, rec->perPassColours, n)) return kIracAllocPerPassTable;
        if (n > 0) {
            if (!s.perPassColours.Allocate(mem, n)) return kIracAllocPerPassTable;
            for (int16_t i = 0; i < n; ++i) s.perPassColours[i] = rec->perPassColours[i];
        }
    }
    // The rule stores no row count of its own. It takes the row group size, or else the number of
    // layers, and is refused when the mode has neither.
    if (rec->dotCountRuleFlag) {
        DotCountRule& d = rec->dotCount;
        for (auto& w : d.weights) w = r.U8();
        d.lowLimit = r.I32();
        d.highLimit = r.I32();
        d.runLength = r.I16();
        d.gapLength = r.I16();
        d.sweepCount = r.I16();
        const int8_t k = r.I8();
        if (!r.ok() || k < 0 || !r.Has(k)) return D;
        if (!ReadByteArray(r, mem, d.colours, k)) return kIracAllocDotCountRule;
        if (rec->rowGroupFlag) d.rows = rec->rowGroupSize;
        else if (rec->layeredPlaneFlag) d.rows = layerCount;
        else return kIracDotCountWithoutRows;
        // Offsets lie row by row with one value per colour. With 2 rows and 3 colours there are 6,
        // and row 1, colour 2 is entry 5, the same indexing as in IracStartDotCount.
        const int64_t n = static_cast<int64_t>(d.rows) * k;
        if (!r.Has(n * 4)) return D;
        if (!d.offsets.Allocate(mem, n)) return kIracAllocDotCountRule;
        for (int64_t i = 0; i < n; ++i) d.offsets[i] = r.I32();
    }
    if (rec->overcoatFlag) {
        rec->overcoatColour = s.overcoatColour = r.U8();
        rec->overcoatMode = r.U8();
        rec->overcoatSet = r.I32();
    }
    if (rec->headSkewFlag) rec->skewUnit = r.I16();
    if (remapFlag) {
        o.remapCount = r.I16();
        if (!r.ok() || o.remapCount < 0 || !r.Has(o.remapCount * 2)) return D;
        if (!ReadByteArray(r, mem, o.remapKeys, o.remapCount)) return kIracAllocRemap;
        if (!ReadByteArray(r, mem, o.remapValues, o.remapCount)) return kIracAllocRemap;
    }
    // Each row takes 3 bytes: a colour code and a 16-bit line offset. The two lists are stored one
    // after the other.
    if (!r.ok() || !r.Has(rec->rowCount * 3)) return D;
    if (!ReadByteArray(r, mem, s.rowColourCodes, rec->rowCount)) return kIracAllocRowColours;
    if (!ReadI16Array(r, mem, s.rowLineOffsets, rec->rowCount)) return kIracAllocRowOffsets;
    if (!r.Has(templateCount * 4)) return D;
    // The sizes of all templates come ahead of the templates themselves, which lets the loop below
    // step over one that isn't wanted without parsing it.
    CbArray<int32_t> sizes;
    if (!sizes.Allocate(mem, templateCount)) return kIracAllocTemplateSizes;
    for (int16_t i = 0; i < templateCount; ++i) {
        sizes[i] = r.I32();
        if (sizes[i] < 0) return D;
    }
    // Keep the templates the selected column names, in stored order, and renumber.
    int16_t newIndex[4];
    int16_t kept = 0;
    CbArray<int16_t> keepMap;
    if (!keepMap.Allocate(mem, templateCount)) return kIracAllocTemplateSizes;
    // With four templates and indexes {2, 0, -1, 2}, templates 0 and 2 are kept as 0 and 1 and the
    // new indexes are {1, 0, -1, 1}. A template named twice is stored once, and an index outside
    // the stored templates becomes -1.
    for (int16_t i = 0; i < templateCount; ++i) {
        keepMap[i] = -1;
        for (int16_t x : s.templateIndex)
            if (x == i) keepMap[i] = kept;
        if (keepMap[i] >= 0) ++kept;
    }
    for (int k = 0; k < 4; ++k) {
        const int16_t x = s.templateIndex[k];
        newIndex[k] = (x >= 0 && x < templateCount) ? keepMap[x] : -1;
    }
    if (!s.templates.Allocate(mem, kept)) return kIracAllocTemplates;
    for (int16_t i = 0; i < templateCount; ++i) {
        if (!r.Has(sizes[i])) return D;
        if (keepMap[i] >= 0) {
            const uint8_t* start = r.Take(sizes[i]);
            // The template gets a reader of its own over exactly its stored size. It can't run
            // into the next one, and the outer reader moves on by that size even if the template
            // leaves bytes unread.
            ByteReader tr(start, sizes[i]);
            code = ParseTemplate(tr, mem, s.templates[keepMap[i]]);
            if (code) return code;
        } else {
            r.Skip(sizes[i]);
        }
    }
    // From here the indexes refer to the kept templates in s.templates and no longer to the stored
    // order.
    for (int k = 0; k < 4; ++k) s.templateIndex[k] = newIndex[k];
    if (!r.ok()) return D;
    if (consumed) *consumed = r.position();
    return kIracOk;
}

namespace {

// Holds a loaded resource for the length of a block, so that each return out of the block releases
// it. It can't be copied, as two holders would release the same bytes twice.
struct LoadedResource {
    const IracCallbacks* cb;
    const uint8_t* bytes = nullptr;
    int size = -1;
    LoadedResource(const IracCallbacks* c, int id) : cb(c) {
        bytes = cb->resourceLoad(cb->resourceUser, id);
        // The size is asked for only after a successful load. Otherwise it stays -1, the value the
        // loader also treats as damaged.
        if (bytes) size = cb->resourceSize(cb->resourceUser, id);
    }
    ~LoadedResource() {
        if (bytes && cb->resourceUser) cb->resourceFree(cb->resourceUser, bytes);
    }
    LoadedResource(const LoadedResource&) = delete;
    LoadedResource& operator=(const LoadedResource&) = delete;
};

}  // namespace

// Runs the three parsers on one record and hands it over through out only when all have succeeded.
// The caller then owns it and returns it with IracFreeModeRecord.
int IracLoadModeRecord(CbMemory* mem, const IracJobParam& job, IracModeRecord** out) {
    *out = nullptr;
    const int64_t before = mem->liveBytes;
    void* p = mem->Allocate(sizeof(IracModeRecord));
    if (!p) return kIracAllocLoader;
    IracModeRecord* rec = new (p) IracModeRecord();
    auto fail = [&](int code) {
        IracFreeModeRecord(mem, rec);
        return code;
    };
    IracModeDirectory info;
    {
        // Each resource lives in its own block and is released before the next is loaded. The
        // parsers copy what they keep, so the record holds no pointer into these bytes.
        LoadedResource res(mem->callbacks, kDirectoryResourceId);
        if (!res.bytes) return fail(kIracNoDirectory);
        if (res.size < 0) return fail(kIracDirectoryDamaged);
        // Modes are looked up by the low byte of the key alone: 0x1203 and 0x0003 find the same
        // entry.
        const int code = ParseDirectory(mem, res.bytes, res.size, job.modeKey & 0xFF, rec, &info);
        if (code) return fail(code);
    }
    {
        LoadedResource res(mem->callbacks, static_cast<int>(info.colourListId));
        if (!res.bytes) return fail(kIracNoColourList);
        if (res.size < 0) return fail(kIracColourListDamaged);
        const int code = ParseColourList(mem, res.bytes, res.size, rec);
        if (code) return fail(code);
    }
    {
        LoadedResource res(mem->callbacks, static_cast<int>(info.recordId));
        if (!res.bytes) return fail(kIracNoModeRecord);
        if (res.size < 0) return fail(kIracModeRecordDamaged);
        const int code = ParsePrintModeRecord(mem, res.bytes, res.size, job.jobMode, rec);
        if (code) return fail(code);
    }
    // The difference covers the record itself and the arrays still held from the same memory, as
    // the starting figure was taken before the first allocation.
    rec->allocatedBytes = mem->liveBytes - before;
    *out = rec;
    return kIracOk;
}

// Accepts null. The destructor has to run first, while the record's members can still give up
// their arrays, and the size passed to Free matches the one allocated in IracLoadModeRecord.
void IracFreeModeRecord(CbMemory* mem, IracModeRecord* record) {
    if (!record) return;
    record->~IracModeRecord();
    mem->Free(record, sizeof(IracModeRecord));
}

}  // namespace kv::raster
