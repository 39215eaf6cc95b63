// Boosted cascades: scaling to a window size, the evaluation of one window in up to four
// views, and the integral images the scans build.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/gd/correction/ac_face_internal.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_tables.h"

#ifdef AC_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

const std::int32_t* R = ac_tables::kReciprocal;

// The window evaluation below runs millions of times a picture and its comparisons are of the
// picture's sums against the cascade's thresholds, nothing an input's bytes can steer towards: a
// coverage-guided fuzzer's comparison instrumentation made it most of the cost of one scene
// analysis, so clang's coverage is left out of these functions. So it is of the integral images'
// builders, plain arithmetic over every pixel of a scan's area.
#if defined(__clang__)
#define AC_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define AC_NO_COVERAGE
#endif

// The corner rows and columns of view v of a scaled rectangle, as cells from the window's
// top-left cell: rows r0, r1 and columns q0, q1.
inline void ViewCorners(const AcScaledRect& r, int v, int* r0, int* r1, int* q0, int* q1) {
  switch (v) {
    case 0: *r0 = r.c[0]; *r1 = r.c[3]; *q0 = r.c[2]; *q1 = r.c[1]; break;
    case 1: *r0 = r.c[2]; *r1 = r.c[1]; *q0 = r.c[4]; *q1 = r.c[5]; break;
    case 2: *r0 = r.c[6]; *r1 = r.c[7]; *q0 = r.c[0]; *q1 = r.c[3]; break;
    default: *r0 = r.c[4]; *r1 = r.c[5]; *q0 = r.c[6]; *q1 = r.c[7]; break;
  }
}

// The feature value of a weak classifier in view v: the weighted rectangle sums in 32 bits
// (products and sum modulo 2^32, the value's 32-bit form) of the feature's two or three
// rectangles; a third it does not have weighs 0 at offset 0 (the eight-window form reads it only
// where its weight is not 0).
AC_NO_COVERAGE inline std::int32_t Feature(const std::int32_t* s, const AcScaledWeak& w, int v) {
  std::uint32_t f = 0;
  for (int j = 0; j < w.rectsUsed; ++j) {
    const std::int32_t* at = w.rect[j].at[v];
    const std::uint32_t sum = static_cast<std::uint32_t>(s[at[3]]) - static_cast<std::uint32_t>(s[at[1]]) -
                              static_cast<std::uint32_t>(s[at[2]]) + static_cast<std::uint32_t>(s[at[0]]);
    f += static_cast<std::uint32_t>(w.rect[j].weight) * sum;
  }
  return static_cast<std::int32_t>(f);
}

void ScaleStage(AcCascadeScratch* s, int stage, std::int32_t stride) {
  const AcCascadeData* cd = s->cascade;
  const int W = cd->baseWidth;
  const int first = s->stageFirst[stage], count = cd->stageSizes[stage];
  for (int k = first; k < first + count; ++k) {
    const int e0 = s->entryOfWeak[k];
    const int n = cd->entries[e0] >> 13;
    AcScaledWeak& w = s->weak[k];
    w.rectCount = n;
    std::int64_t sumO = 0;
    std::int32_t m0 = 0;
    for (int j = 0; j < n && j < 3; ++j) {
      const std::uint16_t e = cd->entries[e0 + j];
      const std::uint8_t* rect = cd->rects + 4 * (e & 0x1FFF);
      int x = rect[0];
      const int y = rect[1], rw = rect[2], rh = rect[3];
      if (s->mirror) x = W - rw - x;
      AcScaledRect& sr = w.rect[j];
      const auto* t = s->t;
      auto at = [&](int i) { return t[std::clamp(i, 0, W)]; };
      sr.c[0] = at(y);
      sr.c[1] = static_cast<std::uint8_t>(at(x) + at(rw));
      sr.c[2] = at(x);
      sr.c[3] = static_cast<std::uint8_t>(at(y) + at(rh));
      sr.c[4] = at(W - rh - y);
      sr.c[5] = static_cast<std::uint8_t>(sr.c[4] + at(rh));
      sr.c[6] = at(W - rw - x);
      sr.c[7] = static_cast<std::uint8_t>(sr.c[6] + at(rw));
      const std::int32_t m = static_cast<std::int32_t>((static_cast<std::int64_t>(R[at(rh)]) * R[at(rw)] + 16384) >> 15);
      if (j == 0) {
        m0 = m;
      } else {
        const int wi = std::min<int>(e >> 13, cd->weightCount - 1);
        const std::int64_t o = static_cast<std::int64_t>(rh) * cd->weights[wi] * rw;
        sumO += o;
        sr.weight = static_cast<std::int32_t>((o * m + 16384) >> 15);
      }
    }
    w.rect[0].weight = static_cast<std::int32_t>(-((m0 * sumO + 16384) >> 15));
    w.rectsUsed = std::min(n, 3);
    for (int j = w.rectsUsed; j < 3; ++j) w.rect[j] = AcScaledRect{};
    for (int j = 0; j < w.rectsUsed; ++j)
      for (int v = 0; v < 4; ++v) {
        int r0, r1, q0, q1;
        ViewCorners(w.rect[j], v, &r0, &r1, &q0, &q1);
        std::int32_t* at = w.rect[j].at[v];
        at[0] = r0 * stride + q0, at[1] = r0 * stride + q1, at[2] = r1 * stride + q0, at[3] = r1 * stride + q1;
      }
  }
  s->stageScaled[stage] = 1;
  s->stageStride[stage] = stride;
}

// One stage over the living views: the mask of the views whose vote sum reaches the stage's
// final threshold. With one view the evaluation stops as soon as the sum reaches the accept
// threshold of the record just added, which by the thresholds' construction gives the same
// answer.
AC_NO_COVERAGE std::int32_t EvalStage(const AcCascadeScratch* s, int stage, const std::int32_t* sum, std::int32_t views,
                       std::int64_t sigma) {
  const AcCascadeData* cd = s->cascade;
  const int first = s->stageFirst[stage], count = cd->stageSizes[stage];
  const std::int64_t finalThreshold = cd->weak[3 * (first + count - 1) + 2];
  const std::int32_t* weak = cd->weak;
  if (views == 1 || views == 2 || views == 4 || views == 8) {
    const int v = views == 1 ? 0 : views == 2 ? 1 : views == 4 ? 2 : 3;
    const int half = first + count / 2;
    std::int64_t votes = 0;
    for (int k = first; k < first + count; ++k) {
      if (Feature(sum, s->weak[k], v) < sigma * weak[3 * k]) votes += weak[3 * k + 1];
      if (k >= half && votes >= weak[3 * k + 2]) return views;
    }
    return votes >= finalThreshold ? views : 0;
  }
  // Several views: each live view's votes in a register of its own.
  const bool live0 = views & 1, live1 = views & 2, live2 = views & 4, live3 = views & 8;
  std::int64_t votes0 = 0, votes1 = 0, votes2 = 0, votes3 = 0;
  for (int k = first; k < first + count; ++k) {
    const AcScaledWeak& w = s->weak[k];
    const std::int64_t limit = sigma * weak[3 * k];
    const std::int64_t vote = weak[3 * k + 1];
    if (live0) votes0 += Feature(sum, w, 0) < limit ? vote : 0;
    if (live1) votes1 += Feature(sum, w, 1) < limit ? vote : 0;
    if (live2) votes2 += Feature(sum, w, 2) < limit ? vote : 0;
    if (live3) votes3 += Feature(sum, w, 3) < limit ? vote : 0;
  }
  return (live0 && votes0 >= finalThreshold ? 1 : 0) | (live1 && votes1 >= finalThreshold ? 2 : 0) |
         (live2 && votes2 >= finalThreshold ? 4 : 0) | (live3 && votes3 >= finalThreshold ? 8 : 0);
}

// The views of a mask a stage is evaluated for (bits 0-3).
inline std::uint32_t LiveViews(std::int32_t mask) {
  return static_cast<std::uint32_t>((mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1) + ((mask >> 3) & 1));
}

std::int64_t IntSqrt64(std::int64_t v) {
  // floor(sqrt(v)) by the search the window evaluation describes, for 0 <= v < 2^32.
  std::int64_t r = v < 16384 ? 64 : 192;
  for (int step = 32; step >= 1; step >>= 1) r += v < r * r ? -step : step;
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

inline std::uint8_t Bright(std::uint8_t v, bool dark) { return dark ? ac_tables::kBrighten[v] : v; }

void Prepare(AcIntegral* out, int w, int h) {
  out->width = w + 1;
  out->height = h + 1;
  out->sum.assign(static_cast<std::size_t>(out->width) * out->height, 0);
  out->squares.assign(out->sum.size(), 0);
}

// Adds one row of values to the integral images.
AC_NO_COVERAGE void AddRow(AcIntegral* out, int row, const std::uint8_t* values, int w) {
  std::int32_t* s = &out->sum[static_cast<std::size_t>(row + 1) * out->width];
  std::uint32_t* q = &out->squares[static_cast<std::size_t>(row + 1) * out->width];
  const std::int32_t* sa = s - out->width;
  const std::uint32_t* qa = q - out->width;
  std::int32_t rs = 0;
  std::uint32_t rq = 0;
  s[0] = 0;
  q[0] = 0;
  for (int x = 0; x < w; ++x) {
    rs += values[x];
    rq += static_cast<std::uint32_t>(values[x]) * values[x];
    s[x + 1] = sa[x + 1] + rs;
    q[x + 1] = qa[x + 1] + rq;
  }
}

}  // namespace

std::int32_t AcOptionalStages(std::uint16_t threshold) {
  if (threshold <= 100) return 4;
  if (threshold <= 200) return 3;
  if (threshold <= 300) return 2;
  if (threshold <= 400) return 1;
  return 0;
}

std::int32_t AcBuildCascade(AcDetectorConfig* c, const AcCascadeData* cd) {
  AcCascadeScratch& s = c->scratch;
  s.cascade = cd;
  if (cd == nullptr) return -4;
  s.stageFirst.assign(static_cast<std::size_t>(cd->stageCount), 0);
  s.stageScaled.assign(static_cast<std::size_t>(cd->stageCount), 0);
  s.stageStride.assign(static_cast<std::size_t>(cd->stageCount), 0);
  s.entryOfWeak.assign(static_cast<std::size_t>(cd->weakCount), 0);
  s.weak.assign(static_cast<std::size_t>(cd->weakCount), AcScaledWeak{});
  int k = 0, e = 0;
  for (int st = 0; st < cd->stageCount; ++st) {
    s.stageFirst[st] = k;
    for (int i = 0; i < cd->stageSizes[st]; ++i, ++k) {
      if (k >= cd->weakCount || e >= cd->entryCount) return -4;
      s.entryOfWeak[k] = e;
      e += cd->entries[e] >> 13;
    }
  }
  AcRunAll(&s);
  // The first block's windows go eight at a time in 32-bit lanes where its numbers allow: a
  // stage's votes summed, the accept thresholds and sigma times a threshold all inside 2^31.
  const int blockEnd = std::min(cd->firstBlock, cd->stageCount);
  std::int64_t maxThreshold = 1;
  bool fits = true;
  for (int st = 0; st < blockEnd; ++st) {
    std::int64_t votes = 0;
    for (int i = s.stageFirst[st]; i < s.stageFirst[st] + cd->stageSizes[st]; ++i) {
      maxThreshold = std::max<std::int64_t>(maxThreshold, std::llabs(cd->weak[3 * i]));
      votes += std::llabs(cd->weak[3 * i + 1]);
      fits &= std::llabs(cd->weak[3 * i + 2]) < (1LL << 30);
    }
    fits &= votes < (1LL << 30);
  }
  s.blockable = fits && blockEnd > 0;
  s.sigmaLimit = INT32_MAX / maxThreshold;
  s.acceptImpliesFinal = true;
  for (int st = 0; st < blockEnd; ++st) {
    const int first = s.stageFirst[st], count = cd->stageSizes[st];
    const std::int64_t finalThreshold = cd->weak[3 * (first + count - 1) + 2];
    std::int64_t lowest = 0;   // the least the records after k can add
    for (int k = first + count - 1; k >= first + count / 2; --k) {
      s.acceptImpliesFinal &= cd->weak[3 * k + 2] + lowest >= finalThreshold;
      lowest += std::min<std::int64_t>(0, cd->weak[3 * k + 1]);
    }
  }
  return 0;
}

void AcRunFirstBlock(AcCascadeScratch* s) {
  s->firstStage = 0;
  s->mandatoryEnd = s->stageEnd = std::min(s->cascade->firstBlock, s->cascade->stageCount);
}

void AcRunRemaining(AcCascadeScratch* s, std::int32_t optional) {
  s->firstStage = std::min(s->cascade->firstBlock, s->cascade->stageCount);
  s->stageEnd = s->cascade->stageCount;
  s->optionalCount = std::clamp(optional, 0, s->stageEnd - s->firstStage);
  s->mandatoryEnd = s->stageEnd - s->optionalCount;
}

void AcRunAll(AcCascadeScratch* s) {
  s->firstStage = 0;
  s->mandatoryEnd = s->stageEnd = s->cascade->stageCount;
  s->optionalCount = 0;
}

void AcScaleCascade(AcDetectorConfig* c, std::int32_t scale, bool verification, std::int32_t pass) {
  AcCascadeScratch& s = c->scratch;
  const int W = s.cascade->baseWidth;
  for (int i = 0; i <= W; ++i) s.t[i] = static_cast<std::uint8_t>(std::min<std::int64_t>(255, (512 + static_cast<std::int64_t>(i) * scale) >> 10));
  s.windowSize = s.t[W];
  s.mirror = verification ? pass != 2 : pass == 2;
  s.norm = s.windowSize > 0 ? (1 << 28) / (s.windowSize * s.windowSize) : 0;
  std::fill(s.stageScaled.begin(), s.stageScaled.end(), 0);
}

namespace {

// A window's brightness test before the stages: whether it is dark (S at most the scan's dark
// threshold) and its deviation sigma, or -1 where it is outside the image or too flat.
struct WindowStart {
  bool dark;
  std::int64_t sigma;
};
AC_NO_COVERAGE WindowStart StartWindow(const AcCascadeScratch& s, const AcScanContext* ctx, std::int32_t x,
                                       std::int32_t y) {
  const AcIntegral& in = *ctx->integral;
  const int wv = s.windowSize, stride = in.width;
  if (wv <= 0 || x < 0 || y < 0 || x + wv >= in.width || y + wv >= in.height) return {false, -1};
  const std::int32_t* sum = &in.sum[static_cast<std::size_t>(y) * stride + x];
  const std::uint32_t* sq = &in.squares[static_cast<std::size_t>(y) * stride + x];
  const std::int64_t S = static_cast<std::int64_t>(sum[wv * stride + wv]) - sum[wv] - sum[wv * stride] + sum[0];
  const std::int64_t Q = static_cast<std::int64_t>(sq[wv * stride + wv]) - sq[wv] - sq[wv * stride] + sq[0];
  const std::int64_t N = s.norm;
  const std::int64_t m = (S * N) >> 14;
  const bool dark = S <= ctx->darkThreshold;
  const std::int64_t limit = dark ? s.cascade->scan[4] : s.cascade->scan[5];
  const std::int64_t var = (Q * N - m * m) >> 28;
  return {dark, var <= limit ? -1 : IntSqrt64(var)};
}

}  // namespace

std::int32_t AcEvalWindow(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t x, std::int32_t y, std::int32_t views) {
  AcCascadeScratch& s = c->scratch;
  const AcIntegral& in = *ctx->integral;
  const int stride = in.width;
  const WindowStart start = StartWindow(s, ctx, x, y);
  if (start.dark) ++ctx->darkWindows;
  if (start.sigma < 0) return -1;
  const std::int32_t* sum = &in.sum[static_cast<std::size_t>(y) * stride + x];
  const std::int64_t sigma = start.sigma;
  std::int32_t mask = views;
  for (int st = s.firstStage; st < s.mandatoryEnd; ++st) {
    if (!s.stageScaled[st] || s.stageStride[st] != stride) ScaleStage(&s, st, stride);
    c->scaleWork += static_cast<std::uint64_t>(s.cascade->stageSizes[st]) * LiveViews(mask);
    mask = EvalStage(&s, st, sum, mask, sigma);
    if (mask == 0) return -1;
  }
  std::uint8_t* map = c->maskMap.empty() ? nullptr : &c->maskMap[static_cast<std::size_t>(std::min<int>(x, static_cast<int>(c->maskMap.size()) - 1))];
  if (map) *map = static_cast<std::uint8_t>(mask);
  int j = 0;
  std::int32_t last = mask;
  for (int st = s.mandatoryEnd; st < s.stageEnd; ++st) {
    if (!s.stageScaled[st] || s.stageStride[st] != stride) ScaleStage(&s, st, stride);
    c->scaleWork += static_cast<std::uint64_t>(s.cascade->stageSizes[st]) * LiveViews(last);
    const std::int32_t m2 = EvalStage(&s, st, sum, last, sigma);
    if (m2 == 0) break;
    last = m2;
    ++j;
  }
  if (s.firstStage != 0) ctx->confidence = 500 - 100 * (s.optionalCount - j);
  if (j > 0 && map) *map = static_cast<std::uint8_t>(last);
  return 0;
}

std::uint32_t AcIsqrt(std::uint32_t n) {
  if (n > 4294836224u) return 65535;
  std::uint32_t r = n < (1u << 28) ? 16384 : 49152;
  for (std::uint32_t step = 8192; step >= 1; step >>= 1) {
    if (static_cast<std::uint64_t>(r) * r > n) r -= step; else r += step;
  }
  while (static_cast<std::uint64_t>(r) * r > n) --r;
  while (static_cast<std::uint64_t>(r + 1) * (r + 1) <= n) ++r;
  return r;
}

AC_NO_COVERAGE void AcIntegralTile(const std::uint8_t* grey, int gw, int gh, int x0, int y0, int w, int h, bool dark,
                                   AcIntegral* out) {
  w = std::max(0, std::min(w, gw - x0));
  h = std::max(0, std::min(h, gh - y0));
  Prepare(out, w, h);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = grey + static_cast<std::size_t>(y0 + y) * gw + x0;
    for (int x = 0; x < w; ++x) row[x] = Bright(src[x], dark);
    AddRow(out, y, row.data(), w);
  }
}

AC_NO_COVERAGE void AcIntegralDownscaled(const std::uint8_t* grey, int W, int H, int w, int h, bool dark,
                                         AcIntegral* out) {
  Prepare(out, w, h);
  if (w <= 0 || h <= 0 || W < 2 || H < 2) return;
  const std::int64_t rowStep = static_cast<std::int64_t>(H) * 4096 / h, colStep = static_cast<std::int64_t>(W) * 4096 / w;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  for (int i = 0; i < h; ++i) {
    const std::int64_t py = std::clamp<std::int64_t>(-1024 + i * rowStep, 0, static_cast<std::int64_t>(H) * 4096 - 8192);
    const int yy = static_cast<int>(py >> 12), fy = static_cast<int>((py >> 5) & 127);
    for (int k = 0; k < w; ++k) {
      const std::int64_t px = std::clamp<std::int64_t>(-1024 + k * colStep, 0, static_cast<std::int64_t>(W) * 4096 - 8192);
      const int xx = static_cast<int>(px >> 12), fx = static_cast<int>((px >> 5) & 127);
      const std::uint8_t* p = grey + static_cast<std::size_t>(yy) * W + xx;
      const int a = p[0], b = p[1], c = p[W], d = p[W + 1];
      const int u = a + ((fx * (b - a)) >> 7), l = c + ((fx * (d - c)) >> 7);
      row[k] = Bright(static_cast<std::uint8_t>(u + (((l - u) * fy) >> 7)), dark);
    }
    AddRow(out, i, row.data(), w);
  }
}

AC_NO_COVERAGE std::int64_t AcIntegralRotated(const std::uint8_t* grey, int gw, int gh, int sx0, int sy0, int sx1,
                                              int sy1, int dx0, int dy0, int dx1, int dy1, std::int32_t sin20,
                                              std::int32_t cos20, bool dark, AcIntegral* out) {
  const int w = dx1 - dx0 + 1, h = dy1 - dy0 + 1;
  Prepare(out, std::max(0, w), std::max(0, h));
  if (w <= 0 || h <= 0) return 0;
  const std::int64_t W = sx1 - sx0 + 1, H = sy1 - sy0 + 1;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  for (int j = 0; j < h; ++j) {
    const std::int64_t y = dy0 + j;
    for (int i = 0; i < w; ++i) {
      const std::int64_t x = dx0 + i;
      const std::int64_t U = (W << 19) + cos20 * x - sin20 * y;
      const std::int64_t V = (H << 19) + sin20 * x + cos20 * y;
      const std::int64_t ux = U >> 20, vy = V >> 20;
      std::uint8_t value = 0;
      if (U >= 0 && V >= 0 && ux < W && vy < H) {
        const int px = static_cast<int>(sx0 + ux), py = static_cast<int>(sy0 + vy);
        // Neighbours to the right and below stay inside the grey image.
        const int px1 = std::min(px + 1, gw - 1), py1 = std::min(py + 1, gh - 1);
        const int fx = static_cast<int>((U >> 14) & 63), fy = static_cast<int>((V >> 14) & 63);
        const std::uint8_t* r0 = grey + static_cast<std::size_t>(py) * gw;
        const std::uint8_t* r1 = grey + static_cast<std::size_t>(py1) * gw;
        const int r = r0[px] * (64 - fx) + r0[px1] * fx;
        const int b = r1[px] * (64 - fx) + r1[px1] * fx;
        value = Bright(static_cast<std::uint8_t>((r * 64 + (b - r) * fy) >> 12), dark);
      }
      row[i] = value;
    }
    AddRow(out, j, row.data(), w);
  }
  return out->sum.back();
}

// ---- A scan row's windows eight at a time ----

void AcPrepareRowLayout(AcDetectorConfig* c, const AcScanContext* ctx) {
  AcRowLayout& L = c->rowLayout;
  L.integral = nullptr;
  const AcCascadeScratch& s = c->scratch;
  if (!ac::HasAvx2() || !s.blockable || ctx->columnStep <= 0 || s.firstStage != 0) return;
  const AcIntegral& in = *ctx->integral;
  const std::int32_t step = ctx->columnStep, stride = in.width;
  L.step = step;
  L.perPhase = (stride + step - 1) / step + 8;   // eight values past a row's last window
  L.pitch = step * L.perPhase;
  L.sums.resize(static_cast<std::size_t>(L.pitch) * in.height);
  for (std::int32_t r = 0; r < in.height; ++r) {
    const std::int32_t* src = &in.sum[static_cast<std::size_t>(r) * stride];
    std::int32_t* dst = &L.sums[static_cast<std::size_t>(r) * L.pitch];
    for (std::int32_t p = 0; p < step; ++p, dst += L.perPhase) {
      std::int32_t i = 0;
      for (std::int32_t col = p; col < stride; col += step) dst[i++] = src[col];
      for (; i < L.perPhase; ++i) dst[i] = 0;
    }
  }
  const std::size_t weak = static_cast<std::size_t>(s.stageFirst[s.mandatoryEnd - 1] +
                                                    s.cascade->stageSizes[s.mandatoryEnd - 1]);
  for (int slot = 0; slot < 3; ++slot) {
    if (slot < 2) L.first[slot] = -1;
    L.packed[slot].assign(static_cast<std::size_t>(s.mandatoryEnd), 0);
    for (auto& v : L.weak[slot]) v.resize(weak);
  }
  L.integral = &in;
}

namespace {

// The first block's stage st in the layout of a slot (its first column), from the stage as
// ScaleStage scaled it.
void PackStage(AcRowLayout* L, const AcCascadeScratch& s, int slot, int st) {
  const std::int32_t first = slot == AcRowLayout::kPlain ? 0 : L->first[slot], stride = L->integral->width;
  auto offset = [&](int row, int col) {
    if (slot == AcRowLayout::kPlain) return row * stride + col;
    const std::int32_t c = first + col;
    return row * L->pitch + (c % L->step) * L->perPhase + c / L->step;
  };
  for (int k = s.stageFirst[st]; k < s.stageFirst[st] + s.cascade->stageSizes[st]; ++k) {
    const AcScaledWeak& w = s.weak[k];
    for (int v = 0; v < 4; ++v) {
      AcBlockWeak& b = L->weak[slot][v][k];
      for (int j = 0; j < 3; ++j) {
        int r0, r1, q0, q1;
        ViewCorners(w.rect[j], v, &r0, &r1, &q0, &q1);
        b.at[j][0] = offset(r0, q0), b.at[j][1] = offset(r0, q1), b.at[j][2] = offset(r1, q0), b.at[j][3] = offset(r1, q1);
        b.weight[j] = w.rect[j].weight;
      }
      b.threshold = s.cascade->weak[3 * k];
      b.vote = s.cascade->weak[3 * k + 1];
    }
  }
  L->packed[slot][st] = 1;
}

#ifdef AC_HAVE_AVX2_KERNELS
// Rectangle j's weighted sum for the eight windows (the 32-bit products of Feature).
__attribute__((target("avx2"), always_inline)) inline __m256i RectLanes(const std::int32_t* base, const AcBlockWeak& w,
                                                                        int j) {
  const std::int32_t* at = w.at[j];
  const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at[0]));
  const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at[1]));
  const __m256i a2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at[2]));
  const __m256i a3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at[3]));
  const __m256i sum = _mm256_add_epi32(_mm256_sub_epi32(a3, a1), _mm256_sub_epi32(a0, a2));
  return _mm256_mullo_epi32(sum, _mm256_set1_epi32(w.weight[j]));
}

// One stage for eight windows (lanes) j0..j0+7 of a row: the new view mask of each lane, as
// EvalStage gives it for the lane's window. A lane with a single view passes where its votes
// reach the accept threshold of a record in the stage's second half or the final threshold at
// the end (EvalStage's early stop, the same answer), one with several views per view at the end.
__attribute__((target("avx2"))) AC_NO_COVERAGE __m256i EvalStageLanes(const AcCascadeScratch& s,
                                                                       const AcRowLayout& L, int slot, int st,
                                                                       const std::int32_t* base, __m256i mask,
                                                                       __m256i sigma) {
  const AcCascadeData* cd = s.cascade;
  const int first = s.stageFirst[st], count = cd->stageSizes[st];
  const int half = count / 2;
  const std::int32_t* weak = cd->weak + 3 * first;
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i single = _mm256_andnot_si256(
      _mm256_cmpeq_epi32(mask, zero), _mm256_cmpeq_epi32(_mm256_and_si256(mask, _mm256_sub_epi32(mask, one)), zero));
  const __m256i finalLess1 = _mm256_set1_epi32(cd->weak[3 * (first + count - 1) + 2] - 1);
  __m256i out = zero;
  for (int v = 0; v < 4; ++v) {
    const __m256i bit = _mm256_set1_epi32(1 << v);
    const __m256i live = _mm256_cmpeq_epi32(_mm256_and_si256(mask, bit), bit);
    if (_mm256_movemask_epi8(live) == 0) continue;
    const AcBlockWeak* w = L.weak[slot][v].data() + first;
    __m256i votes = zero, accepted = zero;
    for (int k = 0; k < count; ++k) {
      __m256i f = _mm256_add_epi32(RectLanes(base, w[k], 0), RectLanes(base, w[k], 1));
      if (w[k].weight[2] != 0) f = _mm256_add_epi32(f, RectLanes(base, w[k], 2));   // two-rectangle features weigh 0
      const __m256i limit = _mm256_mullo_epi32(sigma, _mm256_set1_epi32(w[k].threshold));
      votes = _mm256_add_epi32(votes, _mm256_and_si256(_mm256_cmpgt_epi32(limit, f), _mm256_set1_epi32(w[k].vote)));
      if (k >= half && !s.acceptImpliesFinal)
        accepted = _mm256_or_si256(accepted, _mm256_cmpgt_epi32(votes, _mm256_set1_epi32(weak[3 * k + 2] - 1)));
    }
    const __m256i pass = _mm256_or_si256(_mm256_cmpgt_epi32(votes, finalLess1), _mm256_and_si256(accepted, single));
    out = _mm256_or_si256(out, _mm256_and_si256(_mm256_and_si256(pass, live), bit));
  }
  return out;
}

// The first block for eight windows whose top-left cells are base[0..7] in the slot's layout:
// their masks (0 where a window fails) and the weak classifiers each evaluated (in its views).
__attribute__((target("avx2"))) void EvalLanes(AcDetectorConfig* c, int slot, const std::int32_t* base,
                                               std::int32_t mask[8], const std::int32_t sigma[8],
                                               std::uint64_t work[8]) {
  AcCascadeScratch& s = c->scratch;
  AcRowLayout& L = c->rowLayout;
  const __m256i sig = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sigma));
  __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask));
  for (int st = s.firstStage; st < s.mandatoryEnd; ++st) {
    if (_mm256_testz_si256(m, m)) break;
    if (!s.stageScaled[st] || s.stageStride[st] != L.integral->width) ScaleStage(&s, st, L.integral->width);
    if (!L.packed[slot][st]) PackStage(&L, s, slot, st);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask), m);
    for (int l = 0; l < 8; ++l) work[l] += static_cast<std::uint64_t>(s.cascade->stageSizes[st]) * LiveViews(mask[l]);
    m = EvalStageLanes(s, L, slot, st, base, m, sig);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask), m);
}
#endif

}  // namespace

bool AcEvalRowWindows(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t y, std::int32_t first, std::int32_t count,
                      std::int32_t views, const std::uint8_t* skip, std::uint8_t* passed) {
#ifdef AC_HAVE_AVX2_KERNELS
  AcRowLayout& L = c->rowLayout;
  AcCascadeScratch& s = c->scratch;
  if (L.integral != ctx->integral || L.step != ctx->columnStep || s.firstStage != 0 || s.mandatoryEnd != s.stageEnd ||
      !ac::HasAvx2())
    return false;
  int slot = first == L.first[0] ? 0 : first == L.first[1] ? 1 : -1;
  if (slot < 0) {
    slot = L.first[0] < 0 ? 0 : 1;
    L.first[slot] = first;
    std::fill(L.packed[slot].begin(), L.packed[slot].end(), 0);
  }
  for (std::int32_t j0 = 0; j0 < count; j0 += 8) {
    std::int32_t mask[8] = {}, sigma[8] = {};
    for (int l = 0; l < 8 && j0 + l < count; ++l) {
      const std::int32_t j = j0 + l, x = first + j * L.step;
      passed[j] = 0;
      if (skip[j]) continue;
      const WindowStart start = StartWindow(s, ctx, x, y);
      if (start.sigma > s.sigmaLimit) {   // outside the lanes' range: the window on its own
        passed[j] = AcEvalWindow(c, ctx, x, y, views) == 0;
        continue;
      }
      if (start.dark) ++ctx->darkWindows;
      if (start.sigma < 0) continue;
      mask[l] = views;
      sigma[l] = static_cast<std::int32_t>(start.sigma);
    }
    std::uint64_t work[8] = {};
    EvalLanes(c, slot, L.sums.data() + static_cast<std::size_t>(y) * L.pitch + j0, mask, sigma, work);
    for (int l = 0; l < 8; ++l) c->scaleWork += work[l];
    for (int l = 0; l < 8 && j0 + l < count; ++l) {
      if (mask[l] == 0) continue;
      const std::int32_t x = first + (j0 + l) * L.step;
      if (!c->maskMap.empty()) c->maskMap[static_cast<std::size_t>(std::min<int>(x, static_cast<int>(c->maskMap.size()) - 1))] = static_cast<std::uint8_t>(mask[l]);
      passed[j0 + l] = 1;
    }
  }
  return true;
#else
  (void)c, (void)ctx, (void)y, (void)first, (void)count, (void)views, (void)skip, (void)passed;
  return false;
#endif
}

bool AcEvalWindowRun(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t y, std::int32_t from, std::int32_t to,
                     std::int32_t dir, std::int32_t views) {
#ifdef AC_HAVE_AVX2_KERNELS
  AcRowLayout& L = c->rowLayout;
  AcCascadeScratch& s = c->scratch;
  if (L.integral != ctx->integral || s.firstStage != 0 || s.mandatoryEnd != s.stageEnd || !ac::HasAvx2() ||
      (dir != 1 && dir != -1))
    return false;
  const AcIntegral& in = *ctx->integral;
  const std::int32_t stride = in.width;
  // Eight neighbours at a time in the order of the walk, their tests taken back to the first that
  // fails: a window's counts and mask map entry only when the walk reaches it.
  for (std::int32_t q = from; q != to;) {
    const std::int32_t lanes = std::min<std::int32_t>(8, dir > 0 ? to - q : q - to);
    const std::int32_t x0 = dir > 0 ? q : q - lanes + 1;
    std::int32_t mask[8] = {}, sigma[8] = {};
    WindowStart start[8];
    for (int l = 0; l < lanes; ++l) {
      start[l] = StartWindow(s, ctx, x0 + l, y);
      if (start[l].sigma >= 0 && start[l].sigma <= s.sigmaLimit) {
        mask[l] = views;
        sigma[l] = static_cast<std::int32_t>(start[l].sigma);
      }
    }
    std::uint64_t work[8] = {};
    // The lanes past the run read the integral image's next cells, inside it: a window's lowest
    // row is above the image's last.
    EvalLanes(c, AcRowLayout::kPlain, &in.sum[static_cast<std::size_t>(y) * stride + x0], mask, sigma, work);
    for (int i = 0; i < lanes; ++i, q += dir) {
      const int l = dir > 0 ? i : lanes - 1 - i;
      const std::int32_t x = x0 + l;
      if (AcFindKnownOverlap(c, x, y, ctx) != 0) return true;
      if (start[l].sigma > s.sigmaLimit) {   // outside the lanes' range: the window on its own
        if (AcEvalWindow(c, ctx, x, y, views) != 0) return true;
        continue;
      }
      if (start[l].dark) ++ctx->darkWindows;
      if (start[l].sigma < 0) return true;
      c->scaleWork += work[l];
      if (mask[l] == 0) return true;
      if (!c->maskMap.empty()) c->maskMap[static_cast<std::size_t>(std::min<int>(x, static_cast<int>(c->maskMap.size()) - 1))] = static_cast<std::uint8_t>(mask[l]);
    }
  }
  return true;
#else
  (void)c, (void)ctx, (void)y, (void)from, (void)to, (void)dir, (void)views;
  return false;
#endif
}
