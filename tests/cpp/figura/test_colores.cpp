#include <gtest/gtest.h>

#include "comun_pruebas.hpp"
#include "core/figura/colores_celdas.hpp"

namespace tipomorfo {
namespace {

// One cell over a 2 × 2 picture (aspect 1, one column).
Rgb color_unico(const std::vector<std::uint8_t>& mascara, const std::vector<Rgb>& colores) {
  Silueta s = prueba::silueta_de(2, 2, mascara, 1.0f);
  s.colores = colores;
  const ColoresRejilla c = colores_de_celdas(s, 1);
  EXPECT_EQ(c.num_filas, 1u);
  EXPECT_EQ(c.celdas.size(), 1u);
  return c.en(0, 0);
}

TEST(ColoresCeldas, MediaEnLuzLineal) {
  const Rgb rojo{255, 0, 0}, blanco{255, 255, 255}, negro{0, 0, 0}, gris{128, 128, 128};
  EXPECT_EQ(color_unico({1, 1, 1, 1}, {rojo, rojo, rojo, rojo}), rojo);
  EXPECT_EQ(color_unico({1, 1, 0, 0}, {negro, blanco, rojo, rojo}), (Rgb{186, 186, 186}));
  EXPECT_EQ(color_unico({0, 0, 0, 1}, {rojo, rojo, rojo, gris}), gris);
  // Background pixels of the block are ignored.
  EXPECT_EQ(color_unico({1, 0, 0, 1}, {rojo, blanco, blanco, rojo}), rojo);
  // No figure pixel: black.
  EXPECT_EQ(color_unico({0, 0, 0, 0}, {rojo, rojo, rojo, rojo}), negro);
}

TEST(ColoresCeldas, MismaGeometriaQueLaRejilla) {
  // 4 × 2 at 2 columns, aspect 0.5: cells 2 × 1 pixels, two rows of two.
  Silueta s = prueba::silueta_de(4, 2, {1, 1, 1, 0, 0, 1, 1, 1}, 0.5f);
  const Rgb a{10, 20, 30}, b{200, 100, 0};
  s.colores = {a, a, b, b, a, a, b, b};
  const ColoresRejilla c = colores_de_celdas(s, 2);
  ASSERT_EQ(c.num_filas, 2u);
  ASSERT_EQ(c.columnas, 2u);
  EXPECT_EQ(c.en(0, 0), a);
  EXPECT_EQ(c.en(0, 1), b);
  EXPECT_EQ(c.en(1, 0), a);
  EXPECT_EQ(c.en(1, 1), b);
}

}  // namespace
}  // namespace tipomorfo
