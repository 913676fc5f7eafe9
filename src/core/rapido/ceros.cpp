// Runs of zero bytes, eight bytes at a time: a word that is zero is eight
// zeros; otherwise its lowest (or, going left, highest) non-zero byte ends
// the run. Byte order decides which end of the word is the first byte, so
// only little-endian machines take words; the byte loop is the plain twin.
#include <bit>
#include <cstring>

#include "core/rapido/nucleos.hpp"

namespace tipomorfo::mascara {

namespace {
constexpr bool PALABRAS_POSIBLES = std::endian::native == std::endian::little;
}  // namespace

std::size_t fin_de_ceros(const std::uint8_t* f, std::size_t x, std::size_t n, bool por_palabras) noexcept {
  if (PALABRAS_POSIBLES && por_palabras) {
    for (; x + 8 <= n; x += 8) {
      std::uint64_t w;
      std::memcpy(&w, f + x, 8);
      if (w != 0) return x + static_cast<std::size_t>(std::countr_zero(w) / 8);
    }
  }
  while (x < n && f[x] == 0) ++x;
  return x;
}

std::size_t inicio_de_ceros(const std::uint8_t* f, std::size_t x, bool por_palabras) noexcept {
  if (PALABRAS_POSIBLES && por_palabras) {
    while (x >= 8) {
      std::uint64_t w;
      std::memcpy(&w, f + x - 8, 8);
      if (w != 0) return x - static_cast<std::size_t>(std::countl_zero(w) / 8);
      x -= 8;
    }
  }
  while (x > 0 && f[x - 1] == 0) --x;
  return x;
}

}  // namespace tipomorfo::mascara
