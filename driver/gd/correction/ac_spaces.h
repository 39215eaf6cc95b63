// The colour spaces the engine falls back on: the sRGB and the Adobe RGB (1998) primaries, both
// adapted to D50, as RGB-to-XYZ matrices (row by row) with gamma 2.2.
#pragma once

inline constexpr double kAcSrgbD50[9] = {0.43607, 0.38515, 0.14307, 0.22249, 0.71687, 0.06061, 0.01392, 0.09708, 0.7141};
inline constexpr double kAcAdobeD50[9] = {0.60974, 0.20528, 0.14919, 0.31111, 0.62567, 0.06322, 0.01947, 0.06087, 0.74457};
inline constexpr double kAcDefaultGamma = 2.2;
