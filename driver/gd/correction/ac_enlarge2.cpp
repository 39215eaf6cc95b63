/*
 * Doubles an image one source row at a time, turning each source pixel into a 2 by 2 block spread
 * over two output rows. A window of four by four pixels slides along four source rows; the top
 * left output is the source pixel itself, and the other three are weighted sums read from product
 * tables. One template serves a plain averaging build and three cubic builds, and the kernel
 * selector falls back to the plain one.
 */
#include "driver/gd/correction/ac_enlarge.h"

namespace {

inline std::uint8_t Clamp8(std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Cubic when kCubic: horizontal pair (kOuter, kInner) of the second pass. Otherwise the plain
// kernel: no outer taps in the first pass and a halving second pass.
template <bool kCubic, std::int32_t kOuter, std::int32_t kInner>
std::int32_t Enlarge2(std::int32_t, std::int32_t x0s, std::int32_t x1sPlus1, const std::uint8_t* const* rows,
                      const std::int32_t* offsets, std::int32_t, std::int32_t, std::uint8_t* const* outRows,
                      std::int32_t, std::int32_t bytesPerColumn, std::int32_t bytesPerPixel, std::int32_t offsetB,
                      std::int32_t offsetG, std::int32_t offsetR, const std::int32_t* const* tables) {
  const std::int32_t* to = tables[0];
  const std::int32_t* ti = tables[1];
  // Window P[r][j][c]: four rows, four columns, three channels.
  std::int32_t p[4][4][3];
  const std::uint8_t* read[4];
  // Fills window columns 1 to 3 and leaves column 0 unset, because the main loop shifts left
  // before it uses anything. After that shift the current source pixel is p[1][1], and read
  // supplies column 3 from consecutive pixels.
  for (int r = 0; r < 4; ++r) {
    for (int j = 1; j < 4; ++j)
      for (int c = 0; c < 3; ++c) p[r][j][c] = rows[r][offsets[j - 1] + c];
    read[r] = rows[r] + offsets[3];
  }
  std::uint8_t* out0 = outRows[0];
  std::uint8_t* out1 = outRows[1];
  const std::int32_t channelAt[3] = {offsetR, offsetG, offsetB};
  const std::int32_t columns = x1sPlus1 - x0s + 1;
  for (std::int32_t n = 0; n < columns; ++n) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) {
        p[r][0][c] = p[r][1][c];
        p[r][1][c] = p[r][2][c];
        p[r][2][c] = p[r][3][c];
        p[r][3][c] = read[r][c];
      }
      read[r] += 3;
    }
    for (int c = 0; c < 3; ++c) {
      std::int32_t v[4];
      // Both builds weigh all four rows here; kCubic changes only the horizontal step. The sums
      // stay unrounded at 1024 times pixel scale.
      for (int j = 0; j < 4; ++j) v[j] = to[p[0][j][c]] + ti[p[1][j][c]] + ti[p[2][j][c]] + to[p[3][j][c]];
      const std::int32_t at = channelAt[c];
      out0[at] = static_cast<std::uint8_t>(p[1][1][c]);
      out1[at] = Clamp8((v[1] + 512) >> 10);
      if (kCubic) {
        out0[bytesPerPixel + at] =
            Clamp8((to[p[1][0][c]] + ti[p[1][1][c]] + ti[p[1][2][c]] + to[p[1][3][c]] + 512) >> 10);
        // Two weightings by 1024 give a scale of 2 to the 20th, and 524288 is half a unit for
        // rounding. With weights adding to 1024, a flat 100 gives sums of 102400 and comes out as
        // 100. Negative outer weights can overshoot, hence the clamp.
        out1[bytesPerPixel + at] = Clamp8((kInner * (v[1] + v[2]) + kOuter * (v[0] + v[3]) + 524288) >> 20);
      } else {
        out0[bytesPerPixel + at] = Clamp8((ti[p[1][1][c]] + ti[p[1][2][c]] + 512) >> 10);
        out1[bytesPerPixel + at] = Clamp8((v[1] + v[2] + 1024) >> 11);
      }
    }
    out0 += bytesPerColumn;
    out1 += bytesPerColumn;
  }
  return 0;
}

}  // namespace

std::int32_t AcEnlarge2Linear(std::int32_t a1, std::int32_t a2, std::int32_t a3, const std::uint8_t* const* a4,
                              const std::int32_t* a5, std::int32_t a6, std::int32_t a7, std::uint8_t* const* a8,
                              std::int32_t a9, std::int32_t a10, std::int32_t a11, std::int32_t a12, std::int32_t a13,
                              std::int32_t a14, const std::int32_t* const* a15) {
  return Enlarge2<false, 0, 0>(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);
}

AcEnlargeKernel AcEnlarge2Cubic(std::int32_t enlargeKind) {
  switch (enlargeKind) {
    case 2: return &Enlarge2<true, -192, 704>;
    case 3: return &Enlarge2<true, -256, 768>;
    case 4: return &Enlarge2<true, -384, 896>;
    default: return nullptr;
  }
}

AcEnlargeKernel AcEnlarge2Kernel(std::int32_t enlargeKind) {
  AcEnlargeKernel k = AcEnlarge2Cubic(enlargeKind);
  return k != nullptr ? k : &AcEnlarge2Linear;
}
