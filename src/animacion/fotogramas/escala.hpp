// The heartbeat zoom: a nearest-pixel zoom about the picture's centre, the
// picture size unchanged. escalar_silueta (declared in animacion.hpp) builds
// the zoomed silhouette itself; RejillasEscaladas builds only the cell grid
// of a zoomed silhouette, without materialising its mask.
//
// Why the shortcut is exact: zoomed pixel (x, y) is source pixel
// (mapa_x[x], mapa_y[y]) or background, and mapa_x depends on x alone,
// mapa_y on y alone. A zoomed row is therefore a source row read through
// mapa_x, and its figure pixels in a block of columns can be counted from
// the source row's figure runs mapped back through the inverse of mapa_x.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/figura/rejilla.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {

// Marks an output pixel whose source lies outside the picture.
inline constexpr std::uint64_t FUERA = std::numeric_limits<std::uint64_t>::max();

// Source index of every output index 0 … n−1 along one axis for the zoom
// factor: ⌊(i + 0.5 − n/2) / factor + n/2⌋ in single precision, or FUERA
// when that value is negative, not a number or not below n.
std::vector<std::uint64_t> mapa_escala(std::uint64_t n, float factor);

// For a column map that keeps order (its valid entries contiguous and
// non-decreasing, as any positive factor gives): entry b, 0 ≤ b ≤ n, is the
// first output column showing a source column ≥ b (the end of the valid
// entries when none does), so a source run [p, q) shows as [entry p,
// entry q). Empty for any other map.
std::vector<std::uint64_t> primeras_columnas(const std::vector<std::uint64_t>& mapa_x);

// Room for a mask row recovered from the summed-area table.
struct FilaCopiada {
  std::vector<std::uint8_t> pixeles;
};

// Grids of zoomed versions of one silhouette. Prepares the source rows'
// figure runs once (when they take at most an eighth of a byte a pixel, with
// a start entry a row; else every zoomed row is read back from the table
// through the column map), then
// answers any number of factors and column counts. The silhouette must
// outlive this object.
class RejillasEscaladas {
 public:
  explicit RejillasEscaladas(const Silueta& silueta);

  // Equal to rejilla_en(escalar_silueta(silueta, factor), columnas).
  Rejilla en(float factor, std::uint64_t columnas) const;

  const Silueta& silueta() const noexcept { return silueta_; }
  // Whether the runs of every row were prepared.
  bool con_tramos() const noexcept { return !inicio_.empty(); }
  // The figure runs of source row `fila`, [start, end) pairs left to right:
  // the prepared ones, or found now in `propios` (`copia` holds the row read
  // back from the table).
  std::span<const std::uint32_t> tramos_de(std::uint64_t fila, FilaCopiada& copia,
                                           std::vector<std::uint32_t>& propios) const;

 private:
  static void anadir_tramos(const std::uint8_t* fila, std::uint64_t w, std::vector<std::uint32_t>& tramos);
  // Row `fila` of the mask, read back from the table into `copia`.
  const std::uint8_t* fila_fuente(std::uint64_t fila, FilaCopiada& copia) const;
  // Block sums of one zoomed row (source row `fila`) for every cell column.
  void sumar_fila(std::uint64_t fila, bool por_tramos, const std::vector<std::uint64_t>& mapa_x,
                  const std::vector<std::uint64_t>& primera_x, const std::vector<std::uint64_t>& x0,
                  const std::vector<std::uint64_t>& x1, std::vector<std::uint64_t>& prefijo,
                  std::vector<std::uint64_t>& suma, FilaCopiada& copia) const;

  const Silueta& silueta_;
  // Runs of row a: tramos_[2k], tramos_[2k + 1] for k in [inicio_[a], inicio_[a + 1]),
  // half-open [start, end). inicio_ empty = no runs prepared.
  std::vector<std::uint64_t> inicio_;
  std::vector<std::uint32_t> tramos_;
};

}  // namespace tipomorfo
