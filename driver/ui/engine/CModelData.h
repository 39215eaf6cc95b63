// The model-data aggregate the settings object is built on (the user-settings file and the
// watermark file over one model-data reader), and two small helpers of the settings code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/ui/modeldata/CUcf.h"
#include "driver/ui/modeldata/CWat.h"

namespace kv::driverui {

using modeldata::CCfgDat;
using modeldata::IModelHost;
using modeldata::Text;

// The model-data aggregate: the user-settings file and the watermark file over one CCfgDat.
class CModelData : public modeldata::CUcf, public modeldata::CWat {
public:
    explicit CModelData(IModelHost& host) : CCfgDat(host), CUcf(host), CWat(host) {}
};

// Equality of two names with ASCII letters compared without case (file names of profiles).
inline bool EqualNoCase(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The DEVMODE colour of a private colour mode: 1 for grayscale (0), 2 for colour and grayscale
// as a colour job.
inline std::int16_t DmColorOf(int colourMode) { return colourMode == 0 ? 1 : 2; }

}  // namespace kv::driverui
