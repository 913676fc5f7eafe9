// Memory policy for picture-sized buffers, the one place that decides it:
//
// - Blocks of BLOQUE_GRANDE bytes or more are aligned to PAGINA_GRANDE
//   (2 MiB) and offered to the system for transparent huge pages before
//   their first touch, so that a fresh picture-sized buffer costs a few
//   dozen page faults instead of thousands. The system may grant the advice
//   or not (Linux does when huge pages are enabled; other systems ignore
//   it); the memory's contents are the same either way.
// - Pages that a buffer no longer needs can be given back while the buffer
//   stays allocated. What those bytes hold afterwards is unspecified: Linux
//   gives fresh zero pages on the next touch, macOS may keep the old bytes
//   or not, Windows keeps them. Nobody may read them before writing them.
//
// Small blocks come from the ordinary allocator.
#pragma once

#include <cstddef>

namespace tipomorfo::sistema {

inline constexpr std::size_t PAGINA_GRANDE = std::size_t{2} << 20;
// From this size on a block is worth aligning and advising: one huge page
// spares 512 faults, and a 3-megapixel grey picture's samples and mask
// (3 MB each) took some 1,500 faults a coloured drawing under 4 KiB pages.
inline constexpr std::size_t BLOQUE_GRANDE = PAGINA_GRANDE;

// The system's page size in bytes.
std::size_t tamano_pagina() noexcept;

// Advises the whole huge pages inside [p, p + bytes) for huge pages; a
// range holding none is left alone.
void aconsejar_paginas_grandes(void* p, std::size_t bytes) noexcept;

// Gives the whole pages inside [p, p + bytes) back to the system (see
// above for what they read afterwards).
void devolver_paginas(void* p, std::size_t bytes) noexcept;

// A block of `bytes` under the policy above; liberar needs the same size.
void* reservar(std::size_t bytes);
void liberar(void* p, std::size_t bytes) noexcept;

}  // namespace tipomorfo::sistema
