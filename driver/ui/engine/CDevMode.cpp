#include "driver/ui/engine/CDevMode.h"

#include "driver/ui/engine/GlobalMemory.h"

namespace kv::driverui {

CDevMode::~CDevMode() {
    // A saved copy left by an unpaired push is released with the object.
    GlobalFreeLocked(m_pSavedDevMode);
}

int CDevMode::AllocDevModeBlock() {
    auto* block = static_cast<DriverDevMode*>(GlobalAllocLocked(kDevModeSize));
    if (!block) return 0;
    SetView(block);
    return 1;
}

void CDevMode::FreeDevModeBlock() {
    GlobalFreeLocked(m_pDevModePrivate);
    SetView(nullptr);
}

int CDevMode::PushDevMode(const DriverDevMode* devMode) {
    if (!devMode || !m_pDevModePrivate || m_pSavedDevMode) return 0;
    auto* saved = static_cast<DriverDevMode*>(GlobalAllocLocked(kDevModeSize));
    if (!saved) return 0;
    std::memcpy(saved, m_pDevModePrivate, kDevModeSize);
    std::memmove(m_pDevModePrivate, devMode, kDevModeSize);
    // The temporary settings keep the identity of this driver.
    std::memcpy(m_pDevModePrivate->szDriverName, saved->szDriverName, sizeof saved->szDriverName);
    m_pSavedDevMode = saved;
    return 1;
}

int CDevMode::PopDevMode(DriverDevMode* out) {
    if (!m_pSavedDevMode) return 0;
    if (out) std::memmove(out, m_pDevModePrivate, kDevModeSize);
    std::memcpy(m_pDevModePrivate, m_pSavedDevMode, kDevModeSize);
    GlobalFreeLocked(m_pSavedDevMode);
    m_pSavedDevMode = nullptr;
    return 1;
}

void CDevMode::ClearDisplayFields() {
    Pub().dmLogPixels = 0;
    Pub().dmBitsPerPel = 0;
    Pub().dmPelsWidth = 0;
    Pub().dmPelsHeight = 0;
    Pub().dmNup = 0;
    Pub().dmDisplayFrequency = 0;
}

int CDevMode::GetMediaOption(int n) const {
    switch (n) {
    case 0: return Priv().bMediaOption0;
    case 1: return Priv().bMediaOption1;
    case 10: return Priv().bMediaOption10;
    default: return (n >= 2 && n <= 9) ? Priv().bMediaOption2to9[n - 2] : 0;
    }
}

void CDevMode::SetMediaOption(int n, int v) {
    switch (n) {
    case 0: Priv().bMediaOption0 = static_cast<std::int8_t>(v); break;
    case 1: Priv().bMediaOption1 = static_cast<std::int8_t>(v); break;
    case 10: Priv().bMediaOption10 = static_cast<std::uint8_t>(v); break;
    default:
        if (n >= 2 && n <= 9) Priv().bMediaOption2to9[n - 2] = static_cast<std::uint8_t>(v);
    }
}

namespace {
// The page-geometry fields by offset, with their number of 32-bit values.
int AreaValues(std::size_t offset) {
    switch (offset) {
    case 800: case 808: case 848: return 2;
    case 816: case 832: case 856: return 4;
    default: return 0;
    }
}
}  // namespace

const std::int32_t* CDevMode::GetArea(std::size_t offset) const {
    if (AreaValues(offset) == 0) return nullptr;
    return reinterpret_cast<const std::int32_t*>(Bytes() + offset);
}

void CDevMode::SetArea(std::size_t offset, const std::int32_t* values) {
    const int n = AreaValues(offset);
    if (n && values) std::memcpy(Bytes() + offset, values, std::size_t(n) * 4);
}

int CDevMode::GetDevModeVariantId(void* out, std::size_t size) const {
    if (!out || size != sizeof Priv().abDeviceVariantId) return 0;
    std::memcpy(out, Priv().abDeviceVariantId, size);
    return 1;
}

int CDevMode::SetDevModeVariantId(const void* in, std::size_t size) {
    if (!in || size != sizeof Priv().abDeviceVariantId) return 0;
    std::memcpy(Priv().abDeviceVariantId, in, size);
    return 1;
}

std::uint32_t& CDevMode::Word(Bits word) {
    DriverDevMode& d = Priv();
    switch (word) {
    case Bits::OptionFlags288: return d.dwOptionFlags288;
    case Bits::BidiFlags: return d.dwBidiFlags;
    case Bits::QualityFlags: return d.dwQualityFlags;
    case Bits::ModeFlags432: return d.dwModeFlags432;
    case Bits::ModeFlags436: return d.dwModeFlags436;
    case Bits::ModeDword424: return d.dwModeDword424;
    case Bits::State456: return d.dwStateFlags456;
    case Bits::State460: return d.dwStateFlags460;
    case Bits::State464: return d.dwStateFlags464;
    case Bits::State468: return d.dwStateFlags468;
    case Bits::State472: return d.dwStateFlags472;
    case Bits::IcmFlags: return d.dwIcmFlags;
    case Bits::LayoutFlags880: return d.dwLayoutFlags880;
    case Bits::LayoutFlags884: return d.dwLayoutFlags884;
    case Bits::PaperFlags888: return d.dwPaperFlags888;
    case Bits::BindingFlags: return d.dwBindingFlags;
    case Bits::WatermarkFlags: return d.dwWatermarkFlags;
    case Bits::MessageDialogFlags: return d.dwMessageDialogFlags;
    case Bits::ModeFlags368:
    case Bits::ModeFlags370: break;  // 16-bit words: handled by the callers
    }
    return d.dwOptionFlags288;
}

void CDevMode::SetBits(Bits word, std::uint32_t mask, int on) {
    const bool exact = word == Bits::LayoutFlags880 || word == Bits::PaperFlags888 || word == Bits::MessageDialogFlags;
    const bool set = exact ? on == 1 : on != 0;
    if (word == Bits::ModeFlags368 || word == Bits::ModeFlags370) {
        std::uint16_t& w = word == Bits::ModeFlags368 ? Priv().wModeFlags368 : Priv().wModeFlags370;
        w = static_cast<std::uint16_t>(set ? (w | mask) : (w & ~mask));
        return;
    }
    if (word == Bits::State460 && (mask & kJobFlagBit)) {
        Priv().dwJobFlagGuard = set ? kJobFlagMarker : 1u;
        mask &= ~kJobFlagBit;
    }
    std::uint32_t& w = Word(word);
    w = set ? (w | mask) : (w & ~mask);
}

int CDevMode::TestBits(Bits word, std::uint32_t mask) const {
    if (word == Bits::State460 && (mask & kJobFlagBit)) {
        if (Priv().dwJobFlagGuard == kJobFlagMarker) return 1;
        mask &= ~kJobFlagBit;
    }
    return (GetBitsWord(word) & mask) != 0;
}

std::uint32_t CDevMode::GetBitsWord(Bits word) const {
    if (word == Bits::ModeFlags368) return Priv().wModeFlags368;
    if (word == Bits::ModeFlags370) return Priv().wModeFlags370;
    return const_cast<CDevMode*>(this)->Word(word);
}

void CDevMode::SetBitsWord(Bits word, std::uint32_t value) {
    if (word == Bits::ModeFlags368) { Priv().wModeFlags368 = static_cast<std::uint16_t>(value); return; }
    if (word == Bits::ModeFlags370) { Priv().wModeFlags370 = static_cast<std::uint16_t>(value); return; }
    if (word == Bits::State460) {
        Priv().dwJobFlagGuard = (value & kJobFlagBit) ? kJobFlagMarker : 1u;
        value &= ~kJobFlagBit;
    }
    Word(word) = value;
}

}  // namespace kv::driverui
