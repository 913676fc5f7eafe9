// Small pictures and silhouettes built in memory for the animation tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/comun/rgb.hpp"
#include "core/figura/silueta.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo::prueba {

using Pixel = std::function<bool(std::uint32_t x, std::uint32_t y)>;

// RGBA picture: figure pixels opaque (colour from their position), the rest
// transparent, so the mask is decided by transparency alone.
inline ImagenDecodificada imagen_con(std::uint32_t ancho, std::uint32_t alto, const Pixel& figura) {
  ImagenDecodificada im;
  im.ancho = ancho;
  im.alto = alto;
  im.disposicion = Disposicion::Rgba8;
  im.muestras.reserve(std::size_t{ancho} * alto * 4);
  for (std::uint32_t y = 0; y < alto; ++y)
    for (std::uint32_t x = 0; x < ancho; ++x) {
      const bool f = figura(x, y);
      im.muestras.push_back(static_cast<std::uint8_t>(x * 255 / ancho));
      im.muestras.push_back(static_cast<std::uint8_t>(y * 255 / alto));
      im.muestras.push_back(90);
      im.muestras.push_back(f ? 255 : 0);
    }
  return im;
}

inline Pixel disco(double cx, double cy, double r) {
  return [=](std::uint32_t x, std::uint32_t y) {
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
  };
}

inline Silueta silueta_con(std::uint64_t ancho, std::uint64_t alto, float aspecto,
                           const Pixel& figura) {
  Silueta s;
  s.ancho_px = ancho;
  s.alto_px = alto;
  s.aspecto = aspecto;
  BytesSinCeros mascara(ancho * alto);
  for (std::uint64_t y = 0; y < alto; ++y)
    for (std::uint64_t x = 0; x < ancho; ++x)
      mascara[y * ancho + x] = figura(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) ? 1 : 0;
  construir_sumas(s, std::move(mascara));
  return s;
}

// The whole mask, read back from the table row by row.
inline std::vector<std::uint8_t> mascara_de(const Silueta& s) {
  std::vector<std::uint8_t> m(s.ancho_px * s.alto_px);
  for (std::uint64_t y = 0; y < s.alto_px; ++y) s.fila_mascara(y, m.data() + y * s.ancho_px);
  return m;
}

inline std::uint64_t lineas(const std::string& texto) {
  std::uint64_t n = 1;
  for (char c : texto) n += c == '\n';
  return n;
}

}  // namespace tipomorfo::prueba
