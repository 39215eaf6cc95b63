// Page previews of the emulated printer: the decoded dots of a page, scaled down and composed in
// ink colours (and one image per plane), written as PNG files by our own writer (stored deflate
// blocks, no compression library).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/gd/raster/stream/raster_stream_decoder.h"

namespace kv470emu {

struct Rgb {
    uint8_t r, g, b;
};

struct PreviewImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;   // width * height * 3
};

// The colour of a colour code's ink printed solid on the paper (the ink model, ink_model.h); white
// for a code the head does not print.
Rgb InkColour(uint8_t colourCode);

// The page's dots reduced by `scale` in both directions: every output pixel is the paper under
// the inks' coverage of its scale x scale cell, mixed as the ink model says (ink_model.h).
// plane >= 0 renders that colour code alone in its ink.
PreviewImage RenderPreview(const std::map<uint8_t, kv::raster::DecodedPlane>& planes, int scale, int plane = -1);

// PNG bytes of an RGB image (8-bit, colour type 2).
std::vector<uint8_t> EncodePng(const PreviewImage& image);
bool WritePng(const std::string& path, const PreviewImage& image);
// Reads a preview back from the bytes EncodePng writes (8-bit RGB, stored blocks, no filter);
// false for any other form or damaged bytes (a chunk whose CRC or a stream whose Adler-32 does
// not match, no IEND).
bool DecodePng(const std::vector<uint8_t>& png, PreviewImage* image);
bool ReadPng(const std::string& path, PreviewImage* image);

}  // namespace kv470emu
