// The duplex chains: the checked duplex change and its follow-up, the duplex mode against the
// source, the booklet binding edge, the binding-margin range, and the small layout setters of
// the item dispatcher that end in the page-layout pass.
#include <algorithm>
#include <cstdint>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

// Binding-margin range ---------------------------------------------------------------------------

void CData::GetDuplexMarginRange(std::uint16_t range[2], int unit) {
    const bool metric = unit == 1;
    auto setDefault = [&] {
        range[0] = metric ? 30 : 12;
        range[1] = metric ? 300 : 118;
    };
    if (IsDuplexOn() && TestBits(Bits::BindingFlags, 0x1)) return setDefault();
    const PaperMarginRecord r = GetPaperMarginRecord(GetPaperCodeField());
    const std::int32_t* m = r.margins;
    const int o = GetOrientation(), l = GetLayout(), edge = GetBindingEdge();
    // Orientation 2 and layout 2 each turn the page, so both together cancel out. The turn decides
    // which of the paper's margins lies at the binding edge.
    const bool turned = (o == 2 && l != 2) || (o == 1 && l == 2);
    std::int64_t e = 0;
    if (IsDuplexOn() && edge == 1) e = turned ? m[3] : m[2];
    else if (IsDuplexOn() && edge == 2) e = turned ? m[2] : m[1];
    else e = turned ? m[1] : m[0];
    // Converts 1/360 inch to 0.1 mm, adding half the divisor to round. A margin of 60 gives (15240
    // + 180) / 360 = 42, that is 4.2 mm.
    std::int64_t g = (e * 254 + 180) / 360;
    if (TestModelCapsE(0x4000) && IsDuplexOn() && TestBits(Bits::BindingFlags, 0x4 | 0x20) && edge == 1 && turned) g = 160;
    // Rounds 0.1 mm to 0.01 inch: 30 gives 12 and 300 gives 118, the same figures as the fixed
    // limits.
    auto inch = [](std::int64_t v) { return static_cast<std::uint16_t>((v * 100 + 127) / 254); };
    // A paper margin above 30 mm leaves a single permitted value, so clamping afterwards yields
    // exactly that value. Lower and upper bound stay in order in each branch, as std::clamp
    // requires.
    if (g > 300) {
        range[0] = range[1] = metric ? static_cast<std::uint16_t>(std::min<std::int64_t>(g, 0xFFFF)) : inch(std::min<std::int64_t>(g, 0xFFFF));
    } else if (g >= 30) {
        range[0] = metric ? static_cast<std::uint16_t>(g) : inch(g);
        range[1] = metric ? 300 : 118;
    } else {
        setDefault();
    }
}

void CData::GetDuplexMarginRangeForUnit(std::uint16_t range[2]) {
    GetDuplexMarginRange(range, TestBits(Bits::BindingFlags, 0x10) ? 1 : 2);
}

// A value outside the range is moved to the nearest bound, not refused. Callers rely on this:
// passing 0 selects the lowest permitted margin.
void CData::SetBindingMargin(std::uint16_t v) {
    std::uint16_t range[2];
    GetDuplexMarginRangeForUnit(range);
    SetBindingMarginField(std::clamp(v, range[0], range[1]));
}

// The small layout setters -------------------------------------------------------------------------

void CData::UpdatePageLayoutAndScale() {
    UpdatePageLayout();
    FixScaleForFit();
}

void CData::SetPageStateFlag(int on) {
    SetBits(Bits::State456, 0x100, on);
    UpdatePageLayoutAndScale();
}

void CData::SetLayoutFlags(std::uint32_t value) {
    Priv().dwLayoutFlags880 = value;
    UpdatePageLayoutAndScale();
}

// Unlike SetLayoutFlags, this runs only the layout pass and leaves the scale as it is.
void CData::ToggleLayoutFlags(std::uint32_t mask) {
    Priv().dwLayoutFlags880 ^= mask;
    UpdatePageLayout();
}

// Sets the bits only when on is exactly 1; another value clears them.
void CData::ModifyLayoutFlags(std::uint32_t mask, int on) {
    if (on == 1) Priv().dwLayoutFlags880 |= mask;
    else Priv().dwLayoutFlags880 &= ~mask;
    UpdatePageLayout();
}

void CData::SetStateFlags472(std::uint32_t value) {
    Priv().dwStateFlags472 = value;
    UpdatePageLayoutAndScale();
}

void CData::SetDuplexOptionFlags(int n) {
    switch (n) {
    case 0: Priv().dwLayoutFlags884 &= ~0x1u; break;
    case 1: Priv().dwLayoutFlags884 |= 0x1u; break;
    case 2: Priv().dwLayoutFlags884 &= ~0x2u; break;
    case 3: Priv().dwLayoutFlags884 |= 0x2u; break;
    default: return;
    }
    // The dependency rules write bit 0x2 as well, so a choice made through 2 or 3 lasts only when
    // none of them decides otherwise.
    UpdateDuplexDependencies();
    UpdatePageLayoutAndScale();
}

// Setting the layout already in force does nothing, which also ends the mutual calls between this
// method and the duplex methods.
void CData::SetLayout(std::int16_t layout) {
    const std::int16_t old = GetLayout();
    if (layout == old) return;
    // Stored before the follow-up work, because the binding-edge and margin rules read the layout
    // back through GetLayout.
    SetLayoutField(layout);
    const int L = layout;
    if (L >= -4 && L <= -1) {
        Priv().dwLayout876 = 0;
        SetBits(Bits::State456, 0x40, 0);
        // Layouts -4 to -1 and duplex exclude each other. Here the layout wins; when duplex is
        // switched on, UpdateDuplexSettings returns such a layout to 1.
        if (IsDuplexOn()) ChangeDuplex(1);
        UpdatePageLayout();
        FixScaleForFit();
    } else if (L == 1) {
        SetBits(Bits::State456, 0x40, 0);
        if (old == 2 && (GetLayoutWord874() & 0xF) == 2) SetLayoutWord874(0);
        Priv().dwLayoutFlags880 = 0;
        Priv().dwLayout876 = 0;
        CheckPaperFeatures();
        UpdatePageLayout();
        FixScaleForFit();
    } else if (L == 2 || L == 3) {
        const int n = GetLayoutWord874() & 0xF;
        // For layout 2 the low four bits of the word follow the orientation: when it suits the
        // area, 1 and 3 become 1 and other values 0; otherwise the word becomes 2. Leaving layout
        // 2 for 3 clears a 2.
        if (L == 2) SetLayoutWord874(IsOrientationForArea() ? ((n == 3 || n == 1) ? 1 : 0) : 2);
        else if (old == 2 && n == 2) SetLayoutWord874(0);
        UpdatePageLayout();
        // A booklet's binding edge follows the new page shape.
        if (IsBookletOn()) FixBookletBindingEdge();
        CheckPaperFeatures();
        // The margin range depends on the layout, so a margin that was valid before may now lie
        // outside it.
        if (IsDuplexOn()) ClampBindingMargin();
    }
    if (IsDuplexOn()) FixBindingEdgeForLayout();
}

void CData::ClampBindingMargin() {
    std::uint16_t range[2];
    GetDuplexMarginRangeForUnit(range);
    SetBindingMarginField(std::clamp(GetBindingMarginField(), range[0], range[1]));
}

// Values other than 1 and 2 are ignored. The new orientation is written first, since the
// watermark, margin and binding steps below work from the current settings.
void CData::SetOrientation(std::int16_t v) {
    if (v != 1 && v != 2) return;
    Pub().dmOrientation = v;
    if (IsBookletOn()) FixBookletBindingEdge();
    if (IsWatermarkOn()) UpdateWatermarkPlacement();
    const int n = GetLayoutWord874() & 0xF;
    if (IsOrientationForArea()) {
        if (n == 2 && GetLayout() == 2) SetLayoutWord874(0);
    } else if (n != 2 && GetLayout() == 2) {
        SetLayoutWord874(2);
    }
    if (IsDuplexOn()) {
        ClampBindingMargin();
        // With bit 0x20 set the edge is kept and the duplex value follows it; without it the
        // duplex value is kept and the edge follows.
        if (TestBits(Bits::BindingFlags, 0x20)) ChooseDuplexForBindingEdge();
        else FixBindingEdgeForLayout();
    }
}

// Booklet, standard duplex and the binding edges --------------------------------------------------

void CData::SetBookletDuplex() {
    // The flag goes first because the margin range tests it: with duplex on it selects the fixed
    // default limits.
    SetBits(Bits::BindingFlags, 0x1, 1);
    SetPageStateFlag(0);
    SetLayout(1);
    FixBookletBindingEdge();
    UpdateDuplexSettings();
}

void CData::SetStandardDuplex() {
    // The booklet bits are dropped before the edge is chosen, so that the steps below no longer
    // see a booklet.
    if (IsBookletOn()) Priv().dwBindingFlags &= ~0x201u;
    if (IsBindingEdge0()) SetBindingEdge0();
    else if (IsBindingEdge1()) SetBindingEdge1();
    else if (IsBindingEdge2()) SetBindingEdge2();
    else {
        // With none of the three edges in force, duplex 2 is assumed and the edge is fitted to it.
        SetDuplex(2);
        FixBindingEdgeForLayout();
    }
    UpdateDuplexSettings();
}

void CData::SetBindingEdge(std::uint16_t edge) {
    // The edge must be stored before the duplex value is derived, because the derivation reads it
    // back.
    SetBindingEdgeField(edge);
    ChooseDuplexForBindingEdge();
    UpdatePageLayout();
}

// The duplex chains ---------------------------------------------------------------------------------

int CData::IsDuplexKindAvailable(int kind) {
    const int s = GetSourceIndex();
    if (s < 0 || !TestSourceCaps(static_cast<std::uint16_t>(s), 0x100000)) return 0;
    if (!TestModelFeature(kind)) return 0;
    return SourceAllowsDuplexKind(static_cast<std::uint16_t>(s), kind);
}

// Square paper is blocked outright. Otherwise the model paper decides, and a user paper is
// consulted only when the code is not a model paper.
int CData::IsOutputPaperDuplexBlocked() {
    const int code = GetPaperCodeField();
    if (IsSquarePaper(code)) return 1;
    const int paper = FindModelPaperByCode(code);
    if (paper >= 0) return HasPaperCapability(static_cast<std::uint16_t>(paper), 0x10000);
    std::uint16_t user = 0;
    return FindUserPaperByCode(code, &user) && TestUserPaperFlags14(user, 0x10000);
}

// The checked way to change duplex: the source, the duplex kind and the paper can each force it
// back to 1. SetDuplex, by contrast, is called here only once the value is settled.
void CData::ChangeDuplex(int v) {
    std::uint16_t range[2];
    GetDuplexMarginRangeForUnit(range);
    const std::uint16_t lo = range[0];
    // An unchanged value takes a short path without a layout pass: duplex on renews collate and
    // the binding edge, duplex off clears the binding flags.
    if (v == GetDuplex()) {
        if (v == 2 || v == 3) {
            SetCollateField(1);
            FixBindingEdgeForLayout();
        } else {
            Priv().dwBindingFlags &= ~0x265u;
        }
        return;
    }
    ResetLayoutForPaper();
    const int s = GetSourceIndex();
    const bool capable = s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), 0x100000);
    const int kind = GetDuplexKind();
    if (!capable || (kind != 0 && !SourceAllowsDuplexKind(static_cast<std::uint16_t>(s), kind))) {
        SetDuplex(1);
        SetBindingMargin(lo);
        // The refusal does not return: v becomes 1 so that the common steps below still bring the
        // margin, the edge and the dependent settings in line.
        v = 1;
    }
    if (IsOutputPaperDuplexBlocked()) v = 1;
    if (v < 1 || v > 3) {
        SetDuplex(1);
        SetBindingMargin(lo);
    } else {
        SetDuplex(v);
        if (v == 1) SetBindingMargin(lo);
        FixBindingEdgeForLayout();
    }
    // A booklet always uses duplex 2, so it overrides the value chosen above, even a 1.
    if (IsBookletOn()) SetDuplex(2);
    UpdateDuplexSettings();
}

// Brings the dependent settings in line with the duplex state: collate, state bits, layout,
// binding edge and margin. It reads that state and so must run after duplex has been changed.
void CData::UpdateDuplexSettings() {
    if (IsDuplexOn()) {
        SetCollateField(1);
        // Bit 0x20 together with orientation 2 is the one case in which the page-state bit 0x100
        // is left alone.
        if (!(TestBits(Bits::BindingFlags, 0x20) && GetOrientation() == 2)) {
            SetBits(Bits::State456, 0x100, 0);
            UpdatePageLayoutAndScale();
        }
        SetBits(Bits::State456, 0x80, 0);
        if (GetLayout() < 0) SetLayout(1);
        FixBookletBindingEdge();
        FixBindingEdgeForLayout();
        std::uint16_t range[2];
        GetDuplexMarginRangeForUnit(range);
        const std::uint16_t m = GetBindingMarginField();
        if (m < range[0] || m > range[1]) {
            SetBindingMargin(range[0]);
            SetBits(Bits::BindingFlags, 0x10, IsMetricLocale());
        }
    } else {
        Priv().dwBindingFlags &= ~0x265u;
        SetCollateField(TestModelCapsE(0x20000000) ? 1 : 0);
        SetBits(Bits::State456, 0x80, TestModelCapsE(0x40000000));
        // The 0 is clamped, so the margin ends at the lower bound of its range, not at 0.
        SetBindingMargin(0);
    }
    if (TestModelCapsE(0x4000)) {
        UpdateDuplexDependencies();
        UpdatePageLayoutAndScale();
    }
}

// Lowers the current duplex kind until the source, model and media all accept it: 3 falls to 0,
// and 2 falls to 1 or 0. If the kind is unchanged, nothing is touched.
void CData::SetDuplexMode(int keepManual) {
    const int c = GetDuplexKind();
    const int s = GetSourceIndex();
    int m = (s >= 0 && TestSourceCaps(static_cast<std::uint16_t>(s), 0x100000)) ? c : 0;
    const int listed = FindMediaById(GetCurrentMediaId());
    const auto media = static_cast<std::uint16_t>(listed < 0 ? 0 : listed);
    if (m == 3 && !IsDuplexKindAvailable(3)) m = 0;
    if (m == 2) {
        // If the source or model lacks kind 2, duplex is given up; if only the media refuses it,
        // kind 1 is still tried by the next test. Kind 1 also needs keepManual to be nonzero.
        if (!IsDuplexKindAvailable(2)) m = 0;
        else if (!MediaAllowsDuplexKind(media, 2)) m = 1;
    }
    if (m == 1) m = (IsDuplexKindAvailable(1) && MediaAllowsDuplexKind(media, 1) && keepManual) ? 1 : 0;
    if (m == c) return;
    if (m == 0) {
        ChangeDuplex(1);
        Priv().dwBindingFlags &= ~0x2E5u;
    } else if (m == 1) {
        // Passing the current value takes ChangeDuplex's short path, so duplex stays as it is. The
        // mask 0x264 then spares bit 0x1, which the mask for kind 0 clears.
        ChangeDuplex(GetDuplex());
        Priv().dwBindingFlags &= ~0x264u;
    }
    if (TestModelCapsE(0x4000)) {
        UpdateDuplexDependencies();
        UpdatePageLayoutAndScale();
    }
}

void CData::FixBookletBindingEdge() {
    if (!IsBookletOn()) return;
    const bool upright = IsOrientationForArea() != 0;
    const int e = GetBindingEdge();
    // A booklet on an upright area may not use edge 2, and on a turned area it must. An edge that
    // already fits returns early, which saves the layout pass and keeps the user's margin.
    if (upright && e == 2) SetBindingEdgeField(0);
    else if (!upright && (e == 0 || e == 1)) SetBindingEdgeField(2);
    else return;
    ChooseDuplexForBindingEdge();
    UpdatePageLayout();
    std::uint16_t range[2];
    GetDuplexMarginRangeForUnit(range);
    SetBindingMargin(range[0]);
}

int CData::SetDuplexType(int n) {
    // Read before ChangeDuplex, which can clear these very bits. Flags of 0x201 keep only 0x1 for
    // type 1; for type 2 they keep both bits and gain 0x4.
    const std::uint32_t before = GetBindingFlags();
    switch (n) {
    case 0: ChangeDuplex(1); return 1;
    case 1:
    case 2:
        ChangeDuplex(GetDuplexForBindingEdge());
        Priv().dwBindingFlags &= ~0x265u;
        Priv().dwBindingFlags |= before & 0x1;
        if (n == 2) {
            Priv().dwBindingFlags |= 0x4;
            Priv().dwBindingFlags |= before & 0x200;
        }
        return 1;
    case 3:
        // Binding edge 0 through its setter: the flip for that edge switches duplex on, then the
        // page is laid out again.
        SetBindingEdge0();
        // The flags are rewritten only after the edge setter has run, so that 0x20 is the one bit
        // of this group left standing.
        Priv().dwBindingFlags &= ~0x265u;
        Priv().dwBindingFlags |= 0x20;
        return 1;
    default: return 0;
    }
}

}  // namespace kv::driverui
