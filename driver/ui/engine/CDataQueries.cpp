// Small queries of the printed paper, the media list and the mode entries, and the masks of the
// settings API built on the source chain and the selection checks: layout steps, source options
// and roll modes.
#include <algorithm>
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
// The two source capability bits that FindCompatibleSources tests one by one, here as a single
// mask for GetModeBits.
constexpr std::uint32_t kRollCaps = 0x400000 | 0x40000;
}  // namespace

// The printed paper -------------------------------------------------------------------------------

bool CData::PrintedPaperSize(std::int64_t& w, std::int64_t& l) {
    // Starts at zero, so a lookup that writes nothing makes the method return false.
    std::int32_t size[2] = {};
    GetPaperSize(GetPaperCodeField(), size, 1);
    w = size[0];
    l = size[1];
    return w > 0 && l > 0;
}

int CData::IsPaperRatioBelowTwo() {
    std::int64_t w = 0, l = 0;
    if (!PrintedPaperSize(w, l)) return 0;
    // Puts the short side in w, so orientation doesn't matter. Both comparisons are strict: 210 x
    // 297 gives 1 (297 < 420), while a square or exactly 100 x 200 gives 0.
    if (w > l) std::swap(w, l);
    return w < l && l < 2 * w ? 1 : 0;
}

int CData::IsPaperLongerThanWide() {
    std::int64_t w = 0, l = 0;
    if (!PrintedPaperSize(w, l)) return 0;
    // Orientation 2 turns the comparison round: 210 wide and 297 long gives 1 there and 0 in any
    // other orientation. A square gives 0 in both.
    return GetOrientation() == 2 ? (w < l ? 1 : 0) : (l < w ? 1 : 0);
}

// Media list and mode entries ---------------------------------------------------------------------

int CData::IsMediaListId(std::uint32_t id) {
    const std::uint16_t n = AllMediaCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t v = 0;
        if (GetMediaNumber(i, &v) && v == id) return 1;
    }
    return 0;
}

int CData::MediaListAllowsSource(std::uint16_t entry, int sourceId) {
    return TestMediaAvailability(entry, GetSourceSelectionBitById(sourceId)) ? 1 : 0;
}

// The listed entry is tested first, so 50 hides a 51 that would apply too. The second test uses
// the current media, not entry; 0 means both allow the source.
int CData::CheckMediaSource(std::uint16_t entry, int sourceId) {
    if (!MediaListAllowsSource(entry, sourceId)) return 50;
    if (!MediaAllowsSource(GetCurrentMediaIndex(), sourceId)) return 51;
    return 0;
}

int CData::GetModeKindBit(std::uint32_t mediaId) {
    const int n = ModeEntryCount();
    for (int e = 0; e < n; ++e) {
        std::uint32_t media = 0;
        if (!GetModeEntryMediaId(static_cast<std::uint16_t>(e), &media) || media != mediaId) continue;
        std::int32_t kind = -1;
        GetModeEntryKind(static_cast<std::uint16_t>(e), &kind);
        // The first entry of the media decides, even if its kind is out of range or can't be read,
        // which gives 0. Kind 2 gives 1 << 2 = 4.
        return kind >= 0 && kind <= 3 ? 1 << kind : 0;
    }
    return 0;
}

// Swaps codes in pairs, so applying it twice gives the first code back. The model bit chooses the
// partner of 0: with it 0 and 10 swap and 12 stays, without it 0 and 12 swap and 10 stays. The
// pairs 1/41 and 33/34 swap only with the bit; codes not listed are returned as they are.
int CData::MapAlternateCode(int code) {
    const bool test = TestModelCapsD(0x200) != 0;
    switch (code) {
    case 0: return test ? 10 : 12;
    case 1: return test ? 41 : code;
    case 2: return 4;
    case 4: return 2;
    case 10: return test ? 0 : code;
    case 12: return test ? code : 0;
    case 33: return test ? 34 : code;
    case 34: return test ? 33 : code;
    case 41: return test ? 1 : code;
    case 35: return 37;
    case 37: return 35;
    case 36: return 38;
    case 38: return 36;
    case 42: return 43;
    case 43: return 42;
    case 46: return 47;
    case 47: return 46;
    case 48: return 49;
    case 49: return 48;
    case 50: return 51;
    case 51: return 50;
    default: return code;
    }
}

// The first mode entry of a media and colour; -1 none.
int CData::FindModeEntryForMediaColor(std::uint32_t mediaId, int colour) {
    const int n = ModeEntryCount();
    for (int e = 0; e < n; ++e) {
        const auto i = static_cast<std::uint16_t>(e);
        std::uint32_t media = 0;
        std::int32_t c = -1;
        if (GetModeEntryMediaId(i, &media) && media == mediaId && GetModeEntryColorMode(i, &c) && c == colour) return e;
    }
    return -1;
}

void CData::GetModeEntryAdjustDefaults(int entry, std::int32_t defaults[6]) {
    // Zeroing first gives the callers a full set even for entry -1, the "none" of
    // FindModeEntryForMediaColor.
    for (int k = 0; k < 6; ++k) defaults[k] = 0;
    if (entry < 0) return;
    const auto i = static_cast<std::uint16_t>(entry);
    GetModeDefaultAdjust1(i, &defaults[0]);
    GetModeDefaultAdjust2(i, &defaults[1]);
    GetModeDefaultAdjust3(i, &defaults[2]);
    GetModeDefaultAdjust4(i, &defaults[3]);
    GetModeDefaultAdjust5(i, &defaults[4]);
    GetModeDefaultAdjust6(i, &defaults[5]);
}

int CData::ColorAdjustMatchesDefaults(const DriverDevMode& d) {
    if (d.wColorManagement != 0) return 0;
    // Colour mode 0 compares only the first two values; differences in the other four are ignored
    // there.
    const int entries = d.wColorMode == 0 ? 2 : 6;
    std::int32_t defaults[6];
    // No entry for the media and colour: the values must be 0.
    GetModeEntryAdjustDefaults(FindModeEntryForMediaColor(d.dwMediaId, d.wColorMode), defaults);
    for (int k = 0; k < entries; ++k)
        if (d.sColorAdjust[k] != defaults[k]) return 0;
    return 1;
}

int CData::IsColorAdjustDefault() { return ColorAdjustMatchesDefaults(*GetDevModeBlock()); }

int CData::IsFavoriteColorAdjustDefault(int favorite) {
    DriverDevMode f;
    // The sign is tested before the cast, which would turn -1 into 65535.
    if (favorite < 0 || !GetFavoriteDevMode(static_cast<std::uint16_t>(favorite), &f, sizeof f)) return 0;
    return ColorAdjustMatchesDefaults(f);
}

// The return value is 0 only if the favourite can't be read. *result has a meaning only when
// *valid is 1; in the cases the test below sorts out, both stay 0 and the call still returns 1.
int CData::IsColorBalanceDefault(int* result, int* valid, int source, int favorite) {
    if (result) *result = 0;
    if (valid) *valid = 0;
    // Declared at this level because d may point to it until the end of the method.
    DriverDevMode f;
    const DriverDevMode* d = GetDevModeBlock();
    if (source == 1) {
        if (favorite < 0 || !GetFavoriteDevMode(static_cast<std::uint16_t>(favorite), &f, sizeof f)) return 0;
        d = &f;
    }
    if (d->wColorMode != 1 || d->wColorManagement != 0 || d->wColorBalanceExtra != 0) return 1;
    std::int32_t defaults[6];
    GetModeEntryAdjustDefaults(FindModeEntryForMediaColor(d->dwMediaId, d->wColorMode), defaults);
    // Only the sum of the last three values is compared: 5, -5, 0 counts as equal to defaults of
    // 0, 0, 0.
    const int sum = d->sColorAdjust[3] + d->sColorAdjust[4] + d->sColorAdjust[5];
    if (result) *result = sum == defaults[3] + defaults[4] + defaults[5] ? 1 : 0;
    if (valid) *valid = 1;
    return 1;
}

int CData::FindCompatibleSources(int* sheet, int* roll, int* other, std::uint16_t source) {
    if (sheet) *sheet = -1;
    if (roll) *roll = -1;
    if (other) *other = -1;
    if (!EnsureLoaded()) return 0;
    for (std::uint16_t i = 0; i < SourceCount(); ++i) {
        if (!AreSourcesCompatible(source, i)) continue;
        // A source with both bits goes to roll, since 0x400000 is tested first. Later matches
        // overwrite earlier ones, so each slot ends with its highest compatible index, or -1. With
        // a null slot the source is dropped and not moved to another slot.
        int* slot = TestSourceCaps(i, 0x400000) ? roll : TestSourceCaps(i, 0x40000) ? other : sheet;
        if (slot) *slot = i;
    }
    return 1;
}

void CData::SetPrintableAreaFlag(int on) {
    SetBits(Bits::State456, 256, on);
    UpdatePageLayoutAndScale();
}

void CData::UpdateAutoFlag512() {
    // Cleared up front, so every early return below leaves the bit off; it comes back only when
    // all tests pass.
    SetBits(Bits::State456, 512, 0);
    if (!TestModelCapsD(2) || GetColorManagement() != 0 || GetColorMode() != 1) return;
    if (HasMediaFlag(GetCurrentMediaIndex(), 512)) return;
    if (IsPosterLayout() && (Priv().dwLayoutFlags880 & (2 | 8))) return;
    if (IsWatermarkOn() || TestBits(Bits::State468, 1) || TestBits(Bits::State460, 128)) return;
    // Mode 3 rules the bit out even where it is the default mode.
    if (GetColorControlMode() == 3 || GetColorControlMode() != GetDefaultColorMode()) return;
    int fixed = 0;
    if (GetEffectiveGamma() != GetDefaultGamma(&fixed, 0, -1)) return;
    // Here the values must be plain 0; the defaults of the mode entry, which
    // ColorAdjustMatchesDefaults uses, play no part.
    for (std::int16_t a : Priv().sColorAdjust)
        if (a != 0) return;
    SetBits(Bits::State456, 512, 1);
}

// Masks of the settings API -----------------------------------------------------------------------

std::uint32_t CData::GetLayoutStepMaskNow() {
    if (IsLayoutResetNeeded() || IsDuplexOn()) return 0;
    std::uint32_t mask = 0;
    // The masks nest: each further step down to -3 adds one bit to the previous mask. Bit 8 is
    // added independently, so layout -2 on 210 x 297 paper gives 3 | 8 = 11.
    switch (GetMaxPosterLayout()) {
    case -3: mask = 7; break;
    case -2: mask = 3; break;
    case -1: mask = 1; break;
    default: break;
    }
    if (IsPaperRatioBelowTwo()) mask |= 8;
    return mask;
}

std::uint32_t CData::GetSourceOptionMaskNow() {
    const int s = GetSourceIndex();
    // The range is tested before the cast to 16 bits, which would make a negative index look like
    // a large valid one.
    if (s < 0 || s >= SourceCount()) return 0;
    const auto source = static_cast<std::uint16_t>(s);
    const std::uint16_t media = GetCurrentMediaTypeIndex();
    if (!TestSourceCaps(source, 0x4000) || TestSourceCaps(source, 0x2000000) || TestMediaFlags08(media, 0x4)) return 0;
    std::uint32_t option = 0;
    if (!GetSourceRollOption(source, &option)) return 0;
    // Such media lose options 1 and 8 and keep the rest: 0xF becomes 0x6.
    if (TestMediaFlags08(media, 0x2000000)) option &= ~(0x1u | 0x8u);
    return option;
}

// Only bit 2 is decided here; the others pass through from GetRollKindMaskAll. The bit is removed
// when the source index is out of range or any of the tests below sets drop.
std::uint32_t CData::GetModeBits() {
    std::uint32_t bits = GetRollKindMaskAll();
    const int s = GetSourceIndex();
    if (s < 0 || s >= SourceCount()) return bits & ~2u;
    int roll = -1;
    // Stops at the first compatible source with a capability in kRollCaps, unlike
    // FindCompatibleSources, which keeps the last.
    for (std::uint16_t j = 0; j < SourceCount() && roll < 0; ++j)
        if (AreSourcesCompatible(static_cast<std::uint16_t>(s), j) && TestSourceCaps(j, kRollCaps)) roll = j;
    bool drop = roll < 0;
    if (!drop && HasDuplexFeature() && GetDuplexKind() == 3 && GetDuplexOption() == 1) drop = true;
    if (!drop && GetColorMode() == 0 && TestMediaFlags08(GetCurrentMediaTypeIndex(), 0x10000)) drop = true;
    if (!drop) {
        std::uint16_t selection[11] = {};
        selection[0] = 0x40;
        // The cast is sound because drop is still false, so roll holds a real index and not -1.
        selection[10] = static_cast<std::uint16_t>(roll);
        // Any one of these five bits (0x73 together) drops the option; other bits in the result,
        // such as 0x4 or 0x8, don't.
        if (CheckSelection(selection) & (0x1 | 0x2 | 0x10 | 0x20 | 0x40)) drop = true;
    }
    return drop ? bits & ~2u : bits;
}

}  // namespace kv::driverui

// Margin-entry numbers by trim mode ---------------------------------------------------------------

namespace kv::driverui {

int CData::GetMarginEntryNumber(int trim, std::uint16_t paper, std::int32_t* entry) {
    if (!entry) return 0;
    switch (trim) {
    case 1: return GetPaperValue22(paper, entry);
    case 2: return GetPaperValue24(paper, entry);
    case 3: return GetPaperValue26(paper, entry);
    case 4: return GetPaperValue28(paper, entry);
    default: return GetPaperExtTrimIndex(paper, entry);
    }
}

// Hands entry on without a null test, unlike GetMarginEntryNumber; GetMarginEntryIndex tests it
// before it calls either.
int CData::GetUserMarginEntryNumber(int trim, std::uint16_t user, std::int32_t* entry) {
    switch (trim) {
    case 1: return GetUserPaperValue22(user, entry);
    case 2: return GetUserPaperValue24(user, entry);
    case 3: return GetUserPaperValue26(user, entry);
    case 4: return GetUserPaperValue28(user, entry);
    default: return GetUserPaperExtTrimIndex(user, entry);
    }
}

// modelPaper decides how paper is read: as an index for the model's papers or, when 0, for the
// user papers.
int CData::GetMarginEntryIndex(std::int32_t* entry, std::uint16_t paper, int modelPaper) {
    if (!entry) return 0;
    // Without this capability the trim mode is ignored and 0 sends both helpers to their default
    // case.
    const int trim = TestModelCapsA(0x8000) ? GetTrimMode() : 0;
    return modelPaper ? GetMarginEntryNumber(trim, paper, entry) : GetUserMarginEntryNumber(trim, paper, entry);
}

}  // namespace kv::driverui
