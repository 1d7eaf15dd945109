#pragma once
// Colour-vision simulation: Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB. For the
// palette test's colours and for screenshots as players with a dichromacy see them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace testutil {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

struct Vision {
  const char* name;
  const char* suffix;  // of a screenshot seen through it
  Matrix m;
};

inline const Vision kNormalVision = {"normal", "", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
inline const Vision kDichromacies[] = {
    {"protanopia", "protan", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", "deutan", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", "tritan", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

inline double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double Srgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// An sRGB colour (0..1) as seen through a vision, in linear RGB.
inline Rgb SeenLinear(const Rgb& srgb, const Matrix& m) {
  const Rgb lin = {Linear(srgb[0]), Linear(srgb[1]), Linear(srgb[2])};
  Rgb seen{};
  for (int i = 0; i < 3; ++i) seen[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
  return seen;
}

// RGBA pixels (8 bits a channel) as seen through a vision; alpha is kept.
inline std::vector<uint8_t> SeenPixels(const std::vector<uint8_t>& rgba, const Matrix& m) {
  std::vector<uint8_t> out(rgba.size());
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const Rgb seen = SeenLinear({rgba[i] / 255.0, rgba[i + 1] / 255.0, rgba[i + 2] / 255.0}, m);
    for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>(std::lround(Srgb(seen[c]) * 255));
    out[i + 3] = rgba[i + 3];
  }
  return out;
}

}  // namespace testutil
