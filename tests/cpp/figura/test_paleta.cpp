// A picture kept as palette indices against the same picture expanded to
// its layout: its mask (one distance per palette entry), and its colours
// kept as indices and averaged into cells straight from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "comun_pruebas.hpp"
#include "core/figura/colores_celdas.hpp"
#include "core/figura/rejilla.hpp"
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
            ASSERT_EQ(de_indices->colores.size(), plana->colores.size());
            // The colours stay indices (except on the plain path, which expands).
            EXPECT_EQ(de_indices->colores.indexada(), color && rapido::elegido() != rapido::Camino::Simple);
            for (std::size_t i = 0; i < de_indices->colores.size(); ++i) {
              ASSERT_EQ(de_indices->colores[i], plana->colores[i]) << caso.nombre << " " << w << "x" << h;
            }
          }
        }
      }
    }
  }
}

// Cell colours read from the indices (fast pass and plain twin), against
// the plain twin over the expanded samples, the mask read from the table
// (which wraps around), all cells or figure cells, cells of unequal widths,
// cell rows with eight cells and more left after the blocks all figure, and
// cells so wide that their pixels go in bands of rows.
TEST(Paleta, ColoresDeIndicesIgualQueLosExpandidos) {
  const CasoPaleta casos[] = {
      {"RGB, 256 entradas", Disposicion::Rgb8, 256, -1, false},
      {"RGB, 6 entradas", Disposicion::Rgb8, 6, -1, false},
      {"RGBA, índice transparente", Disposicion::Rgba8, 200, 3, false},
  };
  std::mt19937 azar(19);
  for (const CasoPaleta& caso : casos) {
    for (auto [w, h, columnas] : {std::tuple{37, 23, 5}, {64, 64, 80}, {300, 260, 7}, {301, 9, 13}, {300, 260, 40}, {2100, 40, 2}}) {
      const ImagenDecodificada indices = con_paleta(caso, w, h, azar);
      ImagenDecodificada expandida = indices;
      expandir_paleta(expandida);
      const std::size_t n = std::size_t(w) * h;
      std::vector<std::uint8_t> m(n);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const int dx = 3 * x - w, dy = 2 * y - h;
          m[std::size_t(y) * w + x] = dx * dx + dy * dy < w * w || azar() % 9 == 0;
        }
      }
      Silueta plana = prueba::silueta_de(w, h, m, 1.5f);
      plana.colores = ColoresPixeles(expandida.muestras, expandida.disposicion, n);
      Silueta de_indices = prueba::silueta_de(w, h, m, 1.5f);
      de_indices.colores = ColoresPixeles(indices.muestras, indices.paleta, indices.disposicion, n);
      ASSERT_TRUE(de_indices.colores.indexada());
      const Rejilla rejilla = rejilla_en(plana, columnas);
      for (const Rejilla* solo : {static_cast<const Rejilla*>(nullptr), &rejilla}) {
        SCOPED_TRACE(std::string(caso.nombre) + " " + std::to_string(w) + "x" + std::to_string(h) +
                     (solo ? " figura" : " todas"));
        const auto esperados = colores_de_celdas_simple(plana, columnas, solo).celdas;
        EXPECT_EQ(colores_de_celdas(de_indices, columnas, solo).celdas, esperados);
        EXPECT_EQ(colores_de_celdas_simple(de_indices, columnas, solo).celdas, esperados);
      }
    }
  }
}

// The indexed form read, blackened and copied pixel by pixel, as a zoomed
// frame does: with a black palette entry the copy keeps the indices and
// the palette; without one it holds the expanded layout.
TEST(Paleta, ColoresIndexadosNegrosYCopiados) {
  for (const Disposicion d : {Disposicion::Rgb8, Disposicion::Rgba8}) {
    for (const int negra : {7, -1}) {
      std::vector<ColoresPixeles::Entrada> paleta(256);
      for (int i = 0; i < 256; ++i) {
        paleta[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i | 1), std::uint8_t(i * 3)};
      }
      if (negra >= 0) paleta[negra] = {0, 0, 0, 255};
      BytesSinCeros indices;
      for (int i = 0; i < 300; ++i) indices.push_back(static_cast<std::uint8_t>(i * 37));
      const ColoresPixeles origen(indices, paleta, d, indices.size());
      for (std::size_t i = 0; i < origen.size(); ++i) {
        const auto& e = paleta[indices[i]];
        ASSERT_EQ(origen[i], (Rgb{e[0], e[1], e[2]}));
      }
      ColoresPixeles copia = ColoresPixeles::negros(50, origen);
      EXPECT_EQ(copia.indexada(), negra >= 0);
      EXPECT_EQ(copia.disposicion(), d);
      ASSERT_EQ(copia.size(), 50u);
      for (std::size_t i = 0; i < copia.size(); ++i) EXPECT_EQ(copia[i], (Rgb{0, 0, 0})) << i;
      for (std::size_t i = 0; i < copia.size(); i += 3) copia.copiar_pixel(i, origen, 5 * i + 1);
      for (std::size_t i = 0; i < copia.size(); ++i) {
        EXPECT_EQ(copia[i], (i % 3 == 0 ? origen[5 * i + 1] : Rgb{0, 0, 0})) << i << " negra " << negra;
      }
    }
  }
}

}  // namespace
}  // namespace tipomorfo
