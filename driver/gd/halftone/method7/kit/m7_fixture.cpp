/*
 * Builds ink, curve and matrix tables in memory, sets up a halftoning engine on them and runs
 * generated pages through it. The Engine constructor registers the tables, opens them from a pool,
 * builds the stages and closes the tables again, with status_ carrying the outcome; callers check
 * it before halftoning. Page makes the input, HalftonePage feeds it to the engine in line pairs,
 * and Fnv1a reduces the resulting bytes to one number. Page, HalftonePage and the engine must be
 * given matching options and channel counts, because pixel size and row stride are worked out
 * separately in each place.
 */
#include "driver/gd/halftone/method7/kit/m7_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace m7fixture {

namespace {

// Writes the low 16 bits low byte first, whatever the host's order. The vector must already reach
// at + 1, as nothing grows it.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Channel codes so that engine plane i (channel 0, 2, 4, 5, 1, 3, 6, 7, 8, 9) carries the
// plane code of ink sets 9 and 16 (1, 2, 3, free 0, 4, 5, 7, 11, 14, 15).
const int kCodes[10] = {1, 4, 2, 5, 3, 0, 7, 11, 14, 15};
// Share of each channel's ink at full darkness, and where it starts.
const double kWeight[10] = {0.55, 0.45, 0.5, 0.4, 0.45, 0.9, 0.3, 0.25, 0.2, 0.2};
const int kStart[10] = {0, 0, 20, 10, 40, 128, 60, 90, 30, 50};

}  // namespace

// Lays out a header with three tag and offset pairs, then the three sections they point to.
// Offsets count from the start of the buffer. `channels` may be at most 10, the length of the
// per-channel arrays above.
std::vector<std::uint8_t> InkTableFile(int channels, int version, std::int32_t gamma, std::int32_t limit) {
  const bool known = version == 5000 || version == 5100;
  const std::size_t inkd = 48, abwp = 96;
  // Fifteen fixed bytes, one code per channel, 256 bytes left zero, then 256 rows of 16-bit
  // values. Eight channels give 15 + 8 + 256 + 4096 = 4375, which puts the last section at 4471.
  const std::size_t abwpSize = 15 + channels + 256 + 2 * 256 * channels;
  const std::size_t ctcn = abwp + abwpSize;
  std::vector<std::uint8_t> b(ctcn + 100, 0);
  const std::string text = std::to_string(version);
  // Copies exactly four characters without a terminator, so the version should have four digits.
  std::memcpy(&b[16], text.c_str(), 4);
  Put32(b, 20, 3);
  std::memcpy(&b[24], "inkd", 4);
  Put32(b, 28, static_cast<std::uint32_t>(inkd));
  std::memcpy(&b[32], "abwp", 4);
  Put32(b, 36, static_cast<std::uint32_t>(abwp));
  std::memcpy(&b[40], "ctcn", 4);
  Put32(b, 44, static_cast<std::uint32_t>(ctcn));
  (void)known;
  // The ink limit sits at a different offset in each of the two layouts, so a change to one branch
  // doesn't carry over to the other.
  if (version == 5100) {
    b[inkd + 5] = 3;
    b[inkd + 6] = 7;
    b[inkd + 7] = 20;
    b[inkd + 8] = 33;
    Put16(b, inkd + 9, 100);
    Put16(b, inkd + 11, static_cast<std::uint32_t>(limit));
    Put16(b, inkd + 13, 90);
  } else {
    Put16(b, inkd + 26, static_cast<std::uint32_t>(limit));
  }
  b[abwp + 5] = static_cast<std::uint8_t>(channels);
  Put16(b, abwp + 7, 256);
  Put16(b, abwp + 9, static_cast<std::uint32_t>(gamma));
  b[abwp + 12] = 3;  // full scale 65280: the values are 8.8 levels
  for (int c = 0; c < channels; ++c) b[abwp + 15 + c] = static_cast<std::uint8_t>(kCodes[c]);
  // Must skip the same codes and 256 zero bytes that abwpSize counts.
  const std::size_t values = abwp + 15 + channels + 256;
  for (int j = 0; j < 256; ++j) {
    // Row 0 is the darkest and row 255 carries no ink.
    const int dark = 255 - j;
    for (int c = 0; c < channels; ++c) {
      const int d = dark - kStart[c];
      // Ink rises linearly from the channel's start to its weight at full darkness. Channel 2 at j
      // = 127 has dark = 128 and d = 108, so 0.5 * 108 * 65280 / 235 is stored as 15000; at j = 0
      // it reaches 32640.
      const double v = d <= 0 ? 0.0 : kWeight[c] * d * 65280.0 / (255 - kStart[c]);
      Put16(b, values + 2 * (j * channels + c), static_cast<std::uint32_t>(std::min(65280.0, v)));
    }
  }
  // Toning control: categories 3, 4, 5 with range and curve points; mode 1 (hundredths).
  b[ctcn + 5] = 3;
  b[ctcn + 6] = 4;
  b[ctcn + 7] = 1;
  b[ctcn + 8] = 3;
  b[ctcn + 9] = 4;
  b[ctcn + 10] = 5;
  for (int a = 0; a < 3; ++a) {
    Put16(b, ctcn + 11 + 4 * a, 75);
    // Negative numbers are stored as 16-bit two's complement, so -75 becomes 0xFFB5.
    Put16(b, ctcn + 13 + 4 * a, static_cast<std::uint32_t>(-75) & 0xFFFF);
  }
  const int ranges[3][4] = {{-50, -20, 20, 50}, {-60, -30, 10, 40}, {-40, -10, 30, 60}};
  const int curves[3][6] = {{-10, 5, 0, 8, -6, 12}, {-8, 4, 0, 6, -3, 9}, {-12, 6, 0, 10, -5, 14}};
  for (int i = 0; i < 3; ++i) {
    // Three groups of four values fill offsets 23 to 46, and the curve points follow from 47 to
    // 82, within the 100 bytes reserved.
    for (int k = 0; k < 4; ++k) Put16(b, ctcn + 23 + 8 * i + 2 * k, static_cast<std::uint32_t>(ranges[i][k]) & 0xFFFF);
    for (int k = 0; k < 6; ++k) Put16(b, ctcn + 47 + 12 * i + 2 * k, static_cast<std::uint32_t>(curves[i][k]) & 0xFFFF);
  }
  return b;
}

// Builds 512 levels of n values each, followed after a 4-byte gap by one volume per component. n
// must be at least 1.
std::vector<std::uint8_t> CurveTable(int n) {
  const int levels = 512;
  std::vector<std::uint8_t> b(32 + static_cast<std::size_t>(levels) * n * 2 + 4 + 2 * n + 8, 0);
  const std::uint8_t magic[4] = {0xFB, 0x69, 0xF7, 0xDC};
  std::memcpy(&b[4], magic, 4);
  Put32(b, 8, 3);
  Put16(b, 16, static_cast<std::uint32_t>(n));
  Put16(b, 18, levels);
  Put16(b, 20, 16);
  Put16(b, 22, 4);  // 255 << 4 = 4080
  Put16(b, 24, 0);
  for (int l = 0; l < levels; ++l) {
    const double x = std::min(1.0, l / 511.0);
    for (int c = 0; c < n; ++c) {
      // The components of a level add up to x: the largest dot x^2, the others share the rest.
      double v;
      // A single component takes x whole, which also keeps n - 1 from being a zero divisor. With n
      // = 3, level 73 has x = 1/7 and stores 250, 250 and 83.
      if (n == 1) v = x;
      else if (c == n - 1) v = x * x;
      else v = (x - x * x) / (n - 1);
      Put16(b, 32 + 2 * (static_cast<std::size_t>(l) * n + c), static_cast<std::uint32_t>(v * 4080.0 + 0.5));
    }
  }
  const std::size_t vol = 32 + static_cast<std::size_t>(levels) * n * 2 + 4;
  for (int c = 0; c < n; ++c) Put16(b, vol + 2 * c, static_cast<std::uint32_t>(10 * (c + 1)));
  Put32(b, 0, static_cast<std::uint32_t>(b.size()));
  return b;
}

std::vector<std::uint8_t> PackedMatrix(int w, int h) {
  const std::size_t at = 32;
  const std::size_t count = static_cast<std::size_t>(w) * h;
  std::vector<std::uint8_t> b(at + (count * 12 + 7) / 8 + 4, 0);
  Put32(b, 0, static_cast<std::uint32_t>(b.size()));
  const std::uint8_t magic[4] = {0xCF, 0xF9, 0x2E, 0x47};
  std::memcpy(&b[4], magic, 4);
  b[9] = 3;
  Put16(b, 10, at);
  Put16(b, 12, static_cast<std::uint32_t>(w));
  Put16(b, 14, static_cast<std::uint32_t>(h));
  b[22] = 1;
  b[23] = 4;  // 12 bits
  Put16(b, 24, 0);
  for (std::size_t j = 0; j < count; ++j) {
    // Bayer order of a 32 x 32 tile, stretched to 12 bits.
    const unsigned r = static_cast<unsigned>(j / w) & 31, c = static_cast<unsigned>(j % w) & 31;
    unsigned v = 0;
    for (int bit = 4; bit >= 0; --bit) {
      const unsigned rb = (r >> bit) & 1, cb = (c >> bit) & 1;
      v = (v << 2) | ((cb ^ rb) << 1) | rb;
    }
    // v covers 0 to 1023, so thresholds run from 2 to 4094 and avoid both ends of the 12-bit
    // range.
    const std::uint32_t t = v * 4 + 2;
    for (int k = 0; k < 12; ++k) {
      const std::size_t bit = j * 12 + k;
      // Entries are packed lowest bit first with no padding: entry 1 starts at bit 12, which is
      // bit 4 of byte 1. ORing relies on the zeroed buffer.
      if ((t >> k) & 1) b[at + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
  }
  return b;
}

void PutTables(ZamhMemoryTables* t, const Options& o) {
  // A nonzero ink_channels overrides the count implied by the ink set.
  const int channels = o.ink_channels ? o.ink_channels : o.ink_set == 16 ? 10 : 8;
  t->PutTable(kInkTable, InkTableFile(channels, o.ink_version, o.table_gamma, o.ink_limit));
  t->PutTable(kCurveTable, CurveTable(3));
  t->PutTable(kMatrix, PackedMatrix(32, 32));
}

// An early return still leaves a constructed object, so the destructor runs and releases the pool.
Engine::Engine(const Options& o) {
  PutTables(&tables_, o);
  pool_ = ZamhPoolCreate(&status_);
  if (!pool_) return;
  ZamhTableAccess* access = ZamhOpenTables(pool_, &tables_, &status_);
  if (!access) return;
  status_ = ZamhInkSetInfo(&planes_, static_cast<std::int32_t>(o.ink_set), 0, false);
  if (status_ != 0) return;
  ZamhPlaneDescriptor plane{};
  plane.document_type = 7;
  plane.gray_block = o.gray_block_given ? o.gray_block : nullptr;
  plane.reserved1 = o.reserved1;
  ZamhInkRecord ink{};
  ink.input_kind = o.input_kind;
  ink.method = o.method;
  ink.ink_set = o.ink_set;
  ink.horizontal = o.horizontal;
  ink.vertical = o.vertical;
  ink.bit_form = o.bit_form;
  ink.scale_code = o.scale_code;
  ink.width = o.width;
  ZamhParamRow row{};
  row.cmm_id = kInkTable;
  row.ink_id = -1;
  row.smb_id = kCurveTable;
  row.ubec_dither = kMatrix;
  row.ubec_vinfo = -1;
  row.ubec_extbl = -1;
  ZamhToneCallback tone{nullptr, 0};
  ZamhStageCell* cell = ZamhBuildMode7(&plane, &ink, &tone, &row, &planes_, pool_, access, &status_);
  // Closes the tables even after a failed build, and keeps the result apart so that it can't hide
  // the build's own error.
  const std::int32_t closed = ZamhCloseTables(access);
  if (cell && status_ == 0) {
    status_ = closed;
    stages_ = static_cast<ZamhMode7Stages*>(cell->stages);
  }
}

Engine::~Engine() {
  if (pool_) ZamhPoolDestroy(pool_);
}

std::int32_t Engine::Halftone(const std::uint8_t* const* input, std::uint8_t* const* output, std::int64_t stride,
                              std::int32_t s, std::int32_t n, std::int32_t x, std::int32_t kind, std::int32_t y) {
  return ZamhHalftoneMode7(stages_, input, output, stride, s, n, x, kind, y);
}

std::vector<std::uint8_t> Page(const Options& o, int lines, int channels) {
  const bool deep = o.method == 9 || o.method == 10;
  const std::size_t px = deep ? 2u * channels : 4u;
  const int w = static_cast<int>(o.width);
  std::vector<std::uint8_t> page(static_cast<std::size_t>(lines) * w * px, 0);
  for (int y = 0; y < lines; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &page[(static_cast<std::size_t>(y) * w + x) * px];
      // Divides by w - 1, so the page must be at least two pixels wide.
      const int ramp = (x * 255) / (w - 1);
      const int wave = ((x / 7 + y / 5) % 9) * 6;
      if (!deep) {
        // Clamps at 255, while the next byte wraps, giving sharp edges as well as smooth ramps.
        p[0] = static_cast<std::uint8_t>(std::min(255, ramp + wave));
        p[1] = static_cast<std::uint8_t>((ramp + y * 3) & 0xFF);
        p[2] = static_cast<std::uint8_t>(255 - ramp);
        p[3] = 0;
      } else {
        for (int c = 0; c < channels; ++c) {
          // Peaks at 255 * 255 + 254 = 65279, just below the 65280 full scale of the ink table.
          const std::uint32_t v = static_cast<std::uint32_t>(((ramp + 23 * c + wave) % 256) * 255 + (x + y) % 255);
          p[2 * c] = static_cast<std::uint8_t>(v);
          p[2 * c + 1] = static_cast<std::uint8_t>(v >> 8);
        }
      }
    }
  }
  return page;
}

// Returns an empty vector as soon as a line pair fails. With an odd line count the last line isn't
// processed and its output stays zero.
std::vector<std::uint8_t> HalftonePage(Engine& e, const Options& o, const std::vector<std::uint8_t>& page, int lines,
                                       int channels) {
  const bool deep = o.method == 9 || o.method == 10;
  const std::size_t px = deep ? 2u * channels : 4u;
  const std::int64_t stride = (static_cast<std::int64_t>(o.width) * o.bit_form + 7) / 8 + 8;
  const int planes = e.planes();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(lines) * planes * stride, 0);
  for (int y = 0; y + 1 < lines; y += 2) {
    const std::uint8_t* in[2] = {&page[static_cast<std::size_t>(y) * o.width * px],
                                 &page[static_cast<std::size_t>(y + 1) * o.width * px]};
    std::uint8_t* outp[2] = {&out[static_cast<std::size_t>(y) * planes * stride],
                             &out[static_cast<std::size_t>(y + 1) * planes * stride]};
    if (e.Halftone(in, outp, stride, 0, static_cast<std::int32_t>(o.width), 0, 2, y) != 0) return {};
  }
  return out;
}

// FNV-1a in 64 bits, relying on unsigned wraparound. Empty input returns the starting value, so a
// failed HalftonePage has to be detected before hashing.
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace m7fixture
