#include "layers/printer/ink_model.h"

#include <algorithm>
#include <cmath>

namespace kv470emu {

namespace {

// Dark inks close to the ideal block dyes (each absorbs one third of the spectrum) with a little
// unwanted absorption; the light inks a quarter of their dye (T^(1/4)); photo black neutral.
constexpr InkSpec kInks[] = {
    {0x00, "black", {0.004, 0.004, 0.004}},
    {0x02, "cyan", {0.004, 0.94, 0.99}},
    {0x01, "magenta", {0.97, 0.004, 0.82}},
    {0x04, "yellow", {0.995, 0.975, 0.008}},
    {0x12, "light cyan", {0.2515, 0.9846, 0.9975}},     // cyan^(1/4)
    {0x11, "light magenta", {0.9924, 0.2515, 0.9516}},  // magenta^(1/4)
    {0x05, "light black", {0.2515, 0.2515, 0.2515}},
    {0x06, "light light black", {0.5015, 0.5015, 0.5015}},
};

}  // namespace

const InkSpec* InkModel::Find(uint8_t code)
{
    for (const InkSpec& ink : kInks)
        if (ink.code == code) return &ink;
    return nullptr;
}

std::array<double, 3> InkModel::Factor(const InkSpec& ink, double coverage)
{
    const double a = std::clamp(coverage, 0.0, 1.0);
    std::array<double, 3> f{};
    for (int c = 0; c < 3; ++c)
        f[c] = std::pow(1.0 - a + a * std::pow(ink.transmittance[c], 1.0 / kYuleNielsen), kYuleNielsen);
    return f;
}

double SrgbToLinear(double v)
{
    const double e = std::clamp(v, 0.0, 255.0) / 255.0;
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}

uint8_t LinearToSrgb(double l)
{
    l = std::clamp(l, 0.0, 1.0);
    const double e = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(e * 255.0));
}

}  // namespace kv470emu
