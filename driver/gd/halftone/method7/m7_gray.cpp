// Gray conversion stage of the method-7 engine and its 16-bit ink-data converters.
#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// Converts interleaved input pixels into packed 2 x 2 blocks, either as gray with one word per
// block in buffer 0 or as deep data with two words per block in each plane's buffer.
// ZamhCreateGrayStage chooses the packers by method and fixes the scale pattern. ZamhGrayBand then
// cuts a column range into an optional left edge, whole blocks and an optional right edge. These
// steps share one pair of line cursors, so they must run from left to right.
inline std::uint32_t* GrayWords(ZamhMode7Stages* st) { return reinterpret_cast<std::uint32_t*>(st->buffers[0]); }

inline std::uint32_t* const* PlaneLines(ZamhMode7Stages* st) {
  return reinterpret_cast<std::uint32_t* const*>(st->buffers);
}

// Plane k of the engine takes channel j(k) of a 16-bit ink pixel.
constexpr int kChannelOfPlane[10] = {0, 2, 4, 5, 1, 3, 6, 7, 8, 9};

inline std::uint32_t Channel(const std::uint8_t* px, int j) {
  return static_cast<std::uint32_t>(px[2 * j] | (px[2 * j + 1] << 8));
}

}  // namespace

// Each nibble, lowest first, describes one block. In word_a, 2 means two pixels per row and 1
// means one pixel fills both columns; word_b gives the pixels to advance afterwards. Code 3
// advances 0, 1, 0, 1, so one pixel spans two blocks, or four columns. Other codes zero both words
// and fail.
std::int32_t ZamhSetScalePattern7(ZamhScalePattern7* p, std::int32_t code) {
  p->code = code;
  p->nibbles = 8;
  switch (code) {
    case 0: p->word_a = 0x22222222u; p->word_b = 0x22222222u; return kZamhOk;
    case 1: p->word_a = 0x11111111u; p->word_b = 0x11111111u; return kZamhOk;
    case 3: p->word_a = 0x11111111u; p->word_b = 0x10101010u; return kZamhOk;
    case 7: p->word_a = 0x11111111u; p->word_b = 0x10001000u; return kZamhOk;
    case 15: p->word_a = 0x11111111u; p->word_b = 0x10000000u; return kZamhOk;
    default: p->word_a = p->word_b = 0; return kZamhNoScreenMode;
  }
}

ZamhGrayStage* ZamhCreateGrayStage(const ZamhInkRecord* ink, ZamhPool* pool, std::int32_t* status) {
  if (!status) return nullptr;
  if (!ink || !pool) {
    *status = kZamhMissing;
    return nullptr;
  }
  ZamhScalePattern7 pattern{};
  // The pattern is worked out in a local first, so an unsupported scale code fails before pool
  // memory is taken.
  if (ZamhSetScalePattern7(&pattern, ink->scale_code) != kZamhOk) {
    *status = kZamhNoScreenMode;
    return nullptr;
  }
  auto* g = ZamhPoolNew<ZamhGrayStage>(pool, status);
  if (!g) return nullptr;
  const bool deep = ZamhDeepMethod(static_cast<std::int32_t>(ink->method));
  g->blocks = deep ? ZamhDeepBlocks : ZamhGrayBlocks;
  g->edge = deep ? ZamhDeepEdgeColumn : ZamhGrayEdgeColumn;
  g->pattern = pattern;
  *status = kZamhOk;
  return g;
}

std::int32_t ZamhGrayBand(ZamhMode7Stages* stages, const ZamhGrayStage* gray, const std::uint8_t* const* input,
                          std::int32_t n, std::int32_t s, std::int32_t line_kind, std::int32_t planes) {
  if (!stages || !gray || !input || !input[0] || !gray->blocks || !gray->edge) return kZamhMissing;
  // With a single input line both cursors start on it, so the lower row of each block repeats the
  // upper one.
  ZamhLineCursors cursor{input[0], line_kind == 2 ? input[1] : input[0]};
  if (!cursor.b) return kZamhMissing;
  const std::int32_t e = s + n;
  // Block packers get even bounds only. For s = 5 and n = 6, column 5 is a left edge, columns 6 to
  // 9 are blocks and column 10 is a right edge.
  if (s & 1) gray->edge(stages, &cursor, &gray->pattern, planes, s, e);
  gray->blocks(stages, &cursor, &gray->pattern, planes, (s + 1) & ~1, e & ~1);
  if (e & 1) gray->edge(stages, &cursor, &gray->pattern, planes, e - 1, e);
  return kZamhOk;
}

void ZamhGrayBlocks(ZamhMode7Stages* st, ZamhLineCursors* cur, const ZamhScalePattern7* p, std::int32_t,
                    std::int32_t first, std::int32_t end) {
  std::uint32_t* words = GrayWords(st);
  const bool single = (p->word_a & 15) == 1;
  std::uint32_t b = p->word_b;
  for (std::int32_t x = first & ~1; x < end; x += 2) {
    const std::uint8_t* a0 = cur->a;
    const std::uint8_t* a1 = single ? cur->a : cur->a + 4;
    const std::uint8_t* b0 = cur->b;
    const std::uint8_t* b1 = single ? cur->b : cur->b + 4;
    words[x / 2] = (ZamhGrayOf(a0) << 24) | (ZamhGrayOf(a1) << 16) | (ZamhGrayOf(b0) << 8) | ZamhGrayOf(b1);
    cur->a += 4 * (b & 15);
    cur->b += 4 * (b & 15);
    b >>= 4;
    // The top nibble of each accepted word_b is nonzero, so the remainder reaches zero only after
    // all eight nibbles, and the pattern restarts there.
    if (b == 0) b = p->word_b;
  }
}

// Fills a whole block from one pixel per row, so both of its columns hold valid data. Only code 0,
// with one pixel per column, moves the cursors; the scaled codes leave them on the same pixel.
void ZamhGrayEdgeColumn(ZamhMode7Stages* st, ZamhLineCursors* cur, const ZamhScalePattern7* p, std::int32_t,
                        std::int32_t column, std::int32_t) {
  const std::uint32_t ga = ZamhGrayOf(cur->a), gb = ZamhGrayOf(cur->b);
  GrayWords(st)[column / 2] = (ga << 24) | (ga << 16) | (gb << 8) | gb;
  if (p->code == 0) {
    cur->a += 4;
    cur->b += 4;
  }
}

// Stores the upper row at x and the lower row at x + 1, with the left pixel in the high half. A
// pixel takes 2 * c bytes, so the right one starts at a + 2 * c. Channel counts other than 8 and
// 10 write nothing.
void ZamhUnpackDeepPair(std::uint32_t* const* lines, const std::uint8_t* a, const std::uint8_t* b, std::int32_t x,
                        std::int32_t c) {
  if (c != 8 && c != 10) return;
  for (int k = 0; k < c; ++k) {
    const int j = kChannelOfPlane[k];
    lines[k][x] = (Channel(a, j) << 16) | Channel(a + 2 * c, j);
    lines[k][x + 1] = (Channel(b, j) << 16) | Channel(b + 2 * c, j);
  }
}

void ZamhUnpackDeepSingle(std::uint32_t* const* lines, const std::uint8_t* a, const std::uint8_t* b, std::int32_t x,
                          std::int32_t c) {
  if (c != 8 && c != 10) return;
  for (int k = 0; k < c; ++k) {
    const int j = kChannelOfPlane[k];
    // Multiplying by 65537 copies the value into both halves: 0x1234 becomes 0x12341234.
    lines[k][x] = Channel(a, j) * 65537u;
    lines[k][x + 1] = Channel(b, j) * 65537u;
  }
}

void ZamhDeepBlocks(ZamhMode7Stages* st, ZamhLineCursors* cur, const ZamhScalePattern7* p, std::int32_t c,
                    std::int32_t first, std::int32_t end) {
  std::uint32_t wa = p->word_a, wb = p->word_b;
  const std::uint8_t* a = cur->a;
  const std::uint8_t* b = cur->b;
  for (std::int32_t x = first; x < end; x += 2) {
    if ((wa & 15) == 1)
      ZamhUnpackDeepSingle(PlaneLines(st), a, b, x, c);
    else
      ZamhUnpackDeepPair(PlaneLines(st), a, b, x, c);
    a += 2 * c * (wb & 15);
    b += 2 * c * (wb & 15);
    wa >>= 4;
    wb >>= 4;
    // Accepted word_a values have no zero nibble, so wa runs out after exactly eight blocks.
    // word_b can have zero nibbles, but it is reloaded together with word_a and stays in step.
    if (wa == 0) {
      wa = p->word_a;
      wb = p->word_b;
    }
  }
  cur->a = a;
  cur->b = b;
}

void ZamhDeepEdgeColumn(ZamhMode7Stages* st, ZamhLineCursors* cur, const ZamhScalePattern7* p, std::int32_t c,
                        std::int32_t x, std::int32_t) {
  // Rounding x down finds the pair of words that the block owns: column 5 goes to words 4 and 5.
  ZamhUnpackDeepSingle(PlaneLines(st), cur->a, cur->b, x & ~1, c);
  if (p->code == 0) {
    cur->a += 2 * c;
    cur->b += 2 * c;
  }
}
