// Sums of squared channel differences to the background colour for 8-bit
// RGB pixels, the index of the distance table. The vector paths take four
// interleaved pixels per 128-bit lane, spread their channels into 16-bit
// lanes with two byte shuffles and square and add the differences with
// multiply-add; integer arithmetic is exact, so they equal the plain loop
// bit for bit. The SSSE3 path takes four pixels a step, the AVX2 path
// eight; rapido::elegido() names the one taken. RGBA pixels have an AVX2
// path of their own, which also finds their smallest alpha.
#include <algorithm>

#include "core/rapido/nucleos.hpp"

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::mascara {

void sumas_cuadrados_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
  for (std::size_t i = 0; i < n; ++i, p += 3) {
    const int dr = p[0] - fondo.r, dg = p[1] - fondo.g, db = p[2] - fondo.b;
    s[i] = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
  }
}

std::uint8_t sumas_cuadrados_rgba8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                          std::uint32_t* s) noexcept {
  std::uint8_t alfa = 255;
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const int dr = p[0] - fondo.r, dg = p[1] - fondo.g, db = p[2] - fondo.b;
    s[i] = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
    alfa = std::min(alfa, p[3]);
  }
  return alfa;
}

void distancias_de_sumas_simple(const std::uint32_t* s, std::size_t n, std::uint8_t* d) noexcept {
  for (std::size_t i = 0; i < n; ++i) d[i] = distancia_de_suma(static_cast<float>(s[i]));
}

#if TM_X86
namespace {

// √s × 255 / 441.7 is taken as √s times the quotient 255 / 441.7, a
// multiplication instead of a division (both share the processor's slow
// divider with the square root). The product equals the formula's value
// after rounding for every sum but two, 51,097 and 189,780, where it lands
// on k + ½ exactly and the formula's value just below it (found by trying
// all 195,076 sums, as the tests do again): those two are put right by
// comparison. Rounding half away from zero of v in [0, 256) is the
// truncation t plus one where v − t (exact) is at least ½; a true
// comparison is all ones, −1.
constexpr float ESCALA = 255.0f / 441.7f;
constexpr int EXCEPCION_1 = 51097, EXCEPCION_2 = 189780;

__attribute__((target("sse2"))) inline __m128i cuatro_distancias(const std::uint32_t* s) noexcept {
  const __m128i suma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128 v = _mm_mul_ps(_mm_sqrt_ps(_mm_cvtepi32_ps(suma)), _mm_set1_ps(ESCALA));
  const __m128i t = _mm_cvttps_epi32(v);
  const __m128 resto = _mm_sub_ps(v, _mm_cvtepi32_ps(t));
  const __m128i mas_uno = _mm_castps_si128(_mm_cmpge_ps(resto, _mm_set1_ps(0.5f)));
  const __m128i excepcion = _mm_or_si128(_mm_cmpeq_epi32(suma, _mm_set1_epi32(EXCEPCION_1)),
                                         _mm_cmpeq_epi32(suma, _mm_set1_epi32(EXCEPCION_2)));
  return _mm_add_epi32(_mm_sub_epi32(t, mas_uno), excepcion);
}

// Sixteen distances a step, packed to bytes with saturation (no distance
// reaches past 255).
__attribute__((target("sse2"))) void distancias_sse2(const std::uint32_t* s, std::size_t n,
                                                    std::uint8_t* d) noexcept {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_packs_epi32(cuatro_distancias(s + i), cuatro_distancias(s + i + 4));
    const __m128i b = _mm_packs_epi32(cuatro_distancias(s + i + 8), cuatro_distancias(s + i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
  }
  distancias_de_sumas_simple(s + i, n - i, d + i);
}

__attribute__((target("avx2"))) inline __m256i ocho_distancias(const std::uint32_t* s) noexcept {
  const __m256i suma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256 v = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_cvtepi32_ps(suma)), _mm256_set1_ps(ESCALA));
  const __m256i t = _mm256_cvttps_epi32(v);
  const __m256 resto = _mm256_sub_ps(v, _mm256_cvtepi32_ps(t));
  const __m256i mas_uno = _mm256_castps_si256(_mm256_cmp_ps(resto, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
  const __m256i excepcion = _mm256_or_si256(_mm256_cmpeq_epi32(suma, _mm256_set1_epi32(EXCEPCION_1)),
                                            _mm256_cmpeq_epi32(suma, _mm256_set1_epi32(EXCEPCION_2)));
  return _mm256_add_epi32(_mm256_sub_epi32(t, mas_uno), excepcion);
}

// Thirty-two a step. The packs work within 128-bit halves, leaving the
// groups of four distances in the order 0, 2, 4, 6, 1, 3, 5, 7; one
// permutation puts them back.
__attribute__((target("avx2"))) void distancias_avx2(const std::uint32_t* s, std::size_t n,
                                                    std::uint8_t* d) noexcept {
  const __m256i orden = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_packus_epi32(ocho_distancias(s + i), ocho_distancias(s + i + 8));
    const __m256i b = _mm256_packus_epi32(ocho_distancias(s + i + 16), ocho_distancias(s + i + 24));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), orden));
  }
  distancias_sse2(s + i, n - i, d + i);
}

// The samples come from memory the decoder filled long before; asking for
// them this many bytes ahead (about one row of a photo) hides most of the
// wait, which the processor's own prefetching does not.
constexpr std::size_t ADELANTO = 12288;

// Four pixels (twelve bytes) of a 16-byte lane, rearranged by one byte
// shuffle into 16-bit (red, green) pairs and by another into 32-bit blue
// values; one multiply-add of the (red, green) differences with themselves
// gives dr² + dg² per pixel, one of the (blue, 0) differences gives db².
// No step mixes pixels, so each sum is the plain loop's.
__attribute__((target("ssse3"))) inline __m128i cuatro_sumas(__m128i v, __m128i rg, __m128i b, __m128i f_rg,
                                                             __m128i f_b) noexcept {
  const __m128i d_rg = _mm_sub_epi16(_mm_shuffle_epi8(v, rg), f_rg);
  const __m128i d_b = _mm_sub_epi16(_mm_shuffle_epi8(v, b), f_b);
  return _mm_add_epi32(_mm_madd_epi16(d_rg, d_rg), _mm_madd_epi16(d_b, d_b));
}

__attribute__((target("ssse3"))) void sumas_ssse3(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                                  std::uint32_t* s) noexcept {
  const __m128i rg = _mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m128i b = _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
  const __m128i f_rg = _mm_setr_epi16(fondo.r, fondo.g, fondo.r, fondo.g, fondo.r, fondo.g, fondo.r, fondo.g);
  const __m128i f_b = _mm_setr_epi16(fondo.b, 0, fondo.b, 0, fondo.b, 0, fondo.b, 0);
  std::size_t i = 0;
  // Each load reads sixteen bytes for twelve: it stops while four more
  // bytes lie inside the pixels.
  for (; i + 6 <= n; i += 4, p += 12) {
    __builtin_prefetch(p + ADELANTO);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), cuatro_sumas(v, rg, b, f_rg, f_b));
  }
  sumas_cuadrados_rgb8_simple(p, n - i, fondo, s + i);
}

// The same on 256-bit registers, eight pixels a step: pixels 0-3 from the
// low half, pixels 4-7 (twelve bytes on) from the high one, so that the
// sums come out in pixel order.
__attribute__((target("avx2"))) void sumas_avx2(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                               std::uint32_t* s) noexcept {
  const __m256i rg =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1));
  const __m256i b =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1));
  const __m256i f_rg = _mm256_broadcastsi128_si256(
      _mm_setr_epi16(fondo.r, fondo.g, fondo.r, fondo.g, fondo.r, fondo.g, fondo.r, fondo.g));
  const __m256i f_b = _mm256_broadcastsi128_si256(_mm_setr_epi16(fondo.b, 0, fondo.b, 0, fondo.b, 0, fondo.b, 0));
  std::size_t i = 0;
  // The high half reads sixteen bytes from byte 12: it stops while four
  // more bytes lie inside the pixels.
  for (; i + 10 <= n; i += 8, p += 24) {
    __builtin_prefetch(p + ADELANTO);
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    const __m256i d_rg = _mm256_sub_epi16(_mm256_shuffle_epi8(v, rg), f_rg);
    const __m256i d_b = _mm256_sub_epi16(_mm256_shuffle_epi8(v, b), f_b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i),
                        _mm256_add_epi32(_mm256_madd_epi16(d_rg, d_rg), _mm256_madd_epi16(d_b, d_b)));
  }
  sumas_cuadrados_rgb8_simple(p, n - i, fondo, s + i);
}

// RGBA: eight pixels of four bytes a step. Masks split each pixel's
// 32 bits into the 16-bit pairs (red, blue) and (green, 0), so one
// multiply-add of each pair's differences with themselves gives dr² + db²
// and dg². The smallest alpha is the smallest byte of the pixels with
// their colour bytes set to 255.
__attribute__((target("avx2"))) std::uint8_t sumas_rgba_avx2(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                                            std::uint32_t* s) noexcept {
  const __m256i bajo = _mm256_set1_epi32(0x00FF00FF);
  const __m256i verde = _mm256_set1_epi32(0x000000FF);
  const __m256i colores = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i f_rb = _mm256_set1_epi32(static_cast<int>(fondo.r | (std::uint32_t{fondo.b} << 16)));
  const __m256i f_g = _mm256_set1_epi32(fondo.g);
  __m256i alfas = _mm256_set1_epi8(-1);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8, p += 32) {
    __builtin_prefetch(p + ADELANTO);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i d_rb = _mm256_sub_epi16(_mm256_and_si256(v, bajo), f_rb);
    const __m256i d_g = _mm256_sub_epi16(_mm256_and_si256(_mm256_srli_epi32(v, 8), verde), f_g);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i),
                        _mm256_add_epi32(_mm256_madd_epi16(d_rb, d_rb), _mm256_madd_epi16(d_g, d_g)));
    alfas = _mm256_min_epu8(alfas, _mm256_or_si256(v, colores));
  }
  std::uint8_t bytes[32];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), alfas);
  std::uint8_t alfa = sumas_cuadrados_rgba8_simple(p, n - i, fondo, s + i);
  for (const std::uint8_t b : bytes) alfa = std::min(alfa, b);
  return alfa;
}

}  // namespace
#endif

bool distancias_de_sumas_vectorial(CaminoVectorial camino, const std::uint32_t* s, std::size_t n,
                                   std::uint8_t* d) noexcept {
#if TM_X86
  if (!rapido::disponible(camino)) return false;
  if (camino == CaminoVectorial::Avx2) {
    distancias_avx2(s, n, d);
    return true;
  }
  if (camino == CaminoVectorial::Ssse3) {
    distancias_sse2(s, n, d);
    return true;
  }
#else
  (void)camino, (void)s, (void)n, (void)d;
#endif
  return false;
}

void distancias_de_sumas(const std::uint32_t* s, std::size_t n, std::uint8_t* d) noexcept {
  if (!distancias_de_sumas_vectorial(rapido::elegido(), s, n, d)) distancias_de_sumas_simple(s, n, d);
}

std::uint8_t sumas_cuadrados_rgba8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
#if TM_X86
  if (rapido::elegido() == CaminoVectorial::Avx2) return sumas_rgba_avx2(p, n, fondo, s);
#endif
  return sumas_cuadrados_rgba8_simple(p, n, fondo, s);
}

bool sumas_cuadrados_rgb8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                                    std::uint32_t* s) noexcept {
#if TM_X86
  if (!rapido::disponible(camino)) return false;
  if (camino == CaminoVectorial::Avx2) {
    sumas_avx2(p, n, fondo, s);
    return true;
  }
  if (camino == CaminoVectorial::Ssse3) {
    sumas_ssse3(p, n, fondo, s);
    return true;
  }
#else
  (void)camino, (void)p, (void)n, (void)fondo, (void)s;
#endif
  return false;
}

void sumas_cuadrados_rgb8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
  if (!sumas_cuadrados_rgb8_vectorial(rapido::elegido(), p, n, fondo, s)) sumas_cuadrados_rgb8_simple(p, n, fondo, s);
}

}  // namespace tipomorfo::mascara
