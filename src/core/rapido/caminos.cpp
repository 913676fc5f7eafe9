#include "core/rapido/caminos.hpp"

namespace tipomorfo::rapido {

namespace {

struct Procesador {
  bool ssse3 = false;
  bool avx2 = false;
};

// The probe, made once.
const Procesador& procesador() noexcept {
  static const Procesador p = [] {
    Procesador r;
#if TM_X86
    __builtin_cpu_init();
    r.ssse3 = __builtin_cpu_supports("ssse3");
    r.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
             r.ssse3;
#endif
    return r;
  }();
  return p;
}

// The widest available path not wider than `tope`.
Camino hasta(Camino tope) noexcept {
  if (tope == Camino::Avx2 && disponible(Camino::Avx2)) return Camino::Avx2;
  if (tope != Camino::Simple && disponible(Camino::Ssse3)) return Camino::Ssse3;
  return Camino::Simple;
}

#if defined(TM_CAMINO_FORZADO)
constexpr Camino TOPE = static_cast<Camino>(TM_CAMINO_FORZADO);
#else
constexpr Camino TOPE = Camino::Avx2;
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
  }
  return false;
}

Camino elegido() noexcept {
#if defined(TM_CAMINOS_DE_PRUEBA)
  if (forzado >= 0) return hasta(static_cast<Camino>(forzado));
#endif
  static const Camino c = hasta(TOPE);
  return c;
}

#if defined(TM_CAMINOS_DE_PRUEBA)
CaminoForzado::CaminoForzado(Camino camino) noexcept : anterior_(forzado) { forzado = static_cast<int>(camino); }
CaminoForzado::~CaminoForzado() { forzado = anterior_; }
#endif

}  // namespace tipomorfo::rapido
