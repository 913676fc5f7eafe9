// Rgb: a colour as three 8-bit channels, shared by the core and the output side.
#pragma once

#include <cstdint>

namespace tipomorfo {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool operator==(const Rgb&) const = default;
};

}  // namespace tipomorfo
