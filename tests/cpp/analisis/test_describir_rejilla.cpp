// Per-width fields read off hand-made grids, where every count can be
// checked by eye.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/analisis/analisis.hpp"

namespace tipomorfo {
namespace {

// '#' = figure cell, anything else = background.
Rejilla rejilla(std::initializer_list<std::string> filas) {
  Rejilla r;
  // The first row alone sets the width, so the list must hold at least one row and its rows must
  // be equally long.
  r.columnas = filas.begin()->size();
  r.num_filas = filas.size();
  for (const std::string& f : filas) {
    // Cells go in row by row, left to right, one value per character: "#." adds 1, 0.
    for (char c : f) r.celdas.push_back(c == '#' ? 1 : 0);
  }
  return r;
}

using V = std::vector<std::uint64_t>;

TEST(DescribirRejilla, DosManchasLadoALadoDanDosTramosPorFila) {
  auto a = describir_rejilla(rejilla({
      "##...###",
      "##...###",
  }));
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->ancho, 8u);
  EXPECT_EQ(a->filas, 2u);
  // Each row holds a run of 2 and a run of 3, so 5 letters; two equal rows make 10 letters and 4
  // runs.
  EXPECT_EQ(a->letras, 10u);
  EXPECT_EQ(a->letras_por_fila, (V{5, 5}));
  EXPECT_EQ(a->tramos, 4u);
  EXPECT_EQ(a->tramo_min, 2u);
  EXPECT_EQ(a->tramo_max, 3u);
  EXPECT_EQ(a->plantilla, "##   ###\n##   ###");
}

TEST(DescribirRejilla, AnilloSinFilasVaciasAlrededor) {
  auto a = describir_rejilla(rejilla({
      ".....",
      ".###.",
      ".#.#.",
      ".###.",
      ".....",
  }));
  ASSERT_TRUE(a.ok());
  // The width stays that of the whole grid, 5 columns, though the template is cut to the figure's
  // 3.
  EXPECT_EQ(a->ancho, 5u);
  EXPECT_EQ(a->filas, 3u);
  EXPECT_EQ(a->letras, 8u);
  EXPECT_EQ(a->letras_por_fila, (V{3, 2, 3}));
  // Runs are counted along rows only: 1 in the top row, 2 in the middle and 1 in the bottom.
  EXPECT_EQ(a->tramos, 4u);
  EXPECT_EQ(a->tramo_min, 1u);
  EXPECT_EQ(a->tramo_max, 3u);
  EXPECT_EQ(a->plantilla, "###\n# #\n###");
}

TEST(DescribirRejilla, FiguraALaDerechaEmpiezaEnSuColumnaMasIzquierda) {
  auto a = describir_rejilla(rejilla({
      "........",
      "....#...",
      "...##...",
      "....##..",
  }));
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->filas, 3u);
  EXPECT_EQ(a->letras_por_fila, (V{1, 2, 2}));
  // Cut at column 3 on the left and after each row's last "#" on the right.
  EXPECT_EQ(a->plantilla, " #\n##\n ##");
}

TEST(DescribirRejilla, FilaVaciaEntreDosPartesDaCeroYLineaVacia) {
  auto a = describir_rejilla(rejilla({
      ".##.",
      "....",
      "..#.",
  }));
  ASSERT_TRUE(a.ok());
  // Only empty rows outside the figure are cut; this inner one counts as a row.
  EXPECT_EQ(a->filas, 3u);
  EXPECT_EQ(a->letras_por_fila, (V{2, 0, 1}));
  EXPECT_EQ(a->letras, 3u);
  EXPECT_EQ(a->tramos, 2u);
  // The empty row contributes no run, so the minimum is the single cell of the last row, not 0.
  EXPECT_EQ(a->tramo_min, 1u);
  EXPECT_EQ(a->tramo_max, 2u);
  EXPECT_EQ(a->plantilla, "##\n\n #");
}

TEST(DescribirRejilla, TramosCortadosEnLosBordesDeLaFila) {
  // Runs touching both ends of the row, and a run of one in between.
  auto a = describir_rejilla(rejilla({"##.#.###"}));
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->tramos, 3u);
  EXPECT_EQ(a->tramo_min, 1u);
  EXPECT_EQ(a->tramo_max, 3u);
  EXPECT_EQ(a->plantilla, "## # ###");
}

TEST(DescribirRejilla, SinCeldasDeFiguraEsSinSilueta) {
  auto a = describir_rejilla(rejilla({"....", "...."}));
  // A grid without figure cells gives an error, not a description full of zeros.
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error().tipo(), TipoError::SinSilueta);
}

}  // namespace
}  // namespace tipomorfo
