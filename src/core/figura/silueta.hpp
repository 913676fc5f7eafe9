// The figure mask: which pixels of the picture belong to the figure, found
// by transparency or by colour distance to the border's median colour, then
// closed, hole-filled and inverted as the options say. The mask is never
// cropped here. A summed-area table of the mask is built once, so that every
// cell grid costs O(cells) whatever the picture's size.
#pragma once

#include <cstdint>
#include <vector>

#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"
#include "core/comun/rgb.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

struct Silueta {
  std::vector<std::uint8_t> mascara;  // ancho_px × alto_px, 1 = figure, row-major
  // One colour per pixel, same indexing. Only filled when the request asked
  // for colour (Opciones::color); empty otherwise.
  std::vector<Rgb> colores;
  std::uint64_t ancho_px = 0;
  std::uint64_t alto_px = 0;
  float aspecto = 2.0f;
  // Summed-area table of `mascara`: (ancho_px + 1) × (alto_px + 1) entries,
  // sumas[y * (ancho_px + 1) + x] = figure pixels in [0, x) × [0, y).
  std::vector<std::uint32_t> sumas;

  // Figure pixels in the block [x0, x1) × [y0, y1).
  std::uint64_t figura_en(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                          std::uint64_t y1) const noexcept {
    const std::uint64_t w = ancho_px + 1;
    return std::uint64_t{sumas[y1 * w + x1]} - sumas[y0 * w + x1] - sumas[y1 * w + x0] +
           sumas[y0 * w + x0];
  }
};

// Builds the silhouette. Takes the picture by value so that its samples can
// be released as soon as they are no longer needed. Fails only with
// OpcionInvalida ("ancho debe ser > 0", "aspecto debe ser > 0"), checked
// before any pixel is looked at.
Resultado<Silueta> extraer_silueta(ImagenDecodificada imagen, const Opciones& opciones);

// (Re)builds `sumas` from `mascara`; for silhouettes made by other means
// (tests, the heartbeat zoom).
void construir_sumas(Silueta& silueta);

// Internal steps, exposed for testing.
namespace mascara {
Rgb color_de_fondo(const std::vector<Rgb>& borde_en_orden);
std::uint8_t umbral_otsu(const std::uint64_t (&histograma)[256], std::uint64_t total_pixeles);
// Closing with a (2r+1)×(2r+1) square done as four separable passes.
void suavizar_mascara(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto,
                      std::uint64_t radio);
// Turns background not reachable from the border (4-connectivity) into figure.
void rellenar_huecos(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto);
}  // namespace mascara

}  // namespace tipomorfo
