// Byte histogram: the plain count and the AVX2 block count. Grey levels,
// palette indices and the distances of a picture to its background repeat
// the byte before them for most of their bytes (seven in eight or more on
// the pictures measured), so a block of 64 bytes is mostly one value, a few
// neighbouring values or a few runs, each counted with a few vector
// comparisons or one addition a run instead of 64 increments.
#include "core/rapido/histograma.hpp"

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::mascara {

namespace {

// Whether the 16 bytes from p are all equal.
inline bool dieciseis_iguales(const std::uint8_t* p) noexcept {
  std::uint64_t a, b;
  __builtin_memcpy(&a, p, 8);
  __builtin_memcpy(&b, p + 8, 8);
  const std::uint64_t primero = std::uint64_t{p[0]} * 0x0101010101010101u;
  return ((a ^ primero) | (b ^ primero)) == 0;
}

// Byte by byte into the parts, sixteen equal bytes with one addition.
inline void contar_partes(std::uint64_t (*partes)[256], std::size_t num_partes, const std::uint8_t* d,
                          std::size_t n) noexcept {
  std::size_t j = 0;
  for (; j + 16 <= n; j += 16) {
    if (dieciseis_iguales(d + j)) {
      partes[0][d[j]] += 16;
      continue;
    }
    for (std::size_t q = 0; q < 16; ++q) ++partes[q % num_partes][d[j + q]];
  }
  for (; j < n; ++j) ++partes[0][d[j]];
}

#if TM_X86
// The smallest of the 32 bytes of v, in every byte.
__attribute__((target("avx2"))) inline __m256i menor_byte(__m256i v) noexcept {
  __m128i m = _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 8));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 4));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 2));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 1));
  return _mm256_broadcastb_epi8(m);
}

// Byte i of the result is byte i − 1 of v, byte 0 a zero: the high half
// takes the low half's last byte.
__attribute__((target("avx2"))) inline __m256i un_byte_arriba(__m256i v) noexcept {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// Blocks of 64 bytes, by what they hold. The runs' starts are the bytes
// unlike the one before them (two comparisons with the block loaded one
// byte back), and:
// - a block of one run (a third of the blocks of a photo) is one addition;
// - a block of more than 24 runs (noise, a dithered picture) is counted
//   byte by byte;
// - a block within seven values takes six comparisons and counts;
// - any other is counted run by run: each run adds its length to its value.
//   The first eight runs are counted without a branch (once the starts run
//   out, the trailing zero count is 64 and each further step adds nothing),
//   the rest in a loop.
// Steps in a row add into parts of their own, so that runs of two
// alternating values do not wait on each other's sums.
__attribute__((target("avx2,popcnt"))) void contar_avx2(std::uint64_t (*partes)[256], std::size_t num_partes,
                                                       const std::uint8_t* d, std::size_t n) noexcept {
  constexpr int MAS_TRAMOS = 24;
  const __m256i seis = _mm256_set1_epi8(6);
  const __m256i ultimo = _mm256_set1_epi8(static_cast<char>(255 - 6));
  unsigned turno = 0;
  std::size_t j = 0;
  for (; j + 64 <= n; j += 64) {
    const std::uint8_t* b = d + j;
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    // The first block has no byte before it: its bytes moved up by one
    // instead (byte 0, a zero, is always a start all the same).
    const __m256i p0 = j == 0 ? un_byte_arriba(a0) : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b - 1));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 31));
    const std::uint64_t iguales =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a0, p0))) |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a1, p1)))} << 32;
    // Starts of the runs after the first (which starts at 0).
    std::uint64_t inicios = ~iguales & ~std::uint64_t{1};
    // A block of one value (a third of the blocks of a photo) is one
    // addition.
    if (inicios == 0) {
      partes[turno ^= 1][b[0]] += 64;
      continue;
    }
    if (__builtin_popcountll(inicios) >= MAS_TRAMOS) {
      contar_partes(partes, num_partes, b, 64);
      continue;
    }
    // All 64 in the seven values from the block's smallest (or from 249,
    // so that the seven stay below 256): six comparisons, the seventh
    // value's count being what is left of 64.
    const __m256i menor = _mm256_min_epu8(menor_byte(_mm256_min_epu8(a0, a1)), ultimo);
    const __m256i rel0 = _mm256_sub_epi8(a0, menor), rel1 = _mm256_sub_epi8(a1, menor);
    const __m256i fuera = _mm256_subs_epu8(_mm256_max_epu8(rel0, rel1), seis);
    if (_mm256_testz_si256(fuera, fuera)) {
      const unsigned desde = static_cast<std::uint8_t>(_mm256_cvtsi256_si32(menor));
      std::uint64_t resto = 64;
      for (int k = 0; k < 6; ++k) {
        const __m256i valor = _mm256_set1_epi8(static_cast<char>(k));
        const std::uint64_t bits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(rel0, valor))) |
            std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(rel1, valor)))} << 32;
        const auto cuenta = static_cast<std::uint64_t>(__builtin_popcountll(bits));
        partes[2 + (k & 1)][desde + k] += cuenta;
        resto -= cuenta;
      }
      partes[4][desde + 6] += resto;
      continue;
    }
    std::uint64_t desde = 0;
    std::uint8_t valor = b[0];
    auto tramo = [&](std::uint64_t* h) {
      const std::uint64_t hasta = inicios != 0 ? static_cast<std::uint64_t>(__builtin_ctzll(inicios)) : 64;
      inicios &= inicios - 1;
      h[valor] += hasta - desde;
      desde = hasta;
      valor = b[hasta & 63];
    };
    tramo(partes[0]), tramo(partes[1]), tramo(partes[2]), tramo(partes[3]);
    tramo(partes[4]), tramo(partes[5]), tramo(partes[6]), tramo(partes[7]);
    while (inicios != 0) tramo(partes[0]);
    partes[1][valor] += 64 - desde;
  }
  contar_partes(partes, num_partes, d + j, n - j);
}
#endif

}  // namespace

void HistogramaBytes::contar_simple(const std::uint8_t* d, std::size_t n) noexcept {
  contar_partes(partes_, PARTES, d, n);
}

bool HistogramaBytes::contar_vectorial(CaminoVectorial camino, const std::uint8_t* d, std::size_t n) noexcept {
#if TM_X86
  static_assert(PARTES >= 8, "the count by runs adds into eight parts");
  if (camino == CaminoVectorial::Avx2 && rapido::disponible(camino)) {
    contar_avx2(partes_, PARTES, d, n);
    return true;
  }
#else
  (void)d, (void)n;
#endif
  (void)camino;
  return false;
}

void HistogramaBytes::contar(const std::uint8_t* d, std::size_t n) noexcept {
  if (!contar_vectorial(rapido::elegido(), d, n)) contar_simple(d, n);
}

void HistogramaBytes::total(std::uint64_t (&histograma)[256]) const noexcept {
  for (int v = 0; v < 256; ++v) {
    histograma[v] = 0;
    for (std::size_t q = 0; q < PARTES; ++q) histograma[v] += partes_[q][v];
  }
}

}  // namespace tipomorfo::mascara
