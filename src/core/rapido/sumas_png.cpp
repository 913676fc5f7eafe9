// PROVISIONAL (replaced by the kernels' branch).
#include "core/rapido/sumas_png.hpp"
namespace tipomorfo::rapido {
std::uint32_t adler32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept {
  std::uint32_t a = previo & 0xffff, b = previo >> 16;
  while (n > 0) {
    std::size_t k = n < 5552 ? n : 5552;
    n -= k;
    // The byte enters a before b adds a: from previo 1, byte 97 leaves both at 98.
    while (k--) { a += *p++; b += a; }
    a %= 65521; b %= 65521;
  }
  return (b << 16) | a;
}
std::uint32_t crc32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept {
  // Undoes the inversion of an earlier call's result, so pieces chain.
  std::uint32_t c = ~previo;
  while (n--) {
    c ^= *p++;
    // The subtraction gives all ones for a set low bit, else zero.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}
}
