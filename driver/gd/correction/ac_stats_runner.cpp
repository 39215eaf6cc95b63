// The runner of the statistics program: prepares the sample variant of each node, splits the
// sample into the node's cells and computes every result of the node per cell.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_curves.h"
#include "driver/gd/correction/ac_scene_sample.h"
#include "driver/gd/correction/ac_scene_stats.h"



namespace {

// Owns the three converters for one run. The pointers start as null, so an early return of
// AcRunStatsProgram, even after only some were created, releases just what exists.
struct Converters {
  AcColorConverter* lab = nullptr;
  AcColorConverter* hsvLab = nullptr;
  AcColorConverter* hsv = nullptr;
  ~Converters() {
    if (lab) AcFree(lab);
    if (hsvLab) AcFree(hsvLab);
    if (hsv) AcFree(hsv);
  }
};

struct NodeSettings {
  int neutral = 0, columns = 1, rows = 1, lower = 0, upper = 0;
  std::int16_t extrema[3] = {0, 0, 0};
  AcRangeRecord ranges{};
};

NodeSettings ReadSettings(const AcStatsNode& node) {
  NodeSettings s;
  // Components without a range entry stay at 0 to 255, the full span of a byte, and so exclude
  // nothing. Two entries for the same component do not combine; the later one replaces the
  // earlier.
  for (int c = 0; c < 7; ++c) {
    s.ranges.range[c][0] = 0;
    s.ranges.range[c][1] = 255;
  }
  for (int i = 0; i < node.settingCount; ++i) {
    const AcSettingEntry& e = node.settings[i];
    switch (e.kind) {
      case AC_SET_NEUTRAL: s.neutral = e.value; break;
      case AC_SET_COLUMNS: s.columns = e.value; break;
      case AC_SET_ROWS: s.rows = e.value; break;
      case AC_SET_LOWER: s.lower = e.value; break;
      case AC_SET_UPPER: s.upper = e.value; break;
      case AC_SET_RANGE:
        if (e.block != nullptr && e.block[0] >= 0 && e.block[0] < 7) {
          s.ranges.range[e.block[0]][0] = e.block[1];
          s.ranges.range[e.block[0]][1] = e.block[2];
        }
        break;
      case AC_SET_EXTREMA:
        if (e.block != nullptr) std::memcpy(s.extrema, e.block, sizeof s.extrema);
        break;
      default: break;
    }
  }
  s.ranges.kind = node.kind;
  s.ranges.neutral = s.neutral;
  // Both are divisors in the cell layout, so zero or a negative value falls back to one.
  if (s.columns < 1) s.columns = 1;
  if (s.rows < 1) s.rows = 1;
  return s;
}

// Returns the first entry of that kind that has storage. The cast fits channel results only; for
// the counter and extrema kinds the caller casts the pointer back to the real struct before using
// it.
AcChannelResult* Find(const AcStatsNode& node, std::int16_t kind) {
  for (int i = 0; i < node.resultCount; ++i) {
    if (node.results[i].kind == kind && node.results[i].storage != nullptr) {
      return static_cast<AcChannelResult*>(node.results[i].storage);
    }
  }
  return nullptr;
}

void PerChannel(const std::uint32_t* block, int cell, AcChannelResult* r, bool median) {
  if (r == nullptr || cell >= r->cells) return;
  for (int ch = 0; ch < r->channels && ch < 3; ++ch) {
    // The 256-bin histograms lie one after another, so channel 2 starts at 512. The pixel count at
    // kAcHistCounted is shared by the channels.
    const std::uint32_t* h = block + 256 * ch;
    const std::uint32_t v = median ? AcHistMedian(h, block[kAcHistCounted])
                                   : AcHistMean(h, static_cast<std::int32_t>(block[kAcHistCounted]));
    r->values[ch * r->cells + cell] = static_cast<std::int32_t>(v);
  }
}

}  // namespace

std::int32_t AcRunStatsProgram(const AcSceneSample* sample, AcSceneStats* stats) {
  if (sample == nullptr || stats == nullptr || sample->pixels == nullptr || sample->program.nodes == nullptr) return -1;
  const int W = sample->width, H = sample->height;
  if (W <= 0 || H <= 0) return -1;
  // Cells are later located in this buffer with sample->rowBytes, so a sample row is taken to be
  // exactly 3 * W bytes.
  std::vector<std::uint8_t> variant(static_cast<std::size_t>(W) * H * 3);
  Converters conv;
  conv.lab = AcNewRgbToLabConverter(sample->matrix, sample->exponent);
  conv.hsvLab = AcNewHsvToLabConverter(sample->matrix, sample->exponent);
  conv.hsv = AcNewRgbToHsvConverter();
  if (!conv.lab || !conv.hsvLab || !conv.hsv) return -1;
  std::vector<std::uint32_t> block(kAcHistSize);
  const bool inPlace = sample->reuse != 0;
  int previousKind = -1;
  for (int n = 0; n < sample->program.count && n < kAcStatsNodes; ++n) {
    const AcStatsNode& node = sample->program.nodes[n];
    if (node.kind < 0 || node.kind > 4) return -1;
    // Preparing a variant touches every pixel, so it is redone only when the kind changes.
    // kProgram keeps nodes of one kind together, which makes five preparations for 20 nodes.
    if (node.kind != previousKind) {
      std::int32_t rc = 0;
      switch (node.kind) {
        case 1:
          if (inPlace) {
            rc = AcSourceToGreySample(sample, variant.data());
          } else {
            for (std::size_t i = 0; i < static_cast<std::size_t>(W) * H; ++i) {
              const std::uint8_t* p = sample->pixels + 3 * i;
              // The weights 38, 76 and 14 add up to 128, so the shift by 7 divides by their sum:
              // 255 in all three bytes stays 255, while 255 in the first alone gives 9690 >> 7 =
              // 75.
              const std::uint8_t g = static_cast<std::uint8_t>((76 * p[1] + 38 * p[0] + 14 * p[2]) >> 7);
              variant[3 * i] = variant[3 * i + 1] = variant[3 * i + 2] = g;
            }
          }
          break;
        case 4:
          rc = inPlace ? AcSourceToHsvSample(sample, variant.data()) : AcRgbToHsvSample(sample, variant.data());
          break;
        // Kinds 0, 2 and 3 all work on RGB pixels; for 2 and 3 only the finished results are
        // converted, further below.
        default:
          if (inPlace) rc = AcCopySourceRgb(sample, variant.data());
          else std::memcpy(variant.data(), sample->pixels, variant.size());
          break;
      }
      if (rc != 0) return -1;
      previousKind = node.kind;
    }
    const NodeSettings set = ReadSettings(node);
    AcChannelResult* lower = Find(node, AC_RES_LOWER);
    AcChannelResult* upper = Find(node, AC_RES_UPPER);
    AcChannelResult* mean = Find(node, AC_RES_MEAN);
    AcChannelResult* median = Find(node, AC_RES_MEDIAN);
    AcChannelResult* deviation = Find(node, AC_RES_DEVIATION);
    AcChannelResult* levels = Find(node, AC_RES_LEVELS);
    AcChannelResult* meanLab = Find(node, AC_RES_MEAN_LAB);
    AcChannelResult* medianLab = Find(node, AC_RES_MEDIAN_LAB);
    auto* counted = reinterpret_cast<AcCountResult*>(Find(node, AC_RES_COUNTED));
    auto* extrema = reinterpret_cast<AcExtremaResult*>(Find(node, AC_RES_EXTREMA));

    // The division truncates and the last column and row take the remainder: 103 pixels in 5
    // columns give four cells of 20 and one of 23.
    const int cw = W / set.columns, ch = H / set.rows;
    int cell = 0;
    for (int r = 0; r < set.rows; ++r) {
      for (int c = 0; c < set.columns; ++c, ++cell) {
        AcCellDescriptor d{};
        d.width = c == set.columns - 1 ? W - cw * c : cw;
        d.height = r == set.rows - 1 ? H - ch * r : ch;
        d.sampleRowBytes = sample->rowBytes;
        d.variantBytesPerPixel = 3;
        const std::size_t offset = static_cast<std::size_t>(r) * ch * sample->rowBytes + static_cast<std::size_t>(c) * cw * 3;
        d.variant = variant.data() + offset;
        if (inPlace) {
          d.sourceStride = sample->sourceStride;
          d.sourceBytesPerPixel = sample->sourceBytesPerPixel;
          d.rgb = sample->pixels + static_cast<std::size_t>(r) * ch * sample->sourceStride +
                  static_cast<std::size_t>(c) * cw * sample->sourceBytesPerPixel;
        } else {
          d.sourceStride = sample->rowBytes;
          d.sourceBytesPerPixel = 3;
          d.rgb = sample->pixels + offset;
        }
        // One block serves every cell, so the counts of the previous cell have to go first.
        std::fill(block.begin(), block.end(), 0u);
        if (inPlace) AcSourceCellHistogram(&d, &set.ranges, block.data());
        else AcCellHistogram(&d, &set.ranges, block.data());
        // The runner ignores the operators' codes: a failed operator leaves its cell unchanged.
        if (lower) AcLowPercentile(block.data(), cell, set.lower, lower);
        if (upper) AcHighPercentile(block.data(), cell, set.upper, upper);
        if (mean) PerChannel(block.data(), cell, mean, false);
        if (median) PerChannel(block.data(), cell, median, true);
        if (deviation) AcChannelDeviation(block.data(), cell, deviation);
        // A node has one counter, not one per cell, so a later cell overwrites it. The counting
        // nodes in kProgram have a 1 by 1 grid.
        if (counted) counted->counter = block[kAcHistCounted];
        if (levels && cell < levels->cells) {
          for (int k = 0; k < levels->channels && k < 3; ++k) {
            int used = 0;
            // A level is a bin with at least one pixel, so the number runs from 0 to 256.
            for (int v = 0; v < 256; ++v) used += block[256 * k + v] != 0;
            levels->values[k * levels->cells + cell] = used;
          }
        }
        if (extrema) AcChannelExtrema(block.data(), set.extrema, extrema);
        // Has to follow the operators because it converts their stored RGB values in place. In
        // kProgram this concerns the means of node 4 and the two tone points of node 5.
        if (node.kind == 2 || node.kind == 3) {
          for (AcChannelResult* res : {lower, upper, mean, median}) {
            if (res == nullptr) continue;
            if (node.kind == 2) AcResultToHsv(block.data(), cell, conv.hsv, res);
            else AcResultToLab(block.data(), cell, conv.lab, res);
          }
        }
        // The flag picks the converter that matches the choice made in the node's settings. The
        // kProgram nodes that ask for Lab results hold no plain mean or median, so those arguments
        // are null for them.
        if (set.neutral != 0) {
          if (meanLab) AcMeanHsvLab(block.data(), cell, mean, conv.hsvLab, meanLab);
          if (medianLab) AcMedianHsvLab(block.data(), cell, median, conv.hsvLab, medianLab);
        } else {
          if (meanLab) AcMeanLab(block.data(), cell, mean, conv.lab, meanLab);
          if (medianLab) AcMedianLab(block.data(), cell, median, conv.lab, medianLab);
        }
      }
    }
  }
  return AcCollectSceneStats(&sample->program, stats);
}
