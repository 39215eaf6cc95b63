// The colour stage: plane block buffer, stage construction and the per-call driver.
#include "driver/gd/halftone/standard/color_stage.h"

namespace zamh_std {

namespace {

// One bit per block word, rounded up to whole 32-bit words: 33 block words need 2 bitmap words.
int BitmapWords(const ZamhPlaneBlocks* b) { return (b->wordsPerPlane + 31) / 32; }

// These codes must match the rows in ZamhSetScalePattern, because ZamhCreateColorStage checks the
// code here and then ignores the result of that function.
bool KnownScale(int code) {
  switch (code) {
    case 0: case 1: case 2: case 3: case 7: case 15: case 1027: case 2051: case -1: return true;
    default: return false;
  }
}

// For these methods the input already holds one byte per ink, so the stage builds no conversion
// table and leaves its pointer null.
bool DirectInk(int method) { return method == 6 || (method >= 8 && method <= 12); }

}  // namespace

// Everything comes from the arena, and a failed allocation returns null with the status the arena
// left.
ZamhPlaneBlocks* ZamhCreatePlaneBlocks(std::uint32_t width, int planes, Arena* arena, int* status) {
  if (!status) return nullptr;
  if (!arena) {
    *status = kMissing;
    return nullptr;
  }
  if (planes < 1 || planes > 10) {
    *status = kUnsupported;
    return nullptr;
  }
  auto* b = arena->AllocateArray<ZamhPlaneBlocks>(1, *status);
  if (!b) return nullptr;
  // Adding 12 before rounding down to a multiple of four leaves at least 9 spare columns, room for
  // a small start offset and the columns cleared behind the run. A width of 100 gives 112 columns,
  // or 56 words per plane at two columns a word.
  const std::uint32_t wide = (width + 12u) & ~3u;
  b->wordsPerPlane = static_cast<std::int32_t>((wide * 2u + 3u) / 4u);
  b->planes = planes;
  b->words = arena->AllocateArray<std::uint32_t>(static_cast<std::size_t>(b->wordsPerPlane) * planes, *status);
  if (!b->words) return nullptr;
  b->pairBits = arena->AllocateArray<std::uint32_t>(static_cast<std::size_t>(BitmapWords(b)), *status);
  if (!b->pairBits) return nullptr;
  *status = kOk;
  return b;
}

// Marks the blocks of columns a up to, not including, e as holding separate values. For a = 0 and
// e = 70 that is 35 blocks: all of bitmap word 0 and the low 3 bits of word 1. An empty or
// negative range changes nothing.
void ZamhMarkPairs(ZamhPlaneBlocks* b, int a, int e) {
  if (!b || !b->pairBits || a < 0 || e < 0 || e <= a) return;
  const int count = BitmapWords(b);
  const int first = a / 64, last = e / 64;
  // This assigns instead of OR-ing, so marks set earlier for blocks before a in the same word are
  // lost.
  if (first < count) b->pairBits[first] = ~0u << ((a / 2) % 32);
  for (int w = first + 1; w <= last && w < count; ++w) b->pairBits[w] = ~0u;
  // The last word may have been filled whole above, so bits from the end block on are removed.
  // When e is a multiple of 64 the word lies wholly past the range and becomes 0.
  if (last < count) {
    const int bit = (e / 2) % 32;
    b->pairBits[last] &= bit == 0 ? 0u : ((1u << bit) - 1u);
  }
}

// Returns the marks of the last, partly used bitmap word for a run of a columns, with the bits
// past the run masked off. For a = 69 there are 35 blocks, so the low 3 bits of word 1 come back;
// a run that fills its words exactly gives 0.
std::uint32_t ZamhPairBits(const ZamhPlaneBlocks* b, int a) {
  if (!b || !b->pairBits) return 0;
  const int k = (a + 1) / 2;
  if (k % 32 == 0) return 0;
  return b->pairBits[k / 32] & ((1u << (k % 32)) - 1u);
}

// Each value is a full block word, but only the two bytes of column a are taken from it, one per
// line; the neighbouring column keeps its bytes. The column is not range-checked, so the caller
// must keep it inside the buffer.
int ZamhStoreColumn(ZamhPlaneBlocks* b, const std::uint32_t* values, int a, int planes) {
  if (!b || !b->words || !b->pairBits) return kMissing;
  if (planes < 1 || planes > 10) return kUnsupported;
  // Column 5 is the right half of block 2, so bits 23-16 and 7-0 are replaced and the left bytes
  // are kept.
  const std::uint32_t keep = (a & 1) ? 0xFF00FF00u : 0x00FF00FFu;
  for (int i = 0; i < planes; ++i) {
    std::uint32_t& w = b->words[static_cast<std::size_t>(i) * b->wordsPerPlane + a / 2];
    w = (w & keep) | (values[i] & ~keep);
  }
  // The two columns may now differ, so the block must not be read as uniform from its low byte.
  b->pairBits[a / 64] |= 1u << ((a / 2) % 32);
  return kOk;
}

// Zeroes one column in every plane of the buffer and marks the block, since the other column may
// still hold ink.
int ZamhClearColumn(ZamhPlaneBlocks* b, int a) {
  if (!b || !b->words || !b->pairBits) return kMissing;
  if (b->planes < 1 || b->planes > 10) return kUnsupported;
  const std::uint32_t keep = (a & 1) ? 0xFF00FF00u : 0x00FF00FFu;
  for (int i = 0; i < b->planes; ++i) b->words[static_cast<std::size_t>(i) * b->wordsPerPlane + a / 2] &= keep;
  b->pairBits[a / 64] |= 1u << ((a / 2) % 32);
  return kOk;
}

int ZamhSetScalePattern(ZamhScalePattern* p, int code) {
  p->code = code;
  struct Row { int code; std::uint32_t a, b; int n; };
  // Nibbles are used from the low end, one per block. A wordA nibble of 1 puts one input pixel in
  // both columns, 2 takes two pixels, and the wordB nibble is the number of pixels to advance.
  // Code 2 starts with 1/0, 2/1, 1/1, which gives pixels 0 0, 0 1, 1 1: three columns per pixel.
  static const Row rows[] = {
      {0, 0x22222222u, 0x22222222u, 8},  {1, 0x11111111u, 0x11111111u, 8},    {2, 0x00121121u, 0x00110110u, 6},
      {3, 0x11111111u, 0x10101010u, 8},  {7, 0x11111111u, 0x10001000u, 8},    {15, 0x11111111u, 0x10000000u, 8},
      {1027, 0x12121212u, 0x12121212u, 8}, {2051, 0x11211121u, 0x11101110u, 8}, {-1, 0x44444444u, 0x44444444u, 8},
  };
  for (const Row& r : rows)
    if (r.code == code) {
      p->wordA = r.a;
      p->wordB = r.b;
      p->nibbles = r.n;
      return kOk;
    }
  return kUnsupported;
}

// Checks the arguments, builds the table if the method needs one, then picks the converters and
// records the scale pattern and the special plane. On failure it returns null, and what was
// already allocated stays in the arena.
ZamhColorStage* ZamhCreateColorStage(const StdInkParams* ink, const ColorStateView* first,
                                     const ColorStateView* second, int mode, int planes,
                                     const std::int32_t* codes, Arena* arena, int* status) {
  if (!status) return nullptr;
  if (!ink || !first || !codes || !arena || planes > 10 || planes < 1) {
    *status = kMissing;
    return nullptr;
  }
  const int method = ink->method;
  if (!((method >= 0 && method <= 3) || (method >= 6 && method <= 12)) || !KnownScale(ink->scaleCode)) {
    *status = kUnsupported;
    return nullptr;
  }
  auto* st = arena->AllocateArray<ZamhColorStage>(1, *status);
  if (!st) return nullptr;
  st->planes = planes;
  st->method = method;
  if (!DirectInk(method)) {
    if (!first->grid) {
      *status = kMissing;
      return nullptr;
    }
    st->table = arena->AllocateArray<ZamhColorTable>(1, *status);
    if (!st->table) return nullptr;
    *status = ZamhBuildColorTable(*st->table, *first->grid, planes, codes, *arena);
    if (*status != kOk) return nullptr;
  }
  // With scale code -1 two input pixels make one column, so that case needs converters that read
  // pixel pairs.
  if (DirectInk(method))
    st->edge = ZamhInkEdgeColumnEntry;
  else if (ink->scaleCode == -1)
    st->edge = planes == 1 ? ZamhEdgeColumnHalfGray : ZamhEdgeColumnHalf;
  else
    st->edge = ZamhEdgeColumn;
  st->block = ZamhSelectBlockConverter(planes, method, ink->scaleCode);
  if (!st->block) {
    *status = kMissing;
    return nullptr;
  }
  ZamhSetScalePattern(&st->pattern, ink->scaleCode);
  // The first plane with code 10 wins; -1 makes ZamhColorBandStd skip the special-plane step.
  int index = -1;
  for (int i = 0; i < planes; ++i)
    if (codes[i] == 10) {
      index = i;
      break;
    }
  if (mode == 1 && !second) {
    *status = kMissing;
    return nullptr;
  }
  st->special = arena->AllocateArray<ZamhSpecialPlane>(1, *status);
  if (!st->special) return nullptr;
  st->special->mode = mode;
  st->special->valueA = first->planeValue;
  st->special->valueB = mode == 1 ? second->planeValue : 0;
  st->special->index = index;
  *status = kOk;
  return st;
}

// Converts the pixel under the cursor into one column and advances both lines by the bytes the
// converter reports.
int ZamhConvertEdge(ZamhPlaneBlocks* b, const ZamhColorStage* st, std::uint32_t seed, ZamhLineCursor& cur,
                    int column, int n, int s) {
  std::uint32_t words[10];
  const int code = st->pattern.code;
  int used = st->edge(words, cur, code, st->planes, st->table, seed);
  int rc = ZamhStoreColumn(b, words, column, st->planes);
  if (rc != kOk) return rc;
  // Under code 2 a pixel covers three columns, so the same pixel also fills the next two if both
  // lie inside the run. At the last column of a run this test fails and one column is written. The
  // cursor moves once, after both conversions.
  if (code == 2 && column + 2 < n + s) {
    used = st->edge(words, cur, code, st->planes, st->table, seed);
    if ((rc = ZamhStoreColumn(b, words, column + 1, st->planes)) != kOk) return rc;
    if ((rc = ZamhStoreColumn(b, words, column + 2, st->planes)) != kOk) return rc;
  }
  cur.a += used;
  cur.b += used;
  return kOk;
}

// Fills one row of blocks from left to right. With s = 1, n = 6 and code 0, column 0 is cleared,
// column 1 is an edge, columns 2 to 5 are blocks, column 6 is an edge and column 7 is cleared.
int ZamhConvertLinePair(ZamhPlaneBlocks* b, const ZamhColorStage* st, NoiseWords* noise, int s, int n,
                        ZamhLineCursor& cur) {
  const int e = s + n;
  const int code = st->pattern.code;
  std::uint32_t seed = DrawSeed(noise);
  for (int c = 0; c < s; ++c) {
    const int rc = ZamhClearColumn(b, c);
    if (rc != kOk) return rc;
  }
  int f = s;
  // An even s starts on a block boundary and needs no edge column.
  const bool leftEdge = (s & 1) && n > 0;
  if (leftEdge) {
    std::uint32_t words[10];
    if (code == 3 || code == 7 || code == 15) {
      // The edge pixel covers the columns up to the first whole block of the run; they are
      // written with its value, which the block converter would otherwise leave unwritten.
      st->edge(words, cur, code, st->planes, st->table, seed);
      for (int c = s + 1; c < s + code && c < e; ++c) {
        const int rc = ZamhStoreColumn(b, words, c, st->planes);
        if (rc != kOk) return rc;
      }
    }
    const int rc = ZamhConvertEdge(b, st, seed, cur, s, n, s);
    if (rc != kOk) return rc;
    // Codes 1027 and 2051 are ratios, not column counts: the run goes on at the next column.
    if (code < 1 || code == 1027 || code == 2051)
      f = s + 1;
    else
      f = s + code + 1;
  }
  // The left edge uses the seed as drawn and the blocks start from the next one. The block
  // converter gets a pointer to it, so the right edge uses the value left there.
  seed = NoiseStep(seed);
  st->block(*b, &seed, cur, st->pattern, st->table, f, e & ~1);
  if (leftEdge) {
    // The edge column's block holds separate values (the cleared column and the edge); the
    // half-width converters' pair marking starts one block later, so its bit is set again.
    b->pairBits[s / 64] |= 1u << ((s / 2) % 32);
  }
  if ((e & 1) && n > 0) {
    const int rc = ZamhConvertEdge(b, st, seed, cur, e - 1, n, s);
    if (rc != kOk) return rc;
  }
  for (int c = e; c < ((e + 3) & ~3); ++c) {
    const int rc = ZamhClearColumn(b, c);
    if (rc != kOk) return rc;
  }
  return kOk;
}

// Converts one call's run, then applies the special plane. Unless lineKind is 2, line A also
// serves as line B.
int ZamhColorBandStd(ZamhPlaneBlocks* b, const ZamhColorStage* st, const std::uint8_t* const* input,
                     NoiseWords* noise, int n, int s, int lineKind) {
  if (!b || !st || !noise || !st->edge || !st->block) return kMissing;
  // The run must hold whole repeats of the scale: code 2 needs a multiple of 3 columns, while code
  // 0 accepts any length.
  const int code = st->pattern.code;
  bool aligned;
  if (code == -1)
    aligned = true;
  else if (code == 1027)
    aligned = n % 4 == 0;
  else if (code == 2051)
    aligned = n % 8 == 0;
  else
    aligned = n % (code + 1) == 0;
  if (!aligned) return kBadArgs;
  ZamhLineCursor cur{input[0], lineKind == 2 ? input[1] : input[0], {0, 0}};
  int rc = ZamhConvertLinePair(b, st, noise, s, n, cur);
  if (rc != kOk) return rc;
  const ZamhSpecialPlane* sp = st->special;
  if (!sp) return kMissing;
  if (sp->index < 0 || n <= 0) return kOk;
  std::uint32_t* words = b->words + static_cast<std::size_t>(sp->index) * b->wordsPerPlane;
  if (sp->mode == 0) {
    // Every block that holds a column of the call, also the last one when s is odd.
    if (sp->valueA == 1)
      for (int k = s / 2; k <= (s + n - 1) / 2; ++k) words[k] = 0;
    return kOk;
  }
  // The mask walks line A again from its start, which still works because only the local cursor
  // was advanced.
  return ZamhMaskSpecialPlane(words, *sp, input[0], n, s, st->pattern);
}

// Maps the ratio of x to y to a mode: 1200 by 600 gives 2 and 600 by 2400 gives 5. Any other
// ratio, or a bit form other than 1 or 2, gives 0.
int ZamhResolutionMode(int x, int y, int bitForm, int) {
  if (bitForm != 1 && bitForm != 2) return 0;
  if (x == y) return 1;
  if (x == 2 * y) return 2;
  if (x == 4 * y) return 3;
  if (2 * x == y) return 4;
  if (4 * x == y) return 5;
  return 0;
}

}  // namespace zamh_std
