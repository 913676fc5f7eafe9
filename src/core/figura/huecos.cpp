// Hole filling: a scanline flood of the background from the border. It
// reaches exactly the background pixels 4-connected to a border background
// pixel, like a flood of single pixels would, but keeps pending spans of a
// row instead of pixels, so its stack stays a small fraction of the picture
// even for large backgrounds (about half a byte per pixel on 12-megapixel
// random noise, the worst mask measured; a few kilobytes on photos).
// Reached pixels are marked in the mask itself.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"
#include "core/rapido/nucleos.hpp"

namespace tipomorfo::mascara {

namespace {

constexpr std::uint8_t ALCANZADO = 2;

// Pixels [a, b] of row y are to be looked at: every background run that
// meets them is reached. The span was pushed by a run of row y − dy that
// covered at least [a, b], so only the parts of a run found here that stick
// out of [a, b] need a look back at row y − dy; without that, a long
// corridor would leave one useless span per row on the stack and scan every
// row twice. dy = 0 marks a seed, which looks both ways.
template <class I>
struct Tramo {
  I y, a, b;
  std::int8_t dy;
};

template <class I>
class Inundacion {
 public:
  Inundacion(std::uint8_t* m, std::size_t ancho, std::size_t alto) : m_(m), ancho_(ancho), alto_(alto) {}

  void desde(std::size_t x, std::size_t y) {
    if (m_[y * ancho_ + x] != 0) return;
    empujar(y, x, x, 0);
    while (!pendientes_.empty()) {
      const Tramo<I> t = pendientes_.back();
      pendientes_.pop_back();
      recorrer(t);
    }
  }

  std::size_t maximo() const noexcept { return maximo_; }

 private:
  void empujar(std::size_t y, std::size_t a, std::size_t b, int dy) {
    pendientes_.push_back({static_cast<I>(y), static_cast<I>(a), static_cast<I>(b), static_cast<std::int8_t>(dy)});
    if (pendientes_.size() > maximo_) maximo_ = pendientes_.size();
  }

  // Pushes [a, b] of row y + dy when that row exists.
  void hacia(std::size_t y, int dy, std::size_t a, std::size_t b) {
    if (dy < 0 ? y > 0 : y + 1 < alto_) empujar(dy < 0 ? y - 1 : y + 1, a, b, dy);
  }

  void recorrer(const Tramo<I>& t) {
    const std::size_t y = t.y, a = t.a, b = t.b;
    std::uint8_t* fila = m_ + y * ancho_;
    std::size_t x = a;
    while (x <= b) {
      const void* cero = std::memchr(fila + x, 0, b - x + 1);
      if (cero == nullptr) break;
      x = static_cast<std::size_t>(static_cast<const std::uint8_t*>(cero) - fila);
      const std::size_t izq = inicio_de_ceros(fila, x, por_palabras_);
      const std::size_t der = alcanzar_ceros(fila, x, ancho_, ALCANZADO, camino_) - 1;
      std::memset(fila + izq, ALCANZADO, x - izq);
      if (t.dy == 0) {
        hacia(y, -1, izq, der);
        hacia(y, 1, izq, der);
      } else {
        hacia(y, t.dy, izq, der);
        if (izq < a) hacia(y, -t.dy, izq, a - 1);
        if (der > b) hacia(y, -t.dy, b + 1, der);
      }
      x = der + 2;  // der + 1 is figure or past the row
    }
  }

  std::uint8_t* m_;
  std::size_t ancho_;
  std::size_t alto_;
  std::vector<Tramo<I>> pendientes_;
  std::size_t maximo_ = 0;
  const rapido::Camino camino_ = rapido::elegido();
  const bool por_palabras_ = camino_ != rapido::Camino::Simple;
};

template <class I>
std::size_t inundar(std::uint8_t* m, std::size_t ancho, std::size_t alto) {
  Inundacion<I> inundacion(m, ancho, alto);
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
}  // namespace

std::size_t marcar_fondo_exterior(std::uint8_t* mascara, std::uint64_t ancho, std::uint64_t alto) {
  if (ancho == 0 || alto == 0) return 0;
  // Decoded pictures have 32-bit sides: spans of 32-bit fields halve the stack.
  if (ancho <= UINT32_MAX && alto <= UINT32_MAX) return inundar<std::uint32_t>(mascara, ancho, alto);
  return inundar<std::uint64_t>(mascara, ancho, alto);
}

std::size_t marcar_fondo_exterior(std::vector<std::uint8_t>& mascara, std::uint64_t ancho,
                                  std::uint64_t alto) {
  return marcar_fondo_exterior(mascara.data(), ancho, alto);
}

void rellenar_huecos(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto) {
  marcar_fondo_exterior(mascara, ancho, alto);
  for (std::uint8_t& v : mascara) v = v == ALCANZADO ? 0 : 1;
}

}  // namespace tipomorfo::mascara
