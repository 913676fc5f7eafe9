// Cell colours of a heartbeat frame: the colour grid of the silhouette
// zoomed by a factor, read from the picture through the zoom maps instead
// of from a zoomed copy of it.
//
// Why it is exact: zoomed pixel (x, y) is source pixel (mapa_x[x],
// mapa_y[y]) or background, so the figure pixels of a zoomed row are the
// source row's figure runs seen through the map (see primeras_columnas).
// Each cell adds its figure pixels row by row, left to right, with the
// arithmetic of colores_lineales.hpp, exactly as the pass over a zoomed copy
// does; background pixels add nothing in either.
#pragma once

#include <cstdint>

#include "animacion/fotogramas/escala.hpp"
#include "core/figura/colores_celdas.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {

// Equal to colores_escalados_simple(escaladas.silueta(), factor, columnas,
// solo_figura).
ColoresRejilla colores_escalados(const RejillasEscaladas& escaladas, float factor, std::uint64_t columnas,
                                 const Rejilla* solo_figura = nullptr);

// The plain twin: colores_de_celdas of the zoomed silhouette, built whole
// (escalar_silueta).
ColoresRejilla colores_escalados_simple(const Silueta& silueta, float factor, std::uint64_t columnas,
                                        const Rejilla* solo_figura = nullptr);

}  // namespace tipomorfo
