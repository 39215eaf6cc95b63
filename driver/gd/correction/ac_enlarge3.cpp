/*
 * Triples an image one source row at a time, turning each source pixel into a 3 by 3 block. A 5 by
 * 5 window gives two estimates of that block: a cubic interpolation, and a two-level block chosen
 * by looking up the light and dark pattern of the window's grey values. The merge then keeps the
 * darker or the lighter estimate for each channel. Vertical sums and grey ranges are kept per
 * window column, so each step computes only the column that enters.
 */
#include "driver/gd/correction/ac_enlarge.h"

#include <array>
#include <cstring>

namespace {

inline std::uint8_t Clamp8(std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Edge-pattern types by inner code: three octal-like digits, one per inner row from the top,
// 4 for a light left pixel, 2 middle, 1 right.
struct TypeCodes {
  std::int32_t type;
  std::int32_t codes[8];  // 0 ends a shorter list (code 000 never selects a type)
};
// Codes with a dark top row are written without their leading zero, 34 for 034, since a leading
// zero would make the literal octal.
constexpr TypeCodes kTypeCodes[] = {
    {0, {125, 126, 127, 134, 135, 136, 137}},         {1, {124, 164, 324, 364, 524, 564, 724, 764}},
    {2, {423, 425, 427, 461, 463, 465, 467}},         {3, {421, 431, 521, 531, 621, 631, 721, 731}},
    {4, {34, 35, 36, 37, 435, 436, 437}},             {5, {160, 360, 361, 560, 561, 760, 761}},
    {6, {430, 434, 530, 534, 630, 634, 730, 734}},    {7, {61, 63, 65, 67, 161, 163, 165, 167}},
    {8, {122, 123, 132, 133, 523, 532, 533}},         {9, {224, 264, 265, 624, 625, 664, 665}},
    {10, {422, 426, 462, 466, 522, 526, 562, 566}},   {11, {221, 225, 231, 235, 321, 325, 331, 335}},
    {12, {340, 341, 342, 740, 741, 742, 743}},        {13, {16, 17, 216, 217, 416, 417, 617}},
    {14, {43, 47, 143, 147, 243, 247, 343, 347}},     {15, {610, 612, 614, 616, 710, 712, 714, 716}},
    {16, {244, 245, 254, 644, 645, 654, 655}},        {17, {112, 113, 152, 153, 512, 513, 553}},
    {18, {211, 215, 251, 255, 311, 315, 351, 355}},   {19, {442, 446, 452, 456, 542, 546, 552, 556}},
    {24, {735}}, {25, {567}}, {26, {537}}, {27, {765}},
};
// Codes whose type holds only when two window pixels are both dark.
struct Conditional {
  std::int32_t code, type, pixelA, pixelB;
};
// Pixels 3 and 15, for example, lie outside the inner 3 by 3 block, so the nine-bit code cannot
// hold them. When either is light the code goes on to the whole-window tests.
constexpr Conditional kConditional[] = {{117, 20, 3, 15}, {447, 21, 1, 19}, {711, 22, 5, 23}, {744, 23, 9, 21}};
// Whole-window tests, in order, a later match replacing an earlier one.
struct WindowTest {
  std::int32_t type;
  std::int32_t dark[5];
  std::int32_t light[5];
};
// The order matters where two entries can match: inner code 222, a light centre column, can
// satisfy both 28 and 29 and then comes out as 29.
constexpr WindowTest kWindowTests[] = {
    {28, {0, 6, 11, 16, 22}, {1, 7, 12, 17, 23}},
    {29, {4, 8, 13, 18, 22}, {3, 7, 12, 17, 21}},
    {30, {4, 6, 7, 8, 10}, {9, 11, 12, 13, 15}},
    {31, {10, 16, 17, 18, 24}, {5, 11, 12, 13, 19}},
};

// Reads the decimal digits as octal ones: 735 becomes 7 * 64 + 3 * 8 + 5 = 477.
constexpr std::int32_t Index(std::int32_t code) { return (code / 100) * 64 + (code / 10 % 10) * 8 + code % 10; }

// Type of each of the 512 inner codes: 0..31, -1 for the whole-window tests, -2 - i for
// conditional entry i.
constexpr std::array<std::int8_t, 512> BuildCodeTable() {
  // The zeros that pad the shorter lists must be skipped, or they would give the all-dark code a
  // type.
  std::array<std::int8_t, 512> t{};
  for (auto& v : t) v = -1;
  for (const auto& tc : kTypeCodes)
    for (std::int32_t code : tc.codes)
      if (code != 0) t[Index(code)] = static_cast<std::int8_t>(tc.type);
  for (int i = 0; i < 4; ++i) t[Index(kConditional[i].code)] = static_cast<std::int8_t>(-2 - i);
  return t;
}
constexpr std::array<std::int8_t, 512> kCodeTable = BuildCodeTable();

// Block map (bit set: region B, block pixels row by row from bit 0) and the window pixels
// averaged for A and B.
struct PatternFill {
  const char* map;
  std::int32_t a[5];
  std::int32_t aCount;
  std::int32_t b[5];
  std::int32_t bCount;
};
// The position in this list is the type number, so entries cannot be reordered. Type 0 has the
// block rows AAB, ABB, BBB: the top left corner takes the mean of pixels 6, 7 and 11, the rest
// that of 8, 12 and 16. Pixel 12 is the window centre.
constexpr PatternFill kFills[32] = {
    {"AABABBBBB", {6, 7, 11}, 3, {8, 12, 16}, 3},     {"AAAAABABB", {8, 12, 16}, 3, {13, 17, 18}, 3},
    {"ABBAABAAA", {6, 12, 18}, 3, {7, 8, 13}, 3},     {"AAABAABBA", {6, 12, 18}, 3, {11, 16, 17}, 3},
    {"AAAABBBBB", {7, 8, 11}, 3, {12, 13, 16}, 3},    {"AAAAABBBB", {8, 11, 12}, 3, {13, 16, 17}, 3},
    {"AAABAABBB", {6, 12, 13}, 3, {11, 17, 18}, 3},   {"AAABBABBB", {6, 7, 13}, 3, {11, 12, 18}, 3},
    {"AABABBABB", {7, 11, 16}, 3, {8, 12, 17}, 3},    {"AABAABABB", {7, 12, 16}, 3, {8, 13, 17}, 3},
    {"ABBAABAAB", {6, 12, 17}, 3, {7, 13, 18}, 3},    {"ABBABBAAB", {6, 11, 17}, 3, {7, 12, 18}, 3},
    {"ABBBBBBBB", {7, 8, 11}, 3, {12, 13, 16}, 3},    {"AAAAAAAAB", {8, 11, 12}, 3, {13, 16, 17}, 3},
    {"AAAAAABAA", {6, 12, 13}, 3, {11, 17, 18}, 3},   {"AABAAAAAA", {11, 12, 18}, 3, {6, 7, 13}, 3},
    {"ABBBBBBBB", {7, 11, 16}, 3, {8, 12, 17}, 3},    {"AAAAAAAAB", {7, 12, 16}, 3, {8, 13, 17}, 3},
    {"AABAAAAAA", {6, 12, 17}, 3, {7, 13, 18}, 3},    {"AAAAAABAA", {7, 12, 18}, 3, {6, 11, 17}, 3},
    {"AABAABBBB", {6, 7, 11, 12}, 4, {8, 13, 16, 17, 18}, 5},
    {"ABBABBAAA", {6, 11, 16, 17, 18}, 5, {7, 8, 12, 13}, 4},
    {"AAABBABBA", {6, 7, 8, 13, 18}, 5, {11, 12, 16, 17}, 4},
    {"AAAABBABB", {6, 7, 8, 11, 16}, 5, {12, 13, 17, 18}, 4},
    {"AAABAABBA", {12, 16}, 2, {11, 17}, 2},          {"ABBAABAAA", {8, 12}, 2, {7, 13}, 2},
    {"AABABBBBB", {7, 11}, 2, {6, 12}, 2},            {"AAAAABABB", {12, 18}, 2, {13, 17}, 2},
    {"AAABAABAA", {7, 12, 17}, 3, {6, 11, 16}, 3},    {"AAAAABAAB", {7, 12, 17}, 3, {8, 13, 18}, 3},
    {"AABBBBBBB", {6, 7, 8}, 3, {11, 12, 13}, 3},     {"AAAAAABBA", {11, 12, 13}, 3, {16, 17, 18}, 3},
};

// The truncated mean of 2 to 5 window pixels (the divisions by constants become multiplies).
std::int32_t Mean(const std::uint8_t w[25], const std::int32_t* pixels, std::int32_t count) {
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) sum += w[pixels[i]];
  switch (count) {
    case 2: return sum / 2;
    case 3: return sum / 3;
    case 4: return sum / 4;
    case 5: return sum / 5;
    default: return sum / count;
  }
}

}  // namespace

namespace {

// The type of a grey window whose threshold is known.
std::int32_t PatternType(const std::uint8_t grey[25], std::int32_t t);

}  // namespace

std::int32_t AcEdgePatternType(const std::uint8_t grey[25]) {
  std::int32_t lo = 255, hi = 0;
  for (int i = 0; i < 25; ++i) {
    lo = grey[i] < lo ? grey[i] : lo;
    hi = grey[i] > hi ? grey[i] : hi;
  }
  // The threshold is midway between the darkest and lightest value. In a flat window every pixel
  // reaches it, giving code 777, which has no type, so the block falls back to the centre pixel.
  return PatternType(grey, (lo + hi) >> 1);
}

namespace {

std::int32_t PatternType(const std::uint8_t grey[25], std::int32_t t) {
  auto light = [&](int i) { return grey[i] >= t; };
  std::int32_t index = 0;
  // Packs the inner 3 by 3 pixels into nine bits, starting at pixels 6, 11 and 16. If only 8, 12
  // and 16 are light, the digits are 1, 2 and 4, the index is 84, and code 124 selects type 1.
  for (int row = 0; row < 3; ++row) {
    const int first = 6 + 5 * row;
    index = index * 8 + (light(first) ? 4 : 0) + (light(first + 1) ? 2 : 0) + (light(first + 2) ? 1 : 0);
  }
  const std::int32_t entry = kCodeTable[static_cast<std::size_t>(index)];
  if (entry >= 0) return entry;
  // Undoes the encoding of BuildCodeTable: an entry of -4 leads to conditional entry 2, which is
  // code 711 with type 22.
  if (entry <= -2) {
    const Conditional& c = kConditional[-2 - entry];
    if (!light(c.pixelA) && !light(c.pixelB)) return c.type;
  }
  std::int32_t type = -1;
  for (const auto& test : kWindowTests) {
    bool match = true;
    for (int k = 0; k < 5; ++k) match = match && !light(test.dark[k]) && light(test.light[k]);
    if (match) type = test.type;
  }
  return type;
}

}  // namespace

void AcFillPatternBlock(std::int32_t type, const std::uint8_t window[25], std::int32_t block[9]) {
  if (type < 0 || type > 31) {
    for (int i = 0; i < 9; ++i) block[i] = window[12];
    return;
  }
  const PatternFill& f = kFills[type];
  const std::int32_t a = Mean(window, f.a, f.aCount);
  const std::int32_t b = Mean(window, f.b, f.bCount);
  for (int i = 0; i < 9; ++i) block[i] = f.map[i] == 'B' ? b : a;
}

void AcClassifyEdgePattern(const std::uint8_t grey[25], const std::uint8_t* const channels[3],
                           std::int32_t blocks[3][9]) {
  // One type from the grey window serves all three channels, so an edge falls in the same place in
  // each and only the averaged values differ.
  const std::int32_t type = AcEdgePatternType(grey);
  for (int c = 0; c < 3; ++c) AcFillPatternBlock(type, channels[c], blocks[c]);
}

namespace {

template <std::int32_t kH13, std::int32_t kH23, std::int32_t kH43, std::int32_t kH53>
std::int32_t Enlarge3(std::int32_t, std::int32_t x0s, std::int32_t x1sPlus1, const std::uint8_t* const* rows,
                      const std::int32_t* offsets, std::int32_t, std::int32_t, std::uint8_t* const* outRows,
                      std::int32_t, std::int32_t bytesPerColumn, std::int32_t bytesPerPixel, std::int32_t offsetB,
                      std::int32_t offsetG, std::int32_t offsetR, const std::int32_t* const* tables) {
  const std::int32_t* t0 = tables[0];
  const std::int32_t* t1 = tables[1];
  const std::int32_t* t2 = tables[2];
  const std::int32_t* t3 = tables[3];
  // Channel windows and the grey window, 5 x 5 row by row.
  std::uint8_t w[3][25];
  std::uint8_t grey[25];
  const std::uint8_t* read[5];
  // Fills columns 1 to 4 only; column 0 gets its values from the first shift in the main loop. The
  // column sums and ranges below start at column 1 for the same reason.
  for (int r = 0; r < 5; ++r) {
    for (int j = 1; j < 5; ++j) {
      const std::uint8_t* px = rows[r] + offsets[j - 1];
      for (int c = 0; c < 3; ++c) w[c][5 * r + j] = px[c];
      grey[5 * r + j] = static_cast<std::uint8_t>((px[0] + px[1] + px[2]) / 3);
    }
    read[r] = rows[r] + offsets[4];
  }
  // The vertical sums of each window column (upper: a third above the source row, lower: a
  // third below), kept per column and slid with the window.
  std::int32_t us[3][5] = {}, ls[3][5] = {};
  // The upper sum uses window rows 0 to 3 and the lower one rows 1 to 4 with the tables in
  // mirrored order, so both give the source row the weights of t1.
  auto columnSums = [&](int c, int j) {
    const std::uint8_t* p = w[c];
    us[c][j] = t3[p[j]] + t2[p[5 + j]] + t1[p[10 + j]] + t0[p[15 + j]];
    ls[c][j] = t0[p[5 + j]] + t1[p[10 + j]] + t2[p[15 + j]] + t3[p[20 + j]];
  };
  for (int c = 0; c < 3; ++c)
    for (int j = 1; j < 5; ++j) columnSums(c, j);
  // The grey range of each window column, slid likewise.
  std::int32_t colLo[5] = {}, colHi[5] = {};
  auto columnRange = [&](int j) {
    std::int32_t a = 255, b = 0;
    for (int r = 0; r < 5; ++r) {
      const std::int32_t g = grey[5 * r + j];
      a = g < a ? g : a;
      b = g > b ? g : b;
    }
    colLo[j] = a, colHi[j] = b;
  };
  for (int j = 1; j < 5; ++j) columnRange(j);
  std::uint8_t* out[3] = {outRows[0], outRows[1], outRows[2]};
  const std::int32_t channelAt[3] = {offsetR, offsetG, offsetB};
  const std::uint8_t* const channels[3] = {w[0], w[1], w[2]};
  const std::int32_t columns = x1sPlus1 - x0s + 1;
  for (std::int32_t n = 0; n < columns; ++n) {
    for (int r = 0; r < 5; ++r) {
      const int base = 5 * r;
      // Each window row moves one pixel left: four bytes at once.
      for (int c = 0; c < 3; ++c) std::memmove(&w[c][base], &w[c][base + 1], 4);
      // Source and destination overlap by three bytes, which is why this is memmove. The shift has
      // to come before the new pixel is stored in the last column.
      std::memmove(&grey[base], &grey[base + 1], 4);
      const std::uint8_t* px = read[r];
      for (int c = 0; c < 3; ++c) w[c][base + 4] = px[c];
      grey[base + 4] = static_cast<std::uint8_t>((px[0] + px[1] + px[2]) / 3);
      read[r] += 3;
    }
    for (int c = 0; c < 3; ++c) {
      // The sums move along with the pixels, so the window must already hold its new last column
      // when columnSums runs for column 4.
      for (int j = 0; j < 4; ++j) us[c][j] = us[c][j + 1], ls[c][j] = ls[c][j + 1];
      columnSums(c, 4);
    }
    for (int j = 0; j < 4; ++j) colLo[j] = colLo[j + 1], colHi[j] = colHi[j + 1];
    columnRange(4);
    // The extremes of the five column ranges equal those of all 25 pixels, so the threshold is the
    // one AcEdgePatternType would find, without a full scan for each pixel.
    std::int32_t lo = colLo[0], hi = colHi[0];
    for (int j = 1; j < 5; ++j) lo = colLo[j] < lo ? colLo[j] : lo, hi = colHi[j] > hi ? colHi[j] : hi;
    const std::int32_t type = PatternType(grey, (lo + hi) >> 1);
    std::int32_t pattern[3][9];
    for (int c = 0; c < 3; ++c) AcFillPatternBlock(type, channels[c], pattern[c]);
    std::int32_t cubic[3][9];
    for (int c = 0; c < 3; ++c) {
      const std::uint8_t* p = w[c];
      const std::int32_t* sums[2] = {us[c], ls[c]};
      for (int k = 0; k < 2; ++k) {
        const std::int32_t* s = sums[k];
        std::int32_t* b = cubic[c] + (k == 0 ? 0 : 6);
        // Left and right outputs use mirrored weights, while the middle one needs only the
        // vertical sum of the centre column. The horizontal weights add up to 1023 or 1024; at
        // 1023 a flat 255 becomes about 254.75 and still rounds to 255.
        b[0] = Clamp8((kH53 * s[0] + kH23 * s[1] + kH13 * s[2] + kH43 * s[3] + 524288) >> 20);
        b[1] = Clamp8((s[2] + 512) >> 10);
        b[2] = Clamp8((kH43 * s[1] + kH13 * s[2] + kH23 * s[3] + kH53 * s[4] + 524288) >> 20);
      }
      // The middle block row lies on the source row, so it is interpolated horizontally straight
      // from the tables, and its centre is the source pixel unchanged.
      cubic[c][3] = Clamp8((t3[p[10]] + t2[p[11]] + t1[p[12]] + t0[p[13]] + 512) >> 10);
      cubic[c][4] = p[12];
      cubic[c][5] = Clamp8((t0[p[11]] + t1[p[12]] + t2[p[13]] + t3[p[14]] + 512) >> 10);
    }
    for (int row = 0; row < 3; ++row) {
      // A null row is skipped before its pointer is advanced, so it stays null for the whole run
      // while the other rows are written as usual.
      if (out[row] == nullptr) continue;
      for (int col = 0; col < 3; ++col) {
        const int i = 3 * row + col;
        // The cubic estimate alone decides the direction for the whole output pixel. Channels of
        // 100, 120 and 150 add up to 370, so each takes the smaller of its two estimates; three
        // times 130 is 390, so each takes the larger.
        const bool dark = cubic[0][i] + cubic[1][i] + cubic[2][i] < 385;
        std::uint8_t* px = out[row] + col * bytesPerPixel;
        for (int c = 0; c < 3; ++c) {
          const std::int32_t a = cubic[c][i], b = pattern[c][i];
          px[channelAt[c]] = static_cast<std::uint8_t>(dark ? (a < b ? a : b) : (a > b ? a : b));
        }
      }
      out[row] += bytesPerColumn;
    }
  }
  return 0;
}

}  // namespace

// Unlike AcEnlarge2Cubic this never returns null, so a caller needs no fallback for an unlisted
// kind.
AcEnlargeKernel AcEnlarge3Pattern(std::int32_t enlargeKind) {
  switch (enlargeKind) {
    case 3: return &Enlarge3<872, 493, -228, -114>;
    case 4: return &Enlarge3<910, 569, -303, -152>;
    default: return &Enlarge3<834, 417, -152, -76>;
  }
}
