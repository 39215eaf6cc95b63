/*
 * Works out how far an image is enlarged and how large a window the noise filter needs, and fills
 * the multiplication tables for luma and interpolation. On the enlargement path the effective
 * resolution decides the factor, the factor gives the work size, and the work height goes into the
 * new resolution, so the calls depend on each other in that order and must share one factor. The
 * filter window comes from two classes of the longer image side. No state is kept here; results
 * are returned or written to structures the caller owns.
 */
#include "driver/gd/correction/ac_geometry.h"

namespace {

struct ResolutionClass {
  std::uint32_t dpi;
  std::uint32_t threshold;  // dpi
  std::uint32_t ceiling;    // dpi
};
// The classes that may enlarge; 120 and 180 dpi never do.
constexpr ResolutionClass kClasses[] = {
    {240, 120, 240}, {300, 150, 300}, {360, 180, 360}, {600, 200, 600}, {720, 240, 720},
};
constexpr std::uint32_t kSupported[] = {120, 180, 240, 300, 360, 600, 720};

std::int32_t Larger(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

}  // namespace

bool AcIsSupportedResolution(std::uint32_t resolution) {
  for (std::uint32_t dpi : kSupported)
    if (resolution == AcDpi(dpi)) return true;
  return false;
}

std::uint64_t AcEffectiveResolution(std::uint32_t resolution, std::uint32_t sourceHeight, std::uint32_t destHeight) {
  if (destHeight == 0) return 0;
  // The quotient is cut to 16.16 before the multiplication, and the fraction of resolution is
  // dropped. 1000 rows over 4000 at 600 dpi give 16384 * 600 = 9830400, which is 150 dpi.
  return ((static_cast<std::uint64_t>(sourceHeight) << 16) / destHeight) * (resolution >> 16);
}

std::int32_t AcEnlargeFactor(std::uint32_t resolution, std::uint32_t sourceHeight, std::uint32_t destHeight) {
  const ResolutionClass* cls = nullptr;
  for (const auto& c : kClasses)
    if (resolution == AcDpi(c.dpi)) cls = &c;
  if (cls == nullptr) return 1;
  const std::uint64_t e = AcEffectiveResolution(resolution, sourceHeight, destHeight);
  const std::uint64_t threshold = static_cast<std::uint64_t>(cls->threshold) << 16;
  const std::uint64_t ceiling = static_cast<std::uint64_t>(cls->ceiling) << 16;
  std::int32_t g = 1;
  std::uint64_t s = e;
  // Finds the smallest multiple of e that reaches the threshold, stopping at 3. At 600 dpi with e
  // at 150 dpi, 150 is below 200, so g becomes 2 and 300 ends the loop.
  while (s < threshold && g < 3) {
    ++g;
    s += e;
  }
  // With the classes above this fires only when e alone is over the ceiling: g drops to 0 and the
  // clamp below restores 1. A class whose threshold exceeded half its ceiling could also fall from
  // 2 to 1.
  if (static_cast<std::uint64_t>(g) * e > ceiling) --g;
  return g < 1 ? 1 : g > 3 ? 3 : g;
}

void AcWorkSize(std::int32_t factor, std::int32_t width, std::int32_t height, std::int32_t* workWidth,
                std::int32_t* workHeight) {
  if (factor == 2) {
    *workWidth = 2 * width - 1;
    *workHeight = 2 * height - 1;
  } else if (factor == 3) {
    *workWidth = 3 * width;
    *workHeight = 3 * height;
  } else {
    *workWidth = width;
    *workHeight = height;
  }
}

std::uint32_t AcNewResolution(std::int32_t factor, std::uint32_t resolution, std::uint32_t sourceHeight,
                              std::uint32_t destHeight, std::int32_t workHeight) {
  if (factor == 2 || factor == 3) {
    if (destHeight == 0) return 0;
    return (resolution / destHeight) * static_cast<std::uint32_t>(workHeight);
  }
  return static_cast<std::uint32_t>(AcEffectiveResolution(resolution, sourceHeight, destHeight));
}

std::int32_t AcNoiseClass(std::int32_t width, std::int32_t height, const AcModeInfo& mode) {
  if (width <= 0 || height <= 0) return 0;
  if (!(mode.filterStrength == 1 || mode.filterStrength == 3 || mode.modeClass == 5)) return 0;
  const std::int32_t l = Larger(width, height);
  return l <= 800 ? 1 : l <= 1700 ? 2 : l <= 3600 ? 3 : 4;
}

std::int32_t AcSizeClass(std::int32_t width, std::int32_t height, const AcModeInfo& mode) {
  if (width <= 0 || height <= 0) return 0;
  if (mode.filterStrength != 3) return 0;
  const std::int32_t l = Larger(width, height);
  return l <= 400 ? 1 : l <= 1000 ? 2 : l <= 2200 ? 3 : l <= 3600 ? 4 : 5;
}

std::int32_t AcGetFilterWindow(const AcWorkConfig& config, const AcModeInfo& mode, AcFilterWindow* window) {
  const std::int32_t n1 = AcNoiseClass(config.fullWidth, config.fullHeight, mode);
  const std::int32_t n2 = AcSizeClass(config.fullWidth, config.fullHeight, mode);
  const std::int32_t n = n1 == 1 || n1 == 2 ? 5 : n1 == 3 || n1 == 4 ? 17 : 0;
  static constexpr std::int32_t kSizeColumns[] = {0, 5, 9, 13, 21, 41};
  static constexpr std::int32_t kSizeRows[] = {0, 5, 9, 13, 21, 21};
  const std::int32_t sc = kSizeColumns[n2], sr = kSizeRows[n2];
  std::int32_t c, r;
  if (n != 0 && n2 == 0) {
    c = r = n;
  } else if (n == 0 && n2 != 0) {
    c = sc;
    r = sr;
  } else if (n != 0 && n2 != 0) {
    c = Larger(n, sc);
    // With both windows the half heights add up while the columns take the larger width. A 1000 x
    // 800 image with filterStrength 3 has n = 5 and sr = 9, so r = (2 + 4) * 2 + 1 = 13, c = 9 and
    // paddedRow = 1008.
    r = (n / 2 + sr / 2) * 2 + 1;
  } else {
    return -1;
  }
  window->left = window->right = (c - 1) / 2;
  window->top = window->bottom = (r - 1) / 2;
  window->rows = r;
  window->paddedRow = config.fullWidth + 2 * ((c - 1) / 2);
  return 0;
}

void AcBuildLumaTables(AcLumaTables* tables) {
  for (std::uint32_t v = 0; v < 256; ++v) {
    tables->r[v] = 38 * v;
    tables->g[v] = 76 * v;
    tables->b[v] = 14 * v;
  }
}

std::int32_t AcInterpolationWeights(std::int32_t factor, const AcParams& params, std::int32_t weights[4]) {
  // Rows of the weight table: index 0 plain (factor 2 only), then sharpness 0, 5, 10.
  static constexpr std::int32_t kFactor2[4][2] = {{0, 512}, {-192, 704}, {-256, 768}, {-384, 896}};
  static constexpr std::int32_t kFactor3[3][4] = {
      {-152, 834, 417, -76}, {-228, 872, 493, -114}, {-303, 910, 569, -152}};
  const bool plain = params.interpolation == -1;
  const std::int32_t level = params.sharpness == 10 ? 2 : params.sharpness == 5 ? 1 : 0;
  if (factor == 2) {
    const auto& w = kFactor2[plain ? 0 : level + 1];
    weights[0] = w[0];
    weights[1] = w[1];
    weights[2] = weights[3] = 0;
    return 0;
  }
  if (factor == 3) {
    // Table order T0..T3: W(4/3), W(1/3), W(2/3), W(5/3); plain interpolation takes the
    // sharpness-0 weights.
    const auto& w = kFactor3[plain ? 0 : level];
    for (int k = 0; k < 4; ++k) weights[k] = w[k];
    return 0;
  }
  return -1;
}

std::int32_t AcBuildInterpTables(std::int32_t factor, const AcParams& params, AcInterpTables* tables) {
  std::int32_t w[4];
  if (AcInterpolationWeights(factor, params, w) != 0) return -1;
  tables->factor = factor;
  tables->count = factor == 2 ? 2 : 4;
  for (int k = 0; k < 4; ++k) {
    for (std::int32_t v = 0; v < 256; ++v) tables->table[k][v] = k < tables->count ? w[k] * v : 0;
    // The pointers lead into this object's own table, so a copied structure still points at the
    // tables of the original.
    tables->pointers[k] = k < tables->count ? tables->table[k].data() : nullptr;
  }
  return 0;
}
