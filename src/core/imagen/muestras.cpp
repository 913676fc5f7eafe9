// The sample buffer of a decoded picture. A picture-sized buffer is fresh
// memory, touched page by page as the decoder writes it (or as it is
// zeroed, for a decoder that may leave bytes unwritten); advising it for
// transparent huge pages before the first touch turns thousands of page
// faults into a few dozen. The system may decline; the contents are the
// same either way.
#include <cstdint>

#include <sys/mman.h>

#include "core/imagen/imagen.hpp"

namespace tipomorfo {

namespace {

// Gives `muestras` room for `bytes` bytes, advised for huge pages when the
// buffer is picture-sized and fresh; size and contents are unchanged
// unless the buffer has to be replaced (then it is left empty).
void reservar_muestras(BytesSinCeros& muestras, std::size_t bytes) {
  constexpr std::size_t PAGINA_GRANDE = std::size_t{2} << 20;
  if (bytes >= 4 * PAGINA_GRANDE && muestras.capacity() < bytes) {
    BytesSinCeros().swap(muestras);
    muestras.reserve(bytes);
#if defined(MADV_HUGEPAGE)
    const std::uintptr_t inicio = reinterpret_cast<std::uintptr_t>(muestras.data());
    const std::uintptr_t a = (inicio + PAGINA_GRANDE - 1) / PAGINA_GRANDE * PAGINA_GRANDE;
    const std::uintptr_t b = (inicio + bytes) / PAGINA_GRANDE * PAGINA_GRANDE;
    if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
#endif
  }
}

}  // namespace

void dimensionar_muestras(BytesSinCeros& muestras, std::size_t bytes) {
  reservar_muestras(muestras, bytes);
  muestras.resize(bytes);  // new bytes left unwritten
}

void dimensionar_muestras_en_cero(BytesSinCeros& muestras, std::size_t bytes) {
  reservar_muestras(muestras, bytes);
  muestras.assign(bytes, 0);
}

}  // namespace tipomorfo
