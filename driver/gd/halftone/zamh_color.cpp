/*
 * Turns a colour table file into a ZamhColorGrid allocated from the caller's pool.
 * ZamhOpenColorTable loads the file and checks its version byte, ParseTagged walks the tagged
 * records and notes where the bulky ones lie, and ZamhLoadColorTable then checks that the set is
 * complete and copies the data out. Copying matters because the file is released before the grid
 * is returned. Ink set 0 selects a single-channel table, and any other value a full colour grid.
 * Document key 2 also fills an adjustment record held by the context.
 */
#include "driver/gd/halftone/zamh_color.h"

#include <cstring>

#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_pool.h"
#include "driver/gd/halftone/zamh_tables.h"

namespace {

// Findings of the tag walk that can only be used once all records are seen, since they may come in
// any order. The pointers lead into the file's bytes and own nothing, so they are good only while
// the file is loaded.
struct Parsed {
    // "clut"
    const std::uint8_t* clut_grid = nullptr;
    // Counts the bytes from the start of the grid to the end of the file, not the size of the
    // grid; the loader compares it with the size it works out.
    std::uint64_t clut_grid_bytes = 0;
    bool have_clut = false;
    // "mlut"
    const std::uint8_t* mlut_values = nullptr;
    int mlut_size = 0;
    bool have_mlut = false;
    // "cgry", "gmcn"
    const std::uint8_t* gray_table = nullptr;
    std::uint64_t gray_table_bytes = 0;
    const std::uint8_t* gray_map = nullptr;
    // "egry" values
    const std::uint8_t* gray_values = nullptr;
    std::int32_t gray_value_mode = 0;
    bool have_encd = false;
};

// Reads a byte as two's complement: 127 stays 127, and 200 becomes -56.
inline std::int32_t Signed8(std::uint8_t b) { return b > 127 ? static_cast<std::int32_t>(b) - 256 : b; }

// Reads the header, the channel codes and the axis positions, and leaves the grid itself in place
// for the loader to copy. With 3 axes, 6 channels and 17 nodes per axis, the codes start at 10,
// the axes at 16 and the grid at 16 + 51 = 67. A fourth axis adds one size byte, which moves the
// codes to 11.
std::int32_t ReadClut(ZamhColorGrid* grid, const std::uint8_t* s, std::uint64_t avail, Parsed* parsed) {
    if (avail < 10) return kZamhBadColorTable;
    const int axes = s[4];
    const int channels = s[5];
    if (axes != 3 && axes != 4) return kZamhBadColorTable;
    const int nx = s[7], ny = s[8], nz = s[9];
    // These limits keep the copies below inside the 16 channel codes and the 64 positions of an
    // axis.
    if (channels > 16 || nx > 64 || ny > 64 || nz > 64) return kZamhBadColorTable;
    std::uint64_t pos = 10;
    int n4 = 1;
    if (axes == 4) {
        if (avail < 11) return kZamhBadColorTable;
        n4 = s[10];
        if (n4 > 64) return kZamhBadColorTable;
        pos = 11;
    }
    if (pos + channels > avail) return kZamhBadColorTable;
    int black = -1;
    // Clears all 16 codes so that entries past the channel count are 0 and not left over.
    for (int k = 0; k < 16; ++k) grid->codes[k] = 0;
    for (int k = 0; k < channels; ++k) {
        grid->codes[k] = s[pos + k];
        if (s[pos + k] == 0) black = k;
    }
    (void)black;   // the position of the black channel; the LUT finds it from the codes
    pos += channels;
    const int sizes[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        // Checked before each copy, because the three sizes come from the file and the position
        // moves on with every axis.
        if (pos + sizes[a] > avail) return kZamhBadColorTable;
        std::memset(grid->axis[a], 0, 64);
        std::memcpy(grid->axis[a], s + pos, sizes[a]);
        pos += sizes[a];
    }
    // The positions of the fourth axis are stepped over and not stored.
    if (axes == 4) pos += n4;
    if (pos > avail) return kZamhBadColorTable;
    grid->axes = axes;
    grid->channels = channels;
    grid->nx = nx;
    grid->ny = ny;
    grid->nz = nz;
    parsed->clut_grid = s + pos;
    parsed->clut_grid_bytes = avail - pos;
    parsed->have_clut = true;
    return kZamhOk;
}

// Walks a directory that has its count at byte 20 and 8-byte entries from byte 24. A record is
// known by the four bytes at its offset, not by the entry, and its length is checked only against
// the end of the file. Unknown tags, and those meant for the other kind of ink set, are ignored.
std::int32_t ParseTagged(ZamhColorGrid* grid, ZamhAdjustRecord* adjust, Parsed* parsed, std::int32_t ink_set,
                         const std::uint8_t* file, std::size_t size, ZamhPool* pool) {
    if (size < 24) return kZamhBadColorTable;
    const std::uint32_t count = ZamhU32(file + 20);
    // The product is formed in 64 bits, since a large count times 8 would wrap in 32 and pass the
    // check.
    if (count == 0 || !ZamhInside(size, 24, static_cast<std::uint64_t>(count) * 8)) return kZamhBadColorTable;
    const bool colour = ink_set != 0;
    for (std::uint32_t e = 0; e < count; ++e) {
        const std::uint8_t* entry = file + 24 + 8 * e;
        const std::uint32_t offset = ZamhU32(entry + 4);
        // Four bytes must lie inside the file before the tag can be compared; each branch then
        // asks for the length it reads.
        if (!ZamhInside(size, offset, 4)) return kZamhBadColorTable;
        const std::uint8_t* s = file + offset;
        const std::uint64_t avail = size - offset;
        auto need = [&](std::uint64_t n) { return avail >= n; };
        if (!ZamhBytesDiffer(s, "dncn", 4) || !ZamhBytesDiffer(s, "hucn", 4)) {
            // With no adjustment record to fill, the density, hue and chroma records are skipped
            // without a length check.
            if (!adjust) continue;
            if (!need(7)) return kZamhBadColorTable;
            std::int32_t* out = !ZamhBytesDiffer(s, "dncn", 4) ? adjust->density : adjust->hue;
            for (int k = 0; k < 3; ++k) out[k] = Signed8(s[4 + k]);
        } else if (!ZamhBytesDiffer(s, "chcn", 4)) {
            if (!adjust) continue;
            if (!need(5)) return kZamhBadColorTable;
            adjust->chroma = Signed8(s[4]);
        } else if (!ZamhBytesDiffer(s, colour ? "cdbg" : "mdbg", 4)) {
            // The tag looked for depends on the ink set, so a file may carry both records and each
            // kind of load takes its own.
            if (!need(8)) return kZamhBadColorTable;
            grid->density_a = ZamhU16(s + 4);
            grid->density_b = ZamhU16(s + 6);
        } else if (!ZamhBytesDiffer(s, "encd", 4)) {
            if (!need(8)) return kZamhBadColorTable;
            grid->duty_mode = s[4];
            parsed->gray_value_mode = s[6];
            parsed->have_encd = true;
        } else if (!ZamhBytesDiffer(s, "clut", 4)) {
            if (!colour) continue;
            const std::int32_t r = ReadClut(grid, s, avail, parsed);
            if (r != kZamhOk) return r;
        } else if (!ZamhBytesDiffer(s, "mlut", 4)) {
            if (colour) continue;
            if (!need(8)) return kZamhBadColorTable;
            const int n = s[7];
            if (n > 64) return kZamhBadColorTable;
            // The header is followed by n axis positions and n values of a byte each: n = 17 needs
            // 8 + 34 = 42 bytes.
            if (!need(8u + 2u * n)) return kZamhBadColorTable;
            grid->channels = 1;
            // One position list serves all three axes, which also satisfies the loader's demand
            // for equal sizes.
            grid->nx = grid->ny = grid->nz = n;
            grid->codes[0] = 0;
            for (int a = 0; a < 3; ++a) {
                std::memset(grid->axis[a], 0, 64);
                std::memcpy(grid->axis[a], s + 8, n);
            }
            parsed->mlut_values = s + 8 + n;
            parsed->mlut_size = n;
            parsed->have_mlut = true;
        } else if (!ZamhBytesDiffer(s, "cgry", 4)) {
            if (!need(8)) return kZamhBadColorTable;
            // The table follows two byte lists whose lengths stand at 5 and 7. Lengths of 6 and 17
            // put it at 8 + 6 + 17 = 31.
            const std::uint64_t start = 8u + s[5] + s[7];
            if (start > avail) return kZamhBadColorTable;
            parsed->gray_table = s + start;
            parsed->gray_table_bytes = avail - start;
        } else if (!ZamhBytesDiffer(s, "gmcn", 4)) {
            if (!need(6 + 256)) return kZamhBadColorTable;
            parsed->gray_map = s + 6;
        } else if (!ZamhBytesDiffer(s, "gama", 4)) {
            if (!need(6)) return kZamhBadColorTable;
            grid->gamma = ZamhU16(s + 4);
        } else if (!ZamhBytesDiffer(s, "egry", 4)) {
            if (!colour) continue;
            if (!need(14)) return kZamhBadColorTable;
            const int c = s[5];
            const int m = s[7];
            // After the 14-byte header come c bytes, m breakpoints and then m * c values of two
            // bytes. With c = 6 and m = 17 the values start at 37 and take 204 bytes, so 241 are
            // needed.
            const std::uint64_t values_at = 14u + c + m;
            if (!need(values_at + 2u * m * c)) return kZamhBadColorTable;
            // A second such record reuses the object already allocated, so the last one in the
            // directory wins.
            if (!grid->gray) {
                std::int32_t status = 0;
                grid->gray = ZamhPoolNew<ZamhGrayPoints>(pool, &status);
                if (!grid->gray) return status;
            }
            ZamhGrayPoints* g = grid->gray;
            g->kind = s[10];
            g->count = m;
            g->channels = c;
            g->gamma = ZamhU16(s + 8);
            std::memset(g->breakpoints, 0, sizeof(g->breakpoints));
            std::memcpy(g->breakpoints, s + 14 + c, m);
            parsed->gray_values = s + values_at;
        }
    }
    // The encd record is compulsory for both kinds of ink set.
    return parsed->have_encd ? kZamhOk : kZamhBadColorTable;
}

}  // namespace

// Everything the grid keeps is allocated from the pool, so nothing is released on the error paths;
// a failed call may leave the grid partly filled, and it must not be used.
std::int32_t ZamhLoadColorTable(ZamhColorGrid* grid, ZamhAdjustRecord* adjust, const ZamhPlaneContext* context,
                                std::int32_t ink_set, const std::uint8_t* file, std::size_t size, ZamhPool* pool) {
    if (!grid || !context || !file || !pool) return kZamhMissing;
    Parsed parsed;
    std::int32_t r = ParseTagged(grid, adjust, &parsed, ink_set, file, size, pool);
    if (r != kZamhOk) return r;
    const bool colour = ink_set != 0;
    if (!colour) {
        if (!parsed.have_mlut) return kZamhBadColorTable;
        grid->axes = 3;
        // Gray records found in the file are dropped for ink set 0, so the steps below act as if
        // they were absent.
        parsed.have_clut = false;
        parsed.gray_table = nullptr;
        parsed.gray_map = nullptr;
    } else if (!parsed.have_clut) {
        return kZamhBadColorTable;
    }
    if (grid->nx != grid->ny || grid->nx != grid->nz) return kZamhBadColorTable;
    // With 17 nodes per axis there are 4913 nodes, and 6 channels make 29478 bytes. A fourth axis
    // multiplies this by 17 again, so the sums are kept in 64 bits.
    std::uint64_t nodes = static_cast<std::uint64_t>(grid->nx) * grid->nx * grid->nx;
    if (grid->axes == 4) nodes *= static_cast<std::uint64_t>(grid->nx);
    const std::uint64_t bytes = nodes * static_cast<std::uint64_t>(grid->channels);
    std::int32_t status = 0;
    grid->grid = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, bytes, 1, &status));
    if (!grid->grid) return status;
    if (colour) {
        if (bytes > parsed.clut_grid_bytes) return kZamhBadColorTable;
        std::memcpy(grid->grid, parsed.clut_grid, bytes);
    } else {
        if (grid->channels != 1) return kZamhMissing;
        const std::uint64_t n = static_cast<std::uint64_t>(grid->nx);
        // The n values go on the grid's diagonal, where the three coordinates are equal; no other
        // node is written here. For n = 17, value 2 lands at 2 * 289 + 2 * 17 + 2 = 614.
        for (std::uint64_t i = 0; i < n; ++i) grid->grid[i * n * n + i * n + i] = parsed.mlut_values[i];
    }
    if (colour && grid->gray) {
        ZamhGrayPoints* g = grid->gray;
        const std::uint64_t values = static_cast<std::uint64_t>(g->count) * g->channels;
        g->values = static_cast<std::int32_t*>(ZamhPoolAlloc(pool, values * 4, 1, &status));
        if (!g->values) return status;
        // Widens the 16-bit file values to 32 bits. ParseTagged has already checked that count *
        // channels of them lie inside the file.
        for (std::uint64_t i = 0; i < values; ++i) g->values[i] = ZamhU16(parsed.gray_values + 2 * i);
        // Set here and not during the walk, because the encd record that holds it may come after
        // the gray points.
        g->value_mode = parsed.gray_value_mode;
    } else if (!colour) {
        grid->gray = nullptr;
    }

    // Adjustment record (document key 2).
    if (context->document_key == 2 && !parsed.gray_table) return kZamhBadColorTable;
    if (!adjust) return kZamhOk;
    if (parsed.gray_table && colour) {
        // A gray table is accepted only with conversion mode 0. The test stands after the early
        // return, so a caller without an adjustment record is not held to it.
        if (context->conversion_mode != 0) return kZamhNoRow;
        const std::uint64_t gray_bytes = static_cast<std::uint64_t>(grid->nx) * grid->channels;
        if (gray_bytes > parsed.gray_table_bytes) return kZamhBadColorTable;
        // Asks for at least one byte, so that a table with no nodes or channels does not turn into
        // a request for zero bytes.
        adjust->gray_table = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, gray_bytes ? gray_bytes : 1, 1, &status));
        if (!adjust->gray_table) return status;
        std::memcpy(adjust->gray_table, parsed.gray_table, gray_bytes);
    }
    // Without a map in the file only entry 0 is written, as 255; the other 255 entries are not
    // touched.
    if (parsed.gray_map)
        std::memcpy(adjust->gray_map, parsed.gray_map, 256);
    else
        adjust->gray_map[0] = 255;
    adjust->color_flag = colour ? 1 : 0;
    return kZamhOk;
}

// Returns a grid that belongs to the pool, or null with the reason in status. status may be null,
// in which case a local takes the code. A failed call frees neither the grid nor the adjustment
// record; they stay until the pool goes.
ZamhColorGrid* ZamhOpenColorTable(ZamhPlaneContext* context, std::int32_t cmm_id, std::int32_t ink_set, ZamhPool* pool,
                                  ZamhTableAccess* access, std::int32_t* status) {
    std::int32_t local = 0;
    if (!status) status = &local;
    if (!context || !pool || !access) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* grid = ZamhPoolNew<ZamhColorGrid>(pool, status);
    if (!grid) return nullptr;
    // The record is made before the load because its presence tells the parser to keep the
    // adjustment values; for other documents the context is left as it came.
    if (context->document_key == 2) {
        context->adjust_record = ZamhPoolNew<ZamhAdjustRecord>(pool, status);
        if (!context->adjust_record) return nullptr;
    }
    std::size_t size = 0;
    const std::uint8_t* file = ZamhLoadTable(access, cmm_id, status, &size);
    if (!file) {
        // The access is released even after a failed load; the result is dropped so that status
        // keeps the loader's code.
        ZamhFreeTable(access);
        return nullptr;
    }
    // The size is tested first so that byte 15, the version digit, can be read.
    std::int32_t r = size < 16 || file[15] != '5' ? kZamhBadColorTable
                                                 : ZamhLoadColorTable(grid, context->adjust_record, context, ink_set,
                                                                      file, size, pool);
    // Freed whether or not the load worked. The load's error takes precedence, but a failed
    // release alone also makes the call return null.
    const std::int32_t f = ZamhFreeTable(access);
    *status = r != kZamhOk ? r : f;
    return *status == kZamhOk ? grid : nullptr;
}
