// The arithmetic of a cell colour, shared by every pass that averages
// pixels: 8-bit values to linear light through one table, sums in single
// precision, the mean back to 8 bits. A pass that adds a cell's figure
// pixels row by row, left to right, with these gets the same colour as any
// other pass doing the same.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/comun/rgb.hpp"

namespace tipomorfo::lineal {

// valor[1][c] = (c / 255)^2.2; valor[0][c] = 0, what a background pixel adds.
struct Tabla {
  float valor[2][256];
  Tabla() {
    for (int c = 0; c < 256; ++c) {
      valor[0][c] = 0.0f;
      valor[1][c] = std::pow(static_cast<float>(c) / 255.0f, 2.2f);
    }
  }
};

// A cell's running sums and the number of pixels added.
struct Suma {
  float rojo = 0.0f, verde = 0.0f, azul = 0.0f;
  std::uint64_t usados = 0;
};

inline std::uint8_t codificar(float suma, float divisor) {
  const float v = std::round(std::pow(suma / divisor, 0.45454544f) * 255.0f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

// The mean colour of a sum of at least one pixel.
inline Rgb media(const Suma& s) {
  const float divisor = static_cast<float>(s.usados);
  return Rgb{codificar(s.rojo, divisor), codificar(s.verde, divisor), codificar(s.azul, divisor)};
}

// The same for a sum whose three channels are equal: red alone is added
// and encoded, and stands for all three.
inline Rgb media_gris(const Suma& s) {
  const std::uint8_t v = codificar(s.rojo, static_cast<float>(s.usados));
  return Rgb{v, v, v};
}

}  // namespace tipomorfo::lineal
