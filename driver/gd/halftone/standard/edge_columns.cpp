// Edge converters (single columns), direct ink-data converters and the special-plane mask.
#include "driver/gd/halftone/standard/color_stage.h"

namespace zamh_std {

namespace {

// Byte of each plane inside a pixel of six or more planes: planes 4 and 5 sit at bytes 1 and 3,
// between the first four. Seven planes use bytes 0 to 6 of an 8-byte pixel.
constexpr int kInkOrder[10] = {0, 2, 4, 5, 1, 3, 6, 7, 8, 9};

// Bytes count from the low end of each word, so offset 6 is bits 23-16 of word 1.
inline std::uint32_t EntryByte(const std::uint32_t* e, int off) { return (e[off >> 2] >> ((off & 3) * 8)) & 255u; }

inline std::uint32_t Avg(std::uint32_t a, std::uint32_t b) { return (a + b) >> 1; }

}  // namespace

int InkByteOfPlane(int planes, int k) { return planes <= 5 ? k : kInkOrder[k]; }

// Looks up four pixels at the nearest table nodes instead of interpolating; the seed decides which
// neighbour is taken. All pixels and channels share one offset, so equal pixels give equal bytes.
void ZamhConvertOneBlock(const std::uint8_t px[4][3], const ZamhColorTable* t, std::uint32_t seed, int planes,
                         std::uint32_t* out) {
  // An even offset from 0 to 254, added to the 8.8 position before the fraction is dropped.
  // Position 896 (node 3.5) gives node 3 with offset 100 and node 4 with offset 200, so over many
  // seeds the average follows the fraction.
  const std::int32_t r = static_cast<std::int32_t>((seed >> 24) & 0xFEu);
  const std::uint32_t* e[4];
  for (int p = 0; p < 4; ++p) {
    std::uint32_t idx;
    if (planes == 1) {
      // 1057 is 1024 + 32 + 1, which puts the same node on all three axes: node 5 gives entry 5285
      // on the gray diagonal.
      idx = static_cast<std::uint32_t>((t->pos[px[p][0]] + r) >> 8) * 1057u;
    } else {
      idx = static_cast<std::uint32_t>(((t->pos[px[p][0]] + r) >> 8) * 1024 + ((t->pos[px[p][1]] + r) >> 8) * 32 +
                                       ((t->pos[px[p][2]] + r) >> 8));
    }
    e[p] = t->lut + idx * static_cast<std::uint32_t>(t->words);
  }
  for (int k = 0; k < planes; ++k) {
    const int off = LutByteOfPlane(planes, k);
    out[k] = EntryByte(e[0], off) << 24 | EntryByte(e[1], off) << 16 | EntryByte(e[2], off) << 8 | EntryByte(e[3], off);
  }
}

// Uses one pixel per line for both halves of the block, so the caller can store the result in an
// even or an odd column. Colour input is read as three channels but advances by four bytes.
int ZamhEdgeColumn(std::uint32_t* out, const ZamhLineCursor& cur, int, int planes, const ZamhColorTable* t,
                   std::uint32_t seed) {
  std::uint8_t px[4][3];
  const int step = planes == 1 ? 1 : 3;
  for (int c = 0; c < 3; ++c) {
    // Gray input has one byte per pixel, so reading channels 1 and 2 would pick up the following
    // pixels.
    const int ch = step == 1 ? 0 : c;
    px[0][c] = px[1][c] = cur.a[ch];
    px[2][c] = px[3][c] = cur.b[ch];
  }
  ZamhConvertOneBlock(px, t, seed, planes, out);
  return planes == 1 ? 1 : 4;
}

// Converts two neighbouring pixels of each line and averages the resulting ink values, not the
// input colours. Inks 100 and 151 give 125, and the average fills both halves of the word. The 8
// bytes returned are two four-byte pixels.
int ZamhEdgeColumnHalf(std::uint32_t* out, const ZamhLineCursor& cur, int, int planes, const ZamhColorTable* t,
                       std::uint32_t seed) {
  std::uint8_t px[4][3];
  for (int c = 0; c < 3; ++c) {
    px[0][c] = cur.a[c];
    px[1][c] = cur.a[4 + c];
    px[2][c] = cur.b[c];
    px[3][c] = cur.b[4 + c];
  }
  ZamhConvertOneBlock(px, t, seed, planes, out);
  for (int k = 0; k < planes; ++k) {
    const std::uint32_t w = out[k];
    const std::uint32_t u = Avg(w >> 24, (w >> 16) & 255u), l = Avg((w >> 8) & 255u, w & 255u);
    out[k] = u << 24 | u << 16 | l << 8 | l;
  }
  return 8;
}

// Gray pairs are reduced before the lookup by taking the smaller input value, so 200 and 40
// convert as 40 and no averaging follows.
int ZamhEdgeColumnHalfGray(std::uint32_t* out, const ZamhLineCursor& cur, int, int planes, const ZamhColorTable* t,
                           std::uint32_t seed) {
  const std::uint8_t u = cur.a[0] < cur.a[1] ? cur.a[0] : cur.a[1];
  const std::uint8_t l = cur.b[0] < cur.b[1] ? cur.b[0] : cur.b[1];
  std::uint8_t px[4][3] = {{u, u, u}, {u, u, u}, {l, l, l}, {l, l, l}};
  ZamhConvertOneBlock(px, t, seed, planes, out);
  return 2;
}

// Copies the ink bytes without table or seed, averaging two pixels for scale code -1.
int ZamhInkEdgeColumn(std::uint32_t* out, const ZamhLineCursor& cur, int planes, int scaleCode) {
  const int size = InkPixelSize(planes);
  for (int k = 0; k < planes; ++k) {
    const int b = InkByteOfPlane(planes, k);
    std::uint32_t u = cur.a[b], l = cur.b[b];
    if (scaleCode == -1) {
      u = Avg(u, cur.a[size + b]);
      l = Avg(l, cur.b[size + b]);
    }
    out[k] = u << 24 | u << 16 | l << 8 | l;
  }
  // The remaining codes return 0, so the cursor stays on this pixel and the blocks that follow
  // start with it again.
  if (scaleCode == 0 || scaleCode == 2) return size;
  if (scaleCode == -1) return 2 * size;
  return 0;
}

// Adapts the argument order to ZamhEdgeConverter, where the scale code comes before the plane
// count.
int ZamhInkEdgeColumnEntry(std::uint32_t* out, const ZamhLineCursor& cur, int scaleCode, int planes,
                           const ZamhColorTable*, std::uint32_t) {
  return ZamhInkEdgeColumn(out, cur, planes, scaleCode);
}

namespace {

// Per plane: line A pixel 0, line A pixel 1, line B pixel 0, line B pixel 1.
inline std::uint32_t GatherInkPair(const ZamhLineCursor& cur, int planes, int k) {
  const int size = InkPixelSize(planes), b = InkByteOfPlane(planes, k);
  return static_cast<std::uint32_t>(cur.a[b]) << 24 | static_cast<std::uint32_t>(cur.a[size + b]) << 16 |
         static_cast<std::uint32_t>(cur.b[b]) << 8 | cur.b[size + b];
}

}  // namespace

// Walks the scale pattern one nibble per block: wordA chooses between a repeated pixel and two
// successive ones, wordB sets the advance.
void ZamhInkBlocks(ZamhPlaneBlocks& buf, std::uint32_t*, ZamhLineCursor& cur, const ZamhScalePattern& pat,
                   const ZamhColorTable*, int start, int end) {
  // Marking starts at column 0, not at start, so blocks already written by the edge and clearing
  // steps also stay marked as separate values.
  ZamhMarkPairs(&buf, 0, end);
  const int planes = buf.planes, size = InkPixelSize(planes), W = buf.wordsPerPlane;
  std::uint32_t wa = pat.wordA, wb = pat.wordB;
  for (int i = start; i < end; i += 2) {
    for (int k = 0; k < planes; ++k) {
      std::uint32_t w;
      if ((wa & 15u) == 1) {
        const std::uint32_t u = cur.a[InkByteOfPlane(planes, k)], l = cur.b[InkByteOfPlane(planes, k)];
        w = u << 24 | u << 16 | l << 8 | l;
      } else {
        w = GatherInkPair(cur, planes, k);
      }
      buf.words[k * W + i / 2] = w;
    }
    const std::size_t step = static_cast<std::size_t>(size) * (wb & 15u);
    cur.a += step;
    cur.b += step;
    // Tested before the shift: a value up to 15 means the last nibble has just been used. wordA is
    // tested because wordB can hold zero nibbles, and both words reload together to stay in step.
    const bool reload = wa <= 15u;
    wa >>= 4;
    wb >>= 4;
    if (reload) {
      wa = pat.wordA;
      wb = pat.wordB;
    }
  }
}

// Each block takes four input pixels per line: the first two average into the left column, the
// last two into the right.
void ZamhInkBlocksHalf(ZamhPlaneBlocks& buf, std::uint32_t*, ZamhLineCursor& cur, const ZamhScalePattern&,
                       const ZamhColorTable*, int start, int end) {
  ZamhMarkPairs(&buf, 0, end);
  const int planes = buf.planes, size = InkPixelSize(planes), W = buf.wordsPerPlane;
  for (int i = start; i < end; i += 2) {
    std::uint32_t first[10], second[10];
    for (int k = 0; k < planes; ++k) first[k] = GatherInkPair(cur, planes, k);
    cur.a += 2 * size;
    cur.b += 2 * size;
    for (int k = 0; k < planes; ++k) second[k] = GatherInkPair(cur, planes, k);
    cur.a += 2 * size;
    cur.b += 2 * size;
    for (int k = 0; k < planes; ++k) {
      const std::uint32_t a = first[k], b = second[k];
      buf.words[k * W + i / 2] = Avg(a >> 24, (a >> 16) & 255u) << 24 | Avg(b >> 24, (b >> 16) & 255u) << 16 |
                                 Avg((a >> 8) & 255u, a & 255u) << 8 | Avg((b >> 8) & 255u, b & 255u);
    }
  }
}

// Clears the special plane block by block according to the tag byte of line A. Values 1 and 1
// clear every block, 0 and 1 the blocks whose tag is not 3, 1 and 0 those whose tag is 3; other
// pairs leave the plane as it is.
int ZamhMaskSpecialPlane(std::uint32_t* words, const ZamhSpecialPlane& sp, const std::uint8_t* lineA, int n,
                         int first, const ZamhScalePattern& pat) {
  const int a = sp.valueA, b = sp.valueB;
  const bool clearAll = a == 1 && b == 1;
  const bool clearUntagged = a == 0 && b == 1;
  const bool clearTagged = a == 1 && b == 0;
  if (!clearAll && !clearUntagged && !clearTagged) return 0;
  std::uint32_t wb = pat.wordB;
  for (int col = first; col < first + n; col += 2) {
    // One tag decides for the whole block: that of the pixel at which the block starts.
    const bool tagged = lineA[3] == 3;
    if (clearAll || (clearUntagged && !tagged) || (clearTagged && tagged)) words[col / 2] = 0;
    // Follows the same advance as the block converters, at four bytes per pixel. A nibble of 0
    // keeps the tag for the next block because the pixel is repeated.
    lineA += 4u * (wb & 15u);
    if (wb <= 15u)
      wb = pat.wordB;
    else
      wb >>= 4;
  }
  return 0;
}

}  // namespace zamh_std
