// Cell colours: the mean of the figure pixels of each block in linear light.
// The sums run over the block row by row, left to right, in single
// precision, so their rounding is the same wherever they are computed.
//
// The picture is walked once, pixel row by pixel row, each row handing its
// pixels to the cells of the current cell row: that keeps every cell's own
// order of additions while the sums of neighbouring cells, independent of
// each other, overlap in the processor. Adding nothing for a background
// pixel and adding +0.0 give the same sum (its terms are never negative),
// so a cell's segment of a pixel row that is all background is skipped, one
// that is all figure is added without looking at the mask (four cells side
// by side), and only the others go through the mask pixel by pixel, with no
// branch per pixel. A grey picture's three channels are one value added
// in one order, so only red is added and stands for all three.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/figura/colores_celdas.hpp"
#include "core/figura/colores_lineales.hpp"
#include "core/figura/pixeles.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {

namespace {

using Lineal = lineal::Tabla;
using lineal::Suma;

// Adds the linear values of the pixels of a segment that is figure
// throughout, left to right. `lin` is the table of a figure pixel.
template <class L>
inline void sumar_lleno(const std::uint8_t* p, std::size_t ancho, const float* lin, Suma& s) noexcept {
  float r = s.rojo, g = s.verde, b = s.azul;
  for (std::size_t x = 0; x < ancho; ++x, p += L::paso) {
    const pixeles::Rgba c = L::leer(p);
    r += lin[c.r];
    if constexpr (!pixeles::un_canal<L>) {
      g += lin[c.g];
      b += lin[c.b];
    }
  }
  s.rojo = r, s.verde = g, s.azul = b;
  s.usados += ancho;
}

// Four such segments of `ancho` pixels at once: each cell still adds its own
// pixels in its own order, but the four chains of additions overlap.
template <class L>
inline void sumar_cuatro_llenos(const std::uint8_t* const (&p)[4], std::size_t ancho, const float* lin,
                                Suma* const (&s)[4]) noexcept {
  float r[4], g[4], b[4];
  for (int k = 0; k < 4; ++k) r[k] = s[k]->rojo, g[k] = s[k]->verde, b[k] = s[k]->azul;
  for (std::size_t x = 0; x < ancho; ++x) {
    for (int k = 0; k < 4; ++k) {
      const pixeles::Rgba c = L::leer(p[k] + x * L::paso);
      r[k] += lin[c.r];
      if constexpr (!pixeles::un_canal<L>) {
        g[k] += lin[c.g];
        b[k] += lin[c.b];
      }
    }
  }
  for (int k = 0; k < 4; ++k) {
    s[k]->rojo = r[k], s[k]->verde = g[k], s[k]->azul = b[k];
    s[k]->usados += ancho;
  }
}

// A segment with figure and background pixels: a background pixel adds
// +0.0 (the table of index 0), which leaves a sum of non-negative terms
// unchanged, so there is no branch per pixel.
template <class L>
inline void sumar_mixto(const std::uint8_t* p, const std::uint8_t* mf, std::size_t ancho, const Lineal& tabla,
                        Suma& s) noexcept {
  for (std::size_t x = 0; x < ancho; ++x, p += L::paso) {
    const pixeles::Rgba c = L::leer(p);
    const unsigned figura = mf[x] == 1;
    const float* lin = tabla.valor[figura];
    s.rojo += lin[c.r];
    if constexpr (!pixeles::un_canal<L>) {
      s.verde += lin[c.g];
      s.azul += lin[c.b];
    }
    s.usados += figura;
  }
}

template <class L>
void promediar(const Silueta& silueta, const GeometriaCeldas& g, const Rejilla* solo_figura, Rgb* celdas) {
  const Lineal tabla;
  const float* lin = tabla.valor[1];
  const std::size_t ancho = silueta.ancho_px;
  const std::size_t columnas = g.columnas;
  // A segment of a cell in one pixel row is counted first: all background
  // adds nothing, all figure needs no look at the mask. Only the rest read
  // the mask, straight from `mascara` or recovered from the table.
  const std::uint8_t* m = silueta.mascara.empty() ? nullptr : silueta.mascara.data();
  const std::uint8_t* muestras = silueta.colores.muestras();
  std::vector<std::size_t> x0(columnas), x1(columnas);
  std::size_t mas_ancha = 0;
  for (std::size_t i = 0; i < columnas; ++i) {
    x0[i] = g.x0(i);
    x1[i] = g.x1(i);
    mas_ancha = std::max(mas_ancha, x1[i] - x0[i]);
  }
  std::vector<std::uint8_t> tramo(m == nullptr ? mas_ancha : 0);
  std::vector<Suma> sumas(columnas);
  std::vector<std::size_t> elegidas;  // the cells of the row that are averaged
  std::vector<std::size_t> llenas;    // those whose segment in a pixel row is all figure
  elegidas.reserve(columnas);
  llenas.reserve(columnas);
  for (std::uint64_t r = 0; r < g.filas; ++r, celdas += columnas) {
    elegidas.clear();
    for (std::size_t i = 0; i < columnas; ++i) {
      if (solo_figura == nullptr || solo_figura->en(r, i) != 0) elegidas.push_back(i);
    }
    if (elegidas.empty()) continue;
    for (const std::size_t i : elegidas) sumas[i] = Suma{};
    const std::size_t y1 = g.y1(r);
    for (std::size_t y = g.y0(r); y < y1; ++y) {
      const std::uint8_t* pf = muestras + y * ancho * L::paso;
      llenas.clear();
      for (const std::size_t i : elegidas) {
        const std::size_t w = x1[i] - x0[i];
        std::size_t figura;
        if (m != nullptr) {
          const std::uint8_t* mf = m + y * ancho + x0[i];
          figura = 0;
          for (std::size_t x = 0; x < w; ++x) figura += mf[x] == 1;
        } else {
          figura = silueta.figura_en(x0[i], y, x1[i], y + 1);
        }
        if (figura == 0) continue;
        if (figura == w) {
          llenas.push_back(i);
          continue;
        }
        const std::uint8_t* mf = tramo.data();
        if (m != nullptr) {
          mf = m + y * ancho + x0[i];
        } else {
          silueta.tramo_mascara(y, x0[i], x1[i], tramo.data());
        }
        sumar_mixto<L>(pf + x0[i] * L::paso, mf, w, tabla, sumas[i]);
      }
      std::size_t k = 0;
      for (; k + 4 <= llenas.size(); k += 4) {
        const std::size_t a = llenas[k], b = llenas[k + 1], c = llenas[k + 2], d = llenas[k + 3];
        const std::size_t comun = std::min({x1[a] - x0[a], x1[b] - x0[b], x1[c] - x0[c], x1[d] - x0[d]});
        const std::uint8_t* const inicio[4] = {pf + x0[a] * L::paso, pf + x0[b] * L::paso, pf + x0[c] * L::paso,
                                               pf + x0[d] * L::paso};
        Suma* const destino[4] = {&sumas[a], &sumas[b], &sumas[c], &sumas[d]};
        sumar_cuatro_llenos<L>(inicio, comun, lin, destino);
        for (int q = 0; q < 4; ++q) {
          const std::size_t i = llenas[k + q];
          sumar_lleno<L>(inicio[q] + comun * L::paso, x1[i] - x0[i] - comun, lin, sumas[i]);
        }
      }
      for (; k < llenas.size(); ++k) {
        const std::size_t i = llenas[k];
        sumar_lleno<L>(pf + x0[i] * L::paso, x1[i] - x0[i], lin, sumas[i]);
      }
    }
    for (const std::size_t i : elegidas) {
      const Suma& s = sumas[i];
      if (s.usados == 0) continue;  // (0, 0, 0)
      celdas[i] = pixeles::un_canal<L> ? lineal::media_gris(s) : lineal::media(s);
    }
  }
}

// One cell at a time, every pixel through the mask: the plain twin.
template <class L>
void promediar_simple(const Silueta& silueta, const GeometriaCeldas& g, const Rejilla* solo_figura, Rgb* celdas) {
  const Lineal tabla;
  const std::uint8_t* muestras = silueta.colores.muestras();
  std::vector<std::uint8_t> tramo;
  for (std::uint64_t r = 0; r < g.filas; ++r) {
    for (std::uint64_t i = 0; i < g.columnas; ++i) {
      if (solo_figura != nullptr && solo_figura->en(r, i) == 0) continue;
      Suma s;
      tramo.resize(g.x1(i) - g.x0(i));
      for (std::uint64_t y = g.y0(r); y < g.y1(r); ++y) {
        silueta.tramo_mascara(y, g.x0(i), g.x1(i), tramo.data());
        for (std::uint64_t x = g.x0(i); x < g.x1(i); ++x) {
          if (tramo[x - g.x0(i)] != 1) continue;
          const pixeles::Rgba c = L::leer(muestras + (y * silueta.ancho_px + x) * L::paso);
          s.rojo += tabla.valor[1][c.r];
          s.verde += tabla.valor[1][c.g];
          s.azul += tabla.valor[1][c.b];
          ++s.usados;
        }
      }
      if (s.usados == 0) continue;
      celdas[r * g.columnas + i] = lineal::media(s);
    }
  }
}

template <bool SIMPLE>
ColoresRejilla calcular(const Silueta& silueta, std::uint64_t columnas, const Rejilla* solo_figura) {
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
    if constexpr (SIMPLE) {
      promediar_simple<decltype(lector)>(silueta, g, solo_figura, resultado.celdas.data());
    } else {
      promediar<decltype(lector)>(silueta, g, solo_figura, resultado.celdas.data());
    }
  });
  return resultado;
}

}  // namespace

ColoresRejilla colores_de_celdas(const Silueta& silueta, std::uint64_t columnas, const Rejilla* solo_figura) {
  return calcular<false>(silueta, columnas, solo_figura);
}

ColoresRejilla colores_de_celdas_simple(const Silueta& silueta, std::uint64_t columnas,
                                        const Rejilla* solo_figura) {
  return calcular<true>(silueta, columnas, solo_figura);
}

}  // namespace tipomorfo
