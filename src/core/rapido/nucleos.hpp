// The per-pixel kernels of the mask, each a fast path with its plain twin
// (same file, same results bit for bit, held equal by tests). The plain
// twin is the reference; the unsuffixed function takes rapido::elegido().
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/comun/rgb.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo::mascara {

using CaminoVectorial = rapido::Camino;

// Sums of squared channel differences to `fondo` of n 8-bit RGB pixels
// from p: s[i] = (r − fondo.r)² + (g − fondo.g)² + (b − fondo.b)².
void sumas_cuadrados_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept;

// The distances of the same pixels, straight from the samples: d[i] =
// distancia_de_suma of pixel i's sum, the sums never stored. `d` may be `p`
// itself (pixel i's byte is written at i, never past the bytes of pixels
// not yet read), or must not overlap it. The vectorial one runs the chosen
// path and returns true when it has one of its own and the processor has
// it (false, writing nothing, otherwise); the unsuffixed one takes
// rapido::elegido_con_avx512(), this being a kernel with an AVX-512 path.
void distancias_rgb8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint8_t* d) noexcept;
void distancias_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint8_t* d) noexcept;
bool distancias_rgb8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                               std::uint8_t* d) noexcept;

// The same for n 8-bit RGBA pixels (alpha not counted), returning the
// smallest alpha among them (255 for none): for the plain path's table.
std::uint8_t sumas_cuadrados_rgba8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                          std::uint32_t* s) noexcept;

// The distances of n 8-bit RGBA pixels straight from the samples (alpha
// not counted), as distancias_rgb8 for RGB, returning the smallest alpha
// among them (255 for none), found in the same pass. `d` may be `p` itself
// or lie before it (pixel i's byte is written at i once the pixel is read),
// or must not overlap it. The vectorial one runs the chosen path and
// returns true, with the smallest alpha in `alfa`, when it has one of its
// own and the processor has it (false, writing nothing, otherwise).
std::uint8_t distancias_rgba8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint8_t* d) noexcept;
bool distancias_rgba8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                                std::uint8_t* d, std::uint8_t& alfa) noexcept;

// Distance to the background colour on the 0-255 scale of a sum of squared
// channel differences d (as a float, exact for every sum of three 8-bit
// differences): √d × 255 / 441.7 in single precision, multiplied before
// dividing, rounded half away from zero and clamped to a byte.
inline std::uint8_t distancia_de_suma(float d) noexcept {
  const float v = std::round(std::sqrt(d) * 255.0f / 441.7f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

// Row y of the summed-area table (modulo 256) written over row y of the
// mask: `fila` holds the row's mask bytes (0 or 1) on entry and the table
// row on return; `arriba` is table row y − 1 (null for the first row). Each
// byte is read before it is written, so the table can take the mask's place.
void sumar_fila(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho) noexcept;
void sumar_fila_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho) noexcept;
// The same after turning each mask byte v into (v != fondo) ^ invertir,
// in the same pass: the mask's last step (the flood's reached background,
// 2, or plain background, 0, becomes 0; the rest 1; all of it inverted on
// request) fused with the table's.
void sumar_fila_marcada(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho, std::uint8_t fondo,
                        bool invertir) noexcept;
void sumar_fila_marcada_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho,
                               std::uint8_t fondo, bool invertir) noexcept;

// Mask bytes of pixels [x0, x1) of row y read back from the summed-area
// table: `abajo` is table row y, `arriba` row y − 1 (null for the first row).
// With `abajo` row y1 − 1 and `arriba` row y0 − 1 instead, the same bytes
// are the column counts of the band of rows [y0, y1), exact while it holds
// at most 255 rows.
void pixeles_de_sumas(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0, std::size_t x1,
                      std::uint8_t* destino) noexcept;
void pixeles_de_sumas_simple(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                             std::size_t x1, std::uint8_t* destino) noexcept;

// Figure pixels of the block [x0, x1) × [y0, y1) of at most 255 rows, from
// table rows `abajo` = y1 − 1 and `arriba` = y0 − 1 (null when y0 is 0):
// the sum of the block's column counts, each below 256 and so exact modulo
// 256, one piece of at most 255 pixels a column.
std::uint64_t figura_en_columnas(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                                 std::size_t x1) noexcept;
std::uint64_t figura_en_columnas_simple(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                                        std::size_t x1) noexcept;

// The running count of the same band along its columns from x0, modulo
// 65536: e[k] = figure pixels of the band in columns [x0, x0 + k), for
// k = 0 to x1 − x0 (x0 ≤ x1). A block [a, b) within [x0, x1) of fewer
// than 65536 pixels has exactly e[b − x0] − e[a − x0] (mod 65536) of them,
// however wide it is. The AVX2 path forms sixteen counts a step, the
// AVX-512 one 32.
void cuentas_de_banda(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0, std::size_t x1,
                      std::uint16_t* e) noexcept;
void cuentas_de_banda_simple(const std::uint8_t* arriba, const std::uint8_t* abajo, std::size_t x0,
                             std::size_t x1, std::uint16_t* e) noexcept;

// The mask of pixels that are one of 256 values (palette indices, grey
// levels): m[i] = figura[v[i]] for i < n. Every entry of `figura` is 0 or 1
// (the vectorial one refuses any other table, returning false, as it does
// for a path the processor lacks). `m` may be `v` itself.
void figura_por_valor(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                      std::uint8_t* m) noexcept;
void figura_por_valor_simple(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                             std::uint8_t* m) noexcept;
bool figura_por_valor_vectorial(CaminoVectorial camino, const std::uint8_t* v, std::size_t n,
                                const std::uint8_t (&figura)[256], std::uint8_t* m) noexcept;
// figura_por_valor for many stretches of values with one table: what kind
// of table it is (one answer, one cyclic run of 0s, any other) and its bit
// tables are worked out once, when it is built, on the path
// rapido::elegido() names then. aplicar(v, n, m) writes what
// figura_por_valor(v, n, figura, m) would.
class FiguraPorValor {
 public:
  explicit FiguraPorValor(const std::uint8_t (&figura)[256]) noexcept;
  void aplicar(const std::uint8_t* v, std::size_t n, std::uint8_t* m) const noexcept;
  // tramos_de_ceros of the mask aplicar would write, without writing it
  // where the path can tell the mask's bits straight from the values (AVX2,
  // a comparison or bit tables; AVX-512 with VBMI, any table): `hueco`,
  // room for n bytes, takes the mask (or its last stretch) otherwise.
  std::size_t tramos_de_ceros(const std::uint8_t* v, std::size_t n, std::uint8_t* hueco,
                              std::uint32_t* pares) const noexcept;

 private:
  enum class Forma : unsigned char { Tabla, Constante, Comparacion, Bits };
  std::uint8_t figura_[256];
  Forma forma_ = Forma::Tabla;
  rapido::Camino camino_;
  bool con_avx512_;  // the runs' AVX-512 path (rapido::elegido_con_avx512() with VBMI)
  std::uint8_t desde_ = 0, ceros_ = 0;             // Comparacion: the run of 0s
  // Bits: the two shuffle tables (only the x86 paths read them).
  [[maybe_unused]] alignas(16) std::uint8_t bajo_[16] = {}, alto_[16] = {};
};

// Runs of zero bytes, for the flood fill of the background: one past the
// last 0 of the run that starts at x (< n), and the first index of the run
// that ends at x (f[x] == 0). The fast ones look at eight bytes a word on
// little-endian machines; `por_palabras` false takes the plain byte loop.
std::size_t fin_de_ceros(const std::uint8_t* f, std::size_t x, std::size_t n, bool por_palabras) noexcept;
std::size_t inicio_de_ceros(const std::uint8_t* f, std::size_t x, bool por_palabras) noexcept;

// The flood's step over a run: writes `marca` (not 0) over the run of zero
// bytes that starts at x (< n) and returns one past its end, as
// fin_de_ceros would have found it. The fast one takes `camino` (the plain
// loop for Simple, whole vector blocks for AVX2 where the processor has it,
// words otherwise).
std::size_t alcanzar_ceros(std::uint8_t* f, std::size_t x, std::size_t n, std::uint8_t marca,
                           rapido::Camino camino) noexcept;
std::size_t alcanzar_ceros_simple(std::uint8_t* f, std::size_t x, std::size_t n, std::uint8_t marca) noexcept;

// The runs of zero bytes of f[0, n), as the places where "byte is 0"
// changes: pares[2k] and pares[2k + 1] are the start and one past the end of
// run k. Returns the number of places written (twice the runs); `pares`
// must have room for n + 1 of them.
std::size_t tramos_de_ceros(const std::uint8_t* f, std::size_t n, std::uint32_t* pares) noexcept;
std::size_t tramos_de_ceros_simple(const std::uint8_t* f, std::size_t n, std::uint32_t* pares) noexcept;
// The same changes of f[0, n) written at base + x from pares[k] on, the
// byte before f[0] being taken as 0 when `antes`, a run still open at the
// end closed at base + n; returns the new number of places. A vector path
// ends its row with it.
std::size_t cambios_de_ceros(const std::uint8_t* f, std::size_t n, std::size_t base, bool antes,
                             std::uint32_t* pares, std::size_t k) noexcept;

// A row of the summed-area table (modulo 256) from the row's runs: the
// mask row is `dentro` (0 or 1) on the `num_pares` runs [pares[2k],
// pares[2k + 1]) (in order, apart, within [0, ancho)) and 1 − dentro
// elsewhere; `arriba` is table row y − 1 (null for the first row). Every
// byte of `fila` is written, none read.
void sumar_fila_de_tramos(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho,
                          const std::uint32_t* pares, std::size_t num_pares, std::uint8_t dentro) noexcept;
void sumar_fila_de_tramos_simple(std::uint8_t* fila, const std::uint8_t* arriba, std::size_t ancho,
                                 const std::uint32_t* pares, std::size_t num_pares, std::uint8_t dentro) noexcept;

}  // namespace tipomorfo::mascara
