// The closing of the mask. Each of the four box passes asks, for every pixel,
// whether some pixel of its cut window along the line has a given value:
// dilation looks for a figure pixel (the window's sum is > 0), erosion for a
// background pixel (the sum is below the window's size). That is answered by
// the distance to the nearest such pixel before and after it, found in one
// forward and one backward sweep, so the cost does not depend on the radius
// and no window bound is ever computed (a radius of 2^64 − 1 cannot overflow).
// The forward sweep leaves its answer in bit 1 of the mask byte, whose bit 0
// keeps the value from before the pass until the backward sweep writes the
// result.
#include <algorithm>
#include <limits>

#include "core/figura/silueta.hpp"

namespace tipomorfo::mascara {

namespace {

constexpr std::uint64_t NINGUNO = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint8_t CERCA = 2;

// Columns are swept in strips so that the per-column state stays small and
// every row of the strip is read contiguously.
constexpr std::size_t FRANJA = 1024;

// One pass along every row: a pixel becomes `buscado` when a pixel of value
// `buscado` lies at most `radio` away in its row, else the other value.
void pasada_filas(std::uint8_t* m, std::size_t ancho, std::size_t alto, std::uint64_t radio,
                  std::uint8_t buscado) {
  const std::uint8_t otro = buscado ^ 1;
  for (std::size_t y = 0; y < alto; ++y) {
    std::uint8_t* fila = m + y * ancho;
    std::uint64_t ultimo = NINGUNO;
    for (std::size_t k = 0; k < ancho; ++k) {
      if ((fila[k] & 1) == buscado) ultimo = k;
      if (ultimo != NINGUNO && k - ultimo <= radio) fila[k] |= CERCA;
    }
    ultimo = NINGUNO;
    for (std::size_t k = ancho; k-- > 0;) {
      const std::uint8_t v = fila[k];
      if ((v & 1) == buscado) ultimo = k;
      const bool cerca = (v & CERCA) || (ultimo != NINGUNO && ultimo - k <= radio);
      fila[k] = cerca ? buscado : otro;
    }
  }
}

// The same along every column.
void pasada_columnas(std::uint8_t* m, std::size_t ancho, std::size_t alto, std::uint64_t radio,
                     std::uint8_t buscado) {
  const std::uint8_t otro = buscado ^ 1;
  std::uint64_t ultimo[FRANJA];
  for (std::size_t x0 = 0; x0 < ancho; x0 += FRANJA) {
    const std::size_t n = std::min(FRANJA, ancho - x0);
    std::fill_n(ultimo, n, NINGUNO);
    for (std::size_t y = 0; y < alto; ++y) {
      std::uint8_t* fila = m + y * ancho + x0;
      for (std::size_t i = 0; i < n; ++i) {
        if ((fila[i] & 1) == buscado) ultimo[i] = y;
        if (ultimo[i] != NINGUNO && y - ultimo[i] <= radio) fila[i] |= CERCA;
      }
    }
    std::fill_n(ultimo, n, NINGUNO);
    for (std::size_t y = alto; y-- > 0;) {
      std::uint8_t* fila = m + y * ancho + x0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = fila[i];
        if ((v & 1) == buscado) ultimo[i] = y;
        const bool cerca = (v & CERCA) || (ultimo[i] != NINGUNO && ultimo[i] - y <= radio);
        fila[i] = cerca ? buscado : otro;
      }
    }
  }
}

}  // namespace

void suavizar_mascara(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto,
                      std::uint64_t radio) {
  if (radio == 0 || ancho == 0 || alto == 0) return;
  std::uint8_t* m = mascara.data();
  pasada_filas(m, ancho, alto, radio, 1);
  pasada_columnas(m, ancho, alto, radio, 1);
  pasada_filas(m, ancho, alto, radio, 0);
  pasada_columnas(m, ancho, alto, radio, 0);
}

}  // namespace tipomorfo::mascara
