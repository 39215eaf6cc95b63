// Fuzzes image descriptions and parameters of the colour-adjustment arithmetic: any description
// and any parameters give a result code, and a successful call writes only the channels.
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/ui/coloradjust/ColorAdjust.h"

using namespace kv::driverui;

// Input layout: bytes 0 to 7 are the shape, 8 to 51 the parameters, and the rest, if there is any,
// the pixels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parameters are taken raw from the input, so values outside their ranges reach the checks
    // too.
    if (size < 8 + 44) return 0;
    std::int32_t shape[2];
    std::memcpy(shape, data, 8);
    ColorAdjustParams params;
    std::memcpy(&params, data + 8, sizeof params);
    // The casts to unsigned keep the remainders from going negative: width lies in 1 to 17 and
    // height in 1 to 5.
    const std::int32_t width = 1 + static_cast<std::int32_t>(static_cast<std::uint32_t>(shape[0]) % 17);
    const std::int32_t height = 1 + static_cast<std::int32_t>(static_cast<std::uint32_t>(shape[1]) % 5);
    const std::int32_t formats[] = {1, 2, 4, 8, 16, 3, 0x80002};
    const std::int32_t format = formats[static_cast<std::uint32_t>(shape[1] >> 8) % 7];
    const std::int32_t bits = (shape[1] >> 16) & 1 ? 32 : 24;
    // Takes 0 to 5 bytes off four bytes a pixel, so some rows are shorter than their pixels; width
    // 1 can even give a stride of -1.
    const std::int32_t stride = width * 4 - static_cast<std::int32_t>((static_cast<std::uint32_t>(shape[0]) >> 8) % 6);
    ColorAdjustImage image{width, height, bits, format, stride, {}};
    // A stride of 0 or less still gets one byte a row, so the size cannot wrap.
    const std::size_t bytes = static_cast<std::size_t>(stride > 0 ? stride : 1) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> source(bytes), out(bytes, 0xAB);
    for (std::size_t i = 0; i < bytes; ++i) source[i] = size > 52 ? data[52 + i % (size - 52)] : static_cast<std::uint8_t>(i);
    ColorAdjustWork* work = nullptr;
    if (CreateColorAdjust(&image, source.data(), &work) != 0) return 0;
    const int result = ApplyColorAdjust(&params, &image, out.data(), work);
    if (result == 0) {
        int channels[3], pixel = 0;
        GetChannelLayout(format, channels, &pixel);
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < stride; ++x) {
                const bool inChannel = x < width * pixel &&
                                       (x % pixel == channels[0] || x % pixel == channels[1] || x % pixel == channels[2]);
                // Row padding and a fourth pixel byte must still hold the 0xAB fill.
                if (!inChannel && out[static_cast<std::size_t>(y) * stride + x] != 0xAB) __builtin_trap();
            }
    }
    FreeColorAdjust(work);
    return 0;
}
