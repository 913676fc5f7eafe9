// Byte histogram: the plain count and the AVX2 block count. A block of 64
// or 32 bytes whose values all lie in [b − 3, b + 3], b its first byte, is
// counted with seven comparisons and seven additions instead of 64 or 32
// increments; any other block is counted byte by byte. Values are taken
// modulo 256, so a window that wraps past 0 or 255 counts the right bins.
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
// One block of 32 bytes at d: counted with seven comparisons when all its
// bytes lie in the window of its first byte (returns false, counting
// nothing, otherwise).
__attribute__((target("avx2,popcnt"))) inline bool contar_32_avx2(std::uint64_t* h, const std::uint8_t* d) noexcept {
  const __m256i seis = _mm256_set1_epi8(6);
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  const std::uint8_t desde = static_cast<std::uint8_t>(d[0] - 3);
  // v − (b − 3), modulo 256: 0..6 inside the window.
  const __m256i rel = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(desde)));
  const __m256i dentro = _mm256_cmpeq_epi8(_mm256_max_epu8(rel, seis), seis);
  if (static_cast<std::uint32_t>(_mm256_movemask_epi8(dentro)) != 0xFFFFFFFFu) return false;
  for (int k = 0; k < 7; ++k) {
    const __m256i igual = _mm256_cmpeq_epi8(rel, _mm256_set1_epi8(static_cast<char>(k)));
    h[static_cast<std::uint8_t>(desde + k)] +=
        static_cast<std::uint64_t>(__builtin_popcount(static_cast<std::uint32_t>(_mm256_movemask_epi8(igual))));
  }
  return true;
}

// Blocks of 64 bytes in the window of their first byte take seven
// comparisons of both halves and one 64-bit count per value; a block that
// is not tries each half as a block of 32 of its own, and a half that is
// not either is counted byte by byte.
__attribute__((target("avx2,popcnt"))) void contar_avx2(std::uint64_t (*partes)[256], std::size_t num_partes,
                                                       const std::uint8_t* d, std::size_t n) noexcept {
  const __m256i seis = _mm256_set1_epi8(6);
  std::size_t j = 0;
  unsigned turno = 0;
  for (; j + 64 <= n; j += 64) {
    // Alternate parts, so that the next block's additions to the same
    // values do not wait on these.
    std::uint64_t* h = partes[turno];
    turno ^= 1;
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j + 32));
    const std::uint8_t desde = static_cast<std::uint8_t>(d[j] - 3);
    const __m256i base = _mm256_set1_epi8(static_cast<char>(desde));
    const __m256i rel_a = _mm256_sub_epi8(a, base), rel_b = _mm256_sub_epi8(b, base);
    const __m256i mayor = _mm256_max_epu8(_mm256_max_epu8(rel_a, rel_b), seis);
    if (static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(mayor, seis))) != 0xFFFFFFFFu) {
      if (!contar_32_avx2(h, d + j)) contar_partes(partes, num_partes, d + j, 32);
      if (!contar_32_avx2(h, d + j + 32)) contar_partes(partes, num_partes, d + j + 32, 32);
      continue;
    }
    for (int k = 0; k < 7; ++k) {
      const __m256i valor = _mm256_set1_epi8(static_cast<char>(k));
      const std::uint64_t bits =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(rel_a, valor))) |
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(rel_b, valor)))} << 32;
      h[static_cast<std::uint8_t>(desde + k)] += static_cast<std::uint64_t>(__builtin_popcountll(bits));
    }
  }
  if (j + 32 <= n) {
    if (!contar_32_avx2(partes[turno], d + j)) contar_partes(partes, num_partes, d + j, 32);
    j += 32;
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
