#include "sistema/memoria.hpp"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace tipomorfo::sistema {

namespace {

// Calls `aviso` on the whole pages of `pagina` bytes inside [p, p + bytes).
template <class F>
void en_paginas_enteras(void* p, std::size_t bytes, std::size_t pagina, F aviso) noexcept {
  const std::uintptr_t inicio = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t a = (inicio + pagina - 1) / pagina * pagina;
  const std::uintptr_t b = (inicio + bytes) / pagina * pagina;
  if (b > a) aviso(reinterpret_cast<void*>(a), b - a);
}

}  // namespace

std::size_t tamano_pagina() noexcept {
  const long n = ::sysconf(_SC_PAGESIZE);
  return n > 0 ? static_cast<std::size_t>(n) : 4096;
}

void aconsejar_paginas_grandes([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
  en_paginas_enteras(p, bytes, PAGINA_GRANDE, [](void* a, std::size_t n) { ::madvise(a, n, MADV_HUGEPAGE); });
#endif
}

void devolver_paginas(void* p, std::size_t bytes) noexcept {
  // Linux frees the pages and maps zero pages in on the next touch; macOS
  // and the BSDs may drop them lazily, so their contents are unspecified.
  en_paginas_enteras(p, bytes, tamano_pagina(), [](void* a, std::size_t n) { ::madvise(a, n, MADV_DONTNEED); });
}

}  // namespace tipomorfo::sistema
