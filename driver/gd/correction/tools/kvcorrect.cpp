// kvcorrect: the correction engine on a picture.
//
//   kvcorrect analyse IMAGE [--mode N] [--sample OUT.png]
//   kvcorrect IMAGE -o OUT [--mode N] [--sharpness 0|5|10] [--interpolation sharp|plain|edge]
//             [--filter 0|1|2] [--resolution DPI] [--dest WxH] [--wide-gamut] [--gamma G]
//             [--params FILE] [--compare]
//
// IMAGE and OUT are PPM, BMP or (native build) PNG pictures. The first form prints the scene
// statistics, the scene class, the faces with their eyes and the correction amounts, and writes
// the scene sample with the face boxes (green) and the eye boxes (red). The second runs the engine's entry points as job control does
// (the picture placed over a destination area of WxH device pixels at the resolution, by
// default its own size at 720 dpi) and writes the corrected picture, with --compare the
// picture before and after side by side; it prints the enlargement factor, the work size, the
// scene parameters, the time per megapixel and a checksum of the output. --interpolation edge
// corrects at the picture's own size and then enlarges by 2 with the edge-following enlarger.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/gd/correction/ac_edge_enlarge.h"
#include "driver/gd/correction/tools/analysis.h"
#include "driver/gd/correction/tools/correct.h"
#include "driver/gd/correction/tools/image_io.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kvcorrect analyse IMAGE [--mode N] [--sample OUT.png|.bmp|.ppm]\n"
               "       kvcorrect IMAGE -o OUT [--mode N] [--sharpness 0|5|10] [--interpolation sharp|plain|edge]\n"
               "                 [--filter 0|1|2] [--resolution DPI] [--dest WxH] [--wide-gamut] [--gamma G]\n"
               "                 [--params FILE] [--compare]\n");
  return 2;
}

std::u16string Utf16(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::uint32_t v = c;
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > 1) v = c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) v = v << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (v >= 0x10000) {
      v -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(v);
    }
  }
  return out;
}

// The picture before (scaled to the output's size, nearest pixel) and after, side by side.
kvcorrect::Picture SideBySide(const kvcorrect::Picture& before, const kvcorrect::Picture& after) {
  kvcorrect::Picture p;
  p.width = after.width * 2 + 8;
  p.height = after.height;
  p.rgb.assign(static_cast<std::size_t>(p.width) * p.height * 3, 255);
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const int sx = static_cast<int>(static_cast<std::int64_t>(x) * before.width / after.width);
      const int sy = static_cast<int>(static_cast<std::int64_t>(y) * before.height / after.height);
      std::memcpy(&p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3],
                  &before.rgb[(static_cast<std::size_t>(sy) * before.width + sx) * 3], 3);
      std::memcpy(&p.rgb[(static_cast<std::size_t>(y) * p.width + after.width + 8 + x) * 3],
                  &after.rgb[(static_cast<std::size_t>(y) * after.width + x) * 3], 3);
    }
  return p;
}

int Correct(int argc, char** argv) {
  std::string image = argv[1], output;
  kvcorrect::CorrectOptions o = kvcorrect::DefaultOptions(6);
  bool compare = false, edge = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "-o" && more) {
      output = argv[++i];
    } else if (a == "--mode" && more) {
      o.params.mode = std::atoi(argv[++i]);
    } else if (a == "--sharpness" && more) {
      o.params.sharpness = std::atoi(argv[++i]);
    } else if (a == "--interpolation" && more) {
      const std::string v = argv[++i];
      if (v != "sharp" && v != "plain" && v != "edge") return Usage();
      o.params.interpolation = v == "plain" ? -1 : 0;
      edge = v == "edge";
    } else if (a == "--filter" && more) {
      o.params.filterLevel = std::atoi(argv[++i]);
    } else if (a == "--resolution" && more) {
      o.dpi = static_cast<std::uint32_t>(std::atoi(argv[++i]));
    } else if (a == "--dest" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &o.destWidth, &o.destHeight) != 2 || o.destWidth <= 0 || o.destHeight <= 0) {
        std::fprintf(stderr, "kvcorrect: --dest takes WxH in device pixels\n");
        return 2;
      }
    } else if (a == "--wide-gamut") {
      o.wideGamut = true;
    } else if (a == "--gamma" && more) {
      o.gammaTenths = static_cast<int>(std::atof(argv[++i]) * 10 + 0.5);
    } else if (a == "--params" && more) {
      o.paramFile = Utf16(argv[++i]);
    } else if (a == "--compare") {
      compare = true;
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  if (AcCheckParams(o.params) != 0) {
    std::fprintf(stderr, "kvcorrect: mode %d, interpolation %d, sharpness %d, filter %d are not correction settings\n",
                 o.params.mode, o.params.interpolation, o.params.sharpness, o.params.filterLevel);
    return 2;
  }
  if (!AcIsSupportedResolution(AcDpi(o.dpi))) {
    std::fprintf(stderr, "kvcorrect: %u dpi is not one of 120, 180, 240, 300, 360, 600, 720\n", o.dpi);
    return 2;
  }
  kvcorrect::Picture picture;
  std::string error;
  if (!kvcorrect::ReadPictureFile(image, &picture, &error)) {
    std::fprintf(stderr, "kvcorrect: %s: %s\n", image.c_str(), error.c_str());
    return 1;
  }
  // The edge-following enlarger: the engine corrects at the picture's own size, then the
  // picture is enlarged by 2 along its edges.
  if (edge) o.destWidth = o.destHeight = 0, o.dpi = 720;
  kvcorrect::CorrectResult r;
  if (!kvcorrect::CorrectPicture(picture, o, &r)) {
    std::fprintf(stderr, "kvcorrect: %s: %s returned %d%s\n", image.c_str(), r.failedStep.c_str(), r.code,
                 r.code == AC_MEASURE_START_FAILED ? " (the measurement needs at least 240 x 240 pixels)" : "");
    return 1;
  }
  if (edge && r.out.width > 1 && r.out.height > 1) {
    kvcorrect::Picture big;
    big.width = 2 * r.out.width - 1;
    big.height = 2 * r.out.height - 1;
    big.rgb.resize(static_cast<std::size_t>(big.width) * big.height * 3);
    AcEnlarge2Edge(r.out.rgb.data(), r.out.width, r.out.height, big.rgb.data());
    r.out = std::move(big);
    r.factor = 2;
  }
  const double mpx = static_cast<double>(r.out.width) * r.out.height / 1e6;
  std::printf("picture           %s, %d x %d, mode %d\n", image.c_str(), picture.width, picture.height, o.params.mode);
  std::printf("set-up            %s, factor %d, work %d x %d at %.2f dpi\n",
              r.sampleResult == AC_PASS_THROUGH ? "pass-through" : "corrector", r.factor, r.out.width, r.out.height,
              r.resolution / 65536.0);
  std::printf("scene parameters  %s\n", kvcorrect::SceneReport(r.scene).c_str());
  std::printf("time              %.1f ms per output megapixel\n", mpx > 0 ? r.milliseconds / mpx : 0.0);
  std::printf("checksum          %08x\n", kvcorrect::PictureChecksum(r.out));
  const kvcorrect::Picture written = compare ? SideBySide(picture, r.out) : r.out;
  if (!kvcorrect::WritePictureFile(output, written, &error)) {
    std::fprintf(stderr, "kvcorrect: %s: %s\n", output.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "analyse") != 0) return Correct(argc, argv);
  if (argc < 3) return Usage();
  std::string image = argv[2], samplePath;
  AcParams params{};
  params.header = 56;
  params.mode = 6;
  params.reserved9 = 1;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
      params.mode = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--sample") == 0 && i + 1 < argc) {
      samplePath = argv[++i];
    } else {
      return Usage();
    }
  }
  if (AcCheckParams(params) != 0) {
    std::fprintf(stderr, "kvcorrect: mode %d is not a correction mode (-1, 3, 6 to 12)\n", params.mode);
    return 2;
  }
  kvcorrect::Picture picture;
  std::string error;
  if (!kvcorrect::ReadPictureFile(image, &picture, &error)) {
    std::fprintf(stderr, "kvcorrect: %s: %s\n", image.c_str(), error.c_str());
    return 1;
  }
  if (picture.width < 240 || picture.height < 240) {
    std::fprintf(stderr, "kvcorrect: %s: %d x %d is below the 240 x 240 the analysis needs\n", image.c_str(),
                 picture.width, picture.height);
    return 1;
  }
  kvcorrect::Analysis a;
  const bool ok = kvcorrect::AnalysePicture(picture.rgb.data(), picture.width, picture.height, params, &a);
  std::printf("picture           %s, %d x %d, mode %d\n", image.c_str(), picture.width, picture.height, params.mode);
  std::fputs(kvcorrect::Report(a).c_str(), stdout);
  std::printf("checksum          %08x\n", kvcorrect::Checksum(a));
  kvcorrect::DrawFindings(&a);
  if (!samplePath.empty() && !kvcorrect::WritePictureFile(samplePath, a.sample, &error)) {
    std::fprintf(stderr, "kvcorrect: %s: %s\n", samplePath.c_str(), error.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}
