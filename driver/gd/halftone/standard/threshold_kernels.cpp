// Threshold kernels: one plane of one call, a class-table look-up per level.
#include <algorithm>

#include "driver/gd/halftone/standard/screener.h"

namespace zamh_std {

namespace {

inline std::uint32_t LevelOf(const std::int32_t* curve, std::uint32_t v, std::uint32_t noise) {
  const std::int32_t w = curve[v];
  if (w >= 65280) return 255;
  return ((static_cast<std::uint32_t>(w) + noise) >> 8) & 255u;
}

// Walks the units of a plane: noise, levels, class words and the cell index. The cell's rows
// of the class map and code words are kept as pointers; the index wraps only at the end of a
// cell row of the matrix.
struct UnitWalker {
  const std::int32_t* curve;
  const std::uint32_t* words;
  std::uint32_t x;
  int c, col, A, AD, jump, M;
  bool shifted, wrapOnce = false;
  const std::uint8_t* map;
  const std::uint32_t* codes;
  const std::uint8_t* mapRow;
  const std::uint32_t* codeRow;

  UnitWalker(NoiseWords* noise, const ZamhClassRecord* r, const std::int32_t* cv, const std::uint32_t* w, int phase)
      : curve(cv), words(w), x(DrawSeed(noise)), c(phase), col(phase % r->cellsAcross),
        A(r->cellsAcross), AD(r->cellsAcross * r->cellsDown),
        jump(r->verticalShift > 0 ? r->cellsAcross * (r->verticalShift / 2 - 1) : 0), M(r->classMax),
        shifted(r->verticalShift > 0), map(r->classMap), codes(r->codeWords) {
    // The index at a row's end is at most AD, so (jump + c) % AD is one subtraction when jump
    // lies inside the matrix (the cell index always does).
    wrapOnce = jump >= 0 && jump < AD && c >= 0 && c < AD;
    Point();
  }

  void Point() {
    mapRow = map + static_cast<std::size_t>(c) * 256;
    codeRow = codes + static_cast<std::size_t>(c) * M;
  }

  inline std::uint32_t Word(std::uint32_t level) const { return codeRow[mapRow[level]]; }

  inline void NextCell() {
    ++c;
    if (++col == A) {
      col = 0;
      if (!shifted) {
        c -= A;
      } else if (wrapOnce) {
        c += jump;
        if (c >= AD) c -= AD;
      } else {
        c = (jump + c) % AD;
      }
      Point();
    } else {
      mapRow += 256;
      codeRow += M;
    }
  }

  // Code word of unit u, built by `Merge` (both pairs uniform) or `Pick` (pixel by pixel).
  // `flags`: the unit's two pair bits in its low bits (bitmap word u / 16, shifted by u % 16
  // pairs; the kernels walk the units sixteen to a word).
  template <std::uint32_t kMaskW1, typename PixelMask>
  inline std::uint32_t Unit(int u, std::uint32_t flags, PixelMask pixelMask) {
    const std::uint32_t w0 = words[2 * u], w1 = words[2 * u + 1];
    // Steps 1, 3 and 4 of 17x - 1 from x directly (mod 2^32), so that only one multiply per
    // unit lies on the chain: x1 = 17x - 1, x3 = 4913x - 307, x4 = 83521x - 5220.
    const std::uint32_t n1 = (x * 17u - 1u) >> 24;
    const std::uint32_t n3 = (x * 4913u - 307u) >> 24;
    x = x * 83521u - 5220u;
    std::uint32_t code;
    if ((flags & 3u) == 0) {
      const std::uint32_t W1 = Word(LevelOf(curve, w0 & 255u, n1));
      const std::uint32_t W2 = Word(LevelOf(curve, w1 & 255u, n3));
      code = (W1 & kMaskW1) | (W2 & ~kMaskW1);
    } else {
      // Pixel k: 0..3 line A columns, 4..7 line B columns.
      std::uint32_t lv[8];
      if (flags & 1u) {
        lv[0] = LevelOf(curve, w0 >> 24, n1);
        lv[1] = LevelOf(curve, (w0 >> 16) & 255u, n1);
        lv[4] = LevelOf(curve, (w0 >> 8) & 255u, n1);
        lv[5] = LevelOf(curve, w0 & 255u, n1);
      } else {
        lv[0] = lv[1] = lv[4] = lv[5] = LevelOf(curve, w0 & 255u, n1);
      }
      if (flags & 2u) {
        lv[2] = LevelOf(curve, w1 >> 24, n3);
        lv[3] = LevelOf(curve, (w1 >> 16) & 255u, n3);
        lv[6] = LevelOf(curve, (w1 >> 8) & 255u, n3);
        lv[7] = LevelOf(curve, w1 & 255u, n3);
      } else {
        lv[2] = lv[3] = lv[6] = lv[7] = LevelOf(curve, w1 & 255u, n3);
      }
      code = 0;
      for (int k = 0; k < 8; ++k) code |= Word(lv[k]) & pixelMask(k);
    }
    NextCell();
    return code;
  }
};

}  // namespace

int ZamhThreshold2(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t*, std::uint8_t*, NoiseWords* noise,
                   const ZamhClassRecord* rec, const std::int32_t* curve, const std::uint32_t* words,
                   const std::uint32_t* bits, int phase, int end) {
  UnitWalker walk(noise, rec, curve, words, phase);
  const int U = (end + 3) / 4;
  if (!outA || !outB) return 1;
  for (int first = 0; first < U; first += 16) {
    std::uint32_t g = bits[first / 16];
    const int last = std::min(U, first + 16);
    for (int u = first; u < last; ++u, g >>= 2) {
      const std::uint32_t code = walk.Unit<0xF0F0u>(u, g, [](int k) { return 3u << (14 - 2 * k); });
      outA[u] = static_cast<std::uint8_t>(code >> 8);
      outB[u] = static_cast<std::uint8_t>(code);
    }
  }
  return 0;
}

int ZamhThreshold1(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t*, std::uint8_t*, NoiseWords* noise,
                   const ZamhClassRecord* rec, const std::int32_t* curve, const std::uint32_t* words,
                   const std::uint32_t* bits, int phase, int end) {
  UnitWalker walk(noise, rec, curve, words, phase);
  const int U = (end + 3) / 4;
  if (!outA || !outB) return 1;
  std::uint32_t hiA = 0, hiB = 0;
  for (int first = 0; first < U; first += 16) {
    std::uint32_t g = bits[first / 16];
    const int last = std::min(U, first + 16);
    for (int u = first; u < last; ++u, g >>= 2) {
      const std::uint32_t code = walk.Unit<0xCCu>(u, g, [](int k) { return 1u << (7 - k); });
      const std::uint32_t a = (code >> 4) & 15u, b = code & 15u;
      if ((u & 1) == 0) {
        hiA = a;
        hiB = b;
        if (u == U - 1) {
          outA[u / 2] = static_cast<std::uint8_t>(hiA << 4);
          outB[u / 2] = static_cast<std::uint8_t>(hiB << 4);
        }
      } else {
        outA[u / 2] = static_cast<std::uint8_t>(hiA << 4 | a);
        outB[u / 2] = static_cast<std::uint8_t>(hiB << 4 | b);
      }
    }
  }
  return 0;
}

int ZamhThreshold2Pair(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* extraA, std::uint8_t* extraB,
                       NoiseWords* noise, const ZamhClassRecord* rec, const std::int32_t* curve,
                       const std::uint32_t* words, const std::uint32_t* bits, int phase, int end) {
  UnitWalker walk(noise, rec, curve, words, phase);
  const int U = (end + 3) / 4;
  if (!outA || !outB || !extraA || !extraB) return 1;
  for (int first = 0; first < U; first += 16) {
    std::uint32_t g = bits[first / 16];
    const int last = std::min(U, first + 16);
    for (int u = first; u < last; ++u, g >>= 2) {
      const std::uint32_t code =
          walk.Unit<0xF0F0F0F0u>(u, g, [](int k) { return 3u << (30 - 2 * k) | 3u << (14 - 2 * k); });
      outA[u] = static_cast<std::uint8_t>(code >> 24);
      outB[u] = static_cast<std::uint8_t>(code >> 16);
      extraA[u] = static_cast<std::uint8_t>(code >> 8);
      extraB[u] = static_cast<std::uint8_t>(code);
    }
  }
  return 0;
}

}  // namespace zamh_std
