/*
 * Builds what the job tests run on: the filled blocks of one job and a reproducible image to send
 * as bands. The constructor takes resolutions, media and colour from the mode choice and uses one
 * width and line count for paper and area alike, so a test alters just the field it is about. The
 * blocks point into the object itself (length, names, sink), so a copy would still refer to the
 * first one.
 */
#include "driver/gd/bandout/tests/job_fixture.h"

namespace kvtest {

JobBlocks::JobBlocks(const ModeChoice& m, int width, int lines)
{
    prt.version = 100;
    prt.printType = m.printType;
    prt.colourMode = m.colourMode;
    prt.imageResolutionX = m.horizontal;
    prt.imageResolutionY = m.vertical;
    prt.printResolutionX = m.horizontal;
    prt.printResolutionY = m.vertical;
    prt.paperWidth = width;
    prt.paperLength = lines;
    prt.areaWidth = width;
    prt.areaHeight = lines;
    prt.areaExWidth = width;
    prt.areaExHeight = lines;
    prt.mediaType = m.media;
    prt.bitsPerDot = 2;
    prt.copies = 1;
    prt.firstFlags = 0x1;
    prt.secondFlags = kPrtDefaultFlags;
    prt.reserved92 = 0xFFFF;
    prt.colourMode2 = m.colourMode;
    prt.mediaClassCopy = 2;

    page.version = 100;
    page.pageKind = 6;
    page.colourSelect = 1;
    page.gamma = 0;
    length.count = 2;
    length.cut_image_length = -1;
    page.lengthInfo = &length;

    modules.halftoneModule = "Pembury.dll";
    modules.rasterModule = "Radwell.dll";
    modules.resourceModules = names;
    modules.resourceCount = 1;
    modules.writer = SinkWriter;
    modules.writerUser = &sink;
}

std::vector<std::uint8_t> MakePage(int width, int lines, int bpp)
{
    std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * lines * bpp, 0);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = page.data() + (static_cast<std::size_t>(y) * width + x) * bpp;
            // A page one pixel wide divides by 1 instead of 0.
            const int r = 255 * x / (width > 1 ? width - 1 : 1);
            const int g = 255 * y / (lines > 1 ? lines - 1 : 1);
            // Runs from -8 to 8, so it can push a ramp past either end, hence the clamp: at x = 0,
            // y = 0 it is -8, giving p[0] = clamp(-8) = 0 and p[1] = clamp(247) = 247.
            const int texture = ((x * 7 + y * 13) % 17) - 8;
            const auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clamp(r + texture);
            if (bpp > 1) p[1] = clamp(255 - g + texture);
            if (bpp > 2) p[2] = clamp((r + g) / 2 - texture);
            if (bpp > 3) p[3] = 0;
        }
    return page;
}

}  // namespace kvtest
