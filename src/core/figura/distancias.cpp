// Sums of squared channel differences to the background colour for 8-bit
// RGB pixels, the index of the distance table. The vector path splits
// sixteen interleaved pixels into their three channels with byte shuffles
// and squares and adds the differences with multiply-add on 16-bit lanes;
// integer arithmetic is exact, so it equals the plain loop bit for bit. It
// needs SSSE3, chosen when the processor has it.
#include "core/figura/silueta.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TM_X86 1
#endif

namespace tipomorfo::mascara {

void sumas_cuadrados_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
  for (std::size_t i = 0; i < n; ++i, p += 3) {
    const int dr = p[0] - fondo.r, dg = p[1] - fondo.g, db = p[2] - fondo.b;
    s[i] = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
  }
}

#if TM_X86
namespace {

__attribute__((target("ssse3"))) void sumas_ssse3(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                                  std::uint32_t* s) noexcept {
  const __m128i m_ra = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m_rb = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m128i m_rc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  const __m128i m_ga = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m_gb = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
  const __m128i m_gc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
  const __m128i m_ba = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m_bb = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
  const __m128i m_bc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
  const __m128i cero = _mm_setzero_si128();
  const __m128i fr = _mm_set1_epi16(fondo.r), fg = _mm_set1_epi16(fondo.g), fb = _mm_set1_epi16(fondo.b);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, p += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i r = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m_ra), _mm_shuffle_epi8(b, m_rb)),
                                   _mm_shuffle_epi8(c, m_rc));
    const __m128i g = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m_ga), _mm_shuffle_epi8(b, m_gb)),
                                   _mm_shuffle_epi8(c, m_gc));
    const __m128i bl = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m_ba), _mm_shuffle_epi8(b, m_bb)),
                                    _mm_shuffle_epi8(c, m_bc));
    for (int mitad = 0; mitad < 2; ++mitad) {
      const __m128i r16 = mitad == 0 ? _mm_unpacklo_epi8(r, cero) : _mm_unpackhi_epi8(r, cero);
      const __m128i g16 = mitad == 0 ? _mm_unpacklo_epi8(g, cero) : _mm_unpackhi_epi8(g, cero);
      const __m128i b16 = mitad == 0 ? _mm_unpacklo_epi8(bl, cero) : _mm_unpackhi_epi8(bl, cero);
      const __m128i dr = _mm_sub_epi16(r16, fr), dg = _mm_sub_epi16(g16, fg), db = _mm_sub_epi16(b16, fb);
      const __m128i rg_lo = _mm_unpacklo_epi16(dr, dg), rg_hi = _mm_unpackhi_epi16(dr, dg);
      const __m128i b_lo = _mm_unpacklo_epi16(db, cero), b_hi = _mm_unpackhi_epi16(db, cero);
      const __m128i s_lo = _mm_add_epi32(_mm_madd_epi16(rg_lo, rg_lo), _mm_madd_epi16(b_lo, b_lo));
      const __m128i s_hi = _mm_add_epi32(_mm_madd_epi16(rg_hi, rg_hi), _mm_madd_epi16(b_hi, b_hi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i + 8 * mitad), s_lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i + 8 * mitad + 4), s_hi);
    }
  }
  sumas_cuadrados_rgb8_simple(p, n - i, fondo, s + i);
}

}  // namespace
#endif

bool sumas_cuadrados_rgb8_vectorial(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
#if TM_X86
  if (__builtin_cpu_supports("ssse3")) {
    sumas_ssse3(p, n, fondo, s);
    return true;
  }
#endif
  return false;
}

void sumas_cuadrados_rgb8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
  if (!sumas_cuadrados_rgb8_vectorial(p, n, fondo, s)) sumas_cuadrados_rgb8_simple(p, n, fondo, s);
}

}  // namespace tipomorfo::mascara
