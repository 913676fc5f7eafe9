// The PNG row filters undone, the per-row kernel of our PNG decoder: a row
// comes out of the zlib stream as a filter-type byte and the row's filtered
// bytes, and each byte is rebuilt from its left neighbour a (the byte one
// pixel back in this row), the byte b above it and the byte c above a, all
// three already unfiltered. Bytes left of the row's start, and the whole row
// above the image's first row, count as 0. Arithmetic is modulo 256:
//   0 None     x
//   1 Sub      x + a
//   2 Up       x + b
//   3 Average  x + floor((a + b) / 2), the sum taken in 9 bits
//   4 Paeth    x + whichever of a, b, c is nearest to p = a + b − c,
//              a on a tie with either, b on a tie with c.
// The plain twin follows these definitions byte by byte; the unsuffixed
// function takes the path rapido::elegido() names and gives the same bytes
// (held equal by tests). The plain-path choice there is a fast scalar loop,
// portable and independent of byte order, not the plain twin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rapido/caminos.hpp"

namespace tipomorfo::rapido {

// Undoes PNG filter `tipo` (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth) on one
// row of `n` bytes. `filtrada`: the row's bytes as the zlib stream gives
// them (after the filter-type byte). `arriba`: the previous row, already
// unfiltered (nullptr for the first row of the image: taken as a row of
// zeros). `bpp`: bytes of one whole pixel, 1 … 8 (1 for bit depths below 8),
// the filters' left distance. Writes the n unfiltered bytes to `destino`,
// which overlaps neither `filtrada` nor `arriba`. Returns false, writing
// nothing, when tipo > 4 or bpp is outside 1 … 8.
bool desfiltrar_fila(std::uint8_t tipo, const std::uint8_t* filtrada, const std::uint8_t* arriba, std::size_t n,
                     unsigned bpp, std::uint8_t* destino) noexcept;
bool desfiltrar_fila_simple(std::uint8_t tipo, const std::uint8_t* filtrada, const std::uint8_t* arriba,
                            std::size_t n, unsigned bpp, std::uint8_t* destino) noexcept;

}  // namespace tipomorfo::rapido
