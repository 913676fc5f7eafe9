// A silhouette's picture colours, one Rgb per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/comun/bytes_sin_ceros.hpp"
#include "core/comun/rgb.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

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

}  // namespace tipomorfo
