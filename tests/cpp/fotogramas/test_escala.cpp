/*
 * Checks that zooming a silhouette about its centre gives the right mask, colours and summed-area
 * table, and that the grids read straight from the original silhouette equal those of the zoomed
 * copy. Small hand-computed cases first pin down mapa_escala and escalar_silueta. The later tests
 * then use escalar_silueta followed by rejilla_en as the reference for RejillasEscaladas, so a
 * failure in the small cases casts doubt on the larger comparisons too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "animacion/fotogramas/animacion.hpp"
#include "animacion/fotogramas/escala.hpp"
#include "comun.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {
namespace {

using prueba::silueta_con;

TEST(EscalarSilueta, MitadSobreCuatroPorCuatro) {
  Silueta s = silueta_con(4, 4, 2.0f, [](auto, auto) { return true; });
  // One colour per pixel in row order, with the pixel's index in the first channel, so a colour
  // read from the wrong place shows up as a different value.
  for (std::uint8_t i = 0; i < 16; ++i) s.colores.push_back(Rgb{i, std::uint8_t(i * 2), 7});

  // Output column 0 looks up (0.5 − 2) / 0.5 + 2 = −1: outside. Columns 1
  // and 2 look up source columns 1 and 3, column 3 looks up 5: outside.
  EXPECT_EQ(mapa_escala(4, 0.5f), (std::vector<std::uint64_t>{FUERA, 1, 3, FUERA}));
  const Silueta z = escalar_silueta(s, 0.5f);
  EXPECT_EQ(prueba::mascara_de(z), (std::vector<std::uint8_t>{0, 0, 0, 0,  //
                                                              0, 1, 1, 0,  //
                                                              0, 1, 1, 0,  //
                                                              0, 0, 0, 0}));
  ASSERT_EQ(z.colores.size(), 16u);
  // A pixel whose lookup falls outside the source gets black as well as a zero mask.
  EXPECT_EQ(z.colores[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(z.colores[1 * 4 + 1], s.colores[1 * 4 + 1]);
  // Output (2, 2) looks up source (3, 3), pixel 15, so the expected colour is {15, 30, 7}.
  EXPECT_EQ(z.colores[2 * 4 + 2], s.colores[3 * 4 + 3]);
  EXPECT_EQ(z.ancho_px, 4u);
  EXPECT_EQ(z.alto_px, 4u);
  EXPECT_EQ(z.aspecto, 2.0f);
  EXPECT_EQ(z.figura_en(0, 0, 4, 4), 4u);  // summed-area table rebuilt

  // A silhouette without colours is valid input, and its zoomed copy must have none either.
  s.colores.clear();
  EXPECT_TRUE(escalar_silueta(s, 0.5f).colores.empty());
}

TEST(EscalarSilueta, FactorUnoEsLaIdentidadYDosAmplia) {
  const Silueta s = silueta_con(7, 5, 2.0f, [](auto x, auto y) { return (x * 3 + y) % 4 == 0; });
  EXPECT_EQ(escalar_silueta(s, 1.0f).sumas, s.sumas);
  // Enlarging by 2 about the centre of a 4-pixel line shows pixels 1,1,2,2.
  EXPECT_EQ(mapa_escala(4, 2.0f), (std::vector<std::uint64_t>{1, 1, 2, 2}));
  // With a NaN factor every lookup position is NaN, which has no valid integer conversion, so each
  // entry must be FUERA.
  EXPECT_EQ(mapa_escala(3, std::numeric_limits<float>::quiet_NaN()),
            (std::vector<std::uint64_t>{FUERA, FUERA, FUERA}));
}

// The shortcut must give exactly the grid of the materialised zoom, both
// when it reads runs (smooth figures) and when it reads the mask (speckle),
// for shrinking, enlarging and degenerate factors, coarse and sub-pixel cells.
TEST(RejillasEscaladas, IgualQueLaRejillaDeLaSiluetaEscalada) {
  // The fixed seed repeats the same noise on every run. The lambda holds it by reference, so
  // copies of the lambda advance one shared state and each silhouette built from it gets different
  // noise.
  std::uint32_t semilla = 12345;
  auto azar = [&semilla](auto, auto) {
    semilla = semilla * 1103515245u + 12345u;
    return (semilla >> 16) % 2 == 0;
  };
  struct Caso {
    const char* nombre;
    std::uint64_t ancho, alto;
    prueba::Pixel figura;
  };
  const std::vector<Caso> casos = {
      {"disco", 64, 48, prueba::disco(30, 25, 19)},
      {"anillo", 120, 110,
       [](auto x, auto y) {
         // The middle row, y = 52, crosses the ring twice: pixels 13 to 41 and 79 to 107.
         const double d = std::hypot(x - 60.0, y - 52.0);
         return d > 18 && d < 48;
       }},
      {"ruido", 37, 23, azar},
      {"ajedrez", 31, 29, [](auto x, auto y) { return (x + y) % 2 == 0; }},
      {"raya", 5, 90, [](auto x, auto) { return x == 2; }},
      {"lleno", 33, 17, [](auto, auto) { return true; }},
      {"vacio", 20, 20, [](auto, auto) { return false; }},
      {"punto", 1, 1, [](auto, auto) { return true; }},
      {"borde", 64, 64, [](auto x, auto y) { return x == 0 || y == 63 || x == 63; }},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int caminos[2] = {};  // silhouettes read row by row, by prepared runs
  const std::vector<float> factores = {0.05f, 0.3f, 0.5f, 0.8f, 0.93f, 0.999f, 1.0f,
                                       1.25f, 3.0f,  -0.6f, 0.0f, nan,  1e-30f};
  for (const Caso& caso : casos) {
    // Up to a few more columns than pixels: blocks then share pixels.
    const std::vector<std::uint64_t> columnas = {1, 3, 10, 64, caso.ancho + 3};
    for (float aspecto : {2.0f, 0.7f, 0.2f}) {
      const Silueta s = silueta_con(caso.ancho, caso.alto, aspecto, caso.figura);
      // One object answers every factor and column count, so an earlier query that disturbed a
      // later one would also show here.
      const RejillasEscaladas escaladas(s);
      ++caminos[escaladas.con_tramos()];
      for (float f : factores) {
        const Silueta z = escalar_silueta(s, f);
        for (std::uint64_t c : columnas) {
          const Rejilla esperada = rejilla_en(z, c);
          const Rejilla obtenida = escaladas.en(f, c);
          SCOPED_TRACE(std::string(caso.nombre) + " aspecto " + std::to_string(aspecto) +
                       " factor " + std::to_string(f) + " columnas " + std::to_string(c));
          ASSERT_EQ(obtenida.columnas, esperada.columnas);
          ASSERT_EQ(obtenida.num_filas, esperada.num_filas);
          ASSERT_EQ(obtenida.celdas, esperada.celdas);
        }
      }
    }
  }
  // Both reading paths must have been taken, or the comparisons above would leave one of them
  // untested.
  EXPECT_GT(caminos[0], 0);
  EXPECT_GT(caminos[1], 0);
}

TEST(RejillasEscaladas, LatidoDeUnaFiguraGrande) {
  const Silueta s = silueta_con(300, 200, 2.0f, prueba::disco(140, 110, 80));
  const RejillasEscaladas escaladas(s);
  for (std::uint64_t j = 0; j < 24; ++j) {
    // The scale rests at 1 − 0.35 = 0.65 between beats.
    const float f = escala_latido(j, 24, 0.35f);
    for (std::uint64_t c : {17u, 80u}) {
      ASSERT_EQ(escaladas.en(f, c).celdas, rejilla_en(escalar_silueta(s, f), c).celdas)
          << "fotograma " << j << " columnas " << c;
    }
  }
}

}  // namespace
}  // namespace tipomorfo
