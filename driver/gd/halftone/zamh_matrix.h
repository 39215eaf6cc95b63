// Threshold matrices from the table resources: a set names a matrix per plane (list resource)
// or is itself a matrix; offsets give every plane its own start inside its matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_result.h"

struct ZamhPool;
struct ZamhTableAccess;

inline constexpr std::uint8_t kZamhPlainMatrixMagic[4] = {0xE7, 0xCB, 0x0D, 0x1E};
inline constexpr std::uint8_t kZamhPackedMatrixMagic[4] = {0xCF, 0xF9, 0x2E, 0x47};
inline constexpr std::uint8_t kZamhMatrixListMagic[4] = {0xFC, 0xF9, 0x2E, 0xB8};
inline constexpr std::uint8_t kZamhMatrixOffsetsMagic[4] = {0xE7, 0xCB, 0x0D, 0xFF};

inline constexpr std::int32_t kZamhArranged = 0;   // method-7 engine: row pairs, 2 x 2 blocks
inline constexpr std::int32_t kZamhAsStored = 2;   // standard engine: thresholds and ranks as stored

struct ZamhMatrix {
    std::uint32_t* thresholds;   // W x H values, then two words repeating the first two
    std::int32_t width;
    std::int32_t height;
    std::uint32_t hshift;        // columns by which each further row of repeats is shifted
    std::uint32_t vshift;        // rows by which each further column of repeats is shifted
    std::uint32_t* ranks;        // 4-bit tags of the plain format as loaded; null after arranging
    std::int32_t cells_across;
    std::int32_t cells_down;
    std::int32_t cell_width;
    std::int32_t cell_height;
};

struct ZamhMatrixSet {
    ZamhMatrix matrices[10];
    std::int32_t plane_map[10];  // matrix record of plane k
    std::int32_t count;          // distinct matrices
    std::int32_t offsets[10][2]; // start column and start row of plane k
};

// x64: 608 bytes. x86 (fixed once here): 40-byte matrix records, 524 bytes.
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(ZamhMatrix) == 48 && sizeof(ZamhMatrixSet) == 608, "x64 matrix set layout");
#else
static_assert(sizeof(ZamhMatrix) == 40 && sizeof(ZamhMatrixSet) == 524, "x86 matrix set layout");
#endif

ZamhMatrixSet* ZamhCreateMatrixSet(std::int32_t set_table, std::int32_t plane_count, std::int32_t arrangement,
                                   ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status);
std::int32_t ZamhLoadMatrixOffsets(ZamhMatrixSet* set, std::int32_t offsets_table, std::int32_t plane_count,
                                   ZamhTableAccess* access);
// One matrix resource (plain or packed) into a record; offsets receives the packed form's plane
// offsets (ten pairs). 0, 21, 22 or a pool status.
std::int32_t ZamhLoadMatrix(ZamhMatrix* matrix, std::int32_t offsets[10][2], const std::uint8_t* data, std::size_t size,
                            std::int32_t plane_count, std::int32_t arrangement, ZamhPool* pool);
// Frees a matrix record's arrays (null-safe).
void ZamhFreeMatrix(ZamhMatrix* matrix, ZamhPool* pool);
