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
#include "core/imagen/imagen.hpp"
#include "sistema/memoria.hpp"

namespace tipomorfo {

// Large blocks follow the memory policy of sistema/memoria.hpp.
namespace memoria {
using sistema::liberar;
using sistema::reservar;
}  // namespace memoria

// Storage of the summed-area table, two bytes a pixel, left uninitialised
// (it is written completely right after it is made): either a block of its
// own, or the spare capacity of the mask's buffer when the mask was written
// over samples of three or more bytes a pixel, which leaves at least two
// bytes a pixel unused behind it (no fresh memory at all). Borrowed storage
// stays valid while that buffer is not reallocated; a copy always gets a
// block of its own.
class TablaSumas {
 public:
  TablaSumas() = default;
  TablaSumas(const TablaSumas& otra) { *this = otra; }
  TablaSumas(TablaSumas&& otra) noexcept { *this = std::move(otra); }
  TablaSumas& operator=(const TablaSumas& otra);
  TablaSumas& operator=(TablaSumas&& otra) noexcept;
  ~TablaSumas() { clear(); }

  std::size_t size() const noexcept { return n_; }
  bool empty() const noexcept { return n_ == 0; }
  const std::uint16_t* data() const noexcept { return datos_; }
  std::uint16_t* data() noexcept { return datos_; }
  std::uint16_t operator[](std::size_t i) const noexcept { return datos_[i]; }

  // n entries in a block of its own.
  void dimensionar(std::size_t n);
  // n entries in the spare capacity of `duena` past its elements, when
  // there is room (returns false and changes nothing otherwise).
  bool en_sobrante(BytesSinCeros& duena, std::size_t n) noexcept;
  void clear() noexcept;

 private:
  std::uint16_t* datos_ = nullptr;
  std::size_t n_ = 0;
  bool propia_ = false;
};

// The picture's colours, one Rgb per pixel: either the decoded samples kept
// in their own layout (a drawing in colour keeps its picture instead of
// copying three bytes a pixel out of it) or colours given one by one, held
// as 8-bit RGB samples.
class ColoresPixeles {
 public:
  ColoresPixeles() = default;
  // Adopts the samples of `pixeles` pixels in layout `disposicion`.
  ColoresPixeles(BytesSinCeros muestras, Disposicion disposicion, std::size_t pixeles) noexcept
      : muestras_(std::move(muestras)), disposicion_(disposicion), pixeles_(pixeles) {}
  ColoresPixeles(const std::vector<Rgb>& colores);
  ColoresPixeles(std::initializer_list<Rgb> colores) : ColoresPixeles(std::vector<Rgb>(colores)) {}
  // `pixeles` black pixels (all sample bytes 0) in layout `disposicion`.
  static ColoresPixeles negros(std::size_t pixeles, Disposicion disposicion);

  std::size_t size() const noexcept { return pixeles_; }
  bool empty() const noexcept { return pixeles_ == 0; }
  Rgb operator[](std::size_t i) const noexcept;
  // Appends one colour; only for colours given one by one (layout Rgb8).
  void push_back(Rgb color);
  void clear() noexcept;

  Disposicion disposicion() const noexcept { return disposicion_; }
  const std::uint8_t* muestras() const noexcept { return muestras_.data(); }
  // Pixel `destino` takes the samples of pixel `i` of `origen`, which has
  // the same layout.
  void copiar_pixel(std::size_t destino, const ColoresPixeles& origen, std::size_t i) noexcept;

 private:
  BytesSinCeros muestras_;
  Disposicion disposicion_ = Disposicion::Rgb8;
  std::size_t pixeles_ = 0;
};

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

// Internal steps, exposed for testing.
namespace mascara {
// Element at position `indice` of the ascending sort of the values counted
// in `histograma` (which must hold more than `indice` values). Border
// medians and the border percentile are read this way: the border of a
// picture may hold hundreds of millions of samples, and sorting them is
// never needed.
std::uint8_t elemento_ordenado(const std::uint64_t (&histograma)[256], std::uint64_t indice) noexcept;

// Distance of a colour to the background colour on the 0-255 scale, by the
// single-precision formula. The mask itself reads it from TablaDistancias.
std::uint8_t distancia(Rgb color, Rgb fondo) noexcept;

// Sums of squared channel differences to `fondo` of n 8-bit RGB pixels
// from p: s[i] = (r − fondo.r)² + (g − fondo.g)² + (b − fondo.b)². The
// vectorial one runs the chosen vector path and returns true when the
// processor has it (false, writing nothing, otherwise);
// sumas_cuadrados_rgb8 takes the widest the processor has. All give the
// same values.
enum class CaminoVectorial { Ssse3, Avx2 };
void sumas_cuadrados_rgb8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept;
void sumas_cuadrados_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept;
bool sumas_cuadrados_rgb8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                                    std::uint32_t* s) noexcept;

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
  std::vector<std::uint8_t> por_suma_;
};

// Row y of the summed-area table from the row's mask bytes (0 or 1) and row
// y − 1 of the table (null for the first row). A vector path and its plain
// twin, which give the same bits.
void sumar_fila(const std::uint8_t* fila, const std::uint16_t* arriba, std::uint16_t* abajo,
                std::size_t ancho) noexcept;
void sumar_fila_simple(const std::uint8_t* fila, const std::uint16_t* arriba, std::uint16_t* abajo,
                       std::size_t ancho) noexcept;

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

// Turns background not reachable from the border (4-connectivity) into figure.
void rellenar_huecos(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto);
}  // namespace mascara

}  // namespace tipomorfo
