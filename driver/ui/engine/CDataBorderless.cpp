// The borderless masks of the settings API's capability queries: which page layouts (bit 1 with
// margins, bit 2 without; bit 4 a source of the borderless option classes) the model offers at
// all and which fit the current settings. Nothing here changes the settings.
#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {

// A source's option class: bits 0xF00 of its capability word; 0x100 and 0x200 offer borderless
// options.
bool HasBorderlessOptionClass(CData& d, std::uint16_t source) {
    std::uint32_t cls = 0;
    for (std::uint32_t bit : {0x100u, 0x200u, 0x400u, 0x800u})
        if (d.TestSourceCaps(source, bit)) cls |= bit;
    return cls == 0x100 || cls == 0x200;
}

// A paper's borderless class as bits: 0 or 3 both, 1 without margins, 2 with margins.
std::uint32_t ClassBits(std::uint32_t cls) {
    switch (cls) {
    case 0: case 3: return 3;
    case 1: return 2;
    case 2: return 1;
    default: return 0;
    }
}

}  // namespace

std::uint32_t CData::GetBorderlessMaskAll() {
    if (!EnsureLoaded()) return 0;
    // 1. The model.
    std::uint32_t mask = TestModelCapsA(0x800000) ? 2u : 0u;
    const bool modelBorderless = mask != 0;
    // 2. Sources with margins only; whether one lacks both capabilities.
    bool plainSource = false;
    for (std::uint16_t s = 0; s < SourceCount(); ++s) {
        if (TestSourceCaps(s, 0x20000) || TestSourceCaps2(s, 0x100)) mask |= 1;
        else plainSource = true;
    }
    // 3. Media types.
    bool cap16Media = false;
    for (std::uint16_t m = 0; IsModelMediaIndex(m); ++m) {
        if (TestMediaFlags0C(m, 64)) {
            mask |= 3;
            break;
        }
        if (TestMediaFlags08(m, 0x200000)) mask |= 1;
        else if (TestModelCapsA(16)) cap16Media = true;
    }
    // 4. Papers with a borderless class.
    for (std::uint16_t p = 0; p < PaperCount(); ++p) {
        if (HasPaperCapability(p, 0x400)) {
            std::uint32_t cls = 0;
            if (GetPaperClass(p, &cls)) mask |= ClassBits(cls);
        } else if (!modelBorderless && plainSource && cap16Media) {
            mask |= 3;
            break;
        }
    }
    // 5. Sources of the borderless option classes; 6. the duplex layout capability.
    for (std::uint16_t s = 0; s < SourceCount(); ++s)
        if (HasBorderlessOptionClass(*this, s)) mask |= 4;
    if (TestModelCapsE(0x4000)) mask |= 1;
    return mask;
}

std::uint32_t CData::GetBorderlessStateNow() {
    if (!EnsureLoaded()) return 0;
    const int s = GetSourceIndex();
    const bool validSource = s >= 0 && s < SourceCount();
    const auto source = static_cast<std::uint16_t>(validSource ? s : 0);
    // 1. Duplex binding on the duplex layout capability; 2. the source; 3. the model.
    if (TestModelCapsE(0x4000) && IsDuplexOn() && TestBits(Bits::BindingFlags, 4 | 32)) return 1;
    if (validSource && (TestSourceCaps2(source, 0x100) || TestSourceCaps(source, 0x20000))) return 1;
    if (TestModelCapsA(0x800000)) return 2;
    // 4. The printed paper's borderless class.
    const int p = MarginPaperIndex();
    if (p >= 0 && HasPaperCapability(static_cast<std::uint16_t>(p), 0x400)) {
        std::uint32_t cls = 0;
        if (!GetPaperClass(static_cast<std::uint16_t>(p), &cls)) return 0;
        return ClassBits(cls);
    }
    // 5. The media type, then the media's sources.
    if (TestMediaFlags08(GetCurrentMediaTypeIndex(), 0x200000)) return 1;
    if (TestModelCapsA(16)) return MediaAllowsSource(GetCurrentMediaIndex(), GetDefaultSource()) ? 2 : 3;
    return 1;
}

std::uint32_t CData::GetBorderlessMaskNow() {
    std::uint32_t mask = GetBorderlessStateNow();
    const int s = GetSourceIndex();
    if (s >= 0 && s < SourceCount() && HasBorderlessOptionClass(*this, static_cast<std::uint16_t>(s))) mask |= 4;
    return mask;
}

}  // namespace kv::driverui
