/*
 * Supplies repeatable test material for the engine: a heap-backed arena, made-up matrices, level
 * tables, kernel lines and pages, and a wrapper that assembles a whole engine from them. The
 * wrapper's constructor fills its own arrays, points the source at them and builds the stages;
 * RunPage then feeds a page through band by band, and Checksum reduces bytes to one number. Seeds
 * are passed in or fixed, so equal arguments give equal data. The views hold plain pointers into
 * vectors, which must outlive them and keep their size.
 */
#include "driver/gd/halftone/standard/std_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>

namespace zamh_std::fixture {

HeapArena::~HeapArena() {
  for (auto& b : blocks_) std::free(b.first);
}

// With failAfter_ at 0 every call fails; a positive value lets that many calls through first, and
// a negative one never triggers. With 2, the third request gets null and status 1.
void* HeapArena::Allocate(std::size_t bytes, int& status) {
  if (failAfter_ == 0) {
    status = 1;
    return nullptr;
  }
  if (failAfter_ > 0) --failAfter_;
  // calloc of zero bytes may return null, which a caller would take for a failure, so an empty
  // request still gets one byte.
  void* p = std::calloc(1, bytes ? bytes : 1);
  if (!p) {
    status = 1;
    return nullptr;
  }
  blocks_.emplace_back(p, bytes);
  status = 0;
  return p;
}

// A block that is not on the list, such as one already released, is left alone and answered with
// kMissing; null counts as success.
int HeapArena::Release(void* block) {
  if (!block) return 0;
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
    if (it->first == block) {
      std::free(block);
      blocks_.erase(it);
      return 0;
    }
  return kMissing;
}

std::size_t HeapArena::Bytes() const {
  std::size_t n = 0;
  for (const auto& b : blocks_) n += b.second;
  return n;
}

// Code 0 sits at index 3 in the listed sets from four planes up, so the engine's black index is 3
// there. Unlisted counts get 1, 2, 3 and so on, without a code 0.
std::vector<std::int32_t> PlaneCodes(int planes) {
  switch (planes) {
    case 1: return {0};
    case 4: return {1, 2, 3, 0};
    case 5: return {1, 2, 3, 0, 17};
    case 6: return {1, 2, 3, 0, 4, 5};
    case 7: return {1, 2, 3, 0, 4, 5, 6};
    case 8: return {1, 2, 3, 0, 4, 5, 7, 11};
    case 10: return {1, 2, 3, 0, 4, 5, 7, 11, 14, 15};
    default: {
      std::vector<std::int32_t> v(static_cast<std::size_t>(planes));
      std::iota(v.begin(), v.end(), 1);
      return v;
    }
  }
}

// Shuffles the pixel positions, hands out thresholds in that order, then regroups them into 4 x 2
// cells. The width must be a multiple of 4 and the height even, or pixels past the last whole cell
// are dropped. The shifts in view are left to the caller.
void MakeMatrix(int width, int height, std::uint32_t seed, std::vector<std::uint32_t>& thresholds,
                std::vector<std::uint32_t>& ranks, MatrixView& view) {
  const int n = width * height;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::uint32_t x = seed;
  for (int i = n - 1; i > 0; --i) {
    x = x * 1664525u + 1013904223u;
    std::swap(order[static_cast<std::size_t>(i)], order[(x >> 8) % static_cast<std::uint32_t>(i + 1)]);
  }
  std::vector<std::uint32_t> t(static_cast<std::size_t>(n));
  // Spreads the thresholds evenly from 0 to just below 4080: of 32 pixels, r = 1 gets 127 and r =
  // 31 gets 3952.
  for (int r = 0; r < n; ++r) t[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])] = static_cast<std::uint32_t>((static_cast<std::int64_t>(r) * 4080) / n);
  thresholds.assign(static_cast<std::size_t>(n), 0);
  ranks.assign(static_cast<std::size_t>(n), 0);
  const int across = width / 4, down = height / 2;
  for (int cy = 0; cy < down; ++cy)
    for (int cx = 0; cx < across; ++cx) {
      const int cell = cy * across + cx;
      std::uint32_t px[8];
      for (int i = 0; i < 8; ++i) px[i] = t[static_cast<std::size_t>((cy * 2 + i / 4) * width + cx * 4 + i % 4)];
      int idx[8];
      std::iota(idx, idx + 8, 0);
      std::stable_sort(idx, idx + 8, [&](int a, int b) { return px[a] < px[b]; });
      // ranks is the inverse of the sort: if a cell starts with 30, 10, 20 and the rest are
      // larger, thresholds starts 10, 20, 30 and ranks starts 2, 0, 1.
      for (int j = 0; j < 8; ++j) {
        thresholds[static_cast<std::size_t>(cell * 8 + j)] = px[idx[j]];
        ranks[static_cast<std::size_t>(cell * 8 + idx[j])] = static_cast<std::uint32_t>(j);
      }
    }
  view.thresholds = thresholds.data();
  view.ranks = ranks.data();
  view.width = width;
  view.height = height;
  view.cellsAcross = across;
  view.cellsDown = down;
  view.cellWidth = 4;
  view.cellHeight = 2;
}

// Component m rises above 0 once 16 * v * (c + 1) exceeds m * 4080, and those in use all reach
// 4080 at v = 255. With three components, v = 128 gives 2048, 4112 / 3 = 1370 and 32 / 2 = 16.
// Unused columns stay 0.
void MakeLevels(int components, std::vector<std::uint32_t>& levels, LevelView& view) {
  levels.assign(256 * 6, 0);
  for (int v = 0; v < 256; ++v)
    for (int m = 0; m < components; ++m) {
      const int c = components;
      const int num = 16 * v * (c + 1) - m * 4080;
      levels[static_cast<std::size_t>(v * 6 + m)] = num <= 0 ? 0u : static_cast<std::uint32_t>(num / (c + 1 - m));
    }
  view.levels = levels.data();
  view.components = components;
}

// out.rec points into the vectors of out, so they must not be resized while the record is in use.
// The matrix and level vectors can be local because the record has no pointer to them.
void MakeClassRecord(int width, int height, std::uint32_t verticalShift, int components, std::uint32_t seed,
                     ClassRecordFixture& out) {
  std::vector<std::uint32_t> thresholds, ranks, levels;
  MatrixView m;
  LevelView lv;
  MakeMatrix(width, height, seed, thresholds, ranks, m);
  m.verticalShift = verticalShift;
  MakeLevels(components, levels, lv);
  const int classMax = components == 5 ? 48 : components == 6 ? 56 : 32;
  const std::size_t cells = static_cast<std::size_t>(m.cellsAcross) * m.cellsDown;
  out.map.assign(cells * 256, 0);
  out.codes.assign(cells * classMax, 0);
  out.rec = ZamhClassRecord{};
  out.rec.classMap = out.map.data();
  out.rec.codeWords = out.codes.data();
  out.rec.classMax = classMax;
  // The 2-bit kernel's table of both, as the screener builds it for three components.
  if (components == 3) {
    out.levelCodes.assign(cells * 256, 0);
    out.rec.levelCodes = out.levelCodes.data();
  }
  out.status = ZamhClassTable(&out.rec, m, lv);
}

// A unit is two words of four 8-bit pixels, first pixel in the top byte, plus two flag bits packed
// sixteen units to a word: unit 17 owns bits 2 and 3 of bits[1].
KernelLine MakeKernelLine(int units, int detailedPercent, std::uint32_t seed) {
  KernelLine line;
  line.words.resize(2 * static_cast<std::size_t>(units));
  line.bits.assign((static_cast<std::size_t>(units) + 15) / 16, 0);
  std::uint32_t x = seed;
  const auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  for (int u = 0; u < units; ++u) {
    const bool detailed = static_cast<int>((next() >> 8) % 100) < detailedPercent;
    // One pair, the other or both pixel by pixel.
    if (detailed) line.bits[static_cast<std::size_t>(u) / 16] |= ((next() >> 8) % 3 + 1) << (2 * (u % 16));
    for (int pair = 0; pair < 2; ++pair) {
      // A slow ramp over the line, a little grain, the full range now and then.
      const std::uint32_t base = static_cast<std::uint32_t>((u * 7 + pair * 3) % 256);
      std::uint32_t word = 0;
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t v = (next() >> 24) % 16 == 0 ? next() >> 24 : (base + ((next() >> 24) & 7)) & 255u;
        // Without detail the first pixel is repeated, so 0x40 ends as 0x40404040.
        word = word << 8 | (detailed || k == 0 ? v : word & 255u);
      }
      line.words[2 * static_cast<std::size_t>(u) + pair] = word;
    }
  }
  return line;
}

namespace {

// Three quarters of the shared part k is taken out of each colour: r = g = b = 55 gives k = 200
// and leaves 50 in each. As k is the smallest of c, m and y, no colour goes negative.
int GridValue(int ch, int r, int g, int b) {
  const int c = 255 - r, m = 255 - g, y = 255 - b;
  const int k = std::min({c, m, y});
  const int cc = c - 3 * k / 4, mm = m - 3 * k / 4, yy = y - 3 * k / 4;
  switch (ch) {
    case 0: return cc;
    case 1: return mm;
    case 2: return yy;
    case 3: return k;
    case 4: return cc / 2;
    case 5: return mm / 2;
    case 6: return k / 2;
    case 7: return k / 4;
    case 8: return std::max(0, mm + yy - 255) / 2 + 3;
    default: return std::max(0, cc + mm - 255) / 2;
  }
}

bool DirectInkMethod(int method) { return method == 6 || (method >= 8 && method <= 12); }

}  // namespace

// The pointers set in source_ lead to this object's members, so Build can run again without
// refilling it. gridNodes must be at least 2 because n - 1 is a divisor. A failed build does not
// throw; its code is kept in status_.
SyntheticEngine::SyntheticEngine(const Mode& mode) : mode_(mode) {
  codes_ = PlaneCodes(mode.planes);
  const int n = mode.gridNodes;
  axis_.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) axis_[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((255 * k + (n - 1) / 2) / (n - 1));
  const int channels = mode.planes == 7 ? 8 : mode.planes;
  grid_.resize(static_cast<std::size_t>(n) * n * n * channels);
  std::size_t i = 0;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (int c = 0; c < n; ++c)
        for (int ch = 0; ch < channels; ++ch) {
          int v;
          if (mode.planes == 1)
            v = 255 - (axis_[static_cast<std::size_t>(a)] + axis_[static_cast<std::size_t>(b)] + axis_[static_cast<std::size_t>(c)]) / 3;
          else
            v = GridValue(ch, axis_[static_cast<std::size_t>(a)], axis_[static_cast<std::size_t>(b)], axis_[static_cast<std::size_t>(c)]);
          grid_[i++] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
  gridView_.nodes = n;
  gridView_.axis = axis_.data();
  gridView_.channels = channels;
  gridView_.grid = grid_.data();
  gridView_.densityA = mode.densityA;
  gridView_.densityB = mode.densityB;

  MakeMatrix(mode.matrixWidth, mode.matrixHeight, 12345u, thresholds_[0], ranks_[0], matrices_[0]);
  MakeMatrix(mode.matrixWidth, mode.matrixHeight, 67890u, thresholds_[1], ranks_[1], matrices_[1]);
  matrices_[0].verticalShift = mode.verticalShift;
  matrices_[1].verticalShift = mode.verticalShift;
  const int low = mode.bitForm & 15;
  MakeLevels(low == 1 ? 1 : 3, levels_[0], levelViews_[0]);
  MakeLevels(mode.bitForm == 34 ? 5 : 6, levels_[1], levelViews_[1]);
  for (int p = 0; p < mode.planes; ++p) {
    planeMatrix_[p] = p % 2;
    // Only the first two planes of bit forms 34 and 66 take the five- or six-component table.
    planeLevel_[p] = ((mode.bitForm == 34 || mode.bitForm == 66) && p < 2) ? 1 : 0;
    offsets_[p][0] = 8 * p;
    offsets_[p][1] = 2 * p;
  }
  curves_.resize(static_cast<std::size_t>(256) * mode.planes);
  for (int p = 0; p < mode.planes; ++p) {
    for (int v = 0; v < 256; ++v) curves_[static_cast<std::size_t>(p * 256 + v)] = v * 256;
    curvePtrs_[p] = curves_.data() + 256 * p;
  }

  StdEngineSource& s = source_;
  s.ink.inputKind = mode.inputKind;
  s.ink.method = mode.method;
  s.ink.horizontal = mode.horizontal;
  s.ink.vertical = mode.vertical;
  s.ink.bitForm = mode.bitForm;
  s.ink.scaleCode = mode.scaleCode;
  s.ink.width = mode.width;
  s.ink.edgeField = mode.edgeField;
  s.planes = mode.planes;
  s.codes = codes_.data();
  s.first.grid = DirectInkMethod(mode.method) ? nullptr : &gridView_;
  s.first.planeValue = 0;
  s.mode = 0;
  s.screener.planes = mode.planes;
  s.screener.matrices = matrices_;
  s.screener.planeMatrix = planeMatrix_;
  s.screener.offsets = offsets_;
  s.screener.levels = levelViews_;
  s.screener.planeLevel = planeLevel_;
  s.curves.planes = mode.planes;
  s.curves.curves = curvePtrs_;
  s.curves.codes = codes_.data();
  Build();
}

// Creates a whole new set of stages with the noise at its start values. Stages of an earlier build
// stay in arena_, and after a failure stages_ is null.
int SyntheticEngine::Build() {
  stages_ = ZamhCreateStdStages(source_, &arena_, &status_);
  return status_;
}

int SyntheticEngine::SetCurve(std::int32_t (*curve)(int plane, int v)) {
  for (int p = 0; p < mode_.planes; ++p)
    for (int v = 0; v < 256; ++v) curves_[static_cast<std::size_t>(p * 256 + v)] = curve(p, v);
  return Build();
}

int SyntheticEngine::InputPixelBytes() const {
  if (DirectInkMethod(mode_.method)) return InkPixelSize(mode_.planes);
  return mode_.planes == 1 ? 1 : 4;
}

// Input pixels needed for n output pixels, rounded up. For n = 10 that is 20 at code -1, 10 at 0,
// 4 at 2, 8 at 1027 and 4 at 2051; other codes divide by code + 1, so code 1 gives 5.
std::size_t SyntheticEngine::InputPixels(int n) const {
  const std::size_t u = static_cast<std::size_t>(n);
  switch (mode_.scaleCode) {
    case -1: return 2 * u;
    case 0: return u;
    case 2: return (u + 2) / 3;
    case 1027: return (3 * u + 3) / 4;
    case 2051: return (3 * u + 7) / 8;
    default: return (u + mode_.scaleCode) / (mode_.scaleCode + 1);
  }
}

int SyntheticEngine::OutputPlanes() const {
  return mode_.planes + ((mode_.bitForm == 34 || mode_.bitForm == 66) ? 2 : 0);
}

std::size_t SyntheticEngine::OutputLineBytes() const {
  const std::size_t bits = (mode_.bitForm & 15) == 1 ? 1 : 2;
  return (mode_.width * bits + 7) / 8;
}

// Colour ramps cut into 16 vertical bands, three of them overwritten with harder content: at a
// width of 160, columns 50 to 59, 90 to 99 and 120 to 129. The max calls keep a page one pixel
// wide or high from dividing by zero.
Page MakeTestPage(int width, int height, int pixelBytes) {
  Page p;
  p.width = width;
  p.height = height;
  p.pixelBytes = pixelBytes;
  p.bytes.assign(static_cast<std::size_t>(width) * height * pixelBytes, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int r = (x * 255) / std::max(1, width - 1);
      int g = (y * 255) / std::max(1, height - 1);
      int b = ((x + y) * 127) / std::max(1, width + height - 2) + ((x / 7 + y / 5) % 9) * 8;
      const int band = (x * 16) / std::max(1, width);
      if (band == 5) r = g = b = 200;               // a flat patch
      if (band == 9) r = g = b = ((x / 3) % 2) ? 255 : 0;  // black and white bars
      if (band == 12 && (y % 16) < 8) r = g = b = 0;       // solid black stripes
      const std::size_t o = (static_cast<std::size_t>(y) * width + x) * pixelBytes;
      std::uint8_t* q = p.bytes.data() + o;
      if (pixelBytes == 1) {
        q[0] = static_cast<std::uint8_t>((r + g + b) / 3);
      } else if (pixelBytes == 4) {
        q[0] = static_cast<std::uint8_t>(r);
        q[1] = static_cast<std::uint8_t>(g);
        q[2] = static_cast<std::uint8_t>(std::min(b, 255));
        q[3] = static_cast<std::uint8_t>((x / 64) % 2 ? 3 : 0);  // tag byte
      } else {
        for (int k = 0; k < pixelBytes; ++k) q[k] = static_cast<std::uint8_t>(GridValue(k, r, g, std::min(b, 255)) & 255);
      }
    }
  return p;
}

// On failure the returned page keeps its default fields, and error, if not null, gets the reason.
Page ReadPpm(const std::string& path, std::string* error) {
  Page p;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot open " + path;
    return p;
  }
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  auto next = [&](int& v) {
    f >> std::ws;
    while (f.peek() == '#') {
      std::string line;
      std::getline(f, line);
      f >> std::ws;
    }
    f >> v;
  };
  f >> magic;
  next(w);
  next(h);
  next(maxval);
  // Takes exactly one separator byte after the header. Skipping whitespace as next does could
  // swallow pixel bytes with values such as 10 or 32.
  f.get();
  if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255 || static_cast<long long>(w) * h > (1LL << 30)) {
    if (error) *error = "not a binary PPM with maxval 255: " + path;
    return p;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  f.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (f.gcount() != static_cast<std::streamsize>(rgb.size())) {
    if (error) *error = "truncated PPM: " + path;
    return p;
  }
  p.width = w;
  p.height = h;
  p.pixelBytes = 4;
  p.bytes.assign(static_cast<std::size_t>(w) * h * 4, 0);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) std::memcpy(&p.bytes[4 * i], &rgb[3 * i], 3);
  return p;
}

// The noise is not reset here, so a second run goes on from the state the first one left; call
// ZamhResetStdNoise in between for equal starts. Page lines must hold at least
// engine.InputPixels(n) pixels, which is not checked.
int RunPage(SyntheticEngine& engine, const Page& page, Planes& out, int kind) {
  const int n = static_cast<int>(engine.mode().width);
  out.planes = engine.OutputPlanes();
  out.lines = page.height;
  out.lineBytes = engine.OutputLineBytes();
  const std::size_t lineSize = out.lineBytes * static_cast<std::size_t>(out.planes);
  out.bytes.assign(lineSize * page.height, 0);
  ZamhStdStages* st = engine.stages();
  for (int y = 0; y < page.height;) {
    const int k = (kind == 2 && y + 1 < page.height) ? 2 : 1;
    const std::uint8_t* in[2] = {page.Line(y), page.Line(k == 2 ? y + 1 : y)};
    std::uint8_t* o[2] = {out.bytes.data() + lineSize * y, out.bytes.data() + lineSize * (k == 2 ? y + 1 : y)};
    const int rc = ZamhRunStdBand(st, in, o, static_cast<std::int64_t>(out.lineBytes), 0, n, 0, k, y);
    if (rc != 0) return rc;
    y += k;
  }
  return 0;
}

// Mixing in each byte before the multiplication makes the result depend on byte order as well as
// values. The product wraps modulo 2^64, and an empty vector gives the start value.
std::uint64_t Checksum(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace zamh_std::fixture
