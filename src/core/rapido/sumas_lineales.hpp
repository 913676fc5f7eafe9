// Linear-light sums of a few cells all figure, the inner loop of the cell
// colours for narrow cells: each pixel's three channel bytes looked up in a
// table of 256 floats and added to its cell's three sums. Every sum takes
// its cell's pixels row by row, left to right, one single-precision
// addition each, so any path gives the same floats. The plain twin adds
// one value at a time; the AVX-512 path (with VBMI) keeps the cells'
// fifteen sums in one vector, gathers the channel bytes of a step of every
// cell from the row with one byte permute and looks them up in the table
// split into its four byte planes, 64 at a time, so that a lane adds its
// own cell's values in its own order. Held equal by tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rapido/caminos.hpp"

namespace tipomorfo::sumas_lineales {

// The most cells a block holds, the most bytes their segments of a row
// span, and the most pixels of a cell's segment.
inline constexpr std::size_t CELDAS = 5;
inline constexpr std::size_t BYTES_MAXIMOS = 128;
inline constexpr std::size_t PIXELES_MAXIMOS = 8;

// The pixel rows a call's blocks share: `filas` rows, each `paso_fila`
// bytes after the last, pixels of `paso` bytes (3 or 4) with red, green
// and blue at bytes canal[0], canal[1] and canal[2].
struct Banda {
  std::size_t paso_fila = 0;
  std::size_t filas = 0;
  unsigned paso = 4;
  std::uint8_t canal[3] = {0, 1, 2};
};

// Up to CELDAS cells side by side: cell j's segment of the band's first
// row starts at byte desde[j] from `inicio` and has ancho[j] pixels. Every
// segment ends within BYTES_MAXIMOS bytes of `inicio`:
// desde[j] + ancho[j] × paso ≤ BYTES_MAXIMOS, 1 ≤ ancho[j] ≤ PIXELES_MAXIMOS.
struct Bloque {
  const std::uint8_t* inicio = nullptr;
  unsigned celdas = 0;  // 1 to CELDAS
  std::uint8_t desde[CELDAS] = {};
  std::uint8_t ancho[CELDAS] = {};
};

// What the vector path needs besides the block, built once for a table
// and a pixel layout (paso, canal): the table's byte planes and where each
// byte of its permutes comes from.
struct Preparacion {
  explicit Preparacion(const float* tabla, unsigned paso, const std::uint8_t (&canal)[3]) noexcept;
  alignas(64) std::uint8_t plano[4][256];  // byte p of tabla[v] at plano[p][v]
  // For byte k of the permute of steps 4v to 4v + 3: the step's offset
  // in a segment plus the channel's byte, and the cell it belongs to.
  alignas(64) std::uint8_t base[2][64];
  alignas(64) std::uint8_t celda[2][64];
};

// For each of the n blocks k, sumas[3 × CELDAS × k + 3j + c] += the table
// value of channel c of every pixel of its cell j, in the order above; the
// sums of cells past a block's `celdas` are left as they are.
void sumar_simple(const Banda& banda, const Bloque* bloques, std::size_t n, const float* tabla,
                  float* sumas) noexcept;
// Whether `camino` has a vector path of its own here and the processor
// runs it.
bool con_vectorial(rapido::Camino camino) noexcept;
// The chosen vector path, with `p` built from the same table and the
// band's paso and canal; false, adding nothing, when con_vectorial(camino)
// is false (then the plain twin applies).
bool sumar_vectorial(rapido::Camino camino, const Banda& banda, const Bloque* bloques, std::size_t n,
                     const Preparacion& p, float* sumas) noexcept;

}  // namespace tipomorfo::sumas_lineales
