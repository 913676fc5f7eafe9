// The drawing pipeline: mask, letters, column count, cell colours, grid,
// filling. Also the automatic width search shared with the analysis and
// the animation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"
#include "core/figura/silueta.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

// The drawing: rows joined by "\n", no trailing blanks, colour sequences
// when opciones.color is set. Stages in order: mask (which checks ancho and
// aspecto), letters, column count, grid size check, cell colours, grid,
// filling; the first failure is the answer.
Resultado<std::string> dibujar_texto(ImagenDecodificada imagen, std::string_view texto,
                                     const Opciones& opciones);

// Smallest column count in 1..=ANCHO_MAXIMO whose capacity holds `letras`
// (bisection); TextoVacio, SinSilueta or NoCabe otherwise, and the
// OpcionInvalida of comprobar_columnas when the grid at ANCHO_MAXIMO columns
// would be too large to probe.
// The probes stop counting once the text fits (SondaCapacidad);
// ancho_automatico_simple is its plain twin, counting every cell of every
// probe, and a test holds the two equal.
Resultado<std::uint64_t> ancho_automatico(const Silueta& silueta, std::uint64_t letras);
Resultado<std::uint64_t> ancho_automatico_simple(const Silueta& silueta, std::uint64_t letras);

}  // namespace tipomorfo
