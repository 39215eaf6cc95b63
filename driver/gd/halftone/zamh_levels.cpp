/*
 * Builds level tables from the dot-size tables of a curve table. Planes that name the same source
 * table share one block: Distinct assigns the blocks and CopyBlock fills them, rescaled to a full
 * scale of 4080. The 256-level path combines the components while copying, whereas the 511-level
 * path stores them plain and leaves that to ZamhExpandLevels, which interpolates each plane to
 * 65535 levels. Each block carries its component count in the word after its last level.
 */
#include "driver/gd/halftone/zamh_levels.h"

#include <cstring>

#include "driver/gd/halftone/zamh_curve.h"
#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_pool.h"

namespace {

// Blocks of the distinct dot-size tables in plane order; ids[] receives each block's table id.
template <typename Levels>
bool Distinct(Levels* out, const ZamhCurveTable* curves, std::int32_t ids[10]) {
    // The limit of ten planes also bounds ids and the blocks, since a plane adds at most one
    // block. Table ids 5, 5, 2 give two blocks and the plane map 0, 0, 1.
    const int planes = curves->plane_count;
    if (planes < 0 || planes > 10) return false;
    out->count = 0;
    for (int p = 0; p < planes; ++p) {
        const std::int32_t id = curves->planes[p].table;
        int block = -1;
        for (int j = 0; j < out->count; ++j) {
            if (ids[j] == id) block = j;
        }
        if (block < 0) {
            block = out->count;
            ids[out->count++] = id;
        }
        out->plane_block[p] = block;
    }
    return true;
}

// Copy and rescale one source table into a block of the given level count.
bool CopyBlock(std::uint32_t* block, const ZamhCurveTable* curves, std::int32_t id, int levels) {
    if (id < 0 || id > 9) return false;
    const ZamhDotSizeTable& d = curves->tables[id];
    if (!d.rows || d.components < 1 || d.components > 6 || d.full_scale == 0 || curves->level_count < levels) return false;
    const int n = d.components;
    for (int v = 0; v < levels; ++v) {
        // Components the source lacks are stored as 0, so later sums over a fixed number of
        // components stay correct.
        for (int c = 0; c < 6; ++c) ZamhLevel(block, v, c) = c < n ? static_cast<std::uint32_t>(d.rows[v][c]) : 0;
    }
    const std::uint32_t s = d.full_scale;
    if (s != 4080) {
        for (int v = 0; v < levels; ++v) {
            for (int c = 0; c < 6; ++c) {
                std::uint32_t& x = ZamhLevel(block, v, c);
                // Rounds to nearest by adding half the scale first; the product is formed in 64
                // bits because it can exceed 32. With full scale 255, a value of 100 becomes (127
                // + 408000) / 255 = 1600.
                x = static_cast<std::uint32_t>((s / 2 + static_cast<std::uint64_t>(x) * 4080u) / s);
            }
        }
    }
    return true;
}

}  // namespace

std::int32_t ZamhCopyLevels256(ZamhLevels256* out, const ZamhCurveTable* curves, std::int32_t bit_form) {
    std::int32_t ids[10];
    if (!Distinct(out, curves, ids)) return 1;
    for (int j = 0; j < out->count; ++j) {
        std::uint32_t* block = out->blocks[j];
        if (!CopyBlock(block, curves, ids[j], 256)) return 1;
        const int n = curves->tables[ids[j]].components;
        for (int v = 0; v < 256; ++v) {
            // Form 1 only adapts tables with one or two components: a single one is repeated in
            // the first three places, and of two the first becomes their sum. Tables with three or
            // more stay as copied.
            if (bit_form == 1) {
                if (n == 1) {
                    ZamhLevel(block, v, 1) = ZamhLevel(block, v, 2) = ZamhLevel(block, v, 0);
                } else if (n == 2) {
                    ZamhLevel(block, v, 0) += ZamhLevel(block, v, 1);
                    ZamhLevel(block, v, 2) = 0;
                }
            } else {
                // Running sums from the last component down, so the order of the loop matters:
                // 100, 200, 300 becomes 600, 500, 300.
                for (int i = n - 2; i >= 0; --i) ZamhLevel(block, v, i) += ZamhLevel(block, v, i + 1);
            }
        }
        block[256 * 6] = static_cast<std::uint32_t>(n);
    }
    return 0;
}

std::int32_t ZamhCopyLevels511(ZamhLevels511* out, const ZamhCurveTable* curves) {
    std::int32_t ids[10];
    if (!Distinct(out, curves, ids)) return 1;
    for (int j = 0; j < out->count; ++j) {
        if (!CopyBlock(out->blocks[j], curves, ids[j], 511)) return 1;
        out->blocks[j][511 * 6] = static_cast<std::uint32_t>(curves->tables[ids[j]].components);
    }
    return 0;
}

ZamhLevels256* ZamhCreateLevels256(const ZamhCurveTable* curves, std::int32_t bit_form, ZamhPool* pool,
                                   std::int32_t* status) {
    std::int32_t local = 0;
    if (!status) status = &local;
    if (!curves || !pool || (bit_form != 1 && bit_form != 2) || curves->plane_count > 10) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* levels = ZamhPoolNew<ZamhLevels256>(pool, status);
    if (!levels) return nullptr;
    if (ZamhCopyLevels256(levels, curves, bit_form) != 0) {
        *status = kZamhMissing;
        return nullptr;
    }
    *status = kZamhOk;
    return levels;
}

ZamhLevels511* ZamhCreateLevels511(const ZamhCurveTable* curves, const ZamhInkRecord* ink, std::int32_t plane_count,
                                   ZamhPool* pool, std::int32_t* status) {
    std::int32_t local = 0;
    if (!status) status = &local;
    // Only the low four bits select the form, so 34 and 66 both count as form 2.
    const std::uint32_t bits = ink ? (ink->bit_form & 15u) : 0;
    if (!curves || !ink || !pool || (bits != 1 && bits != 2) || plane_count < 1 || plane_count > 10 ||
        plane_count > curves->plane_count) {
        *status = kZamhMissing;
        return nullptr;
    }
    auto* levels = ZamhPoolNew<ZamhLevels511>(pool, status);
    if (!levels) return nullptr;
    if (ZamhCopyLevels511(levels, curves) != 0) {
        *status = kZamhMissing;
        return nullptr;
    }
    *status = kZamhOk;
    return levels;
}

// The buffer must arrive zeroed: components from n upward are not written for the interpolated
// levels, yet the form 2 sums read the first three components whatever n is.
std::int32_t ZamhExpandLevels(std::int32_t* expanded, const ZamhLevels511* levels, std::int32_t plane_count,
                              std::int32_t bit_form) {
    if (!expanded || !levels || plane_count < 1 || plane_count > 10) return kZamhMissing;
    for (int p = 0; p < plane_count; ++p) {
        const int block_index = levels->plane_block[p];
        if (block_index < 0 || block_index >= levels->count) return kZamhMissing;
        const std::uint32_t* block = levels->blocks[block_index];
        const int n = static_cast<int>(block[511 * 6]);
        if (n < 1 || n > 6) return kZamhMissing;
        std::int32_t* out = expanded + static_cast<std::size_t>(p) * kZamhExpandedLevels * 6;
        // The 511 source levels bound 510 intervals of 128 steps, which fill levels 0 to 65279.
        for (int b = 0; b < 510; ++b) {
            for (int t = 0; t < 128; ++t) {
                std::int32_t* level = out + static_cast<std::size_t>(128 * b + t) * 6;
                for (int c = 0; c < n; ++c) {
                    const std::int32_t lo = static_cast<std::int32_t>(block[b * 6 + c]);
                    const std::int32_t hi = static_cast<std::int32_t>(block[(b + 1) * 6 + c]);
                    // At t = 0 this is exactly lo. The division truncates toward zero, so results
                    // lean toward hi: from 0 to 64, step 64 gives 32 and step 127 already gives
                    // 64.
                    level[c] = hi + ((t - 128) * (hi - lo)) / 128;
                }
            }
        }
        // Level 65280 repeats the last interpolated level, and the levels above it are cleared.
        std::memcpy(out + 65280 * 6, out + 65279 * 6, 6 * sizeof(std::int32_t));
        for (int v = 65281; v < kZamhExpandedLevels; ++v) {
            for (int c = 0; c < n; ++c) out[v * 6 + c] = 0;
        }
        if ((bit_form & 15) == 2) {
            // Level[0] must be summed first, while level[1] still holds its own value; the other
            // order would count level[2] twice.
            for (int v = 0; v < kZamhExpandedLevels; ++v) {
                std::int32_t* level = out + static_cast<std::size_t>(v) * 6;
                level[0] = level[0] + level[1] + level[2];
                level[1] = level[1] + level[2];
            }
        }
    }
    return kZamhOk;
}
