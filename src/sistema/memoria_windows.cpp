#include "sistema/memoria.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tipomorfo::sistema {

std::size_t tamano_pagina() noexcept {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize > 0 ? static_cast<std::size_t>(info.dwPageSize) : 4096;
}

// Large pages on Windows need a privilege and memory of their own
// (VirtualAlloc with MEM_LARGE_PAGES); ordinary heap blocks get no advice.
void aconsejar_paginas_grandes(void*, std::size_t) noexcept {}

// Heap blocks cannot be decommitted piecemeal; the pages simply stay.
void devolver_paginas(void*, std::size_t) noexcept {}

}  // namespace tipomorfo::sistema
