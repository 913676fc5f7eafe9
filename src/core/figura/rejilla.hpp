// The cell grid: character cells of height aspecto × width laid over the
// whole picture at a column count; a cell is figure when at least half of
// the pixels of its block are figure. The geometry is shared with the cell
// colours, so both always agree on which pixels a cell covers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/comun/resultado.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {

// Largest grid (columns × rows) a request may build. Beyond it the drawing
// would take gigabytes for a text nobody can read; the pipelines refuse it
// with comprobar_columnas before allocating.
inline constexpr std::uint64_t CELDAS_MAXIMAS = std::uint64_t{1} << 26;

// Cell geometry at one column count, computed in single precision exactly
// as specified: ancho_celda = W / c, alto_celda = aspecto × ancho_celda,
// rows = round(H / alto_celda) (at least 1), blocks [x0, x1) × [y0, y1).
struct GeometriaCeldas {
  std::uint64_t columnas = 0;
  std::uint64_t filas = 0;
  float ancho_celda = 0;
  float alto_celda = 0;
  std::uint64_t ancho_px = 0;
  std::uint64_t alto_px = 0;

  std::uint64_t x0(std::uint64_t columna) const noexcept;
  std::uint64_t x1(std::uint64_t columna) const noexcept;
  std::uint64_t y0(std::uint64_t fila) const noexcept;
  std::uint64_t y1(std::uint64_t fila) const noexcept;
};

GeometriaCeldas geometria_celdas(std::uint64_t ancho_px, std::uint64_t alto_px, float aspecto,
                                 std::uint64_t columnas) noexcept;

struct Rejilla {
  std::uint64_t columnas = 0;
  std::uint64_t num_filas = 0;
  std::vector<std::uint8_t> celdas;  // num_filas × columnas, 1 = figure cell

  std::span<const std::uint8_t> fila(std::uint64_t r) const noexcept {
    return {celdas.data() + r * columnas, static_cast<std::size_t>(columnas)};
  }
  std::uint8_t en(std::uint64_t r, std::uint64_t c) const noexcept { return celdas[r * columnas + c]; }
};

// OpcionInvalida when the grid at this column count would pass CELDAS_MAXIMAS.
Resultado<Vacio> comprobar_columnas(const Silueta& silueta, std::uint64_t columnas);

// The grid at `columnas` (≥ 1) columns, counted from Silueta::sumas: four
// entries a cell of up to 255 pixels, columns of bands of up to 255 rows
// for larger ones.
Rejilla rejilla_en(const Silueta& silueta, std::uint64_t columnas);

// Number of figure cells of rejilla_en(silueta, columnas), without keeping the grid.
std::uint64_t capacidad(const Silueta& silueta, std::uint64_t columnas);

// The capacity probes of one width search: min(capacidad(silueta, c), tope)
// for many column counts c. The figure's bounding box and which pixel rows
// hold figure are found once; a probe then visits only the cells that meet
// the box, skips the bands of rows without figure (no cell there can be
// figure) and stops as soon as the count reaches `tope`. Exact: a test holds
// it equal to capacidad. The silhouette must outlive it.
class SondaCapacidad {
 public:
  explicit SondaCapacidad(const Silueta& silueta);
  std::uint64_t hasta(std::uint64_t columnas, std::uint64_t tope) const;

 private:
  const Silueta& s_;
  std::uint64_t x_min_ = 0, x_fin_ = 0;    // figure columns [x_min_, x_fin_)
  std::uint64_t y_min_ = 0, y_fin_ = 0;    // figure rows [y_min_, y_fin_)
  std::vector<std::uint64_t> filas_figura_;  // rows with figure in [0, y), y = 0..alto_px
};

}  // namespace tipomorfo
