/*
 * Lays out a colour test page, paints it row by row, and measures how far a print preview of it
 * strays from the intended colours. The patch table and the layout are shared by painting and
 * reading: both find patch i through the layout's PatchLeft and PatchTop, so ReadChart needs the
 * same layout the page was painted with. Reading locates the black frame, averages the centre of
 * each patch, converts table colour and average to Lab and takes their CIEDE2000 difference.
 * FormatChartFigures then turns the result, or its error, into text.
 */
#include "layers/printer/colour_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layers/printer/ink_model.h"

namespace kv470emu {

const std::vector<ChartPatch>& ChartPatches()
{
    // A patch's place in this list is its place on the page, left to right and then down. The 24
    // entries exactly fill the layout's default 6 columns by 4 rows, so a longer list needs more
    // rows, or the extra patches fall below the page. The last value marks the grays that count
    // towards maxNeutralAb.
    static const std::vector<ChartPatch> patches = {
        {"gray 255", 255, 255, 255, true}, {"gray 230", 230, 230, 230, true}, {"gray 204", 204, 204, 204, true},
        {"gray 179", 179, 179, 179, true}, {"gray 153", 153, 153, 153, true}, {"gray 128", 128, 128, 128, true},
        {"gray 102", 102, 102, 102, true}, {"gray 77", 77, 77, 77, true},    {"gray 51", 51, 51, 51, true},
        {"gray 26", 26, 26, 26, true},     {"gray 0", 0, 0, 0, true},        {"red", 255, 0, 0, false},
        {"green", 0, 255, 0, false},       {"blue", 0, 0, 255, false},       {"cyan", 0, 255, 255, false},
        {"magenta", 255, 0, 255, false},   {"yellow", 255, 255, 0, false},   {"skin 1", 255, 224, 196, false},
        {"skin 2", 234, 192, 163, false},  {"skin 3", 224, 172, 150, false}, {"skin 4", 198, 134, 103, false},
        {"skin 5", 161, 102, 72, false},   {"skin 6", 141, 85, 57, false},   {"skin 7", 92, 58, 42, false},
    };
    return patches;
}

ChartLayout MakeChartLayout(int resolutionX, int resolutionY)
{
    ChartLayout l;
    // At 360 dpi a patch is 72 pixels, the gap 9 and the frame 4. The lower bounds keep a patch, a
    // gap and a frame in existence at very low resolutions.
    l.patchWidth = std::max(8, resolutionX / 5);
    l.patchHeight = std::max(8, resolutionY / 5);
    l.gapX = std::max(2, l.patchWidth / 8);
    l.gapY = std::max(2, l.patchHeight / 8);
    l.frameX = std::max(1, l.gapX / 2);
    l.frameY = std::max(1, l.gapY / 2);
    // One gap precedes the first column and one follows each column, between the two frame sides:
    // at 360 dpi 2 * 4 + 9 + 6 * (72 + 9) = 503 pixels.
    l.width = 2 * l.frameX + l.gapX + l.columns * (l.patchWidth + l.gapX);
    l.height = 2 * l.frameY + l.gapY + l.rows * (l.patchHeight + l.gapY);
    return l;
}

void ChartRow(const ChartLayout& l, int y, uint8_t* rgb)
{
    const auto& patches = ChartPatches();
    for (int x = 0; x < l.width; ++x) {
        uint8_t* p = rgb + 3 * static_cast<size_t>(x);
        const bool frame = x < l.frameX || x >= l.width - l.frameX || y < l.frameY || y >= l.height - l.frameY;
        // White is the default, so a pixel in a gap, matching no patch below, stays white.
        p[0] = p[1] = p[2] = frame ? 0 : 255;
        if (frame) continue;
        // Patches don't overlap, so the first one holding the pixel settles it.
        for (size_t i = 0; i < patches.size(); ++i) {
            const int left = l.PatchLeft(static_cast<int>(i)), top = l.PatchTop(static_cast<int>(i));
            if (x >= left && x < left + l.patchWidth && y >= top && y < top + l.patchHeight) {
                p[0] = patches[i].r;
                p[1] = patches[i].g;
                p[2] = patches[i].b;
                break;
            }
        }
    }
}

Lab SrgbToLab(double r, double g, double b)
{
    const double R = SrgbToLinear(r), G = SrgbToLinear(g), B = SrgbToLinear(b);
    // The matrix gives XYZ relative to white. Linear values of 1 add up to 0.95047, 1 and 1.08883,
    // the divisors used below, so white comes out as L* 100 with a* and b* at 0.
    const double X = 0.4124564 * R + 0.3575761 * G + 0.1804375 * B;
    const double Y = 0.2126729 * R + 0.7151522 * G + 0.0721750 * B;
    const double Z = 0.0193339 * R + 0.1191920 * G + 0.9503041 * B;
    // The cube root is too steep near black, so a straight line replaces it there. Both give
    // 24/116 at t = 216/24389, which leaves no jump.
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(X / 0.95047), fy = f(Y / 1.0), fz = f(Z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Ciede2000(const Lab& s1, const Lab& s2)
{
    constexpr double kPi = 3.14159265358979323846;
    const auto rad = [](double d) { return d * kPi / 180.0; };
    const auto deg = [](double r) { return r * 180.0 / kPi; };
    const double C1 = std::hypot(s1.a, s1.b), C2 = std::hypot(s2.a, s2.b), Cb = (C1 + C2) / 2.0;
    const double Cb7 = std::pow(Cb, 7.0);
    // G stretches a* for weak colours: it is 0.5 at zero chroma, about 0.15 at 25 and nears 0 for
    // strong ones. The constant in the divisor also keeps two pure grays from dividing by zero.
    const double G = 0.5 * (1.0 - std::sqrt(Cb7 / (Cb7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + G) * s1.a, a2 = (1.0 + G) * s2.a;
    const double C1p = std::hypot(a1, s1.b), C2p = std::hypot(a2, s2.b);
    const auto hue = [&](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360.0 : h;
    };
    const double h1 = hue(s1.b, a1), h2 = hue(s2.b, a2);
    const double dL = s2.L - s1.L, dC = C2p - C1p;
    double dh = 0;
    // A gray has no hue, so the hue difference stays 0 if either colour is one. Otherwise the
    // short way round is taken: hues 350 and 10 give -340, corrected to 20.
    if (C1p * C2p != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0) dh -= 360.0;
        else if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(C1p * C2p) * std::sin(rad(dh / 2.0));
    const double Lb = (s1.L + s2.L) / 2.0, Cbp = (C1p + C2p) / 2.0;
    // With a gray involved the sum stands as the mean, since the gray's hue is 0. Otherwise the
    // mean lies on the shorter arc: 350 and 10 give 0, and 340 and 10 give 355.
    double hb = h1 + h2;
    if (C1p * C2p != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0) hb = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0) hb = (h1 + h2 + 360.0) / 2.0;
        else hb = (h1 + h2 - 360.0) / 2.0;
    }
    const double T = 1.0 - 0.17 * std::cos(rad(hb - 30.0)) + 0.24 * std::cos(rad(2.0 * hb)) +
                     0.32 * std::cos(rad(3.0 * hb + 6.0)) - 0.20 * std::cos(rad(4.0 * hb - 63.0));
    // The rotation term matters around hue 275, the blues, where dTheta peaks at 30 degrees; 25
    // degrees away it is down to about 11.
    const double dTheta = 30.0 * std::exp(-std::pow((hb - 275.0) / 25.0, 2.0));
    const double Cbp7 = std::pow(Cbp, 7.0);
    const double RC = 2.0 * std::sqrt(Cbp7 / (Cbp7 + std::pow(25.0, 7.0)));
    const double SL = 1.0 + 0.015 * (Lb - 50.0) * (Lb - 50.0) / std::sqrt(20.0 + (Lb - 50.0) * (Lb - 50.0));
    const double SC = 1.0 + 0.045 * Cbp, SH = 1.0 + 0.015 * Cbp * T;
    const double RT = -std::sin(rad(2.0 * dTheta)) * RC;
    const double l = dL / SL, c = dC / SC, h = dH / SH;
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

ChartReading ReadChart(const PreviewImage& preview, const ChartLayout& layout, int scale)
{
    ChartReading out;
    // The size check is what makes the unchecked indexing into rgb below valid. Failures return
    // through the comma operator: the error is set and out is returned with ok still false.
    if (scale < 1 || preview.width <= 0 || preview.height <= 0 ||
        preview.rgb.size() != static_cast<size_t>(preview.width) * preview.height * 3)
        return out.error = "no preview", out;
    // The frame: the bounding box of the dark pixels.
    int left = preview.width, right = -1, top = preview.height, bottom = -1;
    for (int y = 0; y < preview.height; ++y)
        for (int x = 0; x < preview.width; ++x) {
            const uint8_t* p = &preview.rgb[(static_cast<size_t>(y) * preview.width + x) * 3];
            // A pixel is dark only if all three channels are below 64, so pure blue is not. Dark
            // gray patches also pass, but they lie inside the frame and can't widen the box.
            if (std::max({p[0], p[1], p[2]}) >= 64) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return out.error = "the preview holds no chart frame", out;
    // A 503 pixel layout at scale 2 should measure 251.5, and the tolerance of 2 pixels plus 2
    // percent accepts 245 to 258.
    const double expectW = static_cast<double>(layout.width) / scale, expectH = static_cast<double>(layout.height) / scale;
    const double w = right - left + 1, h = bottom - top + 1;
    if (std::fabs(w - expectW) > 2.0 + expectW * 0.02 || std::fabs(h - expectH) > 2.0 + expectH * 0.02)
        return out.error = "the frame found is " + std::to_string(static_cast<int>(w)) + " x " +
                           std::to_string(static_cast<int>(h)) + " pixels, not the chart's",
               out;
    const auto& patches = ChartPatches();
    double sum = 0;
    for (size_t i = 0; i < patches.size(); ++i) {
        // Offsets count from the frame's outer corner, as in the layout. At 360 dpi and scale 2,
        // patch 0 starts at 13, so columns 15 up to but not including 33 after left are averaged.
        const int pl = layout.PatchLeft(static_cast<int>(i)), pt = layout.PatchTop(static_cast<int>(i));
        // The middle half of the patch, in preview pixels.
        const int x0 = left + (pl + layout.patchWidth / 4) / scale, x1 = left + (pl + layout.patchWidth * 3 / 4) / scale;
        const int y0 = top + (pt + layout.patchHeight / 4) / scale, y1 = top + (pt + layout.patchHeight * 3 / 4) / scale;
        // A coarse scale can shrink the range to nothing, which would divide by zero below, and
        // the size tolerance can let a range run past the preview.
        if (x1 <= x0 || y1 <= y0 || x1 > preview.width || y1 > preview.height)
            return out.error = std::string("patch ") + patches[i].name + " lies outside the preview", out;
        double r = 0, g = 0, b = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &preview.rgb[(static_cast<size_t>(y) * preview.width + x) * 3];
                r += p[0], g += p[1], b += p[2];
            }
        const double n = static_cast<double>(x1 - x0) * (y1 - y0);
        PatchReading pr;
        pr.patch = patches[i];
        pr.r = r / n, pr.g = g / n, pr.b = b / n;
        pr.input = SrgbToLab(patches[i].r, patches[i].g, patches[i].b);
        pr.printed = SrgbToLab(pr.r, pr.g, pr.b);
        pr.deltaE = Ciede2000(pr.input, pr.printed);
        sum += pr.deltaE;
        out.maxDeltaE = std::max(out.maxDeltaE, pr.deltaE);
        if (pr.patch.neutral)
            out.maxNeutralAb = std::max({out.maxNeutralAb, std::fabs(pr.printed.a), std::fabs(pr.printed.b)});
        out.patches.push_back(pr);
    }
    // Reached only when all patches were read, so the divisor matches the number of terms in sum.
    out.meanDeltaE = sum / static_cast<double>(patches.size());
    out.ok = true;
    return out;
}

std::string FormatChartFigures(const ChartReading& reading)
{
    // Patches read before a failure may still be in the reading; they are left out of the text.
    if (!reading.ok) return "chart: " + reading.error + "\n";
    std::string text;
    char line[200];
    for (const PatchReading& p : reading.patches) {
        std::snprintf(line, sizeof line,
                      "patch %-10s in %3d %3d %3d  printed %5.1f %5.1f %5.1f  L* %5.1f a* %6.2f b* %6.2f  "
                      "(input L* %5.1f a* %6.1f b* %6.1f)  dE00 %5.2f\n",
                      p.patch.name, p.patch.r, p.patch.g, p.patch.b, p.r, p.g, p.b, p.printed.L, p.printed.a,
                      p.printed.b, p.input.L, p.input.a, p.input.b, p.deltaE);
        text += line;
    }
    std::snprintf(line, sizeof line, "chart: %zu patches, mean dE00 %.2f, max dE00 %.2f, neutrals' largest |a*|/|b*| %.2f\n",
                  reading.patches.size(), reading.meanDeltaE, reading.maxDeltaE, reading.maxNeutralAb);
    text += line;
    return text;
}

}  // namespace kv470emu
