// Sleeping the calling thread: never shorter than asked (it may be
// longer). A signal that interrupts the sleep asks `al_interrumpir`, when
// given, whether to end the pause early (true) or sleep the rest (false).
#pragma once

#include <cstdint>
#include <functional>

namespace tipomorfo::sistema {

struct Pausa {
  std::uint64_t segundos = 0;
  long nanos = 0;  // 0 to 999 999 999
};

// Returns false when the pause was ended early.
bool dormir(Pausa pausa, const std::function<bool()>& al_interrumpir = {});

}  // namespace tipomorfo::sistema
