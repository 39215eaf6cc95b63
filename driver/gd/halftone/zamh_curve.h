// Curve tables: per engine plane a 256-entry tone curve and the index of its dot-size table,
// and up to ten dot-size tables; read from the table of a row's SMB id in one of four stored
// versions through reader callbacks (256 levels for the standard engine, 511 for method 7).
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_result.h"

struct ZamhPool;
struct ZamhTableAccess;
struct ZamhPlaneList;

inline constexpr std::uint8_t kZamhCurveMagic[4] = {0xFB, 0x69, 0xF7, 0xDC};

using ZamhLevelRow = std::int32_t[6];

struct ZamhDotSizeTable {
    std::uint32_t full_scale;   // value of a fully printed component
    std::int32_t components;    // 1..6
    ZamhLevelRow* rows;         // one row of six components per level
    std::int32_t volumes[6];    // nominal amount of each dot size
};

struct ZamhCurvePlane {
    std::int32_t code;          // the engine's plane code, 255 for an entry without a plane
    std::int32_t table;         // dot-size table index
    std::int32_t curve[256];    // 16-bit scale; starts as i x 256
};

struct ZamhCurveTable {
    std::int32_t table_count;
    std::int32_t plane_count;
    std::int32_t mode;          // byte 18 of a version-5 table, else 0
    ZamhCurvePlane planes[10];
    ZamhDotSizeTable tables[10];
    std::int32_t level_count;   // levels of the rows (ZamhAllocCurveRows): 256 or 511
};

// What the store-sections callback receives.
struct ZamhCurveSection {
    std::int32_t width;              // 1 or 2 bytes per sample
    const std::uint8_t* samples;
    std::size_t available;           // bytes from samples to the end of the stored table
};
struct ZamhCurveSections {
    std::int32_t layout;             // 0 level after level, 1 component after component
    ZamhCurveSection tables[10];
};

struct ZamhCurveCallbacks {
    // Versions 3 and 4 (and the standard version-2 reader): 0 or non-zero (refused).
    std::int32_t (*store_sections)(ZamhCurveTable* table, const ZamhCurveSections* sections, std::int32_t level_count);
    // Version 5, per component: count u16 samples every step bytes into component of rows.
    const std::uint8_t* (*read_column)(ZamhLevelRow* rows, const std::uint8_t* samples, std::int32_t count,
                                       std::int32_t component, std::int32_t step);
    // Version 5, once at the end; may be null.
    std::int32_t (*after_reading)(ZamhCurveTable* table);
    // Version 2: 0 or non-zero (refused).
    std::int32_t (*read_v2)(ZamhCurveTable* table, const std::uint8_t* stored, std::size_t size,
                            const ZamhPlaneList* planes, const ZamhCurveCallbacks* callbacks);
};

// Standard engine: allocate, rows for 256 levels, load, read, reduce for the bit form. 15 for a
// refused table; 1, 3, -200 keep their codes.
ZamhCurveTable* ZamhLoadCurveTable(std::int32_t smb_id, const ZamhPlaneList* planes, std::int32_t bit_form,
                                   ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status);
// One block of level count x 240 bytes; table k's rows start at k x level count rows.
std::int32_t ZamhAllocCurveRows(ZamhCurveTable* table, std::int32_t level_count, ZamhPool* pool);
// 0 or 15.
std::int32_t ZamhReadTaggedTable(ZamhCurveTable* table, const std::uint8_t* stored, std::size_t size,
                                 const ZamhPlaneList* planes, const ZamhCurveCallbacks* callbacks);
std::int32_t ZamhReadCurvesV2(ZamhCurveTable* table, const std::uint8_t* stored, std::size_t size,
                              const ZamhPlaneList* planes, const ZamhCurveCallbacks* callbacks);
// The standard callbacks.
std::int32_t ZamhStoreCurveSections(ZamhCurveTable* table, const ZamhCurveSections* sections, std::int32_t level_count);
const std::uint8_t* ZamhReadCurveSamples(ZamhLevelRow* rows, const std::uint8_t* samples, std::int32_t count,
                                         std::int32_t component, std::int32_t step);
extern const ZamhCurveCallbacks kZamhStandardCurveCallbacks;

// Output-bits step: 1 accepted, 0 refused.
std::int32_t ZamhReduceComponents(ZamhCurveTable* table, std::int32_t bit_form, std::int32_t level_count);
// map[i]: the stored index of engine plane i, -1 when none.
void ZamhMapPlanes(std::int32_t map[10], const ZamhPlaneList* planes, const std::int32_t* stored_codes,
                   std::int32_t stored_count);
// The code when it is 0..18, 128..133 or 142..144; else 254.
std::int32_t ZamhKnownInkCode(std::int32_t code);

// Curve file of option 560 and the level maps of the dot-set step share this record.
struct ZamhCurveFileRecord {
    std::int32_t fraction_bits;
    std::int32_t codes[12];          // 255: plane not mapped
    std::int32_t curves[12][256];
    std::int32_t scratch[256];
};
// Replaces the dot-set step: done is set in any case; a faulty file changes nothing.
std::int32_t ZamhUseCurveFile(ZamhCurveTable* table, std::int32_t* done, const std::uint8_t* file,
                              const ZamhPlaneList* planes, ZamhPool* pool);
std::int32_t ZamhReadCurveFile(ZamhCurveTable* table, ZamhCurveFileRecord* record, const std::uint8_t* file,
                               const ZamhPlaneList* planes);
std::int32_t ZamhApplyCurveFile(ZamhCurvePlane* planes, const ZamhCurveFileRecord* record, std::int32_t plane_count);
void ZamhInterpolateCurve(std::int32_t* curve, const std::int32_t* map, std::int32_t fraction_bits, std::int32_t* scratch);
