// PROVISIONAL (replaced by the kernels' branch).
#pragma once
#include <cstddef>
#include <cstdint>
namespace tipomorfo::rapido {
bool desfiltrar_fila(std::uint8_t tipo, const std::uint8_t* filtrada, const std::uint8_t* arriba, std::size_t n,
                     unsigned bpp, std::uint8_t* destino) noexcept;
bool desfiltrar_fila_simple(std::uint8_t tipo, const std::uint8_t* filtrada, const std::uint8_t* arriba,
                            std::size_t n, unsigned bpp, std::uint8_t* destino) noexcept;
}
