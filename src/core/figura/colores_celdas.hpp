// Cell colours: the linear-light average of the figure pixels under every
// cell, one Rgb per cell of the grid at the same column count.
#pragma once

#include <cstdint>
#include <vector>

#include "core/comun/rgb.hpp"
#include "core/figura/rejilla.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {

struct ColoresRejilla {
  std::uint64_t columnas = 0;
  std::uint64_t num_filas = 0;
  std::vector<Rgb> celdas;  // num_filas × columnas; (0,0,0) for a cell without figure pixels

  const Rgb& en(std::uint64_t r, std::uint64_t c) const noexcept { return celdas[r * columnas + c]; }
};

// Requires silueta.colores (built with Opciones::color set). With
// `solo_figura` (the grid at the same column count) only its figure cells
// are averaged and every other cell is left (0, 0, 0): the filling shows
// the colours of figure cells alone.
ColoresRejilla colores_de_celdas(const Silueta& silueta, std::uint64_t columnas,
                                 const Rejilla* solo_figura = nullptr);
// The same one cell at a time, every pixel through the mask; the pass
// above counts each cell's segment of a pixel row first, skips it when it
// is all background and adds four all-figure segments at once.
ColoresRejilla colores_de_celdas_simple(const Silueta& silueta, std::uint64_t columnas,
                                        const Rejilla* solo_figura = nullptr);

}  // namespace tipomorfo
