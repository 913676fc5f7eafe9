// The places where a row's "is background" bit changes, from a kernel's
// bits of 64 values a step: shared by the run finders of a stored mask
// (tramos_fila.cpp) and of values through a table (figura_por_valor.cpp).
// A step's changes are its bits against the same bits one place up, the
// first against the last bit of the step before; each change is written as
// the place where it happens, so that starts and ends of runs alternate.
// x86 only; the plain twin of a whole row is mascara::cambios_de_ceros.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rapido/caminos.hpp"

#if TM_X86
#include <immintrin.h>

namespace tipomorfo::mascara::cambios {

// The changes of a step at x, set bits of `cambios`, written from pares[k]
// on; returns the new k.
__attribute__((target("bmi"))) inline std::size_t anotar(std::uint64_t cambios, std::size_t x, std::uint32_t* pares,
                                                         std::size_t k) noexcept {
  while (cambios != 0) {
    pares[k++] = static_cast<std::uint32_t>(x + _tzcnt_u64(cambios));
    cambios = _blsr_u64(cambios);
  }
  return k;
}

// The AVX2 steps over v[0, n): f.fondo(p) gives the bits of the 32 values
// from p. Writes the changes of the whole steps, returns their number, and
// leaves in *fin where the steps end and in *antes whether the value before
// it has its bit set; the values after *fin are the caller's.
template <class F>
__attribute__((target("avx2,bmi"))) inline std::size_t pasos_avx2(const F& f, const std::uint8_t* v, std::size_t n,
                                                                 std::uint32_t* pares, std::size_t* fin,
                                                                 bool* antes) noexcept {
  std::uint64_t previo = 0;
  std::size_t k = 0, x = 0;
  for (; x + 64 <= n; x += 64) {
    const std::uint64_t bits = f.fondo(v + x) | std::uint64_t{f.fondo(v + x + 32)} << 32;
    k = anotar(bits ^ ((bits << 1) | previo), x, pares, k);
    previo = bits >> 63;
  }
  _mm256_zeroupper();
  *fin = x;
  *antes = previo != 0;
  return k;
}

}  // namespace tipomorfo::mascara::cambios

#endif
