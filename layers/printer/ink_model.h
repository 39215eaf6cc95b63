// The emulated KV470's paper and inks: how the preview turns the dots of a page into colour.
//
// The model is ours (not measured on any printer). Colour is reckoned in linear light (the sRGB
// primaries, D65), as reflectance relative to the paper:
// - Paper white reflects all light (1, 1, 1): the preview's white is the paper's.
// - Each ink is a transmittance per channel: the reflectance of its solid on the paper. A light
//   ink holds a quarter of its dark ink's dye, so its optical density is a quarter of the dark
//   one's (transmittance T^(1/4)) and its hue is the dark ink's.
// - A dot of size 1, 2 or 3 (small, medium, large) covers a share of its device pixel; a large
//   dot spreads beyond its pixel (the dot gain) and fills it. An ink's coverage of a preview cell
//   is the sum of its dots' areas over the cell's pixels, at most the whole cell.
// - The inks mix as in the Yule-Nielsen form of the Neugebauer model with Demichel's weights
//   (each ink's dots laid independently of the others'): with coverage a_i and transmittance
//   T_i of ink i, the cell reflects R = prod_i (1 - a_i + a_i * T_i^(1/n))^n per channel, n the
//   Yule-Nielsen factor (light scattered in the paper under the dots' edges).
#pragma once

#include <array>
#include <cstdint>

namespace kv470emu {

struct InkSpec {
    uint8_t code;                         // the colour code of the raster commands
    const char* name;
    std::array<double, 3> transmittance;  // linear R, G, B of the solid on the paper
};

struct InkModel {
    // The share of its device pixel each dot value covers (0 no dot .. 3 large), dot gain included.
    static constexpr std::array<double, 4> kDotArea = {0.0, 0.42, 0.72, 1.0};
    static constexpr double kYuleNielsen = 1.6;

    // The ink of a colour code; nullptr for a code the head does not print.
    static const InkSpec* Find(uint8_t code);
    // The area a dot value covers (values above 3 count as a large dot).
    static double DotArea(unsigned dot) { return kDotArea[dot > 3 ? 3 : dot]; }
    // One ink's factor of the cell's reflectance in each channel at coverage a (0..1).
    static std::array<double, 3> Factor(const InkSpec& ink, double coverage);
};

// sRGB's transfer function, both ways (0..1 linear, 0..255 encoded).
double SrgbToLinear(double encoded255);
uint8_t LinearToSrgb(double linear);

}  // namespace kv470emu
