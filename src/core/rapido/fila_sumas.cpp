// One row of the summed-area table, written over the row's mask bytes: the
// running count of the row's figure pixels added to the row above, modulo
// 256. The vector path forms the running count sixteen pixels at a time
// (four shifted additions inside the register, then the carry from the
// previous sixteen) from a register loaded whole before its sixteen bytes
// are stored back, so every mask byte is still read before its place is
// written; integer additions modulo 256 give the same bits in any grouping,
// so it equals the plain loop. SSE2 lies within every vector path; the
// plain path takes the plain loop.
#include "core/rapido/nucleos.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tipomorfo::mascara {

void sumar_fila_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho) noexcept {
  std::uint8_t en_fila = 0;
  for (std::size_t x = 0; x < ancho; ++x) {
    en_fila = static_cast<std::uint8_t>(en_fila + fila[x]);
    fila[x] = static_cast<std::uint8_t>((arriba ? arriba[x] : 0) + en_fila);
  }
}

void sumar_fila(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho) noexcept {
#if defined(__SSE2__)
  if (rapido::elegido() == rapido::Camino::Simple) {
    sumar_fila_simple(fila, arriba, ancho);
    return;
  }
  __m128i acarreo = _mm_setzero_si128();  // the running count so far, in every byte
  std::size_t x = 0;
  for (; x + 16 <= ancho; x += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fila + x));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi8(v, acarreo);
    // Byte 15 into every byte: twice into word 7, word 7 into words 4 to 7,
    // then the high half into both halves.
    acarreo = _mm_unpackhi_epi8(v, v);
    acarreo = _mm_shufflehi_epi16(acarreo, 0xFF);
    acarreo = _mm_unpackhi_epi64(acarreo, acarreo);
    if (arriba) v = _mm_add_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(arriba + x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fila + x), v);
  }
  std::uint8_t en_fila = static_cast<std::uint8_t>(_mm_cvtsi128_si32(acarreo));
  for (; x < ancho; ++x) {
    en_fila = static_cast<std::uint8_t>(en_fila + fila[x]);
    fila[x] = static_cast<std::uint8_t>((arriba ? arriba[x] : 0) + en_fila);
  }
#else
  sumar_fila_simple(fila, arriba, ancho);
#endif
}

}  // namespace tipomorfo::mascara
