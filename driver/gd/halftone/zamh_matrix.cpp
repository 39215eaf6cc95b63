/*
 * Loads threshold matrices from resource tables into pool memory and assigns them to planes.
 * ZamhCreateMatrixSet reads a table that is either a list of matrix ids or one matrix for all
 * planes, then loads each distinct matrix once through ZamhLoadMatrix, which tells the plain from
 * the packed format by its magic bytes. Arranged matrices interleave the words of two rows and
 * repeat their first two words at the end. ZamhLoadMatrixOffsets can afterwards replace the
 * per-plane offsets, and needs the finished set because it scales by matrix size.
 */
#include "driver/gd/halftone/zamh_matrix.h"

#include <cstring>

#include "driver/gd/halftone/zamh_pool.h"
#include "driver/gd/halftone/zamh_tables.h"

namespace {

std::uint32_t* NewWords(ZamhPool* pool, std::uint64_t count, std::int32_t* status) {
    return static_cast<std::uint32_t*>(ZamhPoolAlloc(pool, count * 4, 1, status));
}

// The arranged position of pixel (row, column): row pair after row pair, inside a row pair
// column after column with the upper and the lower row's words side by side.
inline std::uint64_t ArrangedIndex(std::uint64_t row, std::uint64_t column, std::uint64_t width) {
    // With width 8, row 3 and column 5 land at 2 * 8 + 10 + 1 = 27. The height must be even: an
    // unpaired last row would be spread past width times height.
    return (row & ~std::uint64_t{1}) * width + 2 * column + (row & 1);
}

struct PlainHeader {
    std::uint32_t entries_at, cell_width, cell_height, width, height, hshift, vshift;
};

// Reduces both header versions to one PlainHeader. Version 1 has its entries at byte 36 and no
// shifts; version 2 states its own entry position and shifts.
std::int32_t CheckMatrixHeader(const std::uint8_t* m, std::size_t size, PlainHeader* h) {
    if (size < 12) return kZamhBadPlainMatrix;
    const std::uint32_t version = ZamhU32(m + 8);
    if (version == 1) {
        if (size < 36) return kZamhBadPlainMatrix;
        *h = {36, ZamhU32(m + 16), ZamhU32(m + 20), ZamhU32(m + 28), ZamhU32(m + 32), 0, 0};
        if (h->cell_width < 1 || h->cell_width > 4 || h->cell_height < 1 || h->cell_height > 4)
            return kZamhBadPlainMatrix;
    } else if (version == 2) {
        if (size < 72) return kZamhBadPlainMatrix;
        const std::uint32_t per_cell = ZamhU32(m + 16);
        *h = {ZamhU32(m + 12), ZamhU32(m + 20), ZamhU32(m + 24), ZamhU32(m + 32), ZamhU32(m + 36),
              ZamhU32(m + 52), ZamhU32(m + 56)};
        const std::uint32_t cells = ZamhU32(m + 28);
        const std::uint32_t maximum = ZamhU32(m + 40);
        const std::uint32_t extra = ZamhU32(m + 68);
        // The first test keeps extra + 72 from wrapping around in 32 bits before it is compared
        // with the stated entry position.
        if (extra > 0xFFFFFFFFu - 72 || h->entries_at != extra + 72 || maximum != 4080) return kZamhBadPlainMatrix;
        if (h->width % 2 || h->height % 2) return kZamhBadPlainMatrix;
        const bool eight = per_cell == 8 && ((h->cell_width == 4 && h->cell_height == 2) ||
                                              (h->cell_width == 2 && h->cell_height == 4));
        const bool sixteen = per_cell == 16 && h->cell_width == 4 && h->cell_height == 4;
        if (!eight && !sixteen) return kZamhBadPlainMatrix;
        // A matrix may be shifted along one axis only.
        if (h->hshift > 0 && h->vshift > 0) return kZamhBadPlainMatrix;
        // The cells must cover the matrix exactly; the products are formed in 64 bits. A 16 by 8
        // matrix of 4 by 2 cells needs a cell count of 16.
        if (static_cast<std::uint64_t>(cells) * h->cell_width * h->cell_height !=
            static_cast<std::uint64_t>(h->width) * h->height)
            return kZamhBadPlainMatrix;
    } else {
        return kZamhBadPlainMatrix;
    }
    if (h->width == 0 || h->height == 0) return kZamhBadPlainMatrix;
    // Neither divisor can be zero here, because both version branches have already limited the
    // cell sizes.
    if (h->width % h->cell_width || h->height % h->cell_height) return kZamhBadPlainMatrix;
    if (!ZamhInside(size, h->entries_at, 2ull * h->width * h->height)) return kZamhBadPlainMatrix;
    return kZamhOk;
}

// Resolves the ranks into final thresholds and replaces the cell-ordered arrays with one arranged
// array. The cell heights accepted here are 2 and 4, which together with the header's divisibility
// check gives the even height that ArrangedIndex needs.
std::int32_t ArrangeMatrixTiles(ZamhMatrix* m, ZamhPool* pool) {
    const std::uint32_t cw = static_cast<std::uint32_t>(m->cell_width), ch = static_cast<std::uint32_t>(m->cell_height);
    const bool supported = (cw == 2 && ch == 2) || (cw == 4 && ch == 2) || (cw == 2 && ch == 4) || (cw == 4 && ch == 4);
    if (!supported) return kZamhBadPlainMatrix;
    const std::uint64_t w = static_cast<std::uint64_t>(m->width), h = static_cast<std::uint64_t>(m->height);
    std::int32_t status = 0;
    std::uint32_t* arranged = NewWords(pool, w * h + 2, &status);
    if (!arranged) return status;
    const std::uint32_t per_cell = cw * ch;
    std::uint64_t cell_start = 0;
    for (std::uint64_t cy = 0; cy < h / ch; ++cy) {
        for (std::uint64_t cx = 0; cx < w / cw; ++cx, cell_start += per_cell) {
            for (std::uint32_t i = 0; i < per_cell; ++i) {
                // A cell's words lie together in the source, and the rank at position i says which
                // of that cell's thresholds belongs there. In a 2 by 2 cell, position 3 is the
                // lower right pixel, and rank 0 gives it the cell's first threshold.
                const std::uint32_t rank = m->ranks[cell_start + i];
                // A rank beyond the cell would pick a threshold of a neighbouring cell or read
                // past the array.
                if (rank >= per_cell) return kZamhBadPlainMatrix;
                const std::uint64_t row = cy * ch + i / cw, column = cx * cw + i % cw;
                arranged[ArrangedIndex(row, column, w)] = m->thresholds[cell_start + rank];
            }
        }
    }
    arranged[w * h] = arranged[0];
    arranged[w * h + 1] = arranged[1];
    // The old arrays can go only now, since the loop above reads both. Ranks then becomes null
    // because the arranged thresholds no longer need them.
    ZamhPoolFree(pool, m->thresholds);
    ZamhPoolFree(pool, m->ranks);
    m->thresholds = arranged;
    m->ranks = nullptr;
    return kZamhOk;
}

std::int32_t LoadPlainMatrix(ZamhMatrix* m, const std::uint8_t* data, std::size_t size, std::int32_t arrangement,
                             ZamhPool* pool) {
    PlainHeader h{};
    std::int32_t r = CheckMatrixHeader(data, size, &h);
    if (r != kZamhOk) return r;
    const std::uint64_t count = static_cast<std::uint64_t>(h.width) * h.height;
    std::int32_t status = 0;
    m->thresholds = NewWords(pool, count + 2, &status);
    if (!m->thresholds) return status;
    m->ranks = NewWords(pool, count + 2, &status);
    if (!m->ranks) return status;
    const std::uint8_t* entries = data + h.entries_at;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint16_t e = ZamhU16(entries + 2 * i);
        // Each 16-bit entry holds the threshold in its low 12 bits and the rank in its top 4:
        // 0x3FF0 is threshold 4080 with rank 3.
        m->thresholds[i] = e & 4095u;
        m->ranks[i] = e >> 12;
    }
    m->thresholds[count] = m->thresholds[0];
    // A version 1 matrix can have a single entry, which leaves no second word to repeat.
    m->thresholds[count + 1] = count > 1 ? m->thresholds[1] : 0;
    m->width = static_cast<std::int32_t>(h.width);
    m->height = static_cast<std::int32_t>(h.height);
    m->hshift = h.hshift;
    m->vshift = h.vshift;
    m->cell_width = static_cast<std::int32_t>(h.cell_width);
    m->cell_height = static_cast<std::int32_t>(h.cell_height);
    m->cells_across = static_cast<std::int32_t>(h.width / h.cell_width);
    m->cells_down = static_cast<std::int32_t>(h.height / h.cell_height);
    // The size and cell fields must be set before this call, as the arranging step works from
    // them.
    return arrangement == kZamhArranged ? ArrangeMatrixTiles(m, pool) : kZamhOk;
}

// Reads a matrix whose entries are packed at 1 to 32 bits each. Version 2 can carry offsets for
// the planes, while version 3 has none and leaves them at zero. No ranks are produced, and the
// cell fields are left untouched.
std::int32_t LoadPackedMatrix(ZamhMatrix* m, std::int32_t offsets[10][2], const std::uint8_t* d, std::size_t size,
                              std::int32_t plane_count, std::int32_t arrangement, ZamhPool* pool) {
    if (size < 28) return kZamhBadPackedMatrix;
    const int version = d[9];
    if (!((version == 2 && d[25] == 0) || (version == 3 && d[27] == 0))) return kZamhBadPackedMatrix;
    const std::uint32_t entries_at = ZamhU16(d + 10);
    const std::uint32_t w = ZamhU16(d + 12), h = ZamhU16(d + 14);
    const std::uint32_t bits = 8u * d[22] + d[23];
    // Even sizes let the rows pair up in the arranged order and guarantee at least four entries,
    // so the two repeated words exist.
    if (w == 0 || h == 0 || w % 2 || h % 2 || bits == 0 || bits > 32) return kZamhBadPackedMatrix;
    std::uint32_t shift = 0;
    bool horizontal = false;
    for (int k = 0; k < 10; ++k) offsets[k][0] = offsets[k][1] = 0;
    if (version == 2) {
        shift = d[24];
        horizontal = d[27] != 0;
        // With 25 here, the header holds one list of offset pairs per supported plane count, each
        // at its own position. Counts without a list, such as 3 or 9, are rejected.
        if (d[26] == 25) {
            auto pairs = [&](std::uint32_t at, int n) {
                if (!ZamhInside(size, at, 4u * n)) return false;
                for (int k = 0; k < n; ++k) {
                    offsets[k][0] = ZamhU16(d + at + 4 * k);
                    offsets[k][1] = ZamhU16(d + at + 4 * k + 2);
                }
                return true;
            };
            bool ok = true;
            switch (plane_count) {
                case 1: break;
                case 4: ok = pairs(32, 4); break;
                case 5: case 6: ok = pairs(48, plane_count); break;
                case 7: ok = pairs(72, 7); break;
                case 8: ok = pairs(100, 8); break;
                case 10:
                    // Ten planes reuse the list for eight; the last two planes take the fixed
                    // pairs below.
                    ok = pairs(100, 8);
                    offsets[8][0] = 100; offsets[8][1] = 70;
                    offsets[9][0] = 250; offsets[9][1] = 110;
                    break;
                default: ok = false; break;
            }
            if (!ok) return kZamhBadPackedMatrix;
        } else if (d[26] != 0) {
            return kZamhBadPackedMatrix;
        }
    } else {
        shift = ZamhU16(d + 24);
        horizontal = d[26] != 0;
    }
    const std::uint64_t count = static_cast<std::uint64_t>(w) * h;
    // The bit total is rounded up to whole bytes: 6 entries of 12 bits need 9 bytes.
    if (!ZamhInside(size, entries_at, (count * bits + 7) / 8)) return kZamhBadPackedMatrix;
    std::int32_t status = 0;
    m->thresholds = NewWords(pool, count + 2, &status);
    if (!m->thresholds) return status;
    const std::uint8_t* src = d + entries_at;
    auto value = [&](std::uint64_t j) {
        std::uint64_t bit = j * bits;
        std::uint32_t v = 0;
        // Bits are taken lowest first, and entries may straddle bytes. With 12 bits, entry 1
        // starts at bit 12, so its low four bits are the upper half of byte 1 and the rest is byte
        // 2.
        for (std::uint32_t b = 0; b < bits; ++b, ++bit) v |= static_cast<std::uint32_t>((src[bit >> 3] >> (bit & 7)) & 1u) << b;
        return v;
    };
    if (arrangement == kZamhArranged) {
        for (std::uint64_t j = 0; j < count; ++j) m->thresholds[ArrangedIndex(j / w, j % w, w)] = value(j);
        m->thresholds[count] = m->thresholds[0];
        m->thresholds[count + 1] = m->thresholds[1];
    } else {
        m->thresholds[0] = value(0);
    }
    m->width = static_cast<std::int32_t>(w);
    m->height = static_cast<std::int32_t>(h);
    // The header has one shift and a direction flag, so one of the two fields is zero.
    m->hshift = horizontal ? shift : 0;
    m->vshift = horizontal ? 0 : shift;
    m->ranks = nullptr;
    return kZamhOk;
}

// The plane of the list's id i.
int PlaneOfId(int i, int plane_count) {
    static const int kOrder[10] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9};
    // With more than three planes, the list starts with plane 3 and then goes on with planes 0, 1
    // and 2; from the fifth id on, position and plane agree. Shorter lists are in plane order.
    return plane_count > 3 ? kOrder[i] : i;
}

std::int32_t ReadMatrixIds(const std::uint8_t* d, std::size_t size, std::int32_t plane_count, std::int32_t ids[10]) {
    if (size < 16) return kZamhBadMatrixList;
    const std::uint32_t declared = ZamhU32(d);
    // The declared length has to hold the 16-byte header and a 16-bit id per plane, 24 bytes for
    // four planes, and must not exceed the loaded size. This bounds the reads below.
    if (declared < 2u * plane_count + 16 || declared > size || d[8] != 1 || d[9] < plane_count) return kZamhBadMatrixList;
    for (int i = 0; i < plane_count; ++i) ids[PlaneOfId(i, plane_count)] = ZamhU16(d + 16 + 2 * i);
    return kZamhOk;
}

}  // namespace

// Releases the arrays but not the record itself. Clearing the pointers makes a second call do
// nothing and marks the matrix as not loaded.
void ZamhFreeMatrix(ZamhMatrix* matrix, ZamhPool* pool) {
    if (!matrix) return;
    if (matrix->thresholds) ZamhPoolFree(pool, matrix->thresholds);
    if (matrix->ranks) ZamhPoolFree(pool, matrix->ranks);
    matrix->thresholds = nullptr;
    matrix->ranks = nullptr;
}

std::int32_t ZamhLoadMatrix(ZamhMatrix* matrix, std::int32_t offsets[10][2], const std::uint8_t* data, std::size_t size,
                            std::int32_t plane_count, std::int32_t arrangement, ZamhPool* pool) {
    if (!matrix || !offsets || !data || !pool) return kZamhMissing;
    if (size < 8) return kZamhBadPackedMatrix;
    std::int32_t r;
    // The magic is at byte 4 in both formats. A plain matrix carries no plane offsets, so they are
    // cleared here; the packed loader sets its own.
    if (!ZamhBytesDiffer(data + 4, kZamhPlainMatrixMagic, 4)) {
        for (int k = 0; k < 10; ++k) offsets[k][0] = offsets[k][1] = 0;
        r = LoadPlainMatrix(matrix, data, size, arrangement, pool);
    } else if (!ZamhBytesDiffer(data + 4, kZamhPackedMatrixMagic, 4)) {
        r = LoadPackedMatrix(matrix, offsets, data, size, plane_count, arrangement, pool);
    } else {
        return kZamhBadPackedMatrix;
    }
    if (r != kZamhOk) return r;
    // Needed in addition to the loaders' checks: a version 1 plain matrix can have odd sizes, and
    // neither loader tests its shifts for evenness.
    if (matrix->width % 2 || matrix->height % 2 || matrix->hshift % 2 || matrix->vshift % 2) return kZamhBadPackedMatrix;
    return kZamhOk;
}

// The set's matrices and the arrays they point to come from the pool. Each table load is followed
// by ZamhFreeTable before the next load, even when it fails, so table data must not be used after
// that call.
ZamhMatrixSet* ZamhCreateMatrixSet(std::int32_t set_table, std::int32_t plane_count, std::int32_t arrangement,
                                   ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status) {
    if (!status) return nullptr;
    if (!pool || !access) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* set = ZamhPoolNew<ZamhMatrixSet>(pool, status);
    if (!set) return nullptr;
    if (plane_count <= 0 || plane_count > 10) {
        *status = kZamhMissing;
        return nullptr;
    }
    std::int32_t ids[10];
    for (auto& id : ids) id = -1;
    std::size_t size = 0;
    const std::uint8_t* data = ZamhLoadTable(access, set_table, status, &size);
    if (!data) {
        ZamhFreeTable(access);
        return nullptr;
    }
    std::int32_t r;
    if (size >= 8 && !ZamhBytesDiffer(data + 4, kZamhMatrixListMagic, 4)) {
        r = ReadMatrixIds(data, size, plane_count, ids);
    } else {
        // The table is itself a matrix: giving every plane the same id makes the grouping below
        // yield one matrix, already loaded in slot 0.
        for (int k = 0; k < plane_count; ++k) ids[k] = set_table;
        r = ZamhLoadMatrix(&set->matrices[0], set->offsets, data, size, plane_count, arrangement, pool);
    }
    ZamhFreeTable(access);
    if (r != kZamhOk) {
        *status = r;
        return nullptr;
    }
    std::int32_t distinct[10];
    set->count = 0;
    // Gives planes with equal ids the same matrix. Ids 700, 701, 700, 702 give three matrices and
    // the plane map 0, 1, 0, 2.
    for (int k = 0; k < plane_count; ++k) {
        int found = -1;
        for (int j = 0; j < set->count; ++j) {
            if (distinct[j] == ids[k]) found = j;
        }
        if (found < 0) {
            found = set->count;
            distinct[set->count++] = ids[k];
        }
        set->plane_map[k] = found;
    }
    for (int j = 0; j < set->count; ++j) {
        // Skips slot 0 when the set table was the matrix. This relies on the threshold pointers of
        // a new set starting out null.
        if (set->matrices[j].thresholds) continue;
        data = ZamhLoadTable(access, distinct[j], status, &size);
        if (!data) {
            ZamhFreeTable(access);
            return nullptr;
        }
        // The loader fills pairs for all planes, but only planes mapped to this matrix may take
        // theirs; writing straight into the set would overwrite offsets taken from other matrices.
        std::int32_t pairs[10][2] = {};
        r = ZamhLoadMatrix(&set->matrices[j], pairs, data, size, plane_count, arrangement, pool);
        ZamhFreeTable(access);
        if (r != kZamhOk) {
            *status = r;
            return nullptr;
        }
        for (int k = 0; k < plane_count; ++k) {
            if (set->plane_map[k] != j) continue;
            set->offsets[k][0] = pairs[k][0];
            set->offsets[k][1] = pairs[k][1];
        }
    }
    *status = kZamhOk;
    return set;
}

// Call this after ZamhCreateMatrixSet, with a plane count no larger than the one used there,
// because it reads the plane map and matrix sizes. It overwrites offsets that came with the
// matrices; a table that fails the checks leaves them unchanged.
std::int32_t ZamhLoadMatrixOffsets(ZamhMatrixSet* set, std::int32_t offsets_table, std::int32_t plane_count,
                                   ZamhTableAccess* access) {
    if (!set || !access || plane_count <= 0 || plane_count > 10) return kZamhMissing;
    std::int32_t status = 0;
    std::size_t size = 0;
    const std::uint8_t* d = ZamhLoadTable(access, offsets_table, &status, &size);
    if (!d) {
        ZamhFreeTable(access);
        return status;
    }
    std::int32_t r = kZamhOk;
    if (size < 20 || ZamhBytesDiffer(d + 4, kZamhMatrixOffsetsMagic, 4) || ZamhU32(d + 16) < static_cast<std::uint32_t>(plane_count) ||
        !ZamhInside(size, 20, 6ull * plane_count)) {
        r = kZamhBadMatrixOffsets;
    } else {
        for (int i = 0; i < plane_count; ++i) {
            const std::uint8_t* b = d + 20 + 6 * i;
            const int plane = PlaneOfId(i, plane_count);
            const ZamhMatrix& m = set->matrices[set->plane_map[plane]];
            // Each offset is a fraction of the matrix size plus a fixed number of pixels, and a
            // zero denominator drops the fraction. Width 256 with bytes 1, 4, 2 gives 256 * 1 / 4
            // + 2 = 66.
            const std::int64_t column = b[2] + (b[1] ? (static_cast<std::int64_t>(m.width) * b[0]) / b[1] : 0);
            const std::int64_t row = b[5] + (b[4] ? (static_cast<std::int64_t>(m.height) * b[3]) / b[4] : 0);
            set->offsets[plane][0] = static_cast<std::int32_t>(column);
            set->offsets[plane][1] = static_cast<std::int32_t>(row);
        }
    }
    const std::int32_t f = ZamhFreeTable(access);
    // A format error takes precedence over the status of releasing the table.
    return r != kZamhOk ? r : f;
}
