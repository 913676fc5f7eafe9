// Sums of squared channel differences to the background colour for 8-bit
// RGB pixels, the index of the distance table. The vector path splits
// sixteen interleaved pixels into their three channels with byte shuffles
// and squares and adds the differences with multiply-add on 16-bit lanes;
// integer arithmetic is exact, so it equals the plain loop bit for bit. The
// SSSE3 path takes sixteen pixels a step, the AVX2 path thirty-two (one
// group of sixteen in each 128-bit half); the widest the processor has is
// chosen at run time.
#include "core/figura/silueta.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Left undefined on other processors, where #if TM_X86 reads as 0: the intrinsics drop out and the
// dispatcher below returns false.
#define TM_X86 1
#endif

namespace tipomorfo::mascara {

// Writes one sum per pixel, n in all. Against a background of (255, 0, 0), pixel (250, 10, 0)
// gives 25 + 100 + 0 = 125. The largest sum is 3 × 255² = 195075, so neither the int arithmetic
// nor the 32-bit result can overflow.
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
  // Each mask picks one channel's bytes out of one 16-byte load. An index of -1 has its top bit
  // set, which makes the shuffle write 0, so the three partial results can be merged with OR. Red
  // sits at bytes 0, 3, …, 45 of the 48: six fall in the first load, five in the second (byte 18
  // is its byte 2) and five in the third (byte 33 is its byte 1), hence the shifted starting
  // lanes.
  const __m128i m_ra = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m_rb = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m128i m_rc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  // Green starts at byte 1, so the split is five, six, five: byte 16 is byte 0 of the second load
  // and byte 34 is byte 2 of the third.
  const __m128i m_ga = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m_gb = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
  const __m128i m_gc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
  // Blue starts at byte 2, so the split is five, five, six: byte 17 is byte 1 of the second load
  // and byte 32 is byte 0 of the third.
  const __m128i m_ba = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i m_bb = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
  const __m128i m_bc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
  const __m128i cero = _mm_setzero_si128();
  // The background is held in 16-bit lanes because a difference runs from -255 to 255, which a
  // byte cannot hold.
  const __m128i fr = _mm_set1_epi16(fondo.r), fg = _mm_set1_epi16(fondo.g), fb = _mm_set1_epi16(fondo.b);
  std::size_t i = 0;
  // A step reads exactly 48 bytes, so requiring sixteen whole pixels keeps the three loads inside
  // the input.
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
      // Interleaving with zero widens the unsigned bytes to 16 bits. The first turn takes pixels
      // 0-7 of the group, the second pixels 8-15.
      const __m128i r16 = mitad == 0 ? _mm_unpacklo_epi8(r, cero) : _mm_unpackhi_epi8(r, cero);
      const __m128i g16 = mitad == 0 ? _mm_unpacklo_epi8(g, cero) : _mm_unpackhi_epi8(g, cero);
      const __m128i b16 = mitad == 0 ? _mm_unpacklo_epi8(bl, cero) : _mm_unpackhi_epi8(bl, cero);
      const __m128i dr = _mm_sub_epi16(r16, fr), dg = _mm_sub_epi16(g16, fg), db = _mm_sub_epi16(b16, fb);
      // Red and green differences are placed side by side so that multiply-add squares both and
      // adds them into one 32-bit lane. That sum can reach 130050, too much for 16 bits.
      const __m128i rg_lo = _mm_unpacklo_epi16(dr, dg), rg_hi = _mm_unpackhi_epi16(dr, dg);
      // Blue is paired with zero, so the same multiply-add yields its square alone, in the lane of
      // the same pixel.
      const __m128i b_lo = _mm_unpacklo_epi16(db, cero), b_hi = _mm_unpackhi_epi16(db, cero);
      const __m128i s_lo = _mm_add_epi32(_mm_madd_epi16(rg_lo, rg_lo), _mm_madd_epi16(b_lo, b_lo));
      const __m128i s_hi = _mm_add_epi32(_mm_madd_epi16(rg_hi, rg_hi), _mm_madd_epi16(b_hi, b_hi));
      // The low part holds the first four pixels of this half and the high part the next four, so
      // the output stays in pixel order. The stores accept an s of any alignment.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i + 8 * mitad), s_lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i + 8 * mitad + 4), s_hi);
    }
  }
  // p has already advanced with i, so the plain loop takes the remaining 0 to 15 pixels from where
  // the vectors stopped.
  sumas_cuadrados_rgb8_simple(p, n - i, fondo, s + i);
}

// The same on 256-bit registers: each half works on its own sixteen pixels
// exactly as above, and the halves are put back in pixel order on storing.
__attribute__((target("avx2"))) inline __m256i dos(__m128i m) noexcept { return _mm256_broadcastsi128_si256(m); }

// Sixteen bytes from q in the low half, sixteen from q + 48 in the high one.
__attribute__((target("avx2"))) inline __m256i cargar(const std::uint8_t* q) noexcept {
  // Pixel 16 begins at byte 48, so the two halves hold the same part of two consecutive groups of
  // sixteen. The cast leaves the high half undefined until the insert fills it.
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 48)), 1);
}

__attribute__((target("avx2"))) void sumas_avx2(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                               std::uint32_t* s) noexcept {
  // The 256-bit shuffle looks up bytes only within its own 128-bit half, so the SSSE3 masks serve
  // unchanged once repeated in both halves.
  const __m256i m_ra = dos(_mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i m_rb = dos(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1));
  const __m256i m_rc = dos(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13));
  const __m256i m_ga = dos(_mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i m_gb = dos(_mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1));
  const __m256i m_gc = dos(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14));
  const __m256i m_ba = dos(_mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i m_bb = dos(_mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1));
  const __m256i m_bc = dos(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15));
  const __m256i cero = _mm256_setzero_si256();
  const __m256i fr = _mm256_set1_epi16(fondo.r), fg = _mm256_set1_epi16(fondo.g), fb = _mm256_set1_epi16(fondo.b);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32, p += 96) {
    // The last of these loads ends at byte 32 + 48 + 16 = 96, exactly the thirty-two pixels the
    // loop condition guarantees.
    const __m256i a = cargar(p), b = cargar(p + 16), c = cargar(p + 32);
    const __m256i r = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, m_ra), _mm256_shuffle_epi8(b, m_rb)),
                                      _mm256_shuffle_epi8(c, m_rc));
    const __m256i g = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, m_ga), _mm256_shuffle_epi8(b, m_gb)),
                                      _mm256_shuffle_epi8(c, m_gc));
    const __m256i bl = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, m_ba), _mm256_shuffle_epi8(b, m_bb)),
                                       _mm256_shuffle_epi8(c, m_bc));
    __m256i cuartos[4];  // pixels 0-3|16-19, 4-7|20-23, 8-11|24-27, 12-15|28-31
    for (int mitad = 0; mitad < 2; ++mitad) {
      // Unpacking also stays within each half, so the first turn holds pixels 0-7 and 16-23, not
      // 0-15. That is why the results are gathered in cuartos instead of being stored at once.
      const __m256i r16 = mitad == 0 ? _mm256_unpacklo_epi8(r, cero) : _mm256_unpackhi_epi8(r, cero);
      const __m256i g16 = mitad == 0 ? _mm256_unpacklo_epi8(g, cero) : _mm256_unpackhi_epi8(g, cero);
      const __m256i b16 = mitad == 0 ? _mm256_unpacklo_epi8(bl, cero) : _mm256_unpackhi_epi8(bl, cero);
      const __m256i dr = _mm256_sub_epi16(r16, fr), dg = _mm256_sub_epi16(g16, fg), db = _mm256_sub_epi16(b16, fb);
      const __m256i rg_lo = _mm256_unpacklo_epi16(dr, dg), rg_hi = _mm256_unpackhi_epi16(dr, dg);
      const __m256i b_lo = _mm256_unpacklo_epi16(db, cero), b_hi = _mm256_unpackhi_epi16(db, cero);
      cuartos[2 * mitad] = _mm256_add_epi32(_mm256_madd_epi16(rg_lo, rg_lo), _mm256_madd_epi16(b_lo, b_lo));
      cuartos[2 * mitad + 1] = _mm256_add_epi32(_mm256_madd_epi16(rg_hi, rg_hi), _mm256_madd_epi16(b_hi, b_hi));
    }
    __m256i* salida = reinterpret_cast<__m256i*>(s + i);
    // 0x20 joins the low halves of its two operands, here pixels 0-3 and 4-7; the next line does
    // the same for 8-15.
    _mm256_storeu_si256(salida, _mm256_permute2x128_si256(cuartos[0], cuartos[1], 0x20));
    _mm256_storeu_si256(salida + 1, _mm256_permute2x128_si256(cuartos[2], cuartos[3], 0x20));
    // 0x31 joins the high halves, pixels 16-23 here and 24-31 on the next line.
    _mm256_storeu_si256(salida + 2, _mm256_permute2x128_si256(cuartos[0], cuartos[1], 0x31));
    _mm256_storeu_si256(salida + 3, _mm256_permute2x128_si256(cuartos[2], cuartos[3], 0x31));
  }
  // Up to 31 pixels may remain, and they go through the plain loop.
  sumas_cuadrados_rgb8_simple(p, n - i, fondo, s + i);
}

}  // namespace
#endif

// Runs just the path asked for, and returns true only if it filled s. On false nothing has been
// written, so the caller can try another path with the same arguments.
bool sumas_cuadrados_rgb8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                                    std::uint32_t* s) noexcept {
#if TM_X86
  // The check must come before the call: the function is compiled for AVX2 whatever the rest of
  // the build targets, and a processor without it would fault on its instructions.
  if (camino == CaminoVectorial::Avx2 && __builtin_cpu_supports("avx2")) {
    sumas_avx2(p, n, fondo, s);
    return true;
  }
  if (camino == CaminoVectorial::Ssse3 && __builtin_cpu_supports("ssse3")) {
    sumas_ssse3(p, n, fondo, s);
    return true;
  }
#else
  (void)camino, (void)p, (void)n, (void)fondo, (void)s;
#endif
  return false;
}

// Tries the paths from widest to narrowest and stops at the first that ran. The plain loop needs
// no processor support, so s is filled in every case.
void sumas_cuadrados_rgb8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept {
  if (sumas_cuadrados_rgb8_vectorial(CaminoVectorial::Avx2, p, n, fondo, s)) return;
  if (sumas_cuadrados_rgb8_vectorial(CaminoVectorial::Ssse3, p, n, fondo, s)) return;
  sumas_cuadrados_rgb8_simple(p, n, fondo, s);
}

}  // namespace tipomorfo::mascara
