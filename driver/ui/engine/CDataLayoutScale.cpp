// The scaling of the document page onto the printed paper for the page layout, the layout word
// that selects it, and the normalisation of a DEVMODE merged from outside.
//
// All sizes are device dots of dwResolutionX / dwResolutionY. Products are formed in 64 bits and
// the results clamped to 32 bits; a printable size or resolution of 0 or less selects 100 % (the
// scale pair is the resolution and the scaled size 0 x 0), so no division uses a zero.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

using modeldata::CfgTable;
namespace {

using std::int64_t;

std::int32_t Clamp32(int64_t v) {
    return static_cast<std::int32_t>(std::clamp<int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
}
// rnd(a / b) = (a + b / 2) / b; b > 0.
int64_t RoundDiv(int64_t a, int64_t b) { return (a + b / 2) / b; }
int64_t CeilDiv(int64_t a, int64_t b) { return (b + a - 1) / b; }
int64_t Percent(int64_t v, int64_t scale) { return (v * scale + 50) / 100; }

enum class Scaling { None, Fit, Cover, NUp, NUpPercent, Poster, PosterPercent, FixedPercent, BindingHalf, BindingHalfPercent };

Scaling ScalingOf(std::uint16_t word) {
    switch (word) {
    case 0: case 1: case 16: case 17: case 128: case 384: case 640: case 1152: case 1408: case 1664: case 2176:
    case 2432: case 2688: case 4224: case 4480: case 4736: case 8208: case 8209: case 16448: case 17280: case 18304:
    case 19328: case 21376:
        return Scaling::Fit;
    case 64: case 65: case 72: case 896: case 897: case 1920: case 1921: case 2944: case 2945: case 4992: case 4993:
    case 8272:
        return Scaling::Cover;
    case 4: case 5: case 20: case 21: case 8212: case 8213: return Scaling::NUp;
    case 6: case 22: case 8214: return Scaling::NUpPercent;
    case 8: case 9: return Scaling::Poster;
    case 10: return Scaling::PosterPercent;
    case 2: case 18: case 8210: return Scaling::FixedPercent;
    case 32: case 33: case 8224: case 8225: return Scaling::BindingHalf;
    case 34: case 8226: return Scaling::BindingHalfPercent;
    default: return Scaling::None;
    }
}

}  // namespace

// The layout word -------------------------------------------------------------------------------

std::uint16_t CData::GetLayoutFlags() {
    std::uint32_t L = 0;
    const std::uint32_t paper = GetBitsWord(Bits::PaperFlags888);
    if (paper & 0x1) L |= (paper & 0x2) ? 0x1 : 0x2;
    if (GetLayout() > 1) L |= 0x4;
    if (GetLayout() < 1) L |= 0x8;
    if (IsDuplexOnWithoutBooklet()) {
        L |= 0x10;
        if (IsAutoDuplexOn()) L |= 0x2000;
    }
    if (IsBookletOn()) L |= 0x20;
    const std::uint32_t s468 = GetBitsWord(Bits::State468), s472 = GetBitsWord(Bits::State472);
    const bool rollModel = TestModelCapsD(0x200) != 0;
    const bool expansion = rollModel ? ((s468 & 0x8) && !(s468 & 0x1) && !(s468 & 0x80)) : TestBits(Bits::State456, 0x4) != 0;
    if (expansion) {
        L |= 0x40;
        if (GetRollOption() == 1) L |= 0x4000;
        return static_cast<std::uint16_t>(L);
    }
    const bool roll = rollModel ? ((s468 & 0x8) || ((s468 & 0x1) && !(s468 & 0x80))) : (s468 & (0x1 | 0x8)) != 0;
    if (roll) {
        L |= 0x80;
        if (!(s468 & 0x100)) L |= 0x100;
        if (s468 & 0x8) L |= 0x200;
        if (rollModel && (L & 0x100) && (L & 0x200) && GetRollOption() == 1) L |= 0x4000;
        if ((s472 & 0x1) && !(s472 & 0x2) && !(s472 & 0x8)) L |= 0x400;
        if ((s472 & 0x1) && (s472 & 0x2) && !(s472 & 0x8)) L |= 0x800;
        if ((s472 & 0x1) && (s472 & 0x8) && !(s472 & 0x2)) L |= 0x1000;
    }
    return static_cast<std::uint16_t>(L);
}

std::int32_t CData::GetBindingMarginIn360() const {
    const std::int64_t m = GetBindingMarginField();
    if (TestBits(Bits::BindingFlags, 0x10)) return static_cast<std::int32_t>(m * 360 / 254);
    return static_cast<std::int32_t>((m * 254 / 100) * 360 / 254);
}

// Scaling ---------------------------------------------------------------------------------------

namespace {

// The sizes, resolution and percentage one computation works on, and its results. A scale
// equal to the resolution is 100 %.
struct ScaleWork {
    ScaleWork(const CData& d, const std::int32_t P[2], const std::int32_t Q[2])
        : pw(P[0]), ph(P[1]), qw(Q[0]), qh(Q[1]),
          rx(std::min<std::uint32_t>(d.GetResolutionX(), 0x7FFFFFFF)),
          ry(std::min<std::uint32_t>(d.GetResolutionY(), 0x7FFFFFFF)), scale(d.GetScalePercent()), sx(rx), sy(ry) {}
    // The smaller (or larger) of an x-axis scale a (against Rx) and a y-axis scale b (against Ry)
    // for both axes: the same value at equal resolutions, the same proportion at unequal ones.
    void Pick(int64_t a, int64_t b, bool larger) {
        if (rx == ry) {
            sx = sy = larger ? std::max(a, b) : std::min(a, b);
            return;
        }
        const bool xWins = larger ? a * ry >= b * rx : a * ry <= b * rx;
        if (xWins) {
            sx = a;
            sy = a * ry / rx;
        } else {
            sy = b;
            sx = b * rx / ry;
        }
    }
    void PickMin(int64_t a, int64_t b) { Pick(a, b, false); }
    // The N-up cell: two pages halve the longer side, four pages both.
    void Cell(const CData& d, int64_t& cw, int64_t& ch) const {
        if (d.GetLayout() == 2) {
            cw = std::max(qw, qh) / 2;
            ch = std::min(qw, qh);
        } else {
            cw = qw / 2;
            ch = qh / 2;
        }
    }
    void Poster(const CData& d) {
        const std::uint32_t f = d.GetBitsWord(CData::Bits::LayoutFlags880);
        const int64_t n = std::abs(static_cast<int>(d.GetLayout()));
        const int64_t m = ((f & 0x1) && (f & 0x8)) ? rx * 20 / 360 : 0;
        int64_t v = 0, w = 0;
        if ((f & 0x2) && (f & 0x8)) {
            v = rx * 142 / 360;
            if (f & 0xA) w = rx * 98 / 360;
        }
        if (n >= 1 && n <= 3) {
            const int64_t h = (n * m + w * (n + 1)) * 2 + n * v;
            PickMin((qw * (n + 1) - h) * rx / pw, ry * (qh * (n + 1) - h) / ph);
            return;
        }
        // Poster on two sheets: taken against 360 dots, as the model's posters of this kind are.
        const double a = 2.0 * static_cast<double>(m) + 2.0 * static_cast<double>(w);
        double s1 = 0, s2 = 0;
        if (qh < qw) {
            s1 = ((static_cast<double>(qh) - a) * 2 - static_cast<double>(v)) / static_cast<double>(pw) * 360;
            s2 = (static_cast<double>(qw) - a) / static_cast<double>(ph) * 360;
        } else {
            s1 = ((static_cast<double>(qw) - a) * 2 - static_cast<double>(v)) / static_cast<double>(ph) * 360;
            s2 = (static_cast<double>(qh) - a) / static_cast<double>(pw) * 360;
        }
        const double s = std::min(s1, s2);
        sx = sy = s < -2e9 ? -2000000000 : s > 2e9 ? 2000000000 : static_cast<int64_t>(s);
    }
    // The binding margin e on the long side c, or f on the short side b of a wide paper.
    void BindingSides(const CData& d, int64_t& e, int64_t& f, int64_t& b, int64_t& c) const {
        e = static_cast<int64_t>(d.GetBindingMarginIn360()) * rx / 360;
        f = 0;
        b = std::min(qw, qh);
        c = std::max(qw, qh);
        if (qw >= qh) {
            f = e;
            e = 0;
        }
    }
    void Store(std::int32_t S[2], std::int32_t O[2]) const {
        S[0] = Clamp32(sx);
        S[1] = Clamp32(sy);
        O[0] = Clamp32(ow);
        O[1] = Clamp32(oh);
    }
    const int64_t pw, ph, qw, qh, rx, ry, scale;
    int64_t sx, sy, ow = 0, oh = 0;
};

}  // namespace

void CData::ScaleToFit(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    k.PickMin(k.qw * k.rx / k.pw, k.ry * k.qh / k.ph);
    k.ow = RoundDiv(k.pw * k.sx, k.rx);
    k.oh = RoundDiv(k.ph * k.sy, k.ry);
    k.Store(S, O);
}

void CData::ScaleToCover(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    k.Pick(CeilDiv(k.rx * k.qw, k.pw), CeilDiv(k.ry * k.qh, k.ph), true);
    k.ow = k.pw * k.sx / k.rx;
    k.oh = k.ph * k.sy / k.ry;
    k.Store(S, O);
}

void CData::ScaleNUp(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    int64_t cw = 0, ch = 0;
    k.Cell(*this, cw, ch);
    const int64_t g = k.rx * 20 / 360;
    k.PickMin(k.rx * (cw - g) / k.pw, k.ry * (ch - g) / k.ph);
    k.ow = RoundDiv(k.pw * k.sx, k.rx);
    k.oh = RoundDiv(k.ph * k.sy, k.ry);
    k.Store(S, O);
}

void CData::ScaleNUpPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    int64_t cw = 0, ch = 0;
    k.Cell(*this, cw, ch);
    const int64_t g = k.rx * 20 / 360;
    k.PickMin(Percent(k.rx * (cw - g) / k.qw, k.scale), Percent(k.ry * (ch - g) / k.qh, k.scale));
    k.ow = cw - g;
    k.oh = ch - g;
    k.Store(S, O);
}

void CData::ScalePoster(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    k.Poster(*this);
    k.ow = k.pw * k.sx / k.rx;
    k.oh = k.ph * k.sy / k.ry;
    k.Store(S, O);
}

void CData::ScalePosterPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    k.Poster(*this);
    k.sx = Percent(k.sx, k.scale);
    k.sy = Percent(k.sy, k.scale);
    k.ow = k.pw * k.sx / k.rx;
    k.oh = k.sy * k.ph / k.ry;
    k.Store(S, O);
}

void CData::ScaleFixedPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    k.sx = Percent(k.rx, k.scale);
    k.sy = Percent(k.ry, k.scale);
    k.ow = k.pw > 0 ? RoundDiv(k.pw * k.sx, k.rx) : 0;
    k.oh = k.ph > 0 ? RoundDiv(k.ph * k.sy, k.ry) : 0;
    k.Store(S, O);
}

void CData::ScaleBindingHalf(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    int64_t e = 0, f = 0, b = 0, c = 0;
    k.BindingSides(*this, e, f, b, c);
    k.PickMin((c / 2 - e) * k.rx / k.pw, k.ry * (b - f) / k.ph);
    k.ow = RoundDiv(k.pw * k.sx, k.rx);
    k.oh = RoundDiv(k.sy * k.ph, k.ry);
    k.Store(S, O);
}

void CData::ScaleBindingHalfPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2],
                                    std::int32_t O[2]) const {
    ScaleWork k(*this, P, Q);
    int64_t e = 0, f = 0, b = 0, c = 0;
    k.BindingSides(*this, e, f, b, c);
    k.PickMin(Percent((c / 2 - e) * k.rx / k.pw, k.scale), Percent((b - f) * k.ry / k.ph, k.scale));
    k.ow = c / 2 - e;
    k.oh = b - f;
    k.Store(S, O);
}

void CData::ComputeLayoutScale(const std::int32_t P[2], const std::int32_t Q[2], PageGeometry* geometry,
                               std::int32_t S[2], std::int32_t O[2]) {
    const std::int32_t Rx = static_cast<std::int32_t>(std::min<std::uint32_t>(GetResolutionX(), 0x7FFFFFFF));
    const std::int32_t Ry = static_cast<std::int32_t>(std::min<std::uint32_t>(GetResolutionY(), 0x7FFFFFFF));
    S[0] = Rx;
    S[1] = Ry;
    O[0] = O[1] = 0;
    const Scaling kind = ScalingOf(GetLayoutFlags());
    // Unusable sizes or resolutions: 100 %.
    const bool percentOnQ = kind == Scaling::NUpPercent || kind == Scaling::FixedPercent;
    const bool usable = kind != Scaling::None && Rx > 0 && Ry > 0 && Q[0] > 0 && Q[1] > 0 &&
                        (percentOnQ || (P[0] > 0 && P[1] > 0));
    if (usable) {
        switch (kind) {
        case Scaling::Fit: ScaleToFit(P, Q, S, O); break;
        case Scaling::Cover: ScaleToCover(P, Q, S, O); break;
        case Scaling::NUp: ScaleNUp(P, Q, S, O); break;
        case Scaling::NUpPercent: ScaleNUpPercent(P, Q, S, O); break;
        case Scaling::Poster: ScalePoster(P, Q, S, O); break;
        case Scaling::PosterPercent: ScalePosterPercent(P, Q, S, O); break;
        case Scaling::FixedPercent: ScaleFixedPercent(P, Q, S, O); break;
        case Scaling::BindingHalf: ScaleBindingHalf(P, Q, S, O); break;
        case Scaling::BindingHalfPercent: ScaleBindingHalfPercent(P, Q, S, O); break;
        case Scaling::None: break;
        }
    }
    if (geometry) {
        geometry->logical[0] = S[0];
        geometry->logical[1] = S[1];
        geometry->scaled[0] = O[0];
        geometry->scaled[1] = O[1];
    }
}

// Normalisation of a merged DEVMODE ----------------------------------------------------------

namespace {
constexpr std::uint16_t kItemPrintPreviewOff = 266;

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

int CData::MediaOptionFromExtLists(bool first, int* value) {
    // List A row wExtAIndex with its enable word, else (no special paper mode, capability E
    // 0x800000) the row of list B the media record names, by the pair wExtAIndex chooses.
    const std::uint16_t a = GetExtAIndex();
    std::uint32_t enable = 0, v = 0;
    if (GetExtListAWord6(a, &enable) && enable != 0) {
        if (!(first ? GetExtListAWord2(a, &v) : GetExtListAWord4(a, &v))) return 0;
        *value = first ? -static_cast<int>(v) : static_cast<int>(v);
        return 1;
    }
    std::uint16_t k = 0;
    if (GetSpecialPaperModeField() != 0 || !TestModelCapsE(0x800000) || !GetModeEntryIndex(&k) || k == 0 || a > 2)
        return 0;
    const auto row = static_cast<std::uint16_t>(k - 1);
    bool read = false;
    if (first) read = a == 0 ? GetExtListBWord2(row, &v) : a == 1 ? GetExtListBWord6(row, &v) : GetExtListBWordA(row, &v);
    else read = a == 0 ? GetExtListBWord4(row, &v) : a == 1 ? GetExtListBWord8(row, &v) : GetExtListBWordC(row, &v);
    if (!read) return 0;
    *value = first ? -static_cast<int>(v) : static_cast<int>(v);
    return 1;
}

int CData::NormalizeDevModeValues() {
    DriverDevMode& d = Priv();
    // 1. Layout words.
    if (d.wLayout >= -4 && d.wLayout <= -1) {
        d.wLayoutWord874 = 0;
    } else if (d.wLayout == 1) {
        d.wLayoutWord874 = 0;
        d.dwLayout876 = 0;
        d.dwLayoutFlags880 = 0;
    } else if (d.wLayout == 2 || d.wLayout == 3) {
        d.dwLayout876 = 0;
        d.dwLayoutFlags880 = 0;
        if (d.wLayoutWord874 > 3) d.wLayoutWord874 = 0;
    } else {
        d.wLayout = 1;
        d.wLayoutWord874 = 0;
        d.dwLayout876 = 0;
        d.dwLayoutFlags880 = 0;
    }
    // 2. The print preview switched off for the printer: no print-job flag.
    std::uint32_t previewOff = 0;
    if (RegGetDword(kItemPrintPreviewOff, previewOff) == 0 && previewOff == 1) SetBits(Bits::State460, 0x80, 0);
    // 3, 4. State word 464 and the fit / scale bits.
    d.dwStateFlags464 = 0;
    const std::uint32_t pf = d.dwPaperFlags888;
    d.dwPaperFlags888 = ((pf & 0x1) && (pf & 0x2)) ? 3u : ((pf & 0x1) && (pf & 0x8)) ? 9u : 0u;
    // 5. Watermark.
    bool watermarkOff = !IsWatermarkOn();
    if (!watermarkOff) {
        std::uint32_t watermarks = 0;
        GetTotalCount(&watermarks);
        watermarkOff = d.wWatermarkIndex >= watermarks;
    }
    if (watermarkOff && (d.wWatermarkIndex != 0 || d.dwWatermarkFlags != 0)) {
        d.wWatermarkIndex = 0;
        SetWatermarkState(0);
    }
    // 6. ICM mode and two option words.
    if (d.dwIcmMode < 1 || d.dwIcmMode > 3) d.dwIcmMode = 0;
    d.wOption760 = 0;
    d.wOption762 = 0;
    // 7. Media and its record.
    if (FindMediaById(d.dwMediaId) < 0) {
        std::uint32_t first = 0;
        if (GetMediaNumber(0, &first)) d.dwMediaId = first;
    }
    {
        const std::uint32_t base = BaseMediaIdOf(d.dwMediaId);
        const std::uint16_t n = MediaRecordCount();
        bool found = false;
        for (std::uint16_t i = 0; i < n && !found; ++i)
            found = GetMediaRecordMediaId(i) == base && GetMediaRecordModeId(i) == d.wMediaModeId;
        if (!found) d.wMediaModeId = 0;
    }
    // 8. Colour words.
    if (d.wColorMode < 0 || d.wColorMode > 2) d.wColorMode = 1;
    if (d.wColorManagement > 7) d.wColorManagement = 0;
    const auto control = static_cast<std::int16_t>(d.wColorControlMode);
    if (control < 0 || (control > 11 && control != 14)) ApplyDefaultColorMode();
    // 9. Gamma of the current settings (a stored choice the model lists stays).
    d.wGamma = GetGamma(1, 0, -1);
    // 10. Colour adjustments.
    for (auto& a : d.sColorAdjust) a = static_cast<std::int16_t>(ClampInt(a, -25, 25));
    // 11. Row of extension list A.
    if (d.wExtAIndex >= CCfgDat::Count(CfgTable::ExtA)) d.wExtAIndex = 0;
    // 12. Media options the model has (capability word C), the others 0.
    auto option = [&](int n, std::uint32_t bit, auto rule) {
        SetMediaOption(n, TestModelCapsC(bit) ? rule(GetMediaOption(n)) : 0);
    };
    option(0, 0x1, [&](int v) { int x = 0; return MediaOptionFromExtLists(true, &x) ? x : ClampInt(v, -50, 0); });
    option(1, 0x2, [](int v) { return ClampInt(v, -70, 70); });
    option(2, 0x4, [](int v) { return ClampInt(v, 0, 50); });
    option(3, 0x8, [](int v) { return ClampInt(v, 1, 15); });
    option(4, 0x10, [](int v) { return (v == 100 || v == 50 || v == 30 || v == 10 || v == 6) ? v : 100; });
    option(5, 0x20, [](int v) { return v >= 0 && v <= 3 ? v : 0; });
    option(6, 0x40, [](int v) { return ClampInt(v, 0, 50); });
    option(8, 0x80, [](int v) { return v >= 0 && v <= 4 ? v : 0; });
    option(9, 0x100, [](int v) { return v >= 0 && v <= 3 ? v : 0; });
    option(10, 0x200, [&](int v) { int x = 0; return MediaOptionFromExtLists(false, &x) ? x : ClampInt(v, 0, 60); });
    // 13. Mode bit 32 only where capability word A has 2048.
    if ((d.dwModeFlags436 & 32) && !TestModelCapsA(2048)) d.dwModeFlags436 &= ~32u;
    // 14. The special paper mode again. The row of the first extension list and its two values
    // are chosen from the list whether or not the mode is available now (the mode's own check
    // leaves them while it is not), so they always agree with the list.
    SetSpecialPaperMode(-1);
    if (CCfgDat::Count(CfgTable::ExtA) == 0) d.wExtBIndex = d.wExtBValue1 = d.wExtBValue2 = 0;
    else SelectSpecialPaperExtension(1);
    // The binding margin of a duplex setting in the model's range (the orientation chain of a
    // later merge would clamp it otherwise).
    if (IsDuplexOn()) ClampBindingMargin();
    // The feed mode of roll paper in its range (0, the old default, otherwise).
    if (d.wFeedMode > 3) d.wFeedMode = 0;
    // A sheet source prints with the paper's default trim mode (as the merge sets it).
    if (!IsRollSourceIdEx(GetDefaultSource())) ApplyDefaultTrimMode();
    // The printed paper is one the source feeds (as the merge makes it).
    MatchPaperToSource(*GetDevModeBlock());
    return 1;
}

}  // namespace kv::driverui
