// Small builders shared by the figure tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/figura/silueta.hpp"

namespace tipomorfo::prueba {

struct Pixel {
  std::uint8_t r, g, b, a = 255;
};

// An RGBA 8-bit picture from its pixels, row-major.
inline ImagenDecodificada rgba(std::uint32_t ancho, std::uint32_t alto, const std::vector<Pixel>& pixeles) {
  ImagenDecodificada im;
  im.ancho = ancho;
  im.alto = alto;
  im.disposicion = Disposicion::Rgba8;
  for (const Pixel& p : pixeles) im.muestras.insert(im.muestras.end(), {p.r, p.g, p.b, p.a});
  return im;
}

// A picture drawn with characters: '#' black, '.' white, one string per row.
inline ImagenDecodificada dibujo(const std::vector<std::string>& filas) {
  std::vector<Pixel> pixeles;
  for (const std::string& f : filas) {
    for (char c : f) pixeles.push_back(c == '#' ? Pixel{0, 0, 0} : Pixel{255, 255, 255});
  }
  return rgba(static_cast<std::uint32_t>(filas[0].size()), static_cast<std::uint32_t>(filas.size()), pixeles);
}

// The whole mask, read back from the table row by row.
inline std::vector<std::uint8_t> mascara_de(const Silueta& s) {
  std::vector<std::uint8_t> m(s.ancho_px * s.alto_px);
  for (std::uint64_t y = 0; y < s.alto_px; ++y) s.fila_mascara(y, m.data() + y * s.ancho_px);
  return m;
}

// The mask written back with '#' for figure and '.' for background.
inline std::vector<std::string> filas_de(const Silueta& s) {
  const std::vector<std::uint8_t> m = mascara_de(s);
  std::vector<std::string> filas;
  for (std::uint64_t y = 0; y < s.alto_px; ++y) {
    std::string f;
    for (std::uint64_t x = 0; x < s.ancho_px; ++x) f += m[y * s.ancho_px + x] ? '#' : '.';
    filas.push_back(f);
  }
  return filas;
}

// A silhouette straight from a mask, with its summed-area table.
inline Silueta silueta_de(std::uint64_t ancho, std::uint64_t alto, std::vector<std::uint8_t> mascara,
                          float aspecto) {
  Silueta s;
  s.ancho_px = ancho;
  s.alto_px = alto;
  s.aspecto = aspecto;
  construir_sumas(s, BytesSinCeros(mascara.begin(), mascara.end()));
  return s;
}

}  // namespace tipomorfo::prueba
