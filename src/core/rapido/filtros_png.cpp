// The PNG row filters undone: the plain twin, byte by byte, a fast scalar
// path and the vector paths.
//
// Sub, Average and Paeth carry a chain along the row: each pixel needs the
// unfiltered pixel on its left. The fast scalar path keeps that pixel's
// bytes in registers, one loop a pixel width, so each of its bytes is an
// independent chain that never waits for a store to be read back. Up has no
// chain and adds eight bytes in a 64-bit word without carries between them.
// It reads and writes bytes only, so byte order does not matter.
//
// The vector paths hold one whole pixel in a register:
// - Sub forms the running sum at the pixel distance inside sixteen loaded
//   bytes (shifted additions, a log-step prefix), then adds the last pixel
//   of the previous step, spread by one shuffle: two operations of chain a
//   step of up to sixteen bytes.
// - Average keeps the complements of the pixel's bytes: with na = 255 − a,
//   floor((a + b) / 2) = 255 − ceil((na + nb) / 2), the byte average
//   instruction's rounding, and the next complement is that average minus
//   the filtered byte, so the chain is two operations a pixel.
// - Paeth works on 16-bit lanes. The distances that need only the row above
//   (|b − c|, and b − 2c for |a + b − 2c|) and the three candidates plus the
//   filtered byte are formed off the chain; the chain is |a − c| and
//   |a + (b − 2c)|, their comparison and minimum, and two selections, which
//   the AVX2 path makes with a blend instruction and the SSSE3 path with
//   logic operations (the selection is written once, as a vector
//   conditional, and the compiler picks the instructions for each path).
// - Up adds sixteen bytes (SSSE3 path) or 32 (AVX2 path) at a time.
// A vector loop stores a few bytes past the pixel it finishes, rewritten by
// the next step; it stops while those bytes still lie in the row, and the
// plain loop finishes the row, reading the bytes on its left back from the
// destination.
#include "core/rapido/filtros_png.hpp"

#include <cstring>

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::rapido {

namespace {

constexpr std::uint8_t NINGUNO = 0, RESTA = 1, ARRIBA = 2, MEDIA = 3, PAETH = 4;

// The Paeth predictor by its definition.
inline unsigned paeth(int a, int b, int c) noexcept {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<unsigned>(a);
  if (pb <= pc) return static_cast<unsigned>(b);
  return static_cast<unsigned>(c);
}

// Bytes [i, n) of the row by the definitions, bytes [0, i) being written
// already: the plain twin (from 0) and the tail of the fast loops.
void desfiltrar_desde(std::uint8_t tipo, const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                      unsigned bpp, std::uint8_t* d, std::size_t i) noexcept {
  for (; i < n; ++i) {
    const int a = i >= bpp ? d[i - bpp] : 0;
    const int b = arriba ? arriba[i] : 0;
    const int c = arriba && i >= bpp ? arriba[i - bpp] : 0;
    unsigned prediccion = 0;
    switch (tipo) {
      case RESTA:
        prediccion = static_cast<unsigned>(a);
        break;
      case ARRIBA:
        prediccion = static_cast<unsigned>(b);
        break;
      case MEDIA:
        prediccion = static_cast<unsigned>(a + b) / 2;
        break;
      case PAETH:
        prediccion = paeth(a, b, c);
        break;
      default:
        break;
    }
    d[i] = static_cast<std::uint8_t>(f[i] + prediccion);
  }
}

// ---- The fast scalar path ----

// Eight byte sums modulo 256 in one word: the low seven bits of each byte
// added (no carry leaves a byte), the top bits put back by exclusive or.
inline std::uint64_t sumar_bytes(std::uint64_t x, std::uint64_t y) noexcept {
  constexpr std::uint64_t ALTOS = 0x8080808080808080u;
  return ((x & ~ALTOS) + (y & ~ALTOS)) ^ ((x ^ y) & ALTOS);
}

// Each returns how far it went; the plain loop does the rest.
std::size_t arriba_escalar(const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                           std::uint8_t* d) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, b;
    std::memcpy(&x, f + i, 8);
    std::memcpy(&b, arriba + i, 8);
    x = sumar_bytes(x, b);
    std::memcpy(d + i, &x, 8);
  }
  return i;
}

template <unsigned B>
std::size_t resta_escalar(const std::uint8_t* f, std::size_t n, std::uint8_t* d) noexcept {
  std::uint8_t a[B] = {};
  std::size_t i = 0;
  for (; i + B <= n; i += B) {
#pragma GCC unroll 8
    for (unsigned k = 0; k < B; ++k) d[i + k] = a[k] = static_cast<std::uint8_t>(f[i + k] + a[k]);
  }
  return i;
}

template <unsigned B, bool CON_ARRIBA>
std::size_t media_escalar(const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                          std::uint8_t* d) noexcept {
  unsigned a[B] = {};
  std::size_t i = 0;
  for (; i + B <= n; i += B) {
#pragma GCC unroll 8
    for (unsigned k = 0; k < B; ++k) {
      const unsigned b = CON_ARRIBA ? arriba[i + k] : 0u;
      a[k] = (f[i + k] + ((a[k] + b) >> 1)) & 0xFFu;
      d[i + k] = static_cast<std::uint8_t>(a[k]);
    }
  }
  return i;
}

// The predictor without branches: |p − a| = |b − c|, |p − b| = |a − c|,
// |p − c| = |a + b − 2c|, and the choice as two selections.
inline int paeth_sin_saltos(int a, int b, int c) noexcept {
  const int da = b - c, db = a - c, dc = da + db;
  const int pa = da < 0 ? -da : da, pb = db < 0 ? -db : db, pc = dc < 0 ? -dc : dc;
  const int bc = pb <= pc ? b : c;
  const int menor = pb <= pc ? pb : pc;
  return pa <= menor ? a : bc;
}

template <unsigned B>
std::size_t paeth_escalar(const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                          std::uint8_t* d) noexcept {
  int a[B] = {}, c[B] = {};
  std::size_t i = 0;
  for (; i + B <= n; i += B) {
#pragma GCC unroll 8
    for (unsigned k = 0; k < B; ++k) {
      const int b = arriba[i + k];
      a[k] = (f[i + k] + paeth_sin_saltos(a[k], b, c[k])) & 0xFF;
      c[k] = b;
      d[i + k] = static_cast<std::uint8_t>(a[k]);
    }
  }
  return i;
}

// One of the templates above for each pixel width.
template <template <unsigned> class Nucleo, typename... Args>
std::size_t por_ancho(unsigned bpp, Args... args) noexcept {
  switch (bpp) {
    case 1: return Nucleo<1>::hacer(args...);
    case 2: return Nucleo<2>::hacer(args...);
    case 3: return Nucleo<3>::hacer(args...);
    case 4: return Nucleo<4>::hacer(args...);
    case 5: return Nucleo<5>::hacer(args...);
    case 6: return Nucleo<6>::hacer(args...);
    case 7: return Nucleo<7>::hacer(args...);
    default: return Nucleo<8>::hacer(args...);
  }
}

template <unsigned B>
struct RestaEscalar {
  static std::size_t hacer(const std::uint8_t* f, std::size_t n, std::uint8_t* d) noexcept {
    return resta_escalar<B>(f, n, d);
  }
};
template <unsigned B>
struct MediaEscalar {
  static std::size_t hacer(const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                           std::uint8_t* d) noexcept {
    return arriba ? media_escalar<B, true>(f, arriba, n, d) : media_escalar<B, false>(f, arriba, n, d);
  }
};
template <unsigned B>
struct PaethEscalar {
  static std::size_t hacer(const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                           std::uint8_t* d) noexcept {
    return paeth_escalar<B>(f, arriba, n, d);
  }
};

#if TM_X86
// ---- The vector paths ----

// A pixel's bytes loaded and stored W (4 or 8) bytes at a time, its width
// B at most W: the bytes past it belong to the next pixel, whose step
// rewrites them.
template <unsigned W>
__attribute__((always_inline)) inline __m128i cargar(const std::uint8_t* p) noexcept {
  if constexpr (W == 4) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  } else {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }
}
template <unsigned W>
__attribute__((always_inline)) inline void guardar(std::uint8_t* p, __m128i v) noexcept {
  if constexpr (W == 4) {
    const std::int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(p, &w, 4);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  }
}
template <unsigned B>
constexpr unsigned CARGA = B <= 4 ? 4 : 8;

template <unsigned B>
__attribute__((target("ssse3"), always_inline)) inline std::size_t resta_ssse3(const std::uint8_t* f,
                                                                                std::size_t n,
                                                                                std::uint8_t* d) noexcept {
  // Whole pixels a step; byte j of the carry is byte PASO − B + j % B of
  // the previous step's result, its last pixel.
  constexpr unsigned PASO = 16 / B * B;
  alignas(16) std::int8_t reparto_bytes[16];
  for (unsigned j = 0; j < 16; ++j) reparto_bytes[j] = static_cast<std::int8_t>(PASO - B + j % B);
  const __m128i reparto = _mm_load_si128(reinterpret_cast<const __m128i*>(reparto_bytes));
  __m128i previo = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += PASO) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
    v = _mm_add_epi8(v, _mm_slli_si128(v, B));
    if constexpr (2 * B < PASO) v = _mm_add_epi8(v, _mm_slli_si128(v, 2 * B));
    if constexpr (4 * B < PASO) v = _mm_add_epi8(v, _mm_slli_si128(v, 4 * B));
    if constexpr (8 * B < PASO) v = _mm_add_epi8(v, _mm_slli_si128(v, 8 * B));
    previo = _mm_add_epi8(v, _mm_shuffle_epi8(previo, reparto));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), previo);
  }
  return i;
}

template <unsigned B, bool CON_ARRIBA>
__attribute__((target("ssse3"), always_inline)) inline std::size_t media_ssse3(const std::uint8_t* f,
                                                                                const std::uint8_t* arriba,
                                                                                std::size_t n,
                                                                                std::uint8_t* d) noexcept {
  constexpr unsigned W = CARGA<B>;
  const __m128i unos = _mm_set1_epi8(-1);
  __m128i na = unos;  // 255 − a; a is 0 left of the row
  std::size_t i = 0;
  for (; i + W <= n; i += B) {
    const __m128i x = cargar<W>(f + i);
    const __m128i nb = CON_ARRIBA ? _mm_xor_si128(cargar<W>(arriba + i), unos) : unos;
    na = _mm_sub_epi8(_mm_avg_epu8(na, nb), x);
    guardar<W>(d + i, _mm_xor_si128(na, unos));
  }
  return i;
}

using Palabras = std::int16_t __attribute__((vector_size(16)));

// x in the lanes where p > q, y elsewhere (16-bit lanes).
__attribute__((target("ssse3"), always_inline)) inline __m128i si_mayor(__m128i p, __m128i q, __m128i x,
                                                                       __m128i y) noexcept {
  return reinterpret_cast<__m128i>(reinterpret_cast<Palabras>(p) > reinterpret_cast<Palabras>(q)
                                       ? reinterpret_cast<Palabras>(x)
                                       : reinterpret_cast<Palabras>(y));
}

template <unsigned B>
__attribute__((target("ssse3"), always_inline)) inline std::size_t paeth_vectorial(const std::uint8_t* f,
                                                                                    const std::uint8_t* arriba,
                                                                                    std::size_t n,
                                                                                    std::uint8_t* d) noexcept {
  constexpr unsigned W = CARGA<B>;
  const __m128i cero = _mm_setzero_si128();
  __m128i a = cero, c = cero;  // 16-bit lanes, 0 left of the row
  std::size_t i = 0;
  for (; i + W <= n; i += B) {
    const __m128i x = _mm_unpacklo_epi8(cargar<W>(f + i), cero);
    const __m128i b = _mm_unpacklo_epi8(cargar<W>(arriba + i), cero);
    // Off the chain. Byte additions on 16-bit lanes whose high bytes are
    // zero leave them zero: each candidate plus the filtered byte, modulo 256.
    const __m128i pa = _mm_abs_epi16(_mm_sub_epi16(b, c));
    const __m128i q = _mm_sub_epi16(b, _mm_add_epi16(c, c));
    const __m128i bx = _mm_add_epi8(b, x), cx = _mm_add_epi8(c, x);
    // The chain.
    const __m128i pb = _mm_abs_epi16(_mm_sub_epi16(a, c));
    // A saturating addition (never saturated here) is kept as written: the
    // compiler would turn a plain one into (a + b) − 2c, a step longer.
    const __m128i pc = _mm_abs_epi16(_mm_adds_epi16(a, q));
    const __m128i ax = _mm_add_epi8(a, x);
    const __m128i b_o_c = si_mayor(pb, pc, cx, bx);
    a = si_mayor(pa, _mm_min_epi16(pb, pc), b_o_c, ax);
    guardar<W>(d + i, _mm_packus_epi16(a, a));
    c = b;
  }
  return i;
}

template <unsigned B>
struct RestaSsse3 {
  __attribute__((target("ssse3"))) static std::size_t hacer(const std::uint8_t* f, std::size_t n,
                                                            std::uint8_t* d) noexcept {
    return resta_ssse3<B>(f, n, d);
  }
};
template <unsigned B>
struct MediaSsse3 {
  __attribute__((target("ssse3"))) static std::size_t hacer(const std::uint8_t* f, const std::uint8_t* arriba,
                                                            std::size_t n, std::uint8_t* d) noexcept {
    return arriba ? media_ssse3<B, true>(f, arriba, n, d) : media_ssse3<B, false>(f, arriba, n, d);
  }
};
template <unsigned B>
struct PaethSsse3 {
  __attribute__((target("ssse3"))) static std::size_t hacer(const std::uint8_t* f, const std::uint8_t* arriba,
                                                            std::size_t n, std::uint8_t* d) noexcept {
    return paeth_vectorial<B>(f, arriba, n, d);
  }
};
template <unsigned B>
struct PaethAvx2 {
  __attribute__((target("avx2"))) static std::size_t hacer(const std::uint8_t* f, const std::uint8_t* arriba,
                                                           std::size_t n, std::uint8_t* d) noexcept {
    return paeth_vectorial<B>(f, arriba, n, d);
  }
};

__attribute__((target("ssse3"))) std::size_t arriba_ssse3(const std::uint8_t* f, const std::uint8_t* arriba,
                                                          std::size_t n, std::uint8_t* d) noexcept {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(arriba + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(x, b));
  }
  return i;
}

__attribute__((target("avx2"))) std::size_t arriba_avx2(const std::uint8_t* f, const std::uint8_t* arriba,
                                                        std::size_t n, std::uint8_t* d) noexcept {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(arriba + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi8(x, b));
  }
  // The upper halves are cleared before the return to code built for SSE.
  _mm256_zeroupper();
  return i;
}
#endif

// The fast loops for `camino`; how far they went.
std::size_t desfiltrar_rapido(Camino camino, std::uint8_t tipo, const std::uint8_t* f, const std::uint8_t* arriba,
                              std::size_t n, unsigned bpp, std::uint8_t* d) noexcept {
#if TM_X86
  if (camino != Camino::Simple) {
    switch (tipo) {
      case RESTA:
        return por_ancho<RestaSsse3>(bpp, f, n, d);
      case ARRIBA:
        return camino == Camino::Avx2 ? arriba_avx2(f, arriba, n, d) : arriba_ssse3(f, arriba, n, d);
      case MEDIA:
        return por_ancho<MediaSsse3>(bpp, f, arriba, n, d);
      default:
        return camino == Camino::Avx2 ? por_ancho<PaethAvx2>(bpp, f, arriba, n, d)
                                      : por_ancho<PaethSsse3>(bpp, f, arriba, n, d);
    }
  }
#else
  (void)camino;
#endif
  switch (tipo) {
    case RESTA:
      return por_ancho<RestaEscalar>(bpp, f, n, d);
    case ARRIBA:
      return arriba_escalar(f, arriba, n, d);
    case MEDIA:
      return por_ancho<MediaEscalar>(bpp, f, arriba, n, d);
    default:
      return por_ancho<PaethEscalar>(bpp, f, arriba, n, d);
  }
}

bool valido(std::uint8_t tipo, unsigned bpp) noexcept { return tipo <= PAETH && bpp >= 1 && bpp <= 8; }

}  // namespace

bool desfiltrar_fila_simple(std::uint8_t tipo, const std::uint8_t* filtrada, const std::uint8_t* arriba,
                            std::size_t n, unsigned bpp, std::uint8_t* destino) noexcept {
  if (!valido(tipo, bpp)) return false;
  desfiltrar_desde(tipo, filtrada, arriba, n, bpp, destino, 0);
  return true;
}

bool desfiltrar_fila(std::uint8_t tipo, const std::uint8_t* filtrada, const std::uint8_t* arriba, std::size_t n,
                     unsigned bpp, std::uint8_t* destino) noexcept {
  if (!valido(tipo, bpp)) return false;
  if (n == 0) return true;
  // With no row above, Up copies and Paeth is Sub (b = c = 0 makes a the
  // nearest, at distance 0).
  if (arriba == nullptr && tipo == ARRIBA) tipo = NINGUNO;
  if (arriba == nullptr && tipo == PAETH) tipo = RESTA;
  if (tipo == NINGUNO) {
    std::memcpy(destino, filtrada, n);
    return true;
  }
  const std::size_t hecho = desfiltrar_rapido(elegido(), tipo, filtrada, arriba, n, bpp, destino);
  desfiltrar_desde(tipo, filtrada, arriba, n, bpp, destino, hecho);
  return true;
}

}  // namespace tipomorfo::rapido
