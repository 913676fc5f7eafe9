/*
 * Clamps a ceiling on the kernels' path to what the processor supports. The ceiling is fixed by
 * the build unless a test override is in force, and the support flags come from a probe kept for
 * the whole run. The general choice is the AVX-512 one lowered to AVX2.
 */
#include "core/rapido/caminos.hpp"

namespace tipomorfo::rapido {

namespace {

struct Procesador {
  bool ssse3 = false;
  bool avx2 = false;
  bool avx512 = false;
  bool bits_avx512 = false;  // VBMI, GFNI, VPOPCNTDQ
  bool compresion_avx512 = false;  // VBMI2
};

// The probe, made once.
const Procesador& procesador() noexcept {
  static const Procesador p = [] {
    // Without TM_X86 the flags all stay false, which leaves only Simple available.
    Procesador r;
#if TM_X86
    __builtin_cpu_init();
    r.ssse3 = __builtin_cpu_supports("ssse3");
    // Requiring r.ssse3 here, and r.avx2 for avx512 below, keeps the paths nested: a wider one
    // implies every narrower one.
    r.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("popcnt") &&
             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("pclmul") && r.ssse3;
    r.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && r.avx2;
    r.bits_avx512 = r.avx512 && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni") &&
                    __builtin_cpu_supports("avx512vpopcntdq");
    r.compresion_avx512 = r.avx512 && __builtin_cpu_supports("avx512vbmi2");
#endif
    return r;
  }();
  return p;
}

// The widest available path not wider than `tope`.
Camino hasta(Camino tope) noexcept {
  // With tope Avx512 on a processor that stops at AVX2, this test fails and the next returns Avx2.
  if (tope == Camino::Avx512 && disponible(Camino::Avx512)) return Camino::Avx512;
  if (tope >= Camino::Avx2 && disponible(Camino::Avx2)) return Camino::Avx2;
  if (tope != Camino::Simple && disponible(Camino::Ssse3)) return Camino::Ssse3;
  return Camino::Simple;
}

#if defined(TM_CAMINO_FORZADO)
constexpr Camino TOPE = static_cast<Camino>(TM_CAMINO_FORZADO);
#else
constexpr Camino TOPE = Camino::Avx512;
#endif

#if defined(TM_CAMINOS_DE_PRUEBA)
int forzado = -1;  // test builds only: the CaminoForzado in force, or -1
#endif

}  // namespace

bool disponible(Camino camino) noexcept {
  switch (camino) {
    case Camino::Simple:
      return true;
    case Camino::Ssse3:
      return procesador().ssse3;
    case Camino::Avx2:
      return procesador().avx2;
    case Camino::Avx512:
      return procesador().avx512;
  }
  return false;
}

Camino elegido_con_avx512() noexcept {
#if defined(TM_CAMINOS_DE_PRUEBA)
  // Tested before the cached choice, so an override takes effect at once; it replaces TOPE instead
  // of combining with it.
  if (forzado >= 0) return hasta(static_cast<Camino>(forzado));
#endif
  static const Camino c = hasta(TOPE);
  return c;
}

// Reports the processor alone, ignoring TOPE and forzado, so it cannot stand in for
// elegido_con_avx512().
bool con_bits_avx512() noexcept { return procesador().bits_avx512; }
bool con_compresion_avx512() noexcept { return procesador().compresion_avx512; }

Camino elegido() noexcept {
  const Camino c = elegido_con_avx512();
  return c == Camino::Avx512 ? Camino::Avx2 : c;
}

#if defined(TM_CAMINOS_DE_PRUEBA)
// Saving the previous value lets nested overrides unwind in reverse order.
CaminoForzado::CaminoForzado(Camino camino) noexcept : anterior_(forzado) { forzado = static_cast<int>(camino); }
CaminoForzado::~CaminoForzado() { forzado = anterior_; }
#endif

}  // namespace tipomorfo::rapido
