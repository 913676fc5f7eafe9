// Hole filling: a scanline flood of the background from the border. It
// reaches exactly the background pixels 4-connected to a border background
// pixel, like a flood of single pixels would, but keeps pending spans of a
// row instead of pixels, so its stack stays a small fraction of the picture
// even for large backgrounds. Reached pixels are marked in the mask itself.
#include <vector>

#include "core/figura/silueta.hpp"

namespace tipomorfo::mascara {

namespace {

constexpr std::uint8_t ALCANZADO = 2;

// Pixels [a, b] of row y are to be looked at: every background run that
// meets them is reached.
struct Tramo {
  std::size_t y, a, b;
};

class Inundacion {
 public:
  Inundacion(std::uint8_t* m, std::size_t ancho, std::size_t alto) : m_(m), ancho_(ancho), alto_(alto) {}

  void desde(std::size_t x, std::size_t y) {
    if (m_[y * ancho_ + x] != 0) return;
    pendientes_.push_back({y, x, x});
    while (!pendientes_.empty()) {
      const Tramo t = pendientes_.back();
      pendientes_.pop_back();
      recorrer(t);
    }
  }

  std::size_t maximo() const noexcept { return maximo_; }

 private:
  void recorrer(const Tramo& t) {
    std::uint8_t* fila = m_ + t.y * ancho_;
    std::size_t x = t.a;
    while (x <= t.b) {
      if (fila[x] != 0) {
        ++x;
        continue;
      }
      std::size_t izq = x;
      while (izq > 0 && fila[izq - 1] == 0) --izq;
      std::size_t der = x;
      while (der + 1 < ancho_ && fila[der + 1] == 0) ++der;
      for (std::size_t i = izq; i <= der; ++i) fila[i] = ALCANZADO;
      if (t.y > 0) pendientes_.push_back({t.y - 1, izq, der});
      if (t.y + 1 < alto_) pendientes_.push_back({t.y + 1, izq, der});
      if (pendientes_.size() > maximo_) maximo_ = pendientes_.size();
      x = der + 2;  // der + 1 is figure or past the row
    }
  }

  std::uint8_t* m_;
  std::size_t ancho_;
  std::size_t alto_;
  std::vector<Tramo> pendientes_;
  std::size_t maximo_ = 0;
};

}  // namespace

std::size_t marcar_fondo_exterior(std::vector<std::uint8_t>& mascara, std::uint64_t ancho,
                                  std::uint64_t alto) {
  if (ancho == 0 || alto == 0) return 0;
  Inundacion inundacion(mascara.data(), ancho, alto);
  for (std::size_t x = 0; x < ancho; ++x) {
    inundacion.desde(x, 0);
    inundacion.desde(x, alto - 1);
  }
  for (std::size_t y = 0; y < alto; ++y) {
    inundacion.desde(0, y);
    inundacion.desde(ancho - 1, y);
  }
  return inundacion.maximo();
}

void rellenar_huecos(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto) {
  marcar_fondo_exterior(mascara, ancho, alto);
  for (std::uint8_t& v : mascara) v = v == ALCANZADO ? 0 : 1;
}

}  // namespace tipomorfo::mascara
