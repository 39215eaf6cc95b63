// The paper chains: the document paper (code or index) and the output paper made available for
// the source, the public paper dimensions, the re-selection after a source change, and the paper
// and output-paper capability rules the layout chains run.
#include <algorithm>
#include <cstdint>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/PaperLists.h"

namespace kv::driverui {

namespace {
// Keeps the document paper's code, its index, the public width and length and the output paper's
// code in step. A setter writes one field and calls ValidatePaperChange, which derives index from
// code or code from index, stores the public extent, replaces papers the current source cannot
// feed and reruns the duplex and layout rules. SelectPaperForSource instead starts from a source
// mask and looks for a paper that fits it. Indexes below PaperCount() are model papers; user
// papers follow from PaperCount() on. Sizes looked up in 1/360 inch pass through this rounding
// conversion before they become public.
std::int32_t From360ToTenthMm(std::int64_t v) { return static_cast<std::int32_t>((v * 254 + 180) / 360); }
}  // namespace

// Each source owns two neighbouring bits of a paper's source mask, and this gives the lower one:
// source 3 gives 0x40. Sixteen sources fill the 32 bits, so an index outside 0..15 gives 0 instead
// of an invalid shift.
std::uint32_t CData::StrictSourceMask() const {
    const int s = GetSourceIndex();
    return s >= 0 && s < 16 ? 1u << (2 * s) : 0;
}

// Both bits of the current source, so source 3 gives 0xC0. It is the wider test beside
// StrictSourceMask, with the same 0 for an index out of range.
std::uint32_t CData::PairSourceMask() const {
    const int s = GetSourceIndex();
    return s >= 0 && s < 16 ? 3u << (2 * s) : 0;
}

int CData::GetPaperSizeInTenthMm(std::int32_t size[2], int which) {
    std::int32_t s[2] = {};
    GetPaperSize(which == 2 ? GetPaperCodeField() : GetPaperSize(), s, which == 2 ? 1 : 0);
    // The lookup works in 1/360 inch: 2976 becomes (2976 * 254 + 180) / 360 = 2100, which is 210
    // mm.
    size[0] = From360ToTenthMm(s[0]);
    size[1] = From360ToTenthMm(s[1]);
    return 1;
}

void CData::StorePublicPaperSize(std::int64_t width, std::int64_t length) {
    // The public fields are signed 16-bit, so the limit is tested before the casts. The pair
    // stands or falls together: a width of 40000 also zeroes a valid length and takes both names
    // out of dmFields.
    if (width <= 32767 && length <= 32767 && width >= 0 && length >= 0) {
        SetPaperWidth(static_cast<std::int16_t>(width));
        SetPaperLength(static_cast<std::int16_t>(length));
        Pub().dmFields |= kDmPaperWidth | kDmPaperLength;
    } else {
        SetPaperWidth(0);
        SetPaperLength(0);
        Pub().dmFields &= ~(kDmPaperWidth | kDmPaperLength);
    }
}

// The public extent of the user-defined size (0.1 mm, from 0.01 inch in inch units); a size not
// yet set leaves the extent as it is.
void CData::StorePublicExtentOfUserSize() {
    const std::int64_t width = GetUserPaperWidth(), height = GetUserPaperHeight();
    if (width <= 0 || height <= 0) return;
    // Unit 2 holds hundredths of an inch: 850 becomes (850 * 254 + 50) / 100 = 2159. Other units
    // pass through as 0.1 mm already.
    auto tenth = [&](std::int64_t v) { return GetUserPaperUnitField() == 2 ? (v * 254 + 50) / 100 : v; };
    StorePublicPaperSize(tenth(width), tenth(height));
}

// Derives the index from the code, trying model papers before user papers. When neither list has
// the code for the current source, the code itself is replaced, so callers must read it again
// afterwards.
void CData::FindPaperIndexForSize() {
    std::uint16_t i = 0;
    const int code = GetPaperSize();
    if (FindPaperForCurrentSource(0, code, &i)) {
        SetPaperIndexField(static_cast<std::int16_t>(i));
    } else if (FindUserPaperForCurrentSource(0, code, &i)) {
        // User papers are numbered after the model papers, so with 40 model papers user paper 2 is
        // stored as index 42.
        SetPaperIndexField(static_cast<std::int16_t>(PaperCount() + i));
    } else {
        const std::uint16_t d = FindDefaultPaperForMask(StrictSourceMask());
        std::int32_t c = 0;
        if (GetPaperId(d, &c)) SetPaperSizeField(static_cast<std::int16_t>(c));
        SetPaperIndexField(static_cast<std::int16_t>(d));
    }
}

// Writes the public extent from the document paper's code. The length comes straight from the size
// lookup; on a roll the width may be replaced by the paper's own width or its roll width class.
void CData::UpdatePaperDimensions() {
    std::int32_t tenth[2] = {};
    GetPaperSizeInTenthMm(tenth, 0);
    std::int64_t width = tenth[0];
    const int code = GetPaperSize();
    const bool roll = (GetDefaultSource() == 257 && TestBits(Bits::State468, 0x100)) || GetRollOption() == 1;
    // A size of the user's own (the user-defined size, a paper of the user paper list) keeps its
    // own width under a borderless roll layout too: the user-defined size follows the public
    // extent, so a width widened by the side margins would become the user's size and grow again
    // with every pass of the chain.
    const bool userSize = code == 256 || code > 767;
    if (roll || (userSize && IsBorderlessRollLayout())) {
        std::uint16_t user = 0;
        if (code == 256) {
            // The roll width class is looked up in 1/360 inch, so hundredths of an inch are scaled
            // first: 2400 (24 inches) goes in as 8640. A metric width is used as it stands.
            width = GetUserPaperUnitField() == 2
                        ? From360ToTenthMm(GetRollWidthClass(static_cast<std::int32_t>((std::int64_t(GetUserPaperWidth()) * 360 + 50) / 100)))
                        : std::int64_t(GetUserPaperWidth());
        } else if (code > 767 && FindUserPaperByCode(code, &user)) {
            std::int32_t raw[2] = {}, unit = 1;
            GetUserPaperExtentRaw(user, raw, sizeof raw);
            GetUserPaperUnit(user, &unit);
            width = unit != 1 ? From360ToTenthMm(GetRollWidthClass(static_cast<std::int32_t>((std::int64_t(raw[0]) * 360 + 50) / 100)))
                              : std::int64_t(raw[0]);
        } else {
            // When the code has no model paper or no extent, the width from the size lookup above
            // stays in force.
            const int paper = FindModelPaperByCode(code);
            std::int32_t extent[2] = {};
            if (paper >= 0 && CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(paper), extent, sizeof extent))
                width = From360ToTenthMm(extent[0]);
        }
    }
    StorePublicPaperSize(width, tenth[1]);
    if (IsUserPaperSelected()) {
        std::int32_t unit = 1;
        // The unit setting follows the selected user paper; a unit other than 1 is stored as 2.
        if (GetUserPaperUnit(GetUserPaperIndex(), &unit)) SetUserPaperUnit(unit == 1 ? 1 : 2);
    }
}

// Setters and steps that write a model paper's own extent (by index, the source's default paper)
// end with this, as an import does: under a borderless roll layout the paper chain widens the
// paper by its side margins, and a change of source or layout after the paper was set changes
// the width the chain gives. So the public extent is the same whichever way the settings were
// reached.
void CData::SettlePublicPaperExtent() {
    // Code 256 is turned into -1 so that a user-defined size is left alone. The index must also
    // lie in the model range, which keeps user papers out.
    const int paper = GetPaperSize() == 256 ? -1 : FindModelPaperByCode(GetPaperSize());
    std::int32_t extent[2] = {};
    if (paper >= 0 && GetPaperIndex() >= 0 && GetPaperIndex() < PaperCount() &&
        CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(paper), extent, sizeof extent) && extent[0] > 0 && extent[1] > 0) {
        // Only the extent: which of its fields the DEVMODE names stays as the steps left it.
        const std::uint32_t named = Pub().dmFields & (kDmPaperLength | kDmPaperWidth);
        UpdatePaperDimensions();
        Pub().dmFields = (Pub().dmFields & ~(kDmPaperLength | kDmPaperWidth)) | named;
    }
}

// Makes sure both papers can be fed. The document paper is tested against both bits of the source,
// a model output paper against the lower bit only. Either code may be replaced, so
// ValidatePaperChange reads them after this call.
void CData::UpdateOutputPaper() {
    const int code = GetPaperSize();
    const std::uint32_t pair = PairSourceMask(), strict = StrictSourceMask();
    int found = -1;
    bool outputAvailable = false;
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        std::int32_t c = 0;
        if (!GetPaperId(i, &c)) continue;
        // The scan runs on to the end because it answers two questions at once, so if several
        // usable entries share the code, the last one gives the index.
        if (c == code && IsPaperUsable(i, pair)) found = i;
        if (c == GetPaperCodeField() && IsPaperUsable(i, strict)) outputAvailable = true;
    }
    if (found >= 0) {
        SetPaperIndexField(static_cast<std::int16_t>(found));
    } else {
        std::uint16_t user = 0;
        if (FindUserPaperByCode(code, &user) && TestUserPaperAvailability(user, pair)) {
            SetPaperIndexField(static_cast<std::int16_t>(PaperCount() + user));
        } else {
            // Neither list can supply the code, so the first usable model paper takes over, with
            // index and code written together. If none is usable, both stay as they were.
            for (std::uint16_t i = 0; i < PaperCount(); ++i) {
                std::int32_t c = 0;
                if (GetPaperId(i, &c) && IsPaperUsable(i, pair)) {
                    SetPaperIndexField(static_cast<std::int16_t>(i));
                    SetPaperSizeField(static_cast<std::int16_t>(c));
                    break;
                }
            }
        }
        // Reached whenever no usable model paper has the code. The code may just have changed, so
        // the extent stored before this call has to be worked out again.
        UpdatePaperDimensions();
    }
    if (!outputAvailable) {
        std::uint16_t user = 0;
        if (FindUserPaperByCode(GetPaperCodeField(), &user) && TestUserPaperAvailability(user, pair)) return;
        for (std::uint16_t i = 0; i < PaperCount(); ++i) {
            std::int32_t c = 0;
            if (GetPaperId(i, &c) && IsPaperUsable(i, strict)) {
                SetPaperCodeField(static_cast<std::uint16_t>(c));
                break;
            }
        }
    }
}

// Puts the source's default paper in place of a document paper it cannot feed. With bit 0x2 or 0x8
// of the paper flags set it does nothing, so a caller that needs the check must clear them first.
void CData::CheckPaperAvailable() {
    if (TestBits(Bits::PaperFlags888, 0x2 | 0x8)) return;
    const std::uint32_t strict = StrictSourceMask();
    const int p = GetPaperIndex();
    bool available = false;
    if (p >= 0 && p < PaperCount()) available = IsPaperUsable(static_cast<std::uint16_t>(p), strict);
    else if (p >= PaperCount() && p - PaperCount() < UserPaperCount())
        available = TestUserPaperAvailability(static_cast<std::uint16_t>(p - PaperCount()), strict);
    if (available) return;
    const std::uint16_t d = FindDefaultPaperForMask(strict);
    std::int32_t c = 0, extent[2] = {};
    SetPaperIndexField(static_cast<std::int16_t>(d));
    if (GetPaperId(d, &c)) SetPaperSizeField(static_cast<std::int16_t>(c));
    if (CCfgDat::GetPaperExtent(d, extent, sizeof extent))
        StorePublicPaperSize(From360ToTenthMm(extent[0]), From360ToTenthMm(extent[1]));
    // Must follow the writes of index and code, because it reads both to decide whether the extent
    // needs settling.
    SettlePublicPaperExtent();
}

// Keeps the present paper code if a paper in the mask has it; otherwise takes the first usable
// paper of the region, or failing that the first usable one. With no usable paper, the selection
// passes unchanged to the final check.
void CData::SelectPaperForSource(std::uint32_t mask) {
    const int code = GetPaperSize();
    int pick = -1;
    for (std::uint16_t i = 0; i < PaperCount() && pick < 0; ++i) {
        std::int32_t c = 0;
        if (GetPaperId(i, &c) && c == code && IsPaperUsable(i, mask)) pick = i;
    }
    if (pick < 0 && IsUserPaperSelected()) {
        const std::uint16_t current = GetUserPaperIndex();
        // Only user papers up to the one now selected are searched here; the pass further down
        // covers the whole list.
        for (std::uint16_t u = 0; u <= current && u < UserPaperCount() && pick < 0; ++u) {
            std::int32_t c = 0;
            if (GetUserPaperCode(u, &c) && c == code && TestUserPaperAvailability(u, mask)) pick = PaperCount() + u;
        }
    }
    if (pick >= 0) {
        SetPaperIndexField(static_cast<std::int16_t>(pick));
    } else {
        const int region = IsOutsideNorthAmerica() ? 1 : 2;
        int first = -1, regional = -1;
        for (std::uint16_t i = 0; i < PaperCount(); ++i) {
            if (!IsPaperUsable(i, mask)) continue;
            if (first < 0) first = i;
            if (regional < 0 && IsPaperForRegion(i, region)) regional = i;
        }
        const int chosen = regional >= 0 ? regional : first;
        if (chosen >= 0) {
            std::int32_t c = 0, extent[2] = {};
            SetPaperIndexField(static_cast<std::int16_t>(chosen));
            if (GetPaperId(static_cast<std::uint16_t>(chosen), &c)) SetPaperSizeField(static_cast<std::int16_t>(c));
            if (CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(chosen), extent, sizeof extent))
                StorePublicPaperSize(From360ToTenthMm(extent[0]), From360ToTenthMm(extent[1]));
            SettlePublicPaperExtent();
        }
    }
    // Runs even after a model paper was picked: a usable user paper with the same code takes over
    // the index, while the code stays the same.
    std::uint16_t user = 0;
    for (std::uint16_t u = 0; u < UserPaperCount(); ++u) {
        std::int32_t c = 0;
        if (GetUserPaperCode(u, &c) && c == GetPaperSize() && TestUserPaperAvailability(u, mask)) {
            user = u;
            SetPaperIndexField(static_cast<std::int16_t>(PaperCount() + user));
            break;
        }
    }
    // This check uses the strict bit of the current source, whatever mask was passed in, so it can
    // still replace the paper chosen above.
    CheckPaperAvailable();
}

// Class of the model's paper with code 256, or 0 when the model has no such paper.
std::uint32_t CData::UserDefinedPaperClass() {
    std::uint32_t cls = 0;
    const int user = FindModelPaperByCode(256);
    if (user >= 0) GetPaperClass(static_cast<std::uint16_t>(user), &cls);
    return cls;
}

std::uint32_t CData::GetCurrentPaperCode() {
    std::uint32_t cls = 0;
    const int p = GetPaperIndex();
    if (p >= 0 && p < PaperCount()) {
        GetPaperClass(static_cast<std::uint16_t>(p), &cls);
    } else {
        // A user-list paper has the class of the model's user-defined paper it was made from.
        cls = UserDefinedPaperClass();
    }
    return cls;
}

// Looks the output code up on the current source, model papers first. A code found in neither list
// gives class 0, which sets off none of the class 2 and 3 rules.
std::uint32_t CData::GetCurrentPaperAttribute() {
    std::uint16_t i = 0;
    std::uint32_t cls = 0;
    if (FindPaperForCurrentSource(0, GetPaperCodeField(), &i)) {
        GetPaperClass(i, &cls);
        return cls;
    }
    if (FindUserPaperForCurrentSource(0, GetPaperCodeField(), &i)) return UserDefinedPaperClass();
    return 0;
}

void CData::CheckPaperFeatures() {
    const int s = GetSourceIndex();
    const auto source = static_cast<std::uint16_t>(s < 0 ? 0 : s);
    if (s >= 0 && TestSourceCaps(source, 0x10000)) SetWatermarkState(0);
    const std::uint32_t doc = GetCurrentPaperCode(), out = GetCurrentPaperAttribute();
    // Capability 0x1000 restricts the source unless roll trimming is available and the 0x800 check
    // passes as well.
    const bool sheetOnly = s >= 0 && TestSourceCaps(source, 0x1000) && !(IsRollTrimAvailable() && CheckSourceFlag800());
    // Class 2 or 3 on either paper is enough to force layout 1 and clear the layout flags, even if
    // the other paper would allow the layout.
    if (sheetOnly || doc == 2 || doc == 3 || out == 2 || out == 3) {
        SetBits(Bits::State456, 0x40, 0);
        SetLayoutField(1);
        Priv().dwLayoutFlags880 = 0;
    }
    // Clearing bit 0x1 ties the papers together again: the next ValidatePaperChange copies the
    // document code to the output paper.
    if (s >= 0 && TestSourceCaps(source, 0x2000)) Priv().dwPaperFlags888 &= ~0x1u;
}

void CData::ApplyOutputPaperCapabilities() {
    const std::uint32_t cls = GetCurrentPaperAttribute();
    const int code = GetPaperCodeField();
    if (IsSquarePaper(code)) ChangeDuplex(1);
    const int paper = FindModelPaperByCode(code);
    if (paper >= 0) {
        const auto p = static_cast<std::uint16_t>(paper);
        if (HasPaperCapability(p, 0x10000)) ChangeDuplex(1);
        if (HasPaperCapability(p, 0x8000)) {
            // Bit 0x100 is cleared only on entering this state, while 0x800 is still off. Later
            // passes with the same kind of paper keep its value, so this test has to come before
            // 0x800 is set.
            if (!TestBits(Bits::State456, 0x800)) SetBits(Bits::State456, 0x100, 0);
            SetBits(Bits::State456, 0x800, 1);
            SetBits(Bits::State456, 0x1000, cls == 3);
            return;
        }
    }
    SetBits(Bits::State456, 0x800 | 0x1000, 0);
}

// Brings everything that depends on the paper up to date after one field was written. Kind 12
// derives the index from the code, 13 the code from the index, and 14 leaves both alone.
void CData::ValidatePaperChange(int kind) {
    if (kind == 12) {
        FindPaperIndexForSize();
    } else if (kind == 13) {
        SetPaperSizeField(GetPaperCodeByIndex(GetPaperIndex()));
    }
    UpdatePaperDimensions();
    UpdateOutputPaper();
    // Without bit 0x1 the output paper follows the document paper, so a code just stored by
    // SetPaperCode is overwritten here. This must precede ApplyOutputPaperCapabilities, which
    // reads the output code.
    if (!TestBits(Bits::PaperFlags888, 0x1)) SetPaperCodeField(static_cast<std::uint16_t>(GetPaperSize()));
    UpdateDuplexDependencies();
    ApplyOutputPaperCapabilities();
    UpdatePageLayout();
    if (IsWatermarkOn()) UpdateWatermarkPlacement();
    if (IsBookletOn()) FixBookletBindingEdge();
    if (IsDuplexOn()) {
        std::uint16_t range[2];
        GetDuplexMarginRangeForUnit(range);
        // The permitted margin depends on the unit, so the stored margin is pulled into the range.
        // std::clamp needs range[0] to be no greater than range[1].
        SetBindingMarginField(std::clamp(GetBindingMarginField(), range[0], range[1]));
        FixBindingEdgeForLayout();
    }
}

void CData::SetPaperSize(std::int16_t code) {
    SetPaperSizeField(code);
    ValidatePaperChange(12);
}

void CData::SetPaperCode(std::uint16_t code) {
    SetPaperCodeField(code);
    ValidatePaperChange(14);
}

// Picks one of the source's two bits: source 3 gives 0x40 with the capability and 0x80 without it.
// An index outside 0..15 gives 0.
std::uint32_t CData::GetSourcePaperMask(int source) {
    if (source < 0 || source >= 16) return 0;
    return TestSourceCaps(static_cast<std::uint16_t>(source), 0x2000) ? 1u << (2 * source) : 1u << (2 * source + 1);
}

void CData::SetPaperFlags(int mode) {
    const std::uint32_t before = GetBitsWord(Bits::PaperFlags888);
    if (mode == 2 || mode == 8) {
        std::uint32_t f = before;
        // Bits 0x6 and 0x8 exclude each other, and bit 0x1 is added when the word is stored.
        // Starting from 0, mode 2 gives 0x7 and mode 8 gives 0x9.
        f = mode == 2 ? ((f & ~0x8u) | 0x6u) : ((f & ~0x6u) | 0x8u);
        // Fitting starts from the document paper, or from the region's first paper the source feeds.
        if (!(before & 0x1)) {
            SetPaperCodeField(static_cast<std::uint16_t>(GetPaperSize()));
        } else if (!(before & (0x2 | 0x8))) {
            // Reached when the output paper was already separate but neither mode was on.
            // Switching between modes 2 and 8 skips this branch too and so keeps the output paper.
            const int region = IsOutsideNorthAmerica() ? 1 : 2;
            const std::uint32_t mask = GetSourcePaperMask(GetSourceIndex());
            for (std::uint16_t i = 0; i < PaperCount(); ++i) {
                std::int32_t c = 0;
                if (IsPaperForRegion(i, region) && IsPaperUsable(i, mask) && GetPaperId(i, &c)) {
                    SetPaperCodeField(static_cast<std::uint16_t>(c));
                    break;
                }
            }
        }
        Priv().dwPaperFlags888 = f | 0x1;
        const int s = GetSourceIndex();
        if (s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), 0x400000) && IsPosterLayout()) SetLayout(1);
    } else {
        // The flags must be cleared before CheckPaperAvailable, which returns at once while 0x2 or
        // 0x8 is set.
        Priv().dwPaperFlags888 = 0;
        SetScalePercent(100);
        CheckPaperAvailable();
        std::uint16_t i = 0;
        const int code = GetPaperCodeField();
        // Codes from 768 up belong to the user paper list, so the code decides which list is
        // searched.
        const bool outputAvailable = code < 768 ? FindPaperForCurrentSource(0, code, &i) : FindUserPaperForCurrentSource(0, code, &i);
        if (!outputAvailable) SetPaperSize(static_cast<std::int16_t>(code));
        // With the flags cleared the output paper equals the document paper. The code is read
        // again because the steps above may have replaced it.
        SetPaperCodeField(static_cast<std::uint16_t>(GetPaperSize()));
        UpdatePageLayout();
        ApplyOutputPaperCapabilities();
        if (IsBookletOn()) FixBookletBindingEdge();
    }
    UpdatePageLayout();
    CheckPaperFeatures();
}

}  // namespace kv::driverui
