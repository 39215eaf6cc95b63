// Edge-following enlargement by 2: the 5x5 window of a source pixel is classified into a
// light/dark pattern (edge, corner, diagonal line, bent line) and its orientation, and the
// 2x2 output block is made of means taken along the edge. Not part of the corrector's chain
// (which uses the cubic kernels); the correction tool offers it as an enlarger of its own.
#pragma once

#include <cstdint>

// The 2x2 block (top-left, top-right, bottom-left, bottom-right) of class 0..3 under the
// symmetry of member 0..7; a class outside 0..3 leaves the block untouched.
void AcEnlargeBlock(std::int32_t cls, std::int32_t member, std::int32_t threshold, const std::uint8_t grey[25],
                    const std::uint8_t value[25], std::int32_t block[4]);
// Threshold, pattern code (0 none, 1 edge, 3 corner, 4 diagonal, 9 and 10 bent lines, 99
// flat), orientation (0..7, written only when a pattern matches) and the few-values flag of a
// grey window.
void AcClassifyWindow(const std::uint8_t grey[25], std::int32_t* threshold, std::int32_t* code,
                      std::int32_t* orientation, std::int32_t* fewValues);
// One channel's block for a classified window: the kernel for codes 1, 3, 4, 9, 10, else the
// centre value four times.
void AcEnlargeChannel(std::int32_t code, std::int32_t orientation, std::int32_t threshold, const std::uint8_t grey[25],
                      const std::uint8_t value[25], std::int32_t block[4]);
// Enlarges a whole RGB image by 2 ((2W - 1) x (2H - 1), edge pixels repeated around it).
void AcEnlarge2Edge(const std::uint8_t* rgb, std::int32_t width, std::int32_t height, std::uint8_t* out);
