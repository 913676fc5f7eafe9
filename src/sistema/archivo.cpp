/*
 * Moves descriptor ownership, closing the old one first; a self-move must not close it.
 */
#include "sistema/archivo.hpp"

#include <utility>

namespace tipomorfo::sistema {

Descriptor& Descriptor::operator=(Descriptor&& otro) noexcept {
  if (this != &otro) {
    (void)cerrar();
    fd_ = std::exchange(otro.fd_, -1);
  }
  return *this;
}

}  // namespace tipomorfo::sistema
