// A silhouette's picture colours, one Rgb per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/comun/bytes_sin_ceros.hpp"
#include "core/comun/rgb.hpp"
#include "core/figura/pixeles.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

// The picture's colours, one Rgb per pixel, in one of three forms:
// - the decoded samples kept in their own layout (a drawing in colour keeps
//   its picture instead of copying three bytes a pixel out of it), 8-bit
//   RGBA possibly blue first (azul_primero(): a 32-bit BMP's own rows);
// - a palette picture's indices, one byte a pixel, with its 256-entry
//   palette (indexada()): the colour of pixel i is paleta()[muestras()[i]],
//   and disposicion() is the layout the picture has once expanded;
// - colours given one by one, held as 8-bit RGB samples.
class ColoresPixeles {
 public:
  using Entrada = std::array<std::uint8_t, 4>;  // r, g, b, a

  ColoresPixeles() = default;
  // Adopts the samples of `pixeles` pixels in layout `disposicion`; with
  // `azul_primero` (Rgba8 only) their bytes are blue, green, red, alpha.
  ColoresPixeles(BytesSinCeros muestras, Disposicion disposicion, std::size_t pixeles,
                 bool azul_primero = false) noexcept
      : muestras_(std::move(muestras)), disposicion_(disposicion), pixeles_(pixeles), azul_primero_(azul_primero) {}
  // Adopts `pixeles` palette indices and their palette (exactly 256
  // entries, so that every byte is an index); `disposicion` is the layout
  // of the expanded picture.
  ColoresPixeles(BytesSinCeros indices, std::vector<Entrada> paleta, Disposicion disposicion, std::size_t pixeles);
  ColoresPixeles(const std::vector<Rgb>& colores);
  ColoresPixeles(std::initializer_list<Rgb> colores) : ColoresPixeles(std::vector<Rgb>(colores)) {}
  // `pixeles` black pixels in the form of `forma`: all sample bytes 0 in its
  // layout, or, for indices, the index of a black palette entry with the
  // same palette. A palette without a black entry gives the expanded layout
  // instead (all bytes 0), which copiar_pixel also fills from `forma`.
  static ColoresPixeles negros(std::size_t pixeles, const ColoresPixeles& forma);

  std::size_t size() const noexcept { return pixeles_; }
  bool empty() const noexcept { return pixeles_ == 0; }
  Rgb operator[](std::size_t i) const noexcept;
  // Appends one colour; only for colours given one by one (layout Rgb8).
  void push_back(Rgb color);
  void clear() noexcept;

  Disposicion disposicion() const noexcept { return disposicion_; }
  bool azul_primero() const noexcept { return azul_primero_; }
  // Calls f with the reader of the samples (pixeles::Bgra8 for blue-first
  // ones, that of disposicion() otherwise); not for an indexed form.
  template <class F>
  decltype(auto) con_lector(F&& f) const {
    if (azul_primero_) return f(pixeles::Bgra8{});
    return pixeles::con_lector(disposicion_, f);
  }
  bool indexada() const noexcept { return !paleta_.empty(); }
  // The 256 entries of an indexed form; nullptr for the others.
  const Entrada* paleta() const noexcept { return paleta_.empty() ? nullptr : paleta_.data(); }
  // The samples, or the indices of an indexed form.
  const std::uint8_t* muestras() const noexcept { return muestras_.data(); }
  // Pixel `destino` takes the colour of pixel `i` of `origen`, which has
  // the same form (same layout, or indices into the same palette), or is
  // indexed while this one holds its expanded layout.
  void copiar_pixel(std::size_t destino, const ColoresPixeles& origen, std::size_t i) noexcept;

 private:
  BytesSinCeros muestras_;
  std::vector<Entrada> paleta_;
  Disposicion disposicion_ = Disposicion::Rgb8;
  std::size_t pixeles_ = 0;
  bool azul_primero_ = false;
};

}  // namespace tipomorfo
