// The entry points on arbitrary parameters, geometry, layouts, blocks and output areas. The
// input's first bytes are the parameters (four bytes a value), the rest the picture's bytes,
// repeated to fill it: read a byte at a time, a picture of up to 300 x 300 pixels took every
// parameter after it from past the input's end (all zero) and cost most of an input's time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_engine.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size, pos = 0;
  std::uint32_t Next(std::uint32_t range) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && pos < size; ++i) v = v << 8 | data[pos++];
    return range == 0 ? v : v % range;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  static const std::int32_t kModes[] = {-1, 3, 6, 7, 8, 9, 10, 11, 12, 4};
  static const std::int32_t kSharp[] = {0, 5, 10, 7};
  static const std::int32_t kLayouts[] = {1, 2, 4, 8, 3};
  static const std::uint32_t kDpi[] = {120, 180, 240, 300, 360, 600, 720, 150};
  AcParams p{};
  p.header = 56;
  p.mode = kModes[in.Next(10)];
  p.interpolation = in.Next(2) ? 0 : -1;
  p.sharpness = kSharp[in.Next(4)];
  p.filterLevel = static_cast<std::int32_t>(in.Next(4));
  AcParamData pd{};
  pd.version = 1;
  pd.colourSpace = static_cast<std::int32_t>(in.Next(3));
  pd.gammaTenths = static_cast<std::uint16_t>(in.Next(2) ? 0 : 18);
  AcEngine* engine = nullptr;
  if (AcCreateEngine(0, static_cast<std::int32_t>(in.Next(2)), &p, in.Next(2) ? &pd : nullptr, &engine) != 0) return 0;
  AcContext* ctx = nullptr;
  if (AcOpenContext(engine, nullptr, &ctx) == 0) {
    const std::int32_t layout = kLayouts[in.Next(5)];
    const std::int32_t bpp = layout == 4 || layout == 8 ? 4 : 3;
    const std::int32_t w = 1 + static_cast<std::int32_t>(in.Next(300));
    std::int32_t h = 1 + static_cast<std::int32_t>(in.Next(300));
    // A picture of at least 240 x 240 is measured (scene sample, statistics, faces), which costs
    // many times the rest of an input: one input in four keeps such a size (the last byte's low
    // two bits 0), the others are made a row shorter than measured.
    if (w >= 240 && h >= 240 && size > 0 && data[size - 1] % 4 != 0) h = 239;
    const bool bottomUp = in.Next(2);
    AcImage src{w, h, bpp * 8, layout | (bottomUp ? kAcBottomUp : 0), w * bpp, {}};
    AcImage dst = src;
    dst.height = 1 + static_cast<std::int32_t>(in.Next(1200));
    std::int32_t res = static_cast<std::int32_t>(kDpi[in.Next(8)] << 16), a, b, c, d, factor = 0;
    const std::int32_t setUpMode = static_cast<std::int32_t>(in.Next(4)), basicOnly = static_cast<std::int32_t>(in.Next(2));
    // A few blocks anywhere, some outside the image (up to four; their values are read whether
    // they are used or not, so that each keeps its place in the input).
    struct Block {
      std::int32_t width, height, x, y;
    } blocks[4];
    const int blockCount = 1 + static_cast<int>(in.Next(4));
    for (Block& k : blocks) {
      k.width = 1 + static_cast<std::int32_t>(in.Next(static_cast<std::uint32_t>(w)));
      k.height = 1 + static_cast<std::int32_t>(in.Next(static_cast<std::uint32_t>(h)));
      k.x = static_cast<std::int32_t>(in.Next(static_cast<std::uint32_t>(w) + 20)) - 10;
      k.y = static_cast<std::int32_t>(in.Next(static_cast<std::uint32_t>(h) + 20)) - 10;
    }
    const std::uint32_t outHeight = in.Next(0), outY = in.Next(0);
    // The picture: the rest of the input over and over (mid-grey when nothing is left).
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * bpp, 128);
    if (in.pos < size) {
      const std::size_t n = std::min(size - in.pos, px.size());
      std::memcpy(px.data(), data + in.pos, n);
      for (std::size_t have = n; have < px.size(); have *= 2)
        std::memcpy(px.data() + have, px.data(), std::min(have, px.size() - have));
    }
    const std::int32_t r = AcSampleImage(ctx, setUpMode, &src, &dst, &res, 0, &a, &b, &c, &d, &factor, 0, basicOnly);
    if (r == 0 || r == AC_PASS_THROUGH) {
      AcComputeCorrection(ctx, 0, 0, &src, px.data(), 0);
      // The face step of a measured picture costs more than all the rest of an input;
      // correction_analysis_fuzz searches it. Here it runs for one input in sixteen (the last
      // byte a multiple of 16; the other bytes keep their meaning). Its settings are the
      // context's, made anew when the measurement starts (the first call above), so they are set
      // here, before the measurement's end runs the step.
      AcReferenceColours& faces = ctx->settings.engine.reference;
      if (size == 0 || data[size - 1] % 16 != 0) {
        faces.detectRegions = 0;
      } else {
        // When it runs, it looks for faces of 40 to 180 pixels (the small windows are most of a
        // scan's cost) in one view with one cascade pass and no turned scans: the defaults (faces
        // from 20 pixels, four views, three passes, each also turned both ways) cost a dozen times
        // as much, and the analysis fuzz target searches them.
        faces.minRegionSize = 40 + (data[size - 1] >> 4) * 10;
        faces.regionMask = static_cast<std::uint8_t>(1u << ((data[size - 1] >> 4) & 3));
        faces.regionModeB = 1;
        faces.regionModeA = 0;
      }
      AcComputeCorrection(ctx, 0, 0, nullptr, nullptr, 1);
      for (int k = 0; k < blockCount; ++k) {
        AcImage block = src;
        block.width = blocks[k].width;
        block.height = blocks[k].height;
        AcAddSourceBlock(ctx, blocks[k].x, blocks[k].y, &block, px.data());
      }
      if (dst.width > 0 && dst.height > 0 && static_cast<std::int64_t>(dst.width) * dst.height <= 4000000) {
        AcImage out = dst;
        out.stride = dst.width * bpp;
        out.height = 1 + static_cast<std::int32_t>(outHeight % static_cast<std::uint32_t>(dst.height));
        const std::int32_t y = static_cast<std::int32_t>(outY % static_cast<std::uint32_t>(dst.height));
        out.height = out.height > dst.height - y ? dst.height - y : out.height;
        std::vector<std::uint8_t> o(static_cast<std::size_t>(out.stride) * out.height + 1);
        if (r == AC_PASS_THROUGH) {
          AcImage o2 = src;
          std::vector<std::uint8_t> t(px.size());
          AcApplyRows(ctx, &src, px.data(), &o2, t.data());
        } else if (out.height > 0) {
          AcGetCorrectedBlock(ctx, &out, o.data(), 0, y);
        }
      }
      AcReleaseRows(ctx, 0, 0, w, h);
    }
    AcCloseContext(ctx);
  }
  AcDestroyEngine(engine);
  return 0;
}
