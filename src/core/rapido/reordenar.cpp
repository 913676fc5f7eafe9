// Channel orders: the plain loops and their byte-shuffle paths. A shuffle
// moves whole bytes, so a vector path gives the plain loop's bytes exactly.
// Stores may write a few bytes past the pixels they convert, which the next
// step overwrites; every loop stops while those bytes still lie inside the
// destination's n pixels, and the plain loop converts the rest.
#include "core/rapido/reordenar.hpp"

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::reordenar {

void invertir_3_simple(const std::uint8_t* s, std::size_t n, std::uint8_t* d) noexcept {
  for (std::size_t i = 0; i < n; ++i, s += 3, d += 3) {
    const std::uint8_t a = s[0], b = s[1], c = s[2];
    d[0] = c, d[1] = b, d[2] = a;
  }
}

void elegir_de_4_simple(const std::uint8_t* s, std::size_t n, const std::uint8_t (&orden)[4], unsigned salida,
                        std::uint8_t* d) noexcept {
  const unsigned a = orden[0], b = orden[1], c = orden[2], e = orden[3];
  if (salida == 4) {
    for (std::size_t i = 0; i < n; ++i, s += 4, d += 4) d[0] = s[a], d[1] = s[b], d[2] = s[c], d[3] = s[e];
  } else {
    for (std::size_t i = 0; i < n; ++i, s += 4, d += 3) d[0] = s[a], d[1] = s[b], d[2] = s[c];
  }
}

#if TM_X86
namespace {

// Five pixels (fifteen bytes) of a sixteen-byte load, swapped by one
// shuffle; the sixteenth byte is stored as it came and overwritten by the
// next five pixels. Two loads a step, ten pixels.
__attribute__((target("ssse3"))) void invertir_3_ssse3(const std::uint8_t* s, std::size_t n,
                                                      std::uint8_t* d) noexcept {
  const __m128i m = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t i = 0;
  // The second load and store reach byte 3 (i + 5) + 16 <= 3 n.
  for (; i + 11 <= n; i += 10, s += 30, d += 30) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 15));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(a, m));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 15), _mm_shuffle_epi8(b, m));
  }
  for (; i + 6 <= n; i += 5, s += 15, d += 15) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), m));
  }
  invertir_3_simple(s, n - i, d);
}

// The shuffle of four pixels: output byte c of pixel k from byte
// 4 k + orden[c]; with three bytes out, the last four bytes are zero.
__attribute__((target("ssse3"))) __m128i mascara_de_4(const std::uint8_t (&orden)[4], unsigned salida) noexcept {
  alignas(16) std::int8_t m[16];
  for (unsigned j = 0; j < 16; ++j) {
    const unsigned k = j / salida, c = j % salida;
    m[j] = k < 4 ? static_cast<std::int8_t>(4 * k + orden[c]) : static_cast<std::int8_t>(-1);
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

__attribute__((target("ssse3"))) std::size_t elegir_de_4_ssse3(const std::uint8_t* s, std::size_t n,
                                                               const std::uint8_t (&orden)[4], unsigned salida,
                                                               std::uint8_t* d) noexcept {
  const __m128i m = mascara_de_4(orden, salida);
  std::size_t i = 0;
  if (salida == 4) {
    for (; i + 4 <= n; i += 4, s += 16, d += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), m));
    }
  } else {
    // Twelve bytes out a step, sixteen stored: 3 i + 16 <= 3 n.
    for (; i + 6 <= n; i += 4, s += 16, d += 12) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), m));
    }
  }
  return i;
}

// Eight pixels a step, four in each 128-bit half; with three bytes out,
// each half's twelve bytes are moved together (32-bit words 0-2 and 4-6)
// before one store of 32 bytes, 24 of them pixels.
__attribute__((target("avx2"))) std::size_t elegir_de_4_avx2(const std::uint8_t* s, std::size_t n,
                                                             const std::uint8_t (&orden)[4], unsigned salida,
                                                             std::uint8_t* d) noexcept {
  const __m256i m = _mm256_broadcastsi128_si256(mascara_de_4(orden, salida));
  std::size_t i = 0;
  if (salida == 4) {
    for (; i + 8 <= n; i += 8, s += 32, d += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                          _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), m));
    }
  } else {
    const __m256i juntar = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    // 3 i + 32 <= 3 n.
    for (; i + 11 <= n; i += 8, s += 32, d += 24) {
      const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), m);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permutevar8x32_epi32(v, juntar));
    }
  }
  return i;
}

}  // namespace
#endif

bool invertir_3_vectorial(rapido::Camino camino, const std::uint8_t* s, std::size_t n, std::uint8_t* d) noexcept {
#if TM_X86
  // The 128-bit shuffle is the whole work; a wider one would need a
  // shuffle across halves for the same loads and stores.
  if (camino != rapido::Camino::Simple && rapido::disponible(rapido::Camino::Ssse3) && rapido::disponible(camino)) {
    invertir_3_ssse3(s, n, d);
    return true;
  }
#else
  (void)camino, (void)s, (void)n, (void)d;
#endif
  return false;
}

void invertir_3(const std::uint8_t* s, std::size_t n, std::uint8_t* d) noexcept {
  if (!invertir_3_vectorial(rapido::elegido(), s, n, d)) invertir_3_simple(s, n, d);
}

bool elegir_de_4_vectorial(rapido::Camino camino, const std::uint8_t* s, std::size_t n,
                           const std::uint8_t (&orden)[4], unsigned salida, std::uint8_t* d) noexcept {
#if TM_X86
  if (camino == rapido::Camino::Simple || !rapido::disponible(camino)) return false;
  const std::size_t i = camino == rapido::Camino::Avx2 ? elegir_de_4_avx2(s, n, orden, salida, d)
                                                       : elegir_de_4_ssse3(s, n, orden, salida, d);
  elegir_de_4_simple(s + 4 * i, n - i, orden, salida, d + salida * i);
  return true;
#else
  (void)camino, (void)s, (void)n, (void)orden, (void)salida, (void)d;
  return false;
#endif
}

void elegir_de_4(const std::uint8_t* s, std::size_t n, const std::uint8_t (&orden)[4], unsigned salida,
                 std::uint8_t* d) noexcept {
  if (!elegir_de_4_vectorial(rapido::elegido(), s, n, orden, salida, d)) {
    elegir_de_4_simple(s, n, orden, salida, d);
  }
}

}  // namespace tipomorfo::reordenar
