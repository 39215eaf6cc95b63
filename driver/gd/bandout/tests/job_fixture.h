// Job, page and module blocks of a KV470 job as the driver configuration fills them, for one of
// the shipped print modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/job_blocks.h"
#include "driver/gd/bandout/kit/test_platform.h"

namespace kvtest {

struct ModeChoice {
    int horizontal = 720, vertical = 360;   // print resolution (the image resolution too)
    int media = 1;                          // media_type 1..3
    int colourMode = 3;                     // the KV470's colour: six planes (ink set 3)
    int printType = 7;
};

struct JobBlocks {
    PRTSTRUCT prt{};
    HTSTRUCT page{};
    HTLengthInfo length{};
    OUTMODSTRUCT modules{};
    const char* names[3] = {"Thornbury.dll", nullptr, nullptr};
    WriterSink sink;

    explicit JobBlocks(const ModeChoice& m = ModeChoice(), int width = 64, int lines = 32);
    JobBlocks(const JobBlocks&) = delete;
};

// A photo-like RGBx page: smooth colour gradients with a little texture.
std::vector<std::uint8_t> MakePage(int width, int lines, int bytesPerPixel);

}  // namespace kvtest
