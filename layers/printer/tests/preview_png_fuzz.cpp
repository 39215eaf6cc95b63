// The preview reader on any bytes: it refuses them or gives an image whose pixels it holds, and
// an image it reads is written back to the same image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layers/printer/preview_png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    kv470emu::PreviewImage image;
    if (!kv470emu::DecodePng(bytes, &image)) return 0;
    if (image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) std::abort();
    kv470emu::PreviewImage again;
    if (!kv470emu::DecodePng(kv470emu::EncodePng(image), &again) || again.rgb != image.rgb) std::abort();
    return 0;
}
