// Dot-size level tables: the engine's dot-size tables turned into the level tables the
// screening stages read (256 levels for the standard engine, 511 for method 7, expanded there
// to 65535 levels per plane).
#pragma once

#include <cstdint>

#include "driver/gd/halftone/zamh_result.h"

struct ZamhPool;
struct ZamhCurveTable;
struct ZamhInkRecord;

inline constexpr int kZamhLevelBlock256 = 256 * 6 + 1;   // levels x components, then n
inline constexpr int kZamhLevelBlock511 = 511 * 6 + 1;
inline constexpr int kZamhExpandedLevels = 65535;

struct ZamhLevels256 {
    std::int32_t count;                                  // distinct tables
    std::uint32_t blocks[10][kZamhLevelBlock256];
    std::int32_t plane_block[10];
};
struct ZamhLevels511 {
    std::int32_t count;
    std::uint32_t blocks[10][kZamhLevelBlock511];
    std::int32_t plane_block[10];
};
static_assert(sizeof(ZamhLevels256) == 61524, "256-level table");
static_assert(sizeof(ZamhLevels511) == 122724, "511-level table");

// Component c of level v of a block.
inline std::uint32_t& ZamhLevel(std::uint32_t* block, int v, int c) { return block[v * 6 + c]; }

ZamhLevels256* ZamhCreateLevels256(const ZamhCurveTable* curves, std::int32_t bit_form, ZamhPool* pool,
                                   std::int32_t* status);
ZamhLevels511* ZamhCreateLevels511(const ZamhCurveTable* curves, const ZamhInkRecord* ink, std::int32_t plane_count,
                                   ZamhPool* pool, std::int32_t* status);
// expanded: plane count x 65535 levels x 6 components. 0, or 19 for a missing argument.
std::int32_t ZamhExpandLevels(std::int32_t* expanded, const ZamhLevels511* levels, std::int32_t plane_count,
                              std::int32_t bit_form);
std::int32_t ZamhCopyLevels256(ZamhLevels256* out, const ZamhCurveTable* curves, std::int32_t bit_form);
std::int32_t ZamhCopyLevels511(ZamhLevels511* out, const ZamhCurveTable* curves);
