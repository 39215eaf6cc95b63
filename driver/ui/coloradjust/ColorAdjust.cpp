/*
 * Folds the settings into 256-entry tables, then maps every source pixel through them into a
 * destination with the same row layout. The curve steps work on levels of 0 to 1; modes 0 to 2
 * scale the finished tone table to 0 to 255, while mode 3 leaves it at 0 to 1 for the tint.
 * CreateColorAdjust has to come first, because the work object holds the source pointer that
 * ApplyColorAdjust reads, and FreeColorAdjust ends it. Each apply starts from that source, so with
 * a separate destination the settings do not build up. Image and parameters are checked before a
 * pixel is written.
 */
#include "driver/ui/coloradjust/ColorAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "driver/ui/engine/GlobalMemory.h"

namespace kv::driverui {

namespace {

// Cubic polynomials (a3, a2, a1, a0) by row: positive below the split, positive above, negative
// below, negative above.
constexpr double kCurves[6][4][4] = {
    {{0.9631, -1.8606, 1.8977, 0}, {0.9631, -1.8606, 1.8977, 0}, {-0.9551, 1.8544, 0.1006, 0}, {-0.9551, 1.8544, 0.1006, 0}},
    {{-1.0175, 0.9372, 1.1909, 0}, {4.3528, -11.956, 11.02, -2.4163}, {0.9806, -0.8906, 0.8059, 0}, {-6.2314, 16.601, -12.807, 3.4372}},
    {{-0.0824, 0.3291, 0.0303, 0.7232}, {-0.0824, 0.3291, 0.0303, 0.7232}, {-0.0824, 0.3291, 0.0303, 0.7232}, {-0.0824, 0.3291, 0.0303, 0.7232}},
    {{-1.5101, 0.3422, 1.9059, 0}, {1.3267, -3.7487, 3.6008, -0.1787}, {1.5101, -0.3422, 0.0941, 0}, {-1.3267, 3.7487, -1.6008, 0.1787}},
    {{2.9941, 0.3343, 0.0833, 0}, {-2.9941, -0.3343, 0.0833, 0.9167}, {0, 0, 0.5, 0.251}, {0, 0, 0.5, 0.251}},
    {{0, 0, 0.9608, 0}, {0, 0, 0.9608, 0}, {0, 0, 0.9608, 0}, {0, 0, 0.9608, 0}},
};
// Row indices into kCurves; reordering the table means changing these with it.
constexpr int kRowShadow = 0, kRowHighlight = 1, kRowDarkEnd = 2, kRowBrightness = 3, kRowContrast = 4, kRowLimit = 5;
constexpr double kPi = 3.14159265358979;  // as the contrast routine has it, not the full value
constexpr double kTwoThirdsPi = 2.0943951023931935;

using Table = double[256];

// The grouping of the terms is part of the result: another order can round differently in the last
// bit and so move a byte of the output.
double Polynomial(const double (&p)[4], double d) {
    const double d2 = d * d;
    return ((d2 * d) * p[0] + d2 * p[1]) + d * p[2] + p[3];
}

double Clamp01(double v) {
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    return v;
}

double Clamp255(double v) {
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    return v;
}

void ClampTable(Table& v) {
    for (double& x : v) x = Clamp01(x);
}

// Blends each level toward its curve by amount / upper or amount / lower; both quotients are
// positive, so the sign only picks the polynomials. With amount 10 and upper 25 a level moves 40%
// of the way. Levels outside 0 to 1 keep their value, which lets ToningTable bend one part of the
// range alone. A limit of 0 is allowed on the side the caller's amount never takes, since amount 0
// returns before the division.
void ApplyCurveSegment(Table& v, double split, int amount, int lower, int upper, int row) {
    if (amount == 0) return;
    for (double& d : v) {
        double f = d;
        if (d >= 0 && d <= split) f = Polynomial(kCurves[row][amount > 0 ? 0 : 2], d);
        else if (d > split && d <= 1) f = Polynomial(kCurves[row][amount > 0 ? 1 : 3], d);
        d = amount > 0 ? ((f - d) * amount) / upper + d : ((f - d) * amount) / lower + d;
    }
}

// Expects levels already clamped to 0 to 1: beyond that the arcsines of the negative branch would
// give NaN.
void ApplyContrastCurve(Table& table, int amount) {
    if (amount == 0) return;
    for (double& v : table) {
        if (amount > 0) {
            double f = v;
            if (v >= 0 && v <= 0.5) {
                f = Polynomial(kCurves[kRowContrast][0], v);
            } else if (v > 0.5 && v <= 1) {
                // The lower curve mirrored through the middle, 1 - curve(1 - v), hence the powers
                // of 1 - v. At v = 1 it gives 0.0833 + 0.9167 = 1.
                const double w = 1 - v, w2 = w * w;
                f = (0.0833 * v - ((w2 * w) * 2.9941 + w2 * 0.3343)) + 0.9167;
            }
            v = ((f - v) * amount) / 25 + v;
        } else {
            const double f = Polynomial(kCurves[kRowContrast][2], v);
            const double d = v - ((f - v) * amount) / 25;
            if (v < 0.2) {
                // That line would lift black to 0.251, so below 0.2 the result is faded: t runs
                // from 1 at v = 0 to 0 at v = 0.2, which holds black at about 0 and joins the
                // middle part without a step.
                const double t = std::asin((0.2 - v) / 0.2) * 2 / kPi;
                v = (1 - t * t) * d;
            } else if (v < 0.8) {
                v = d;
            } else {
                // The same fade at the bright end: t runs from 0 at 0.8 to 1 at 1, so white stays
                // at about 1 instead of dropping to 0.751.
                const double t = std::asin((v - 0.8) / (1 - 0.8)) * 2 / kPi;
                v = t * t * (1 - d) + d;
            }
        }
    }
}

// Raises each level to the power gamma / 180, so 180 changes nothing and 220 darkens the middle:
// 0.5 becomes about 0.43. Levels near 0 are left alone because the logarithm has no finite value
// at 0.
void ApplyGammaCurve(Table& table, int gamma) {
    const double exponent = gamma / 180.0;
    for (double& v : table)
        if (v > 1e-7) v = std::exp(std::log(v) * exponent);
}

// Maps 0..1 to lo..hi, but clamps to 0..255 and not to lo..hi. ToningTable relies on this: levels
// outside the band it is bending come back unharmed.
void RescaleTable(Table& table, double lo, double hi) {
    for (double& v : table) v = Clamp255((hi - lo) * v + lo);
}

void IdentityTable(Table& v) {
    for (int i = 0; i < 256; ++i) v[i] = i / 255.0;
}

// The clamp between the steps gives the contrast curve the range it needs. The result itself is
// not clamped; the callers do that.
void BrightnessAndContrast(const ColorAdjustParams& p, Table& v) {
    IdentityTable(v);
    ApplyCurveSegment(v, 0.502, p.Brightness, -25, 25, kRowBrightness);
    ClampTable(v);
    ApplyContrastCurve(v, p.Contrast);
}

struct Layout {
    int channel[3];
    int bytes;
};

bool ValidImage(const ColorAdjustImage* image, Layout& layout) {
    if (image->Width <= 0 || image->Height <= 0 || image->Stride <= 0) return false;
    if (!GetChannelLayout(image->Format, layout.channel, &layout.bytes)) return false;
    // The stated depth has to agree with the format, because the loops step by layout.bytes.
    if (image->BitsPerPixel != layout.bytes * 8) return false;
    // A row must hold its pixels, so that no loop leaves it.
    return static_cast<std::int64_t>(image->Width) * layout.bytes <= image->Stride;
}

// Hands fn the three channels in the order 1, 2, 3 whatever their byte positions, and stores what
// fn leaves in the array; an fn that returns early copies the pixel. All three are read before one
// is written, so source and destination may be the same buffer. The fourth byte of 32-bit pixels
// and the row padding are not written.
template <typename PixelFn>
void ForEachPixel(const ColorAdjustImage& image, const Layout& layout, const std::uint8_t* source, std::uint8_t* destination,
                  PixelFn fn) {
    for (std::int32_t y = 0; y < image.Height; ++y) {
        const std::uint8_t* in = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Stride);
        std::uint8_t* out = destination + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Stride);
        for (std::int32_t x = 0; x < image.Width; ++x, in += layout.bytes, out += layout.bytes) {
            int c[3] = {in[layout.channel[0]], in[layout.channel[1]], in[layout.channel[2]]};
            fn(c);
            for (int k = 0; k < 3; ++k) out[layout.channel[k]] = static_cast<std::uint8_t>(c[k]);
        }
    }
}

// The saturated level of a channel from its own level and the smallest channel's level.
std::uint8_t Saturated(double value, double base, double k) {
    // Scales the distance from the base by k percent: value 200, base 100 and k 115 give 215. A
    // base equal to the value gives the value back, rounded.
    return static_cast<std::uint8_t>(Clamp255(RoundHalfAway((value - base) * k / 100 + base)));
}

// The channel spread from is the smallest one: channel 1 when it is a smallest one, else channel
// 2 when it is, else channel 3 (then the smaller factor applies).

// From this many pixels on, the saturated values are computed once for every pair of levels of
// a channel and the smallest channel (six tables of 256 x 256 bytes) and looked up per pixel.
// The tables hold the results of the same arithmetic, so both ways give the same bytes.
constexpr std::int64_t kPairTablePixels = 6 * 65536;

void ApplyOffsetsAndSaturation(const Table& v, const int offsets[3], int saturation, const ColorAdjustImage& image,
                               const Layout& layout, const std::uint8_t* source, std::uint8_t* destination) {
    // The offsets and the clamp depend on the level alone: one table per channel.
    double level[3][256];
    // The levels stay fractional for the saturation arithmetic; the byte tables below drop the
    // fraction and serve the channels that are not spread.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) level[c][i] = Clamp255(offsets[c] + v[i]);
    std::uint8_t bytes[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) bytes[c][i] = static_cast<std::uint8_t>(level[c][i]);
    if (saturation == 0) {
        ForEachPixel(image, layout, source, destination, [&](int (&px)[3]) {
            if (px[0] == 255 && px[1] == 255 && px[2] == 255) return;  // white stays white
            for (int c = 0; c < 3; ++c) px[c] = bytes[c][px[c]];
        });
        return;
    }
    // The third channel as the smallest one takes its own factor.
    const double k = saturation + 100, k3 = 0.8 * saturation + 100;
    const auto factor = [&](int smallest) { return smallest == 2 ? k3 : k; };
    if (static_cast<std::int64_t>(image.Width) * image.Height < kPairTablePixels) {
        ForEachPixel(image, layout, source, destination, [&](int (&px)[3]) {
            const int p0 = px[0], p1 = px[1], p2 = px[2];
            if (p0 == 255 && p1 == 255 && p2 == 255) return;  // white stays white
            const double c0 = level[0][p0], c1 = level[1][p1], c2 = level[2][p2];
            // The smallest channel found by selections (random pixels defeat branch prediction);
            // every channel is spread from it, and it keeps its own level.
            const bool m0 = (c2 >= c0) & (c1 >= c0);
            // Ties go to the lower channel number, so exactly one of the three flags is set. The
            // rank comparison further down has to break ties the same way, or the two paths would
            // differ.
            const bool m1 = !m0 & (c0 >= c1) & (c2 >= c1);
            const bool m2 = !m0 & !m1;
            const double base = m0 ? c0 : m1 ? c1 : c2;
            const double f = factor(m2 ? 2 : 0);
            const int v0 = Saturated(c0, base, f), v1 = Saturated(c1, base, f), v2 = Saturated(c2, base, f);
            // The smallest channel takes its truncated byte, not the rounded value that Saturated
            // returns: a level of 100.6 is stored as 100.
            px[0] = m0 ? bytes[0][p0] : v0;
            px[1] = m1 ? bytes[1][p1] : v1;
            px[2] = m2 ? bytes[2][p2] : v2;
        });
        return;
    }
    // pair[m][o][256 * level of o + level of m], o the other channels of the smallest channel m.
    std::vector<std::uint8_t> pairs(6 * 65536);
    const std::uint8_t* pair[3][3] = {};
    int next = 0;
    for (int m = 0; m < 3; ++m)
        for (int o = 0; o < 3; ++o) {
            if (o == m) continue;
            std::uint8_t* t = pairs.data() + 65536 * next++;
            pair[m][o] = t;
            for (int io = 0; io < 256; ++io)
                for (int im = 0; im < 256; ++im) t[256 * io + im] = Saturated(level[o][io], level[m][im], factor(m));
        }
    // The levels' order as integers (equal levels, equal ranks), so that the smallest channel is
    // found without unpredictable branches on random pixels.
    std::vector<double> sorted(&level[0][0], &level[0][0] + 3 * 256);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::uint16_t rank[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            rank[c][i] = static_cast<std::uint16_t>(std::lower_bound(sorted.begin(), sorted.end(), level[c][i]) - sorted.begin());
    const std::uint8_t *t10 = pair[1][0], *t20 = pair[2][0], *t01 = pair[0][1], *t21 = pair[2][1],
                       *t02 = pair[0][2], *t12 = pair[1][2];
    ForEachPixel(image, layout, source, destination, [&](int (&px)[3]) {
        const int p0 = px[0], p1 = px[1], p2 = px[2];
        if (p0 == 255 && p1 == 255 && p2 == 255) return;  // white stays white
        const unsigned r0 = rank[0][p0], r1 = rank[1][p1], r2 = rank[2][p2];
        // The smallest channel over the ranks, by selections as above.
        const bool m0 = (r0 <= r1) & (r0 <= r2);
        const bool m1 = !m0 & (r1 <= r2);
        const bool m2 = !m0 & !m1;
        const int base = m0 ? p0 : m1 ? p1 : p2;
        // Each channel's table for the smallest channel when that is another one.
        const std::uint8_t* s0 = m1 ? t10 : t20;
        const std::uint8_t* s1 = m0 ? t01 : t21;
        const std::uint8_t* s2 = m0 ? t02 : t12;
        const int v0 = s0[256 * p0 + base], v1 = s1[256 * p1 + base], v2 = s2[256 * p2 + base];
        px[0] = m0 ? bytes[0][p0] : v0;
        px[1] = m1 ? bytes[1][p1] : v1;
        px[2] = m2 ? bytes[2][p2] : v2;
    });
}

// Converts a CIE Lab colour to RGB with a 1/2.2 power, scaling a and b from -75..75 to -20..20.
// Each q is then solved so that the curve v * v * q + v * (1 - q) passes through the tint at v =
// 0.512 and still keeps 0 and 1 fixed. A channel of 0.6 gives q of about -0.352, and the curve
// returns 0.6 at 0.512; a neutral tint gives q near 0, a straight line.
void ComputeTintCoefficients(double l, double a, double b, double q[3]) {
    const double fy = (l + 16) / 116;
    const double fx = ((a * 20) / 75) / 500 + fy;
    const double fz = fy - ((b * 20) / 75) / 200;
    const double x = fx * fx * fx * 0.9643, y = fy * fy * fy, z = fz * fz * fz * 0.8251;
    const double e = 0.45454545454545453;
    double rgb[3] = {std::pow(x * 3.134198998 - y * 1.617273149 - z * 0.490662776, e),
                     std::pow(y * 1.916271777 - x * 0.978773813 + z * 0.033500278, e),
                     std::pow(x * 0.071894963 - y * 0.229042573 + z * 1.405325194, e)};
    for (int i = 0; i < 3; ++i) q[i] = (Clamp01(rgb[i]) - 0.512) / (0.512 * 0.512 - 0.512);
}

void ToningTable(const ColorAdjustParams& p, Table& v) {
    BrightnessAndContrast(p, v);
    RescaleTable(v, 0, 255);
    // Levels 0 to 60 become 0 to 1 and take the shadow curve; brighter ones exceed 1 and pass
    // through. At full positive strength level 30 becomes 0.5, then about 0.604, and returns as
    // about 36.
    for (double& x : v) x = x / 60;
    ApplyCurveSegment(v, 0, p.Channel1, -25, 25, kRowShadow);
    RescaleTable(v, 0, 60);
    // Now levels 192 to 255 become 0 to 1, and darker ones turn negative and pass through. The
    // split 0.6349 lies at level 232.
    for (double& x : v) x = (x - 192) / 63;
    ApplyCurveSegment(v, 0.6349, p.Channel2, -25, 25, kRowHighlight);
    RescaleTable(v, 192, 255);
    for (double& x : v) x = x / 255;
    // Channel3 runs from -50 to 0 and raises the dark end: -10 applies a fifth of the curve and
    // lifts black to about 0.145.
    ApplyCurveSegment(v, 0, p.Channel3, -50, 0, kRowDarkEnd);
    ClampTable(v);
    // Saturation serves as a switch here: 1 multiplies the levels by 0.9608, so white ends near
    // 245.
    ApplyCurveSegment(v, 0, p.Saturation, 0, 1, kRowLimit);
    ClampTable(v);
    if (p.Gamma != 180) {
        ApplyGammaCurve(v, p.Gamma);
        ClampTable(v);
    }
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The order of the checks decides the code returned: a bad brightness is reported before a bad
// mode. The circle is checked in every mode, even where it has no effect. These ranges also keep
// the curve blends between 0 and 100%.
int CheckParams(const ColorAdjustParams& p) {
    if (!InRange(p.CircleX, -75, 75) || !InRange(p.CircleY, -75, 75) || !InRange(p.Brightness, -25, 25) ||
        !InRange(p.Contrast, -25, 25))
        return kColorAdjustBadParameter;
    if (p.Mode < 0 || p.Mode > 3) return kColorAdjustBadMode;
    if (p.Mode <= 2) {
        if (!InRange(p.Channel1, -25, 25) || !InRange(p.Channel2, -25, 25) || !InRange(p.Channel3, -25, 25) ||
            !InRange(p.Saturation, -25, 25))
            return kColorAdjustBadParameter;
        if (p.Gamma != 150 && p.Gamma != 180 && p.Gamma != 220) return kColorAdjustBadParameter;
        return kColorAdjustOk;
    }
    if (!InRange(p.Channel1, -25, 25) || !InRange(p.Channel2, -25, 25)) return kColorAdjustBadParameter;
    // In mode 3 a wrong Channel3, Saturation or Gamma is reported as a bad mode, not as a bad
    // parameter.
    if (!InRange(p.Channel3, -50, 0) || !InRange(p.Saturation, 0, 1)) return kColorAdjustBadMode;
    for (int g : {140, 160, 180, 200, 220, 240})
        if (p.Gamma == g) return kColorAdjustOk;
    return kColorAdjustBadMode;
}

}  // namespace

// The cast cuts toward zero, so half is added with the sign of v: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

bool GetChannelLayout(std::int32_t format, int channels[3], int* bytesPerPixel) {
    struct Entry {
        std::int32_t format;
        int c[3];
        int bytes;
    };
    static constexpr Entry kLayouts[] = {
        {1, {0, 1, 2}, 3}, {2, {2, 1, 0}, 3}, {4, {1, 2, 3}, 4}, {8, {2, 1, 0}, 4}, {16, {0, 1, 2}, 4},
    };
    // 0x80002 is thus looked up as format 2. An unknown format leaves both outputs untouched.
    const std::int32_t f = format & ~kColorFormatIgnoredBit;
    for (const Entry& e : kLayouts)
        if (e.format == f) {
            for (int i = 0; i < 3; ++i) channels[i] = e.c[i];
            *bytesPerPixel = e.bytes;
            return true;
        }
    return false;
}

// Does not check the parameters; ApplyColorAdjust does so before calling. The table comes back as
// 0 to 1 in mode 3 and as 0 to 255 otherwise.
void ComputeToneTable(const ColorAdjustParams& p, double table[256]) {
    Table& v = *reinterpret_cast<Table*>(table);
    if (p.Mode == 3) {
        ToningTable(p, v);
        return;
    }
    BrightnessAndContrast(p, v);
    ClampTable(v);
    if (p.Gamma != 180) ApplyGammaCurve(v, p.Gamma);
    RescaleTable(v, 0, 255);
}

// Keeps the source pointer without copying the pixels, so they must outlive the work object. On
// failure *work is not written.
int CreateColorAdjust(const ColorAdjustImage* image, const std::uint8_t* source, ColorAdjustWork** work) {
    if (!image || !source || !work) return kColorAdjustNullPointer;
    Layout layout{};
    if (!ValidImage(image, layout)) return kColorAdjustBadImageAtCreate;
    auto* made = static_cast<ColorAdjustWork*>(GlobalAllocLocked(sizeof(ColorAdjustWork)));
    if (!made) return kColorAdjustNoMemory;
    made->self = made;
    made->image = *image;
    made->source = source;
    *work = made;
    return kColorAdjustOk;
}

void FreeColorAdjust(ColorAdjustWork* work) {
    if (work) GlobalFreeLocked(work->self);
}

// Rows of the source are walked with the image passed here, not with the one stored at creation,
// so it has to fit both buffers. A failed check leaves the destination and work->applied as they
// were.
int ApplyColorAdjust(const ColorAdjustParams* params, const ColorAdjustImage* image, std::uint8_t* destination,
                     ColorAdjustWork* work) {
    if (!params || !image || !destination || !work) return kColorAdjustNullPointer;
    Layout layout{};
    if (!ValidImage(image, layout)) return kColorAdjustBadImage;
    const int checked = CheckParams(*params);
    if (checked != kColorAdjustOk) return checked;
    const ColorAdjustParams& p = *params;
    double v[256];
    ComputeToneTable(p, v);
    if (p.Mode == 3) {
        double q[3];
        ComputeTintCoefficients(55, p.CircleX, p.CircleY, q);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) work->tint[c][i] = v[i] * v[i] * q[c] + v[i] * (1 - q[c]);
        std::uint8_t bytes[3][256];
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) bytes[c][i] = static_cast<std::uint8_t>(work->tint[c][i] * 255 + 0.5);
        ForEachPixel(*image, layout, work->source, destination, [&](int (&px)[3]) {
            for (int c = 0; c < 3; ++c) px[c] = bytes[c][px[c]];
        });
    } else if (p.Mode == 2) {
        std::uint8_t bytes[256];
        for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(v[i] + 0.5);
        ForEachPixel(*image, layout, work->source, destination, [&](int (&px)[3]) {
            for (int c = 0; c < 3; ++c) px[c] = bytes[px[c]];
        });
    } else {
        int offsets[3] = {p.Channel1, p.Channel2, p.Channel3};
        // Mode 0 replaces the three channel settings with the offsets of the circle point; from
        // there on it is the same as mode 1.
        if (p.Mode == 0) CircleToOffsets(p.CircleX, p.CircleY, &offsets[0], &offsets[1], &offsets[2]);
        ApplyOffsetsAndSaturation(v, offsets, p.Saturation, *image, layout, work->source, destination);
    }
    work->applied = p;
    return kColorAdjustOk;
}

// The first offset is taken from the other two after rounding, so the sum is exactly 0. The point
// (75, 0) gives 22, -22, 0.
int CircleToOffsets(int x, int y, int* offset1, int* offset2, int* offset3) {
    if (!offset2 || !offset3) return -1;
    const int o3 = RoundHalfAway(((-y) / 75.0) * 25);
    const int o2 = RoundHalfAway((((std::sin(kTwoThirdsPi) * x + std::cos(kTwoThirdsPi) * y) * -1) / 75) * 25);
    *offset3 = o3;
    *offset2 = o2;
    if (offset1) *offset1 = -(o2 + o3);
    return 0;
}

int OffsetsToCircle(int offset1, int offset2, int offset3, int* x, int* y) {
    if (!x || !y) return -1;
    int py = -RoundHalfAway((offset3 * 75.0) / 25);
    // Subtracting the second offset from the first cancels y, which leaves x alone. Offsets 22,
    // -22, 0 give 76, which the radius check below pulls back to 75.
    int px = RoundHalfAway(((offset1 * 75.0) / 25 - (offset2 * 75.0) / 25) / (std::sin(kTwoThirdsPi) * 2));
    const double x2 = static_cast<double>(px) * px, y2 = static_cast<double>(py) * py;
    if (x2 + y2 > 5625) {
        // Scales the point back onto the circle; cutting the fraction keeps it from landing
        // outside. The signs, lost in the squares, are restored afterwards.
        const int cx = static_cast<int>(std::sqrt(x2 * 5625 / (x2 + y2)));
        const int cy = static_cast<int>(std::sqrt(y2 * 5625 / (x2 + y2)));
        px = px < 0 ? -cx : cx;
        py = py < 0 ? -cy : cy;
    }
    *x = px;
    *y = py;
    int o[3] = {};
    // Rounding and the pull to the radius can shift the offsets, so the point is converted back
    // and compared. Offsets that do not sum to about 0, such as 10, 10, 10, fail here, yet x and y
    // have already been written.
    CircleToOffsets(px, py, &o[0], &o[1], &o[2]);
    return std::abs(o[0] - offset1) <= 1 && std::abs(o[1] - offset2) <= 1 && std::abs(o[2] - offset3) <= 1 ? 0 : -1;
}

}  // namespace kv::driverui
