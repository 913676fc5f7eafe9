// Adler-32 and CRC-32: the plain twins, byte by byte, and the fast paths.
//
// Adler-32 defers its modulo: from sums below 65521, 5552 bytes are the
// most whose sums still fit in 32 bits (255 n (n + 1) / 2 + (n + 1) × 65520
// < 2³²), so each block of at most that many bytes is summed without it and
// reduced once. Over a step of T bytes x₀ … x_{T−1}, a grows by their sum
// and b by T × a + Σ (T − j) x_j; the vector paths form the sums with
// _mm_sad_epu8 and the weighted sums with _mm_maddubs_epi16 (bytes times
// weights T … 1, in 16-bit lanes that cannot overflow) and keep the sum of
// the a's before each step, multiplied by T once a block. The SSSE3 path
// takes 32 bytes a step, the AVX2 path 64, the AVX-512 path 64 in one
// register (a block's last bytes as one masked step); the plain path the
// same steps of eight bytes in a scalar loop.
//
// CRC-32 runs over the compressed bytes only: on the AVX2 path (whose
// processors all multiply without carry) by folding with carry-less
// multiplications, 64 bytes a step; elsewhere, and for the last bytes,
// slicing by eight, eight constexpr tables of 256 entries, one lookup a
// byte of an eight-byte step and the register reduced by eight bytes at
// once; the plain twin shifts one bit at a time.
#include "core/rapido/sumas_de_control.hpp"

#include <array>

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::rapido {

namespace {

constexpr std::uint32_t BASE = 65521;
constexpr std::size_t NMAX = 5552;
constexpr std::uint32_t POLINOMIO = 0xEDB88320u;

// ---- Adler-32 ----

// n (≤ NMAX) bytes into unreduced sums, eight bytes a step by the step
// formula, then byte by byte.
inline void adler_bloque_escalar(std::uint32_t& a, std::uint32_t& b, const std::uint8_t* p,
                                 std::size_t n) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint32_t x0 = p[i], x1 = p[i + 1], x2 = p[i + 2], x3 = p[i + 3];
    const std::uint32_t x4 = p[i + 4], x5 = p[i + 5], x6 = p[i + 6], x7 = p[i + 7];
    b += 8 * a + 8 * x0 + 7 * x1 + 6 * x2 + 5 * x3 + 4 * x4 + 3 * x5 + 2 * x6 + x7;
    a += ((x0 + x1) + (x2 + x3)) + ((x4 + x5) + (x6 + x7));
  }
  for (; i < n; ++i) {
    a += p[i];
    b += a;
  }
}

std::uint32_t adler32_escalar(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept {
  std::uint32_t a = previo & 0xFFFFu, b = previo >> 16;
  while (n > 0) {
    const std::size_t k = n < NMAX ? n : NMAX;
    adler_bloque_escalar(a, b, p, k);
    a %= BASE;
    b %= BASE;
    p += k;
    n -= k;
  }
  return b << 16 | a;
}

#if TM_X86
__attribute__((target("ssse3"))) inline std::uint32_t suma_carriles(__m128i v) noexcept {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

// Weights T − j of byte j of a step of T bytes, from the first.
template <std::size_t T>
constexpr std::array<std::int8_t, T> pesos() {
  std::array<std::int8_t, T> w{};
  for (std::size_t j = 0; j < T; ++j) w[j] = static_cast<std::int8_t>(T - j);
  return w;
}
constexpr std::array<std::int8_t, 32> PESOS_32 = pesos<32>();
constexpr std::array<std::int8_t, 64> PESOS_64 = pesos<64>();

__attribute__((target("ssse3"))) std::uint32_t adler32_ssse3(std::uint32_t previo, const std::uint8_t* p,
                                                             std::size_t n) noexcept {
  constexpr std::size_t T = 32;
  const __m128i pesos_0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PESOS_32.data()));
  const __m128i pesos_1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PESOS_32.data() + 16));
  const __m128i unos = _mm_set1_epi16(1), cero = _mm_setzero_si128();
  std::uint32_t a = previo & 0xFFFFu, b = previo >> 16;
  while (n > 0) {
    std::size_t k = n < NMAX ? n : NMAX;
    n -= k;
    const std::size_t pasos = k / T;
    if (pasos > 0) {
      __m128i s1 = cero, s1_antes = cero, s2 = cero;
      for (std::size_t s = 0; s < pasos; ++s, p += T) {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        s1_antes = _mm_add_epi32(s1_antes, s1);
        s1 = _mm_add_epi32(s1, _mm_add_epi32(_mm_sad_epu8(x0, cero), _mm_sad_epu8(x1, cero)));
        // Each 16-bit lane at most 255 × (32 + 31 + 16 + 15) = 23,970.
        const __m128i w = _mm_add_epi16(_mm_maddubs_epi16(x0, pesos_0), _mm_maddubs_epi16(x1, pesos_1));
        s2 = _mm_add_epi32(s2, _mm_madd_epi16(w, unos));
      }
      b += a * static_cast<std::uint32_t>(pasos * T) + suma_carriles(s1_antes) * T + suma_carriles(s2);
      a += suma_carriles(s1);
      k -= pasos * T;
    }
    adler_bloque_escalar(a, b, p, k);
    p += k;
    a %= BASE;
    b %= BASE;
  }
  return b << 16 | a;
}

__attribute__((target("avx2"))) inline std::uint32_t suma(__m256i v) noexcept {
  return suma_carriles(_mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

__attribute__((target("avx2"))) std::uint32_t adler32_avx2(std::uint32_t previo, const std::uint8_t* p,
                                                           std::size_t n) noexcept {
  constexpr std::size_t T = 64;
  const __m256i pesos_0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(PESOS_64.data()));
  const __m256i pesos_1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(PESOS_64.data() + 32));
  const __m256i unos = _mm256_set1_epi16(1), cero = _mm256_setzero_si256();
  std::uint32_t a = previo & 0xFFFFu, b = previo >> 16;
  while (n > 0) {
    std::size_t k = n < NMAX ? n : NMAX;
    n -= k;
    const std::size_t pasos = k / T;
    if (pasos > 0) {
      __m256i s1 = cero, s1_antes = cero, s2 = cero;
      for (std::size_t s = 0; s < pasos; ++s, p += T) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        s1_antes = _mm256_add_epi32(s1_antes, s1);
        s1 = _mm256_add_epi32(s1, _mm256_add_epi32(_mm256_sad_epu8(x0, cero), _mm256_sad_epu8(x1, cero)));
        // Each 16-bit lane at most 255 × (64 + 63) = 32,385: the two
        // halves' products are widened before they are added.
        const __m256i w0 = _mm256_madd_epi16(_mm256_maddubs_epi16(x0, pesos_0), unos);
        const __m256i w1 = _mm256_madd_epi16(_mm256_maddubs_epi16(x1, pesos_1), unos);
        s2 = _mm256_add_epi32(s2, _mm256_add_epi32(w0, w1));
      }
      b += a * static_cast<std::uint32_t>(pasos * T) + suma(s1_antes) * T + suma(s2);
      a += suma(s1);
      k -= pasos * T;
    }
    adler_bloque_escalar(a, b, p, k);
    p += k;
    a %= BASE;
    b %= BASE;
  }
  // The upper halves are cleared before the return to code built for SSE.
  _mm256_zeroupper();
  return b << 16 | a;
}

// The AVX-512 path: 64 bytes a step in one register, and a block's last
// r < 64 bytes as one more step read with a masked load (the bytes past
// them read as zeros). Such a step's weighted sum takes weights 64 − j
// where r − j are due: its bytes' sum S times 64 − r comes off, b growing
// by r × a + W − (64 − r) × S, which stays exact in 32 bits since the
// true growth is what the plain steps give.
// The sum of the sixteen 32-bit lanes of v. (Masked by all ones: GCC's
// unmasked forms warn of an undefined source.)
__attribute__((target("avx512f,avx512bw"))) inline std::uint32_t suma(__m512i v) noexcept {
  const __m512i mitades = _mm512_add_epi32(v, _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0x4E));
  return suma(_mm512_maskz_extracti64x4_epi64(0xF, mitades, 0));
}

__attribute__((target("avx512f,avx512bw"))) std::uint32_t adler32_avx512(std::uint32_t previo,
                                                                        const std::uint8_t* p,
                                                                        std::size_t n) noexcept {
  constexpr std::size_t T = 64;
  const __m512i pesos = _mm512_loadu_si512(PESOS_64.data());
  const __m512i unos = _mm512_set1_epi16(1), cero = _mm512_setzero_si512();
  std::uint32_t a = previo & 0xFFFFu, b = previo >> 16;
  while (n > 0) {
    const std::size_t k = n < NMAX ? n : NMAX;
    n -= k;
    const std::size_t pasos = k / T, resto = k % T;
    __m512i s1 = cero, s1_antes = cero, s2 = cero;
    for (std::size_t s = 0; s < pasos; ++s, p += T) {
      const __m512i x = _mm512_loadu_si512(p);
      s1_antes = _mm512_add_epi32(s1_antes, s1);
      s1 = _mm512_add_epi32(s1, _mm512_sad_epu8(x, cero));
      // Each 16-bit lane at most 255 × (64 + 63) = 32,385.
      s2 = _mm512_add_epi32(s2, _mm512_madd_epi16(_mm512_maddubs_epi16(x, pesos), unos));
    }
    b += a * static_cast<std::uint32_t>(pasos * T) + suma(s1_antes) * T + suma(s2);
    a += suma(s1);
    if (resto > 0) {
      const __m512i x = _mm512_maskz_loadu_epi8((std::uint64_t{1} << resto) - 1, p);
      const std::uint32_t simple = suma(_mm512_sad_epu8(x, cero));
      const std::uint32_t pesada = suma(_mm512_madd_epi16(_mm512_maddubs_epi16(x, pesos), unos));
      b += a * static_cast<std::uint32_t>(resto) + pesada - static_cast<std::uint32_t>(T - resto) * simple;
      a += simple;
      p += resto;
    }
    a %= BASE;
    b %= BASE;
  }
  _mm256_zeroupper();
  return b << 16 | a;
}
#endif

// ---- CRC-32 ----

// TABLAS[0][v]: the register after one byte v from zero; TABLAS[k][v]: the
// same followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> hacer_tablas() {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    std::uint32_t c = v;
    for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (POLINOMIO & (0u - (c & 1u)));
    t[0][v] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::uint32_t v = 0; v < 256; ++v) t[k][v] = (t[k - 1][v] >> 8) ^ t[0][t[k - 1][v] & 0xFFu];
  }
  return t;
}
constexpr std::array<std::array<std::uint32_t, 256>, 8> TABLAS = hacer_tablas();

}  // namespace

std::uint32_t adler32_simple(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept {
  std::uint32_t a = previo & 0xFFFFu, b = previo >> 16;
  for (std::size_t i = 0; i < n; ++i) {
    a = (a + p[i]) % BASE;
    b = (b + a) % BASE;
  }
  return b << 16 | a;
}

std::uint32_t adler32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept {
#if TM_X86
  switch (elegido_con_avx512()) {
    case Camino::Avx512:
      return adler32_avx512(previo, p, n);
    case Camino::Avx2:
      return adler32_avx2(previo, p, n);
    case Camino::Ssse3:
      return adler32_ssse3(previo, p, n);
    case Camino::Simple:
      break;
  }
#endif
  return adler32_escalar(previo, p, n);
}

std::uint32_t crc32_simple(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept {
  std::uint32_t c = ~previo;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (POLINOMIO & (0u - (c & 1u)));
  }
  return ~c;
}

#if TM_X86
namespace {

// CRC-32 by carry-less multiplication: the register, spread over four
// 128-bit lanes of 16 bytes each, is folded forward 64 bytes a step (each
// lane's two halves multiplied by x^(512±32) mod P and added to the next 64
// bytes), the lanes then folded into one and that one reduced to 32 bits
// (a fold to 64 bits and a Barrett reduction), all in the reflected
// bit order of the table loop. The constants are powers of x modulo the
// polynomial (bit-reflected, shifted by one): x^(4·128+32), x^(4·128−32),
// x^(128+32), x^(128−32), x^64, and P with its Barrett quotient
// ⌊x^64 / P⌋. Takes a multiple of 16 bytes, at least 64; returns the
// register after them.
__attribute__((target("sse2,pclmul"))) std::uint32_t crc32_plegado(std::uint32_t c, const std::uint8_t* p,
                                                                   std::size_t n) noexcept {
  const auto cargar = [](const std::uint8_t* q) __attribute__((target("sse2"))) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  };
  // (a ⊗ k.lo) ⊕ (a.hi ⊗ k.hi) ⊕ b: one lane folded 128·m bits onto b.
  const auto plegar = [](__m128i a, __m128i k, __m128i b) __attribute__((target("sse2,pclmul"))) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), b);
  };
  __m128i x1 = _mm_xor_si128(cargar(p), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x2 = cargar(p + 16), x3 = cargar(p + 32), x4 = cargar(p + 48);
  p += 64;
  n -= 64;
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  for (; n >= 64; n -= 64, p += 64) {
    x1 = plegar(x1, k1k2, cargar(p));
    x2 = plegar(x2, k1k2, cargar(p + 16));
    x3 = plegar(x3, k1k2, cargar(p + 32));
    x4 = plegar(x4, k1k2, cargar(p + 48));
  }
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  x1 = plegar(x1, k3k4, x2);
  x1 = plegar(x1, k3k4, x3);
  x1 = plegar(x1, k3k4, x4);
  for (; n >= 16; n -= 16, p += 16) x1 = plegar(x1, k3k4, cargar(p));
  // 128 bits to 64, then 64 to 32.
  const __m128i bajos32 = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, bajos32), k5, 0x00));
  const __m128i polinomio = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, bajos32), polinomio, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, bajos32), polinomio, 0x00);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(_mm_xor_si128(x1, t), 4)));
}

}  // namespace
#endif

std::uint32_t crc32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept {
  std::uint32_t c = ~previo;
#if TM_X86
  // The multiplications pay from a few steps on (a PNG's chunks run to
  // kilobytes); the rest of the bytes take the table loop.
  if (n >= 256 && elegido() >= Camino::Avx2) {
    const std::size_t m = n & ~std::size_t{15};
    c = crc32_plegado(c, p, m);
    p += m;
    n -= m;
  }
#endif
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint8_t* q = p + i;
    c = TABLAS[7][(c ^ q[0]) & 0xFFu] ^ TABLAS[6][((c >> 8) ^ q[1]) & 0xFFu] ^
        TABLAS[5][((c >> 16) ^ q[2]) & 0xFFu] ^ TABLAS[4][(c >> 24) ^ q[3]] ^ TABLAS[3][q[4]] ^
        TABLAS[2][q[5]] ^ TABLAS[1][q[6]] ^ TABLAS[0][q[7]];
  }
  for (; i < n; ++i) c = (c >> 8) ^ TABLAS[0][(c ^ p[i]) & 0xFFu];
  return ~c;
}

}  // namespace tipomorfo::rapido
