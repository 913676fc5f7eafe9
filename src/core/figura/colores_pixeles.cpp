// The picture's colours as the silhouette keeps them: read through the
// layout reader of the samples, so that no per-pixel copy is needed.
#include <cstring>
#include <stdexcept>

#include "core/figura/pixeles.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {

namespace {
std::size_t bytes_por_pixel(Disposicion d) noexcept { return std::size_t{canales(d)} * bytes_por_muestra(d); }
}  // namespace

ColoresPixeles::ColoresPixeles(const std::vector<Rgb>& colores)
    : disposicion_(Disposicion::Rgb8), pixeles_(colores.size()) {
  muestras_.reserve(3 * colores.size());
  for (const Rgb& c : colores) muestras_.insert(muestras_.end(), {c.r, c.g, c.b});
}

ColoresPixeles ColoresPixeles::negros(std::size_t pixeles, Disposicion disposicion) {
  return ColoresPixeles(BytesSinCeros(pixeles * bytes_por_pixel(disposicion), 0), disposicion, pixeles);
}

Rgb ColoresPixeles::operator[](std::size_t i) const noexcept {
  return pixeles::con_lector(disposicion_, [&](auto lector) {
    using L = decltype(lector);
    const pixeles::Rgba p = L::leer(muestras_.data() + i * L::paso);
    return Rgb{p.r, p.g, p.b};
  });
}

void ColoresPixeles::push_back(Rgb color) {
  if (pixeles_ == 0) disposicion_ = Disposicion::Rgb8;
  if (disposicion_ != Disposicion::Rgb8) throw std::logic_error("ColoresPixeles: push_back sobre muestras");
  muestras_.insert(muestras_.end(), {color.r, color.g, color.b});
  ++pixeles_;
}

void ColoresPixeles::clear() noexcept {
  muestras_.clear();
  pixeles_ = 0;
}

void ColoresPixeles::copiar_pixel(std::size_t destino, const ColoresPixeles& origen, std::size_t i) noexcept {
  const std::size_t paso = bytes_por_pixel(disposicion_);
  std::memcpy(muestras_.data() + destino * paso, origen.muestras_.data() + i * paso, paso);
}

}  // namespace tipomorfo
