// The colour chart of the emulated KV470: a page of patches (a gray ramp, the primaries and
// secondaries, skin tones) in a black frame, made at a print mode's resolution, and its reading
// off the printer's preview: the average sRGB of each patch's centre, in CIELAB (D65), its
// CIEDE2000 difference from the patch's own colour, and the neutrals' a* and b*.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layers/printer/preview_png.h"

namespace kv470emu {

struct ChartPatch {
    const char* name;
    uint8_t r, g, b;
    bool neutral;
};

// The chart's patches in page order (row by row).
const std::vector<ChartPatch>& ChartPatches();

// Where the patches lie, in device pixels of a mode's resolution: each patch a fifth of an inch
// square, a gap of an eighth of a patch around it, the frame half a gap thick.
struct ChartLayout {
    int patchWidth = 0, patchHeight = 0, gapX = 0, gapY = 0, frameX = 0, frameY = 0;
    int columns = 6, rows = 4;
    int width = 0, height = 0;
    // The top left corner of patch i.
    int PatchLeft(int i) const { return frameX + gapX + (i % columns) * (patchWidth + gapX); }
    int PatchTop(int i) const { return frameY + gapY + (i / columns) * (patchHeight + gapY); }
};
ChartLayout MakeChartLayout(int resolutionX, int resolutionY);

// Row y of the chart page, width * 3 bytes of RGB.
void ChartRow(const ChartLayout& layout, int y, uint8_t* rgb);

struct Lab {
    double L = 0, a = 0, b = 0;
};
// An 8-bit sRGB colour (values 0..255, fractions allowed) in CIELAB under D65.
Lab SrgbToLab(double r, double g, double b);
// CIEDE2000 (kL = kC = kH = 1).
double Ciede2000(const Lab& reference, const Lab& sample);

struct PatchReading {
    ChartPatch patch{};
    double r = 0, g = 0, b = 0;   // the average sRGB of the patch's centre
    Lab input, printed;
    double deltaE = 0;
};

struct ChartReading {
    bool ok = false;
    std::string error;
    std::vector<PatchReading> patches;
    double meanDeltaE = 0, maxDeltaE = 0;
    double maxNeutralAb = 0;   // the largest |a*| or |b*| of a neutral patch
};

// Reads the chart off a preview rendered at `scale` device pixels per preview pixel: the frame
// found as the dark pixels' bounding box, each patch's centre (its middle half both ways)
// averaged. Fails when the preview holds no frame of the layout's proportions.
ChartReading ReadChart(const PreviewImage& preview, const ChartLayout& layout, int scale);

// The figures as lines of text: one line per patch, then the summary.
std::string FormatChartFigures(const ChartReading& reading);

}  // namespace kv470emu
