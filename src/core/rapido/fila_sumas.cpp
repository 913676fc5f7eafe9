// One row of the summed-area table: the running count of the row's figure
// pixels added to the row above, modulo 2^16. The vector path forms the
// running count eight pixels at a time (three shifted additions inside the
// register, then the carry from the previous eight); integer additions
// modulo 2^16 give the same bits in any grouping, so it equals the plain loop.
// SSE2 lies within every vector path; the plain path takes the plain loop.
#include "core/rapido/nucleos.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tipomorfo::mascara {

void sumar_fila_simple(const std::uint8_t* fila, const std::uint16_t* arriba, std::uint16_t* abajo,
                       std::size_t ancho) noexcept {
  std::uint16_t en_fila = 0;
  for (std::size_t x = 0; x < ancho; ++x) {
    en_fila = static_cast<std::uint16_t>(en_fila + fila[x]);
    abajo[x] = static_cast<std::uint16_t>((arriba ? arriba[x] : 0) + en_fila);
  }
}

void sumar_fila(const std::uint8_t* fila, const std::uint16_t* arriba, std::uint16_t* abajo,
                std::size_t ancho) noexcept {
#if defined(__SSE2__)
  if (rapido::elegido() == rapido::Camino::Simple) {
    sumar_fila_simple(fila, arriba, abajo, ancho);
    return;
  }
  const __m128i cero = _mm_setzero_si128();
  __m128i acarreo = cero;  // the running count so far, in every lane
  std::size_t x = 0;
  for (; x + 8 <= ancho; x += 8) {
    __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fila + x)), cero);
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi16(v, acarreo);
    acarreo = _mm_shufflehi_epi16(v, 0xFF);
    acarreo = _mm_unpackhi_epi64(acarreo, acarreo);
    if (arriba) v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(arriba + x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(abajo + x), v);
  }
  if (x < ancho) {
    const std::uint16_t previo = static_cast<std::uint16_t>(_mm_cvtsi128_si32(acarreo));
    std::uint16_t en_fila = previo;
    for (; x < ancho; ++x) {
      en_fila = static_cast<std::uint16_t>(en_fila + fila[x]);
      abajo[x] = static_cast<std::uint16_t>((arriba ? arriba[x] : 0) + en_fila);
    }
  }
#else
  sumar_fila_simple(fila, arriba, abajo, ancho);
#endif
}

}  // namespace tipomorfo::mascara
