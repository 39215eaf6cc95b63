// Fuzz target: a "BorderLine" value (outside input of the driver's ordering key) read into the
// order thresholds, and the order levels and names they give; the same text as the launcher's
// pop-up data (cartridge pairs and cartridge texts).
#include "driver/statusmonitor/ordering/OrderingRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    OrderThresholds t;
    ParseBorderLine(text.c_str(), t);
    for (uint32_t remain : {0u, 5u, 50u, 100u, 250u, t.t[0], t.t[3]}) {
        const uint32_t level = OrderLevelFor(t, remain);
        if (level != 0 && level != t.t[0] && level != t.t[1] && level != t.t[2] && level != t.t[3]) __builtin_trap();
        (void)OrderLevelName(t, level);
    }
    for (int mode = 3; mode <= 7; ++mode) (void)NextOrderLevel(t, mode);
    for (int i = 0; i < 20; ++i) {
        const PopupCartridge c = PopupCartridgeFromText(text.c_str(), text.c_str(), text.c_str(), text.c_str(), i);
        if (c.condition >= 4 && c.condition <= 7 && c.remain != 100) __builtin_trap();
    }
    const std::vector<std::wstring> items = PopupCartridgeTexts(text.c_str(), 20);
    if (items.size() != 20) __builtin_trap();
    return 0;
}
