// Mask bytes read back from two neighbouring rows of the summed-area table.
// A pixel is the difference of two neighbouring column sums of its row
// (abajo − arriba, modulo 256). The plain twin walks the row carrying the
// column sum on its left; the fast one takes blocks of the row in two
// passes, the column sums and then their differences, neither with a
// dependence from one pixel to the next, so the compiler runs both on
// vectors. Modulo 256 arithmetic gives the same bits either way.
#include <algorithm>

#include "core/rapido/nucleos.hpp"

namespace tipomorfo::mascara {

namespace {

inline std::uint8_t columna(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x) noexcept {
  return arriba == nullptr ? abajo[x] : static_cast<std::uint8_t>(abajo[x] - arriba[x]);
}

}  // namespace

void pixeles_de_sumas_simple(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                             std::size_t x1, std::uint8_t* destino) noexcept {
  if (x1 <= x0) return;
  std::uint8_t izquierda = x0 == 0 ? 0 : columna(arriba, abajo, x0 - 1);
  for (std::size_t x = x0; x < x1; ++x) {
    const std::uint8_t actual = columna(arriba, abajo, x);
    destino[x - x0] = static_cast<std::uint8_t>(actual - izquierda);
    izquierda = actual;
  }
}

void pixeles_de_sumas(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0, std::size_t x1,
                      std::uint8_t* destino) noexcept {
  // A short span is the plain loop's few steps: the vector one's blocks
  // and the path's choice cost more there.
  constexpr std::size_t CORTO = 16;
  if (x1 <= x0 + CORTO || rapido::elegido() == rapido::Camino::Simple) {
    pixeles_de_sumas_simple(arriba, abajo, x0, x1, destino);
    return;
  }
  constexpr std::size_t BLOQUE = 512;
  // c[0] is the column sum left of the block, c[1 + k] that of pixel k.
  std::uint8_t c[BLOQUE + 1];
  std::uint8_t izquierda = (x1 <= x0 || x0 == 0) ? 0 : columna(arriba, abajo, x0 - 1);
  for (std::size_t inicio = x0; inicio < x1; inicio += BLOQUE) {
    const std::size_t k = std::min(BLOQUE, x1 - inicio);
    c[0] = izquierda;
    if (arriba == nullptr) {
      for (std::size_t j = 0; j < k; ++j) c[1 + j] = abajo[inicio + j];
    } else {
      for (std::size_t j = 0; j < k; ++j) c[1 + j] = static_cast<std::uint8_t>(abajo[inicio + j] - arriba[inicio + j]);
    }
    std::uint8_t* d = destino + (inicio - x0);
    for (std::size_t j = 0; j < k; ++j) d[j] = static_cast<std::uint8_t>(c[1 + j] - c[j]);
    izquierda = c[k];
  }
}

}  // namespace tipomorfo::mascara
