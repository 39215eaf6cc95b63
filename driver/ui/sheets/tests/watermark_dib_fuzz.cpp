// Fuzz target: a watermark picture or preview file from outside. A decoded DIB must hold together
// (its layout fits its bytes), survive the working copy's colour steps and give a preview file
// that decodes to the same DIB.
#include <cstdlib>

#include "driver/ui/sheets/WatermarkDib.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> dib;
    const int result = DecodeBitmapFile(data, size, dib);
    if (result != kWatermarkLoaded) {
        if (!dib.empty()) std::abort();
        return 0;
    }
    DibLayout layout;
    if (!ReadDibLayout(dib.data(), dib.size(), layout) || layout.TotalBytes() != dib.size()) std::abort();
    const std::vector<std::uint8_t> preview = BuildPreviewFile(dib);
    std::vector<std::uint8_t> again;
    if (!IsPreviewFileHeader(preview.data(), preview.size())) std::abort();
    if (DecodeBitmapFile(preview.data(), preview.size(), again) != kWatermarkLoaded || again != dib) std::abort();
    PrepareWatermarkColours(dib, size & 1, 0x00FF00, static_cast<int>(size % 120), 24);
    if (WatermarkAspect(dib) < 0) std::abort();
    const auto thumb = ThumbnailSize(layout.width, layout.height < 0 ? -layout.height : layout.height);
    if (thumb.first < 1 || thumb.first > kThumbnailSide || thumb.second < 1 || thumb.second > kThumbnailSide) std::abort();
    return 0;
}
