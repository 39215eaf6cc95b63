// The colour-adjustment arithmetic of the colour-correction dialog: settings (brightness,
// contrast, saturation, channel offsets or a point on the colour circle, gamma; tint and tone
// controls in the toning mode) folded into 256-entry tables and applied to an 8-bit-per-channel
// image in memory, and the conversions between the colour circle and three channel offsets.
// Plain C++; built with SSE2 double arithmetic and no contraction, so every build gives the same
// pixels.
#pragma once

#include <cstdint>

namespace kv::driverui {

// Result codes.
inline constexpr int kColorAdjustOk = 0;
inline constexpr int kColorAdjustBadImageAtCreate = 4;
inline constexpr int kColorAdjustBadImage = 6;
inline constexpr int kColorAdjustNoMemory = 7;
inline constexpr int kColorAdjustNullPointer = 13;
inline constexpr int kColorAdjustBadMode = 80;
inline constexpr int kColorAdjustBadParameter = 81;

inline constexpr std::int32_t kColorFormatIgnoredBit = 0x80000;

struct ColorAdjustImage {
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t BitsPerPixel;  // 24 for formats 1 and 2, 32 for 4, 8 and 16
    std::int32_t Format;        // 1, 2, 4, 8 or 16; bit 19 ignored
    std::int32_t Stride;        // bytes per row, source and destination alike
    std::int32_t Reserved[3];
};
static_assert(sizeof(ColorAdjustImage) == 32, "eight 32-bit fields");

struct ColorAdjustParams {
    std::int32_t Mode;        // 0 colour circle, 1 channel offsets, 2 tone only, 3 toning
    std::int32_t CircleX;     // -75..75 (mode 3: tint a*)
    std::int32_t CircleY;     // -75..75 (mode 3: tint b*)
    std::int32_t Gamma;       // gamma x 100
    std::int32_t Brightness;  // -25..25
    std::int32_t Contrast;    // -25..25
    std::int32_t Channel1;    // -25..25 (mode 3: shadow tone)
    std::int32_t Channel2;    // -25..25 (mode 3: highlight tone)
    std::int32_t Channel3;    // -25..25 (mode 3: dark-end lift -50..0)
    std::int32_t Saturation;  // -25..25 (mode 3: output limit 0 or 1)
    std::int32_t Reserved;
};
static_assert(sizeof(ColorAdjustParams) == 44, "eleven 32-bit fields");

// The work object: taken from moveable, zero-filled global memory and locked for its life; its
// owner frees it through `self` (FreeColorAdjust).
struct ColorAdjustWork {
    void* self;
    ColorAdjustParams applied;   // the last parameters applied successfully
    ColorAdjustImage image;      // the description given at creation
    const std::uint8_t* source;  // the pixels given at creation
    double tint[3][256];         // mode 3's curves of channels 1, 2, 3
};

// Channel byte positions and the pixel size of a format (bit 19 masked); false for others.
bool GetChannelLayout(std::int32_t format, int channels[3], int* bytesPerPixel);

int CreateColorAdjust(const ColorAdjustImage* image, const std::uint8_t* source, ColorAdjustWork** work);
// The source pixels are those given at creation; the destination has the same description.
int ApplyColorAdjust(const ColorAdjustParams* params, const ColorAdjustImage* image, std::uint8_t* destination,
                     ColorAdjustWork* work);
void FreeColorAdjust(ColorAdjustWork* work);

// The colour circle (radius 75) and the three offsets (sum 0) it stands for: 0, or -1 when the
// second or third output is null.
int CircleToOffsets(int x, int y, int* offset1, int* offset2, int* offset3);
// 0 when the point converts back to the offsets within 1, else -1 (also for a null output).
int OffsetsToCircle(int offset1, int offset2, int offset3, int* x, int* y);

// The tone table of modes 0 to 2 and of mode 3 before its tint (for tests and the reference).
void ComputeToneTable(const ColorAdjustParams& params, double table[256]);
int RoundHalfAway(double v);

}  // namespace kv::driverui
