#include "sistema/pausa.hpp"

#include <cerrno>
#include <ctime>
#include <limits>

namespace tipomorfo::sistema {

bool dormir(Pausa p, const std::function<bool()>& al_interrumpir) {
  // time_t cannot hold every pause of unsigned 64-bit seconds: the sleep is
  // then done in pieces.
  constexpr std::uint64_t TROZO = static_cast<std::uint64_t>(std::numeric_limits<time_t>::max());
  while (p.segundos > 0 || p.nanos > 0) {
    timespec pedido{};
    if (p.segundos > TROZO) {
      pedido.tv_sec = static_cast<time_t>(TROZO);
      p.segundos -= TROZO;
    } else {
      pedido.tv_sec = static_cast<time_t>(p.segundos);
      pedido.tv_nsec = p.nanos;
      p.segundos = 0;
      p.nanos = 0;
    }
    timespec resto{};
    while (nanosleep(&pedido, &resto) != 0 && errno == EINTR) {
      if (al_interrumpir && al_interrumpir()) return false;
      pedido = resto;
    }
  }
  return true;
}

}  // namespace tipomorfo::sistema
