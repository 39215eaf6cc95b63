/*
 * Turns a chain of colour space descriptors into stages and runs single colours through them.
 * AcMakeStages expands the descriptors into matrix, curve and table stages, AcPrepareStageWork
 * derives the coefficients and table offsets, and AcEvalChain passes a colour from stage to stage
 * in 28-bit fixed point. The work vector matches the stages by position, so it must be prepared
 * again when they change. It also holds the values in transit, so simultaneous evaluations each
 * need their own.
 */
#include <cmath>

#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_pipeline_internal.h"

using namespace ac_pipe;
#include "driver/gd/exactmath/exact_math.h"

// Several descriptor codes share the RGB space. A code not listed, 1 included, gives kAcSpaceNone.
std::int32_t AcStageSpaceOf(std::int32_t code) {
  switch (code) {
    case 0: case 2: case 3: case 4: case 5: return kAcSpaceRgb;
    case 6: return kAcSpaceYcc;
    case 7: return kAcSpaceLab;
    case 8: return kAcSpaceXyz;
    default: return kAcSpaceNone;
  }
}

std::int32_t AcSpaceChannels(std::int32_t space) {
  switch (space) {
    case 0: return 1;
    case 1: case 2: case 3: case 5: case 7: return 3;
    case 4: case 8: return 4;
    case 6: return 2;
    // Spaces 9 to 19 have 5 to 15 channels. Zero marks an unknown space, which the table builder
    // rejects.
    default: return space >= 9 && space <= 19 ? space - 4 : 0;
  }
}

namespace {

double Ratio(std::int32_t n, std::int32_t d) { return static_cast<double>(n) / static_cast<double>(d); }

void MakeMatrixStage(AcStage* s, std::int32_t in, std::int32_t out, const std::int32_t rows[9], std::int32_t den,
                     const std::int32_t offsets[3], std::int32_t offDen) {
  s->type = 0;
  s->inSpace = in;
  s->outSpace = out;
  for (int i = 0; i < 9; ++i) {
    s->num[i] = rows[i];
    s->den[i] = den;
  }
  s->hasOffsets = true;
  for (int i = 0; i < 3; ++i) {
    s->offNum[i] = offsets[i];
    s->offDen[i] = offDen;
  }
}

}  // namespace

// Rebuilds the stage list from scratch. Table stages keep pointers to node counts, node lists and
// samples instead of copies, so that memory must remain valid while the stages are in use.
std::int32_t ac_pipe::AcMakeStages(std::vector<AcStage>* stages, const AcSpaceDescriptor* chain, std::int32_t count,
                          std::int32_t inFormat, std::int32_t outFormat) {
  using namespace ac_desc;
  stages->clear();
  if (inFormat == 6) {
    // Rows are in 1/1024: 1436 stands for about 1.402. The offsets of -128/256 centre the chroma,
    // and RunMatrix applies them before the matrix because the input is YCC.
    static constexpr std::int32_t kRows[9] = {1024, 0, 1436, 1024, -352, -731, 1024, 1815, 0};
    static constexpr std::int32_t kOff[3] = {0, -128, -128};
    AcStage s;
    MakeMatrixStage(&s, kAcSpaceYcc, kAcSpaceRgb, kRows, 1024, kOff, 256);
    stages->push_back(s);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const AcSpaceDescriptor& d = chain[i];
    const std::int32_t in = AcStageSpaceOf(d.word[kInSpace]);
    const std::int32_t out = AcStageSpaceOf(d.word[kOutSpace]);
    // Kind 0 describes a matrix with three curves and becomes two stages; any other kind becomes
    // one table stage.
    if (d.word[kKind] == 0) {
      AcStage matrix;
      matrix.type = 0;
      matrix.inSpace = in;
      matrix.outSpace = out;
      for (int k = 0; k < 9; ++k) {
        matrix.num[k] = d.word[kMatrix + 2 * k];
        matrix.den[k] = d.word[kMatrix + 2 * k + 1];
      }
      matrix.direction = d.word[kDirection];
      AcStage curves;
      curves.type = 3;
      curves.inSpace = in;
      curves.outSpace = out;
      for (int c = 0; c < 3; ++c) {
        AcCurve& cv = curves.curve[c];
        // Type 5 curves have a second exponent, which EvalToneCurve uses for inputs that were
        // negative.
        cv.type = d.word[kCurveKind] == 1 ? 5 : 0;
        cv.e = Ratio(d.word[kExponents + 2 * c], d.word[kExponents + 2 * c + 1]);
        if (cv.type == 5) cv.e2 = Ratio(d.word[kNegExponents + 2 * c], d.word[kNegExponents + 2 * c + 1]);
        cv.inverse = d.word[kDirection];
      }
      const std::int32_t code = d.word[kInSpace];
      // The curves belong on the device side. From Lab or XYZ the matrix must come first to reach
      // linear values; from the other spaces the curves linearise before the matrix mixes the
      // channels.
      if (code == 7 || code == 8) {
        stages->push_back(matrix);
        stages->push_back(curves);
      } else {
        stages->push_back(curves);
        stages->push_back(matrix);
      }
    } else {
      AcStage t;
      t.type = 1;
      t.inSpace = in;
      t.outSpace = out;
      t.sampleFormat = d.word[kSampleFormat];
      t.inputs = d.word[kInputs];
      t.counts = static_cast<const std::int32_t*>(AcDescPointer(d, kNodeCounts));
      t.sampleBits = d.word[kSampleBits];
      t.outputs = d.word[kOutputs];
      if (t.sampleFormat >= 0 && t.sampleFormat <= 2) {
        t.nodeLists = static_cast<const void* const*>(AcDescPointer(d, kNodeLists));
        t.samples = AcDescPointer(d, kSamples);
      }
      stages->push_back(t);
    }
  }
  if (outFormat == 6) {
    // The first row adds up to 1024 and the other two to 0, so a neutral RGB colour keeps its
    // level as luma and gets chroma 0. The offsets, added after the matrix here, then lift chroma
    // to one half.
    static constexpr std::int32_t kRows[9] = {306, 601, 117, -173, -339, 512, 512, -429, -83};
    static constexpr std::int32_t kOff[3] = {0, 128, 128};
    AcStage s;
    MakeMatrixStage(&s, kAcSpaceRgb, kAcSpaceYcc, kRows, 1024, kOff, 256);
    stages->push_back(s);
  }
  return 0;
}

// Inverts in place through the adjugate and writes the result over 65536. A zero denominator
// returns -1200 with the arrays unchanged.
std::int32_t ac_pipe::AcInvertMatrix16(std::int32_t num[9], std::int32_t den[9]) {
  double m[9];
  for (int i = 0; i < 9; ++i) {
    if (den[i] == 0) return -1200;
    m[i] = Ratio(num[i], den[i]);
  }
  double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
  // A singular matrix is replaced by the diagonal of the white point, so the division below stays
  // defined. The first entry then becomes 65536 / 0.9642, about 67969.
  if (det == 0.0) {
    for (double& v : m) v = 0.0;
    m[0] = 0.9642;
    m[4] = 1.0;
    m[8] = 0.82491;
    det = 0.9642 * 0.82491;
  }
  const double adj[9] = {
      m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
      m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
      m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
  };
  for (int i = 0; i < 9; ++i) {
    num[i] = ac::TruncSat(adj[i] / det * 65536.0);
    den[i] = 65536;
  }
  return 0;
}

namespace {
constexpr double kWhite[3] = {0.9642, 1.0, 0.82491};
}

// Makes RGB (1, 1, 1) map to kWhite. Each row must add up to its white component, and a third of
// the difference goes to each entry: a first row summing to 0.9342 gets 0.01 added three times.
// The second pass only corrects rounding left by the first.
std::int32_t ac_pipe::AcNormalizeRgbToXyz(std::int32_t num[9], std::int32_t den[9]) {
  double m[9];
  for (int i = 0; i < 9; ++i) {
    if (den[i] == 0) return -1200;
    m[i] = Ratio(num[i], den[i]);
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < 3; ++r) {
      const double s = m[3 * r] + m[3 * r + 1] + m[3 * r + 2];
      const double step = kWhite[r] > s ? (kWhite[r] - s) / 3 : -((s - kWhite[r]) / 3);
      for (int c = 0; c < 3; ++c) m[3 * r + c] += step;
    }
  for (int i = 0; i < 9; ++i) {
    num[i] = ac::TruncSat(m[i] * kAcOne28 + 0.5);
    den[i] = kAcOne28;
  }
  return 0;
}

// The reverse requirement: kWhite must map to 1 in each row. Every entry is scaled by 1 + (1 - w)
// / s, which is not exact in one step. With w = 0.98 and s = 1, the first pass gives 0.9996 and
// the second about 0.99999.
std::int32_t ac_pipe::AcNormalizeXyzToRgb(std::int32_t num[9], std::int32_t den[9]) {
  double m[9];
  for (int i = 0; i < 9; ++i) {
    if (den[i] == 0) return -1200;
    m[i] = Ratio(num[i], den[i]);
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < 3; ++r) {
      const double w = kWhite[0] * m[3 * r] + m[3 * r + 1] + kWhite[2] * m[3 * r + 2];
      const double s = m[3 * r] + m[3 * r + 1] + m[3 * r + 2];
      // A row summing to zero cannot be scaled this way and is left as it is, which also avoids
      // dividing by zero.
      if (s == 0.0) continue;
      for (int c = 0; c < 3; ++c) {
        const double v = m[3 * r + c];
        m[3 * r + c] = w < 1 ? v + v * (1 - w) / s : v - v * (w - 1) / s;
      }
    }
  for (int i = 0; i < 9; ++i) {
    num[i] = ac::TruncSat(m[i] * kAcOne28);
    den[i] = kAcOne28;
  }
  return 0;
}

// Must succeed before AcEvalChain runs on these stages. Zero denominators return -1200 and
// unusable table dimensions -1600; after a failure the work vector is only partly filled.
std::int32_t ac_pipe::AcPrepareStageWork(const std::vector<AcStage>& stages, std::vector<AcStageWork>* work) {
  work->assign(stages.size(), AcStageWork{});
  for (std::size_t k = 0; k < stages.size(); ++k) {
    const AcStage& s = stages[k];
    AcStageWork& w = (*work)[k];
    if (s.type == 0) {
      std::int32_t num[9], den[9];
      for (int i = 0; i < 9; ++i) {
        num[i] = s.num[i];
        den[i] = s.den[i];
        if (den[i] == 0) return -1200;
      }
      // Inversion comes before normalisation, because the white point condition applies to the
      // matrix that is finally used. Both work on local copies, so the stage keeps its original
      // fractions.
      if (s.direction == 1 && AcInvertMatrix16(num, den) != 0) return -1200;
      if (s.inSpace == kAcSpaceRgb && s.outSpace == kAcSpaceXyz && AcNormalizeRgbToXyz(num, den) != 0) return -1200;
      if (s.inSpace == kAcSpaceXyz && s.outSpace == kAcSpaceRgb && AcNormalizeXyzToRgb(num, den) != 0) return -1200;
      for (int i = 0; i < 9; ++i) w.m[i] = Ratio(num[i], den[i]);
      if (s.hasOffsets)
        for (int i = 0; i < 3; ++i) {
          if (s.offDen[i] == 0) return -1200;
          w.off[i] = Ratio(s.offNum[i], s.offDen[i]);
        }
    } else if (s.type == 1) {
      const int n = s.inputs;
      if (n < 1 || n > 4 || s.counts == nullptr) return -1600;
      if (s.sampleFormat == 0 && s.nodeLists != nullptr) {
        for (int i = 0; i < n; ++i) {
          const auto* list = static_cast<const std::uint8_t*>(s.nodeLists[i]);
          w.index[i].assign(256, 0);
          std::int32_t kk = 0;
          // Maps each byte to the last node not above it: with nodes 0, 16, 32 the value 20 gives
          // index 1. The list must be strictly ascending, since a repeated or smaller entry is
          // never matched and every later value would stay at the node before it.
          for (int v = 0; v < 256; ++v) {
            if (kk < s.counts[i] && v == list[kk]) w.index[i][v] = static_cast<std::uint8_t>(kk++);
            else w.index[i][v] = static_cast<std::uint8_t>(kk - 1 < 0 ? 0 : kk - 1);
          }
        }
      }
      // Strides count samples, with the last input varying fastest. A 17 x 17 x 17 table with 3
      // outputs has strides 867, 51 and 3.
      w.stride[n - 1] = s.outputs;
      for (int i = n - 2; i >= 0; --i) w.stride[i] = w.stride[i + 1] * s.counts[i + 1];
      w.corner.assign(static_cast<std::size_t>(1) << n, 0);
      // Bit i of j means one step up along input i, so with those strides corner 1 is at 867 and
      // corner 7 at 921.
      for (std::size_t j = 0; j < w.corner.size(); ++j)
        for (int i = 0; i < n; ++i)
          if (j >> i & 1) w.corner[j] += w.stride[i];
    }
  }
  return 0;
}

namespace {

void RunMatrix(const AcStage& s, AcStageWork& w, std::int32_t options) {
  // XYZ values are kept at half scale, with 1.0 at 1 << 27, while RGB has 1.0 at 1 << 28. The
  // factor converts between the two.
  const double f = s.inSpace == kAcSpaceXyz && s.outSpace == kAcSpaceRgb   ? 2.0
                   : s.inSpace == kAcSpaceRgb && s.outSpace == kAcSpaceXyz ? 0.5
                                                                           : 1.0;
  std::int32_t in[3] = {w.in[0], w.in[1], w.in[2]};
  // YCC offsets must be removed before mixing the channels; for every other input space the
  // offsets are added to the result at the end.
  if (s.inSpace == kAcSpaceYcc && s.hasOffsets)
    for (int i = 0; i < 3; ++i) in[i] = ac::Add32(in[i], ac::TruncSat(w.off[i] * kAcOne28));
  for (int r = 0; r < 3; ++r) {
    const double sum = static_cast<double>(in[0]) * w.m[3 * r] + static_cast<double>(in[1]) * w.m[3 * r + 1] +
                       static_cast<double>(in[2]) * w.m[3 * r + 2];
    w.out[r] = ac::TruncSat(f * sum);
  }
  // Negative RGB values from a YCC matrix are cut to 0 unless option bit 4 asks to keep them.
  if (s.inSpace == kAcSpaceYcc && s.outSpace == kAcSpaceRgb && (options & 4) == 0)
    for (int r = 0; r < 3; ++r) w.out[r] = w.out[r] < 0 ? 0 : w.out[r];
  if (s.inSpace != kAcSpaceYcc && s.hasOffsets)
    for (int r = 0; r < 3; ++r) w.out[r] = ac::Add32(w.out[r], ac::TruncSat(w.off[r] * kAcOne28));
}

// Takes a magnitude, clips it to 0..1 and applies the power, or its reciprocal for an inverse
// curve. Results therefore never exceed full scale, even for larger inputs.
std::int32_t EvalToneCurve(const AcCurve& c, bool negative, std::int32_t input) {
  double t = static_cast<double>(input) / (kAcOne28 - 1);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double e = c.type == 5 && negative ? c.e2 : c.e;
  double y = c.inverse ? kv_exact::Pow(t, 1.0 / e) : kv_exact::Pow(t, e);
  if (y > 1) y = 1;
  return ac::TruncSat(y * (kAcOne28 - 1) + 0.5);
}

void RunCurves(const AcStage& s, AcStageWork& w) {
  for (int i = 0; i < 3; ++i) {
    std::int32_t v = w.in[i];
    const bool negative = v < 0;
    // The curve is applied to the magnitude and the sign restored afterwards. INT32_MIN has no
    // positive counterpart in 32 bits, so it becomes INT32_MAX.
    if (negative) v = v == INT32_MIN ? INT32_MAX : -v;
    const std::int32_t y = EvalToneCurve(s.curve[i], negative, v);
    w.out[i] = negative ? (y > 0 ? -y : 0) : y;
  }
}

// Brings 8-bit samples up to a 16-bit scale by shifting, so 255 with 8 sample bits reads as 65280.
// The wider formats are used as stored.
std::int32_t Sample16(const AcStage& s, std::int32_t index) {
  switch (s.sampleFormat) {
    case 0: return static_cast<const std::uint8_t*>(s.samples)[index] << (16 - s.sampleBits);
    case 1: return static_cast<const std::uint16_t*>(s.samples)[index];
    default: return static_cast<const std::int32_t*>(s.samples)[index];
  }
}

void RunTable(const AcStage& s, AcStageWork& w) {
  const int n = s.inputs;
  std::int32_t k[4] = {}, f[4] = {};
  for (int i = 0; i < n; ++i) {
    // Reduces the 28-bit input to 16 bits with rounding; negative inputs count as 0.
    const std::int32_t m = w.in[i] < 0 ? 0 : (w.in[i] + (1 << 11)) >> 12;
    const std::int32_t c = s.counts[i];
    if (s.sampleFormat == 0 && s.nodeLists != nullptr) {
      const auto* list = static_cast<const std::uint8_t*>(s.nodeLists[i]);
      const std::int32_t v = std::min<std::int32_t>(255, (m + 128) >> 8);
      k[i] = w.index[i][v];
      if (k[i] < c - 1) {
        const std::int32_t a = list[k[i]], b = list[k[i] + 1];
        // Position between two nodes, which lie at 256 times their byte value. For nodes 16 and 32
        // and m = 6144 this is 2048 * 255 / 16 = 32640, about half.
        f[i] = b == a ? 0 : ac::TruncSat(static_cast<double>(m - 256 * a) * 255 / (b - a));
      } else {
        // At the last node the cell below it is used with full weight, so the upper corner stays
        // inside the table. This needs at least two nodes per input.
        k[i] = c - 2;
        f[i] = 65536;
      }
    } else {
      // Evenly spaced nodes need no search: the high part of the product is the cell, the low 16
      // bits the fraction. With 17 nodes, m = 32768 gives cell 8 and fraction 0.
      const std::int64_t t = static_cast<std::int64_t>(m) * (c - 1);
      k[i] = static_cast<std::int32_t>(t >> 16);
      f[i] = static_cast<std::int32_t>(t - 65536 * static_cast<std::int64_t>(k[i]));
      if (k[i] >= c - 1) {
        k[i] = c - 2;
        f[i] = 65536;
      }
    }
  }
  std::int32_t base = 0;
  for (int i = 0; i < n; ++i) base += k[i] * w.stride[i];
  if (s.inSpace == kAcSpaceRgb && n == 3) {
    const std::int32_t fx = f[0], fy = f[1], fz = f[2];
    // Tetrahedral interpolation: the comparisons rank the three fractions, and the path from
    // corner 0 to corner 7 steps along the largest first. Results 2 and 5 would contradict
    // themselves and cannot occur. With equal fractions w1 and w2 are 0, so a neutral colour
    // depends on diagonal nodes only.
    const int sel = 4 * (fx < fy) + 2 * (fx < fz) + (fy < fz);
    // Corners by inputs set: bit 0 x, bit 1 y, bit 2 z.
    int c1, c2;
    std::int32_t w0, w1, w2, w3;
    switch (sel) {
      case 1: c1 = 1; c2 = 5; w0 = 65536 - fx; w1 = fx - fz; w2 = fz - fy; w3 = fy; break;
      case 3: c1 = 4; c2 = 5; w0 = 65536 - fz; w1 = fz - fx; w2 = fx - fy; w3 = fy; break;
      case 4: case 5: c1 = 2; c2 = 3; w0 = 65536 - fy; w1 = fy - fx; w2 = fx - fz; w3 = fz; break;
      case 6: c1 = 2; c2 = 6; w0 = 65536 - fy; w1 = fy - fz; w2 = fz - fx; w3 = fx; break;
      case 7: c1 = 4; c2 = 6; w0 = 65536 - fz; w1 = fz - fy; w2 = fy - fx; w3 = fx; break;
      default: c1 = 1; c2 = 3; w0 = 65536 - fx; w1 = fx - fy; w2 = fy - fz; w3 = fz; break;
    }
    // Halved weights add up to at most 32768, which pairs with the rounding term 0x4000 and the
    // shift by 15 below.
    w0 >>= 1; w1 >>= 1; w2 >>= 1; w3 >>= 1;
    for (int o = 0; o < s.outputs && o < 16; ++o) {
      const std::int64_t v = static_cast<std::int64_t>(w0) * Sample16(s, base + w.corner[0] + o) +
                             static_cast<std::int64_t>(w1) * Sample16(s, base + w.corner[c1] + o) +
                             static_cast<std::int64_t>(w2) * Sample16(s, base + w.corner[c2] + o) +
                             static_cast<std::int64_t>(w3) * Sample16(s, base + w.corner[7] + o) + 0x4000;
      w.out[o] = ac::Shl32(static_cast<std::int32_t>(v >> 15), 12);
    }
    return;
  }
  for (int o = 0; o < s.outputs && o < 16; ++o) {
    std::int64_t value[16];
    const int corners = 1 << n;
    for (int x = 0; x < corners; ++x) value[x] = Sample16(s, base + w.corner[x] + o);
    // Multilinear interpolation that folds one input per round. For three inputs the 8 corner
    // values shrink to 4, 2 and 1, and the result is left in value[0].
    for (int i = 0; i < n; ++i)
      for (int x = 0; x < corners; ++x)
        if ((x & ((2 << i) - 1)) == 0)
          value[x] = (value[x] * ((65536 - f[i]) >> 1) + value[x + (1 << i)] * (f[i] >> 1) + 0x4000) >> 15;
    w.out[o] = ac::Shl32(static_cast<std::int32_t>(value[0]), 12);
  }
}

}  // namespace

// Converts in place from XYZ, with 1.0 at 1 << 27, to encoded Lab. L from 0 to 100 spans the full
// 28-bit range, and a and b are shifted by 128, so a neutral colour has both at 1 << 27.
void ac_pipe::AcXyzToLabJunction(std::int32_t v[3]) {
  const double x = v[0] / 134217728.0 / 0.9642, y = v[1] / 134217728.0, z = v[2] / 134217728.0 / 0.82491;
  auto g = [](double t) { return t > 0.008856 ? kv_exact::Cbrt(t) : 7.787037037037037 * t + 0.1379310344827586; };
  const double l = 116 * g(y) - 16, a = 500 * (g(x) - g(y)), b = 200 * (g(y) - g(z));
  v[0] = l < 0 ? 0 : l > 100 ? kAcOne28 : ac::TruncSat(kAcOne28 / 100.0 * l);
  auto ab = [](double t) {
    return t < -128 ? 0 : t > 127 ? kAcOne28 : ac::TruncSat((t + 128) * kAcOne28 / 256 + 0.5);
  };
  v[1] = ab(a);
  v[2] = ab(b);
}

// Decodes Lab and returns XYZ at half scale; the factors for x and z are 1 << 27 times the white
// point. L reaches 100 at 255 << 20 here, the level SampleChain gives to a node of 255.
void ac_pipe::AcLabToXyzJunction(std::int32_t v[3]) {
  const double fy = (v[0] * 3.73989928002451e-7 + 16) / 116;
  auto h = [](double t) {
    return t > 0.2068930344229638 ? t * t * t : (t - 0.1379310344827586) * 0.12841854934601665;
  };
  auto limit = [](std::int32_t x) { return x < 0 ? 0 : x > kAcOne28 ? kAcOne28 : x; };
  const std::int32_t x = ac::TruncSat(h((v[1] / 1048576.0 - 128) / 500 + fy) * 129412733.3376);
  const std::int32_t y = ac::TruncSat(h(fy) * 134217728.0);
  const std::int32_t z = ac::TruncSat(h(fy - (v[2] / 1048576.0 - 128) / 200) * 110717546.00448);
  v[0] = limit(x);
  v[1] = limit(y);
  v[2] = limit(z);
}

// Reads as many inputs and writes as many results as the outer spaces have channels, at most 16.
// An empty chain leaves the result untouched.
void ac_pipe::AcEvalChain(const std::vector<AcStage>& stages, std::vector<AcStageWork>* work, const std::int32_t* input,
                 std::int32_t options, std::int32_t* result) {
  const std::size_t n = stages.size();
  if (n == 0) return;
  const int first = AcSpaceChannels(stages[0].inSpace);
  for (int i = 0; i < first && i < 16; ++i) (*work)[0].in[i] = input[i];
  for (std::size_t k = 0; k < n; ++k) {
    const AcStage& s = stages[k];
    AcStageWork& w = (*work)[k];
    if (k > 0) {
      const int ch = AcSpaceChannels(s.inSpace);
      for (int i = 0; i < ch && i < 16; ++i) w.in[i] = (*work)[k - 1].out[i];
      // Neighbouring stages may disagree only on XYZ against Lab and be converted here; any other
      // pair passes its values on unchanged.
      if (stages[k - 1].outSpace == kAcSpaceXyz && s.inSpace == kAcSpaceLab) AcXyzToLabJunction(w.in);
      else if (stages[k - 1].outSpace == kAcSpaceLab && s.inSpace == kAcSpaceXyz) AcLabToXyzJunction(w.in);
    }
    switch (s.type) {
      case 0: RunMatrix(s, w, options); break;
      case 1: RunTable(s, w); break;
      default: RunCurves(s, w); break;
    }
  }
  const int out = AcSpaceChannels(stages[n - 1].outSpace);
  for (int i = 0; i < out && i < 16; ++i) result[i] = (*work)[n - 1].out[i];
}
