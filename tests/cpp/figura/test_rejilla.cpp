#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <utility>

#include "comun_pruebas.hpp"
#include "core/figura/rejilla.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo {
namespace {

using prueba::silueta_de;

// The grid computed the plain way: every cell counts the pixels of its
// block one by one.
std::uint64_t truncar(float v) {
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

std::vector<std::uint8_t> rejilla_directa(const Silueta& s, std::uint64_t c, std::uint64_t* filas_out) {
  const float ac = static_cast<float>(s.ancho_px) / static_cast<float>(c);
  const float hc = s.aspecto * ac;
  std::uint64_t filas = truncar(std::round(static_cast<float>(s.alto_px) / hc));
  if (filas == 0) filas = 1;
  *filas_out = filas;
  const std::vector<std::uint8_t> m = prueba::mascara_de(s);
  std::vector<std::uint8_t> celdas;
  for (std::uint64_t r = 0; r < filas; ++r) {
    const std::uint64_t y0 = std::min(s.alto_px - 1, truncar(static_cast<float>(r) * hc));
    const std::uint64_t y1 = std::min(s.alto_px, std::max(y0 + 1, truncar(static_cast<float>(r + 1) * hc)));
    for (std::uint64_t i = 0; i < c; ++i) {
      const std::uint64_t x0 = std::min(s.ancho_px - 1, truncar(static_cast<float>(i) * ac));
      const std::uint64_t x1 = std::min(s.ancho_px, std::max(x0 + 1, truncar(static_cast<float>(i + 1) * ac)));
      std::uint64_t k = 0, figura = 0;
      for (std::uint64_t y = y0; y < y1; ++y) {
        for (std::uint64_t x = x0; x < x1; ++x) {
          ++k;
          figura += m[y * s.ancho_px + x];
        }
      }
      celdas.push_back(2 * figura >= k);
    }
  }
  return celdas;
}

TEST(Rejilla, EjemplosDeGeometria) {
  // 100 × 100 at 60 columns, aspect 2: 100 / 3.3333333 is exactly 30.
  const Silueta cien = silueta_de(100, 100, std::vector<std::uint8_t>(10000, 1), 2.0f);
  const Rejilla r = rejilla_en(cien, 60);
  EXPECT_EQ(r.num_filas, 30u);
  EXPECT_EQ(r.celdas.size(), 1800u);
  EXPECT_EQ(capacidad(cien, 60), 1800u);
  // 1000 × 10 at 10 columns: 10 / 200 rounds to 0, raised to 1 row cut at
  // the picture's bottom. The top half of the rows is figure: exactly half
  // of every block, so every cell is figure.
  std::vector<std::uint8_t> mitad(10000, 0);
  std::fill(mitad.begin(), mitad.begin() + 5000, 1);
  const Silueta ancha = silueta_de(1000, 10, mitad, 2.0f);
  const Rejilla a = rejilla_en(ancha, 10);
  EXPECT_EQ(a.num_filas, 1u);
  EXPECT_EQ(capacidad(ancha, 10), 10u);
  mitad[4999] = 0;  // one pixel short of half in the last cell
  EXPECT_EQ(capacidad(silueta_de(1000, 10, mitad, 2.0f), 10), 9u);
  // A 4-pixel-wide picture at 8 columns: each pixel column feeds two cells.
  const Silueta estrecha = silueta_de(4, 2, {0, 1, 0, 0, 0, 1, 0, 0}, 1.0f);
  const Rejilla e = rejilla_en(estrecha, 8);
  ASSERT_EQ(e.num_filas, 4u);
  for (std::uint64_t f = 0; f < 4; ++f) {
    EXPECT_EQ(std::vector<std::uint8_t>(e.fila(f).begin(), e.fila(f).end()),
              (std::vector<std::uint8_t>{0, 0, 1, 1, 0, 0, 0, 0}));
  }
}

TEST(Rejilla, MascaraVaciaYLlena) {
  // Full cells of every size: at 64 × 64 and 4 columns they hold exactly
  // 256 pixels, whose count wraps the table's bytes to 0.
  for (auto [w, h, aspecto] : {std::tuple{13, 7, 1.3f}, {64, 64, 1.0f}, {300, 520, 1.0f}}) {
    const std::size_t n = std::size_t(w) * h;
    const Silueta vacia = silueta_de(w, h, std::vector<std::uint8_t>(n, 0), aspecto);
    const Silueta llena = silueta_de(w, h, std::vector<std::uint8_t>(n, 1), aspecto);
    for (std::uint64_t c : {1, 2, 4, 5, 13, 40}) {
      EXPECT_EQ(capacidad(vacia, c), 0u);
      EXPECT_EQ(capacidad(llena, c), rejilla_en(llena, c).num_filas * c) << w << "x" << h << " c=" << c;
    }
  }
}

TEST(Rejilla, ComprobarColumnas) {
  const Silueta uno = silueta_de(1, 1, {1}, 1.0f);
  const ErrorDibujo grande = ErrorDibujo::opcion_invalida(
      "ancho demasiado grande para la imagen: la rejilla pasaría de 67108864 celdas");
  EXPECT_TRUE(comprobar_columnas(uno, 8192).ok());  // 8192 × 8192 = 2^26 cells
  auto r = comprobar_columnas(uno, 8193);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), grande);
  for (std::uint64_t c : {std::uint64_t{1} << 32, std::numeric_limits<std::uint64_t>::max()}) {
    auto e = comprobar_columnas(uno, c);
    ASSERT_FALSE(e.ok()) << c;
    EXPECT_EQ(e.error(), grande);
  }
  // Cells so flat that the row count saturates: refused, not overflowed.
  const Silueta plana = silueta_de(1, 1, {1}, std::numeric_limits<float>::denorm_min());
  EXPECT_FALSE(comprobar_columnas(plana, 1).ok());
  // Cells taller than the picture: one row whose block is the whole height.
  const Silueta alta = silueta_de(3, 3, std::vector<std::uint8_t>(9, 1), 3e38f);
  EXPECT_TRUE(comprobar_columnas(alta, 3).ok());
  EXPECT_EQ(capacidad(alta, 3), 3u);
}

TEST(Rejilla, IgualQueContarPixelPorPixel) {
  std::mt19937 azar(12345);
  const float aspectos[] = {0.1f, 0.37f, 0.5f, 1.0f, 1.7f, 2.0f, 3.3f, 11.0f};
  for (int prueba = 0; prueba < 400; ++prueba) {
    const std::uint64_t w = 1 + azar() % 37;
    const std::uint64_t h = 1 + azar() % 37;
    const unsigned densidad = azar() % 101;
    std::vector<std::uint8_t> m(w * h);
    // Blobs as well as noise: a block test on a uniform mask would miss
    // off-by-one block bounds.
    const bool manchas = azar() % 2;
    for (std::uint64_t y = 0; y < h; ++y) {
      for (std::uint64_t x = 0; x < w; ++x) {
        m[y * w + x] = manchas ? ((x / 3 + y / 2) % 3 == 0) : (azar() % 100 < densidad);
      }
    }
    const Silueta s = silueta_de(w, h, m, aspectos[azar() % 8]);
    for (std::uint64_t c : {std::uint64_t{1}, 1 + azar() % w, 1 + azar() % (2 * w + 3), w, w + 1}) {
      std::uint64_t filas = 0;
      const std::vector<std::uint8_t> esperado = rejilla_directa(s, c, &filas);
      const Rejilla r = rejilla_en(s, c);
      ASSERT_EQ(r.num_filas, filas) << w << "x" << h << " c=" << c;
      ASSERT_EQ(r.columnas, c);
      ASSERT_EQ(r.celdas, esperado) << w << "x" << h << " c=" << c << " aspecto=" << s.aspecto;
      std::uint64_t total = 0;
      for (auto v : esperado) total += v;
      ASSERT_EQ(capacidad(s, c), total);
    }
  }
}

TEST(Rejilla, BloquesGrandesSumanPorPiezas) {
  // The table keeps sums modulo 256; blocks of 256 pixels or more are
  // counted in pieces. Compare against direct counts on blocks of every size,
  // from single pixels to the whole picture, on a tall and a very wide mask,
  // on every path: blocks of exactly 255 and 256 pixels, of 65536 and more,
  // of 255 and 256 rows, and rows wider than 255.
  std::mt19937 azar(5);
  for (auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{700, 400}, {70001, 3}}) {
    // Random, but all figure in [0, 1000) × [0, 300), where counts of 256
    // wrap around.
    std::vector<std::uint8_t> m(w * h);
    for (std::uint64_t i = 0; i < m.size(); ++i) m[i] = (i % w < 1000 && i / w < 300) || azar() % 100 < 60;
    const Silueta s = silueta_de(w, h, m, 1.0f);
    std::vector<std::array<std::uint64_t, 4>> bloques = {
        {0, 0, w, h},           {0, 0, 255, 1},         {1, 0, 257, 1},         {0, 0, 1, std::min<std::uint64_t>(h, 255)},
        {w - 1, 0, w, h},       {0, 0, w, 1},           {3, 0, 3 + 85, 3},  {w - 128, h - 2, w, h}};
    if (h >= 300) {
      bloques.insert(bloques.end(), {{7, 9, 7 + 15, 9 + 17},
                                     {7, 9, 7 + 16, 9 + 16},
                                     {0, 0, 256, 256},
                                     {44, 1, 44 + 256, 1 + 256},
                                     {5, 3, 6, 3 + 255},
                                     {5, 3, 6, 3 + 256},
                                     {300, 0, 301, h},
                                     {10, 20, 10 + 300, 20 + 255}});
    }
    for (int prueba = 0; prueba < 60; ++prueba) {
      std::uint64_t x0 = azar() % (w + 1), x1 = azar() % (w + 1);
      std::uint64_t y0 = azar() % (h + 1), y1 = azar() % (h + 1);
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      bloques.push_back({x0, y0, x1, y1});
    }
    for (const rapido::Camino camino : {rapido::Camino::Simple, rapido::Camino::Avx2}) {
      const rapido::CaminoForzado forzado(camino);
      for (const auto& [x0, y0, x1, y1] : bloques) {
        std::uint64_t esperado = 0;
        for (std::uint64_t y = y0; y < y1; ++y) {
          for (std::uint64_t x = x0; x < x1; ++x) esperado += m[y * w + x];
        }
        ASSERT_EQ(s.figura_en(x0, y0, x1, y1), esperado)
            << x0 << "," << y0 << " " << x1 << "," << y1 << " camino " << int(camino);
      }
      // Whole-picture grids at one and two columns read blocks of every kind.
      for (std::uint64_t c : {1, 2, 3}) {
        std::uint64_t filas = 0;
        ASSERT_EQ(rejilla_en(s, c).celdas, rejilla_directa(s, c, &filas));
      }
    }
  }
}

TEST(Rejilla, GeometriaCompartida) {
  const GeometriaCeldas g = geometria_celdas(100, 100, 2.0f, 60);
  EXPECT_EQ(g.filas, 30u);
  EXPECT_FLOAT_EQ(g.ancho_celda, 100.0f / 60.0f);
  EXPECT_EQ(g.x0(0), 0u);
  EXPECT_EQ(g.x1(0), 1u);  // trunc(1.666) = 1
  EXPECT_EQ(g.x0(1), 1u);
  EXPECT_EQ(g.x1(59), 100u);
  EXPECT_EQ(g.y0(29), 96u);
  EXPECT_EQ(g.y1(29), 100u);
}

}  // namespace
}  // namespace tipomorfo
