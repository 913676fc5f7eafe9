// Figure pixels of a band of at most 255 rows, added up column by column
// from the two table rows that bound it. A column's count over the band is
// the difference of two neighbouring column sums (abajo − arriba, modulo
// 256), below 256 and so exact. The plain twin walks the columns carrying
// the sum on their left; the SSE2 path forms sixteen counts at a time from
// the sums at x and at x − 1 and adds them with a sum of absolute
// differences against zero. SSE2 lies within every vector path; the plain
// path takes the plain loop. The band's running counts (cuentas_de_banda)
// are formed sixteen columns a step on the AVX2 path, 32 on the AVX-512
// one.
#include "core/rapido/nucleos.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::mascara {

namespace {

inline std::uint8_t columna(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x) noexcept {
  return arriba == nullptr ? abajo[x] : static_cast<std::uint8_t>(abajo[x] - arriba[x]);
}

std::uint64_t columnas_sueltas(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                               std::size_t x1) noexcept {
  if (x1 <= x0) return 0;
  std::uint64_t total = 0;
  std::uint8_t izquierda = x0 == 0 ? 0 : columna(arriba, abajo, x0 - 1);
  for (std::size_t x = x0; x < x1; ++x) {
    const std::uint8_t actual = columna(arriba, abajo, x);
    total += static_cast<std::uint8_t>(actual - izquierda);
    izquierda = actual;
  }
  return total;
}

#if defined(__SSE2__)
// Columns [x0, x1), x0 ≥ 1; sixteen at a time, the rest one by one.
template <bool CON_ARRIBA>
std::uint64_t columnas_sse2(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                            std::size_t x1) noexcept {
  const __m128i cero = _mm_setzero_si128();
  __m128i suma = cero;
  auto carga = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  std::size_t x = x0;
  for (; x + 16 <= x1; x += 16) {
    __m128i aqui = carga(abajo + x);
    __m128i antes = carga(abajo + x - 1);
    if constexpr (CON_ARRIBA) {
      aqui = _mm_sub_epi8(aqui, carga(arriba + x));
      antes = _mm_sub_epi8(antes, carga(arriba + x - 1));
    }
    suma = _mm_add_epi64(suma, _mm_sad_epu8(_mm_sub_epi8(aqui, antes), cero));
  }
  const std::uint64_t vector = static_cast<std::uint64_t>(_mm_cvtsi128_si64(suma)) +
                               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(suma, suma)));
  return vector + columnas_sueltas(arriba, abajo, x, x1);
}
#endif

}  // namespace

std::uint64_t figura_en_columnas_simple(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                                        std::size_t x1) noexcept {
  return columnas_sueltas(arriba, abajo, x0, x1);
}

std::uint64_t figura_en_columnas(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                                 std::size_t x1) noexcept {
#if defined(__SSE2__) && defined(__x86_64__)
  if (rapido::elegido() == rapido::Camino::Simple || x1 <= x0) return columnas_sueltas(arriba, abajo, x0, x1);
  std::uint64_t total = 0;
  if (x0 == 0) {  // the column left of the picture sums 0
    total = columna(arriba, abajo, 0);
    x0 = 1;
  }
  return total + (arriba == nullptr ? columnas_sse2<false>(arriba, abajo, x0, x1)
                                    : columnas_sse2<true>(arriba, abajo, x0, x1));
#else
  return columnas_sueltas(arriba, abajo, x0, x1);
#endif
}

namespace {

// cuentas_de_banda from column x (x0 ≤ x ≤ x1), e[x − x0] being the count
// so far.
void cuentas_desde(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0, std::size_t x,
                   std::size_t x1, std::uint16_t* e) noexcept {
  std::uint8_t izquierda = x == 0 ? 0 : columna(arriba, abajo, x - 1);
  std::uint16_t suma = e[x - x0];
  for (; x < x1; ++x) {
    const std::uint8_t actual = columna(arriba, abajo, x);
    suma = static_cast<std::uint16_t>(suma + static_cast<std::uint8_t>(actual - izquierda));
    izquierda = actual;
    e[x - x0 + 1] = suma;
  }
}

#if TM_X86
// Sixteen columns a step from x ≥ 1: their counts as bytes (the band's
// running count at x minus at x − 1), widened to 16-bit lanes, their running
// sum inside each 8-lane half by three shifted additions, the low half's
// total added to the high half, then the count before the step.
template <bool CON_ARRIBA>
__attribute__((target("avx2"))) void cuentas_avx2(const std::uint8_t* arriba, const std::uint8_t* abajo,
                                                  std::size_t x0, std::size_t x, std::size_t x1,
                                                  std::uint16_t* e) noexcept {
  auto banda = [&](std::size_t k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(abajo + k));
    if constexpr (CON_ARRIBA) v = _mm_sub_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(arriba + k)));
    return v;
  };
  // Word 7 of each half into the whole half.
  const __m256i ultima = _mm256_setr_epi8(14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15,
                                          14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15);
  __m256i antes = _mm256_set1_epi16(static_cast<short>(e[x - x0]));
  for (; x + 16 <= x1; x += 16) {
    __m256i v = _mm256_cvtepu8_epi16(_mm_sub_epi8(banda(x), banda(x - 1)));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
    const __m256i totales = _mm256_shuffle_epi8(v, ultima);
    v = _mm256_add_epi16(v, _mm256_permute2x128_si256(totales, totales, 0x08));
    v = _mm256_add_epi16(v, antes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(e + (x - x0) + 1), v);
    const __m256i fin = _mm256_shuffle_epi8(v, ultima);
    antes = _mm256_permute2x128_si256(fin, fin, 0x11);
  }
  _mm256_zeroupper();
  cuentas_desde(arriba, abajo, x0, x, x1, e);
}

// The same 32 columns a step on the AVX-512 path: the running sum inside
// each 8-lane quarter by three shifted additions, then each quarter's
// total added to the quarters after it in two steps (from the quarter
// before, then from two before), then the count before the step.
template <bool CON_ARRIBA>
__attribute__((target("avx512f,avx512bw"))) void cuentas_avx512(const std::uint8_t* arriba, const std::uint8_t* abajo,
                                                              std::size_t x0, std::size_t x, std::size_t x1,
                                                              std::uint16_t* e) noexcept {
  auto banda = [&](std::size_t k) __attribute__((target("avx2"))) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(abajo + k));
    if constexpr (CON_ARRIBA) {
      v = _mm256_sub_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(arriba + k)));
    }
    return v;
  };
  // Word 16q + 7 ... of the quarter one before (q ≥ 1) and two before
  // (q ≥ 2) into the whole quarter; the last word into every lane.
  alignas(64) std::uint16_t uno_antes[32], dos_antes[32];
  for (unsigned i = 0; i < 32; ++i) {
    const unsigned cuarto = i / 8;
    uno_antes[i] = static_cast<std::uint16_t>(cuarto == 0 ? 0 : 8 * cuarto - 1);
    dos_antes[i] = static_cast<std::uint16_t>(cuarto < 2 ? 0 : 8 * cuarto - 9);
  }
  const __m512i de_uno = _mm512_load_si512(uno_antes), de_dos = _mm512_load_si512(dos_antes);
  const __m512i ultima = _mm512_set1_epi16(31);
  constexpr __mmask32 DESDE_1 = 0xFFFFFF00u, DESDE_2 = 0xFFFF0000u;
  __m512i antes = _mm512_set1_epi16(static_cast<short>(e[x - x0]));
  for (; x + 32 <= x1; x += 32) {
    __m512i v = _mm512_cvtepu8_epi16(_mm256_sub_epi8(banda(x), banda(x - 1)));
    v = _mm512_add_epi16(v, _mm512_bslli_epi128(v, 2));
    v = _mm512_add_epi16(v, _mm512_bslli_epi128(v, 4));
    v = _mm512_add_epi16(v, _mm512_bslli_epi128(v, 8));
    v = _mm512_add_epi16(v, _mm512_maskz_permutexvar_epi16(DESDE_1, de_uno, v));
    v = _mm512_add_epi16(v, _mm512_maskz_permutexvar_epi16(DESDE_2, de_dos, v));
    v = _mm512_add_epi16(v, antes);
    _mm512_storeu_si512(e + (x - x0) + 1, v);
    antes = _mm512_permutexvar_epi16(ultima, v);
  }
  _mm256_zeroupper();
  cuentas_desde(arriba, abajo, x0, x, x1, e);
}
#endif

}  // namespace

void cuentas_de_banda_simple(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                             std::size_t x1, std::uint16_t* e) noexcept {
  e[0] = 0;
  cuentas_desde(arriba, abajo, x0, x0, x1, e);
}

void cuentas_de_banda(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0, std::size_t x1,
                      std::uint16_t* e) noexcept {
  e[0] = 0;
#if TM_X86
  const rapido::Camino camino = rapido::elegido_con_avx512();
  if ((camino == rapido::Camino::Avx2 || camino == rapido::Camino::Avx512) && x1 > x0) {
    // Column 0 has no column before it: it is counted by itself.
    std::size_t x = x0;
    if (x == 0) {
      e[1] = columna(arriba, abajo, 0);
      x = 1;
    }
    if (camino == rapido::Camino::Avx512) {
      if (arriba == nullptr) return cuentas_avx512<false>(arriba, abajo, x0, x, x1, e);
      return cuentas_avx512<true>(arriba, abajo, x0, x, x1, e);
    }
    if (arriba == nullptr) return cuentas_avx2<false>(arriba, abajo, x0, x, x1, e);
    return cuentas_avx2<true>(arriba, abajo, x0, x, x1, e);
  }
#endif
  cuentas_desde(arriba, abajo, x0, x0, x1, e);
}

}  // namespace tipomorfo::mascara
