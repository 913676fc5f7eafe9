// Runs of zero bytes, eight bytes at a time: a word that is zero is eight
// zeros; otherwise its lowest (or, going left, highest) non-zero byte ends
// the run. Byte order decides which end of the word is the first byte, so
// only little-endian machines take words; the byte loop is the plain twin.
//
// The flood marks each run it finds as it looks for the run's end: the AVX2
// path compares 32 bytes with zero and stores 32 marks over a block found
// all zeros, so the run is read and written in one pass instead of one to
// find its end and one to fill it; the block that ends the run, and runs
// on other paths, are found by words and filled.
#include <bit>
#include <cstring>

#include "core/rapido/nucleos.hpp"

#if TM_X86
#include <immintrin.h>
#endif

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

std::size_t alcanzar_ceros_simple(std::uint8_t* f, std::size_t x, std::size_t n, std::uint8_t marca) noexcept {
  for (; x < n && f[x] == 0; ++x) f[x] = marca;
  return x;
}

#if TM_X86
namespace {

__attribute__((target("avx2"))) std::size_t ceros_enteros_avx2(std::uint8_t* f, std::size_t x, std::size_t n,
                                                               std::uint8_t marca) noexcept {
  const __m256i marcas = _mm256_set1_epi8(static_cast<char>(marca));
  for (; x + 32 <= n; x += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + x));
    if (!_mm256_testz_si256(v, v)) break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(f + x), marcas);
  }
  _mm256_zeroupper();
  return x;
}

}  // namespace
#endif

std::size_t alcanzar_ceros(std::uint8_t* f, std::size_t x, std::size_t n, std::uint8_t marca,
                           rapido::Camino camino) noexcept {
  if (camino == rapido::Camino::Simple) return alcanzar_ceros_simple(f, x, n, marca);
  const std::size_t desde = x;
#if TM_X86
  // Whole blocks of zeros are marked as they are read; the rest of the
  // run, shorter than a block, is found by words and filled.
  if (camino == rapido::Camino::Avx2 && rapido::disponible(camino)) x = ceros_enteros_avx2(f, x, n, marca);
#endif
  const std::size_t fin = fin_de_ceros(f, x, n, true);
  std::memset(f + desde, marca, fin - desde);
  return fin;
}

}  // namespace tipomorfo::mascara
