// Writers of every halftone table format of the resource module, the inverse of the engine's
// readers: the table compiler builds Thornbury's tables with them and the tests build their
// cases with them. All values little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zamhtc {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& b, std::size_t at, std::uint32_t v);
void PutU32(Bytes& b, std::size_t at, std::uint32_t v);
void AppendU16(Bytes& b, std::uint32_t v);
void AppendU32(Bytes& b, std::uint32_t v);

// ---- Container ----------------------------------------------------------------------------
// Compresses a table into a container (magic ending B9; BA for a colour table file whose grid is
// stored plane by plane: pass the file with its grid already in that order).
Bytes Container(const Bytes& table, bool plane_grid);

// ---- Colour table files ("QY") ------------------------------------------------------------
// A section: its tag and the bytes after the tag (section offsets count from the tag).
struct Section {
    std::string tag;
    Bytes body;
};
// "QY", the six-character format text at byte 14 (" 55000", " 55100"), the directory count at
// 20, the directory from 24, then the sections.
Bytes TaggedFile(const std::string& format_text, const std::vector<Section>& sections);

struct Clut {
    int axes = 3;                              // 3 or 4
    std::array<int, 4> sizes{17, 17, 17, 1};
    std::vector<std::uint8_t> codes;           // one per channel
    std::array<std::vector<std::uint8_t>, 4> axis_values;
    Bytes grid;                                // interleaved: node after node, channels inside
};
// plane_by_plane: the grid written channel after channel (for a BA container).
Section ClutSection(const Clut& clut, bool plane_by_plane);
Section DensitySection(const std::string& tag, int a, int b);      // "cdbg" / "mdbg"
Section GammaSection(int gamma_x100);
Section EncodingSection(int duty_mode, int gray_value_mode);       // "encd"
Section MonoSection(const std::vector<std::uint8_t>& axis, const std::vector<std::uint8_t>& values);   // "mlut"
struct GrayPoints {
    int kind = 8;
    int gamma = 220;
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> breakpoints;
    std::vector<std::uint16_t> values;         // breakpoints x channels
};
Section GrayPointsSection(const GrayPoints& g);                    // "egry"
Section GrayTableSection(const Bytes& table);                      // "cgry": n x channels bytes
Section GrayMapSection(const std::array<std::uint8_t, 256>& map);  // "gmcn"
Section SignedBytesSection(const std::string& tag, const std::vector<int>& values);   // dncn hucn chcn
Section RawSection(const std::string& tag, const Bytes& body);
// A colour grid file of the old layout (bytes 72..75 sizes and channels, axis tables from 76).
Bytes OldLayoutGridFile(const std::array<int, 3>& sizes, int channels,
                        const std::array<std::vector<std::uint8_t>, 3>& axes, const Bytes& grid, bool plane_by_plane);

// ---- Method-7 ink table file sections -----------------------------------------------------
Section InkLimit5000(int limit);
Section InkLimit5100(const std::vector<std::pair<int, int>>& id_values);
struct InkLevels {
    int gamma = 220;
    int scale_code = 3;                        // 0..3: 4080, 4095, 255, 65280
    std::vector<std::uint8_t> codes;           // channel codes
    int levels = 256;
    std::vector<std::uint16_t> values;         // levels x channels
};
Section InkLevelsSection(const InkLevels& ink);                    // "abwp"
struct ToningEntry {
    int category;
    std::array<int, 4> range{};                // range points
    std::array<int, 6> curve{};                // curve points
};
Section ToningSection(int percentage_mode, const std::vector<ToningEntry>& entries);   // "ctcn"

// ---- Curve tables -------------------------------------------------------------------------
struct DotSizes {
    int components = 3;
    std::vector<std::array<int, 6>> levels;    // one row per level (samples)
    std::array<int, 6> volumes{};              // nominal volume of each dot size
};
// Version 2: table 1 (planes other than code 0) and table 0 (planes of code 0).
Bytes CurveV2(const DotSizes& table1, const DotSizes& table0, int width1, int width0);
// Version 3: one table for every plane; sample bits 8 or 16, shift and scale kind.
Bytes CurveV3(const DotSizes& table, int bits, int shift, int scale_kind);
// Version 4: stored planes (code, index of their table); planes of one table share its record.
Bytes CurveV4(const std::vector<DotSizes>& tables, const std::vector<std::pair<int, int>>& planes, int bits, int shift,
              int scale_kind);
// Version 5: stored planes (code, table, curve number or 255), tables with their volume record,
// optional curves (format index, table, 256 samples) and formats (sample bits).
struct V5Curve {
    int format;
    int table;
    std::array<std::uint16_t, 256> samples;
};
struct V5Plane {
    int code;
    int table;
    int curve = 255;
};
Bytes CurveV5(int mode, int full_scale, const std::vector<DotSizes>& tables, const std::vector<V5Plane>& planes,
              const std::vector<int>& formats, const std::vector<V5Curve>& curves);
// Option 560 curve file (version 400): per curve its plane code and 256 values (4 fraction bits).
Bytes CurveFile(const std::vector<std::pair<int, std::array<std::uint16_t, 256>>>& curves);

// ---- Threshold matrices -------------------------------------------------------------------
// thresholds: W x H values in row-major pixel order (12 bits). The plain writers sort every cell
// and store ranks as the format's tags.
Bytes PlainMatrixV1(int width, int height, int cell_width, int cell_height, const std::vector<int>& thresholds);
Bytes PlainMatrixV2(int width, int height, int cell_width, int cell_height, int hshift, int vshift,
                    const std::vector<int>& thresholds, const Bytes& extra);
// Version 2: shift (byte), horizontal flag, plane offsets (empty: none); version 3: 16-bit shift.
Bytes PackedMatrix(int version, int width, int height, int bits, int shift, bool horizontal,
                   const std::vector<std::pair<int, int>>& plane_offsets, const std::vector<int>& thresholds);
Bytes MatrixList(const std::vector<int>& ids);                     // ids in the list's order
Bytes MatrixOffsets(const std::vector<std::array<int, 6>>& records);

// ---- Dot-set step -------------------------------------------------------------------------
struct LevelCurvePlane {
    int code;
    std::vector<std::vector<std::uint16_t>> curves;   // form 0: 256 values; form 1: x0 y0 x1 y1
};
Bytes LevelCurves(int form, int component_max, const std::vector<LevelCurvePlane>& planes);
struct DotSetEntry {
    int ink_set, bit_form, micro_code, ink_set_code;
    int width;                                  // 1 or 2 bytes per component
    std::vector<std::vector<int>> planes;       // per table plane, per component, w positions
};
Bytes DotSetV2(const std::vector<std::pair<std::string, int>>& micro_names,
               const std::vector<std::pair<std::string, int>>& ink_set_names, const std::vector<DotSetEntry>& entries);
// Version 1 as a list of records (type, data) between the header and the end record.
Bytes DotSetV1(const std::vector<std::pair<int, Bytes>>& records);

}  // namespace zamhtc
