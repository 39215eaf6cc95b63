// The enhancement parameter file's reader on arbitrary bytes, for every mode class.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "driver/gd/correction/ac_param_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::int32_t modeClass : {0, 1, 2, 3, 5}) {
    AcParamRecord slots[kAcParamSlots];
    std::memset(slots, 0, sizeof slots);
    AcParseParamFile(data, size, modeClass, slots);
    for (const auto& s : slots)
      if (s.state > 2) __builtin_trap();
  }
  return 0;
}
