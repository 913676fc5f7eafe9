// Channel bytes of packed 8-bit pixels put in another order, the inner loop
// of a decoder whose file stores its pixels blue first: 3-byte pixels with
// their first and third bytes swapped, and 4-byte pixels whose output
// channels are chosen bytes of each pixel. Each kernel has its plain twin
// here (same bytes out, held equal by tests); the unsuffixed function takes
// rapido::elegido(). Source and destination must not overlap. Used by the
// picture decoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rapido/caminos.hpp"

namespace tipomorfo::reordenar {

// n 3-byte pixels from s to d, bytes 0 and 2 of each swapped (BGR to RGB).
void invertir_3(const std::uint8_t* s, std::size_t n, std::uint8_t* d) noexcept;
void invertir_3_simple(const std::uint8_t* s, std::size_t n, std::uint8_t* d) noexcept;
// The chosen vector path; false, writing nothing, when the processor lacks
// it or it has no path of its own (then the plain twin applies).
bool invertir_3_vectorial(rapido::Camino camino, const std::uint8_t* s, std::size_t n, std::uint8_t* d) noexcept;

// n 4-byte pixels from s to d, `salida` (3 or 4) bytes each: output byte c
// of a pixel is byte orden[c] (0-3) of the same input pixel.
void elegir_de_4(const std::uint8_t* s, std::size_t n, const std::uint8_t (&orden)[4], unsigned salida,
                 std::uint8_t* d) noexcept;
void elegir_de_4_simple(const std::uint8_t* s, std::size_t n, const std::uint8_t (&orden)[4], unsigned salida,
                        std::uint8_t* d) noexcept;
bool elegir_de_4_vectorial(rapido::Camino camino, const std::uint8_t* s, std::size_t n,
                           const std::uint8_t (&orden)[4], unsigned salida, std::uint8_t* d) noexcept;

}  // namespace tipomorfo::reordenar
