// The correction tool's picture readers on arbitrary bytes: a picture or a clear refusal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/gd/correction/tools/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvcorrect::Picture p;
  std::string error;
  for (auto read : {kvcorrect::ReadPpm, kvcorrect::ReadBmp, kvcorrect::ReadPng}) {
    p = kvcorrect::Picture{};
    if (read(data, size, &p, &error)) {
      if (p.rgb.size() != static_cast<std::size_t>(p.width) * p.height * 3) __builtin_trap();
    } else if (error.empty()) {
      __builtin_trap();
    }
  }
  return 0;
}
