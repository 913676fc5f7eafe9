// The steps of the mask, internal to the figure component and exposed for
// testing: border statistics, the distance to the background colour, the
// automatic threshold, the closing and the hole fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/comun/bytes_sin_ceros.hpp"
#include "core/comun/rgb.hpp"
#include "core/rapido/nucleos.hpp"

namespace tipomorfo {

// Internal steps, exposed for testing.
namespace mascara {
// Element at position `indice` of the ascending sort of the values counted
// in `histograma` (which must hold more than `indice` values). Border
// medians and the border percentile are read this way: the border of a
// picture may hold hundreds of millions of samples, and sorting them is
// never needed.
std::uint8_t elemento_ordenado(const std::uint64_t (&histograma)[256], std::uint64_t indice) noexcept;

// Distance of a colour to the background colour on the 0-255 scale, by the
// single-precision formula. The mask itself reads it from TablaDistancias,
// or on the vector paths has it computed from the samples (8-bit RGB and
// RGBA, mascara::distancias_rgb8 and mascara::distancias_rgba8_vectorial).
std::uint8_t distancia(Rgb color, Rgb fondo) noexcept;

// The distance depends only on the integer sum of squared channel
// differences (at most 3 × 255² = 195075, exact in single precision), so a
// table indexed by that sum gives it without a square root per pixel.
class TablaDistancias {
 public:
  explicit TablaDistancias(Rgb fondo);
  std::uint8_t operator()(std::uint8_t r, std::uint8_t g, std::uint8_t b) const noexcept {
    return por_suma_[std::size_t{cuadrados_[0][r]} + cuadrados_[1][g] + cuadrados_[2][b]];
  }
  // The distance for a sum of squared differences (at most 3 × 255²).
  std::uint8_t de_suma(std::uint32_t suma) const noexcept { return por_suma_[suma]; }
  // The entry for `suma` straight from the formula, for checking the table.
  static std::uint8_t por_formula(std::size_t suma) noexcept;
  static constexpr std::size_t SUMAS = 3 * 255 * 255 + 1;
  // The table itself, indexed by that sum.
  const std::uint8_t* por_suma() const noexcept { return por_suma_.data(); }

 private:
  std::uint32_t cuadrados_[3][256];
  BytesSinCeros por_suma_;  // every entry written by the constructor
};

std::uint8_t umbral_otsu(const std::uint64_t (&histograma)[256], std::uint64_t total_pixeles);

// Closing with a (2r+1)×(2r+1) square done as four separable passes
// (dilate rows, dilate columns, erode rows, erode columns), windows cut at
// the picture's edges. Cost and memory do not depend on the radius.
void suavizar_mascara(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto,
                      std::uint64_t radio);
void suavizar_mascara(std::uint8_t* mascara, std::uint64_t ancho, std::uint64_t alto, std::uint64_t radio);

// Marks with 2 every background pixel (0) that a 4-connected flood from the
// border reaches; figure (1) and unreached background stay as they are.
// Returns the largest number of pending spans it held at once.
std::size_t marcar_fondo_exterior(std::vector<std::uint8_t>& mascara, std::uint64_t ancho,
                                  std::uint64_t alto);
std::size_t marcar_fondo_exterior(std::uint8_t* mascara, std::uint64_t ancho, std::uint64_t alto);

// The hole fill, the inversion and the summed-area table in two passes
// over runs instead of pixels: the background runs of every row of the
// mask (0 = background, anything else figure) are found and joined across
// rows into 4-connected components, those that meet the border being the
// background that the flood reaches (marcar_fondo_exterior), and each table
// row is then written from its row's runs alone. `sumas` (ancho × alto
// bytes, which may be the mask itself) ends as the table of the mask
// construir_sumas would build after the hole fill (unless `huecos`) and the
// inversion (when `invertir`). A mask of more than one run for every 64
// pixels (noise) makes it give up, returning false with `sumas` and the
// mask untouched. With `filas_figura`, it also gets what
// Silueta::filas_figura holds: for each row of the finished mask, 1 when it
// holds figure (left as it was when giving up).
bool sumas_por_tramos(std::uint8_t* mascara, std::size_t ancho, std::size_t alto, bool huecos, bool invertir,
                      std::vector<std::uint8_t>* filas_figura = nullptr);
// The same for the mask of values through a table (figura_por_valor),
// looked up row by row and never stored; `sumas` may be `valores` itself.
bool sumas_por_tramos(const std::uint8_t* valores, const FiguraPorValor& figura, std::uint8_t* sumas,
                      std::size_t ancho, std::size_t alto, bool huecos, bool invertir,
                      std::vector<std::uint8_t>* filas_figura = nullptr);

// Turns background not reachable from the border (4-connectivity) into figure.
void rellenar_huecos(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto);
}  // namespace mascara

}  // namespace tipomorfo
