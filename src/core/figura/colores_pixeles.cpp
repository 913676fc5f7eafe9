// The picture's colours as the silhouette keeps them: read through the
// layout reader of the samples, or through the palette of the indices, so
// that no per-pixel copy is needed.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/figura/pixeles.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {

namespace {
// Size of one pixel in expanded samples, not in indices: Rgb8 gives 3 × 1 = 3.
std::size_t bytes_por_pixel(Disposicion d) noexcept { return std::size_t{canales(d)} * bytes_por_muestra(d); }
}  // namespace

// `disposicion` is the layout the indices expand to through the palette; the stored data itself
// stays at one byte per pixel.
ColoresPixeles::ColoresPixeles(BytesSinCeros indices, std::vector<Entrada> paleta, Disposicion disposicion,
                               std::size_t pixeles)
    : muestras_(std::move(indices)), paleta_(std::move(paleta)), disposicion_(disposicion), pixeles_(pixeles) {
  // An index can be any byte from 0 to 255, so a full palette lets the lookups go without a range
  // check.
  if (paleta_.size() != 256) throw std::logic_error("ColoresPixeles: la paleta no tiene 256 entradas");
}

ColoresPixeles::ColoresPixeles(const std::vector<Rgb>& colores)
    : disposicion_(Disposicion::Rgb8), pixeles_(colores.size()) {
  muestras_.reserve(3 * colores.size());
  for (const Rgb& c : colores) muestras_.insert(muestras_.end(), {c.r, c.g, c.b});
}

// The result takes a form that copiar_pixel can fill from `forma`: the same indices and palette,
// or expanded samples.
ColoresPixeles ColoresPixeles::negros(std::size_t pixeles, const ColoresPixeles& forma) {
  if (forma.indexada()) {
    const auto negra = std::find_if(forma.paleta_.begin(), forma.paleta_.end(),
                                    [](const Entrada& e) { return e[0] == 0 && e[1] == 0 && e[2] == 0; });
    if (negra != forma.paleta_.end()) {
      // With the first black entry at position 7, every index byte is 7.
      return ColoresPixeles(BytesSinCeros(pixeles, static_cast<std::uint8_t>(negra - forma.paleta_.begin())),
                            forma.paleta_, forma.disposicion_, pixeles);
    }
  }
  // Also reached by an indexed `forma` whose palette has no black: 10 pixels of Rgb8 become 30
  // zero bytes, and copiar_pixel then expands each index.
  return ColoresPixeles(BytesSinCeros(pixeles * bytes_por_pixel(forma.disposicion_), 0), forma.disposicion_,
                        pixeles, forma.azul_primero_);
}

Rgb ColoresPixeles::operator[](std::size_t i) const noexcept {
  if (indexada()) {
    const Entrada& e = paleta_[muestras_[i]];
    return Rgb{e[0], e[1], e[2]};
  }
  return con_lector([&](auto lector) {
    using L = decltype(lector);
    const pixeles::Rgba p = L::leer(muestras_.data() + i * L::paso);
    return Rgb{p.r, p.g, p.b};
  });
}

void ColoresPixeles::push_back(Rgb color) {
  // An empty object drops its former layout, since clear() leaves disposicion_ and azul_primero_
  // as they were.
  if (pixeles_ == 0) {
    disposicion_ = Disposicion::Rgb8;
    paleta_.clear();
    azul_primero_ = false;
  }
  if (disposicion_ != Disposicion::Rgb8 || indexada()) {
    throw std::logic_error("ColoresPixeles: push_back sobre muestras");
  }
  muestras_.insert(muestras_.end(), {color.r, color.g, color.b});
  ++pixeles_;
}

void ColoresPixeles::clear() noexcept {
  muestras_.clear();
  paleta_.clear();
  pixeles_ = 0;
}

// Nothing is checked: both positions must be in range and the two layouts must match, as negros
// arranges.
void ColoresPixeles::copiar_pixel(std::size_t destino, const ColoresPixeles& origen, std::size_t i) noexcept {
  // The bare index is copied, so `origen` must be indexed with the same palette.
  if (indexada()) {
    muestras_[destino] = origen.muestras_[i];
    return;
  }
  const std::size_t paso = bytes_por_pixel(disposicion_);
  if (origen.indexada()) {
    // The expanded layout of origen's (Rgb8 or Rgba8): its entry's first bytes.
    std::memcpy(muestras_.data() + destino * paso, origen.paleta_[origen.muestras_[i]].data(), paso);
    return;
  }
  std::memcpy(muestras_.data() + destino * paso, origen.muestras_.data() + i * paso, paso);
}

}  // namespace tipomorfo
