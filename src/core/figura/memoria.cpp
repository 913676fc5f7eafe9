// Picture-sized buffers: 2 MiB aligned and advised for transparent huge
// pages, which the system may grant or not; either way the memory is the
// same. Small blocks come from the ordinary allocator.
#include <new>

#include <sys/mman.h>

#include "core/figura/silueta.hpp"

namespace tipomorfo::memoria {

namespace {
constexpr std::size_t GRANDE = 4 * PAGINA_GRANDE;  // from here on a block is worth aligning
}

void* reservar(std::size_t bytes) {
  if (bytes < GRANDE) return ::operator new(bytes);
  void* p = ::operator new(bytes, std::align_val_t{PAGINA_GRANDE});
#if defined(MADV_HUGEPAGE)
  ::madvise(p, bytes / PAGINA_GRANDE * PAGINA_GRANDE, MADV_HUGEPAGE);
#endif
  return p;
}

void liberar(void* p, std::size_t bytes) noexcept {
  if (bytes < GRANDE) {
    ::operator delete(p);
    return;
  }
  ::operator delete(p, std::align_val_t{PAGINA_GRANDE});
}

}  // namespace tipomorfo::memoria
