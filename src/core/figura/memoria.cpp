// Picture-sized buffers: 2 MiB aligned and advised for transparent huge
// pages, which the system may grant or not; either way the memory is the
// same. Small blocks come from the ordinary allocator.
#include <cstring>
#include <new>
#include <utility>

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

namespace tipomorfo {

TablaSumas& TablaSumas::operator=(const TablaSumas& otra) {
  if (this == &otra) return *this;
  dimensionar(otra.n_);
  if (otra.n_ != 0) std::memcpy(datos_, otra.datos_, otra.n_ * sizeof(std::uint16_t));
  return *this;
}

TablaSumas& TablaSumas::operator=(TablaSumas&& otra) noexcept {
  if (this == &otra) return *this;
  clear();
  datos_ = std::exchange(otra.datos_, nullptr);
  n_ = std::exchange(otra.n_, 0);
  propia_ = std::exchange(otra.propia_, false);
  return *this;
}

void TablaSumas::dimensionar(std::size_t n) {
  clear();
  if (n == 0) return;
  if (n > std::size_t(-1) / 2 / sizeof(std::uint16_t)) throw std::bad_array_new_length();
  datos_ = static_cast<std::uint16_t*>(memoria::reservar(n * sizeof(std::uint16_t)));
  n_ = n;
  propia_ = true;
}

bool TablaSumas::en_sobrante(BytesSinCeros& duena, std::size_t n) noexcept {
  const std::size_t desde = (duena.size() + 63) / 64 * 64;
  if (n == 0 || desde > duena.capacity() || (duena.capacity() - desde) / sizeof(std::uint16_t) < n) return false;
  clear();
  datos_ = reinterpret_cast<std::uint16_t*>(duena.data() + desde);
  n_ = n;
  propia_ = false;
  return true;
}

void TablaSumas::clear() noexcept {
  if (propia_) memoria::liberar(datos_, n_ * sizeof(std::uint16_t));
  datos_ = nullptr;
  n_ = 0;
  propia_ = false;
}

}  // namespace tipomorfo
