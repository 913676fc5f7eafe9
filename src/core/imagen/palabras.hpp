// The bytes of a code stream read as little-endian words, whatever the
// machine's byte order: the bit readers of the LZW and inflate decoders
// refill from them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tipomorfo::imagen_interna {

// The eight bytes from p as one word, p[0] its lowest byte.
inline std::uint64_t palabra_le64(const std::uint8_t* p) noexcept {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  }
  return v;
}

}  // namespace tipomorfo::imagen_interna
