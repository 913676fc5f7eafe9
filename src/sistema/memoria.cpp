/*
 * Chooses the allocator by size, with large blocks aligned and advised before use.
 */
#include "sistema/memoria.hpp"

#include <new>

namespace tipomorfo::sistema {

void* reservar(std::size_t bytes) {
  if (bytes < BLOQUE_GRANDE) return ::operator new(bytes);
  void* p = ::operator new(bytes, std::align_val_t{PAGINA_GRANDE});
  aconsejar_paginas_grandes(p, bytes);
  return p;
}

void liberar(void* p, std::size_t bytes) noexcept {
  // The size must match the reservation, since it alone selects the matching operator delete.
  if (bytes < BLOQUE_GRANDE) {
    ::operator delete(p);
    return;
  }
  ::operator delete(p, std::align_val_t{PAGINA_GRANDE});
}

}  // namespace tipomorfo::sistema
