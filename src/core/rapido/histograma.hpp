// Histogram of byte values, the distances of a picture's pixels to its
// background (or its grey levels, or its palette indices) counted for the
// automatic threshold. Counting one byte at a time costs a memory increment
// per pixel, so the counts are kept in eight interleaved parts (equal
// neighbouring values do not wait on each other's increment), and a vector
// path counts a stretch of few runs of equal bytes one addition a run, and
// a block of 64 bytes of one value, of seven neighbouring values or of a few
// runs at once, the rule in a picture, where neighbouring pixels mostly
// repeat each other; an AVX-512 path counts a block's bytes within 24
// neighbouring values at once whatever its runs, without a branch, and the
// others one at a time once packed aside. Used by the figure component.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rapido/nucleos.hpp"

namespace tipomorfo::mascara {

class HistogramaBytes {
 public:
  // Counts n bytes from d with the widest path the processor has
  // (rapido::elegido_con_avx512()).
  void contar(const std::uint8_t* d, std::size_t n) noexcept;
  // The same one byte at a time.
  void contar_simple(const std::uint8_t* d, std::size_t n) noexcept;
  // The same with the chosen vector path; returns false, counting nothing,
  // when the processor lacks it. Avx2 and Avx512 have paths of their own
  // (Avx512's needs AVX-512 VBMI, VBMI2, GFNI and VPOPCNTDQ besides F and
  // BW: rapido::con_bits_avx512() and con_compresion_avx512()).
  bool contar_vectorial(CaminoVectorial camino, const std::uint8_t* d, std::size_t n) noexcept;
  // The counts so far, by value.
  void total(std::uint64_t (&histograma)[256]) const noexcept;

 private:
  static constexpr std::size_t PARTES = 8;
  // Aligned for the AVX-512 path, which adds eight counts from a multiple
  // of eight at once.
  alignas(64) std::uint64_t partes_[PARTES][256] = {};
};

}  // namespace tipomorfo::mascara
