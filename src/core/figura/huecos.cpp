// Hole filling: a scanline flood of the background from the border. It
// reaches exactly the background pixels 4-connected to a border background
// pixel, like a flood of single pixels would, but keeps pending spans of a
// row instead of pixels, so its stack stays a small fraction of the picture
// even for large backgrounds (about half a byte per pixel on 12-megapixel
// random noise, the worst mask measured; a few kilobytes on photos).
// Reached pixels are marked in the mask itself.
//
// A mask of few runs (a photo's: a few thousand background runs at 3
// megapixels) is filled by runs instead (sumas_por_tramos): its rows'
// background runs are joined across rows into components, and the table is
// written from the runs kept, the mask never being flooded, marked or read
// again. A mask of more than one run for every 64 pixels is left to the
// flood.
#include <algorithm>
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

namespace {

// The background runs of the mask before the hole fill, row after row, and
// which of them are reached from the border. Two runs of neighbouring rows
// that share a column are 4-connected, so the background components are
// the classes of a union of runs (a union-find over the runs' indices, each
// class led by its smallest index), and a component is reached exactly when
// one of its runs lies on the border: in the first or last row, or from
// column 0 or to the last column. That is what the scanline flood marks.
class FondoPorTramos {
 public:
  FondoPorTramos(std::size_t ancho, std::size_t alto, bool unir) : ancho_(ancho), alto_(alto), unir_(unir) {
    desde_fila_.reserve(alto + 1);
    desde_fila_.push_back(0);
  }

  // Takes row y's runs (`num` places, as tramos_de_ceros writes them);
  // false, taking nothing, once the runs would pass `maximo`.
  bool anadir(std::size_t y, const std::uint32_t* lugares, std::size_t num, std::size_t maximo) {
    const std::size_t antes = pares_.size() / 2, nuevos = num / 2;
    if (antes + nuevos > maximo) return false;
    pares_.insert(pares_.end(), lugares, lugares + num);
    desde_fila_.push_back(antes + nuevos);
    if (!unir_) return true;
    for (std::size_t r = antes; r < antes + nuevos; ++r) {
      padre_.push_back(static_cast<std::uint32_t>(r));
      borde_.push_back(y == 0 || y + 1 == alto_ || x0(r) == 0 || x1(r) == ancho_);
    }
    if (y == 0) return true;
    // The runs of the row above and of this one, both in order: each pair
    // that shares a column is joined.
    std::size_t i = desde_fila_[y - 1], j = antes;
    const std::size_t fin_i = antes, fin_j = antes + nuevos;
    while (i < fin_i && j < fin_j) {
      if (x0(i) < x1(j) && x0(j) < x1(i)) unir(i, j);
      if (x1(i) <= x1(j)) {
        ++i;
      } else {
        ++j;
      }
    }
    return true;
  }

  // After the last row: every run's mark, reached from the border or not.
  void resolver() {
    if (!unir_) return;
    for (std::size_t r = 0; r < padre_.size(); ++r) {
      const std::size_t raiz = buscar(r);
      borde_[raiz] = borde_[raiz] | borde_[r];
    }
    // A class's leader has the smallest index, so it is resolved before
    // any other run of its class.
    for (std::size_t r = 0; r < padre_.size(); ++r) borde_[r] = borde_[buscar(r)];
  }

  // The runs of row y that stay background (all of them without the hole
  // fill) into `lugares`; returns the number of places written.
  std::size_t fondo_de_fila(std::size_t y, std::uint32_t* lugares) const {
    std::size_t k = 0;
    for (std::size_t r = desde_fila_[y]; r < desde_fila_[y + 1]; ++r) {
      if (unir_ && !borde_[r]) continue;
      lugares[k++] = pares_[2 * r];
      lugares[k++] = pares_[2 * r + 1];
    }
    return k;
  }

 private:
  std::size_t x0(std::size_t r) const { return pares_[2 * r]; }
  std::size_t x1(std::size_t r) const { return pares_[2 * r + 1]; }

  std::size_t buscar(std::size_t r) {
    while (padre_[r] != r) {
      padre_[r] = padre_[padre_[r]];  // halves the path
      r = padre_[r];
    }
    return r;
  }
  void unir(std::size_t a, std::size_t b) {
    a = buscar(a);
    b = buscar(b);
    if (a < b) {
      padre_[b] = static_cast<std::uint32_t>(a);
    } else if (b < a) {
      padre_[a] = static_cast<std::uint32_t>(b);
    }
  }

  std::size_t ancho_, alto_;
  bool unir_;
  std::vector<std::uint32_t> pares_;       // start and end of every run, row after row
  std::vector<std::size_t> desde_fila_;    // first run of each row, alto + 1 entries
  std::vector<std::uint32_t> padre_;       // the union-find, by run
  std::vector<std::uint8_t> borde_;        // reached from the border, by run (by class once resolved)
};

// sumas_por_tramos with the background runs of mask row y given by
// fila(y, hueco, lugares), as tramos_de_ceros writes them into `lugares`
// (returning their number), `hueco` being room for a row of mask bytes.
template <class Fila>
bool sumas_por_tramos_de(Fila&& fila, std::uint8_t* sumas, std::size_t ancho, std::size_t alto, bool huecos,
                         bool invertir, std::vector<std::uint8_t>* filas_figura) {
  if (ancho == 0 || alto == 0) {
    if (filas_figura != nullptr) filas_figura->assign(alto, 0);
    return true;
  }
  // Past one run for every 64 pixels the mask is noise, or close to it:
  // the runs would take more memory than the flood's spans.
  const std::size_t maximo = std::max<std::size_t>(1024, ancho * alto / 64);
  FondoPorTramos fondo(ancho, alto, !huecos);
  std::vector<std::uint32_t> lugares(ancho + 1);
  std::vector<std::uint8_t> hueco(ancho);
  for (std::size_t y = 0; y < alto; ++y) {
    const std::size_t num = fila(y, hueco.data(), lugares.data());
    if (!fondo.anadir(y, lugares.data(), num, maximo)) return false;
  }
  fondo.resolver();
  const auto dentro = static_cast<std::uint8_t>(invertir ? 1 : 0);
  if (filas_figura != nullptr) filas_figura->resize(alto);
  for (std::size_t y = 0; y < alto; ++y) {
    const std::size_t num = fondo.fondo_de_fila(y, lugares.data());
    std::uint8_t* t = sumas + y * ancho;
    sumar_fila_de_tramos(t, y == 0 ? nullptr : t - ancho, ancho, lugares.data(), num / 2, dentro);
    if (filas_figura != nullptr) {
      // The runs kept are apart: they cover the row only as one run.
      const bool todo_fondo = invertir ? num == 0 : num == 2 && lugares[0] == 0 && lugares[1] == ancho;
      (*filas_figura)[y] = !todo_fondo;
    }
  }
  return true;
}

}  // namespace

bool sumas_por_tramos(std::uint8_t* mascara, std::size_t ancho, std::size_t alto, bool huecos, bool invertir,
                      std::vector<std::uint8_t>* filas_figura) {
  return sumas_por_tramos_de(
      [&](std::size_t y, std::uint8_t*, std::uint32_t* lugares) {
        return tramos_de_ceros(mascara + y * ancho, ancho, lugares);
      },
      mascara, ancho, alto, huecos, invertir, filas_figura);
}

bool sumas_por_tramos(const std::uint8_t* valores, const FiguraPorValor& figura, std::uint8_t* sumas,
                      std::size_t ancho, std::size_t alto, bool huecos, bool invertir,
                      std::vector<std::uint8_t>* filas_figura) {
  return sumas_por_tramos_de(
      [&](std::size_t y, std::uint8_t* hueco, std::uint32_t* lugares) {
        return figura.tramos_de_ceros(valores + y * ancho, ancho, hueco, lugares);
      },
      sumas, ancho, alto, huecos, invertir, filas_figura);
}

void rellenar_huecos(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto) {
  marcar_fondo_exterior(mascara, ancho, alto);
  for (std::uint8_t& v : mascara) v = v == ALCANZADO ? 0 : 1;
}

}  // namespace tipomorfo::mascara
