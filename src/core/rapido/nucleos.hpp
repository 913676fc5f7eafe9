// The per-pixel kernels of the mask, each a fast path with its plain twin
// (same file, same results bit for bit, held equal by tests). The plain
// twin is the reference; the unsuffixed function takes rapido::elegido().
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/comun/rgb.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo::mascara {

using CaminoVectorial = rapido::Camino;

// Sums of squared channel differences to `fondo` of n 8-bit RGB pixels
// from p: s[i] = (r − fondo.r)² + (g − fondo.g)² + (b − fondo.b)². The
// vectorial one runs the chosen path and returns true when the processor
// has it (false, writing nothing, otherwise).
void sumas_cuadrados_rgb8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept;
void sumas_cuadrados_rgb8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept;
bool sumas_cuadrados_rgb8_vectorial(CaminoVectorial camino, const std::uint8_t* p, std::size_t n, Rgb fondo,
                                    std::uint32_t* s) noexcept;

// Mask bytes of n pixels of one byte each through a table of 0s and 1s:
// m[i] = figura[v[i]]. `m` is either `v` itself (in place) or a buffer
// that does not overlap it.
void figura_por_valor(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                      std::uint8_t* m) noexcept;
void figura_por_valor_simple(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                             std::uint8_t* m) noexcept;

// The same for n 8-bit RGBA pixels (alpha not counted), returning the
// smallest alpha among them (255 for none). The fast one takes the AVX2
// path when rapido::elegido() names it.
std::uint8_t sumas_cuadrados_rgba8(const std::uint8_t* p, std::size_t n, Rgb fondo, std::uint32_t* s) noexcept;
std::uint8_t sumas_cuadrados_rgba8_simple(const std::uint8_t* p, std::size_t n, Rgb fondo,
                                          std::uint32_t* s) noexcept;

// Row y of the summed-area table from the row's mask bytes (0 or 1) and row
// y − 1 of the table (null for the first row).
void sumar_fila(const std::uint8_t* fila, const std::uint16_t* arriba, std::uint16_t* abajo,
                std::size_t ancho) noexcept;
void sumar_fila_simple(const std::uint8_t* fila, const std::uint16_t* arriba, std::uint16_t* abajo,
                       std::size_t ancho) noexcept;

// Mask bytes of pixels [x0, x1) of row y read back from the summed-area
// table: `abajo` is table row y, `arriba` row y − 1 (null for the first row).
void pixeles_de_sumas(const std::uint16_t* arriba, const std::uint16_t* abajo, std::size_t x0, std::size_t x1,
                      std::uint8_t* destino) noexcept;
void pixeles_de_sumas_simple(const std::uint16_t* arriba, const std::uint16_t* abajo, std::size_t x0,
                             std::size_t x1, std::uint8_t* destino) noexcept;

// Runs of zero bytes, for the flood fill of the background: one past the
// last 0 of the run that starts at x (< n), and the first index of the run
// that ends at x (f[x] == 0). The fast ones look at eight bytes a word on
// little-endian machines; `por_palabras` false takes the plain byte loop.
std::size_t fin_de_ceros(const std::uint8_t* f, std::size_t x, std::size_t n, bool por_palabras) noexcept;
std::size_t inicio_de_ceros(const std::uint8_t* f, std::size_t x, bool por_palabras) noexcept;

}  // namespace tipomorfo::mascara
