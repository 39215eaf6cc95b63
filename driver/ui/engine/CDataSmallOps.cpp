// The small operations of the settings object: tests of DEVMODE fields and model capabilities,
// registry-backed switches, index lookups, the duplex option words, the binding margin units,
// the state-flag setters, the colour adjustments and the watermark defaults.
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

using modeldata::CfgTable;
using modeldata::LoadU16;
using modeldata::LoadU32;

namespace {
// Answers questions about the settings object and makes small changes to it, working from stored
// fields, model capability bits, registry items and model tables. A registry read counts as
// successful at status 0; otherwise a capability bit or a fixed answer takes over. Several lookups
// return index 0 when nothing matches, which is also a valid index, so callers that care must
// compare ids. CopyModeEntry and CopyPrintModeKeepingOptions are the path by which a chosen mode
// entry replaces the print-mode block while protected option bytes survive.
constexpr std::uint16_t kItemCutter = 115;
constexpr std::uint16_t kItemHeadId = 116;
constexpr std::uint16_t kItemSilent = 127;
constexpr std::uint16_t kItemPmSetting = 185;
}  // namespace

// Tests ------------------------------------------------------------------------------------------

int CData::TestModelFeature(int n) {
    switch (n) {
    case 1: return TestModelCapsA(0x400);
    case 2: return TestModelCapsE(0x4);
    case 3: return TestModelCapsE(0x8);
    default: return 0;
    }
}

int CData::IsModeValue6Or8Or9() const {
    const int m = GetColorControlMode();
    return m == 6 || m == 8 || m == 9;
}

int CData::GetPosterSheetCount() const {
    switch (GetLayout()) {
    case -4: return 2;
    case -3: return 16;
    case -2: return 9;
    case -1: return 4;
    default: return 0;
    }
}

// The side of the square that GetPosterSheetCount counts: layout -2 gives 3 here and 9 there.
// Layout -4 is no square, with 1 here and 2 sheets.
int CData::GetPosterGridSize() const {
    switch (GetLayout()) {
    case -4: return 1;
    case -3: return 4;
    case -2: return 3;
    case -1: return 2;
    default: return 0;
    }
}

int CData::GetColorPathKind() const {
    if (GetColorMode() == 0 || GetColorMode() == 2) return 1;
    const int cm = GetColorManagement();
    // The control mode matters only in colour mode 1 under management 0 or 2: there, control mode
    // 9 gives 2. Management 6 also gives 2, whatever the control mode.
    if (cm != 0 && cm != 2) return cm == 6 ? 2 : 1;
    switch (GetColorControlMode()) {
    case 6: case 10: return 0;
    case 8: case 9: return 2;
    default: return 1;
    }
}

namespace {

// a * ra compared with b * rb, exactly: -1, 0 or 1. a and b are sums of three 32-bit values
// (below 2^34 in magnitude), ra and rb 32-bit resolutions, so a product may pass 2^63; each is
// taken as a high part (a's multiples of 2^32, times the resolution) and a low part below 2^32.
int CompareScaled(std::int64_t a, std::uint32_t ra, std::int64_t b, std::uint32_t rb) {
    struct Wide {
        std::int64_t high;  // multiples of 2^32
        std::uint64_t low;  // 0 .. 2^32 - 1
    };
    auto product = [](std::int64_t v, std::uint32_t r) {
        const std::int64_t vHigh = v >> 32;  // floor, so the low part below is 0 .. 2^32 - 1
        const std::uint64_t vLow = static_cast<std::uint64_t>(v) & 0xFFFFFFFFu;
        const std::uint64_t lowProduct = vLow * r;  // below 2^64
        // Carries the low product's upper half into high. For v = -1 and r = 600, vHigh is -1 and
        // the carry 599, so high is -1 and low is 2^32 - 600, together -600.
        return Wide{vHigh * r + static_cast<std::int64_t>(lowProduct >> 32), lowProduct & 0xFFFFFFFFu};
    };
    const Wide x = product(a, ra), y = product(b, rb);
    // low is never negative and stays below 2^32, so each product has one such split and the high
    // parts decide unless they are equal.
    if (x.high != y.high) return x.high < y.high ? -1 : 1;
    if (x.low != y.low) return x.low < y.low ? -1 : 1;
    return 0;
}

}  // namespace

int CData::IsOrientationForArea() const {
    const std::int32_t* extent = GetArea(808);
    const std::int32_t* area = GetArea(816);
    const std::int64_t w = std::int64_t(extent[0]) - area[2] - area[0];
    const std::int64_t h = std::int64_t(extent[1]) - area[3] - area[1];
    // The area is in dots of each axis' resolution: compared as lengths (w at the y resolution
    // against h at the x resolution), exactly for any stored size and resolution.
    const bool scaled = GetResolutionX() > 0 && GetResolutionY() > 0;
    // Cross-multiplying avoids a division: 4800 dots at 600 against 9600 at 1200 compare as 4800 *
    // 1200 and 9600 * 600, which are equal. An equal pair matches orientation 1 only. If either
    // resolution is not positive, plain dots are compared.
    const int order = CompareScaled(w, scaled ? GetResolutionY() : 1u, h, scaled ? GetResolutionX() : 1u);
    const int o = GetOrientation();
    return (order < 0 && o == 1) || (order > 0 && o == 2) || (order == 0 && o == 1);
}

// Duplex option words ----------------------------------------------------------------------------

int CData::GetDuplexKind() const {
    if (!IsDuplexOn()) return 0;
    // Flag 0x20 is tested first and so hides flag 0x4.
    if (TestBits(Bits::BindingFlags, 0x20)) return 3;
    return TestBits(Bits::BindingFlags, 0x4) ? 2 : 1;
}

int CData::GetDuplexOption() const {
    if (!IsDuplexOn() || !TestBits(Bits::BindingFlags, 0x20)) return 0;
    return TestBits(Bits::BindingFlags, 0x40) ? 2 : 1;
}

int CData::SetDuplexOption(int n) {
    // Refused without flag 0x20, since GetDuplexOption reads bit 0x40 only when that flag is set.
    if (!TestBits(Bits::BindingFlags, 0x20) || (n != 1 && n != 2)) return 0;
    SetBits(Bits::BindingFlags, 0x40, n == 2);
    return 1;
}

// Registry-backed switches -----------------------------------------------------------------------

int CData::GetItem115Setting(std::uint32_t* pValue) {
    if (!pValue) return 0;
    std::uint32_t v = 0;
    if (RegGetDword(kItemCutter, v) == 0) {
        *pValue = v;
        return 1;
    }
    // Without a registry value, bit 16 decides whether there is an answer at all and bit 32 what
    // it is. On a result of 0, *pValue is left unwritten.
    if (!TestModelCapsD(16)) return 0;
    *pValue = static_cast<std::uint32_t>(TestModelCapsD(32));
    return 1;
}

int CData::GetItem127Setting() {
    std::uint32_t v = 0;
    return RegGetDword(kItemSilent, v) == 0 ? static_cast<int>(v) : IsModelCapsA2000000();
}

// Reads the same registry item as GetItem127Setting; the two differ only in the capability they
// fall back on.
int CData::GetItem127OrCapsE1024() {
    std::uint32_t v = 0;
    return RegGetDword(kItemSilent, v) == 0 ? static_cast<int>(v) : TestModelCapsE(1024);
}

void CData::SetItem127(std::uint32_t n) { Registry().SetItemDword(kItemSilent, n, modeldata::RegView::Both); }

int CData::GetRegistryItem185() {
    std::uint32_t v = 0;
    // A missing item counts as switched on.
    if (RegGetDword(kItemPmSetting, v) != 0) return 1;
    return v != 0;
}

int CData::IsShowAllSources() {
    if (!TestModelCapsA(0x2)) return 0;
    std::vector<std::uint8_t> record;
    // The exact size also guarantees that the reads at 0x38 and 0x3C stay inside the record.
    if (Registry().GetItem(kItemHeadId, record) != 0 || record.size() != 112) return 0;
    return LoadU32(record.data() + 0x38) == 1 && LoadU32(record.data() + 0x3C) == 1;
}

// Index lookups ----------------------------------------------------------------------------------

std::uint16_t CData::FindMediaModeRecord(std::uint32_t mediaId, int modeCode) {
    if (!EnsureLoaded()) return 0;
    const std::uint16_t n = CCfgDat::Count(CfgTable::Quality);
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t id = 0;
        std::int32_t code = 0;
        if (!GetMediaIdAt(i, &id) || id != mediaId || !GetQualityModeId(i, &code) || code != modeCode) continue;
        // Until m_bMediaModeSynced is set, records with flag 0x80 are passed over, here and in
        // ValidateMediaModeCode alike.
        if (!m_bMediaModeSynced && HasMediaFlag(i, 0x80)) continue;
        return i;
    }
    return 0;
}

// Keeps the code if a usable record of the current media has it, otherwise gives the first code
// that media offers. With codes 5 and 7 on offer, 7 stays 7 and 9 becomes 5. A media without
// usable records returns the code unchanged.
int CData::ValidateMediaModeCode(int code) {
    if (!EnsureLoaded()) return code;
    const std::uint16_t n = CCfgDat::Count(CfgTable::Quality);
    int first = -1;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t id = 0;
        std::int32_t c = 0;
        if (!GetMediaIdAt(i, &id) || id != GetCurrentMediaId() || !GetQualityModeId(i, &c)) continue;
        if (!m_bMediaModeSynced && HasMediaFlag(i, 0x80)) continue;
        if (c == code) return code;
        if (first < 0) first = c;
    }
    return first < 0 ? code : first;
}

std::uint16_t CData::FindSourceIndexById(int id) {
    const int i = FindSourceById(id);
    return i < 0 ? 0 : static_cast<std::uint16_t>(i);
}

std::uint16_t CData::GetCurrentMediaTypeIndex() {
    // Model media types, then the custom media after them.
    if (!EnsureLoaded()) return 0;
    // Added in 32 bits so that the sum of two counts cannot wrap; the loop bound keeps the index
    // within 16 bits.
    const std::uint32_t n = std::uint32_t(CCfgDat::Count(CfgTable::Media)) + GetCustomMediaCount();
    for (std::uint32_t i = 0; i < n && i < 0xFFFF; ++i) {
        std::uint32_t id = 0;
        if (GetMediaNumber(static_cast<std::uint16_t>(i), &id) && id == GetCurrentMediaId()) return static_cast<std::uint16_t>(i);
    }
    return 0;
}

int CData::GetCurrentMediaTypeWord28() {
    std::int32_t v = 0;
    GetMediaTypeWord28(GetCurrentMediaTypeIndex(), &v);
    return v;
}

// Indexes 0 to 5 address the first set in order and 6 to 11 the second in table order: 6 reads
// slot 3 and 9 reads slot 1. SetColorAdjustValue must use the same table, or a value would not
// read back from where it was written.
int CData::GetColorAdjustValue(int i) const {
    static constexpr int kSecondSet[6] = {3, 4, 5, 1, 2, 6};
    if (i >= 0 && i <= 5) return GetColorAdjust(i + 1);
    if (i >= 6 && i <= 11) return GetColorAdjustB(kSecondSet[i - 6]);
    return 0;
}

void CData::SetColorAdjustValue(int i, std::int16_t v) {
    static constexpr int kSecondSet[6] = {3, 4, 5, 1, 2, 6};
    if (i >= 0 && i <= 5) SetColorAdjust(i + 1, v);
    else if (i >= 6 && i <= 11) SetColorAdjustB(kSecondSet[i - 6], v);
}

int CData::GetPaperMarginEntry(std::uint16_t paper, void* entry) {
    if (!entry || !EnsureLoaded() || paper >= CCfgDat::Count(CfgTable::Paper)) return 0;
    const std::uint16_t number = LoadU16(CCfgDat::Record(CfgTable::Paper, paper) + 0x30);
    return GetMarginSet(number, entry, 16);
}

int CData::GetSourceFeedFlags(std::uint16_t source) {
    std::uint32_t f = 0, g = 0;
    GetSourceCaps(source, &f);
    GetSourceCaps2(source, &g);
    std::uint32_t d = 0;
    // In these choices bit 0x400000 takes precedence over 0x40000. For g = 0x10, f = 0x440000
    // gives 2, f = 0x40000 gives 256 and f = 0 gives 1.
    if (g & 0x10) d = (f & 0x400000) ? 2 : (f & 0x40000) ? 256 : 1;
    if (f & 0x4000) {
        const bool n = (f & 0x40000) == 0;
        if (TestModelCapsD(512)) {
            if (g & 0x8) d |= n ? 4 : 8;
            if (f & 0x80000) d |= n ? 512 : 1024;
        } else {
            d |= n ? 4 : 8;
        }
    }
    if (g & 0x4) d |= (f & 0x400000) ? 128 : (f & 0x40000) ? 2048 : 64;
    if (g & 0x1) d |= (f & 0x40000) ? 32 : 16;
    if (g & 0x2) d |= 0x1000;
    if (g & 0x80) return static_cast<int>(d | ((f & 0x400000) ? 0x20000 : 0x10000));
    // A source with no matching bit is reported as 1, never as 0.
    return d ? static_cast<int>(d) : 1;
}

// Settings changes -------------------------------------------------------------------------------

void CData::CopyModeEntry(std::uint16_t index) {
    // The whole entry (it has the layout of the print-mode block); the operation-0 address points
    // 16 bytes into it, so a block copy from there would read past the entry.
    std::uint8_t entry[modeldata::kModeEntrySize];
    // An entry that cannot be read leaves the present settings as they are.
    if (GetModeEntry(index, entry, sizeof entry)) CopyPrintModeKeepingOptions(entry);
}

void CData::CopyPrintModeKeepingOptions(const void* block) {
    // Media-option bytes whose keep bit is set in capability word C stay.
    static constexpr int kKept[10] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10};
    int kept[11] = {};
    std::uint32_t keepMask = 0;
    GetModelFlags48(&keepMask);
    if (!EnsureLoaded()) keepMask = 0;
    // Read before the block is replaced, since the new block brings its own option bytes.
    for (int k = 0; k < 11; ++k) kept[k] = GetMediaOption(k);
    // The base method is named explicitly because CData::SetPrintModeBlock calls this method and
    // would recurse.
    CDevMode::SetPrintModeBlock(block);
    // Bit numbers and option numbers part after 6: bit 7 protects option 8, and option 7 is always
    // taken from the new block.
    for (int bit = 0; bit < 10; ++bit)
        if (keepMask & (1u << bit)) SetMediaOption(kKept[bit], kept[kKept[bit]]);
}

int CData::ComputeFitScale() {
    if (!TestBits(Bits::PaperFlags888, 0x2)) return 0;
    const std::int32_t* extent = GetArea(808);
    const std::int32_t* r = GetArea(816);
    const std::int32_t* q = GetArea(832);
    const std::int32_t* a = GetArea(848);
    const std::int64_t rx = GetResolutionX(), ry = GetResolutionY();
    // An outside zero (resolution or printable size) gives 100 %, never a division by it.
    if (rx == 0 || ry == 0 || a[0] <= 0 || a[1] <= 0) {
        SetScalePercent(100);
        return 1;
    }
    // Multiplied before the division to keep precision: 4800 dots at resolution 600 become 2880.
    const std::int64_t gx = (std::int64_t(extent[0]) + q[0] + q[2] - r[2] - r[0]) * 360 / rx;
    // Adding half the divisor rounds to the nearest percent: 2000 against 3000 gives 201500 / 3000
    // = 67.
    const std::int64_t sx = (gx * 100 + a[1] / 2) / a[1];
    const std::int64_t gy = (std::int64_t(extent[1]) + q[1] + q[3] - r[3] - r[1]) * 360 / ry;
    const std::int64_t sy = (gy * 100 + a[0] / 2) / a[0];
    // The smaller percentage is taken so that both directions fit, then limited to what the 16-bit
    // field can hold.
    const std::int64_t s = sx < sy ? sx : sy;
    SetScalePercent(static_cast<std::uint16_t>(s < 0 ? 0 : s > 0xFFFF ? 0xFFFF : s));
    return 1;
}

void CData::ResetWatermarkDefaults() {
    SetWatermarkIndexField(0);
    SetWatermarkWord906(0);
    Priv().dwWatermarkFlags = 0;  // watermark state 0: off, no kind bit
    SetWatermark932(50);
    std::memset(Priv().abWatermark912, 0, sizeof Priv().abWatermark912);
    SetWatermark934(20);
    SetWatermark936(0);
    SetWatermark928(0);
    Text module, letters;
    // The colour is already 0 at this point, so a missing module, string or letter leaves it at 0.
    if (!Flnx().GetUIResModule(module) || !Host().LoadResourceString(module, modeldata::kWatStringColours, letters)) return;
    if (letters.size() > 260) letters.resize(260);
    const std::size_t i = GetWatermarkIndex();
    if (i >= letters.size()) return;
    std::uint8_t b[3] = {0, 0, 0};
    switch (letters[i]) {
    case u'A': b[0] = 255; b[1] = 255; break;
    case u'L': b[1] = 255; break;
    case u'B': b[0] = 255; break;
    case u'F': b[0] = 255; b[2] = 255; break;
    case u'R': b[2] = 255; break;
    case u'Y': b[1] = 255; b[2] = 255; break;
    default: break;
    }
    // b[0] becomes the lowest byte: letter B gives 0x0000FF, L gives 0x00FF00 and R gives
    // 0xFF0000.
    SetWatermark928(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16));
}

// Binding margin units, state flags, colour word, areas ------------------------------------------

std::int16_t CData::ConvertBindingMarginToInch(std::int16_t m) {
    SetBits(Bits::BindingFlags, 0x10, 0);
    // Adding half of 254 rounds a margin to the nearest unit: 254 becomes 100. Small values are
    // lost, since 1 becomes 0 and does not come back when converted again.
    const auto n = static_cast<std::int16_t>((m * 100 + 127) / 254);
    SetBindingMargin(static_cast<std::uint16_t>(n));
    return n;
}

std::int16_t CData::ConvertBindingMarginToMetric(std::int16_t m) {
    SetBits(Bits::BindingFlags, 0x10, 1);
    // The reverse ratio, rounded the same way: 100 becomes 254. Flag 0x10 is set here and cleared
    // by the other conversion, so it tells which unit the stored margin is in.
    const auto n = static_cast<std::int16_t>((m * 254 + 50) / 100);
    SetBindingMargin(static_cast<std::uint16_t>(n));
    return n;
}

void CData::SetStateFlag468Bit256Inverse(int on) {
    const bool bit = TestBits(Bits::State468, 0x100) != 0;
    // The bit holds the opposite of on, so these are the cases where it must change. Bits 0x20 and
    // 0x40 are cleared on such a change only; repeating the present state leaves them.
    if ((on == 0 && !bit) || (on != 0 && bit)) {
        SetBits(Bits::State468, 0x100, on == 0);
        SetBits(Bits::State468, 0x20 | 0x40, 0);
    }
}

std::uint16_t CData::GetColorProcessWord() const {
    std::uint16_t w = GetColorMode() != 0 ? 6 : 3;
    if (GetColorMode() == 1 &&
        ((GetColorManagement() == 0 && GetColorControlMode() == 0) || GetColorManagement() == 2))
        w |= 0x100;
    // Comes last so that ICM method 2 removes 0x100 whatever the colour settings added.
    if (GetIcmMethod() == 2) w &= ~0x100;
    return w;
}

void CData::GetPageArea(std::int32_t size[2], std::int32_t rect[4], int which) const {
    std::memcpy(size, GetArea(which ? 808 : 848), 8);
    std::memcpy(rect, GetArea(which ? 816 : 856), 16);
}

void CData::GetAreaPair16(std::uint16_t pair[2], int which) const {
    if (which) {
        pair[0] = static_cast<std::uint16_t>(GetResolutionX());
        pair[1] = static_cast<std::uint16_t>(GetResolutionY());
    } else {
        const std::int32_t* p = GetArea(800);
        pair[0] = static_cast<std::uint16_t>(p[0]);
        pair[1] = static_cast<std::uint16_t>(p[1]);
    }
}

std::uint16_t CData::CountPapersForMask(std::uint32_t mask, int includeUser) {
    std::uint16_t n = 0;
    for (std::uint16_t i = 0; i < PaperCount(); ++i)
        if (IsPaperUsable(i, mask)) ++n;
    // Exactly 1 includes the user papers; another nonzero value does not.
    if (includeUser == 1) {
        std::uint32_t users = 0;
        GetUserPaperCount(&users);
        for (std::uint32_t i = 0; i < users && i < 0xFFFF; ++i)
            if (TestUserPaperAvailability(static_cast<std::uint16_t>(i), mask)) ++n;
    }
    return n;
}

}  // namespace kv::driverui
