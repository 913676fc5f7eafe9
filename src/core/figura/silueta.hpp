// The figure mask: which pixels of the picture belong to the figure, found
// by transparency or by colour distance to the border's median colour, then
// closed, hole-filled and inverted as the options say. The mask is never
// cropped here. A summed-area table of the mask is built once, so that every
// cell grid costs O(cells) whatever the picture's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/comun/bytes_sin_ceros.hpp"
#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"
#include "core/comun/rgb.hpp"
#include "core/figura/colores_pixeles.hpp"
#include "core/figura/tabla_sumas.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

struct Silueta {
  BytesSinCeros mascara;  // ancho_px × alto_px, 1 = figure, row-major
  // One colour per pixel, same indexing. Only filled when the request asked
  // for colour (Opciones::color); empty otherwise.
  ColoresPixeles colores;
  std::uint64_t ancho_px = 0;
  std::uint64_t alto_px = 0;
  float aspecto = 2.0f;
  // Summed-area table of `mascara` modulo 2^16, two bytes per pixel:
  // sumas[(y − 1) × ancho_px + (x − 1)] = figure pixels in [0, x) × [0, y),
  // mod 65536, for 1 ≤ x ≤ ancho_px and 1 ≤ y ≤ alto_px (0 when x or y is 0).
  // A block of fewer than 65536 pixels gets its exact count from four entries
  // (the true count fits, so the wrap-around cancels); a larger block adds up
  // pieces of at most 65535 pixels, a few hundred even for a whole
  // 12-megapixel picture. Half the memory of 32-bit sums, and no limit on
  // the pixel count.
  TablaSumas sumas;

  // Figure pixels in the block [x0, x1) × [y0, y1) (x0 ≤ x1 ≤ ancho_px,
  // y0 ≤ y1 ≤ alto_px).
  std::uint64_t figura_en(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                          std::uint64_t y1) const noexcept {
    if ((x1 - x0) * (y1 - y0) <= PIEZA_MAXIMA) return figura_en_pieza(x0, y0, x1, y1);
    return figura_en_piezas(x0, y0, x1, y1);
  }

  // Largest block whose count four entries of `sumas` give exactly.
  static constexpr std::uint64_t PIEZA_MAXIMA = 65535;

  std::uint64_t figura_en_pieza(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                                std::uint64_t y1) const noexcept {
    return static_cast<std::uint16_t>(suma_hasta(x1, y1) - suma_hasta(x0, y1) - suma_hasta(x1, y0) +
                                      suma_hasta(x0, y0));
  }
  std::uint64_t figura_en_piezas(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                                 std::uint64_t y1) const noexcept;
  // Figure pixels in [0, x) × [0, y), mod 65536.
  std::uint16_t suma_hasta(std::uint64_t x, std::uint64_t y) const noexcept {
    return x == 0 || y == 0 ? 0 : sumas[(y - 1) * ancho_px + (x - 1)];
  }

  // Pixels [x0, x1) of row y of the mask, x1 − x0 bytes of 0 or 1, into
  // `destino`: copied from `mascara` when the silhouette keeps it, otherwise
  // recovered from `sumas` (the entry of a single pixel by
  // inclusion–exclusion, mod 2^16).
  void tramo_mascara(std::uint64_t y, std::uint64_t x0, std::uint64_t x1, std::uint8_t* destino) const noexcept;
  // The whole row y.
  void fila_mascara(std::uint64_t y, std::uint8_t* destino) const noexcept { tramo_mascara(y, 0, ancho_px, destino); }
};

// Builds the silhouette. Takes the picture by value so that its samples can
// be released as soon as they are no longer needed. Fails only with
// OpcionInvalida ("ancho debe ser > 0", "aspecto debe ser > 0"), checked
// before any pixel is looked at.
//
// With `conservar_mascara` false and colour asked for, `mascara` is left
// empty: the mask is built in the tail of the table's own block and the
// table, written row by row from the top, takes its place, so the picture's
// samples and the table are the only picture-sized buffers. Its rows are
// then read through Silueta::fila_mascara. (Without colour the mask sits
// over the samples and is always kept.)
Resultado<Silueta> extraer_silueta(ImagenDecodificada imagen, const Opciones& opciones,
                                   bool conservar_mascara = true);

// (Re)builds `sumas` from `mascara`; for silhouettes made by other means
// (tests, the heartbeat zoom).
void construir_sumas(Silueta& silueta);


}  // namespace tipomorfo
