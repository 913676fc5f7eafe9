// The heartbeat zoom and the grids of zoomed silhouettes.
#include "animacion/fotogramas/escala.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "animacion/fotogramas/animacion.hpp"

namespace tipomorfo {

std::vector<std::uint64_t> mapa_escala(std::uint64_t n, float factor) {
  std::vector<std::uint64_t> mapa(n, FUERA);
  const float centro = static_cast<float>(n) * 0.5f;
  for (std::uint64_t i = 0; i < n; ++i) {
    const float s = (static_cast<float>(i) + 0.5f - centro) / factor + centro;
    // The comparisons also turn NaN away; 2^64 guards the conversion.
    if (s >= 0.0f && s < 18446744073709551616.0f) {
      const auto t = static_cast<std::uint64_t>(s);
      if (t < n) mapa[i] = t;
    }
  }
  return mapa;
}

std::vector<std::uint64_t> primeras_columnas(const std::vector<std::uint64_t>& mapa_x) {
  const std::uint64_t w = mapa_x.size();
  // The valid entries must be contiguous and non-decreasing (any positive
  // factor gives such a map).
  std::uint64_t xa = w, xb = w;
  for (std::uint64_t x = 0; x < w; ++x) {
    if (mapa_x[x] == FUERA) {
      if (xa != w && xb == w) xb = x;
      continue;
    }
    if (xa == w) {
      xa = x;
    } else if (xb != w || mapa_x[x] < mapa_x[x - 1]) {
      return {};
    }
  }
  if (xa == w) xa = xb = 0;  // no column sees the picture
  std::vector<std::uint64_t> primera_x(w + 1);
  std::uint64_t b = 0;
  for (std::uint64_t x = xa; x < xb; ++x)
    while (b <= mapa_x[x]) primera_x[b++] = x;
  while (b <= w) primera_x[b++] = xb;
  return primera_x;
}

Silueta escalar_silueta(const Silueta& silueta, float factor) {
  Silueta z;
  z.ancho_px = silueta.ancho_px;
  z.alto_px = silueta.alto_px;
  z.aspecto = silueta.aspecto;
  const std::uint64_t w = silueta.ancho_px;
  const std::uint64_t h = silueta.alto_px;
  if (w == 0 || h == 0) {
    construir_sumas(z, {});
    return z;
  }
  const auto mapa_x = mapa_escala(w, factor);
  const auto mapa_y = mapa_escala(h, factor);
  // Colours are zoomed only when the silhouette carries them (a colour
  // request); a plain request never pays for a copy of the picture.
  const bool con_colores = !silueta.colores.empty();
  BytesSinCeros mascara(w * h, 0);
  if (con_colores) z.colores = ColoresPixeles::negros(w * h, silueta.colores);
  // Source rows through fila_mascara: the silhouette may keep its table alone.
  std::vector<std::uint8_t> fila(w);
  for (std::uint64_t y = 0; y < h; ++y) {
    if (mapa_y[y] == FUERA) continue;
    silueta.fila_mascara(mapa_y[y], fila.data());
    const std::uint64_t origen = mapa_y[y] * w;
    const std::uint64_t destino = y * w;
    for (std::uint64_t x = 0; x < w; ++x) {
      if (mapa_x[x] == FUERA) continue;
      mascara[destino + x] = fila[mapa_x[x]];
      if (con_colores) z.colores.copiar_pixel(destino + x, silueta.colores, origen + mapa_x[x]);
    }
  }
  construir_sumas(z, std::move(mascara));
  return z;
}

RejillasEscaladas::RejillasEscaladas(const Silueta& silueta) : silueta_(silueta) {
  const std::uint64_t w = silueta.ancho_px;
  const std::uint64_t h = silueta.alto_px;
  if (w == 0 || h == 0 || w > UINT32_MAX) return;
  // Runs only pay off for figures with few of them (a smooth figure has a
  // few a row); a speckled mask is read from the table instead of being
  // copied into something larger. Each row is read once, its runs appended until they pass a budget of an
  // eighth of a byte a pixel, which also bounds what they cost beside the
  // picture before they are given up.
  const std::uint64_t presupuesto = w * h / 8;
  FilaCopiada copia;
  inicio_.reserve(h + 1);
  // Reserved whole and never moved: only the pages the runs fill are touched.
  tramos_.reserve(presupuesto / 4 + w + 2);  // the last row may pass the budget by a row
  for (std::uint64_t y = 0; y < h; ++y) {
    inicio_.push_back(tramos_.size() / 2);
    anadir_tramos(fila_fuente(y, copia), w, tramos_);
    if (4 * tramos_.size() > presupuesto) {
      std::vector<std::uint64_t>().swap(inicio_);
      std::vector<std::uint32_t>().swap(tramos_);
      return;
    }
  }
  inicio_.push_back(tramos_.size() / 2);
}

void RejillasEscaladas::anadir_tramos(const std::uint8_t* fila, std::uint64_t w, std::vector<std::uint32_t>& tramos) {
  // Eight pixels at a time through stretches all background (eight zero
  // bytes) or all figure (eight ones), one at a time at their ends.
  constexpr std::uint64_t UNOS = 0x0101010101010101u;
  auto ocho = [fila](std::uint64_t x) {
    std::uint64_t v;
    std::memcpy(&v, fila + x, 8);
    return v;
  };
  std::uint64_t x = 0;
  while (x < w) {
    while (x + 8 <= w && ocho(x) == 0) x += 8;
    while (x < w && fila[x] == 0) ++x;
    if (x == w) break;
    const std::uint64_t desde = x;
    while (x + 8 <= w && ocho(x) == UNOS) x += 8;
    while (x < w && fila[x] != 0) ++x;
    tramos.push_back(static_cast<std::uint32_t>(desde));
    tramos.push_back(static_cast<std::uint32_t>(x));
  }
}

const std::uint8_t* RejillasEscaladas::fila_fuente(std::uint64_t fila, FilaCopiada& copia) const {
  copia.pixeles.resize(silueta_.ancho_px);
  silueta_.fila_mascara(fila, copia.pixeles.data());
  return copia.pixeles.data();
}

std::span<const std::uint32_t> RejillasEscaladas::tramos_de(std::uint64_t fila, FilaCopiada& copia,
                                                            std::vector<std::uint32_t>& propios) const {
  if (!inicio_.empty())
    return {tramos_.data() + 2 * inicio_[fila], static_cast<std::size_t>(2 * (inicio_[fila + 1] - inicio_[fila]))};
  propios.clear();
  anadir_tramos(fila_fuente(fila, copia), silueta_.ancho_px, propios);
  return {propios.data(), propios.size()};
}

void RejillasEscaladas::sumar_fila(std::uint64_t fila, bool por_tramos,
                                   const std::vector<std::uint64_t>& mapa_x,
                                   const std::vector<std::uint64_t>& primera_x,
                                   const std::vector<std::uint64_t>& x0,
                                   const std::vector<std::uint64_t>& x1,
                                   std::vector<std::uint64_t>& prefijo,
                                   std::vector<std::uint64_t>& suma,
                                   FilaCopiada& copia) const {
  const std::uint64_t columnas = x0.size();
  if (!por_tramos) {
    const std::uint64_t w = silueta_.ancho_px;
    const std::uint8_t* origen = fila_fuente(fila, copia);
    prefijo[0] = 0;
    for (std::uint64_t x = 0; x < w; ++x)
      prefijo[x + 1] = prefijo[x] + (mapa_x[x] == FUERA ? 0 : origen[mapa_x[x]]);
    for (std::uint64_t i = 0; i < columnas; ++i) suma[i] = prefijo[x1[i]] - prefijo[x0[i]];
    return;
  }
  // A source run [p, q) shows in the zoomed row as [primera_x[p], primera_x[q]).
  // Figure pixels left of X = whole runs ending by X plus the part of the
  // next run begun before X; the block bounds are non-decreasing, so two
  // walkers go through the runs once each.
  const std::uint64_t fin = inicio_[fila + 1];
  auto desde = [&](std::uint64_t k) { return primera_x[tramos_[2 * k]]; };
  auto hasta = [&](std::uint64_t k) { return primera_x[tramos_[2 * k + 1]]; };
  struct Caminante {
    std::uint64_t k;
    std::uint64_t lleno = 0;
  };
  auto antes_de = [&](Caminante& c, std::uint64_t x) {
    while (c.k < fin && hasta(c.k) <= x) {
      c.lleno += hasta(c.k) - desde(c.k);
      ++c.k;
    }
    const std::uint64_t parcial = c.k < fin && desde(c.k) < x ? x - desde(c.k) : 0;
    return c.lleno + parcial;
  };
  Caminante izquierda{inicio_[fila]};
  Caminante derecha{inicio_[fila]};
  for (std::uint64_t i = 0; i < columnas; ++i)
    suma[i] = antes_de(derecha, x1[i]) - antes_de(izquierda, x0[i]);
}

Rejilla RejillasEscaladas::en(float factor, std::uint64_t columnas) const {
  const Silueta& s = silueta_;
  const std::uint64_t w = s.ancho_px;
  const std::uint64_t h = s.alto_px;
  if (w == 0 || h == 0) return rejilla_en(escalar_silueta(s, factor), columnas);

  const GeometriaCeldas g = geometria_celdas(w, h, s.aspecto, columnas);
  const auto mapa_x = mapa_escala(w, factor);
  const auto mapa_y = mapa_escala(h, factor);

  std::vector<std::uint64_t> primera_x;
  if (!inicio_.empty()) primera_x = primeras_columnas(mapa_x);
  const bool por_tramos = !primera_x.empty();
  std::vector<std::uint64_t> prefijo;
  if (!por_tramos) prefijo.resize(w + 1);

  std::vector<std::uint64_t> x0(columnas), x1(columnas);
  for (std::uint64_t i = 0; i < columnas; ++i) {
    x0[i] = g.x0(i);
    x1[i] = g.x1(i);
  }

  Rejilla rejilla;
  rejilla.columnas = columnas;
  rejilla.num_filas = g.filas;
  rejilla.celdas.assign(g.filas * columnas, 0);
  std::vector<std::uint64_t> suma(columnas), acumulado(columnas);
  FilaCopiada copia;
  std::uint64_t fila_sumada = FUERA;
  for (std::uint64_t r = 0; r < g.filas; ++r) {
    const std::uint64_t y0 = g.y0(r), y1 = g.y1(r);
    std::fill(acumulado.begin(), acumulado.end(), 0);
    for (std::uint64_t y = y0; y < y1; ++y) {
      const std::uint64_t fuente = mapa_y[y];
      if (fuente == FUERA) continue;
      if (fuente != fila_sumada) {
        sumar_fila(fuente, por_tramos, mapa_x, primera_x, x0, x1, prefijo, suma, copia);
        fila_sumada = fuente;
      }
      for (std::uint64_t i = 0; i < columnas; ++i) acumulado[i] += suma[i];
    }
    std::uint8_t* salida = rejilla.celdas.data() + r * columnas;
    for (std::uint64_t i = 0; i < columnas; ++i) {
      const std::uint64_t pixeles = (x1[i] - x0[i]) * (y1 - y0);
      salida[i] = 2 * acumulado[i] >= pixeles ? 1 : 0;
    }
  }
  return rejilla;
}

}  // namespace tipomorfo
