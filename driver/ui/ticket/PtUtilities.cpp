/*
 * Answers the print-ticket side's questions about paper sources, paper sizes and media, and
 * changes the selection, through the settings object `settings_` of each utility. `settings_` is
 * used only once `CheckSettings` has succeeded, either in the method itself or in one it calls
 * first; `FindPaperForMask` and `GetUserDefinedSize` leave that check to their callers. Papers
 * share one index range, with the model's papers first and the user papers after them. Sizes and
 * margins go out in tenths of a millimetre, whatever unit the settings hold.
 */
#include "driver/ui/ticket/PtUtilities.h"

#include <algorithm>

#include "driver/ui/engine/PaperLists.h"

namespace kv::ticket {

// CQYInkBinUtility ------------------------------------------------------------------------------

PtHr CQYInkBinUtility::GetSourceCount(std::uint16_t* count) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!count) return kPtInvalidArg;
    std::uint32_t n = 0;
    // A count that cannot be read leaves the caller's value untouched, whereas `GetSourceId`
    // writes 0 on the same kind of failure.
    if (!settings_->CCfgDat::GetSourceCount(&n)) return kPtFail;
    *count = static_cast<std::uint16_t>(n);
    return kPtOk;
}

// The index is passed on as stored and can be negative, so callers test the sign before they
// narrow it to 16 bits.
PtHr CQYInkBinUtility::GetCurrentSource(std::int32_t* index) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!index) return kPtInvalidArg;
    *index = settings_->GetSourceIndex();
    return kPtOk;
}

PtHr CQYInkBinUtility::GetSourceId(std::uint16_t index, std::int32_t* id) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!id) return kPtInvalidArg;
    std::int32_t v = 0;
    if (!settings_->CCfgDat::GetSourceId(index, &v)) {
        *id = 0;
        return kPtFail;
    }
    *id = v;
    return kPtOk;
}

// Gives the id of the first bordered source of the current source's feed kind, so a borderless
// source is reported under its bordered twin's id.
PtHr CQYInkBinUtility::GetCurrentBinId(std::int32_t* id) {
    if (!id) return kPtInvalidArg;
    std::int32_t current = 0;
    PtHr hr = GetCurrentSource(&current);
    if (hr != kPtOk) return hr;
    // Must come before the cast below, which would turn -1 into source 65535.
    if (current < 0) return kPtFail;
    std::int32_t twin = 0;
    hr = FindBorderedTwin(static_cast<std::uint16_t>(current), &twin);
    if (hr != kPtOk) return hr;
    return GetSourceId(static_cast<std::uint16_t>(twin), id);
}

// Puts a request that names nothing but the source to the settings engine; the Fit methods read
// the returned flags to decide whether the paper has to change.
PtHr CQYInkBinUtility::GetSourceConflicts(std::uint16_t index, std::uint32_t* flags) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!flags) return kPtInvalidArg;
    driverui::SelectionRequest request{};
    request.flags = driverui::kRequestSource;
    request.source = index;
    *flags = settings_->GetConflicts(request);
    return kPtOk;
}

// Scans from index 0 and takes the first source that has the wanted border state and the feed kind
// of `index`. That can be a lower-numbered source even when `index` itself qualifies. On failure
// `twin` is normally 0, which is also a valid index, so only the return code tells the two apart.
PtHr CQYInkBinUtility::FindTwin(std::uint16_t index, bool borderless, std::int32_t* twin) {
    if (!twin) return kPtInvalidArg;
    *twin = 0;
    std::uint16_t count = 0;
    PtHr hr = GetSourceCount(&count);
    if (hr != kPtOk) return hr;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (IsBorderlessSource(i) != borderless) continue;
        // A source is of its own feed kind also when its feed-kind words carry none of the kind
        // bits the settings engine compares (the KV470's sources carry none).
        if (i != index && !settings_->IsSameSourceKind(index, i)) continue;
        *twin = i;
        return kPtOk;
    }
    return kPtFail;
}

PtHr CQYInkBinUtility::FindBorderlessTwin(std::uint16_t index, std::int32_t* twin) { return FindTwin(index, true, twin); }
PtHr CQYInkBinUtility::FindBorderedTwin(std::uint16_t index, std::int32_t* twin) { return FindTwin(index, false, twin); }

// Either of the two flags makes a source borderless. Without settings the answer is false, the
// same as for a bordered source.
bool CQYInkBinUtility::IsBorderlessSource(std::uint16_t index) {
    if (CheckSettings() != kPtOk) return false;
    return settings_->TestSourceFlags(index, kSourceBorderless) || settings_->TestSourceFlags(index, kSourceBorderless2);
}

bool CQYInkBinUtility::IsCurrentSourceBorderless() {
    std::int32_t current = 0;
    if (GetCurrentSource(&current) != kPtOk || current < 0) return false;
    return IsBorderlessSource(static_cast<std::uint16_t>(current));
}

bool CQYInkBinUtility::IsDuplexSource(std::uint16_t index) {
    if (CheckSettings() != kPtOk) return false;
    return settings_->TestSourceFlags(index, kSourceDuplex) != 0;
}

// Without settings this answers true, unlike the other source tests, which answer false.
bool CQYInkBinUtility::IsSourceFlag1000Clear(std::uint16_t index) {
    if (CheckSettings() != kPtOk) return true;
    return settings_->TestSourceFlags(index, kSourceFlag1000) == 0;
}

// Returns the index of a paper whose availability word matches `mask`, or -1. The first paper of
// the region's unit class (1 outside the US and Canada, 2 inside) has priority over list order.
int CQYInkBinUtility::FindPaperForMask(std::uint32_t mask) {
    std::uint32_t count = 0;
    if (!settings_->CCfgDat::GetPaperCount(&count)) return -1;
    const bool outside = settings_->IsOutsideUSAndCanada() != 0;
    int regionDefault = -1;
    for (std::uint16_t j = 0; j < count; ++j) {
        if ((outside && settings_->IsPaperUnitClass(j, 1)) || (!outside && settings_->IsPaperUnitClass(j, 2))) {
            regionDefault = j;
            break;
        }
    }
    // Only that one regional paper gets priority; if the mask rules it out, the other papers of
    // its class compete in plain list order below.
    if (regionDefault >= 0 && settings_->TestPaperAvailability(static_cast<std::uint16_t>(regionDefault), mask))
        return regionDefault;
    for (std::uint16_t j = 0; j < count; ++j)
        if (settings_->TestPaperAvailability(j, mask)) return j;
    return -1;
}

// Changes the paper only if the source conflicts with the printed paper. Finding no replacement is
// still a success and leaves the paper as it was.
PtHr CQYInkBinUtility::FitPaperToSource(std::uint16_t source) {
    std::uint32_t conflicts = 0;
    if (GetSourceConflicts(source, &conflicts) != kPtOk) return kPtFail;
    if (!(conflicts & driverui::kConflictPrintedPaper)) return kPtOk;
    // The availability word holds two bits per source, the even one tested here and the odd one in
    // `FitBorderlessPaperToSource`: source 3 gives 0x40 here and 0x80 there. The 32 bits cover
    // sources 0 to 15, and a larger number would shift past the word.
    const int j = source < 16 ? FindPaperForMask(1u << (2 * source)) : -1;
    if (j >= 0) settings_->SelectPaperCode(settings_->GetPaperCodeByIndex(j));
    return kPtOk;
}

PtHr CQYInkBinUtility::FitBorderlessPaperToSource(std::uint16_t source) {
    std::uint32_t conflicts = 0;
    if (GetSourceConflicts(source, &conflicts) != kPtOk) return kPtFail;
    // Nothing is changed unless print mode bit 0x1 is set and the conflict is with the document
    // paper.
    if (!(settings_->GetPrintModeFlags() & 0x1) || !(conflicts & driverui::kConflictDocumentPaper)) return kPtOk;
    const int j = source < 16 ? FindPaperForMask(1u << (2 * source + 1)) : -1;
    if (j >= 0) settings_->SelectPaperIndex(j);
    return kPtOk;
}

// CQYInkPaperSizeUtility ------------------------------------------------------------------------

PtHr CQYInkPaperSizeUtility::GetModelPaperCount(std::uint16_t* count) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!count) return kPtInvalidArg;
    std::uint32_t n = 0;
    if (!settings_->CCfgDat::GetPaperCount(&n)) return kPtFail;
    *count = static_cast<std::uint16_t>(n);
    return kPtOk;
}

// With 20 model papers, index 22 is user paper 2. An index in neither list gives code 0 and
// `kPtFalse`, which `PtSucceeded` counts as success, so callers compare with `kPtOk`.
PtHr CQYInkPaperSizeUtility::GetPaperCode(std::uint16_t index, std::int32_t* code) {
    if (!code) return kPtInvalidArg;
    std::uint16_t m = 0;
    PtHr hr = GetModelPaperCount(&m);
    if (hr != kPtOk) return hr;
    std::int32_t v = 0;
    const bool found = index < m ? settings_->GetPaperId(index, &v) != 0
                                 : settings_->GetUserPaperCode(static_cast<std::uint16_t>(index - m), &v) != 0;
    *code = found ? v : 0;
    return found ? kPtOk : kPtFalse;
}

// Inverse of `GetPaperCode`. Model papers are searched first, so a code present in both lists
// resolves to the model paper; on a miss `index` is not written.
PtHr CQYInkPaperSizeUtility::FindPaperIndex(std::int32_t code, std::uint16_t* index) {
    if (!index) return kPtInvalidArg;
    std::uint16_t m = 0;
    PtHr hr = GetModelPaperCount(&m);
    if (hr != kPtOk) return hr;
    std::uint16_t i = 0;
    if (settings_->FindPaperForCurrentSource(0, code, &i)) {
        *index = i;
        return kPtOk;
    }
    if (settings_->FindUserPaperForCurrentSource(0, code, &i)) {
        *index = static_cast<std::uint16_t>(m + i);
        return kPtOk;
    }
    return kPtFalse;
}

bool CQYInkPaperSizeUtility::IsUserPaperCode(std::int32_t code) {
    if (CheckSettings() != kPtOk) return false;
    const std::uint16_t u = settings_->UserPaperCount();
    for (std::uint16_t j = 0; j < u; ++j) {
        std::int32_t v = 0;
        if (settings_->GetUserPaperCode(j, &v) && v == code) return true;
    }
    return false;
}

// An inch is 254 tenths of a millimetre, and adding half the divisor rounds non-negative values to
// the nearest: 3060 (8.5 inches) gives 2159, and 100 gives 71 for an exact 70.56. The 64-bit
// argument keeps the product from overflowing.
std::int32_t From360ToTenthMm(std::int64_t v) { return static_cast<std::int32_t>((v * 254 + 180) / 360); }
// Takes hundredths of an inch: 850 becomes 3060 in 360ths, which then passes through the roll
// width class. Heights skip that step, so equal width and height inputs need not give equal
// results.
std::int32_t InchWidthToTenthMm(std::int64_t w) {
    const auto in360 = static_cast<std::int32_t>((w * 360 + 50) / 100);
    return From360ToTenthMm(driverui::GetRollWidthClass(in360));
}
// Converts hundredths of an inch directly, so 1100 gives 2794.
std::int32_t InchHeightToTenthMm(std::int64_t h) { return static_cast<std::int32_t>((h * 254 + 50) / 100); }

void CQYInkPaperSizeUtility::GetUserDefinedSize(std::int32_t size[2]) {
    const std::int64_t w = settings_->GetUserPaperWidth(), h = settings_->GetUserPaperHeight();
    // Unit 1 means the stored numbers are already tenths of a millimetre; otherwise they are
    // hundredths of an inch.
    if (settings_->GetUserPaperUnitField() == 1) {
        size[0] = static_cast<std::int32_t>(w);
        size[1] = static_cast<std::int32_t>(h);
    } else {
        size[0] = InchWidthToTenthMm(w);
        size[1] = InchHeightToTenthMm(h);
    }
}

PtHr CQYInkPaperSizeUtility::GetPaperSize(std::int32_t code, std::int32_t size[2]) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!size) return kPtInvalidArg;
    // Code 256 is the user-defined size, read from the settings' own width and height fields
    // instead of a paper list.
    if (code == 256) {
        GetUserDefinedSize(size);
        return kPtOk;
    }
    std::uint16_t index = 0, m = 0;
    hr = FindPaperIndex(code, &index);
    // An unknown code leaves here as `kPtFalse` with `size` unwritten.
    if (hr != kPtOk) return hr;
    hr = GetModelPaperCount(&m);
    if (hr != kPtOk) return hr;
    std::int32_t raw[2] = {};
    if (index < m) {
        if (!settings_->CCfgDat::GetPaperExtent(index, raw, sizeof raw)) return kPtFail;
        size[0] = From360ToTenthMm(raw[0]);
        size[1] = From360ToTenthMm(raw[1]);
        return kPtOk;
    }
    const auto user = static_cast<std::uint16_t>(index - m);
    if (!settings_->GetUserPaperExtentRaw(user, raw, sizeof raw)) return kPtFail;
    // User papers carry their unit individually, while model extents are in 360ths of an inch.
    if (settings_->TestUserPaperUnit(user, 1)) {
        size[0] = raw[0];
        size[1] = raw[1];
    } else {
        size[0] = InchWidthToTenthMm(raw[0]);
        size[1] = InchHeightToTenthMm(raw[1]);
    }
    return kPtOk;
}

// Reads the paper's margin set in 360ths of an inch, adjusts it for the current layout and
// converts it last. Elements 0 and 2 are handled as one pair, 1 and 3 as the other.
PtHr CQYInkPaperSizeUtility::GetPaperMargins(std::int32_t code, std::int32_t margins[4]) {
    if (!margins) return kPtInvalidArg;
    std::uint16_t index = 0, m = 0;
    PtHr hr = FindPaperIndex(code, &index);
    if (hr != kPtOk) return hr;
    hr = GetModelPaperCount(&m);
    if (hr != kPtOk) return hr;
    CData& d = *settings_;
    const bool alternative = (d.GetLayoutFlags() & 0x2) != 0;
    std::int32_t set = 0;
    const bool found = index < m ? (alternative ? d.GetPaperTrimIndex2(index, &set) : d.GetPaperTrimIndex1(index, &set))
                                 : (alternative ? d.GetUserPaperTrimIndex2(static_cast<std::uint16_t>(index - m), &set)
                                                : d.GetUserPaperTrimIndex1(static_cast<std::uint16_t>(index - m), &set));
    std::int32_t v[4] = {};
    // The sign test precedes the cast, so a negative set number fails instead of wrapping to a
    // large index.
    if (!found || set < 0 || !d.GetMarginSet(static_cast<std::uint16_t>(set), v, sizeof v)) return kPtFail;
    if (d.TestMarginFlags(0x8) || d.TestFeedFlags(0x4)) v[0] = v[2] = 0;
    if (d.TestMarginFlags(0x1) || d.TestFeedFlags(0x4)) v[1] = v[3] = 0;
    // Both margins of a pair take the larger value: 10, 20, 30, 40 becomes 30, 40, 30, 40. A pair
    // zeroed above stays zero, and the exchange below then changes nothing.
    if (d.GetLayoutFlags() & 0x1) {
        v[0] = v[2] = std::max(v[0], v[2]);
        v[1] = v[3] = std::max(v[1], v[3]);
    }
    if (d.IsOutputRotated()) {
        std::swap(v[0], v[2]);
        std::swap(v[1], v[3]);
    }
    // Comes after the other adjustments, so these print modes end with no margins whatever the
    // paper's set holds.
    if (d.GetPrintModeFlags() & (0x2 | 0x8)) v[0] = v[1] = v[2] = v[3] = 0;
    for (int i = 0; i < 4; ++i) margins[i] = From360ToTenthMm(v[i]);
    return kPtOk;
}

// Each output may be null and is then skipped. The limits are passed on unconverted, and
// `SelectPaper` compares them directly with tenths of a millimetre.
PtHr CQYInkPaperSizeUtility::GetCustomSizeLimits(std::int32_t maximum[2], std::int32_t minimum[2], std::int32_t current[2]) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    const int s = settings_->GetSourceIndex();
    // A negative source index falls back to source 0.
    const auto source = static_cast<std::uint16_t>(s < 0 ? 0 : s);
    if (maximum && !settings_->GetSourceMaxSize(source, maximum, 2 * sizeof(std::int32_t))) return kPtFail;
    if (minimum && !settings_->GetSourceMinSize(source, minimum, 2 * sizeof(std::int32_t))) return kPtFail;
    if (current) GetUserDefinedSize(current);
    return kPtOk;
}

// The code must be the selected one. A model paper then matches whatever `size` says, while code
// 256 and user papers must also agree within a tenth of a millimetre on both sides.
bool CQYInkPaperSizeUtility::IsCurrentPaper(std::int32_t code, const std::int32_t size[2]) {
    if (!size || CheckSettings() != kPtOk || code != settings_->GetPaperSize()) return false;
    std::int32_t stored[2] = {};
    if (GetPaperSize(code, stored) != kPtOk) return false;
    auto within = [&](const std::int32_t a[2], const std::int32_t b[2]) {
        return a[0] - b[0] <= 1 && b[0] - a[0] <= 1 && a[1] - b[1] <= 1 && b[1] - a[1] <= 1;
    };
    if (code == 256) return within(size, stored);
    std::uint16_t index = 0, m = 0;
    if (FindPaperIndex(code, &index) != kPtOk || GetModelPaperCount(&m) != kPtOk) return false;
    return index < m || within(size, stored);
}

// Selects the paper at `index`, first storing `size` as the user-defined size when the listed
// paper does not have that size.
PtHr CQYInkPaperSizeUtility::SelectPaper(std::uint16_t index, const std::int32_t size[2]) {
    if (!size) return kPtPointer;
    std::int32_t code = 0;
    PtHr hr = GetPaperCode(index, &code);
    // An index in neither list is not an error here; it is treated as the user-defined size.
    if (hr == kPtFalse) code = 256;
    else if (hr != kPtOk) return hr;
    if (code != 256) {
        std::int32_t stored[2] = {};
        hr = GetPaperSize(code, stored);
        if (hr != kPtOk) return hr;
        // One tenth of a millimetre absorbs rounding: for a stored 2100, sizes 2099 to 2101 keep
        // the listed paper and 2102 makes it user-defined.
        if (size[0] < stored[0] - 1 || size[0] > stored[0] + 1 || size[1] < stored[1] - 1 || size[1] > stored[1] + 1) code = 256;
    }
    if (code != 256) {
        settings_->SelectPaperIndex(index);
        return kPtOk;
    }
    std::int32_t maximum[2] = {}, minimum[2] = {}, current[2] = {};
    hr = GetCustomSizeLimits(maximum, minimum, current);
    if (hr != kPtOk) return hr;
    std::int32_t next[2] = {current[0], current[1]};
    // One negative dimension is enough to keep the current user-defined size for both; otherwise
    // each is clamped to the source's limits, so 3500 with a maximum of 3300 becomes 3300.
    if (size[0] >= 0 && size[1] >= 0) {
        for (int i = 0; i < 2; ++i) next[i] = size[i] < minimum[i] ? minimum[i] : size[i] > maximum[i] ? maximum[i] : size[i];
    }
    // `next` is in tenths of a millimetre, so the unit field has to be 1 for the stored numbers to
    // be read back correctly.
    settings_->SetUserPaperUnitField(1);
    settings_->SetUserPaperSize(next[0], next[1]);
    settings_->SelectPaperIndex(index);
    // The public paper extent follows, which is what an import of the DEVMODE takes the
    // user-defined size from.
    settings_->UpdatePaperDimensions();
    return kPtOk;
}

// CQYInkMediaUtility ----------------------------------------------------------------------------

PtHr CQYInkMediaUtility::FitMediaToSource(std::uint16_t source) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    std::int32_t id = 0;
    settings_->CCfgDat::GetSourceId(source, &id);
    const std::uint16_t total = settings_->AllMediaCount();
    // Takes the first model medium in list order that the source allows and keeps the colour mode.
    // The current medium is not consulted, and if none qualifies the selection stays and the
    // result is still `kPtOk`.
    for (std::uint16_t k = 0; k < total; ++k) {
        // Only model media carry a per-source availability word.
        if (!settings_->IsModelMediaIndex(k) || !settings_->MediaListAllowsSource(k, id)) continue;
        std::uint32_t mediaId = 0;
        if (!settings_->GetMediaId(k, &mediaId)) continue;
        settings_->SelectMedia(static_cast<std::int32_t>(mediaId), settings_->GetColorMode());
        break;
    }
    return kPtOk;
}

}  // namespace kv::ticket
