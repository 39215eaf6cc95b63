// The analysis on small random pictures with statistics and detector settings in and just
// outside their ranges (the face step in a cheaper configuration than the defaults: fewer views
// and passes, larger faces).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/gd/correction/tools/analysis.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size, pos = 0;
  std::uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};

void Tune(AcEngineSettings* s, void* arg) {
  Input& in = *static_cast<Input*>(arg);
  // The face step in one view, with one to three cascade passes or the turned scans of one:
  // the defaults (four views, three passes, each also turned both ways) cost a scene analysis
  // a dozen times as much, seconds an input under the fuzzer's instrumentation.
  const std::uint8_t face = in.Byte();
  AcReferenceColours& r = s->reference;
  r.regionMask = static_cast<std::uint8_t>(1u << (face & 3));
  r.regionModeB = 1 + (face >> 2) % 3;
  r.regionModeA = r.regionModeB == 1 ? (face >> 4) % 3 : 0;
  // The smallest face looked for: the small windows are most of a scan's cost (a scale's windows
  // grow with the square of the picture over the window), so the default 20 pixels comes for one
  // input in eight, the others look for faces of 40 to 180 pixels.
  const std::uint8_t size = in.Byte();
  r.minRegionSize = size % 8 == 0 ? 20 : 40 + (size >> 3) % 16 * 9;
  // Up to eight settings bytes of the first 1004 replaced, each by a value near an edge.
  const int n = in.Byte() % 9;
  static const std::uint8_t kValues[] = {0, 1, 2, 19, 20, 35, 36, 127, 128, 240, 241, 254, 255};
  for (int i = 0; i < n; ++i) {
    const int at = ((in.Byte() << 8) | in.Byte()) % 1004;
    reinterpret_cast<std::uint8_t*>(s)[at] = kValues[in.Byte() % sizeof kValues];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const int w = 240 + in.Byte() % 48, h = 240 + in.Byte() % 48;
  static const int kModes[] = {-1, 3, 6, 7, 8, 9, 10, 11, 12};
  AcParams params{};
  params.mode = kModes[in.Byte() % 9];
  // The picture: blocks of 16 x 16 pixels, each a colour from the input.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  const std::size_t colours = in.size > in.pos + 8 ? (in.size - in.pos - 8) / 3 : 0;
  const std::uint8_t* palette = data + in.pos + 8;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t block = static_cast<std::size_t>(y / 16) * 19 + x / 16;
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      if (colours == 0) {
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(block * 37);
      } else {
        std::memcpy(p, palette + 3 * (block % colours), 3);
      }
    }
  }
  kvcorrect::Analysis a;
  kvcorrect::AnalysePicture(rgb.data(), w, h, params, &a, Tune, &in);
  return 0;
}
