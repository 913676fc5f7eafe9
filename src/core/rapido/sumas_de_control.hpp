// The two checksums of a PNG file: Adler-32 over the decompressed bytes of
// its zlib stream, and CRC-32 over each chunk's type and data. Both continue
// from an earlier value, so a stream can be summed piece by piece. The plain
// twins follow the definitions byte by byte; the unsuffixed functions take
// the path rapido::elegido() names (on the plain path, a fast scalar loop,
// not the plain twin) and give the same values (held equal by tests).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rapido/caminos.hpp"

namespace tipomorfo::rapido {

// Adler-32 (as zlib streams carry it): continues `previo` (1 for an empty
// stream) over n bytes. Sums a = 1 + the bytes and b = the sum of each a,
// both modulo 65521, as b << 16 | a.
std::uint32_t adler32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept;
std::uint32_t adler32_simple(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept;

// CRC-32 as PNG chunks carry it (reflected polynomial 0xEDB88320, register
// preset to all ones and inverted at the end): continues `previo` (0 for no
// bytes yet), so crc32(crc32(0, a), b) == crc32(0, a + b).
std::uint32_t crc32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept;
std::uint32_t crc32_simple(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept;

}  // namespace tipomorfo::rapido
