// Fuzz target: one band call of the standard engine with arguments and pixels from the input.
// Engines of a few modes are built once; every call must either be refused with its status or
// write only inside its output lines (the sanitizers watch the reads and writes).
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/gd/halftone/standard/std_fixture.h"

using namespace zamh_std;
using namespace zamh_std::fixture;

namespace {

constexpr std::uint32_t kWidth = 256;

struct Modes {
  std::vector<std::unique_ptr<SyntheticEngine>> engines;
  Modes() {
    const int shapes[][4] = {{4, 2, 0, 0}, {4, 1, 0, 0}, {6, 34, 0, 0}, {4, 2, -1, 3}, {8, 2, 1, 0}, {1, 2, 0, 0},
                           {5, 2, 2, 0}, {10, 66, 3, 0}, {4, 2, 1027, 0}, {7, 1, 2051, 0}, {4, 2, 0, 8}, {1, 2, -1, 3}};
    for (const auto& s : shapes) {
      Mode m;
      m.planes = s[0];
      m.bitForm = s[1];
      m.scaleCode = s[2];
      m.edgeField = s[3] == 3 ? 3u : 0u;
      if (s[3] == 8) m.method = 8;
      if (m.bitForm == 34 || m.bitForm == 66) m.inputKind = 3;
      m.width = kWidth;
      m.matrixWidth = 16;
      m.matrixHeight = 8;
      engines.push_back(std::make_unique<SyntheticEngine>(m));
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Modes modes;
  if (size < 9) return 0;
  SyntheticEngine& e = *modes.engines[data[0] % modes.engines.size()];
  if (e.status() != 0) __builtin_trap();
  const int s = data[1] % 10;                 // also beyond the first byte
  const int n = (data[2] | data[3] << 8) % (kWidth + 16);
  const int x = data[4] % 64;
  const int kind = data[5] % 4;               // 0 and 3 are refused
  const int y = data[6];
  // Input lines with room for the pixels a call may read (and a few past an odd end).
  const std::size_t pixels = e.InputPixels(n + 8) + 8;
  const std::size_t bytes = pixels * static_cast<std::size_t>(e.InputPixelBytes());
  std::vector<std::uint8_t> a(bytes), b(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    a[i] = data[8 + i % (size - 8)];
    b[i] = data[8 + (i * 7 + 3) % (size - 8)];
  }
  const std::size_t bits = (e.mode().bitForm & 15) == 1 ? 1 : 2;
  const std::size_t lineBytes = ((s + n) * bits + 7) / 8 + 1;
  std::vector<std::uint8_t> out(2 * lineBytes * e.OutputPlanes(), 0x5A);
  const std::uint8_t* in[2] = {a.data(), b.data()};
  std::uint8_t* o[2] = {out.data(), out.data() + lineBytes * e.OutputPlanes()};
  const int rc = ZamhRunStdBand(e.stages(), in, o, static_cast<std::int64_t>(lineBytes), s, n, x, kind, y);
  if (rc != 0) {
    for (std::uint8_t v : out)
      if (v != 0x5A) __builtin_trap();  // a refused call writes nothing
  }
  return 0;
}
