// Colour table file: the tagged file (format text " 55..." at byte 14) of a parameter row's
// CMM id: colour grid, density parameters, gamma, gray points and the graph-mode controls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_result.h"

struct ZamhPool;
struct ZamhTableAccess;
struct ZamhPlaneContext;

struct ZamhGrayPoints {
    std::int32_t kind;          // byte 10 of "egry"
    std::int32_t count;         // m
    std::int32_t channels;      // c
    std::int32_t gamma;         // the u16 of bytes 8-9
    std::int32_t value_mode;    // "encd" byte 6
    std::uint8_t breakpoints[256];
    std::int32_t* values;       // m x c
};

struct ZamhColorGrid {
    std::int32_t codes[16];     // channel codes from "clut"
    std::int32_t density_a, density_b;
    std::int32_t channels;
    std::int32_t gamma;         // "gama", gamma x 100
    std::int32_t axes;          // 3 or 4
    std::int32_t nx, ny, nz;
    std::uint8_t axis[3][64];   // input value of each grid point
    std::uint8_t* grid;         // nx^3 x c (nx^4 x c for 4 axes), interleaved
    std::int32_t duty_mode;     // "encd" byte 4
    ZamhGrayPoints* gray;       // or null
    std::int32_t duty;          // tables of 4 axes
    std::int32_t plane_value;
};

struct ZamhAdjustRecord {
    std::int32_t density[3];    // "dncn"
    std::int32_t hue[3];        // "hucn"
    std::int32_t chroma;        // "chcn"
    std::uint8_t gray_map[256]; // "gmcn", or 255 in its first byte when absent
    std::uint8_t* gray_table;   // nx x c bytes from "cgry", or null
    std::int32_t color_flag;    // 1 for a non-zero ink set
};

// Loads the table of the CMM id and fills a grid record (and, for document key 2, the
// context's adjustment record). Status 0, 14, 18, 19, the load's or the pool's.
ZamhColorGrid* ZamhOpenColorTable(ZamhPlaneContext* context, std::int32_t cmm_id, std::int32_t ink_set,
                                  ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status);
// Fills the records from a file of size bytes; every read is checked against size (14).
std::int32_t ZamhLoadColorTable(ZamhColorGrid* grid, ZamhAdjustRecord* adjust, const ZamhPlaneContext* context,
                                std::int32_t ink_set, const std::uint8_t* file, std::size_t size, ZamhPool* pool);
