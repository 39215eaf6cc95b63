// The page geometry of the layout pass: the sizes and margins of the document paper and of the
// output paper (1/360 inch from the model, then device dots), the scale of the page layout, and
// what UpdatePageLayout stores of them in the DEVMODE.
#include <algorithm>
#include <cstdint>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/PaperLists.h"

namespace kv::driverui {

using modeldata::CfgTable;

namespace {

// Turns paper codes into sizes and margins, fits the document page onto the output paper and
// derives the scale percentage. ComputePageMetrics fetches both papers through
// GetPaperSizeAndMargins, converts them to dots and passes the printable areas to
// ComputeLayoutScale. StorePageMetrics then writes the geometry into the settings, and
// UpdatePageScale reads ptArea800 back from there, so the store has to come first. Sizes are held
// as width, height and margins as left, top, right, bottom; the index arithmetic relies on even
// margin indices being horizontal and odd ones vertical.
constexpr std::int32_t kA4Width360 = 2976, kA4Height360 = 4209;

// For these layout words GetPaperSize adds all four margins to the output paper; the document
// paper is not enlarged by this rule.
bool IsCoverWord(std::uint16_t L) {
    switch (L) {
    case 64: case 65: case 72: case 896: case 897: case 1920: case 1921: case 2944: case 2945: case 4992: case 4993:
    case 8272:
        return true;
    default: return false;
    }
}

// For these words UpdatePageScale measures against the same page laid out at 100 %, and for other
// words against the bare resolution.
bool IsPageScaleWord(std::uint16_t L) {
    switch (L) {
    case 4: case 5: case 8: case 9: case 20: case 21: case 24: case 25: case 32: case 33: case 8212: case 8213:
    case 8224: case 8225:
        return true;
    default: return false;
    }
}

// For these words ComputePageMetrics does not derive the right and bottom logical offsets.
bool IsHalfOffsetWord(std::uint16_t L) {
    switch (L) {
    case 6: case 22: case 33: case 34: case 8214: case 8225: case 8226: return true;
    default: return false;
    }
}

// Saturates at the 32-bit limits, so callers do their arithmetic in 64 bits and narrow last.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// Takes tenths of a millimetre, 254 to the inch; adding 127 rounds to the nearest unit. 2100 gives
// 756127 / 254 = 2976, the A4 width above.
std::int32_t MetricTo360(std::int64_t v) { return Clamp32((v * 360 + 127) / 254); }
// Takes hundredths of an inch: 850 gives 3060.
std::int32_t InchTo360(std::int64_t v) { return Clamp32((v * 360 + 50) / 100); }
// Rounds a non-negative quotient to the nearest integer; a divisor of 0 or less gives 0 instead of
// a division fault.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) { return b > 0 ? (a + b / 2) / b : 0; }

}  // namespace

bool CData::IsBorderlessRollWord(std::uint16_t L) {
    switch (L) {
    case 640: case 1664: case 2688: case 4736: case 16448: case 17280: case 18304: case 19328: case 21376: return true;
    default: return false;
    }
}

// Paper sizes ------------------------------------------------------------------------------------

int CData::FindUserPaperByCode(int code, std::uint16_t* index) {
    const std::uint16_t n = UserPaperCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::int32_t c = 0;
        if (GetUserPaperCode(i, &c) && c == code) {
            // The index is written only on a match, unlike in the lookups by mode, which set it to
            // 0 on failure.
            if (index) *index = i;
            return 1;
        }
    }
    return 0;
}

// Gives the size in 1/360 inch. Code 256 is the user size from the settings, codes above 767 are
// user papers and the others model papers. A null size is the only cause of a 0 result, since a
// code that cannot be resolved falls back to a default size.
int CData::GetPaperSize(int code, std::int32_t size[2], int outputPaper) {
    if (!size) return 0;
    const bool inch = GetUserPaperUnitField() == 2;
    auto userSize = [&](std::int64_t w, std::int64_t h, bool inchUnit) {
        if (inchUnit) {
            // An inch width is snapped to a roll width while its height is not: 850 becomes 3060
            // and then 2976. Metric sizes are only converted.
            size[0] = GetRollWidthClass(InchTo360(w));
            size[1] = InchTo360(h);
        } else {
            size[0] = MetricTo360(w);
            size[1] = MetricTo360(h);
        }
    };
    bool found = false;
    std::uint16_t index = 0;
    if (code == 256) {
        if (FindModelPaperByCode(256) >= 0) {
            userSize(GetUserPaperWidth(), GetUserPaperHeight(), inch);
            found = true;
        }
    } else if (code > 767) {
        // Unit 1 means metric, and any other value is converted as inches.
        std::int32_t raw[2] = {}, unit = 1;
        if (FindUserPaperByCode(code, &index) && GetUserPaperExtentRaw(index, raw, sizeof raw)) {
            GetUserPaperUnit(index, &unit);
            userSize(raw[0], raw[1], unit != 1);
            found = true;
        }
    } else {
        const int paper = FindModelPaperByCode(code);
        found = paper >= 0 && CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(paper), size, 2 * sizeof(std::int32_t));
    }
    if (!found) {
        // The stored user size stands in for an unresolved code, read as metric; A4 is used when
        // either side is 0.
        if (GetUserPaperWidth() != 0 && GetUserPaperHeight() != 0) {
            userSize(GetUserPaperWidth(), GetUserPaperHeight(), false);
        } else {
            size[0] = kA4Width360;
            size[1] = kA4Height360;
        }
    }
    const std::uint16_t L = GetLayoutFlags();
    if (IsBorderlessRollWord(L)) {
        // Words 16448, 17280, 18304, 19328 and 21376 have this bit and grow on all four sides by
        // the entry of the model paper. The words 640, 1664, 2688 and 4736 lack it and grow in
        // width only, by the left and right margins.
        if (L & 0x4000) {
            std::int32_t expansion[4] = {};
            const int paper = FindModelPaperByCode(code);
            if (paper >= 0 && GetPaperMarginEntry(static_cast<std::uint16_t>(paper), expansion)) {
                size[0] = Clamp32(std::int64_t(size[0]) + expansion[0] + expansion[2]);
                size[1] = Clamp32(std::int64_t(size[1]) + expansion[1] + expansion[3]);
            }
        } else {
            PaperMarginRecord r = GetPaperMarginRecord(code);
            size[0] = Clamp32(std::int64_t(size[0]) + r.margins[0] + r.margins[2]);
        }
    }
    if (outputPaper == 1 && IsCoverWord(L)) {
        PaperMarginRecord r = GetPaperMarginRecord(code);
        size[0] = Clamp32(std::int64_t(size[0]) + r.margins[0] + r.margins[2]);
        size[1] = Clamp32(std::int64_t(size[1]) + r.margins[1] + r.margins[3]);
    }
    return 1;
}

// Looks for a model paper the current source takes, then a user paper, and last the model's paper
// 256 whatever the source. The kind tells which table the index belongs to, so the two must be
// used together.
CData::PaperMarginRecord CData::GetPaperMarginRecord(int code) {
    PaperMarginRecord r;
    // Either state switches the lookup to the second trim index of the paper.
    const bool second = TestBits(Bits::LayoutFlags884, 0x2) || TestBits(Bits::State468, 0x80);
    std::uint16_t index = 0;
    std::int32_t number = -1;
    const int source = GetSourceIndex();
    if (FindPaperForMode(0, code, &index, source)) {
        r.kind = PaperMarginRecord::Model;
        r.index = index;
        second ? GetPaperTrimIndex2(index, &number) : GetPaperTrimIndex1(index, &number);
    } else if (FindUserPaperForMode(0, code, &index, source)) {
        r.kind = PaperMarginRecord::User;
        r.index = index;
        second ? GetUserPaperTrimIndex2(index, &number) : GetUserPaperTrimIndex1(index, &number);
    } else {
        const int user = FindModelPaperByCode(256);
        if (user >= 0) {
            r.kind = PaperMarginRecord::Model;
            r.index = static_cast<std::uint16_t>(user);
            second ? GetPaperTrimIndex2(r.index, &number) : GetPaperTrimIndex1(r.index, &number);
        }
    }
    // The number stays negative when no record supplied one; found is set only after the margin
    // set was really read.
    if (number >= 0 && GetMarginSet(static_cast<std::uint16_t>(number), r.margins, sizeof r.margins)) r.found = true;
    return r;
}

// Measures the paper that the margin record points to, so the record must come from the same code.
// Returns 0 when the extent cannot be read.
std::int32_t CData::PaperWidthIn360(const PaperMarginRecord& r, int code) {
    std::int32_t extent[2] = {};
    if (r.kind == PaperMarginRecord::User) {
        std::int32_t unit = 1;
        if (!GetUserPaperExtentRaw(r.index, extent, sizeof extent)) return 0;
        GetUserPaperUnit(r.index, &unit);
        return unit != 1 ? GetRollWidthClass(InchTo360(extent[0])) : MetricTo360(extent[0]);
    }
    if (code == 256)
        return GetUserPaperUnitField() == 2 ? InchTo360(GetUserPaperWidth()) : MetricTo360(GetUserPaperWidth());
    return CCfgDat::GetPaperExtent(r.index, extent, sizeof extent) ? extent[0] : 0;
}

void CData::GetPaperMargins(int code, int kind, std::int32_t margins[4], std::int32_t second[4], std::int32_t* extra) {
    const PaperMarginRecord r = GetPaperMarginRecord(code);
    // The steps below change m in order, while r keeps the table values that the left-right
    // difference still needs.
    std::int32_t m[4] = {r.margins[0], r.margins[1], r.margins[2], r.margins[3]};
    const std::uint32_t s468 = GetBitsWord(Bits::State468);
    const bool expansion456 = TestBits(Bits::State456, 0x4) != 0;
    // b. No side margins for the borderless states.
    if ((s468 & 0x8) || expansion456) m[0] = m[2] = 0;
    // c. No top and bottom margins for the roll states.
    const int source = GetSourceIndex();
    const bool sourceCap80000 = source >= 0 && TestSourceCaps(static_cast<std::uint16_t>(source), 0x80000);
    bool noVertical = false;
    // With this capability, state 0x8 clears top and bottom only if the roll option is 0 or state
    // 0x80 is set as well, and state 0x1 only if the source lacks 0x80000.
    if (TestModelCapsD(0x200))
        noVertical = ((s468 & 0x8) && GetRollOption() == 0) || ((s468 & 0x8) && (s468 & 0x80)) ||
                     ((s468 & 0x1) && !sourceCap80000) || (expansion456 && GetRollOption() == 0);
    else
        noVertical = (s468 & 0x1) || expansion456;
    if (noVertical) m[1] = m[3] = 0;
    // d. The printable width the source takes.
    const int bin = FindSourceById(GetDefaultSource());
    if (bin >= 0 && r.kind != PaperMarginRecord::None) {
        std::int32_t limits[2] = {};
        GetSourceQword38(static_cast<std::uint16_t>(bin), limits, sizeof limits);
        std::int64_t limit = limits[0];
        // The side margins were zeroed above in these states, so the limit is widened by those of
        // the output paper to compare like with like.
        if ((s468 & 0x8) || expansion456) {
            const PaperMarginRecord out = GetPaperMarginRecord(GetPaperCodeField());
            limit += std::int64_t(out.margins[0]) + out.margins[2];
        }
        // Each source has two availability bits, the even one for printed paper: source 2 uses bit
        // 4. From source 16 on the shift would leave the 32-bit word, so the bit is 0 and no limit
        // applies.
        const std::uint32_t printedBit = bin < 16 ? 1u << (2 * bin) : 0;
        std::uint32_t availability = 0;
        if (r.kind == PaperMarginRecord::User) GetUserPaperAvailability(r.index, &availability);
        else GetPaperAvailability(r.index, &availability);
        // The right margin takes up whatever the source cannot print: width 2976, margins of 60
        // and a limit of 2800 leave 2856, so the right margin becomes 2976 - 60 - 2800 = 116.
        const std::int64_t f = PaperWidthIn360(r, code);
        // A source that gives no printable width (0) limits nothing.
        if (limits[0] > 0 && (availability & printedBit) && f - m[0] - m[2] > limit) m[2] = Clamp32(f - m[0] - limit);
    }
    // e. The symmetric margins.
    std::uint32_t paperClass = 0;
    if (r.kind == PaperMarginRecord::Model) GetPaperClass(r.index, &paperClass);
    const bool autoDuplex = IsAutoDuplexOn() != 0;
    if (extra) *extra = 0;
    if (TestBits(Bits::LayoutFlags884, 0x1) || (kind == 1 && IsBookletOn()) || (autoDuplex && !TestModelCapsE(0x4000))) {
        // Taken from the table margins, because m is about to lose the difference.
        if (extra) *extra = r.margins[2] - r.margins[0];
        m[0] = m[2] = std::max(m[0], m[2]);
        if (paperClass == 3) {
            // For this class a bottom margin above 41 stays and the top grows by the excess over
            // 42: top 50 and bottom 100 give top 108. Otherwise the bottom takes the top's value.
            if (m[3] > 41) m[1] += m[3] - 42;
            else m[3] = m[1];
        } else {
            m[1] = m[3] = std::max(m[1], m[3]);
        }
    }
    // Applies to the document paper only and takes the smaller margin, after any step above that
    // may have taken the larger.
    if (TestModelCapsE(0x4000) && autoDuplex && (GetLayout() == 2 || GetLayout() == 3) && kind == 0)
        m[1] = m[3] = std::min(m[1], m[3]);
    // Swapping both pairs amounts to a half turn of the sheet. It precedes the binding step, which
    // needs the margins on their final sides.
    if (TestBits(Bits::State456, 0x100) != TestBits(Bits::State456, 0x800)) {
        std::swap(m[0], m[2]);
        std::swap(m[1], m[3]);
    }
    // 5. The binding margin on the binding side.
    std::fill(second, second + 4, 0);
    if (IsDuplexOnWithoutBooklet() && !TestBits(Bits::BindingFlags, 0x20)) {
        std::int32_t size[2] = {};
        GetPaperSize(code, size, kind);
        // For layout 2, a printable area narrower than it is high reverses the choice between the
        // two edge tables below.
        const bool narrow = GetLayout() == 2 && (std::int64_t(size[0]) - m[0] - m[2]) < (std::int64_t(size[1]) - m[1] - m[3]);
        const int edge = GetBindingEdge();
        int side = 0;
        // The side is an index into m: 0 left, 1 top, 2 right, 3 bottom. In portrait without
        // narrow, edge 1 binds right, edge 2 at the top and any other edge left.
        if ((GetOrientation() == 1) != narrow) side = edge == 1 ? 2 : edge == 2 ? 1 : 0;
        else side = edge == 0 ? 1 : edge == 1 ? 3 : edge == 2 ? 2 : 0;
        const std::int32_t binding = GetBindingMarginIn360();
        // The binding margin is a minimum, not an addition. A margin of 60 with binding 100
        // becomes 100 and second records the added 40; a margin that is already wide enough stays.
        if (m[side] < binding) {
            second[side] = binding - m[side];
            m[side] = binding;
        }
    }
    std::copy(m, m + 4, margins);
}

int CData::GetPaperSizeAndMargins(std::int32_t size[2], std::int32_t margins[4], std::int32_t second[4],
                                  std::int32_t* extra, int which) {
    // Cleared first so that each early return below leaves defined zeros.
    std::fill(size, size + 2, 0);
    std::fill(margins, margins + 4, 0);
    std::fill(second, second + 4, 0);
    if (extra) *extra = 0;
    if (which == 255) return 1;
    // Selector 1 is the output paper; any other value except 255, which leaves all zeros, is the
    // document paper.
    if (which == 1) {
        GetPaperSize(GetPaperCodeField(), size, 1);
        GetPaperMargins(GetPaperCodeField(), 1, margins, second, extra);
        return 1;
    }
    GetPaperSize(GetPaperSize(), size, 0);
    // When this test holds, the document paper reports its size with zero margins.
    if (TestBits(Bits::PaperFlags888, 0x2 | 0x8)) return 1;
    GetPaperMargins(GetPaperSize(), 0, margins, second, extra);
    return 1;
}

// The geometry of one pass ------------------------------------------------------------------------

void CData::ComputePageMetrics(PageGeometry& g) {
    g = PageGeometry{};
    const std::int64_t rx = GetResolutionX(), ry = GetResolutionY();
    // Multiplies in 64 bits before dividing, and truncates: 2976 at 600 dots per inch gives 4960.
    auto dots = [&](std::int32_t v, bool vertical) { return Clamp32((vertical ? ry : rx) * v / 360); };
    auto paper = [&](int which, std::int32_t size[2], std::int32_t margins[4], std::int32_t second[4], std::int32_t* extra) {
        std::int32_t s[2], m[4], b[4], e = 0;
        GetPaperSizeAndMargins(s, m, b, &e, which);
        size[0] = dots(s[0], false);
        size[1] = dots(s[1], true);
        for (int i = 0; i < 4; ++i) {
            margins[i] = dots(m[i], i % 2 == 1);
            if (second) second[i] = dots(b[i], i % 2 == 1);
        }
        if (extra) *extra = dots(e, true);
    };
    paper(0, g.documentSize, g.documentMargins, nullptr, nullptr);
    paper(1, g.outputSize, g.outputMargins, g.secondMargins, &g.marginDifference);
    // Printable sizes (a user size from outside can be near the 32-bit limits).
    auto printable = [](const std::int32_t* size, const std::int32_t* m, int axis) {
        return Clamp32(std::int64_t(size[axis]) - m[axis] - m[axis + 2]);
    };
    // P is the printable area of the document and Q that of the output paper, both in dots; the
    // scale is found from this pair.
    const std::int32_t P[2] = {printable(g.documentSize, g.documentMargins, 0), printable(g.documentSize, g.documentMargins, 1)};
    const std::int32_t Q[2] = {printable(g.outputSize, g.outputMargins, 0), printable(g.outputSize, g.outputMargins, 1)};
    std::int32_t S[2], O[2];
    ComputeLayoutScale(P, Q, &g, S, O);
    // S is the resolution after scaling. If it equals the device resolution on both axes, the page
    // is not scaled and its own size and margins serve as the logical ones.
    if (std::int64_t(S[0]) == rx && std::int64_t(S[1]) == ry) {
        std::copy(g.documentSize, g.documentSize + 2, g.logicalSize);
        std::copy(g.documentMargins, g.documentMargins + 4, g.logicalOffsets);
        return;
    }
    if (rx <= 0 || ry <= 0) return;
    const std::int64_t lx = S[0], ly = S[1];
    // Scales the document paper by S over the device resolution: 4960 dots with S 300 at 600 give
    // 2480.
    const std::int64_t width = std::int64_t(g.documentSize[0]) * lx / rx, height = ly * g.documentSize[1] / ry;
    const std::int64_t left = RoundDiv(std::int64_t(g.documentMargins[0]) * lx, rx);
    const std::int64_t top = RoundDiv(ly * g.documentMargins[1], ry);
    g.logicalSize[0] = Clamp32(width);
    g.logicalSize[1] = Clamp32(height);
    g.logicalOffsets[0] = Clamp32(left);
    g.logicalOffsets[1] = Clamp32(top);
    if (!IsHalfOffsetWord(GetLayoutFlags())) {
        // The right offset is what remains after the left offset and O: 2480 - 2300 - 50 = 130. It
        // stops at 0 when the content is wider than the page.
        g.logicalOffsets[2] = Clamp32(std::max<std::int64_t>(0, width - O[0] - left));
        g.logicalOffsets[3] = Clamp32(std::max<std::int64_t>(0, height - O[1] - top));
    }
}

void CData::StorePageMetrics(const PageGeometry& g) {
    DriverDevMode& d = Priv();
    d.dwOption792 = static_cast<std::uint32_t>(g.scaled[0]);
    d.dwOption796 = static_cast<std::uint32_t>(g.scaled[1]);
    std::copy(g.outputSize, g.outputSize + 2, d.szArea808);
    std::copy(g.outputMargins, g.outputMargins + 4, d.rcArea816);
    d.dwOption780 = static_cast<std::uint32_t>(g.marginDifference);
    std::copy(g.secondMargins, g.secondMargins + 4, d.rcArea832);
    std::copy(g.logicalSize, g.logicalSize + 2, d.szArea848);
    std::copy(g.logicalOffsets, g.logicalOffsets + 4, d.rcArea856);
    std::copy(g.logical, g.logical + 2, d.ptArea800);
}

void CData::UpdatePageScale() {
    std::uint16_t scale = 100;
    // Read before any temporary settings are pushed, so these belong to the real page.
    const std::int64_t x = Priv().ptArea800[0], y = Priv().ptArea800[1];
    // A base of 0 or less counts as 100 %. Otherwise the result is rounded: 424 of 600 gives 71.
    auto percent = [](std::int64_t a, std::int64_t b) { return b > 0 ? RoundDiv(100 * a, b) : 100; };
    if (TestBits(Bits::PaperFlags888, 0x8)) {
        // Under this flag the percentage is an input, so it is only held within 10 to 400 and not
        // derived.
        scale = static_cast<std::uint16_t>(std::clamp<int>(GetScalePercent(), 10, 400));
        SetScalePercent(scale);
        return;
    }
    std::int64_t s = 100;
    if (IsPageScaleWord(GetLayoutFlags())) {
        // The same page at 100 % scaling, on a copy of the settings.
        std::int64_t bx = 0, by = 0;
        DriverDevMode copy = *GetDevModeBlock();
        copy.wScale = 100;
        // Puts the copy into the fixed-scale state, so that the 100 set above is used for the
        // comparison page.
        copy.dwPaperFlags888 = (copy.dwPaperFlags888 & ~0x6u) | 0x8u;
        PageGeometry g;
        // The copy is pushed only when no block is saved yet, and popped straight after the pass
        // so that the real settings are active again. If it cannot be pushed, the current settings
        // are measured instead.
        if (!HasSavedDevMode() && PushDevMode(&copy)) {
            ComputePageMetrics(g);
            PopDevMode(nullptr);
        } else {
            ComputePageMetrics(g);
        }
        bx = g.logical[0];
        by = g.logical[1];
        // The smaller axis decides, so the percentage never overstates either direction.
        s = std::min(percent(x, bx), percent(y, by));
    } else {
        s = std::min(percent(x, GetResolutionX()), percent(y, GetResolutionY()));
    }
    // A very small page rounds to 0, which is raised to 1; the upper cap fits the 16-bit scale.
    if (s <= 0) s = 1;
    SetScalePercent(static_cast<std::uint16_t>(std::min<std::int64_t>(s, 0xFFFF)));
}

int CData::GetMaxPosterLayout() {
    // No 16-bit paper size reaches the limits of the larger posters: the layout with most pages.
    return -3;
}

int CData::GetPosterLimit() { return IsPosterLayout() ? GetMaxPosterLayout() : -3; }

}  // namespace kv::driverui
