/*
 * Reads a stored tone-curve and dot-size table into a ZamhCurveTable and, on request, bends the
 * plane curves with a separate curve file. ZamhLoadCurveTable allocates the table and its rows,
 * loads the stored bytes and passes them to ZamhReadTaggedTable, which sets defaults, checks the
 * magic and picks a reader by version. The readers match stored planes to engine planes through
 * ZamhMapPlanes and hand the samples to callbacks, which write into the rows, so the rows must
 * exist before reading starts. Samples are copied, so the stored bytes can be released once
 * reading ends. ZamhReduceComponents runs last, on the filled rows.
 */
#include "driver/gd/halftone/zamh_curve.h"

#include <cstring>

#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_pool.h"
#include "driver/gd/halftone/zamh_tables.h"

namespace {

// Internal refusal code. The version readers may return this or a more specific number such as 13
// or 23, but ZamhReadTaggedTable folds every non-zero result into kZamhBadCurveTable, so the
// difference is not visible to its callers.
constexpr std::int32_t kRefused = 1;

std::int32_t SampleAt(const std::uint8_t* p, int width) { return width == 1 ? p[0] : ZamhU16(p); }

// Gives the sample value that stands for full scale. With shift 8, kind 0 yields 255 x 256 = 65280
// and kind 1 yields 65535. Limiting shift to 16 keeps both results within 32 bits.
bool FullScale(std::uint32_t shift, std::uint32_t kind, std::uint32_t* out) {
    if (shift > 16) return false;
    if (kind == 0) {
        *out = 255u << shift;
    } else if (kind == 1) {
        *out = (256u << shift) - 1;
    } else {
        return false;
    }
    return true;
}

// Version 3 holds one dot-size table that all planes share, so the plane list is not needed. The
// samples start at byte 32, level after level, and the volumes follow them after a gap of 4 bytes.
// With 256 levels, 3 components and 16 bits the samples take 1536 bytes and the volumes start at
// 1572.
std::int32_t ReadCurvesV3(ZamhCurveTable* table, const std::uint8_t* t, std::size_t size, const ZamhPlaneList* planes,
                          const ZamhCurveCallbacks* cb) {
    if (size < 32 || !cb->store_sections) return kRefused;
    const int n = ZamhU16(t + 16);
    const int levels = ZamhU16(t + 18);
    const int bits = ZamhU16(t + 20);
    if (n < 1 || n > 6 || (bits != 8 && bits != 16)) return kRefused;
    const int width = bits / 8;
    std::uint32_t full = 0;
    if (!FullScale(ZamhU16(t + 22), ZamhU16(t + 24), &full)) return kRefused;
    const std::uint64_t samples = static_cast<std::uint64_t>(levels) * n * width;
    if (!ZamhInside(size, 32, samples)) return kRefused;
    const std::uint64_t volumes_at = 32 + samples + 4;
    if (!ZamhInside(size, volumes_at, 2u * n)) return kRefused;
    ZamhDotSizeTable& d = table->tables[0];
    d.full_scale = full;
    d.components = n;
    // Version 3 volumes are taken as stored, while versions 4 and 5 divide theirs by ten.
    for (int k = 0; k < n; ++k) d.volumes[k] = ZamhU16(t + volumes_at + 2 * k);
    table->table_count = 1;
    for (int i = 0; i < table->plane_count; ++i) table->planes[i].table = 0;
    (void)planes;
    ZamhCurveSections sections{};
    sections.layout = 0;
    sections.tables[0] = {width, t + 32, size - 32};
    return cb->store_sections(table, &sections, levels) != 0 ? kRefused : 0;
}

// Version 4 has a directory of stored planes at byte 48, 8 bytes each: the code in the first byte
// and the record offset in the last four. A record is a 96-byte header followed by its samples,
// component after component. Only records that an engine plane maps to are read.
std::int32_t ReadCurvesV4(ZamhCurveTable* table, const std::uint8_t* t, std::size_t size, const ZamhPlaneList* planes,
                          const ZamhCurveCallbacks* cb) {
    if (size < 48 || !cb->store_sections) return kRefused;
    const int levels = ZamhU16(t + 18);
    const int bits = ZamhU16(t + 20);
    if (bits != 8 && bits != 16) return kRefused;
    const int width = bits / 8;
    std::uint32_t full = 0;
    if (!FullScale(ZamhU16(t + 22), ZamhU16(t + 24), &full)) return kRefused;
    const int stored_tables = ZamhU16(t + 32);
    const int stored_planes = ZamhU16(t + 34);
    if (stored_tables > 10 || stored_planes > 10) return kRefused;
    if (!ZamhInside(size, 48, 8u * stored_planes)) return kRefused;
    std::int32_t codes[10] = {};
    std::uint32_t records[10] = {};
    for (int p = 0; p < stored_planes; ++p) {
        codes[p] = t[48 + 8 * p];
        records[p] = ZamhU32(t + 48 + 8 * p + 4);
    }
    std::int32_t map[10];
    ZamhMapPlanes(map, planes, codes, stored_planes);
    ZamhCurveSections sections{};
    sections.layout = 1;
    std::uint64_t positions[10] = {};
    int made = 0;
    for (int i = 0; i < table->plane_count; ++i) {
        // An engine plane without a stored counterpart refuses the whole table, since it would
        // have no dot sizes to use.
        if (map[i] < 0) return kRefused;
        const std::uint64_t record = records[map[i]];
        if (!ZamhInside(size, record, 96)) return kRefused;
        const std::uint64_t position = record + 96;
        int k = -1;
        // Planes that point to the same record share one dot-size table. If three planes have
        // their records at 200, 900 and 200, they get tables 0, 1 and 0, and only two tables are
        // made.
        for (int j = 0; j < made; ++j) {
            if (positions[j] == position) k = j;
        }
        if (k < 0) {
            if (made >= 10) return kRefused;
            k = made++;
            const int n = ZamhU16(t + record + 8);
            if (n < 1 || n > 6) return kRefused;
            ZamhDotSizeTable& d = table->tables[k];
            d.full_scale = full;
            d.components = n;
            // The entries are 4 bytes apart and only the low u16 counts. The division drops the
            // remainder, so a stored 125 becomes 12.
            for (int c = 0; c < n; ++c) d.volumes[c] = ZamhU16(t + record + 32 + 4 * c) / 10;
            positions[k] = position;
            sections.tables[k] = {width, t + position, static_cast<std::size_t>(size - position)};
        }
        table->planes[i].table = k;
    }
    table->table_count = made;
    return cb->store_sections(table, &sections, levels) != 0 ? kRefused : 0;
}

struct V5Section {
    int count = 0;
    int size = 0;
    const std::uint8_t* entries = nullptr;
    int seen = 0;
};

// Version 5 is a directory of sections, each with a kind, an entry count and an entry size, whose
// entries hold offsets to records. Kind 0 lists the planes, 1 the volumes, 3 the dot-size tables,
// 4 the curve formats and 5 the plane curves; kind 2 must hold a single record that starts with 1.
// The planes are resolved first and the dot-size tables after them.
std::int32_t ReadCurvesV5(ZamhCurveTable* table, const std::uint8_t* t, std::size_t size, const ZamhPlaneList* planes,
                          const ZamhCurveCallbacks* cb) {
    if (size < 20 || !cb->read_column) return kRefused;
    if (ZamhU16(t + 16) != 256 || t[18] > 5) return kRefused;
    table->mode = t[18];
    const std::uint32_t dir = ZamhU32(t + 12);
    if (!ZamhInside(size, dir, 1)) return kRefused;
    const int section_count = t[dir];
    if (section_count < 4 || section_count > 6) return kRefused;
    V5Section kinds[6];
    std::uint64_t pos = dir + 1;
    for (int s = 0; s < section_count; ++s) {
        if (!ZamhInside(size, pos, 3)) return kRefused;
        const int kind = t[pos], count = t[pos + 1], entry_size = t[pos + 2];
        pos += 3;
        if (!ZamhInside(size, pos, static_cast<std::uint64_t>(count) * entry_size)) return kRefused;
        // Sections of a kind above 5 are bounds-checked and stepped over. A known kind may appear
        // once and must have the expected entry size, because the record lookup below relies on
        // that size to find the offset.
        if (kind <= 5) {
            if (entry_size != (kind == 0 ? 5 : 4)) return kRefused;
            if (kinds[kind].seen++ > 0) return kRefused;
            kinds[kind].count = count;
            kinds[kind].size = entry_size;
            kinds[kind].entries = t + pos;
        }
        pos += static_cast<std::uint64_t>(count) * entry_size;
    }
    // Kinds 0 to 3 are required. Kinds 4 and 5 may be missing; their count then stays 0, so any
    // plane that refers to a curve is refused by the index checks.
    for (int k = 0; k < 4; ++k) {
        if (kinds[k].seen != 1) return kRefused;
    }
    // Finds the record of an entry and checks that need bytes of it lie inside the table. The
    // offset follows the ink code byte in kind 0 and opens the entry in the other kinds. The index
    // is not checked here, so callers must compare it with the section's count first.
    auto record = [&](int kind, int index, std::uint64_t need, std::uint64_t* at) {
        const std::uint64_t offset = ZamhU32(kinds[kind].entries + index * kinds[kind].size + (kind == 0 ? 1 : 0));
        *at = offset;
        return ZamhInside(size, offset, need);
    };
    const int table_count = kinds[3].count;
    const int stored = kinds[0].count;
    if (table_count > 10 || stored > 10 || kinds[2].count != 1) return kRefused;
    std::uint64_t at = 0;
    if (!record(2, 0, 1, &at) || t[at] != 1) return kRefused;
    table->table_count = table_count;

    std::int32_t codes[10] = {};
    // Unknown ink codes become 254 here, which turns such a stored plane into the fallback that
    // ZamhMapPlanes uses for planes without a match.
    for (int p = 0; p < stored; ++p) codes[p] = ZamhKnownInkCode(kinds[0].entries[p * 5]);
    std::int32_t map[10];
    ZamhMapPlanes(map, planes, codes, stored);

    for (int i = 0; i < table->plane_count; ++i) {
        if (map[i] < 0) return kRefused;
        if (!record(0, map[i], 2, &at)) return kRefused;
        const int tindex = t[at], curve = t[at + 1];
        if (tindex >= table_count) return kRefused;
        table->planes[i].table = tindex;
        // 255 means that the plane has no curve of its own, so it keeps the straight curve set by
        // ZamhReadTaggedTable.
        if (curve == 255) continue;
        // A plane curve of a kind-5 record.
        if (curve >= kinds[5].count) return 13;
        std::uint64_t c = 0;
        if (!record(5, curve, 2 + 512, &c)) return kRefused;
        const int format = t[c];
        if (format >= kinds[4].count) return 15;
        // A curve names the dot-size table it was made for, and it is accepted only for a plane
        // that uses that same table.
        if (t[c + 1] != tindex) return 14;
        std::uint64_t f = 0;
        if (!record(4, format, 4, &f)) return kRefused;
        if (t[f + 2] != 2) return 17;
        const int bits = t[f + 3];
        for (int j = 0; j < 256; ++j) {
            std::int32_t v = ZamhU16(t + c + 2 + 2 * j);
            // Brings the entries to the 8 fraction bits of the straight curve i x 256. With 4 bits
            // a stored 4080 becomes 65280, which is 255 x 256. The cap at 31 keeps the shift
            // defined for large values of bits.
            if (bits < 8) v <<= (8 - bits);
            else if (bits > 8) v >>= (bits - 8 > 31 ? 31 : bits - 8);
            table->planes[i].curve[j] = v;
        }
    }

    // All tables are read, including those that no plane refers to. A table record has a 6-byte
    // head, then 512 bytes of samples per component, then one byte per component that names its
    // entry in the volume record.
    for (int j = 0; j < table_count; ++j) {
        std::uint64_t r = 0;
        if (!record(3, j, 6, &r)) return kRefused;
        const int volume_record = t[r + 2];
        const int n = t[r + 3];
        if (volume_record >= kinds[1].count) return 18;
        if (n > 6) return 20;
        if (t[r + 4] >= kinds[2].count) return 19;
        if (!ZamhInside(size, r + 6, 512u * n + n)) return kRefused;
        std::uint64_t v = 0;
        if (!record(1, volume_record, 4, &v) || t[v] != 2) return kRefused;
        const int d = t[v + 3];
        if (d > 6 || !ZamhInside(size, v + 4, 6u * d)) return kRefused;
        ZamhDotSizeTable& dst = table->tables[j];
        dst.full_scale = ZamhU16(t + v + 1);
        dst.components = n;
        if (!dst.rows) return kRefused;
        for (int k = 0; k < n; ++k) {
            const int m = t[r + 6 + 512 * n + k];
            if (m >= d) return 23;
            // In mode 0 a component goes to the column of its volume entry, in the other modes it
            // keeps its stored position. If component 0 names entry 2, it lands in column 2 in
            // mode 0 and in column 0 otherwise. Volume and samples use the same column, so they
            // stay paired.
            const int p = table->mode >= 1 ? k : m;
            dst.volumes[p] = ZamhU16(t + v + 4 + 6 * m) / 10;
            cb->read_column(dst.rows, t + r + 6 + 512 * k, 256, p, 2);
        }
    }
    if (cb->after_reading) return cb->after_reading(table);
    return 0;
}

}  // namespace

// Codes outside the known ranges turn into 254, so 18 stays 18 and 19 becomes 254.
std::int32_t ZamhKnownInkCode(std::int32_t code) {
    if ((code >= 0 && code <= 18) || (code >= 128 && code <= 133) || (code >= 142 && code <= 144)) return code;
    return 254;
}

// Tries three matches in order: the same code, then for engine codes 12 and 13 the stored plane of
// code 0, provided the list has a free index, and last the stored plane of code 254. With stored
// codes 0, 1 and 254, engine code 1 maps to 1 and an unmatched code 5 maps to 2. Entries beyond
// the plane count stay -1, as do all entries when the list is null.
void ZamhMapPlanes(std::int32_t map[10], const ZamhPlaneList* planes, const std::int32_t* stored, std::int32_t count) {
    for (int i = 0; i < 10; ++i) map[i] = -1;
    if (!planes) return;
    int a = -1, b = -1;
    for (int s = 0; s < count; ++s) {
        // For duplicates the last stored 0 or 254 is kept as the fallback, whereas an exact match
        // below takes the first one.
        if (stored[s] == 0) a = s;
        if (stored[s] == 254) b = s;
    }
    const int n = planes->count < 10 ? planes->count : 10;
    for (int i = 0; i < n; ++i) {
        const std::int32_t e = planes->codes[i];
        for (int s = 0; s < count && map[i] < 0; ++s) {
            if (stored[s] == e) map[i] = s;
        }
        if (map[i] < 0 && planes->free_index >= 0 && (e == 12 || e == 13)) map[i] = a;
        if (map[i] < 0) map[i] = b;
    }
}

std::int32_t ZamhAllocCurveRows(ZamhCurveTable* table, std::int32_t level_count, ZamhPool* pool) {
    if (!table || !pool || level_count <= 0) return kZamhMissing;
    std::int32_t status = 0;
    auto* rows = static_cast<ZamhLevelRow*>(
        ZamhPoolAlloc(pool, static_cast<std::uint64_t>(level_count) * 240, 1, &status));
    if (!rows) return status;
    for (int k = 0; k < 10; ++k) table->tables[k].rows = rows + static_cast<std::size_t>(k) * level_count;
    table->level_count = level_count;
    return kZamhOk;
}

// Version 2 holds exactly two tables, and table 1 is stored before table 0. Planes with code 0 use
// table 0, all others table 1. No volumes are read, so they keep the zeros set by
// ZamhReadTaggedTable.
std::int32_t ZamhReadCurvesV2(ZamhCurveTable* table, const std::uint8_t* t, std::size_t size,
                              const ZamhPlaneList* planes, const ZamhCurveCallbacks* cb) {
    (void)planes;
    if (size < 32 || !cb || !cb->store_sections) return kRefused;
    const int n1 = t[16], n0 = t[17];
    if (n1 < n0 || n0 < 1 || n1 > 6) return kRefused;
    const int levels = ZamhU16(t + 18);
    const int w1 = t[20], w0 = t[21];
    if ((w1 != 1 && w1 != 2) || (w0 != 1 && w0 != 2)) return kRefused;
    const std::uint64_t bytes1 = static_cast<std::uint64_t>(levels) * n1 * w1;
    const std::uint64_t bytes0 = static_cast<std::uint64_t>(levels) * n0 * w0;
    // Both blocks are checked together, so the start of table 0 at 32 + bytes1 and the remaining
    // size computed below cannot run past the end.
    if (!ZamhInside(size, 32, bytes1 + bytes0)) return kRefused;
    table->table_count = 2;
    table->tables[0].components = n0;
    table->tables[0].full_scale = w0 == 1 ? 255 : 65535;
    table->tables[1].components = n1;
    table->tables[1].full_scale = w1 == 1 ? 255 : 65535;
    for (int i = 0; i < table->plane_count; ++i) table->planes[i].table = table->planes[i].code == 0 ? 0 : 1;
    ZamhCurveSections sections{};
    sections.layout = 0;
    sections.tables[1] = {w1, t + 32, size - 32};
    sections.tables[0] = {w0, t + 32 + bytes1, static_cast<std::size_t>(size - 32 - bytes1)};
    return cb->store_sections(table, &sections, levels) != 0 ? kRefused : 0;
}

std::int32_t ZamhReadTaggedTable(ZamhCurveTable* table, const std::uint8_t* stored, std::size_t size,
                                 const ZamhPlaneList* planes, const ZamhCurveCallbacks* cb) {
    if (!table || !stored || !planes || !cb) return kZamhBadCurveTable;
    // The defaults are written before the magic is checked, for all ten planes and not only those
    // in use. Readers depend on them: the straight curve serves planes without a stored curve, and
    // mode stays 0 except in version 5.
    for (auto& d : table->tables) std::memset(d.volumes, 0, sizeof(d.volumes));
    table->plane_count = planes->count < 0 ? 0 : (planes->count > 10 ? 10 : planes->count);
    table->mode = 0;
    for (int i = 0; i < 10; ++i) {
        table->planes[i].code = planes->codes[i];
        table->planes[i].table = 0;
        for (int j = 0; j < 256; ++j) table->planes[i].curve[j] = j * 256;
    }
    if (size < 12 || ZamhBytesDiffer(stored + 4, kZamhCurveMagic, 4) != 0) return kZamhBadCurveTable;
    std::int32_t r = kRefused;
    switch (ZamhU32(stored + 8)) {
        // Version 2 goes through a callback that can be replaced together with the others; the
        // remaining versions have fixed readers and vary only in how samples are stored.
        case 2: r = cb->read_v2 ? cb->read_v2(table, stored, size, planes, cb) : kRefused; break;
        case 3: r = ReadCurvesV3(table, stored, size, planes, cb); break;
        case 4: r = ReadCurvesV4(table, stored, size, planes, cb); break;
        case 5: r = ReadCurvesV5(table, stored, size, planes, cb); break;
        default: break;
    }
    return r != 0 ? kZamhBadCurveTable : kZamhOk;
}

// Copies 256 levels of each table into its rows. A 512-level source is thinned by taking every
// second level; for other counts the first 256 levels are used, and fewer than 256 are refused.
std::int32_t ZamhStoreCurveSections(ZamhCurveTable* table, const ZamhCurveSections* sections, std::int32_t levels) {
    if (!table || !sections) return 1;
    if (sections->layout != 0 && sections->layout != 1) return 1;
    if (levels < 256) return 1;
    const int step = levels == 512 ? 2 : 1;
    for (int k = 0; k < table->table_count && k < 10; ++k) {
        ZamhDotSizeTable& d = table->tables[k];
        const ZamhCurveSection& s = sections->tables[k];
        if (!s.samples || (s.width != 1 && s.width != 2) || !d.rows) return 1;
        const int n = d.components;
        if (n < 1 || n > 6) return 1;
        if (static_cast<std::uint64_t>(levels) * n * s.width > s.available) return 1;
        for (int level = 0; level < 256; ++level) {
            for (int c = 0; c < n; ++c) {
                // For 512 levels and 3 components, level 10 of component 1 is sample 512 + 20 =
                // 532 in layout 1 and 20 x 3 + 1 = 61 in layout 0.
                const std::uint64_t index = sections->layout == 1
                                                ? static_cast<std::uint64_t>(c) * levels + level * step
                                                : static_cast<std::uint64_t>(level * step) * n + c;
                d.rows[level][c] = SampleAt(s.samples + index * s.width, s.width);
            }
        }
    }
    return 0;
}

// Writes one component's column and returns the position after the last sample read. With 512
// samples, 6 and 7 both fall on row 3 and the later one remains. Below 256 samples the input is
// passed over and nothing is stored.
const std::uint8_t* ZamhReadCurveSamples(ZamhLevelRow* rows, const std::uint8_t* samples, std::int32_t count,
                                         std::int32_t component, std::int32_t step) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t v = ZamhU16(samples);
        samples += step;
        if (count == 256) {
            rows[i][component] = v;
        } else if (count > 256) {
            rows[(256 * static_cast<std::int64_t>(i)) / count][component] = v;
        }
    }
    return samples;
}

const ZamhCurveCallbacks kZamhStandardCurveCallbacks = {&ZamhStoreCurveSections, &ZamhReadCurveSamples, nullptr,
                                                        &ZamhReadCurvesV2};

// Only a bit form whose low four bits are 1 needs the reduction. Three-component tables then keep
// just their last component, moved to column 0 with its volume; tables with one component stay as
// they are, and other counts are refused.
std::int32_t ZamhReduceComponents(ZamhCurveTable* table, std::int32_t bit_form, std::int32_t level_count) {
    if (!table) return 0;
    if ((bit_form & 15) != 1) return 1;
    for (int k = 0; k < table->table_count && k < 10; ++k) {
        ZamhDotSizeTable& d = table->tables[k];
        if (d.components == 1) continue;
        if (d.components != 3 || !d.rows) return 0;
        for (int level = 0; level < level_count; ++level) {
            d.rows[level][0] = d.rows[level][2];
            d.rows[level][1] = 0;
            d.rows[level][2] = 0;
        }
        d.volumes[0] = d.volumes[2];
        d.volumes[1] = d.volumes[2] = 0;
        d.components = 1;
    }
    return 1;
}

ZamhCurveTable* ZamhLoadCurveTable(std::int32_t smb_id, const ZamhPlaneList* planes, std::int32_t bit_form,
                                   ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status) {
    std::int32_t local = 0;
    if (!status) status = &local;
    if (!planes || !pool || !access) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* table = ZamhPoolNew<ZamhCurveTable>(pool, status);
    if (!table) return nullptr;
    *status = ZamhAllocCurveRows(table, 256, pool);
    if (*status != kZamhOk) return nullptr;
    std::size_t size = 0;
    const std::uint8_t* stored = ZamhLoadTable(access, smb_id, status, &size);
    if (!stored) {
        // The accessor's table is released after a failed load too. The result is dropped here so
        // that the load's own status reaches the caller.
        ZamhFreeTable(access);
        return nullptr;
    }
    std::int32_t r = ZamhReadTaggedTable(table, stored, size, planes, &kZamhStandardCurveCallbacks);
    if (r == kZamhOk && !ZamhReduceComponents(table, bit_form, 256)) r = kZamhBadCurveTable;
    // The stored bytes are released whether or not reading succeeded. A reading error takes
    // precedence over one from the release.
    const std::int32_t f = ZamhFreeTable(access);
    *status = r != kZamhOk ? r : f;
    return *status == kZamhOk ? table : nullptr;
}

// ---- Curve file (option 560) ----------------------------------------------------------

void ZamhInterpolateCurve(std::int32_t* curve, const std::int32_t* map, std::int32_t f, std::int32_t* scratch) {
    // The curve is rewritten in place, so the interpolation must read from a copy; otherwise later
    // entries would pick up values already changed.
    std::memcpy(scratch, curve, 256 * sizeof(std::int32_t));
    for (int i = 0; i < 256; ++i) {
        const std::int32_t v = map[i] < 0 ? 0 : map[i];
        // The map value is a curve position with f fraction bits. For f = 4, 1000 gives entry 62
        // and remainder 8, scaled to 128 of 256, so the result lies halfway between entries 62 and
        // 63. From 255 on the last entry is used, as there is no next one.
        std::int32_t p = v >> f;
        if (p > 255) p = 255;
        const std::int32_t r = (v & ((1 << f) - 1)) << (8 - f);
        curve[i] = p < 255 ? scratch[p] + ((scratch[p + 1] - scratch[p]) * r) / 256 : scratch[255];
    }
}

std::int32_t ZamhApplyCurveFile(ZamhCurvePlane* planes, const ZamhCurveFileRecord* record, std::int32_t plane_count) {
    if (!planes || !record) return -1;
    const std::int32_t f = record->fraction_bits;
    // The interpolation shifts by f and by 8 - f, so values outside 0 to 8 must not reach it.
    if (f < 0 || f > 8) return -1;
    std::int32_t scratch[256];
    for (int i = 0; i < plane_count && i < 10; ++i) {
        if (planes[i].code == 255 || record->codes[i] == 255) continue;
        ZamhInterpolateCurve(planes[i].curve, record->curves[i], f, scratch);
    }
    return 0;
}

// Checks everything before the first write to the record, so a refused file leaves it as it was.
// The bounds come from the length in the file's first word.
std::int32_t ZamhReadCurveFile(ZamhCurveTable* table, ZamhCurveFileRecord* record, const std::uint8_t* file,
                               const ZamhPlaneList* planes) {
    if (!table || !record || !file || !planes) return -1;
    const std::uint32_t total = ZamhU32(file);
    if (total < 32) return -1;
    const std::uint32_t count = ZamhU32(file + 24);
    // The count is limited to 12 here, before it is multiplied below and used to fill the 12-entry
    // arrays.
    if (ZamhU32(file + 8) != 400 || ZamhU32(file + 16) != 256 || ZamhU32(file + 20) != 12 || count > 12) return -1;
    if (total < count * 512u + 128u || !ZamhInside(total, 32, 8u * count)) return -1;
    std::int32_t codes[12] = {};
    std::uint32_t offsets[12] = {};
    for (std::uint32_t k = 0; k < count; ++k) {
        offsets[k] = ZamhU32(file + 32 + 8 * k);
        codes[k] = ZamhKnownInkCode(static_cast<std::int32_t>(ZamhU32(file + 32 + 8 * k + 4)));
        if (!ZamhInside(total, offsets[k], 512)) return -1;
    }
    std::int32_t map[10];
    ZamhMapPlanes(map, planes, codes, static_cast<std::int32_t>(count));
    for (int i = 0; i < table->plane_count && i < 10; ++i) {
        if (map[i] < 0) continue;
        // Setting the code marks the plane as mapped. Planes skipped above keep 255, which
        // ZamhApplyCurveFile passes over.
        record->codes[i] = table->planes[i].code;
        const std::uint8_t* values = file + offsets[map[i]];
        for (int j = 0; j < 256; ++j) record->curves[i][j] = ZamhU16(values + 2 * j);
    }
    return 0;
}

std::int32_t ZamhUseCurveFile(ZamhCurveTable* table, std::int32_t* done, const std::uint8_t* file,
                              const ZamhPlaneList* planes, ZamhPool* pool) {
    if (done) *done = 1;
    if (!table || !file || !pool) return kZamhMissing;
    std::int32_t status = 0;
    auto* record = ZamhPoolNew<ZamhCurveFileRecord>(pool, &status);
    if (!record) return status;
    // The file's values carry 4 fraction bits, so an entry j of 16 x j leaves the plane's curve
    // unchanged.
    record->fraction_bits = 4;
    for (auto& c : record->codes) c = 255;
    if (ZamhReadCurveFile(table, record, file, planes) == 0) ZamhApplyCurveFile(table->planes, record, table->plane_count);
    return ZamhPoolFree(pool, record);
}
