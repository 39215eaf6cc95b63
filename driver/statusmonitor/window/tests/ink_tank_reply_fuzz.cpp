// The ink-tank view's cartridge-code labels from the printer's reply (any bytes as UTF-16).
#include "driver/statusmonitor/window/InkTankRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::wstring text;
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    const std::vector<std::wstring> labels = CartridgeCodeLabels(text, data[0] % 32);
    (void)labels;
    return 0;
}
