// Distances to the background colour of 8-bit RGB pixels, and the sums of
// squared channel differences they come from. The vector paths take four
// interleaved pixels per 128-bit lane, spread their channels into 16-bit
// lanes with two byte shuffles and square and add the differences with
// multiply-add (integer arithmetic, exact), then take the distance of each
// sum in the same registers, so that no sum is ever stored: the SSSE3 path
// sixteen pixels a step, the AVX2 path thirty-two, the AVX-512 path
// sixty-four; rapido::elegido_con_avx512() names the one taken. RGBA pixels
// go the same way, four bytes a pixel split by masks instead of shuffles,
// their smallest alpha found in the same pass; their sums alone serve the
// plain path's table.
#include <algorithm>
#include <cstring>

#include "core/rapido/nucleos.hpp"

#if TM_X86
// GCC 12's AVX-512 intrinsics start from undefined registers and warn of
// their use when inlined (a false warning, gone in later releases); the
// warnings point into the header, so they are silenced for it alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace tipomorfo::mascara {

void sumas_cuadrados_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
  for (std::size_t i = 0; i < n; ++i, p += 3) {
    const int dr = p[0] - fondo.r, dg = p[1] - fondo.g, db = p[2] - fondo.b;
    s[i] = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
  }
}

void distancias_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint8_t* d) noexcept {
  for (std::size_t i = 0; i < n; ++i, p += 3) {
    const int dr = p[0] - fondo.r, dg = p[1] - fondo.g, db = p[2] - fondo.b;
    // Read before the store: d may be p itself.
    d[i] = distancia_de_suma(static_cast<float>(dr * dr + dg * dg + db * db));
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

std::uint8_t distancias_rgba8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint8_t* d) noexcept {
  std::uint8_t alfa = 255;
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const int dr = p[0] - fondo.r, dg = p[1] - fondo.g, db = p[2] - fondo.b;
    alfa = std::min(alfa, p[3]);
    // Read before the store: d may be p itself.
    d[i] = distancia_de_suma(static_cast<float>(dr * dr + dg * dg + db * db));
  }
  return alfa;
}

#if TM_X86
namespace {

// √s × 255 / 441.7 is taken as √s times the quotient 255 / 441.7, a
// multiplication instead of a division (both share the processor's slow
// divider with the square root).
constexpr float ESCALA = 255.0f / 441.7f;

// SSE2: the product, rounded to single precision, equals the formula's
// value after rounding for every sum but two, 51,097 and 189,780, where it
// lands on k + ½ exactly and the formula's value just below it (found by
// trying all 195,076 sums, as the tests do again): those two are put right
// by comparison. Rounding half away from zero of v in [0, 256) is the
// truncation t plus one where v − t (exact) is at least ½; a true
// comparison is all ones, −1.
constexpr int EXCEPCION_1 = 51097, EXCEPCION_2 = 189780;

__attribute__((target("sse2"))) inline __m128i cuatro_distancias(__m128i suma) noexcept {
  const __m128 v = _mm_mul_ps(_mm_sqrt_ps(_mm_cvtepi32_ps(suma)), _mm_set1_ps(ESCALA));
  const __m128i t = _mm_cvttps_epi32(v);
  const __m128 resto = _mm_sub_ps(v, _mm_cvtepi32_ps(t));
  const __m128i mas_uno = _mm_castps_si128(_mm_cmpge_ps(resto, _mm_set1_ps(0.5f)));
  const __m128i excepcion = _mm_or_si128(_mm_cmpeq_epi32(suma, _mm_set1_epi32(EXCEPCION_1)),
                                         _mm_cmpeq_epi32(suma, _mm_set1_epi32(EXCEPCION_2)));
  return _mm_add_epi32(_mm_sub_epi32(t, mas_uno), excepcion);
}

inline __m128i cargar_128(const void* p) noexcept { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// AVX2 (with FMA): the rounding is one fused multiply-add and a
// truncation, ⌊√s × ESCALA + CASI_MEDIO⌋, the product and the sum rounded
// once together. With ½ itself in place of CASI_MEDIO the two sums above
// come out one too high; every constant from ½ − 27·2⁻²² to ½ − 21·2⁻²²
// gives the formula's byte for all 195,076 sums (the tests try them all)
// and none outside that range does, so the one taken is its middle. The
// result is at most 255 and needs no clamping.
constexpr float CASI_MEDIO = 0.5f - 24.0f / (1 << 22);

__attribute__((target("avx2,fma"))) inline __m256i ocho_distancias(__m256i suma) noexcept {
  const __m256 raiz = _mm256_sqrt_ps(_mm256_cvtepi32_ps(suma));
  return _mm256_cvttps_epi32(_mm256_fmadd_ps(raiz, _mm256_set1_ps(ESCALA), _mm256_set1_ps(CASI_MEDIO)));
}

__attribute__((target("avx2"))) inline __m256i cargar_256(const void* p) noexcept { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// Four groups of eight distances (each below 256) as 32 bytes in order.
// The packs work within 128-bit halves, leaving the groups of four in the
// order 0, 2, 4, 6, 1, 3, 5, 7; one permutation puts them back.
__attribute__((target("avx2"))) inline __m256i empaquetar(__m256i a, __m256i b, __m256i c, __m256i e) noexcept {
  const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(c, e));
  return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// The samples come from memory the decoder filled long before; asking for
// them this many bytes ahead (about one row of a photo) hides most of the
// wait, which the processor's own prefetching does not.
constexpr std::size_t ADELANTO = 12288;
// The RGB kernels ask 4 KB ahead: as much as 12 KB gained nothing on 3 and
// 12 MP pictures and, measured on a 512-pixel JPEG with colour, made the
// decode of the next picture 8-10% slower.
constexpr std::size_t ADELANTO_RGB = 4096;

// Four pixels (twelve bytes) of a 16-byte lane, rearranged by one byte
// shuffle into 16-bit (red, green) pairs and by another into 32-bit blue
// values; one multiply-add of the (red, green) differences with themselves
// gives dr² + dg² per pixel, one of the (blue, 0) differences gives db².
// No step mixes pixels, so each sum is the plain loop's.
struct Sumas128 {
  __m128i rg, b, f_rg, f_b;

  __attribute__((target("ssse3"))) explicit Sumas128(Rgb fondo) noexcept
      : rg(_mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1)),
        b(_mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1)),
        f_rg(_mm_setr_epi16(fondo.r, fondo.g, fondo.r, fondo.g, fondo.r, fondo.g, fondo.r, fondo.g)),
        f_b(_mm_setr_epi16(fondo.b, 0, fondo.b, 0, fondo.b, 0, fondo.b, 0)) {}

  // The sums of the four pixels from p (sixteen bytes read for twelve).
  __attribute__((target("ssse3"))) __m128i operator()(const std::uint8_t* p) const noexcept {
    const __m128i v = cargar_128(p);
    const __m128i d_rg = _mm_sub_epi16(_mm_shuffle_epi8(v, rg), f_rg);
    const __m128i d_b = _mm_sub_epi16(_mm_shuffle_epi8(v, b), f_b);
    return _mm_add_epi32(_mm_madd_epi16(d_rg, d_rg), _mm_madd_epi16(d_b, d_b));
  }
};

// The same on 256-bit registers: pixels 0-3 from the low half, pixels 4-7
// (twelve bytes on) from the high one, so that the sums come out in pixel
// order.
struct Sumas256 {
  __m256i rg, b, f_rg, f_b;

  __attribute__((target("avx2"))) explicit Sumas256(Rgb fondo) noexcept {
    const Sumas128 s(fondo);
    rg = _mm256_broadcastsi128_si256(s.rg);
    b = _mm256_broadcastsi128_si256(s.b);
    f_rg = _mm256_broadcastsi128_si256(s.f_rg);
    f_b = _mm256_broadcastsi128_si256(s.f_b);
  }

  // The sums of the eight pixels from p (sixteen bytes read from byte 12:
  // 28 for 24).
  __attribute__((target("avx2"))) __m256i operator()(const std::uint8_t* p) const noexcept {
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(cargar_128(p)), cargar_128(p + 12), 1);
    const __m256i d_rg = _mm256_sub_epi16(_mm256_shuffle_epi8(v, rg), f_rg);
    const __m256i d_b = _mm256_sub_epi16(_mm256_shuffle_epi8(v, b), f_b);
    return _mm256_add_epi32(_mm256_madd_epi16(d_rg, d_rg), _mm256_madd_epi16(d_b, d_b));
  }
};

// The kernels below run steps of m pixels, each of which reads the m
// pixels it stores the distances of, and a few bytes past them (DE_MAS),
// before it stores. Whole steps run while those bytes lie inside the
// samples; the last pixels (fewer than m + DE_MAS / 3) are copied into a
// buffer, spare bytes zero, and take one or two steps there. The store of pixels [i, i + m)
// ends at byte i + m, never past the 3(i + m) the next step reads from, so
// d may be p itself. The kernels are flattened so that each step is
// inlined into the loop with the kernel's instruction set.
template <std::size_t M, std::size_t DE_MAS, class Paso>
inline void por_pasos(const std::uint8_t* p, std::size_t n, std::uint8_t* d, Paso paso) noexcept {
  std::size_t i = 0;
  for (; 3 * (i + M) + DE_MAS <= 3 * n; i += M, p += 3 * M) {
    for (std::size_t b = 0; b < 3 * M; b += 64) __builtin_prefetch(p + ADELANTO_RGB + b);
    paso(p, d + i);
  }
  while (i < n) {
    const std::size_t m = std::min(M, n - i);
    std::uint8_t resto[3 * M + DE_MAS] = {};
    std::uint8_t salida[M];
    std::memcpy(resto, p, 3 * m);
    paso(resto, salida);
    std::memcpy(d + i, salida, m);
    i += m, p += 3 * m;
  }
}

__attribute__((target("ssse3"), flatten)) void distancias_rgb8_ssse3(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                                            std::uint8_t* d) noexcept {
  const Sumas128 sumas(fondo);
  por_pasos<16, 4>(p, n, d, [&](const std::uint8_t* q, std::uint8_t* e) __attribute__((target("ssse3"))) {
    const __m128i a = _mm_packs_epi32(cuatro_distancias(sumas(q)), cuatro_distancias(sumas(q + 12)));
    const __m128i b = _mm_packs_epi32(cuatro_distancias(sumas(q + 24)), cuatro_distancias(sumas(q + 36)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(e), _mm_packus_epi16(a, b));
  });
}

__attribute__((target("avx2,fma"), flatten)) void distancias_rgb8_avx2(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                                             std::uint8_t* d) noexcept {
  const Sumas256 sumas(fondo);
  por_pasos<32, 4>(p, n, d, [&](const std::uint8_t* q, std::uint8_t* e) __attribute__((target("avx2,fma"))) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(e),
                        empaquetar(ocho_distancias(sumas(q)), ocho_distancias(sumas(q + 24)),
                                   ocho_distancias(sumas(q + 48)), ocho_distancias(sumas(q + 72))));
  });
}

// AVX-512: sixteen pixels (48 bytes) from one 64-byte load, spread over
// the four 128-bit lanes by one permutation of 32-bit words (lane k gets
// bytes 12k to 12k + 15) and then shuffled within each lane as above. The
// rounding is AVX2's, on sixteen lanes.
struct Sumas512 {
  __m512i rg, b, f_rg, f_b, repartir;

  __attribute__((target("avx512f,avx512bw"))) explicit Sumas512(Rgb fondo) noexcept {
    const Sumas128 s(fondo);
    rg = _mm512_broadcast_i32x4(s.rg);
    b = _mm512_broadcast_i32x4(s.b);
    f_rg = _mm512_broadcast_i32x4(s.f_rg);
    f_b = _mm512_broadcast_i32x4(s.f_b);
    repartir = _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12);
  }

  // The sums of the sixteen pixels from p (64 bytes read for 48).
  __attribute__((target("avx512f,avx512bw"))) __m512i operator()(const std::uint8_t* p) const noexcept {
    const __m512i v = _mm512_permutexvar_epi32(repartir, _mm512_loadu_si512(p));
    const __m512i d_rg = _mm512_sub_epi16(_mm512_shuffle_epi8(v, rg), f_rg);
    const __m512i d_b = _mm512_sub_epi16(_mm512_shuffle_epi8(v, b), f_b);
    return _mm512_add_epi32(_mm512_madd_epi16(d_rg, d_rg), _mm512_madd_epi16(d_b, d_b));
  }
};

__attribute__((target("avx512f,avx512bw"))) inline __m512i dieciseis_distancias(__m512i suma) noexcept {
  const __m512 raiz = _mm512_sqrt_ps(_mm512_cvtepi32_ps(suma));
  return _mm512_cvttps_epi32(_mm512_fmadd_ps(raiz, _mm512_set1_ps(ESCALA), _mm512_set1_ps(CASI_MEDIO)));
}

// Sixty-four pixels a step. The packs work within 128-bit lanes, leaving
// lane k with distances 4k to 4k + 3 of each group of sixteen in turn; one
// permutation of 32-bit words puts them in order.
__attribute__((target("avx512f,avx512bw"), flatten)) void distancias_rgb8_avx512(const std::uint8_t* p,
                                                                                std::size_t n, Rgb fondo,
                                                                                std::uint8_t* d) noexcept {
  const Sumas512 sumas(fondo);
  const __m512i orden = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  por_pasos<64, 16>(p, n, d, [&](const std::uint8_t* q, std::uint8_t* e) __attribute__((target("avx512f,avx512bw"))) {
    const __m512i a = _mm512_packus_epi32(dieciseis_distancias(sumas(q)), dieciseis_distancias(sumas(q + 48)));
    const __m512i b = _mm512_packus_epi32(dieciseis_distancias(sumas(q + 96)), dieciseis_distancias(sumas(q + 144)));
    _mm512_storeu_si512(e, _mm512_permutexvar_epi32(orden, _mm512_packus_epi16(a, b)));
  });
}

// RGBA straight to distances, alpha checked in the same pass. Four pixels
// of a 16-byte lane: masks split each pixel's 32 bits into the 16-bit
// pairs (red, blue) and (green, 0), so one multiply-add of each pair's
// differences with themselves gives dr² + db² and dg², with no shuffle.
// The same lanes on 128, 256 and 512 bits; each step reads its pixels
// whole before it stores their distances, which end at byte i + m, never
// past the 4i the step read from, so d may be p itself or lie before it.
// The smallest alpha is the smallest alpha byte of the bytewise minimum
// of every pixel read.
struct SumasRgba128 {
  __m128i bajo, verde, f_rb, f_g;

  __attribute__((target("sse2"))) explicit SumasRgba128(Rgb fondo) noexcept
      : bajo(_mm_set1_epi32(0x00FF00FF)),
        verde(_mm_set1_epi32(0x000000FF)),
        f_rb(_mm_set1_epi32(static_cast<int>(fondo.r | (std::uint32_t{fondo.b} << 16)))),
        f_g(_mm_set1_epi32(fondo.g)) {}

  __attribute__((target("sse2"))) __m128i operator()(__m128i v) const noexcept {
    const __m128i d_rb = _mm_sub_epi16(_mm_and_si128(v, bajo), f_rb);
    const __m128i d_g = _mm_sub_epi16(_mm_and_si128(_mm_srli_epi32(v, 8), verde), f_g);
    return _mm_add_epi32(_mm_madd_epi16(d_rb, d_rb), _mm_madd_epi16(d_g, d_g));
  }
};

// The smallest alpha of n bytes that are a bytewise minimum of pixels:
// the smallest of their alpha bytes.
inline std::uint8_t alfa_de(const std::uint8_t* bytes, std::size_t n) noexcept {
  std::uint8_t alfa = 255;
  for (std::size_t j = 3; j < n; j += 4) alfa = std::min(alfa, bytes[j]);
  return alfa;
}

__attribute__((target("sse2"))) std::uint8_t distancias_rgba8_sse2(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                                                  std::uint8_t* d) noexcept {
  const SumasRgba128 sumas(fondo);
  __m128i menor = _mm_set1_epi8(-1);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, p += 64) {
    __builtin_prefetch(p + ADELANTO);
    const __m128i v0 = cargar_128(p), v1 = cargar_128(p + 16), v2 = cargar_128(p + 32), v3 = cargar_128(p + 48);
    menor = _mm_min_epu8(menor, _mm_min_epu8(_mm_min_epu8(v0, v1), _mm_min_epu8(v2, v3)));
    const __m128i a = _mm_packs_epi32(cuatro_distancias(sumas(v0)), cuatro_distancias(sumas(v1)));
    const __m128i b = _mm_packs_epi32(cuatro_distancias(sumas(v2)), cuatro_distancias(sumas(v3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
  }
  std::uint8_t bytes[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), menor);
  return std::min(alfa_de(bytes, 16), distancias_rgba8_simple(p, n - i, fondo, d + i));
}

__attribute__((target("avx2,fma"))) std::uint8_t distancias_rgba8_avx2(const std::uint8_t* p, std::size_t n,
                                                                      Rgb fondo, std::uint8_t* d) noexcept {
  const SumasRgba128 s(fondo);
  const __m256i bajo = _mm256_broadcastsi128_si256(s.bajo), verde = _mm256_broadcastsi128_si256(s.verde);
  const __m256i f_rb = _mm256_broadcastsi128_si256(s.f_rb), f_g = _mm256_broadcastsi128_si256(s.f_g);
  auto sumas = [&](__m256i v) __attribute__((target("avx2"))) {
    const __m256i d_rb = _mm256_sub_epi16(_mm256_and_si256(v, bajo), f_rb);
    const __m256i d_g = _mm256_sub_epi16(_mm256_and_si256(_mm256_srli_epi32(v, 8), verde), f_g);
    return _mm256_add_epi32(_mm256_madd_epi16(d_rb, d_rb), _mm256_madd_epi16(d_g, d_g));
  };
  __m256i menor = _mm256_set1_epi8(-1);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32, p += 128) {
    __builtin_prefetch(p + ADELANTO);
    __builtin_prefetch(p + ADELANTO + 64);
    const __m256i v0 = cargar_256(p), v1 = cargar_256(p + 32), v2 = cargar_256(p + 64), v3 = cargar_256(p + 96);
    menor = _mm256_min_epu8(menor, _mm256_min_epu8(_mm256_min_epu8(v0, v1), _mm256_min_epu8(v2, v3)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        empaquetar(ocho_distancias(sumas(v0)), ocho_distancias(sumas(v1)),
                                   ocho_distancias(sumas(v2)), ocho_distancias(sumas(v3))));
  }
  std::uint8_t bytes[32];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), menor);
  return std::min(alfa_de(bytes, 32), distancias_rgba8_sse2(p, n - i, fondo, d + i));
}

// Sixty-four pixels a step, ordered as the RGB kernel's.
__attribute__((target("avx512f,avx512bw"))) std::uint8_t distancias_rgba8_avx512(const std::uint8_t* p,
                                                                                std::size_t n, Rgb fondo,
                                                                                std::uint8_t* d) noexcept {
  const SumasRgba128 s(fondo);
  const __m512i bajo = _mm512_broadcast_i32x4(s.bajo), verde = _mm512_broadcast_i32x4(s.verde);
  const __m512i f_rb = _mm512_broadcast_i32x4(s.f_rb), f_g = _mm512_broadcast_i32x4(s.f_g);
  auto sumas = [&](__m512i v) __attribute__((target("avx512f,avx512bw"))) {
    const __m512i d_rb = _mm512_sub_epi16(_mm512_and_si512(v, bajo), f_rb);
    const __m512i d_g = _mm512_sub_epi16(_mm512_and_si512(_mm512_srli_epi32(v, 8), verde), f_g);
    return _mm512_add_epi32(_mm512_madd_epi16(d_rb, d_rb), _mm512_madd_epi16(d_g, d_g));
  };
  const __m512i orden = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  __m512i menor = _mm512_set1_epi8(-1);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64, p += 256) {
    for (std::size_t b = 0; b < 256; b += 64) __builtin_prefetch(p + ADELANTO + b);
    const __m512i v0 = _mm512_loadu_si512(p), v1 = _mm512_loadu_si512(p + 64), v2 = _mm512_loadu_si512(p + 128),
                  v3 = _mm512_loadu_si512(p + 192);
    menor = _mm512_min_epu8(menor, _mm512_min_epu8(_mm512_min_epu8(v0, v1), _mm512_min_epu8(v2, v3)));
    const __m512i a = _mm512_packus_epi32(dieciseis_distancias(sumas(v0)), dieciseis_distancias(sumas(v1)));
    const __m512i b = _mm512_packus_epi32(dieciseis_distancias(sumas(v2)), dieciseis_distancias(sumas(v3)));
    _mm512_storeu_si512(d + i, _mm512_permutexvar_epi32(orden, _mm512_packus_epi16(a, b)));
  }
  std::uint8_t bytes[64];
  _mm512_storeu_si512(bytes, menor);
  return std::min(alfa_de(bytes, 64), distancias_rgba8_avx2(p, n - i, fondo, d + i));
}

}  // namespace
#endif

bool distancias_rgba8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                                std::uint8_t* d, std::uint8_t& alfa) noexcept {
#if TM_X86
  if (!rapido::disponible(camino)) return false;
  switch (camino) {
    case CaminoVectorial::Avx512: alfa = distancias_rgba8_avx512(p, n, fondo, d); return true;
    case CaminoVectorial::Avx2: alfa = distancias_rgba8_avx2(p, n, fondo, d); return true;
    case CaminoVectorial::Ssse3: alfa = distancias_rgba8_sse2(p, n, fondo, d); return true;
    case CaminoVectorial::Simple: break;
  }
#else
  (void)camino, (void)p, (void)n, (void)fondo, (void)d, (void)alfa;
#endif
  return false;
}

bool distancias_rgb8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                               std::uint8_t* d) noexcept {
#if TM_X86
  if (!rapido::disponible(camino)) return false;
  if (camino == CaminoVectorial::Avx512) {
    distancias_rgb8_avx512(p, n, fondo, d);
    return true;
  }
  if (camino == CaminoVectorial::Avx2) {
    distancias_rgb8_avx2(p, n, fondo, d);
    return true;
  }
  if (camino == CaminoVectorial::Ssse3) {
    distancias_rgb8_ssse3(p, n, fondo, d);
    return true;
  }
#else
  (void)camino, (void)p, (void)n, (void)fondo, (void)d;
#endif
  return false;
}

void distancias_rgb8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint8_t* d) noexcept {
  if (!distancias_rgb8_vectorial(rapido::elegido_con_avx512(), p, n, fondo, d)) distancias_rgb8_simple(p, n, fondo, d);
}

}  // namespace tipomorfo::mascara
