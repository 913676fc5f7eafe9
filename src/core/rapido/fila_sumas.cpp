// One row of the summed-area table, written over the row's mask bytes: the
// running count of the row's figure pixels added to the row above, modulo
// 256. The vector path forms the running count sixteen pixels at a time
// (four shifted additions inside the register, then the carry from the
// previous sixteen) from a register loaded whole before its sixteen bytes
// are stored back, so every mask byte is still read before its place is
// written; integer additions modulo 256 give the same bits in any grouping,
// so it equals the plain loop. SSE2 lies within every vector path; the
// plain path takes the plain loop.
//
// The AVX2 path takes 32 pixels a step: the same four shifted additions
// inside each 16-byte lane, then the low lane's total added to the high
// lane. The carry to the next step grows by the step's total, formed from
// both lanes' totals without waiting for the step's running counts, so the
// chain from one step to the next is one addition.
//
// The marked form first turns each byte v into (v != fondo) ^ invertir,
// the last per-pixel step of the mask (reached background, or plain
// background, becomes 0, and the whole is inverted on request), inside the
// same pass: one compare and two logic operations on the loaded register.
#include "core/rapido/nucleos.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::mascara {

namespace {

// The mask's last step on one byte.
inline std::uint8_t marcado(std::uint8_t v, std::uint8_t fondo, bool invertir) noexcept {
  return static_cast<std::uint8_t>((v != fondo) ^ invertir);
}

// Pixels [x, ancho) one by one, the row's running count so far being
// `en_fila`: the plain loop, and the tail of the vector ones.
template <bool marcar>
inline void sumar_desde(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t x, std::size_t ancho,
                        std::uint8_t en_fila, std::uint8_t fondo, bool invertir) noexcept {
  for (; x < ancho; ++x) {
    const std::uint8_t v = marcar ? marcado(fila[x], fondo, invertir) : fila[x];
    en_fila = static_cast<std::uint8_t>(en_fila + v);
    fila[x] = static_cast<std::uint8_t>((arriba ? arriba[x] : 0) + en_fila);
  }
}

}  // namespace

void sumar_fila_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho) noexcept {
  sumar_desde<false>(fila, arriba, 0, ancho, 0, 0, false);
}

void sumar_fila_marcada_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho,
                               std::uint8_t fondo, bool invertir) noexcept {
  for (std::size_t x = 0; x < ancho; ++x) fila[x] = marcado(fila[x], fondo, invertir);
  sumar_fila_simple(fila, arriba, ancho);
}

namespace {

#if defined(__SSE2__)
// The vector loop of both forms; `marcar` false leaves the bytes as read.
template <bool marcar>
void sumar_fila_sse2(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho, std::uint8_t fondo,
                     bool invertir) noexcept {
  const __m128i en_fondo = _mm_set1_epi8(static_cast<char>(fondo));
  // (v != fondo) as 0 or 1, then flipped by the inversion's 0 or 1.
  const __m128i uno = _mm_set1_epi8(1), vuelta = _mm_set1_epi8(invertir ? 1 : 0);
  __m128i acarreo = _mm_setzero_si128();  // the running count so far, in every byte
  std::size_t x = 0;
  for (; x + 16 <= ancho; x += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fila + x));
    if constexpr (marcar) v = _mm_xor_si128(_mm_andnot_si128(_mm_cmpeq_epi8(v, en_fondo), uno), vuelta);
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
  sumar_desde<marcar>(fila, arriba, x, ancho, en_fila, fondo, invertir);
}
#endif

#if TM_X86
template <bool marcar>
__attribute__((target("avx2"))) void sumar_fila_avx2(std::uint8_t* fila, const std::uint8_t* arriba,
                                                     std::size_t ancho, std::uint8_t fondo,
                                                     bool invertir) noexcept {
  const __m256i en_fondo = _mm256_set1_epi8(static_cast<char>(fondo));
  const __m256i uno = _mm256_set1_epi8(1), vuelta = _mm256_set1_epi8(invertir ? 1 : 0);
  const __m256i ultimo = _mm256_set1_epi8(15);  // byte 15 of each lane
  __m256i acarreo = _mm256_setzero_si256();      // the running count so far, in every byte
  std::size_t x = 0;
  for (; x + 32 <= ancho; x += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fila + x));
    if constexpr (marcar) {
      v = _mm256_xor_si256(_mm256_andnot_si256(_mm256_cmpeq_epi8(v, en_fondo), uno), vuelta);
    }
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 1));
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi8(v, _mm256_slli_si256(v, 8));
    // Each lane's total in all its bytes; the low lane's moved up (the low
    // lane gets zeros), and both lanes' totals swapped to add up the step.
    const __m256i totales = _mm256_shuffle_epi8(v, ultimo);
    const __m256i bajo_arriba = _mm256_permute2x128_si256(totales, totales, 0x08);
    const __m256i cruzados = _mm256_permute2x128_si256(totales, totales, 0x01);
    v = _mm256_add_epi8(v, _mm256_add_epi8(bajo_arriba, acarreo));
    acarreo = _mm256_add_epi8(acarreo, _mm256_add_epi8(totales, cruzados));
    if (arriba) v = _mm256_add_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(arriba + x)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fila + x), v);
  }
  std::uint8_t en_fila = static_cast<std::uint8_t>(_mm256_cvtsi256_si32(acarreo));
  // The upper halves are cleared before the scalar tail and the return to
  // code built for SSE (see figura_por_valor).
  _mm256_zeroupper();
  sumar_desde<marcar>(fila, arriba, x, ancho, en_fila, fondo, invertir);
}
#endif

}  // namespace

void sumar_fila(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho) noexcept {
#if TM_X86
  if (rapido::elegido() == rapido::Camino::Avx2) return sumar_fila_avx2<false>(fila, arriba, ancho, 0, false);
#endif
#if defined(__SSE2__)
  if (rapido::elegido() != rapido::Camino::Simple) return sumar_fila_sse2<false>(fila, arriba, ancho, 0, false);
#endif
  sumar_fila_simple(fila, arriba, ancho);
}

void sumar_fila_marcada(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho, std::uint8_t fondo,
                        bool invertir) noexcept {
#if TM_X86
  if (rapido::elegido() == rapido::Camino::Avx2) return sumar_fila_avx2<true>(fila, arriba, ancho, fondo, invertir);
#endif
#if defined(__SSE2__)
  if (rapido::elegido() != rapido::Camino::Simple) {
    return sumar_fila_sse2<true>(fila, arriba, ancho, fondo, invertir);
  }
#endif
  sumar_fila_marcada_simple(fila, arriba, ancho, fondo, invertir);
}

}  // namespace tipomorfo::mascara
