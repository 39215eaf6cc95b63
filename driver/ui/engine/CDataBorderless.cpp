// The borderless masks of the settings API's capability queries: which page layouts (bit 1 with
// margins, bit 2 without; bit 4 a source of the borderless option classes) the model offers at
// all and which fit the current settings. A paper's borderless class is a byte of its own in the
// paper record (0x2F, after the paper-handling hint), not the paper class word: 0 and 3 both page
// edges, 1 without margins, 2 with margins. Nothing here changes the settings.
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

using modeldata::CfgTable;

namespace {
constexpr std::size_t kPaperBorderlessClass = 0x2F;

// A source's option class (bits 0xF00 of its capability word) 0x100 or 0x200.
bool IsBorderlessOptionClass(std::uint32_t caps) { return (caps & 0xF00) == 0x100 || (caps & 0xF00) == 0x200; }
}  // namespace

int CData::GetPaperBorderlessClass(std::uint16_t paper) {
    if (!EnsureLoaded() || paper >= PaperCount()) return -1;
    return CCfgDat::Record(CfgTable::Paper, paper)[kPaperBorderlessClass];
}

int CData::GetPrintedPaperClass() {
    if (!EnsureLoaded()) return -1;
    const int code = GetPaperCodeField();
    std::uint16_t i = 0;
    if (FindPaperForCurrentSource(0, code, &i)) return GetPaperBorderlessClass(i);
    if (FindUserPaperForCurrentSource(0, code, &i)) {
        std::uint8_t record[modeldata::kUserPaperSize] = {};
        if (GetUserPaper(i, record, sizeof record)) return record[kPaperBorderlessClass];
    }
    return -1;
}

int CData::IsPrintedPaperBorderlessEither() {
    if (!TestPrintedPaperFlags(0x400)) return 0;
    const int cls = GetPrintedPaperClass();
    return cls == 0 || cls == 3 ? 1 : 0;
}

std::uint32_t CData::GetBorderlessMaskAll() {
    if (!EnsureLoaded()) return 0;
    // 1. The model's own borderless capability.
    std::uint32_t bits = TestModelCapsA(0x800000) ? 2u : 0u;
    const bool modelBit = bits != 0;
    // 2. Sources that print with borders only, and whether some source has neither capability.
    bool plainSource = false;
    for (std::uint16_t i = 0; i < SourceCount(); ++i) {
        if (TestSourceCaps(i, 0x20000) || TestSourceCaps2(i, 0x100)) bits |= 1;
        else plainSource = true;
    }
    // 3. Media types.
    bool caps16Media = false;
    for (std::uint16_t m = 0; m < AllMediaCount(); ++m) {
        if (TestMediaFlags0C(m, 64)) {
            bits |= 3;
            break;
        }
        if (TestMediaFlags08(m, 0x200000)) bits |= 1;
        else if (TestModelCapsA(16)) caps16Media = true;
    }
    // 4. Papers by their borderless class.
    for (std::uint16_t p = 0; p < PaperCount(); ++p) {
        if (HasPaperCapability(p, 0x400)) {
            switch (GetPaperBorderlessClass(p)) {
            case 0: case 3: bits |= 3; break;
            case 1: bits |= 2; break;
            case 2: bits |= 1; break;
            default: break;
            }
        } else if (!modelBit && plainSource && caps16Media) {
            bits |= 3;
            break;
        }
    }
    // 5. A source option class that chooses the page edge.
    for (std::uint16_t i = 0; i < SourceCount(); ++i) {
        std::uint32_t caps = 0;
        GetSourceCaps(i, &caps);
        if (IsBorderlessOptionClass(caps)) bits |= 4;
    }
    // 6.
    if (TestModelCapsE(0x4000)) bits |= 1;
    return bits;
}

std::uint32_t CData::GetBorderlessStateNow() {
    if (!EnsureLoaded()) return 0;
    if (TestModelCapsE(0x4000) && IsDuplexOn() && TestBits(Bits::BindingFlags, 4 | 32)) return 1;
    const int s = GetSourceIndex();
    const bool sourceValid = s >= 0 && s < SourceCount();
    if (sourceValid && (TestSourceCaps2(static_cast<std::uint16_t>(s), 0x100) || TestSourceCaps(static_cast<std::uint16_t>(s), 0x20000)))
        return 1;
    if (TestModelCapsA(0x800000)) return 2;
    const int paper = MarginPaperIndex();
    if (paper >= 0 && HasPaperCapability(static_cast<std::uint16_t>(paper), 0x400)) {
        switch (GetPaperBorderlessClass(static_cast<std::uint16_t>(paper))) {
        case 0: case 3: return 3;
        case 1: return 2;
        case 2: return 1;
        default: return 0;
        }
    }
    if (TestMediaFlags08(GetCurrentMediaTypeIndex(), 0x200000)) return 1;
    if (TestModelCapsA(16)) return MediaAllowsSource(GetCurrentMediaIndex(), GetDefaultSource()) ? 2 : 3;
    return 1;
}

std::uint32_t CData::GetBorderlessMaskNow() {
    std::uint32_t bits = GetBorderlessStateNow();
    const int s = GetSourceIndex();
    if (EnsureLoaded() && s >= 0 && s < SourceCount()) {
        std::uint32_t caps = 0;
        GetSourceCaps(static_cast<std::uint16_t>(s), &caps);
        if (IsBorderlessOptionClass(caps)) bits |= 4;
    }
    return bits;
}

}  // namespace kv::driverui
