// Enlargement kernels: by 2 (plain and cubic convolution) and by 3 (cubic convolution merged
// with an edge-pattern estimate). One call turns a window of source rows into the factor's
// output rows; the enlargement stages call them once per source row.
#pragma once

#include <cstdint>

// The common signature of the kernels. Arguments in order: source column count of the request
// (not used); the first source column x0s; the source end column x1s + 1 (the kernel processes
// x0s .. x1s + 1 inclusive); the source row pointers (4 for factor 2: rows y-1 .. y+2; 5 for
// factor 3: y-2 .. y+2); the byte offsets of the window's source columns (4 or 5); x0s and
// x1s + 1 again (not used); the output row pointers (2, or 3 of which any may be null); the
// factor; output bytes per source column; output bytes per pixel; the byte offsets of B, G and
// R in an output pixel; the interpolation product tables (2 for factor 2: outer, inner; 4 for
// factor 3: T0 .. T3). Source rows are R, G, B; every source row must be readable up to column
// x1s + 3. Returns 0.
using AcEnlargeKernel = std::int32_t (*)(std::int32_t columnCount, std::int32_t x0s, std::int32_t x1sPlus1,
                                         const std::uint8_t* const* rows, const std::int32_t* offsets,
                                         std::int32_t x0sAgain, std::int32_t x1sPlus1Again,
                                         std::uint8_t* const* outRows, std::int32_t rowCount,
                                         std::int32_t bytesPerColumn, std::int32_t bytesPerPixel,
                                         std::int32_t offsetB, std::int32_t offsetG, std::int32_t offsetR,
                                         const std::int32_t* const* tables);

// Enlargement by 2 with the outer taps left out and a halving second pass.
std::int32_t AcEnlarge2Linear(std::int32_t, std::int32_t, std::int32_t, const std::uint8_t* const*,
                              const std::int32_t*, std::int32_t, std::int32_t, std::uint8_t* const*, std::int32_t,
                              std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              const std::int32_t* const*);

// AcEnlarge2Cubic: one build per fixed horizontal weight pair (outer, inner) in 1/1024:
// -192, 704 (enlargeKind 2), -256, 768 (3), -384, 896 (4). Null for another kind.
AcEnlargeKernel AcEnlarge2Cubic(std::int32_t enlargeKind);
// The kernel of the enlargement-by-2 stage for a kind: AcEnlarge2Cubic for 2 to 4, else
// AcEnlarge2Linear.
AcEnlargeKernel AcEnlarge2Kernel(std::int32_t enlargeKind);

// AcEnlarge3Pattern: one build per fixed horizontal weight set h13, h23, h43, h53: kind 3
// 872, 493, -228, -114; kind 4 910, 569, -303, -152; any other kind 834, 417, -152, -76.
AcEnlargeKernel AcEnlarge3Pattern(std::int32_t enlargeKind);

// Edge-pattern type (0 .. 31) of a 25-value grey window (row by row), or -1 for none.
std::int32_t AcEdgePatternType(const std::uint8_t grey[25]);
// The nine values of a channel's pattern block for a type (-1: none), block row by row.
void AcFillPatternBlock(std::int32_t type, const std::uint8_t window[25], std::int32_t block[9]);
// Classifies the grey window and fills the pattern block of each of the three channel windows.
void AcClassifyEdgePattern(const std::uint8_t grey[25], const std::uint8_t* const channels[3],
                           std::int32_t blocks[3][9]);
