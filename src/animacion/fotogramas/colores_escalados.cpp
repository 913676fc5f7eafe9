// The colour grid of a zoomed silhouette straight from the picture: per
// zoomed pixel row, the source row's figure runs are mapped to zoomed
// columns and each cell adds the source pixels that fall in its block
// (red alone for a grey picture, whose three channels are one).
#include "animacion/fotogramas/colores_escalados.hpp"

#include <algorithm>
#include <vector>

#include "animacion/fotogramas/animacion.hpp"
#include "core/figura/colores_lineales.hpp"
#include "core/figura/pixeles.hpp"

namespace tipomorfo {

namespace {

// A cell's segment of a zoomed row, zoomed columns [desde, hasta).
struct Tramo {
  std::size_t celda, desde, hasta;
};

// Adds zoomed columns [desde, hasta) of a row, all figure, left to right.
// `lin` says what a pixel adds (colores_lineales.hpp).
template <class L>
inline void sumar_tramo(const std::uint8_t* pf, const std::size_t* desplazamiento, std::size_t desde,
                        std::size_t hasta, const L& lin, lineal::Suma& s) noexcept {
  auto a = L::abrir(s);
  for (std::size_t x = desde; x < hasta; ++x) lin.sumar(pf + desplazamiento[x], 1, a);
  L::cerrar(a, s);
  s.usados += hasta - desde;
}

// L: what a pixel adds, PorMuestras of a layout or PorIndices.
template <class L>
void promediar_escalados(const RejillasEscaladas& escaladas, const GeometriaCeldas& g,
                         const std::vector<std::uint64_t>& mapa_x, const std::vector<std::uint64_t>& mapa_y,
                         const std::vector<std::uint64_t>& primera_x, const Rejilla* solo_figura, Rgb* celdas,
                         const L& lin) {
  const Silueta& s = escaladas.silueta();
  const std::size_t w = s.ancho_px;
  const std::uint8_t* muestras = s.colores.muestras();
  const std::size_t columnas = g.columnas;
  std::vector<std::size_t> x0(columnas), x1(columnas);
  for (std::size_t i = 0; i < columnas; ++i) x0[i] = g.x0(i), x1[i] = g.x1(i);
  // Byte offset of the source pixel of every zoomed column that has one.
  std::vector<std::size_t> desplazamiento(w);
  for (std::size_t x = 0; x < w; ++x) desplazamiento[x] = mapa_x[x] == FUERA ? 0 : mapa_x[x] * L::paso;

  std::vector<lineal::Suma> sumas(columnas);
  std::vector<std::size_t> elegidas;
  elegidas.reserve(columnas);
  FilaCopiada copia;
  std::vector<std::uint32_t> propios;
  std::vector<std::size_t> zoom;  // the runs of the current row, in zoomed columns
  std::vector<Tramo> tramos;
  std::uint64_t fila_leida = FUERA;
  for (std::uint64_t r = 0; r < g.filas; ++r, celdas += columnas) {
    elegidas.clear();
    for (std::size_t i = 0; i < columnas; ++i)
      if (solo_figura == nullptr || solo_figura->en(r, i) != 0) elegidas.push_back(i);
    if (elegidas.empty()) continue;
    for (const std::size_t i : elegidas) sumas[i] = lineal::Suma{};
    const std::uint64_t y1 = g.y1(r);
    for (std::uint64_t y = g.y0(r); y < y1; ++y) {
      const std::uint64_t fuente = mapa_y[y];
      if (fuente == FUERA) continue;
      if (fuente != fila_leida) {
        zoom.clear();
        for (const std::uint32_t b : escaladas.tramos_de(fuente, copia, propios)) zoom.push_back(primera_x[b]);
        fila_leida = fuente;
      }
      if (zoom.empty()) continue;
      const std::uint8_t* pf = muestras + fuente * w * L::paso;
      // The segments of this row: cell, then the zoomed columns [desde,
      // hasta) of a run inside its block, in the order the cell adds them.
      // Cell bounds never decrease, so one walker goes through the runs.
      tramos.clear();
      std::size_t k = 0;
      const std::size_t n = zoom.size();
      for (const std::size_t i : elegidas) {
        const std::size_t a = x0[i], b = x1[i];
        while (k < n && zoom[k + 1] <= a) k += 2;
        for (std::size_t t = k; t < n && zoom[t] < b; t += 2) {
          const std::size_t desde = std::max(a, zoom[t]), hasta = std::min(b, zoom[t + 1]);
          if (desde < hasta) tramos.push_back({i, desde, hasta});
        }
      }
      // Four segments of four different cells at once: each cell still adds
      // its own pixels in its own order, but the four chains overlap.
      std::size_t q = 0;
      for (; q + 4 <= tramos.size(); ++q) {
        const Tramo* t = &tramos[q];
        if (!(t[0].celda < t[1].celda && t[1].celda < t[2].celda && t[2].celda < t[3].celda)) {
          sumar_tramo(pf, desplazamiento.data(), t[0].desde, t[0].hasta, lin, sumas[t[0].celda]);
          continue;
        }
        const std::size_t comun = std::min({t[0].hasta - t[0].desde, t[1].hasta - t[1].desde,
                                            t[2].hasta - t[2].desde, t[3].hasta - t[3].desde});
        typename L::Acumulador a[4];
        for (int j = 0; j < 4; ++j) a[j] = L::abrir(sumas[t[j].celda]);
        for (std::size_t x = 0; x < comun; ++x) {
          for (int j = 0; j < 4; ++j) lin.sumar(pf + desplazamiento[t[j].desde + x], 1, a[j]);
        }
        for (int j = 0; j < 4; ++j) {
          lineal::Suma& su = sumas[t[j].celda];
          L::cerrar(a[j], su);
          su.usados += comun;
          sumar_tramo(pf, desplazamiento.data(), t[j].desde + comun, t[j].hasta, lin, su);
        }
        q += 3;
      }
      for (; q < tramos.size(); ++q)
        sumar_tramo(pf, desplazamiento.data(), tramos[q].desde, tramos[q].hasta, lin, sumas[tramos[q].celda]);
    }
    for (const std::size_t i : elegidas)
      if (sumas[i].usados != 0)
        celdas[i] = L::un_canal ? lineal::media_gris(sumas[i], lineal::CODIFICADOR)
                                : lineal::media(sumas[i], lineal::CODIFICADOR);
  }
}

}  // namespace

ColoresRejilla colores_escalados(const RejillasEscaladas& escaladas, float factor, std::uint64_t columnas,
                                 const Rejilla* solo_figura) {
  const Silueta& s = escaladas.silueta();
  const std::uint64_t w = s.ancho_px, h = s.alto_px;
  const auto mapa_x = mapa_escala(w, factor);
  const auto primera_x = primeras_columnas(mapa_x);
  // A map that does not keep order (no positive factor gives one) has no
  // runs to follow: the zoomed copy is built instead.
  if (w == 0 || h == 0 || primera_x.empty() || s.colores.size() != w * h)
    return colores_escalados_simple(s, factor, columnas, solo_figura);
  const auto mapa_y = mapa_escala(h, factor);
  const GeometriaCeldas g = geometria_celdas(w, h, s.aspecto, columnas);
  ColoresRejilla resultado;
  resultado.columnas = columnas;
  resultado.num_filas = g.filas;
  resultado.celdas.assign(g.filas * columnas, Rgb{});
  const lineal::Tabla tabla;
  lineal::con_fuente(s.colores, tabla, [&](const auto& lin) {
    promediar_escalados(escaladas, g, mapa_x, mapa_y, primera_x, solo_figura, resultado.celdas.data(), lin);
  });
  return resultado;
}

ColoresRejilla colores_escalados_simple(const Silueta& silueta, float factor, std::uint64_t columnas,
                                        const Rejilla* solo_figura) {
  return colores_de_celdas(escalar_silueta(silueta, factor), columnas, solo_figura);
}

}  // namespace tipomorfo
