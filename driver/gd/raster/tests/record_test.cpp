// Print-mode records: the shipped directory, colour list and records parse to their exact
// lengths and facts; versions, variants, template selection; damaged and lying records.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/mode_record.h"
#include "driver/gd/raster/pass_plan.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Bytes;
using test::Harness;

// Runs the whole load, with directory, colour list and record, against its own harness. The
// destructor body runs before the members are destroyed, so the record is freed while the harness
// that counts its blocks still exists.
struct Parsed {
    Harness h;
    CbMemory mem;
    IracModeRecord* rec = nullptr;
    // mem keeps a pointer into h, so both must live in the same object and stay where they are.
    Parsed() { mem.callbacks = &h.callbacks; }
    ~Parsed() {
        if (rec) IracFreeModeRecord(&mem, rec);
    }
    // Job mode 3 is the default because it is the variant that the shipped records fill;
    // KeyAndVariantFailures shows modes 0, 1, 2 and 4 to be empty.
    int Load(int key, int jobMode = 3) {
        IracJobParam jp{key, jobMode};
        return IracLoadModeRecord(&mem, jp, &rec);
    }
};

// A blank IracModeRecord in callback memory for the single-resource parsers.
struct Scratch {
    Harness h;
    CbMemory mem;
    IracModeRecord* rec;
    Scratch() {
        mem.callbacks = &h.callbacks;
        // Built by placement new in memory from the callbacks, because IracFreeModeRecord gives
        // the record back through the same CbMemory.
        rec = new (mem.Allocate(sizeof(IracModeRecord))) IracModeRecord();
        // The record's rows refer to the head rows of the directory.
        const Bytes& d = test::ShippedResources().at(256);
        IracModeDirectory info;
        // An EXPECT, since googletest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(ParseDirectory(&mem, d.data(), static_cast<int64_t>(d.size()), 112, rec, &info), 0);
    }
    ~Scratch() { IracFreeModeRecord(&mem, rec); }
};

// Writes the low byte first, and the two bytes must already exist. For example, -708 is 0xFD3C and
// is stored as 3C FD.
void PutI16(Bytes& b, size_t at, int16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutI32(Bytes& b, size_t at, int32_t v) {
    // The shift works on the unsigned value, so negative numbers are split by their plain bit
    // pattern.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST(ModeRecords, ShippedParseToTheirExactLength) {
    const auto& res = test::ShippedResources();
    struct Row {
        int id;
        size_t size;
    };
    for (const Row r : {Row{64, 893}, Row{80, 799}, Row{112, 867}}) {
        const Bytes& b = res.at(r.id);
        ASSERT_EQ(b.size(), r.size);
        Scratch s;
        int64_t consumed = 0;
        // Calls the parser directly rather than through Parsed, because only this way is the
        // number of consumed bytes visible. A return of 0 alone would not show bytes left over at
        // the end.
        ASSERT_EQ(ParsePrintModeRecord(&s.mem, b.data(), static_cast<int64_t>(b.size()), 3, s.rec, &consumed), 0);
        EXPECT_EQ(consumed, static_cast<int64_t>(r.size)) << r.id;
    }
    {
        Scratch s;
        IracModeDirectory info;
        int64_t consumed = 0;
        const Bytes& d = res.at(256);
        ASSERT_EQ(ParseDirectory(&s.mem, d.data(), static_cast<int64_t>(d.size()), 80, s.rec, &info, &consumed), 0);
        EXPECT_EQ(consumed, static_cast<int64_t>(d.size()));
        // The directory links the other two resources: it names the colour list and turns the key
        // into a record id, here 80 for key 80.
        EXPECT_EQ(info.colourListId, 257u);
        EXPECT_EQ(info.recordId, 80u);
    }
    {
        Scratch s;
        int64_t consumed = 0;
        const Bytes& c = res.at(257);
        ASSERT_EQ(ParseColourList(&s.mem, c.data(), static_cast<int64_t>(c.size()), s.rec, &consumed), 0);
        EXPECT_EQ(consumed, static_cast<int64_t>(c.size()));
    }
}

TEST(ModeRecords, ShippedFacts) {
    struct Row {
        int key;
        int16_t h, v, cycle, phases, levels;
        int32_t span, variantOffset;
        uint8_t dotSize;
        int16_t rowOffset;
    };
    // The variant offsets match the headSpan of 708 checked below, scaled by v / 360: -708 at 360
    // and -708 * 720 / 360 = -1416 at 720.
    const Row rows[] = {{64, 720, 360, 2, 1, 89, 361, -708, 0x21, 1},
                        {80, 720, 720, 4, 1, 36, 719, -1416, 0x22, 2},
                        {112, 1440, 720, 8, 2, 35, 719, -1416, 0x23, 2}};
    for (const Row& r : rows) {
        // Adds the key to failure messages, which would otherwise not tell which of the three rows
        // failed.
        SCOPED_TRACE(r.key);
        Parsed p;
        ASSERT_EQ(p.Load(r.key), 0);
        const IracModeRecord& m = *p.rec;
        const IracModeSummary& s = m.summary;
        EXPECT_EQ(m.horizontalResolution, r.h);
        EXPECT_EQ(m.verticalResolution, r.v);
        EXPECT_EQ(m.dotBits, 2);
        EXPECT_EQ(m.passCycleLength, r.cycle);
        EXPECT_EQ(m.columnPhaseCount, r.phases);
        EXPECT_EQ(m.passSpan, r.span);
        EXPECT_EQ(s.variantOffset, r.variantOffset);
        EXPECT_EQ(m.raster.dotSizeCode, r.dotSize);
        EXPECT_EQ(m.raster.modeCode, r.key);
        EXPECT_EQ(m.raster.runParameter, -3);
        EXPECT_EQ(m.raster.baseUnit, 14400);
        EXPECT_EQ(m.raster.columnResolution, 720);
        EXPECT_EQ(m.raster.rowResolution, 180);
        EXPECT_EQ(m.headColumnResolution, 720);
        // Directory figures.
        EXPECT_EQ(s.headResolution, 360);
        EXPECT_EQ(s.headOffset, -178);
        EXPECT_EQ(s.nozzlesPerRow, 180);
        EXPECT_EQ(s.nozzleLimit, 180);
        EXPECT_EQ(s.headSpan, 708);
        EXPECT_EQ(s.headTail, 1);
        const int16_t headRows[] = {776, 560, 496, 280, 216, 0};
        ASSERT_EQ(s.headRowOffsets.size(), 6);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(s.headRowOffsets[i], headRows[i]);
        ASSERT_EQ(m.matrices.size(), 1);
        EXPECT_EQ(m.matrices[0].width, 64);
        EXPECT_EQ(m.matrices[0].height, 64);
        ASSERT_EQ(m.permutation.size(), 32);
        // Collects one bit per value. With 32 entries, all 32 bits can be set only if each value
        // from 0 to 31 occurs exactly once, so this proves a true permutation.
        uint32_t seen = 0;
        for (int8_t x : m.permutation) seen |= 1u << x;
        EXPECT_EQ(seen, 0xFFFFFFFFu);
        EXPECT_EQ(m.permutationOffsets.size(), 2);
        // Colour list: keys 0 4 2 3 1 5 to codes 00 12 01 04 02 11, and matte black (key 12) to
        // the black row's code 00.
        const uint8_t keys[] = {0, 4, 2, 3, 1, 5, 12}, codes[] = {0x00, 0x12, 0x01, 0x04, 0x02, 0x11, 0x00};
        // There is one key more than there are head rows, because keys 0 and 12 share code 00.
        ASSERT_EQ(m.colourCount, 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(m.colourKeys[i], keys[i]);
            EXPECT_EQ(m.colourCodes[i], codes[i]);
        }
        // Rows and the dot-mask item.
        const uint8_t rowCodes[] = {0x11, 0x02, 0x04, 0x01, 0x12, 0x00};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(s.rowColourCodes[i], rowCodes[i]);
            // Rows 0, 2 and 4 carry the offset and rows 1, 3 and 5 carry none; for mode 112 that
            // reads 2, 0, 2, 0, 2, 0.
            EXPECT_EQ(s.rowLineOffsets[i], i % 2 == 0 ? r.rowOffset : 0);
        }
        ASSERT_EQ(m.maskItems.size(), 1);
        const IracDotMaskItem& item = m.maskItems[0];
        EXPECT_EQ(item.flags, 0x8040);
        ASSERT_EQ(item.count, r.levels);
        // The levels must rise strictly, so neither a duplicate nor a step back passes.
        for (int i = 1; i < item.count; ++i) EXPECT_GT(item.levels[i], item.levels[i - 1]);
        EXPECT_EQ(item.levels[item.count - 1], 254);
        EXPECT_TRUE(item.hasThreshold);
        EXPECT_EQ(item.thresholdRowBytes, 64);
        EXPECT_EQ(item.thresholdMatrix, 0);
        EXPECT_EQ(item.thresholdRowStep, 16);
        // One template with groups of kinds 0, 1, 3 and 4.
        ASSERT_EQ(s.templates.size(), 1);
        EXPECT_EQ(s.templateIndex[0], 0);
        // -1 marks an index without a template.
        EXPECT_EQ(s.templateIndex[1], -1);
        const IracPassTemplate& t = s.templates[0];
        ASSERT_EQ(t.groupCount, 4);
        const int kinds[] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.groups[i].kind, kinds[i]);
        // One load each for directory, colour list and record. The frees already match while the
        // record is still in use, so the loaded record does not hold on to its resources.
        EXPECT_EQ(p.h.resourceLoads, 3);
        EXPECT_EQ(p.h.resourceFrees, 3);
    }
}

TEST(ModeRecords, KeyAndVariantFailures) {
    {
        Parsed p;
        // The low byte is 0x41 = 65, for which the shipped directory has no entry.
        EXPECT_EQ(p.Load(0x4141), kIracNoModeEntry);
        EXPECT_EQ(p.h.liveBlocks, 0);
        EXPECT_EQ(p.h.resourceLoads, p.h.resourceFrees);
    }
    for (int mode : {0, 1, 2, 4}) {
        Parsed p;
        // This is found out only after part of the load has been done, so the block count checks
        // that a partly built record is given back.
        EXPECT_EQ(p.Load(112, mode), kIracEmptyVariant);
        EXPECT_EQ(p.h.liveBlocks, 0);
    }
    {
        Parsed p;
        // 0x1170 ends in 0x70 = 112, so this loads the same record as key 112.
        EXPECT_EQ(p.Load(0x1170), 0);  // only the low byte of the key is looked up
    }
}

TEST(ModeRecords, VersionsAndMagic) {
    const Bytes shipped = test::ShippedResources().at(112);
    {
        Parsed p;
        Bytes b = shipped;
        // The 16-bit field at offset 2 is the version; 3 is refused, while 0 and 1 are accepted
        // below.
        PutI16(b, 2, 3);
        p.h.resources[112] = b;
        EXPECT_EQ(p.Load(112), kIracModeRecordFormat);
    }
    {
        Parsed p;
        Bytes b = shipped;
        // The field at offset 0 is checked as well and fails with the same code as a wrong
        // version.
        PutI16(b, 0, 4);
        p.h.resources[112] = b;
        EXPECT_EQ(p.Load(112), kIracModeRecordFormat);
    }
    for (int version : {0, 1}) {
        // Version 1 lacks the byte at 163, version 0 also the byte at 162.
        Bytes b = shipped;
        // Version 0 erases bytes 162 and 163, version 1 erases byte 163 alone. From 867 bytes that
        // leaves 865 and 866, the lengths expected below.
        b.erase(b.begin() + 162 + version, b.begin() + 164);
        PutI16(b, 2, static_cast<int16_t>(version));
        Scratch s;
        int64_t consumed = 0;
        ASSERT_EQ(ParsePrintModeRecord(&s.mem, b.data(), static_cast<int64_t>(b.size()), 3, s.rec, &consumed), 0);
        EXPECT_EQ(consumed, static_cast<int64_t>(shipped.size()) - 2 + version);
        // The flags of the newer layout must come out as 0 when the record is too old to have
        // them.
        EXPECT_EQ(s.rec->overcoatFlag, 0);
        EXPECT_EQ(s.rec->headSkewFlag, 0);
        EXPECT_EQ(s.rec->raster.modeCode, 112);
    }
    {
        Parsed p;
        Bytes d = test::ShippedResources().at(256);
        PutI16(d, 2, 3);
        p.h.resources[256] = d;
        EXPECT_EQ(p.Load(112), kIracDirectoryFormat);
        // A second harness becomes the current one while p still exists. Destruction in reverse
        // order makes p's harness current again before p is destroyed.
        Parsed q;
        Bytes c = test::ShippedResources().at(257);
        PutI16(c, 0, 6);
        q.h.resources[257] = c;
        EXPECT_EQ(q.Load(112), kIracColourListFormat);
    }
}

// The 1440 x 720 record with three copies of its template (pitches 4, 5, 6) and the given
// template indices for variant 3.
Bytes RecordWithTemplates(const int16_t indices[4]) {
    const Bytes shipped = test::ShippedResources().at(112);
    // The shipped record ends with one 4-byte size and one template of 272 bytes, so everything
    // before offset 867 - 272 - 4 = 591 is kept.
    const size_t templateSize = 272, sizesAt = shipped.size() - templateSize - 4;
    Bytes b(shipped.begin(), shipped.begin() + sizesAt);
    // The template count stands at 473, directly after five variants of four 16-bit indices each:
    // 433 + 5 * 8 = 473. Variant 3 therefore has its indices from 457 on.
    PutI16(b, 473, 3);
    for (int k = 0; k < 4; ++k) PutI16(b, 433 + 3 * 8 + 2 * k, indices[k]);
    // All sizes come first and the templates follow as a block, so two loops are needed. The
    // result has 591 + 3 * 4 + 3 * 272 = 1419 bytes.
    for (int i = 0; i < 3; ++i) {
        b.resize(b.size() + 4);
        PutI32(b, b.size() - 4, static_cast<int32_t>(templateSize));
    }
    for (int i = 0; i < 3; ++i) {
        const size_t at = b.size();
        b.insert(b.end(), shipped.end() - templateSize, shipped.end());
        // The pitch is the first field of a template; the values 4, 5 and 6 tell the copies apart
        // after parsing.
        PutI16(b, at, static_cast<int16_t>(4 + i));
    }
    return b;
}

TEST(ModeRecords, KeepsOnlyTheSelectedTemplates) {
    // Templates 0 and 2 are in use and 1 is not. The kept ones stay in file order and are
    // renumbered, 0 to 0 and 2 to 1, so the indices 2, -1, 2, 0 become 1, -1, 1, 0.
    const int16_t indices[4] = {2, -1, 2, 0};
    const Bytes b = RecordWithTemplates(indices);
    Scratch s;
    int64_t consumed = 0;
    ASSERT_EQ(ParsePrintModeRecord(&s.mem, b.data(), static_cast<int64_t>(b.size()), 3, s.rec, &consumed), 0);
    // The skipped template must still be consumed, or the parser would stop short of the end.
    EXPECT_EQ(consumed, static_cast<int64_t>(b.size()));
    const IracModeSummary& sum = s.rec->summary;
    ASSERT_EQ(sum.templates.size(), 2);
    EXPECT_EQ(sum.templates[0].pitch, 4);
    EXPECT_EQ(sum.templates[1].pitch, 6);
    EXPECT_EQ(sum.templateIndex[0], 1);
    EXPECT_EQ(sum.templateIndex[1], -1);
    EXPECT_EQ(sum.templateIndex[2], 1);
    EXPECT_EQ(sum.templateIndex[3], 0);
}

// Every prefix of every resource is refused with a code; the sanitizers see no read past it
// (the harness hands out copies of exactly the reported size) and nothing stays allocated.
TEST(ModeRecords, TruncatedResourcesAreRefused) {
    for (int id : {256, 257, 112, 64}) {
        const Bytes full = test::ShippedResources().at(id);
        // Cuts at each length from 0 to one byte short of the whole. The directory's middle is
        // sampled in steps of 37 to keep the test quick, while its first and last 100 bytes are
        // cut one by one.
        for (size_t n = 0; n < full.size(); n += (id == 256 && n > 100 && n < full.size() - 100) ? 37 : 1) {
            Parsed p;
            p.h.resources[id] = Bytes(full.begin(), full.begin() + n);
            // Record 64 is read only under its own key; the other three resources all take part in
            // loading key 112.
            const int rc = p.Load(id == 64 ? 64 : 112);
            ASSERT_NE(rc, 0) << id << " " << n;
            EXPECT_EQ(p.h.liveBlocks, 0);
            EXPECT_EQ(p.h.resourceLoads, p.h.resourceFrees);
        }
    }
}

TEST(ModeRecords, LyingCountsAreRefused) {
    const Bytes shipped = test::ShippedResources().at(112);
    struct Lie {
        size_t at;
        int width;
        int32_t value;
    };
    // The template starts at 867 - 272 = 595. Its first group begins 18 bytes further on, which is
    // where the pass count's offset is measured from.
    const size_t templ = shipped.size() - 272;
    const Lie lies[] = {
        {141, 2, 30000},            // mask items
        {495 + 2, 2, 32000},        // levels of the mask item
        {431, 2, 6000},             // rows (more than the head has)
        {473, 2, 9},                // templates
        {templ + 4, 4, 0x7FFFFFFF}, // groups of the template
        {templ + 18 + 10, 2, 30000},  // passes of the first group
        {templ + 18 + 10, 2, 0},    // an empty feed cycle
        {templ + 8, 2, -1},         // a negative count
        {templ, 2, 0},              // pitch 0
    };
    for (const Lie& l : lies) {
        Parsed p;
        Bytes b = shipped;
        if (l.width == 2) PutI16(b, l.at, static_cast<int16_t>(l.value));
        else PutI32(b, l.at, l.value);
        p.h.resources[112] = b;
        // Any failure code will do here, since the lies are caught at different stages; what
        // matters is that none of them loads.
        EXPECT_NE(p.Load(112), 0) << l.at;
        EXPECT_EQ(p.h.liveBlocks, 0);
    }
    {
        // The directory's row count beyond its bytes, and a resource without a size.
        Parsed p;
        Bytes d = test::ShippedResources().at(256);
        // Offset 22 holds the directory's row count.
        PutI16(d, 22, 30000);
        p.h.resources[256] = d;
        EXPECT_EQ(p.Load(112), kIracDirectoryDamaged);
        Parsed q;
        // The bytes can still be loaded, but their length is reported as -1. That counts as a
        // damaged record, not a missing one.
        q.h.sizeOverride[112] = -1;
        EXPECT_EQ(q.Load(112), kIracModeRecordDamaged);
        EXPECT_EQ(q.h.liveBlocks, 0);
    }
}

// The page's start position is the selected variant's offset moved by the row offsets: an
// offset too near either end of 32 bits to be moved is refused at load; any other is planned
// with the same shift as the shipped one.
TEST(ModeRecords, VariantOffsetsThatCannotBePlacedAreRefused) {
    const Bytes shipped = test::ShippedResources().at(112);
    // The five 32-bit variant offsets follow the template count, from 475 up to the mask items at
    // 495; variant 3 has its own at 487.
    constexpr size_t kVariant3Offset = 475 + 3 * 4;
    // Sets up a single pass state from a loaded record and returns the code of IracStartPassState,
    // or -1 if the state cannot be allocated. The state must be ended before its array goes away,
    // even when the start failed, so the code is saved first.
    auto startPosition = [](Parsed& p, int32_t* start) {
        IracOptionParam options{};
        CbArray<IracPassState> state;
        if (!state.Allocate(&p.mem, 1)) return -1;
        IracPassState& ps = state[0];
        ps.options = &options;
        ps.mem = &p.mem;
        ps.summary = &p.rec->summary;
        ps.record = p.rec;
        const IracModeSummary& s = p.rec->summary;
        uint8_t colours[16] = {};
        // Bounded by both the array and the record, so unused entries stay 0.
        for (int i = 0; i < 16 && i < s.rowCount; ++i) colours[i] = s.rowColourCodes[i];
        int16_t special = -1;
        const int rc = IracStartPassState(&ps, 500, std::min<int>(6, s.rowCount), colours, 15, start, &special);
        IracEndPassState(&ps);
        return rc;
    };
    // Stays alive through both loops; each Parsed inside them becomes the current harness for one
    // turn and then hands back.
    Parsed reference;
    ASSERT_EQ(reference.Load(112), 0);
    const int32_t shippedOffset = reference.rec->summary.variantOffset;
    int32_t shippedStart = 0;
    ASSERT_EQ(startPosition(reference, &shippedStart), 0);

    constexpr int32_t kLimit = INT32_MAX - 0x20000;  // room for two 16-bit offsets either way
    // Tests both ends and the first values beyond the limit. The second value lies just 24129
    // above INT32_MIN, so a single 16-bit offset such as -32768 would already take it out of
    // range.
    for (int32_t offset : {INT32_MIN, -2147459519, -kLimit - 1, kLimit + 1, INT32_MAX}) {
        Parsed p;
        Bytes b = shipped;
        PutI32(b, kVariant3Offset, offset);
        p.h.resources[112] = b;
        EXPECT_EQ(p.Load(112), kIracModeRecordDamaged) << offset;
        EXPECT_EQ(p.h.liveBlocks, 0);
    }
    // The limits themselves must still load, which together with the first loop pins the boundary
    // to the exact value.
    for (int32_t offset : {-kLimit, -2000000000, 2000000000, kLimit}) {
        Parsed p;
        Bytes b = shipped;
        PutI32(b, kVariant3Offset, offset);
        p.h.resources[112] = b;
        ASSERT_EQ(p.Load(112), 0) << offset;
        int32_t start = 0;
        ASSERT_EQ(startPosition(p, &start), 0) << offset;
        EXPECT_EQ(static_cast<int64_t>(start) - offset, static_cast<int64_t>(shippedStart) - shippedOffset);
    }
}

TEST(ModeRecords, MissingResources) {
    struct Row {
        int id;
        int code;
    };
    for (const Row r : {Row{256, kIracNoDirectory}, Row{257, kIracNoColourList}, Row{112, kIracNoModeRecord}}) {
        Parsed p;
        // Erases from the harness's own copy of the map, so the shared shipped resources stay
        // whole for other tests. Load then returns null, and each missing resource must be told
        // apart by its own code.
        p.h.resources.erase(r.id);
        EXPECT_EQ(p.Load(112), r.code);
        EXPECT_EQ(p.h.liveBlocks, 0);
    }
}

}  // namespace
}  // namespace kv::raster
