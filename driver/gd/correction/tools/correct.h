// One picture through the correction engine's entry points in job control's calling order:
// set-up at a resolution over a destination area, measurement band by band, source blocks
// and corrected blocks band by band. Used by the correction tool and its tests.
#pragma once

#include <cstdint>
#include <string>

#include "driver/gd/correction/ac_engine.h"
#include "driver/gd/correction/tools/image_io.h"

namespace kvcorrect {

struct CorrectOptions {
  AcParams params{};             // mode, interpolation, sharpness, filterLevel
  std::uint32_t dpi = 720;       // resolution of the destination
  int destWidth = 0;             // destination area in device pixels; 0: the picture's size
  int destHeight = 0;
  bool wideGamut = false;        // Adobe RGB (1998) image space
  int gammaTenths = 0;           // 0: 2.2
  std::u16string paramFile;      // enhancement parameter file; empty: none
  int bands = 4;                 // bands of source blocks and of output rows
};

struct CorrectResult {
  Picture out;
  std::int32_t sampleResult = 0; // of AcSampleImage (0 or 65536 for a pass-through image)
  std::int32_t factor = 1;
  std::uint32_t resolution = 0;  // the resolution the work image is printed at, 16.16 dpi
  AcSceneParams scene{};
  double milliseconds = 0;       // measurement and correction
  std::int32_t code = 0;         // first failing entry point's result
  std::string failedStep;
};

CorrectOptions DefaultOptions(int mode);
// False with code and failedStep set when an entry point fails.
bool CorrectPicture(const Picture& in, const CorrectOptions& options, CorrectResult* result);
// FNV-1a over the corrected pixels and their size.
std::uint32_t PictureChecksum(const Picture& p);
// A readable line of the scene parameters.
std::string SceneReport(const AcSceneParams& s);

}  // namespace kvcorrect
