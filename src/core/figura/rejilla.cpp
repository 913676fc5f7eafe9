// The cell grid, answered from the summed-area table of the mask: each cell
// costs four look-ups whatever the size of its block.
#include <algorithm>
#include <cstring>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/figura/rejilla.hpp"
#include "core/rapido/nucleos.hpp"

namespace tipomorfo {

namespace {

// Float to unsigned: truncates towards zero, 0 for negative values and NaN,
// the largest value for anything at or beyond 2^64.
std::uint64_t truncar(float v) noexcept {
  if (!(v > 0.0f)) return 0;
  if (v >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// Start and end of block `indice` along one axis of `total` pixels (> 0).
// The end uses the next index converted as a whole, float(i + 1), never
// float(i) + 1: beyond 2^24 the two differ, and only the first makes the end
// of one block the start of the next.
std::uint64_t inicio(std::uint64_t indice, float tamano, std::uint64_t total) noexcept {
  return std::min(total - 1, truncar(static_cast<float>(indice) * tamano));
}

std::uint64_t fin(std::uint64_t indice, float tamano, std::uint64_t total) noexcept {
  const std::uint64_t a = inicio(indice, tamano, total);
  std::uint64_t b = truncar(static_cast<float>(indice + 1) * tamano);
  if (b < a + 1) b = a + 1;
  if (b > total) b = total;
  return b;
}

}  // namespace

std::uint64_t GeometriaCeldas::x0(std::uint64_t columna) const noexcept {
  return ancho_px == 0 ? 0 : inicio(columna, ancho_celda, ancho_px);
}
std::uint64_t GeometriaCeldas::x1(std::uint64_t columna) const noexcept {
  return ancho_px == 0 ? 0 : fin(columna, ancho_celda, ancho_px);
}
std::uint64_t GeometriaCeldas::y0(std::uint64_t fila) const noexcept {
  return alto_px == 0 ? 0 : inicio(fila, alto_celda, alto_px);
}
std::uint64_t GeometriaCeldas::y1(std::uint64_t fila) const noexcept {
  return alto_px == 0 ? 0 : fin(fila, alto_celda, alto_px);
}

GeometriaCeldas geometria_celdas(std::uint64_t ancho_px, std::uint64_t alto_px, float aspecto,
                                 std::uint64_t columnas) noexcept {
  GeometriaCeldas g;
  g.columnas = columnas;
  g.ancho_px = ancho_px;
  g.alto_px = alto_px;
  g.ancho_celda = static_cast<float>(ancho_px) / static_cast<float>(columnas);
  g.alto_celda = aspecto * g.ancho_celda;
  if (ancho_px == 0 || alto_px == 0) {
    // No pixels: one row of empty blocks, never figure.
    g.filas = 1;
    return g;
  }
  const std::uint64_t filas = truncar(std::round(static_cast<float>(alto_px) / g.alto_celda));
  g.filas = filas == 0 ? 1 : filas;
  return g;
}

namespace {

GeometriaCeldas geometria_de(const Silueta& s, std::uint64_t columnas) noexcept {
  return geometria_celdas(s.ancho_px, s.alto_px, s.aspecto, columnas);
}

// Widest grid whose column bounds are kept in two lists (1 MiB); wider,
// very flat grids compute them cell by cell rather than hold lists as
// large as the grid.
constexpr std::uint64_t COLUMNAS_PRECALCULADAS = std::uint64_t{1} << 16;

// Widest stretch of pixel columns whose running count a probe keeps (2 MiB);
// a wider figure has its larger blocks added up each by itself.
constexpr std::uint64_t COLUMNAS_EN_CUENTAS = std::uint64_t{1} << 20;

// The pixel columns [x0, x1) of grid column i, given the x0 that column
// i - 1 left for it, and the x0 it leaves for column i + 1 (x1 of one column
// and x0 of the next come from the same product).
struct LimitesColumna {
  std::uint64_t x1;
  std::uint64_t siguiente;
};
inline LimitesColumna limites_columna(const Silueta& s, const GeometriaCeldas& g, std::uint64_t i,
                                      std::uint64_t x0) {
  // truncar without its guards: for i < columnas the product of i + 1 and
  // W / columnas is positive and at most about W, far below 2^63, where the
  // signed conversion is exact. (The width search works out a thousand of
  // these a probe.)
  const auto corte =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<float>(i + 1) * g.ancho_celda));
  const std::uint64_t x1 = std::min(std::max(corte, x0 + 1), s.ancho_px);
  return {x1, std::min(s.ancho_px - 1, corte)};
}

// Figure pixels of the block [a, b) × [y0, y1) of at most
// Silueta::PIEZA_MAXIMA pixels, from table rows `abajo` (y1 − 1) and
// `arriba` (y0 − 1, null when y0 is 0): four entries of two rows.
inline std::uint64_t figura_entre_filas(const std::uint8_t* arriba, const std::uint8_t* abajo, std::uint64_t a,
                                        std::uint64_t b) noexcept {
  auto cuenta = static_cast<std::uint8_t>(abajo[b - 1] - (a == 0 ? 0 : abajo[a - 1]));
  if (arriba != nullptr) cuenta = static_cast<std::uint8_t>(cuenta - arriba[b - 1] + (a == 0 ? 0 : arriba[a - 1]));
  return cuenta;
}

// recorrer_celdas for any number of columns, bounds computed cell by cell.
template <class F>
void recorrer_celdas_sueltas(const Silueta& s, const GeometriaCeldas& g, F&& f) {
  for (std::uint64_t r = 0; r < g.filas; ++r) {
    const std::uint64_t y0 = g.y0(r);
    const std::uint64_t y1 = g.y1(r);
    const std::uint64_t alto = y1 - y0;
    std::uint64_t x0 = 0;
    for (std::uint64_t i = 0; i < g.columnas; ++i) {
      const LimitesColumna c = limites_columna(s, g, i, x0);
      const std::uint64_t figura = s.figura_en(x0, y0, c.x1, y1);
      f(r, i, 2 * figura >= (c.x1 - x0) * alto);
      x0 = c.siguiente;
    }
  }
}

// Calls f(fila, columna, figura) for every cell in reading order. The
// column bounds are worked out once; a row whose widest block holds at most
// Silueta::PIEZA_MAXIMA pixels reads each block's count from four entries
// of two table rows, the rest goes through Silueta::figura_en.
template <class F>
void recorrer_celdas(const Silueta& s, const GeometriaCeldas& g, F&& f) {
  if (s.ancho_px == 0 || s.alto_px == 0) {
    for (std::uint64_t r = 0; r < g.filas; ++r)
      for (std::uint64_t i = 0; i < g.columnas; ++i) f(r, i, false);
    return;
  }
  assert(s.sumas.size() == s.ancho_px * s.alto_px);  // construir_sumas was called
  if (g.columnas > COLUMNAS_PRECALCULADAS) {
    recorrer_celdas_sueltas(s, g, f);
    return;
  }
  std::vector<std::uint64_t> xa(g.columnas), xb(g.columnas);
  std::uint64_t ancho_max = 0;
  std::uint64_t x0 = 0;
  for (std::uint64_t i = 0; i < g.columnas; ++i) {
    const LimitesColumna c = limites_columna(s, g, i, x0);
    xa[i] = x0;
    xb[i] = c.x1;
    ancho_max = std::max(ancho_max, c.x1 - x0);
    x0 = c.siguiente;
  }
  for (std::uint64_t r = 0; r < g.filas; ++r) {
    const std::uint64_t y0 = g.y0(r);
    const std::uint64_t y1 = g.y1(r);
    const std::uint64_t alto = y1 - y0;
    if (ancho_max * alto > Silueta::PIEZA_MAXIMA) {
      for (std::uint64_t i = 0; i < g.columnas; ++i) {
        const std::uint64_t figura = s.figura_en(xa[i], y0, xb[i], y1);
        f(r, i, 2 * figura >= (xb[i] - xa[i]) * alto);
      }
      continue;
    }
    const std::uint8_t* abajo = s.sumas_hasta_fila(y1);
    const std::uint8_t* arriba = s.sumas_hasta_fila(y0);
    for (std::uint64_t i = 0; i < g.columnas; ++i) {
      f(r, i, 2 * figura_entre_filas(arriba, abajo, xa[i], xb[i]) >= (xb[i] - xa[i]) * alto);
    }
  }
}

}  // namespace

Resultado<Vacio> comprobar_columnas(const Silueta& silueta, std::uint64_t columnas) {
  const GeometriaCeldas g = geometria_de(silueta, columnas);
  if (columnas > CELDAS_MAXIMAS || (columnas > 0 && g.filas > CELDAS_MAXIMAS / columnas)) {
    return ErrorDibujo::opcion_invalida("ancho demasiado grande para la imagen: la rejilla pasaría de " +
                                        std::to_string(CELDAS_MAXIMAS) + " celdas");
  }
  return Vacio{};
}

Rejilla rejilla_en(const Silueta& silueta, std::uint64_t columnas) {
  const GeometriaCeldas g = geometria_de(silueta, columnas);
  Rejilla rejilla;
  rejilla.columnas = columnas;
  rejilla.num_filas = g.filas;
  rejilla.celdas.resize(g.filas * columnas);
  std::uint8_t* c = rejilla.celdas.data();
  recorrer_celdas(silueta, g, [&](std::uint64_t, std::uint64_t, bool figura) { *c++ = figura; });
  return rejilla;
}

SondaCapacidad::SondaCapacidad(const Silueta& silueta) : s_(silueta) {
  const std::uint64_t w = s_.ancho_px, h = s_.alto_px;
  if (w == 0 || h == 0) return;
  // The rows with figure, when the table's builder left them; otherwise
  // row y holds figure exactly when table rows y and y − 1 differ: their
  // difference is the row's running count, mod 256, whose steps are its
  // pixels. A comparison of two rows, not a count; their last entries
  // differ for most rows with figure (by the row's count, mod 256), which
  // then need no more.
  filas_figura_.resize(h + 1);
  filas_figura_[0] = 0;
  const bool sabidas = s_.filas_figura.size() == h;
  for (std::uint64_t y = 0; y < h; ++y) {
    bool figura;
    if (sabidas) {
      figura = s_.filas_figura[y] != 0;
    } else {
      const std::uint8_t* fila = s_.sumas_hasta_fila(y + 1);
      const std::uint8_t* arriba = s_.sumas_hasta_fila(y);
      figura = arriba == nullptr ? std::any_of(fila, fila + w, [](std::uint8_t v) { return v != 0; })
                                 : fila[w - 1] != arriba[w - 1] || std::memcmp(fila, arriba, w) != 0;
    }
    filas_figura_[y + 1] = filas_figura_[y] + figura;
  }
  if (filas_figura_[h] == 0) return;
  while (filas_figura_[y_min_ + 1] == 0) ++y_min_;
  y_fin_ = h;
  while (filas_figura_[y_fin_ - 1] == filas_figura_[h]) --y_fin_;
  x_fin_ = w;
  while (s_.figura_en(x_min_, y_min_, x_min_ + 1, y_fin_) == 0) ++x_min_;
  while (s_.figura_en(x_fin_ - 1, y_min_, x_fin_, y_fin_) == 0) --x_fin_;
}

std::uint64_t SondaCapacidad::hasta(std::uint64_t columnas, std::uint64_t tope) const {
  if (x_fin_ == 0 || tope == 0) return 0;  // no figure at all
  if (columnas > COLUMNAS_PRECALCULADAS) return std::min(capacidad(s_, columnas), tope);
  const GeometriaCeldas g = geometria_de(s_, columnas);
  // Column bounds, as recorrer_celdas works them out; only the columns whose
  // block meets [x_min_, x_fin_) are kept, and neighbouring columns with the
  // same block (cells narrower than a pixel repeat its pixel column) are
  // kept once with their count. Both ends of the blocks only grow with the
  // column, so the columns before the box are a prefix, and the merging is
  // written without a branch: with cells narrower than a pixel whether a
  // column repeats the block before it follows no pattern the processor can
  // guess.
  std::uint64_t i = 0, x0 = 0;
  LimitesColumna c{};
  for (; i < g.columnas; ++i) {
    c = limites_columna(s_, g, i, x0);
    if (c.x1 > x_min_) break;
    x0 = c.siguiente;
  }
  const std::uint64_t resto = g.columnas - i;
  const std::unique_ptr<std::uint64_t[]> xa(new std::uint64_t[resto]), xb(new std::uint64_t[resto]);
  const std::unique_ptr<std::uint32_t[]> veces(new std::uint32_t[resto]);
  // The last block is carried in registers, not read back from the lists;
  // each column writes one past itself as its block's end, so that the
  // counts are the differences of the ends, without a chain from one column
  // to the next.
  const auto primera = static_cast<std::uint32_t>(i);
  std::size_t bloques = 0;
  std::uint64_t ult_a = ~std::uint64_t{0}, ult_b = 0;
  for (; i < g.columnas && x0 < x_fin_; ++i) {
    const LimitesColumna c = limites_columna(s_, g, i, x0);
    bloques += !(x0 == ult_a && c.x1 == ult_b);
    ult_a = x0, ult_b = c.x1;
    xa[bloques - 1] = x0;
    xb[bloques - 1] = c.x1;
    veces[bloques - 1] = static_cast<std::uint32_t>(i + 1);
    x0 = c.siguiente;
  }
  for (std::size_t k = bloques; k-- > 1;) veces[k] -= veces[k - 1];
  if (bloques > 0) veces[0] -= primera;
  // A row of cells whose blocks hold at most 255 pixels reads each count
  // from the band between two table rows, the same four entries that
  // recorrer_celdas reads, subtracted once a column; larger blocks go
  // through Silueta::figura_en.
  std::uint64_t ancho_max = 0;
  for (std::size_t k = 0; k < bloques; ++k) ancho_max = std::max(ancho_max, xb[k] - xa[k]);
  // The blocks read the band's running count at their ends: columns
  // [desde_x, hasta_x) of each band are worked out, and the column before
  // the first block (none when it starts at 0, whose entry is 0).
  std::vector<std::uint8_t> banda(s_.ancho_px + 1, 0);
  // The band's running count for larger blocks, made when first needed.
  std::vector<std::uint16_t> cuentas;
  const std::uint64_t desde_x = bloques == 0 || xa[0] == 0 ? 0 : xa[0] - 1;
  const std::uint64_t hasta_x = bloques == 0 ? 0 : xb[bloques - 1];
  // Blocks side by side, each one starting where the one before it ends,
  // read the running count once at each boundary, and a block is figure
  // when its count reaches half its pixels rounded up: a byte comparison,
  // worked out for a whole row at a time, each block counted as many times
  // as columns share it. The halves are worked out again when the rows'
  // height changes.
  bool contiguos = bloques > 0, sin_repetir = true;
  for (std::size_t k = 0; k < bloques && contiguos; ++k) {
    contiguos = k == 0 || xa[k] == xb[k - 1];
    sin_repetir = sin_repetir && veces[k] == 1;
  }
  std::vector<std::uint8_t> en_fronteras(contiguos ? bloques + 1 : 0), umbral(contiguos ? bloques : 0);
  std::uint64_t alto_umbral = 0;
  // Likewise a row with the same block as the row above (cells shorter than
  // a pixel) has the same figure cells.
  std::uint64_t total = 0, y0_antes = 0, y1_antes = 0, de_la_fila = 0;
  for (std::uint64_t r = 0; r < g.filas; ++r) {
    const std::uint64_t y0 = g.y0(r);
    if (y0 >= y_fin_) break;  // rows start in order: none below holds figure
    const std::uint64_t y1 = g.y1(r);
    if (filas_figura_[y1] == filas_figura_[y0]) continue;
    if (r == 0 || y0 != y0_antes || y1 != y1_antes) {
      const std::uint64_t alto = y1 - y0;
      de_la_fila = 0;
      if (ancho_max * alto <= Silueta::PIEZA_MAXIMA) {
        const std::uint8_t* abajo = s_.sumas_hasta_fila(y1);
        const std::uint8_t* arriba = s_.sumas_hasta_fila(y0);
        // The band's running count along the row, mod 256, one place to
        // the right: banda[x] is the band's figure in columns [0, x), so a
        // block's count is the difference of two entries.
        if (arriba == nullptr) {
          std::memcpy(banda.data() + desde_x + 1, abajo + desde_x, hasta_x - desde_x);
        } else {
          for (std::uint64_t x = desde_x; x < hasta_x; ++x) banda[x + 1] = static_cast<std::uint8_t>(abajo[x] - arriba[x]);
        }
        if (contiguos) {
          if (alto != alto_umbral) {
            for (std::size_t k = 0; k < bloques; ++k)
              umbral[k] = static_cast<std::uint8_t>(((xb[k] - xa[k]) * alto + 1) / 2);
            alto_umbral = alto;
          }
          en_fronteras[0] = banda[xa[0]];
          for (std::size_t k = 0; k < bloques; ++k) en_fronteras[k + 1] = banda[xb[k]];
          std::uint32_t celdas = 0;
          if (sin_repetir) {
            for (std::size_t k = 0; k < bloques; ++k)
              celdas += static_cast<std::uint8_t>(en_fronteras[k + 1] - en_fronteras[k]) >= umbral[k];
          } else {
            for (std::size_t k = 0; k < bloques; ++k)
              celdas += static_cast<std::uint8_t>(en_fronteras[k + 1] - en_fronteras[k]) >= umbral[k] ? veces[k] : 0;
          }
          de_la_fila = celdas;
        } else {
          for (std::size_t k = 0; k < bloques; ++k) {
            const auto cuenta = static_cast<std::uint8_t>(banda[xb[k]] - banda[xa[k]]);
            de_la_fila += veces[k] * (2 * std::uint64_t{cuenta} >= (xb[k] - xa[k]) * alto);
          }
        }
      } else if (alto <= Silueta::PIEZA_MAXIMA && ancho_max * alto < 65536 && hasta_x - xa[0] <= COLUMNAS_EN_CUENTAS) {
        // Larger blocks in a band of at most 255 rows, of fewer than 65536
        // pixels: the band's running count along the row, modulo 65536,
        // once, and each block's count the difference of two entries.
        if (cuentas.empty()) cuentas.resize(hasta_x - xa[0] + 1);
        mascara::cuentas_de_banda(s_.sumas_hasta_fila(y0), s_.sumas_hasta_fila(y1), xa[0], hasta_x, cuentas.data());
        for (std::size_t k = 0; k < bloques; ++k) {
          const auto cuenta = static_cast<std::uint16_t>(cuentas[xb[k] - xa[0]] - cuentas[xa[k] - xa[0]]);
          de_la_fila += veces[k] * (2 * std::uint64_t{cuenta} >= (xb[k] - xa[k]) * alto);
        }
      } else {
        for (std::size_t k = 0; k < bloques; ++k)
          de_la_fila += veces[k] * (2 * s_.figura_en(xa[k], y0, xb[k], y1) >= (xb[k] - xa[k]) * alto);
      }
      y0_antes = y0, y1_antes = y1;
    }
    total += de_la_fila;
    if (total >= tope) return tope;
  }
  return total;
}

std::uint64_t capacidad(const Silueta& silueta, std::uint64_t columnas) {
  const GeometriaCeldas g = geometria_de(silueta, columnas);
  std::uint64_t total = 0;
  recorrer_celdas(silueta, g, [&](std::uint64_t, std::uint64_t, bool figura) { total += figura; });
  return total;
}

}  // namespace tipomorfo
