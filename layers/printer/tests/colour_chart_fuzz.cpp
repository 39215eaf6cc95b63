// The chart reader on any preview: it refuses it with a reason or reads every patch, each
// difference a finite number, the mean no larger than the largest. An input starts from white or
// from the chart itself (so the frame is found and the patches are read), placed at an offset,
// and then changes pixels: (position, value) pairs.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layers/printer/colour_chart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const kv470emu::ChartLayout layout = kv470emu::MakeChartLayout(80, 40);
    const bool chart = data[0] & 1;
    const int scale = 1 + ((data[0] >> 1) & 1);
    const int dx = data[1] % 8, dy = data[2] % 8;
    kv470emu::PreviewImage image;
    image.width = (layout.width + scale - 1) / scale + dx + (data[0] >> 2) % 4;
    image.height = (layout.height + scale - 1) / scale + dy + (data[0] >> 4) % 4;
    image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 255);
    if (chart) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(layout.width) * 3);
        for (int y = 0; y < layout.height; y += scale) {
            kv470emu::ChartRow(layout, y, row.data());
            for (int x = 0; x < layout.width; x += scale) {
                const std::size_t at = (static_cast<std::size_t>(y / scale + dy) * image.width + x / scale + dx) * 3;
                for (int c = 0; c < 3; ++c) image.rgb[at + c] = row[static_cast<std::size_t>(x) * 3 + c];
            }
        }
    }
    for (std::size_t i = 3; i + 2 < size; i += 3) {
        const std::size_t at = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % image.rgb.size();
        image.rgb[at] = data[i + 2];
    }
    const kv470emu::ChartReading r = kv470emu::ReadChart(image, layout, scale);
    if (!r.ok) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    if (r.patches.size() != kv470emu::ChartPatches().size()) std::abort();
    for (const kv470emu::PatchReading& p : r.patches)
        if (!std::isfinite(p.deltaE) || p.deltaE < 0 || p.deltaE > r.maxDeltaE) std::abort();
    if (!(r.meanDeltaE <= r.maxDeltaE + 1e-9)) std::abort();
    if (kv470emu::FormatChartFigures(r).empty()) std::abort();
    return 0;
}
