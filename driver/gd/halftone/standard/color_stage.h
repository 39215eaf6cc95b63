// Colour stage of the standard engine: the plane block buffer, the converters that fill it
// from a call's input lines, and the per-call driver that walks a line pair.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/standard/color_lut.h"
#include "driver/gd/halftone/standard/std_common.h"

// One 32-bit block word per plane and column pair: bits 31-24 line A left, 23-16 line A
// right, 15-8 line B left, 7-0 line B right. A clear pair bit marks a uniform block whose
// value is in bits 7-0.
struct ZamhPlaneBlocks {
  std::uint32_t* words;         // plane after plane, wordsPerPlane words each
  std::int32_t wordsPerPlane;
  std::uint32_t* pairBits;      // (wordsPerPlane + 31) / 32 words
  std::int32_t planes;
};

namespace zamh_std {

using ::ZamhPlaneBlocks;

// Input cursor of a call: line A and line B; the converters advance both.
struct ZamhLineCursor {
  const std::uint8_t* a;
  const std::uint8_t* b;
  std::intptr_t reserved[2];
};

struct ZamhScalePattern {
  std::int32_t code;
  std::uint32_t wordA;
  std::uint32_t wordB;
  std::int32_t nibbles;
};

// Edge converter: one column for all planes; returns the bytes to advance both lines by.
using ZamhEdgeConverter = int (*)(std::uint32_t* out, const ZamhLineCursor& cursor, int scaleCode, int planes,
                                  const ZamhColorTable* table, std::uint32_t seed);
// Block converter: the column pairs from `start` up to `end`.
using ZamhBlockConverter = void (*)(ZamhPlaneBlocks& buffer, std::uint32_t* seed, ZamhLineCursor& cursor,
                                    const ZamhScalePattern& pattern, const ZamhColorTable* table, int start,
                                    int end);

struct ZamhSpecialPlane {
  std::int32_t mode;     // 0 one plane descriptor, 1 two
  std::int32_t valueA;   // first descriptor's plane value
  std::int32_t valueB;   // second descriptor's plane value (0 in mode 0)
  std::int32_t index;    // plane with ink code 10, or -1
};

}  // namespace zamh_std

struct ZamhColorStage {
  zamh_std::ZamhEdgeConverter edge;
  zamh_std::ZamhBlockConverter block;
  zamh_std::ZamhScalePattern pattern;
  zamh_std::ZamhColorTable* table;        // null for the direct ink-data methods
  zamh_std::ZamhSpecialPlane* special;
  std::int32_t planes;
  std::int32_t method;
};

namespace zamh_std {

using ::ZamhColorStage;

// What the stage construction needs of the ink record.
struct StdInkParams {
  std::int32_t inputKind = 1;
  std::int32_t method = 0;      // ink-data method
  std::int32_t horizontal = 0;
  std::int32_t vertical = 0;
  std::int32_t bitForm = 2;
  std::int32_t scaleCode = 0;
  std::uint32_t width = 0;
  std::uint32_t edgeField = 0;
};

// ---- plane block buffer -------------------------------------------------------------
ZamhPlaneBlocks* ZamhCreatePlaneBlocks(std::uint32_t width, int planes, Arena* arena, int* status);
void ZamhMarkPairs(ZamhPlaneBlocks* buffer, int a, int b);
std::uint32_t ZamhPairBits(const ZamhPlaneBlocks* buffer, int a);
int ZamhStoreColumn(ZamhPlaneBlocks* buffer, const std::uint32_t* values, int a, int planes);
int ZamhClearColumn(ZamhPlaneBlocks* buffer, int a);
int ZamhSetScalePattern(ZamhScalePattern* pattern, int scaleCode);

// ---- converters -------------------------------------------------------------------------
ZamhBlockConverter ZamhSelectBlockConverter(int planes, int method, int scaleCode);

// Colour blocks of the block colour conversion, by plane count.
void ZamhConvertBlocks1(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                        const ZamhColorTable*, int, int);
void ZamhConvertBlocksHalf1(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                            const ZamhColorTable*, int, int);
template <int P>
void ZamhConvertBlocks(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                       const ZamhColorTable*, int, int);
// The same blocks with every block planned on its own (ZamhConvertBlocks plans scale code 0's
// blocks two at a time where the processor has SSE2): the reference the paired form is held to.
// Instances for 4, 6 and 10 planes.
template <int P>
void ZamhConvertBlocksEachBlock(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                const ZamhColorTable*, int, int);
template <int P>
void ZamhConvertBlocksHalf(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                           const ZamhColorTable*, int, int);
void ZamhInkBlocks(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                   const ZamhColorTable*, int, int);
void ZamhInkBlocksHalf(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                       const ZamhColorTable*, int, int);

// Four pixels (UL, UR, LL, LR; three channels each, gray uses channel 0) converted at the
// seed's offset into one word per plane.
void ZamhConvertOneBlock(const std::uint8_t px[4][3], const ZamhColorTable* table, std::uint32_t seed, int planes,
                         std::uint32_t* out);
int ZamhEdgeColumn(std::uint32_t*, const ZamhLineCursor&, int, int, const ZamhColorTable*, std::uint32_t);
int ZamhEdgeColumnHalf(std::uint32_t*, const ZamhLineCursor&, int, int, const ZamhColorTable*, std::uint32_t);
int ZamhEdgeColumnHalfGray(std::uint32_t*, const ZamhLineCursor&, int, int, const ZamhColorTable*, std::uint32_t);
int ZamhInkEdgeColumn(std::uint32_t* out, const ZamhLineCursor& cursor, int planes, int scaleCode);
int ZamhInkEdgeColumnEntry(std::uint32_t*, const ZamhLineCursor&, int, int, const ZamhColorTable*, std::uint32_t);
int ZamhMaskSpecialPlane(std::uint32_t* words, const ZamhSpecialPlane& special, const std::uint8_t* lineA, int n,
                         int first, const ZamhScalePattern& pattern);

// Byte offset inside a LUT entry of output plane k of a P-plane engine.
int LutByteOfPlane(int planes, int k);
// Byte of output plane k inside a direct ink pixel, and the pixel size.
int InkByteOfPlane(int planes, int k);
inline int InkPixelSize(int planes) { return planes == 7 ? 8 : planes; }

// ---- stage --------------------------------------------------------------------------------
struct ColorStateView {
  const GridView* grid = nullptr;   // for the ink-data methods with a conversion table
  std::int32_t planeValue = 0;
};

ZamhColorStage* ZamhCreateColorStage(const StdInkParams* ink, const ColorStateView* first,
                                     const ColorStateView* second, int mode, int planes,
                                     const std::int32_t* codes, Arena* arena, int* status);
int ZamhConvertEdge(ZamhPlaneBlocks* buffer, const ZamhColorStage* stage, std::uint32_t seed,
                    ZamhLineCursor& cursor, int column, int n, int s);
int ZamhConvertLinePair(ZamhPlaneBlocks* buffer, const ZamhColorStage* stage, NoiseWords* noise, int s, int n,
                        ZamhLineCursor& cursor);
int ZamhColorBandStd(ZamhPlaneBlocks* buffer, const ZamhColorStage* stage, const std::uint8_t* const* input,
                     NoiseWords* noise, int n, int s, int lineKind);
int ZamhResolutionMode(int horizontal, int vertical, int bitForm, int planes);

}  // namespace zamh_std
