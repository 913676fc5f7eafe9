// A mask row as runs, and a table row from runs: the two per-pixel steps of
// the hole fill by runs (mascara::sumas_por_tramos). The runs of zero bytes
// of a row are found from the row's changes of value, each written as the
// place where it happens, so that starts and ends alternate; the AVX2 path
// looks at 64 bytes a step, and a step without a change (most of a picture's
// mask) costs two comparisons. A table row is written from a row's runs
// segment by segment: inside a segment of 0s the running count stays, inside
// one of 1s it grows by one a pixel, so each 32 bytes of a segment are one
// broadcast (and one addition of 1 to 32) added to the row above. A
// segment's last store may run past its end; the segments after it, written
// later, write their own bytes again, and no store passes the row's end.
// The AVX-512 path writes a table row 64 bytes a store, its last store in a
// row masked to the row's end.
#include "core/rapido/cambios_de_bits.hpp"
#include "core/rapido/nucleos.hpp"

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::mascara {

namespace {

// Pixels [a, b) of a table row: the running count `en_fila` before a, plus
// the segment's own count (0 a pixel, or 1), plus the row above.
inline void segmento_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t a, std::size_t b,
                            std::uint8_t en_fila, std::uint8_t valor) noexcept {
  for (std::size_t x = a; x < b; ++x) {
    en_fila = static_cast<std::uint8_t>(en_fila + valor);
    fila[x] = static_cast<std::uint8_t>(en_fila + (arriba ? arriba[x] : 0));
  }
}

}  // namespace

std::size_t cambios_de_ceros(const std::uint8_t* f, std::size_t n, std::size_t base, bool antes,
                             std::uint32_t* pares, std::size_t k) noexcept {
  for (std::size_t x = 0; x < n; ++x) {
    const bool cero = f[x] == 0;
    if (cero != antes) pares[k++] = static_cast<std::uint32_t>(base + x);
    antes = cero;
  }
  if (antes) pares[k++] = static_cast<std::uint32_t>(base + n);
  return k;
}

std::size_t tramos_de_ceros_simple(const std::uint8_t* f, std::size_t n, std::uint32_t* pares) noexcept {
  return cambios_de_ceros(f, n, 0, false, pares, 0);
}

void sumar_fila_de_tramos_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho,
                                 const std::uint32_t* pares, std::size_t num_pares, std::uint8_t dentro) noexcept {
  std::uint8_t en_fila = 0;
  std::size_t x = 0;
  const auto fuera = static_cast<std::uint8_t>(dentro ^ 1);
  for (std::size_t k = 0; k < num_pares; ++k) {
    const std::size_t a = pares[2 * k], b = pares[2 * k + 1];
    segmento_simple(fila, arriba, x, a, en_fila, fuera);
    en_fila = static_cast<std::uint8_t>(en_fila + fuera * (a - x));
    segmento_simple(fila, arriba, a, b, en_fila, dentro);
    en_fila = static_cast<std::uint8_t>(en_fila + dentro * (b - a));
    x = b;
  }
  segmento_simple(fila, arriba, x, ancho, en_fila, fuera);
}

#if TM_X86
namespace {

// The bits of the 32 bytes from p that are 0.
struct Ceros {
  __attribute__((target("avx2"))) std::uint32_t fondo(const std::uint8_t* p) const noexcept {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, _mm256_setzero_si256())));
  }
};

__attribute__((target("avx2,bmi"))) std::size_t tramos_de_ceros_avx2(const std::uint8_t* f, std::size_t n,
                                                                    std::uint32_t* pares) noexcept {
  std::size_t x = 0;
  bool antes = false;
  const std::size_t k = cambios::pasos_avx2(Ceros{}, f, n, pares, &x, &antes);
  return cambios_de_ceros(f + x, n - x, x, antes, pares, k);
}

// One segment [a, b) of `valor` (0 or 1) per pixel, the running count before
// it being `en_fila`: 32 bytes a store while a whole store fits in the row,
// the rest byte by byte.
template <bool con_arriba>
__attribute__((target("avx2"))) inline void segmento_avx2(std::uint8_t* fila, const std::uint8_t* arriba,
                                                          std::size_t ancho, std::size_t a, std::size_t b,
                                                          std::uint8_t en_fila, bool valor) noexcept {
  const __m256i uno_a_32 = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
  const __m256i paso = valor ? uno_a_32 : _mm256_setzero_si256();
  std::size_t x = a;
  for (; x < b && x + 32 <= ancho; x += 32) {
    const auto base = static_cast<std::uint8_t>(en_fila + (valor ? x - a : 0));
    __m256i v = _mm256_add_epi8(_mm256_set1_epi8(static_cast<char>(base)), paso);
    if constexpr (con_arriba) v = _mm256_add_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(arriba + x)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fila + x), v);
  }
  if (x < b) {
    segmento_simple(fila, con_arriba ? arriba : nullptr, x, b,
                    static_cast<std::uint8_t>(en_fila + (valor ? x - a : 0)), valor);
  }
}

template <bool con_arriba>
__attribute__((target("avx2"))) void sumar_fila_de_tramos_avx2(std::uint8_t* fila, const std::uint8_t* arriba,
                                                               std::size_t ancho, const std::uint32_t* pares,
                                                               std::size_t num_pares, bool dentro) noexcept {
  std::uint8_t en_fila = 0;
  std::size_t x = 0;
  for (std::size_t k = 0; k < num_pares; ++k) {
    const std::size_t a = pares[2 * k], b = pares[2 * k + 1];
    if (a > x) {
      segmento_avx2<con_arriba>(fila, arriba, ancho, x, a, en_fila, !dentro);
      if (!dentro) en_fila = static_cast<std::uint8_t>(en_fila + (a - x));
    }
    segmento_avx2<con_arriba>(fila, arriba, ancho, a, b, en_fila, dentro);
    if (dentro) en_fila = static_cast<std::uint8_t>(en_fila + (b - a));
    x = b;
  }
  if (ancho > x) segmento_avx2<con_arriba>(fila, arriba, ancho, x, ancho, en_fila, !dentro);
  _mm256_zeroupper();
}

// The same 64 bytes a store on the AVX-512 path: a store that would pass
// the row's end is masked to it, so no byte is left to a loop.
template <bool con_arriba>
__attribute__((target("avx512f,avx512bw"))) inline void segmento_avx512(std::uint8_t* fila, const std::uint8_t* arriba,
                                                                       std::size_t ancho, std::size_t a, std::size_t b,
                                                                       std::uint8_t en_fila, bool valor,
                                                                       __m512i uno_a_64) noexcept {
  const __m512i paso = valor ? uno_a_64 : _mm512_setzero_si512();
  for (std::size_t x = a; x < b; x += 64) {
    const auto base = static_cast<std::uint8_t>(en_fila + (valor ? x - a : 0));
    __m512i v = _mm512_add_epi8(_mm512_set1_epi8(static_cast<char>(base)), paso);
    if (x + 64 <= ancho) {
      if constexpr (con_arriba) v = _mm512_add_epi8(v, _mm512_loadu_si512(arriba + x));
      _mm512_storeu_si512(fila + x, v);
    } else {
      const __mmask64 hasta_el_fin = (std::uint64_t{1} << (ancho - x)) - 1;
      if constexpr (con_arriba) v = _mm512_add_epi8(v, _mm512_maskz_loadu_epi8(hasta_el_fin, arriba + x));
      _mm512_mask_storeu_epi8(fila + x, hasta_el_fin, v);
    }
  }
}

template <bool con_arriba>
__attribute__((target("avx512f,avx512bw"))) void sumar_fila_de_tramos_avx512(std::uint8_t* fila,
                                                                           const std::uint8_t* arriba,
                                                                           std::size_t ancho,
                                                                           const std::uint32_t* pares,
                                                                           std::size_t num_pares,
                                                                           bool dentro) noexcept {
  alignas(64) std::uint8_t uno_a_64[64];
  for (unsigned i = 0; i < 64; ++i) uno_a_64[i] = static_cast<std::uint8_t>(i + 1);
  const __m512i paso = _mm512_load_si512(uno_a_64);
  std::uint8_t en_fila = 0;
  std::size_t x = 0;
  for (std::size_t k = 0; k < num_pares; ++k) {
    const std::size_t a = pares[2 * k], b = pares[2 * k + 1];
    if (a > x) {
      segmento_avx512<con_arriba>(fila, arriba, ancho, x, a, en_fila, !dentro, paso);
      if (!dentro) en_fila = static_cast<std::uint8_t>(en_fila + (a - x));
    }
    segmento_avx512<con_arriba>(fila, arriba, ancho, a, b, en_fila, dentro, paso);
    if (dentro) en_fila = static_cast<std::uint8_t>(en_fila + (b - a));
    x = b;
  }
  if (ancho > x) segmento_avx512<con_arriba>(fila, arriba, ancho, x, ancho, en_fila, !dentro, paso);
  _mm256_zeroupper();
}

}  // namespace
#endif

std::size_t tramos_de_ceros(const std::uint8_t* f, std::size_t n, std::uint32_t* pares) noexcept {
#if TM_X86
  if (rapido::elegido() == rapido::Camino::Avx2) return tramos_de_ceros_avx2(f, n, pares);
#endif
  return tramos_de_ceros_simple(f, n, pares);
}

void sumar_fila_de_tramos(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho,
                          const std::uint32_t* pares, std::size_t num_pares, std::uint8_t dentro) noexcept {
#if TM_X86
  if (rapido::elegido_con_avx512() == rapido::Camino::Avx512) {
    if (arriba == nullptr) {
      return sumar_fila_de_tramos_avx512<false>(fila, arriba, ancho, pares, num_pares, dentro != 0);
    }
    return sumar_fila_de_tramos_avx512<true>(fila, arriba, ancho, pares, num_pares, dentro != 0);
  }
  if (rapido::elegido() == rapido::Camino::Avx2) {
    if (arriba == nullptr) return sumar_fila_de_tramos_avx2<false>(fila, arriba, ancho, pares, num_pares, dentro != 0);
    return sumar_fila_de_tramos_avx2<true>(fila, arriba, ancho, pares, num_pares, dentro != 0);
  }
#endif
  sumar_fila_de_tramos_simple(fila, arriba, ancho, pares, num_pares, dentro);
}

}  // namespace tipomorfo::mascara
