/*
 * Doubles an RGB image by letting each pixel's 5x5 surroundings choose how its 2x2 output block is
 * mixed. AcEnlarge2Edge averages the window to grey, AcClassifyWindow turns that into a threshold,
 * pattern code and orientation, and AcEnlargeChannel maps these to a class and member for
 * AcEnlargeBlock, once per colour channel. Kernels are written for one canonical orientation; Cell
 * carries their reads and results to the other seven.
 */
#include "driver/gd/correction/ac_edge_enlarge.h"

#include <cstring>
#include <vector>

namespace {

// Window cell of canonical (r, c) under member m; n is 4 for the window, 1 for the block.
int Cell(int m, int r, int c, int n) {
  // Even members are quarter turns, odd ones the same turns after an anti-diagonal mirror. With n
  // = 4, member 2 sends (1, 2), above the centre, to (2, 3), right of it.
  int rr, cc;
  switch (m) {
    case 1: rr = n - c, cc = n - r; break;
    case 2: rr = c, cc = n - r; break;
    case 3: rr = n - r, cc = c; break;
    case 4: rr = n - r, cc = n - c; break;
    case 5: rr = c, cc = r; break;
    case 6: rr = n - c, cc = r; break;
    case 7: rr = r, cc = n - c; break;
    default: rr = r, cc = c; break;
  }
  return rr * (n + 1) + cc;
}

// Reads the window as if it lay in canonical orientation, n = 5 * row + column, centre 12. Cells
// are compared with the centre's side of t, so light and dark patterns share one kernel.
struct Canon {
  int member;
  std::int32_t t;
  const std::uint8_t* w;
  const std::uint8_t* v;
  int Index(int n) const { return Cell(member, n / 5, n % 5, 4); }
  std::int32_t W(int n) const { return w[Index(n)]; }
  std::int32_t V(int n) const { return v[Index(n)]; }
  bool High(int n) const { return W(n) > t; }
  bool Agrees(int n) const { return High(n) == High(12); }
  bool Differs(int n) const { return !Agrees(n); }
};

inline std::int32_t Mean(std::int32_t a, std::int32_t b) { return (a + b) >> 1; }

}  // namespace

void AcEnlargeBlock(std::int32_t cls, std::int32_t member, std::int32_t t, const std::uint8_t grey[25],
                    const std::uint8_t value[25], std::int32_t block[4]) {
  if (cls < 0 || cls > 3) return;
  const Canon k{member & 7, t, grey, value};
  std::int32_t tl, tr, bl, br;
  switch (cls) {
    case 0: {
      bl = br = k.V(12);
      // The cell above is mixed in only if its grey lies further from the threshold than the
      // centre's, on the same side.
      const bool lift = k.High(12) ? k.W(7) > k.W(12) : k.W(7) < k.W(12);
      tl = tr = lift ? Mean(k.V(7), k.V(12)) : k.V(12);
      break;
    }
    case 1: {
      // The line runs from cell 11 to 17, and each output leans to its nearer end: values 90 and
      // 120 give tl 100, bl 105, br 110.
      tl = (2 * k.V(11) + k.V(17)) / 3;
      br = (k.V(11) + 2 * k.V(17)) / 3;
      bl = Mean(k.V(11), k.V(17));
      if ((k.Differs(5) && k.Agrees(10)) || (k.Differs(23) && k.Agrees(22))) tr = Mean(k.V(1), k.V(17));
      else if (k.Agrees(8) && k.Differs(16) && (k.Differs(2) || k.Differs(14))) tr = Mean(k.V(11), k.V(17));
      else tr = Mean(k.V(7), k.V(13));
      break;
    }
    case 2: {
      tl = (2 * k.V(6) + k.V(18)) / 3;
      br = (k.V(6) + 2 * k.V(18)) / 3;
      bl = k.Agrees(11) && k.Agrees(17) ? Mean(k.V(11), k.V(17)) : Mean(k.V(6), k.V(18));
      // tr lies across the diagonal 6-12-18: the mean of 6 and 18 carries the line on, that of 7
      // and 13 keeps the other side. If no test decides, members 0 and 6, whose tr lands in the
      // block's top row, keep the other side.
      if (k.Agrees(5) && k.Agrees(19) && k.Differs(0) && k.Differs(14)) tr = Mean(k.V(6), k.V(18));
      else if (k.Agrees(1) && k.Agrees(23) && k.Differs(2) && k.Differs(24)) tr = Mean(k.V(6), k.V(18));
      else if (k.Differs(11) && k.Differs(17) && ((k.Differs(1) && k.Differs(5)) || (k.Differs(19) && k.Differs(23))))
        tr = Mean(k.V(6), k.V(18));
      else if (k.Agrees(8) && k.Agrees(2) && k.Agrees(14)) tr = Mean(k.V(7), k.V(13));
      else tr = k.member == 0 || k.member == 6 ? Mean(k.V(7), k.V(13)) : Mean(k.V(6), k.V(18));
      break;
    }
    default: {
      if (k.Differs(16) && k.Agrees(5) && k.Agrees(10) && (k.Agrees(21) || k.Agrees(22) || k.Agrees(23))) {
        tl = tr = bl = br = k.V(12);
        break;
      }
      tl = (2 * k.V(6) + k.V(13)) / 3;
      tr = (k.V(6) + 2 * k.V(13)) / 3;
      bl = (2 * k.V(11) + 2 * k.V(17) + k.V(18)) / 5;
      br = k.Agrees(5) && k.Agrees(14) && k.Differs(10) && k.Differs(19) ? bl : tr;
      break;
    }
  }
  // Canonical output (i, j) goes to the block cell of the same symmetry.
  const std::int32_t canon[4] = {tl, tr, bl, br};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) block[Cell(k.member, i, j, 1)] = canon[2 * i + j];
}

void AcClassifyWindow(const std::uint8_t grey[25], std::int32_t* threshold, std::int32_t* code,
                      std::int32_t* orientation, std::int32_t* fewValues) {
  std::int32_t lo = 255, hi = 0;
  bool seen[256] = {};
  std::int32_t distinct = 0;
  for (int i = 0; i < 25; ++i) {
    lo = grey[i] < lo ? grey[i] : lo;
    hi = grey[i] > hi ? grey[i] : hi;
    if (!seen[grey[i]]) seen[grey[i]] = true, ++distinct;
  }
  // The floor of 45 hides contrast in very dark windows: with greys 0 to 40, t is 42, no cell
  // exceeds it and the code is 99.
  const std::int32_t t = (hi + (lo > 45 ? lo : 45)) >> 1;
  *threshold = t;
  *fewValues = distinct < 6 ? 1 : 0;
  static constexpr std::int32_t kBits[3][3] = {{0x400, 0x200, 0x100}, {0x40, 0x20, 0x10}, {4, 2, 1}};
  std::int32_t masks[8];
  for (int s = 0; s < 4; ++s) {
    std::int32_t m = 0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c)
        if (grey[Cell(2 * s, r, c, 4)] > t) m |= kBits[r - 1][c - 1];
    masks[s] = m;
    masks[s + 4] = ~m & 0x777;
  }
  *code = 0;
  // The first orientation that matches wins; 4 to 7 are the inverted masks. Flat is tested first
  // because an empty mask would also pass as code 1.
  for (int o = 0; o < 8; ++o) {
    const std::int32_t m = masks[o];
    std::int32_t c = 0;
    if (m == 0 || m == 0x777) c = 99;
    else if ((m & 0x770) == 0) c = 1;
    else if ((m & 0x673) == 0x62) c = 3;
    else if ((m & 0x631) == 0x421) c = 4;
    else if ((m & 0x473) == 0x430) c = 10;
    else if ((m & 0x663) == 0x221) c = 9;
    if (c != 0) {
      *code = c;
      *orientation = o;
      return;
    }
  }
}

void AcEnlargeChannel(std::int32_t code, std::int32_t orientation, std::int32_t threshold, const std::uint8_t grey[25],
                      const std::uint8_t value[25], std::int32_t block[4]) {
  std::int32_t cls;
  switch (code) {
    case 1: cls = 0; break;
    case 3: cls = 1; break;
    case 4: cls = 2; break;
    case 9: case 10: cls = 3; break;
    default:
      block[0] = block[1] = block[2] = block[3] = value[12];
      return;
  }
  // The inverted orientations share geometry, hence % 4. Code 9 is code 10 mirrored: canonical
  // cells 6, 12, 13 fall on 18, 12, 7 under member 1, so it takes the odd member.
  AcEnlargeBlock(cls, 2 * (orientation % 4) + (code == 9 ? 1 : 0), threshold, grey, value, block);
}

void AcEnlarge2Edge(const std::uint8_t* rgb, std::int32_t w, std::int32_t h, std::uint8_t* out) {
  const std::int32_t ow = 2 * w - 1, oh = 2 * h - 1;
  auto at = [&](std::int32_t x, std::int32_t y) {
    x = x < 0 ? 0 : x >= w ? w - 1 : x;
    y = y < 0 ? 0 : y >= h ? h - 1 : y;
    return rgb + (static_cast<std::size_t>(y) * w + x) * 3;
  };
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t grey[25], ch[3][25];
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
          // Windows reach two rows back, above rows already written, so out must not overlap rgb.
          const std::uint8_t* p = at(x + c - 2, y + r - 2);
          grey[5 * r + c] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
          for (int k = 0; k < 3; ++k) ch[k][5 * r + c] = p[k];
        }
      std::int32_t t, code, orientation = 0, few;
      AcClassifyWindow(grey, &t, &code, &orientation, &few);
      for (int k = 0; k < 3; ++k) {
        std::int32_t block[4];
        AcEnlargeChannel(code, orientation, t, grey, ch[k], block);
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j) {
            const std::int32_t ox = 2 * x + j, oy = 2 * y + i;
            // The last column and row keep half a block: for w = 3, ow is 5, and pixel 2 writes
            // column 4 but not 5.
            if (ox >= ow || oy >= oh) continue;
            const std::int32_t v = block[2 * i + j];
            out[(static_cast<std::size_t>(oy) * ow + ox) * 3 + k] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
          }
      }
    }
}
