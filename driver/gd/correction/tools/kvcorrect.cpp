// kvcorrect: the correction engine's analysis of a picture, as the engine runs it before
// correcting.
//
//   kvcorrect analyse IMAGE [--mode N] [--sample OUT.png]
//
// IMAGE is a PPM, BMP or (native build) PNG picture. Prints the scene statistics, the scene
// class, the faces and the correction amounts, and writes the scene sample with the face boxes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/gd/correction/tools/analysis.h"
#include "driver/gd/correction/tools/image_io.h"

namespace {

// The face boxes drawn into the sample (sample coordinates), green.
void DrawFaces(const AcSceneStats& stats, kvcorrect::Picture* p) {
  auto dot = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= p->width || y >= p->height) return;
    std::uint8_t* q = &p->rgb[(static_cast<std::size_t>(y) * p->width + x) * 3];
    q[0] = 0;
    q[1] = 255;
    q[2] = 0;
  };
  auto line = [&](int x0, int y0, int x1, int y1) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) dot(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0));
  };
  for (int i = 0; i < stats.faceCount && i < 10; ++i) {
    const std::int32_t* c = stats.faces[i].sampleCorners;
    line(c[0], c[1], c[2], c[3]);
    line(c[2], c[3], c[6], c[7]);
    line(c[6], c[7], c[4], c[5]);
    line(c[4], c[5], c[0], c[1]);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: kvcorrect analyse IMAGE [--mode N] [--sample OUT.png|.bmp|.ppm]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "analyse") != 0) return Usage();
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
  DrawFaces(a.stats, &a.sample);
  if (!samplePath.empty() && !kvcorrect::WritePictureFile(samplePath, a.sample, &error)) {
    std::fprintf(stderr, "kvcorrect: %s: %s\n", samplePath.c_str(), error.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}
