// Margins of the printed paper by trim mode, the layout offsets, the feed adjustment and the
// printable origin of the page geometry, the roll flag 512, and the small lookups of media
// records, mode-entry groups, source size limits and the optional duplex unit of item 265.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {

// CheckOption265 reads this item and, when the read fails, writes a default from the model's
// capabilities.
constexpr std::uint16_t kItemDuplexUnit = 265;

// 1/360 inch to device pixels, half the divisor added; divisions truncate.
std::int64_t ToPixels(std::int64_t v, std::int64_t resolution) { return (v * resolution + 180) / 360; }

bool IsOneOf(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

// Printed-paper margins -----------------------------------------------------------------------------

int CData::MarginPaperIndex() {
    // The result is -1 only when no model data is loaded or it lists no paper. Otherwise a paper
    // the current source does not offer falls back to the custom-size paper (code 256), then to
    // the last row, so callers can cast any result of 0 or more.
    if (!EnsureLoaded() || PaperCount() == 0) return -1;
    std::uint16_t i = 0;
    if (FindPaperForCurrentSource(2, GetPaperCodeField(), &i)) return i;
    const int custom = FindModelPaperByCode(256);
    return custom >= 0 ? custom : PaperCount() - 1;
}

// Margins are in 1/360 inch. They are zeroed before any look-up, so callers that ignore the return
// value work with zero margins after a failure.
int CData::GetMarginsForTrimMode(std::int32_t margins[4], int trim) {
    if (!margins) return 0;
    std::fill(margins, margins + 4, 0);
    const int p = MarginPaperIndex();
    if (p < 0) return 0;
    const auto paper = static_cast<std::uint16_t>(p);
    // 16448 is 0x4000 + 0x40, the expansion layout with roll option 1. Without capability D 512
    // its margins come straight from the paper's own entry, and the trim mode has no influence.
    if (!TestModelCapsD(512) && GetLayoutFlags() == 16448) return GetPaperMarginEntry(paper, margins);
    std::int32_t number = -1;
    // A trim of -1 asks for the paper's own trim index instead of a given mode. If the look-up
    // sets nothing, number stays -1 and is rejected below.
    if (trim == -1) GetPaperTrimIndex1(paper, &number);
    else GetMarginEntryNumber(trim, paper, &number);
    // Read into a local copy first, so a failed read cannot leave partial values in the caller's
    // array.
    std::int32_t entry[4] = {};
    if (number < 0 || !GetMarginSet(static_cast<std::uint16_t>(number), entry, sizeof entry)) return 0;
    std::copy(entry, entry + 4, margins);
    return 1;
}

// Converts the array in place: at 600 dpi a margin of 60 gives (60 * 600 + 180) / 360 = 100
// pixels. After a failed look-up the zeros stay zeros, and the return value still reports the
// failure.
int CData::GetMarginsForTrimModeInPixels(std::int32_t margins[4], int trim) {
    const int r = GetMarginsForTrimMode(margins, trim);
    if (!margins) return r;
    for (int k = 0; k < 4; ++k) margins[k] = static_cast<std::int32_t>(ToPixels(margins[k], GetResolutionX()));
    return r;
}

// The stored trim mode counts only for a source that passes the roll capability test on a model
// with capability B 0x8000; any other combination uses mode 0. The index range is checked before
// the cast, because a negative index would wrap to a large one.
int CData::GetCurrentMarginEntry(std::int32_t margins[4]) {
    const int s = GetSourceIndex();
    const bool roll = EnsureLoaded() && s >= 0 && s < SourceCount() &&
                      TestSourceCaps(static_cast<std::uint16_t>(s), 0x400000 | 0x40000);
    return GetMarginsForTrimMode(margins, roll && TestModelCapsB(0x8000) ? GetTrimMode() : 0);
}

// Unlike GetMarginsForTrimMode this ignores the trim mode and has no fallback paper: a code found
// neither among the source's model papers nor its user papers gives zero margins and 0.
int CData::GetPaperMargins(std::int32_t margins[4]) {
    if (!margins) return 0;
    std::fill(margins, margins + 4, 0);
    if (!EnsureLoaded()) return 0;
    const int code = GetPaperCodeField();
    std::uint16_t i = 0;
    std::int32_t number = -1;
    // The last argument tells the look-up which list the index belongs to: 1 for model papers, 0
    // for user papers.
    if (FindPaperForCurrentSource(2, code, &i)) GetMarginEntryIndex(&number, i, 1);
    else if (FindUserPaperForCurrentSource(2, code, &i)) GetMarginEntryIndex(&number, i, 0);
    std::int32_t entry[4] = {};
    if (number < 0 || !GetMarginSet(static_cast<std::uint16_t>(number), entry, sizeof entry)) return 0;
    std::copy(entry, entry + 4, margins);
    return 1;
}

// Each offset is the sum of two opposite margins in pixels, or 0 for layout words not listed. A
// failed margin look-up also gives 0 offsets, yet the result is 1.
int CData::GetLayoutMarginOffsets(std::int32_t pair[2]) {
    if (!pair) return 0;
    pair[0] = pair[1] = 0;
    std::int32_t m[4] = {};
    GetMarginsForTrimMode(m, GetTrimMode());
    const int L = GetLayoutFlags();
    const bool d512 = TestModelCapsD(512) != 0;
    const std::int64_t rx = GetResolutionX(), ry = GetResolutionY();
    if (IsOneOf(L, {64, 65, 72, 640, 896, 897, 1664, 1920, 1921, 2688, 2944, 2945, 16448}) ||
        (d512 && IsOneOf(L, {4736, 4992, 4993, 17280, 18304, 19328, 21376})))
        pair[0] = static_cast<std::int32_t>(ToPixels(std::int64_t(m[0]) + m[2], rx));
    // With capability D 512, words 2944, 2945, 4992 and 4993 also take the real margin sum along
    // the length; without it, 2944 gets a fixed negative offset.
    if (d512) {
        if (IsOneOf(L, {64, 65, 72, 896, 897, 1920, 1921, 2944, 2945, 4992, 4993}))
            pair[1] = static_cast<std::int32_t>(ToPixels(std::int64_t(m[1]) + m[3], ry));
    } else if (IsOneOf(L, {64, 65, 72, 896, 897, 1920, 1921, 16448})) {
        pair[1] = static_cast<std::int32_t>(ToPixels(std::int64_t(m[1]) + m[3], ry));
    } else if (L == 2944 || L == 19328) {
        // The sign is applied after rounding, so the size matches the positive conversion: at 600
        // dpi 142 gives 237, hence -237, whereas converting -142 directly would give -236.
        pair[1] = static_cast<std::int32_t>(-ToPixels(142, ry));
    }
    return 1;
}

// Only the six roll layout words tested below produce an adjustment; other words, and models with
// capability D 512, return a pair of zeros with 1.
int CData::GetFeedAdjustment(std::int32_t pair[2]) {
    if (!pair) return 0;
    pair[0] = pair[1] = 0;
    if (!EnsureLoaded() || TestModelCapsD(512)) return 1;
    std::int32_t offset[2] = {};
    GetLayoutMarginOffsets(offset);
    const DriverDevMode& d = *GetDevModeBlock();
    // Flag 512 selects which element of szArea808 is used, so UpdateRollFlag512 has to run after a
    // paper or length change and before this. The offset of the same axis is taken off.
    const std::int64_t e = TestBits(Bits::State460, 512) ? std::int64_t(d.szArea808[0]) - offset[0]
                                                          : std::int64_t(d.szArea808[1]) - offset[1];
    std::int64_t v[2] = {0, 0};
    const int L = GetLayoutFlags();
    if (IsOneOf(L, {1152, 1408, 1664, 1920})) {
        v[1] = e;
    } else if (L == 2688 || L == 2944) {
        std::int32_t m[4] = {};
        GetMarginsForTrimModeInPixels(m, GetTrimMode());
        // For 2688 the amount is only divided: the two parts add up to e. For 2944 offset[1] is
        // added back, which undoes the subtraction above when flag 512 is clear and leaves
        // szArea808[1] - m[3].
        if (L == 2688) {
            v[0] = m[0];
            v[1] = e - m[0];
        } else {
            v[0] = m[1];
            v[1] = e + offset[1] - m[3];
        }
    }
    // Print resolution to page resolution; a resolution of 0 leaves the value unscaled.
    const std::int64_t res[2] = {GetResolutionX(), GetResolutionY()};
    for (int i = 0; i < 2; ++i) {
        // Half the divisor is added before dividing: 101 dots at 600 with a page resolution of 300
        // become (30300 + 300) / 600 = 51.
        if (v[i] != 0 && res[i] > 0) v[i] = (v[i] * d.ptArea800[i] + res[i] / 2) / res[i];
        pair[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(v[i], INT32_MIN, INT32_MAX));
    }
    return 1;
}

// Roll sources have their origin computed; other sources take it from the stored rectangle
// rcArea856.
int CData::GetPrintableOrigin(std::int32_t origin[2]) {
    if (!origin) return 0;
    const int s = GetSourceIndex();
    const bool roll = EnsureLoaded() && s >= 0 && s < SourceCount() &&
                      TestSourceCaps(static_cast<std::uint16_t>(s), 0x400000 | 0x40000);
    if (roll) return ComputeRollPrintableOrigin(origin);
    const DriverDevMode& d = *GetDevModeBlock();
    const bool portrait = GetOrientation() == 1;
    // Outside portrait the elements move on by one: the second gives x and the third gives y. The
    // roll computation turns the page the same way, using the top margin for x and the right
    // margin for y.
    origin[0] = portrait ? d.rcArea856[0] : d.rcArea856[1];
    origin[1] = portrait ? d.rcArea856[1] : d.rcArea856[2];
    return 1;
}

// Centres the paper with its margins on the area szArea848, moves in to the printable corner,
// turns the result for the orientation, and returns it negated. Failure leaves 0, 0.
int CData::ComputeRollPrintableOrigin(std::int32_t origin[2]) {
    if (!origin) return 0;
    origin[0] = origin[1] = 0;
    const std::int64_t rx = GetResolutionX(), ry = GetResolutionY();
    if (rx <= 0 || ry <= 0 || !EnsureLoaded()) return 0;
    const DriverDevMode& d = *GetDevModeBlock();
    const std::int64_t cx = d.szArea848[0], cy = d.szArea848[1];
    std::int32_t P[2] = {};
    GetPaperExtent(GetPaperCodeField(), P);
    std::int32_t m[4] = {};
    GetCurrentMarginEntry(m);
    const int s = GetSourceIndex();
    const bool c40000 = s >= 0 && s < SourceCount() && TestSourceCaps(static_cast<std::uint16_t>(s), 0x40000);
    const bool joined = c40000 && TestBits(Bits::State468, 256);
    const bool bit472 = TestBits(Bits::State472, 2) != 0;
    // A joined page counts without its top and bottom margins, so only the bare paper length is
    // centred.
    const std::int64_t H = joined ? P[1] : std::int64_t(m[3]) + m[1] + P[1];
    std::int64_t M0 = ToPixels(m[0], rx), M2 = ToPixels(m[2], rx);
    std::int64_t M1 = ToPixels(m[1], ry), M3 = ToPixels(m[3], ry);
    // Here the side margins stand in for the lengthwise ones, so the distance added to C below is
    // the left margin.
    if (joined && bit472) {
        M3 = M2;
        M1 = M0;
    }
    (void)M3;
    // Example: 5100 dots wide, paper 2880 with margins of 60 on both sides at 600 dpi. The outer
    // width is 5000, so B is 50; portrait adds the margin of 100, and the origin becomes -150.
    std::int64_t B = (cx - ToPixels(std::int64_t(m[0]) + m[2] + P[0], rx)) / 2;
    std::int64_t C = (cy - ToPixels(H, ry)) / 2;
    const bool addTop = !(joined && !bit472);
    if (addTop) C += M1;
    if (GetOrientation() == 1) {
        B += M0;
    } else {
        // B is saved first, since it is overwritten before C needs its old value.
        const std::int64_t b = B;
        B = C;
        C = b + M2;
    }
    // Rotation by 180 degrees: each distance is measured from the opposite edge, as the total less
    // the old distance less the paper size. In landscape the area and paper sides are swapped to
    // match the turned B and C.
    if (TestBits(Bits::State456, 256)) {
        const std::int64_t pw = ToPixels(P[0], rx), pl = ToPixels(P[1], ry);
        if (GetOrientation() == 1) {
            B = cx - B - pw;
            C = cy - C - pl;
        } else {
            B = cy - B - pl;
            C = cx - C - pw;
        }
    }
    origin[0] = static_cast<std::int32_t>(std::clamp<std::int64_t>(-B, INT32_MIN, INT32_MAX));
    origin[1] = static_cast<std::int32_t>(std::clamp<std::int64_t>(-C, INT32_MIN, INT32_MAX));
    return 1;
}

// Both sides, less their margins, are converted from 1/360 inch to 0.1 mm (2880 becomes 2032), so
// nLength must be in 0.1 mm too. The flag is cleared again whenever one of the three conditions
// fails.
void CData::UpdateRollFlag512(std::int32_t nLength) {
    std::int32_t extent[2] = {};
    std::int32_t m[4] = {};
    GetPaperExtent(GetPaperCodeField(), extent);
    GetPaperMargins(m);
    const std::int64_t W = ((std::int64_t(extent[0]) - m[0] - m[2]) * 254 + 180) / 360;
    const std::int64_t L = ((std::int64_t(extent[1]) - m[3] - m[1]) * 254 + 180) / 360;
    SetBits(Bits::State460, 512, W < L && TestBits(Bits::State468, 4) && nLength >= L);
}

// Printed-paper and source tests ----------------------------------------------------------------

int CData::TestPrintedPaperFlags(std::uint32_t mask) {
    if (!EnsureLoaded()) return 0;
    const int code = GetPaperCodeField();
    std::uint16_t i = 0;
    // The first list that knows the code decides: a model paper without the capability gives 0,
    // and the user papers are not asked.
    if (FindPaperForCurrentSource(0, code, &i)) return HasPaperCapability(i, mask) ? 1 : 0;
    if (FindUserPaperForCurrentSource(0, code, &i)) return TestUserPaperFlags14(i, mask) ? 1 : 0;
    return 0;
}

// The result is 0 only for a null pointer. Every other failure returns 1 with a size of 0 x 0, so
// callers must test the size itself.
int CData::GetSourceSizeLimits(int bMax, std::int32_t size[2]) {
    if (!size) return 0;
    size[0] = size[1] = 0;
    if (!EnsureLoaded()) return 1;
    const int paper = FindModelPaperByCode(GetPaperSize());
    const bool known = paper >= 0 || FindUserPaperByCode(GetPaperSize(), nullptr);
    // A paper in neither list is measured as the custom-size paper, by its largest size.
    if (!known && FindModelPaperByCode(256) < 0) return 1;
    const int source = FindSourceById(GetDefaultSource());
    if (source < 0) return 1;
    const auto s = static_cast<std::uint16_t>(source);
    if (!known || bMax) GetSourceMaxSize(s, size, 2 * sizeof(std::int32_t));
    else GetSourceMinSize(s, size, 2 * sizeof(std::int32_t));
    return 1;
}

int CData::IsDuplexUnitUsable(int kind) {
    if (!EnsureLoaded() || !HasDuplexFeature() || GetDuplexUnitInfo() != 1) return 0;
    const int source = GetSourceIndex();
    const int paper = GetPaperIndex();
    if (source < 0 || source >= SourceCount()) return 0;
    // Kind 0 accepts any of the kinds 1 to 3, another value only itself. Source and paper must
    // both allow the same kind; a paper index outside the model's list skips the paper test,
    // leaving the decision to the source.
    for (int k = kind ? kind : 1; k <= (kind ? kind : 3); ++k) {
        if (!SourceAllowsDuplexKind(static_cast<std::uint16_t>(source), k)) continue;
        if (paper >= 0 && paper < PaperCount() && !PaperAllowsDuplexKind(static_cast<std::uint16_t>(paper), k)) continue;
        return 1;
    }
    return 0;
}

int CData::CheckOption265(int bForce) {
    if (!EnsureLoaded() || !HasDuplexFeature()) return 0;
    // On these models the device id decides alone: neither the stored item nor bForce is looked
    // at, and any answer other than 1 counts as present.
    if (TestModelCapsE(0x80000)) return IsDuplexUnitAbsentByDeviceId() != 1 ? 1 : 0;
    std::uint32_t v = 0;
    // A failed read stores the model's default (capability E 32), so later calls find a value.
    // This happens even when bForce is 1, which changes only the result.
    if (Registry().GetItemDword(kItemDuplexUnit, v) != 0) {
        v = TestModelCapsE(32) ? 1 : 0;
        Registry().SetItemDword(kItemDuplexUnit, v);
    }
    return bForce == 1 || v == 1 ? 1 : 0;
}

// Media records and mode-entry groups ------------------------------------------------------------

std::uint16_t CData::MediaIndexForColorOf(std::uint16_t record, int colorSetting) {
    // An invalid record also gives 0, which callers cannot tell apart from the first record.
    if (!EnsureLoaded() || record >= MediaRecordCount()) return 0;
    std::int32_t modeId = 0;
    if (colorSetting == 0) GetQualityModeIdColor0(record, &modeId);
    else if (colorSetting == 2) GetQualityModeIdColor2(record, &modeId);
    else GetQualityModeIdColor1(record, &modeId);
    return FindMediaModeRecord(GetMediaRecordMediaId(record), modeId);
}

// Entries lie in the order group A, B, C. Kind 4 searches group C, every other kind group A: with
// counts 5, 3 and 4, kind 4 covers rows 8 to 11 and the others rows 0 to 4. The end is limited to
// the number of entries present.
int CData::ValidateModeValueGroup(int kind, int code) {
    if (!EnsureLoaded()) return code;
    std::uint32_t a = 0, b = 0, c = 0, all = 0;
    GetGroupACount(&a);
    GetGroupBCount(&b);
    GetGroupCCount(&c);
    GetModeEntryCount(&all);
    const std::uint32_t first = kind == 4 ? a + b : 0;
    const std::uint32_t end = std::min<std::uint32_t>(kind == 4 ? a + b + c : a, all);
    int found = -1;
    for (std::uint32_t e = first; e < end; ++e) {
        const auto i = static_cast<std::uint16_t>(e);
        std::uint32_t media = 0;
        std::int32_t mode = 0;
        if (!GetModeEntryMediaId(i, &media) || media != GetCurrentMediaId() || !GetModeEntryMediaModeCode(i, &mode)) continue;
        // An exact match keeps the code. Otherwise the first mode listed for the current media
        // replaces it, and with no entry for that media the code is returned unchanged.
        if (mode == code) return code;
        if (found < 0) found = mode;
    }
    return found < 0 ? code : found;
}

std::uint16_t CData::GetMediaTypeStringIdOfMedia(std::uint16_t record) {
    if (!EnsureLoaded() || record >= MediaRecordCount()) return 0;
    const int entry = FindMediaById(GetMediaRecordMediaId(record));
    std::int32_t id = 0;
    // A media id missing from the list takes the name of the first media.
    GetMediaNameNumber(static_cast<std::uint16_t>(entry < 0 ? 0 : entry), &id);
    return static_cast<std::uint16_t>(id);
}

std::uint16_t CData::GetCurrentMediaTypeStringId() {
    if (!EnsureLoaded()) return 0;
    std::int32_t id = 0;
    GetMediaNameNumber(GetCurrentMediaTypeIndex(), &id);
    return static_cast<std::uint16_t>(id);
}

std::uint16_t CData::GetCurrentMediaWord4() {
    if (!EnsureLoaded() || MediaRecordCount() == 0) return 0;
    std::int32_t v = 0;
    GetMediaPaperDefIndex(GetCurrentMediaIndex(), &v);
    return static_cast<std::uint16_t>(v);
}

// Settings changes ----------------------------------------------------------------------------------

int CData::ApplyModeEntryOrFavorite(int index) {
    // One index runs over both lists, mode entries first: with 10 entries, index 12 is favourite
    // 2.
    const int n = ModeEntryCount();
    if (index < 0) return 0;
    if (index < n) {
        CopyModeEntry(static_cast<std::uint16_t>(index));
        return 1;
    }
    return ApplyFavorite(index - n);
}

void CData::SetIcmMethodFromOther(const CData& other, const std::uint32_t* pFlags) {
    SetIcmMethodFromDevMode(*other.GetDevModeBlock(), pFlags);
}

void CData::SetIcmMethodFromDevMode(const DriverDevMode& other, const std::uint32_t* pFlags) {
    // Without the flags, or without bit 0x800000 in them, the current method stays as it is.
    if (!pFlags || !(*pFlags & 0x800000)) return;
    // Through the setter that keeps the ICM override (a driver method then stores 1).
    SetIcmMethod(other.wColorManagement == 1 && other.dwIcmMode == 1 ? 2u : 3u);
}

}  // namespace kv::driverui
