// The mask of a picture kept as palette indices (one distance per palette
// entry) against the mask of the same picture expanded to its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <tuple>

#include "core/figura/silueta.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo {
namespace {

struct CasoPaleta {
  const char* nombre;
  Disposicion disposicion;
  int entradas;       // entries the file defines; the rest are black
  int transparente;   // index with alpha 0, or -1
  bool alfa_parcial;  // some entries half transparent (a tRNS chunk)
};

ImagenDecodificada con_paleta(const CasoPaleta& c, int w, int h, std::mt19937& azar) {
  ImagenDecodificada im;
  im.ancho = w;
  im.alto = h;
  im.disposicion = c.disposicion;
  im.paleta.assign(256, {0, 0, 0, 255});
  for (int i = 0; i < c.entradas; ++i) {
    // Dark entries first (the figure), light ones after (the background).
    const int base = i < c.entradas / 2 ? 40 : 200;
    im.paleta[i] = {static_cast<std::uint8_t>(base + azar() % 50), static_cast<std::uint8_t>(base + azar() % 50),
                    static_cast<std::uint8_t>(base + azar() % 50), 255};
    if (c.alfa_parcial && i % 5 == 1) im.paleta[i][3] = static_cast<std::uint8_t>(azar() % 256);
  }
  if (c.transparente >= 0) im.paleta[c.transparente][3] = 0;
  const int mitad = std::max(1, c.entradas / 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool figura = 3 * x > w && 3 * x < 2 * w && 3 * y > h;
      int i = figura ? static_cast<int>(azar() % mitad) : mitad + static_cast<int>(azar() % mitad);
      if (azar() % 23 == 0) i = static_cast<int>(azar() % 256);  // past the file's palette too
      im.muestras.push_back(static_cast<std::uint8_t>(i));
    }
  }
  return im;
}

TEST(Paleta, MascaraDeIndicesIgualQueLaExpandida) {
  const CasoPaleta casos[] = {
      {"RGB, 256 entradas", Disposicion::Rgb8, 256, -1, false},
      {"RGB, 6 entradas", Disposicion::Rgb8, 6, -1, false},
      {"RGBA opaca, 16 entradas", Disposicion::Rgba8, 16, -1, false},
      {"RGBA, índice transparente", Disposicion::Rgba8, 200, 3, false},
      {"RGBA, índice transparente fuera de la paleta", Disposicion::Rgba8, 10, 250, false},
      {"RGBA, alfa parcial", Disposicion::Rgba8, 64, -1, true},
  };
  std::mt19937 azar(18);
  for (const CasoPaleta& caso : casos) {
    for (auto [w, h] : {std::tuple{1, 1}, {7, 3}, {61, 40}, {300, 230}}) {
      const ImagenDecodificada indices = con_paleta(caso, w, h, azar);
      ImagenDecodificada expandida = indices;
      expandir_paleta(expandida);
      ASSERT_TRUE(expandida.paleta.empty());
      const std::size_t nc = canales(caso.disposicion);
      ASSERT_EQ(expandida.muestras.size(), std::size_t(w) * h * nc);
      for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        ASSERT_TRUE(std::equal(expandida.muestras.begin() + i * nc, expandida.muestras.begin() + (i + 1) * nc,
                               indices.paleta[indices.muestras[i]].begin()))
            << caso.nombre << " pixel " << i;
      }
      for (const bool color : {false, true}) {
        for (const bool huecos : {false, true}) {
          for (const std::optional<std::uint8_t> umbral : {std::optional<std::uint8_t>{}, {std::uint8_t{60}}}) {
            Opciones o;
            o.color = color;
            o.huecos = huecos;
            o.umbral = umbral;
            const auto de_indices = extraer_silueta(indices, o);
            const auto plana = extraer_silueta(expandida, o);
            ASSERT_TRUE(de_indices && plana);
            EXPECT_EQ(de_indices->sumas, plana->sumas)
                << caso.nombre << " " << w << "x" << h << " color " << color << " huecos " << huecos;
            EXPECT_EQ(de_indices->colores.disposicion(), plana->colores.disposicion());
            const std::size_t bytes = color ? expandida.muestras.size() : 0;
            ASSERT_EQ(de_indices->colores.size(), plana->colores.size());
            EXPECT_TRUE(std::equal(de_indices->colores.muestras(), de_indices->colores.muestras() + bytes,
                                   plana->colores.muestras()))
                << caso.nombre << " " << w << "x" << h;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tipomorfo
