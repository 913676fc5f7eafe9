// Cell colours: the mean of the figure pixels of each block in linear light.
// The sums run over the block row by row, left to right, in single
// precision, so their rounding is the same wherever they are computed.
//
// The picture is walked once, pixel row by pixel row, each row handing its
// pixels to the cells of the current cell row: that keeps every cell's own
// order of additions while the sums of neighbouring cells, independent of
// each other, overlap in the processor. A background pixel adds +0.0, which
// leaves a sum of non-negative terms unchanged, so there is no branch per
// pixel.
#include <cmath>
#include <vector>

#include "core/figura/colores_celdas.hpp"
#include "core/figura/pixeles.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {

namespace {

// valor[1][c] = (c / 255)^2.2; valor[0][c] = 0, what a background pixel adds.
struct Lineal {
  float valor[2][256];
  Lineal() {
    for (int c = 0; c < 256; ++c) {
      valor[0][c] = 0.0f;
      valor[1][c] = std::pow(static_cast<float>(c) / 255.0f, 2.2f);
    }
  }
};

std::uint8_t codificar(float suma, float divisor) {
  const float v = std::round(std::pow(suma / divisor, 0.45454544f) * 255.0f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

struct Suma {
  float rojo = 0.0f, verde = 0.0f, azul = 0.0f;
  std::uint64_t usados = 0;
};

template <class L>
void promediar(const Silueta& silueta, const GeometriaCeldas& g, const Rejilla* solo_figura, Rgb* celdas) {
  const Lineal lineal;
  const std::size_t ancho = silueta.ancho_px;
  const std::size_t columnas = g.columnas;
  // The mask's rows straight from `mascara`, or recovered from the table
  // into `fila` when the silhouette does not keep it.
  const std::uint8_t* m = silueta.mascara.empty() ? nullptr : silueta.mascara.data();
  std::vector<std::uint8_t> fila(m == nullptr ? ancho : 0);
  const std::uint8_t* muestras = silueta.colores.muestras();
  std::vector<std::size_t> x0(columnas), x1(columnas);
  for (std::size_t i = 0; i < columnas; ++i) {
    x0[i] = g.x0(i);
    x1[i] = g.x1(i);
  }
  std::vector<Suma> sumas(columnas);
  std::vector<std::size_t> elegidas;  // the cells of the row that are averaged
  elegidas.reserve(columnas);
  for (std::uint64_t r = 0; r < g.filas; ++r, celdas += columnas) {
    elegidas.clear();
    for (std::size_t i = 0; i < columnas; ++i) {
      if (solo_figura == nullptr || solo_figura->en(r, i) != 0) elegidas.push_back(i);
    }
    if (elegidas.empty()) continue;
    for (const std::size_t i : elegidas) sumas[i] = Suma{};
    const std::size_t y1 = g.y1(r);
    for (std::size_t y = g.y0(r); y < y1; ++y) {
      const std::uint8_t* mf = fila.data();
      if (m != nullptr) {
        mf = m + y * ancho;
      } else {
        silueta.fila_mascara(y, fila.data());
      }
      const std::uint8_t* pf = muestras + y * ancho * L::paso;
      for (const std::size_t i : elegidas) {
        Suma s = sumas[i];
        for (std::size_t x = x0[i]; x < x1[i]; ++x) {
          const pixeles::Rgba p = L::leer(pf + x * L::paso);
          const unsigned figura = mf[x] == 1;
          const float* lin = lineal.valor[figura];
          s.rojo += lin[p.r];
          s.verde += lin[p.g];
          s.azul += lin[p.b];
          s.usados += figura;
        }
        sumas[i] = s;
      }
    }
    for (const std::size_t i : elegidas) {
      const Suma& s = sumas[i];
      if (s.usados == 0) continue;  // (0, 0, 0)
      const float divisor = static_cast<float>(s.usados);
      celdas[i] = Rgb{codificar(s.rojo, divisor), codificar(s.verde, divisor), codificar(s.azul, divisor)};
    }
  }
}

}  // namespace

ColoresRejilla colores_de_celdas(const Silueta& silueta, std::uint64_t columnas, const Rejilla* solo_figura) {
  const GeometriaCeldas g =
      geometria_celdas(silueta.ancho_px, silueta.alto_px, silueta.aspecto, columnas);
  ColoresRejilla resultado;
  resultado.columnas = columnas;
  resultado.num_filas = g.filas;
  resultado.celdas.assign(g.filas * columnas, Rgb{});
  const std::size_t pixeles = silueta.ancho_px * silueta.alto_px;
  const bool mascara_legible = silueta.mascara.size() == pixeles || (silueta.mascara.empty() && silueta.sumas.size() == pixeles);
  if (pixeles == 0 || !mascara_legible || silueta.colores.size() != pixeles) {
    return resultado;
  }
  pixeles::con_lector(silueta.colores.disposicion(), [&](auto lector) {
    promediar<decltype(lector)>(silueta, g, solo_figura, resultado.celdas.data());
  });
  return resultado;
}

}  // namespace tipomorfo
