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

// Makes readable the letters the frames take (letras.preparar): from each
// frame's counter (contador_inicial of its offset) as many as the frame's
// grid has figure cells. rellenar, celdas_con_letra_visible and
// componer_fila read only letters made readable before.
void preparar_para(Letras& letras, const std::vector<Rejilla>& rejillas,
                   const std::vector<std::uint64_t>& desfases);

// One text per frame, min(grids, offsets) of them; SinSilueta when there is
// no grid or no grid has a figure cell. colores may be empty; entry h, when
// present, colours frame h.
Resultado<std::vector<std::string>> rellenar(const std::vector<Rejilla>& rejillas,
                                             const std::vector<ColoresRejilla>& colores,
                                             const Letras& letras,
                                             const std::vector<std::uint64_t>& desfases);

// Largest text, in bytes, the frames of one request may come to. A single
// letter (grapheme cluster) can be arbitrarily long, and every figure cell
// repeats it, so without a bound a short request could ask for terabytes.
inline constexpr std::uint64_t BYTES_TEXTO_MAXIMOS = std::uint64_t{1} << 30;

// An upper bound of the bytes rellenar would produce for these grids: every
// figure cell holding the longest letter behind its own colour sequence,
// every other cell a space, every line its reset and newline. Saturates
// just above BYTES_TEXTO_MAXIMOS, so it never overflows.
std::uint64_t cota_bytes_texto(const std::vector<Rejilla>& rejillas, const Letras& letras,
                               bool color) noexcept;

// The letter counter of a frame, kept reduced so that offsets close to 2^64
// never overflow: with repetir it is the index modulo the list length,
// without it the index capped at the list length (every index from there on
// is a blank). Reading and advancing it gives the same letters as the plain
// index offset + j would.
std::uint64_t contador_inicial(const Letras& letras, std::uint64_t desfase) noexcept;

// The figure cells of `rejilla` to which the frame with offset `desfase`
// gives a visible letter (1), every other cell 0: the only cells whose
// colour the filling ever shows, so the only ones worth averaging.
Rejilla celdas_con_letra_visible(const Rejilla& rejilla, const Letras& letras, std::uint64_t desfase);

// One line of a frame: row `fila` of the grid from column `izquierda` on,
// figure cells taking the next letters (`contador` is read and advanced,
// see contador_inicial), trailing blank cells dropped, colour sequences
// from `colores` when it is given and has that row. A row past the grid's
// end gives the empty line.
std::string componer_fila(std::uint64_t fila, const Rejilla& rejilla, const ColoresRejilla* colores,
                          const Letras& letras, std::uint64_t& contador, std::uint64_t izquierda);

}  // namespace tipomorfo
