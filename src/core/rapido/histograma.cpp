// Byte histogram: the plain count and the AVX2 block count. A block of 32
// bytes whose values all lie in [b − 3, b + 3], b its first byte, is
// counted with seven comparisons and seven additions instead of 32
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
__attribute__((target("avx2,popcnt"))) void contar_avx2(std::uint64_t (*partes)[256], std::size_t num_partes,
                                                       const std::uint8_t* d, std::size_t n) noexcept {
  const __m256i seis = _mm256_set1_epi8(6);
  std::size_t j = 0;
  unsigned turno = 0;
  for (; j + 32 <= n; j += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j));
    const std::uint8_t desde = static_cast<std::uint8_t>(d[j] - 3);
    // v − (b − 3), modulo 256: 0..6 inside the window.
    const __m256i rel = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(desde)));
    const __m256i dentro = _mm256_cmpeq_epi8(_mm256_max_epu8(rel, seis), seis);
    if (static_cast<std::uint32_t>(_mm256_movemask_epi8(dentro)) != 0xFFFFFFFFu) {
      contar_partes(partes, num_partes, d + j, 32);
      continue;
    }
    // Alternate parts, so that the next block's additions to the same
    // values do not wait on these.
    std::uint64_t* h = partes[turno];
    turno ^= 1;
    for (int k = 0; k < 7; ++k) {
      const __m256i igual = _mm256_cmpeq_epi8(rel, _mm256_set1_epi8(static_cast<char>(k)));
      h[static_cast<std::uint8_t>(desde + k)] +=
          static_cast<std::uint64_t>(__builtin_popcount(static_cast<std::uint32_t>(_mm256_movemask_epi8(igual))));
    }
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
