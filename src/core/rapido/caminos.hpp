// The fast paths and the choice among them. Every kernel of this folder has
// a plain twin in the same file and takes the path elegido() names: the
// widest the processor has, found by one probe made on first use and kept.
// A build may force a narrower path for every kernel (CMake option
// TM_CAMINO=simple|ssse3|avx2|avx512); the test build can also force one for a
// stretch of a test (CaminoForzado), so that one test run compares every
// path the processor has. Nothing here reads the environment.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define TM_X86 1
#else
#define TM_X86 0
#endif

namespace tipomorfo::rapido {

// In order of width: a path may use everything a narrower one does.
// Ssse3 includes SSE2; Avx2 includes popcnt, BMI1, FMA and PCLMUL; Avx512
// includes AVX-512 F and BW.
enum class Camino : unsigned char { Simple, Ssse3, Avx2, Avx512 };

// Whether this processor runs `camino` (Simple always).
bool disponible(Camino camino) noexcept;

// The path every kernel takes now: at most Avx2, the widest path most
// kernels have.
Camino elegido() noexcept;

// The same for the kernels that have an AVX-512 path of their own: Avx512
// where the processor has it and neither the build nor a CaminoForzado
// caps the choice below it, elegido() otherwise.
Camino elegido_con_avx512() noexcept;

// Whether the processor has, besides the Avx512 path, AVX-512 VBMI, GFNI
// and VPOPCNTDQ (byte permutes, bit matrices, population counts), which a
// kernel's Avx512 path may need on top of F and BW.
bool con_bits_avx512() noexcept;
// Whether it has, besides the Avx512 path, AVX-512 VBMI2 (bytes and words
// compressed under a mask).
bool con_compresion_avx512() noexcept;

#if defined(TM_CAMINOS_DE_PRUEBA)
// While alive, elegido() answers the widest available path not wider than
// `camino`. Test builds only; not for concurrent use.
class CaminoForzado {
 public:
  explicit CaminoForzado(Camino camino) noexcept;
  ~CaminoForzado();
  CaminoForzado(const CaminoForzado&) = delete;
  CaminoForzado& operator=(const CaminoForzado&) = delete;

 private:
  int anterior_;
};
#endif

}  // namespace tipomorfo::rapido
