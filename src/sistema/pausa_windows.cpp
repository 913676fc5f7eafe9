#include "sistema/pausa.hpp"

#include <chrono>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tipomorfo::sistema {

// Sleep counts whole milliseconds and may wake a little early, so the pause
// is measured on the steady clock and slept again until it has passed.
bool dormir(Pausa p, const std::function<bool()>&) {
  using namespace std::chrono;
  constexpr std::uint64_t DIA = 86400;
  while (p.segundos > 0 || p.nanos > 0) {
    nanoseconds trozo;
    if (p.segundos > DIA) {
      trozo = seconds(DIA);
      p.segundos -= DIA;
    } else {
      trozo = seconds(p.segundos) + nanoseconds(p.nanos);
      p.segundos = 0;
      p.nanos = 0;
    }
    const auto hasta = steady_clock::now() + trozo;
    for (auto ahora = steady_clock::now(); ahora < hasta; ahora = steady_clock::now()) {
      const auto ms = duration_cast<milliseconds>(hasta - ahora + milliseconds(1) - nanoseconds(1)).count();
      Sleep(static_cast<DWORD>(ms));
    }
  }
  return true;
}

}  // namespace tipomorfo::sistema
