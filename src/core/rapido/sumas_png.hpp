// PROVISIONAL (replaced by the kernels' branch).
#pragma once
#include <cstddef>
#include <cstdint>
namespace tipomorfo::rapido {
std::uint32_t adler32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept;
std::uint32_t crc32(std::uint32_t previo, const std::uint8_t* p, std::size_t n) noexcept;
}
