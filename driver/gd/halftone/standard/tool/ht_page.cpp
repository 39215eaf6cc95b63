// Halftones a whole page image into dot planes with the standard engine and says how long it
// took. The engine's tables are the synthetic ones of the test fixture (not calibration data).
//
//   ht_page [--mode NAME] [--ppm FILE] [--width N] [--height N] [--out PREFIX] [--list]
//
// Without --ppm a generated gradient page is used. --out writes one PGM per output plane
// (dot codes scaled to 0..255, black = most ink) for a look at the dots.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/gd/halftone/standard/std_fixture.h"
#include "driver/gd/halftone/standard/tool/print_modes.h"

using namespace zamh_std;
using namespace zamh_std::fixture;

namespace {

// Writes the dot codes of each plane to a file of its own, unpacking them pixel by pixel. `mode`
// must be the one the planes were made with, since its width sets how many codes are read from a
// line. A file that cannot be opened ends the writing, and the planes before it stay on disk.
void WritePlanes(const Planes& planes, const Mode& mode, const std::string& prefix) {
  const int bits = (mode.bitForm & 15) == 1 ? 1 : 2;
  const int width = static_cast<int>(mode.width);
  for (int p = 0; p < planes.planes; ++p) {
    const std::string name = prefix + "-" + std::to_string(p) + ".pgm";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return;
    }
    std::fprintf(f, "P5\n%d %d\n255\n", width, planes.lines);
    std::string row(static_cast<std::size_t>(width), '\0');
    for (int y = 0; y < planes.lines; ++y) {
      const std::uint8_t* line =
          planes.bytes.data() + (static_cast<std::size_t>(y) * planes.planes + p) * planes.lineBytes;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel lies in the highest bits. In the 2-bit form pixel 5 is in byte 1,
        // shifted down by 6 - 2 = 4.
        const int code = bits == 1 ? (line[x / 8] >> (7 - x % 8)) & 1 : (line[x / 4] >> (6 - 2 * (x % 4))) & 3;
        // Codes 0, 1, 2 and 3 become 255, 170, 85 and 0; a 1-bit code gives 255 or 0.
        row[static_cast<std::size_t>(x)] = static_cast<char>(255 - code * (bits == 1 ? 255 : 85));
      }
      std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string modeName = "fine-8", ppm, out;
  int width = 0, height = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps `i` past the value it returns, so the loop does not take that value for an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--mode") modeName = value();
    else if (a == "--ppm") ppm = value();
    else if (a == "--width") width = std::atoi(value().c_str());
    else if (a == "--height") height = std::atoi(value().c_str());
    else if (a == "--out") out = value();
    else if (a == "--list") {
      for (const Mode& m : PrintModes())
        std::printf("%-12s %2d planes, bit form %2d, scale %5d, %d x %d dpi, %u columns\n", m.name.c_str(), m.planes,
                    m.bitForm, m.scaleCode, m.horizontal, m.vertical, m.width);
      return 0;
    } else {
      std::fprintf(stderr, "usage: ht_page [--mode NAME] [--ppm FILE] [--width N] [--height N] [--out PREFIX] [--list]\n");
      return 2;
    }
  }
  const Mode* found = FindPrintMode(modeName);
  if (!found) {
    std::fprintf(stderr, "unknown mode %s (see --list)\n", modeName.c_str());
    return 2;
  }
  // A copy, because the width is changed below while the listed mode is const.
  Mode mode = *found;
  Page page;
  if (!ppm.empty()) {
    std::string error;
    page = ReadPpm(ppm, &error);
    if (page.width == 0) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    if (mode.method != 0 || mode.planes == 1) {
      std::fprintf(stderr, "a PPM page needs a colour mode\n");
      return 2;
    }
  }
  // Output columns: from the page width through the mode's scale, a multiple of 8.
  SyntheticEngine probe(mode);
  // `probe` still has the mode's listed width and serves only to turn columns into input pixels. A
  // PPM page's own width takes precedence over --width.
  if (page.width > 0) {
    std::uint32_t cols = 8;
    while (probe.InputPixels(static_cast<int>(cols + 8)) <= static_cast<std::size_t>(page.width)) cols += 8;
    mode.width = cols;
  } else if (width > 0) {
    // Rounds up to whole groups of 8: 100 gives 107 / 8 * 8 = 104.
    mode.width = static_cast<std::uint32_t>((width + 7) / 8 * 8);
  }
  // Built only now, as the width must be settled first.
  SyntheticEngine engine(mode);
  if (engine.status() != 0) {
    std::fprintf(stderr, "engine build failed: %d\n", engine.status());
    return 1;
  }
  // A width of 0 here means that no PPM was read.
  if (page.width == 0) {
    const int lines = height > 0 ? height : 2000;
    page = MakeTestPage(static_cast<int>(engine.InputPixels(static_cast<int>(mode.width))) + 16, lines,
                        engine.InputPixelBytes());
  }
  Planes planes;
  // Only RunPage is timed, not the making of the page or the writing of files.
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = RunPage(engine, page, planes);
  const auto t1 = std::chrono::steady_clock::now();
  if (rc != 0) {
    std::fprintf(stderr, "halftone failed: %d\n", rc);
    return 1;
  }
  const double s = std::chrono::duration<double>(t1 - t0).count();
  // Each output pixel counts once however many planes there are: 4000 columns by 2000 lines in 0.5
  // s is 16 Mpixel/s.
  const double pixels = static_cast<double>(mode.width) * page.height;
  std::printf("mode %s: %u x %d output pixels, %d planes, %.3f s, %.1f Mpixel/s, checksum %016llx\n",
              mode.name.c_str(), mode.width, page.height, planes.planes, s, pixels / s / 1e6,
              static_cast<unsigned long long>(Checksum(planes.bytes)));
  if (!out.empty()) WritePlanes(planes, mode, out);
  return 0;
}
