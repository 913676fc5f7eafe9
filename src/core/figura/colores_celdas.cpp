// Cell colours: the mean of the figure pixels of each block in linear light.
// The sums run over the block row by row, left to right, in single
// precision, so their rounding is the same wherever they are computed.
#include <cmath>

#include "core/figura/colores_celdas.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {

namespace {

struct Lineal {
  float valor[256];
  Lineal() {
    for (int c = 0; c < 256; ++c) valor[c] = std::pow(static_cast<float>(c) / 255.0f, 2.2f);
  }
};

std::uint8_t codificar(float suma, float divisor) {
  const float v = std::round(std::pow(suma / divisor, 0.45454544f) * 255.0f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

}  // namespace

ColoresRejilla colores_de_celdas(const Silueta& silueta, std::uint64_t columnas) {
  const GeometriaCeldas g =
      geometria_celdas(silueta.ancho_px, silueta.alto_px, silueta.aspecto, columnas);
  ColoresRejilla resultado;
  resultado.columnas = columnas;
  resultado.num_filas = g.filas;
  resultado.celdas.assign(g.filas * columnas, Rgb{});
  const std::size_t ancho = silueta.ancho_px;
  const std::size_t pixeles = ancho * silueta.alto_px;
  if (pixeles == 0 || silueta.mascara.size() != pixeles || silueta.colores.size() != pixeles) {
    return resultado;
  }

  const Lineal lineal;
  const std::uint8_t* m = silueta.mascara.data();
  const Rgb* colores = silueta.colores.data();
  Rgb* celda = resultado.celdas.data();
  for (std::uint64_t r = 0; r < g.filas; ++r) {
    const std::size_t y0 = g.y0(r);
    const std::size_t y1 = g.y1(r);
    for (std::uint64_t i = 0; i < columnas; ++i, ++celda) {
      const std::size_t x0 = g.x0(i);
      const std::size_t x1 = g.x1(i);
      float rojo = 0.0f, verde = 0.0f, azul = 0.0f;
      std::uint64_t usados = 0;
      for (std::size_t y = y0; y < y1; ++y) {
        for (std::size_t x = x0; x < x1; ++x) {
          const std::size_t k = y * ancho + x;
          if (m[k] != 1) continue;
          rojo += lineal.valor[colores[k].r];
          verde += lineal.valor[colores[k].g];
          azul += lineal.valor[colores[k].b];
          ++usados;
        }
      }
      if (usados == 0) continue;  // (0, 0, 0)
      const float divisor = static_cast<float>(usados);
      *celda = Rgb{codificar(rojo, divisor), codificar(verde, divisor), codificar(azul, divisor)};
    }
  }
  return resultado;
}

}  // namespace tipomorfo
