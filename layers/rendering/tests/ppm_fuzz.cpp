// The PPM reader on any bytes: it accepts only what it can read in full.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layers/rendering/ppm_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrender::PpmImage image;
    std::string error;
    if (kvrender::ParsePpm(data, size, &image, &error)) {
        if (image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) std::abort();
        const auto again = kvrender::EncodePpm(image);
        kvrender::PpmImage round;
        if (!kvrender::ParsePpm(again.data(), again.size(), &round, &error) || round.rgb != image.rgb) std::abort();
    }
    return 0;
}
