// The figure mask: which pixels of the picture belong to the figure, found
// by transparency or by colour distance to the border's median colour, then
// closed, hole-filled and inverted as the options say. The mask is never
// cropped here. A summed-area table of the mask is built once, over the
// mask itself, so that a cell grid costs four entries a cell of up to 255
// pixels and two table rows' columns for larger ones, whatever the
// picture's size.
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
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

struct Silueta {
  // One colour per pixel, row-major. Only filled when the request asked
  // for colour (Opciones::color); empty otherwise.
  ColoresPixeles colores;
  std::uint64_t ancho_px = 0;
  std::uint64_t alto_px = 0;
  float aspecto = 2.0f;
  // Summed-area table of the mask (1 = figure) modulo 256, one byte per
  // pixel, written over the mask itself (the mask is not kept beside it):
  // sumas[(y − 1) × ancho_px + (x − 1)] = figure pixels in [0, x) × [0, y),
  // mod 256, for 1 ≤ x ≤ ancho_px and 1 ≤ y ≤ alto_px (0 when x or y is 0).
  // A block of at most 255 pixels gets its exact count from four entries
  // (the true count fits, so the wrap-around cancels); a larger block adds
  // up its columns in bands of at most 255 rows, each column a piece of at
  // most 255 pixels whose count two neighbouring pairs of entries give. The
  // mask's rows are read back from it (fila_mascara). The same bytes as the
  // mask, and no limit on the pixel count.
  BytesSinCeros sumas;
  // Which rows of the mask hold figure (1) or none (0), alto_px bytes, when
  // the table's builder knew it (the hole fill by runs); empty otherwise,
  // and the width search then finds them in the table.
  std::vector<std::uint8_t> filas_figura;

  // Figure pixels in the block [x0, x1) × [y0, y1) (x0 ≤ x1 ≤ ancho_px,
  // y0 ≤ y1 ≤ alto_px).
  std::uint64_t figura_en(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                          std::uint64_t y1) const noexcept {
    if ((x1 - x0) * (y1 - y0) <= PIEZA_MAXIMA) return figura_en_pieza(x0, y0, x1, y1);
    return figura_en_piezas(x0, y0, x1, y1);
  }

  // Largest block whose count four entries of `sumas` give exactly; also
  // the most rows of a band added up column by column.
  static constexpr std::uint64_t PIEZA_MAXIMA = 255;

  std::uint64_t figura_en_pieza(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                                std::uint64_t y1) const noexcept {
    return static_cast<std::uint8_t>(suma_hasta(x1, y1) - suma_hasta(x0, y1) - suma_hasta(x1, y0) +
                                     suma_hasta(x0, y0));
  }
  std::uint64_t figura_en_piezas(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                                 std::uint64_t y1) const noexcept;
  // Figure pixels in [0, x) × [0, y), mod 256.
  std::uint8_t suma_hasta(std::uint64_t x, std::uint64_t y) const noexcept {
    return x == 0 || y == 0 ? 0 : sumas[(y - 1) * ancho_px + (x - 1)];
  }
  // Table row y − 1, the sums up to row y (null for y = 0).
  const std::uint8_t* sumas_hasta_fila(std::uint64_t y) const noexcept {
    return y == 0 ? nullptr : sumas.data() + (y - 1) * ancho_px;
  }

  // Pixels [x0, x1) of row y of the mask, x1 − x0 bytes of 0 or 1, into
  // `destino`, recovered from `sumas` (a pixel's entry by
  // inclusion–exclusion, mod 256).
  void tramo_mascara(std::uint64_t y, std::uint64_t x0, std::uint64_t x1, std::uint8_t* destino) const noexcept;
  // The whole row y.
  void fila_mascara(std::uint64_t y, std::uint8_t* destino) const noexcept { tramo_mascara(y, 0, ancho_px, destino); }
};

// Builds the silhouette. Takes the picture by value so that its samples can
// be released as soon as they are no longer needed. Fails only with
// OpcionInvalida ("ancho debe ser > 0", "aspecto debe ser > 0"), checked
// before any pixel is looked at.
//
// Without colour the mask is written over the samples and the table over
// the mask, so the samples' buffer is the only picture-sized one (what it
// holds past the table is given back). With colour the samples are kept as
// the picture's colours beside one buffer of a byte a pixel, the mask and
// then the table.
Resultado<Silueta> extraer_silueta(ImagenDecodificada imagen, const Opciones& opciones);

// Builds `sumas` over `mascara` (ancho_px × alto_px bytes of 0 or 1, taken
// as the table's buffer); for silhouettes made by other means (tests, the
// heartbeat zoom). A mask of any other size gives a table of zeros.
void construir_sumas(Silueta& silueta, BytesSinCeros mascara);

}  // namespace tipomorfo
