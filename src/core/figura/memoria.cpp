// The storage of the summed-area table: a block of its own under the memory
// policy (sistema/memoria.hpp), or borrowed spare capacity.
#include <cstring>
#include <new>
#include <utility>

#include "core/figura/silueta.hpp"

namespace tipomorfo {

TablaSumas& TablaSumas::operator=(const TablaSumas& otra) {
  if (this == &otra) return *this;
  // The copy gets a block of its own even when the source borrows its storage.
  dimensionar(otra.n_);
  if (otra.n_ != 0) std::memcpy(datos_, otra.datos_, otra.n_ * sizeof(std::uint16_t));
  return *this;
}

TablaSumas& TablaSumas::operator=(TablaSumas&& otra) noexcept {
  if (this == &otra) return *this;
  clear();
  // Ownership moves with the pointer; the emptied source then has nothing to free.
  datos_ = std::exchange(otra.datos_, nullptr);
  n_ = std::exchange(otra.n_, 0);
  propia_ = std::exchange(otra.propia_, false);
  return *this;
}

void TablaSumas::dimensionar(std::size_t n) {
  clear();
  if (n == 0) return;
  // Checked before multiplying, so the byte count cannot wrap.
  if (n > std::size_t(-1) / 2 / sizeof(std::uint16_t)) throw std::bad_array_new_length();
  datos_ = static_cast<std::uint16_t*>(memoria::reservar(n * sizeof(std::uint16_t)));
  n_ = n;
  propia_ = true;
}

// On false the table keeps its old contents. On true it points into duena's block, so it must not
// outlive that block.
bool TablaSumas::en_sobrante(BytesSinCeros& duena, std::size_t n) noexcept {
  // Rounds up to a multiple of 64: size 100 gives offset 128.
  const std::size_t desde = (duena.size() + 63) / 64 * 64;
  if (n == 0 || desde > duena.capacity() || (duena.capacity() - desde) / sizeof(std::uint16_t) < n) return false;
  clear();
  datos_ = reinterpret_cast<std::uint16_t*>(duena.data() + desde);
  n_ = n;
  propia_ = false;
  return true;
}

void TablaSumas::clear() noexcept {
  // Borrowed storage is only forgotten, since duena still holds it.
  if (propia_) memoria::liberar(datos_, n_ * sizeof(std::uint16_t));
  datos_ = nullptr;
  n_ = 0;
  propia_ = false;
}

}  // namespace tipomorfo
