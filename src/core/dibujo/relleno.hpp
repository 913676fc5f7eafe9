// Filling: letters written into the figure cells of one grid per frame in
// reading order, every frame cropped to one common box, lines trimmed on
// the right and coloured with 24-bit sequences when a colour grid is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/comun/resultado.hpp"
#include "core/dibujo/letras.hpp"
#include "core/figura/colores_celdas.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {

// One text per frame, min(grids, offsets) of them; SinSilueta when there is
// no grid or no grid has a figure cell. colores may be empty; entry h, when
// present, colours frame h.
Resultado<std::vector<std::string>> rellenar(const std::vector<Rejilla>& rejillas,
                                             const std::vector<ColoresRejilla>& colores,
                                             const Letras& letras,
                                             const std::vector<std::uint64_t>& desfases);

}  // namespace tipomorfo
