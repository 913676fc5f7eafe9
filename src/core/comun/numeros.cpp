#include "core/comun/numeros.hpp"

#include <cmath>
#include <limits>

namespace tipomorfo {

float a_float(double d) noexcept {
  // 2^128 - 2^103: halfway between FLT_MAX and 2^128 rounds (to even) up.
  constexpr double desborde = 0x1.ffffffp127;
  if (d >= desborde) return std::numeric_limits<float>::infinity();
  if (d <= -desborde) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

}  // namespace tipomorfo
