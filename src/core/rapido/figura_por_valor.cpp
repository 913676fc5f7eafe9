// The mask of a picture of one byte a pixel (grey levels, palette indices)
// from a table of 256 answers. The distance of a grey level to a colour
// grows on both sides of the level nearest to it, so above a threshold the
// figure is every level outside one range: 0s on one cyclic run of values,
// 1s on the rest. Such a table is one subtraction and one comparison a
// byte, which the compiler spreads over vector registers; any other table
// is looked up byte by byte, as the plain twin does always.
#include <cstring>

#include "core/rapido/nucleos.hpp"

namespace tipomorfo::mascara {

namespace {

// m[i] = ((v[i] − desde) mod 256) ≥ ceros. Two loops, so that the one that
// works in place reads and writes through a single pointer.
void por_comparacion(const std::uint8_t* v, std::size_t n, std::uint8_t desde, std::uint8_t ceros,
                     std::uint8_t* m) noexcept {
  if (m == v) {
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(m[i] - desde) >= ceros;
  } else {
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(v[i] - desde) >= ceros;
  }
}

}  // namespace

void figura_por_valor_simple(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                             std::uint8_t* m) noexcept {
  for (std::size_t i = 0; i < n; ++i) m[i] = figura[v[i]];
}

void figura_por_valor(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                      std::uint8_t* m) noexcept {
  if (rapido::elegido() == rapido::Camino::Simple) return figura_por_valor_simple(v, n, figura, m);
  // The values where the table changes, going round from 255 to 0.
  unsigned cambios = 0, ceros = 0, desde = 0;
  for (unsigned x = 0; x < 256; ++x) {
    ceros += figura[x] == 0;
    if (figura[x] != figura[(x + 255) & 255]) {
      ++cambios;
      if (figura[x] == 0) desde = x;  // a run of 0s starts here
    }
  }
  if (cambios == 0) {
    // One answer for every value (a table of 0s and 1s); no bytes may come
    // with no buffer at all.
    if (n > 0) std::memset(m, figura[0] != 0, n);
  } else if (cambios == 2) {
    por_comparacion(v, n, static_cast<std::uint8_t>(desde), static_cast<std::uint8_t>(ceros), m);
  } else {
    figura_por_valor_simple(v, n, figura, m);
  }
}

}  // namespace tipomorfo::mascara
