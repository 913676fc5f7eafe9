// Picture-sized buffers come from the ordinary allocator. A block below the
// allocator's mapping limit is kept and handed out again once freed, so a
// process that draws over and over reuses the memory of its previous
// drawing instead of having the system zero fresh pages for every one
// (a 2 MiB-aligned request never is: its padding always sends it to a fresh
// mapping). The whole 2 MiB pages inside a large block are offered for
// transparent huge pages, so that the first touch of fresh memory costs a
// handful of page faults instead of thousands; the system may decline,
// and the memory is the same either way.
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "core/figura/silueta.hpp"

namespace tipomorfo::memoria {

namespace {
constexpr std::size_t GRANDE = 4 * PAGINA_GRANDE;  // from here on a block is worth advising
}

void* reservar(std::size_t bytes) {
  void* p = ::operator new(bytes);
#if defined(MADV_HUGEPAGE)
  if (bytes >= GRANDE) {
    const std::uintptr_t inicio = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t a = (inicio + PAGINA_GRANDE - 1) / PAGINA_GRANDE * PAGINA_GRANDE;
    const std::uintptr_t b = (inicio + bytes) / PAGINA_GRANDE * PAGINA_GRANDE;
    if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
  }
#endif
  return p;
}

void liberar(void* p, std::size_t) noexcept { ::operator delete(p); }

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
