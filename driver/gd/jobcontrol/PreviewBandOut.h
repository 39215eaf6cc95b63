// The preview's band writer (JCPPreviewBandOut): a rendered band of 32-bit cells copied into the
// preview host's image, in colour or grey, with the top skip (rows, or columns on a turned page)
// and the mirror of the job, bands beyond the image dropped. Plain C++ over the preview image's
// bytes (width i32 at 4, height at 8, rows of W cells of 4 bytes from byte 52, top row first).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::jobcontrol {

struct JcPreviewBand {
    std::uint8_t* image = nullptr;       // the preview request's image
    std::uint64_t imageSize = 0;         // its size in bytes
    bool colour = false;                 // colour mode 2 and output flag 0x20 clear
    bool mirror = false;                 // layout flag 0x2000
    bool skipTop = false;                // bSkipTop
    bool portrait = true;                // the job's orientation is 1
    std::uint16_t resX = 0, resY = 0;
    float scale = 1.0f;                  // fPreviewScale
    std::int32_t bandCells = 0;          // cells in a band row (the render job's width)
    std::int32_t stride = 0;             // bytes from one band row to the next
};

// Band `index` (64 rows of `cells`) into the image; always 1 (bands outside the image are dropped).
std::int32_t JCPPreviewBandOut(const JcPreviewBand& target, std::uint16_t index, const std::uint8_t* cells);

}  // namespace kv::jobcontrol
