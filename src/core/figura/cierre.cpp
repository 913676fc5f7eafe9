// The closing of the mask. Each of the four box passes asks, for every pixel,
// whether some pixel of its cut window along the line has a given value:
// dilation looks for a figure pixel (the window's sum is > 0), erosion for a
// background pixel (the sum is below the window's size). Along a row that is
// answered gap by gap between runs of that value; along a column by the
// distance to the nearest such pixel above and below, counted in one sweep
// each way. Either way the cost does not depend on the radius, and no window
// bound is computed that could overflow with a radius near 2^64.
// The first column sweep leaves its answer in bit 1 of the mask byte, whose
// bit 0 keeps the value from before the pass until the second sweep writes
// the result.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo::mascara {

namespace {

constexpr std::uint8_t CERCA = 2;

// Columns are swept in strips so that the per-column state stays small and
// every row of the strip is read contiguously.
constexpr std::size_t FRANJA = 1024;

// Distances along a line of n pixels never exceed n − 1, so a radius of n
// or more means "anywhere in the line"; clamping it there lets a distance
// counter saturate at radio + 1 without overflow. D is the counter type, wide
// enough for n + 1.
template <class D>
D radio_util(std::uint64_t radio, std::size_t n) {
  return static_cast<D>(radio < n ? radio : n);
}

// The box pass on one row whose bytes are 0 or 1: every pixel within `r`
// of a pixel of value `buscado` becomes `buscado`. Done gap by gap between
// runs of `buscado`, each run and gap found with one memchr and each gap
// filled with memset, so the cost grows with the number of runs rather than
// pixels. A gap is filled only once the run after it has been found, so no
// write is ever mistaken for an original pixel.
void caja_en_fila(std::uint8_t* f, std::size_t n, std::size_t r, std::uint8_t buscado) {
  const std::uint8_t otro = buscado ^ 1;
  auto buscar = [&](std::size_t desde, std::uint8_t valor) {
    const void* p = std::memchr(f + desde, valor, n - desde);
    return p ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - f) : n;
  };
  std::size_t x = 0;          // first pixel of the current gap
  bool tras_tramo = false;    // a run of `buscado` ends just before x
  while (x < n) {
    const std::size_t q = buscar(x, buscado);  // the gap is [x, q)
    if (tras_tramo) std::memset(f + x, buscado, std::min(r, q - x));
    if (q == n) break;
    const std::size_t ini = q - std::min(r, q - x);
    std::memset(f + ini, buscado, q - ini);
    x = buscar(q, otro);
    tras_tramo = true;
  }
}

// One pass along every row: a pixel becomes `buscado` when a pixel of value
// `buscado` lies at most `radio` away in its row, else the other value.
void pasada_filas(std::uint8_t* m, std::size_t ancho, std::size_t alto, std::uint64_t radio,
                  std::uint8_t buscado) {
  const std::size_t r = radio < ancho ? radio : ancho;
  for (std::size_t y = 0; y < alto; ++y) caja_en_fila(m + y * ancho, ancho, r, buscado);
}

// The same along every column.
template <class D>
void pasada_columnas(std::uint8_t* m, std::size_t ancho, std::size_t alto, std::uint64_t radio,
                     std::uint8_t buscado) {
  const D r = radio_util<D>(radio, alto);
  const D tope = r + 1;
  const std::uint8_t otro = buscado ^ 1;
  D d[FRANJA];
  for (std::size_t x0 = 0; x0 < ancho; x0 += FRANJA) {
    const std::size_t n = std::min(FRANJA, ancho - x0);
    std::fill_n(d, n, tope);
    for (std::size_t y = 0; y < alto; ++y) {
      std::uint8_t* fila = m + y * ancho + x0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = fila[i];
        d[i] = (v & 1) == buscado ? 0 : (d[i] < tope ? d[i] + 1 : tope);
        fila[i] = v | (d[i] <= r ? CERCA : 0);
      }
    }
    std::fill_n(d, n, tope);
    for (std::size_t y = alto; y-- > 0;) {
      std::uint8_t* fila = m + y * ancho + x0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = fila[i];
        d[i] = (v & 1) == buscado ? 0 : (d[i] < tope ? d[i] + 1 : tope);
        fila[i] = ((v & CERCA) || d[i] <= r) ? buscado : otro;
      }
    }
  }
}

template <class D>
void cerrar_por_pasadas(std::uint8_t* m, std::size_t ancho, std::size_t alto, std::uint64_t radio) {
  pasada_filas(m, ancho, alto, radio, 1);
  pasada_columnas<D>(m, ancho, alto, radio, 1);
  pasada_filas(m, ancho, alto, radio, 0);
  pasada_columnas<D>(m, ancho, alto, radio, 0);
}

// The same four passes in three sweeps over the picture instead of eight:
// a row pass is done on a row while it is in cache, and each column pass is
// split into its two halves (the distance from above, the distance from
// below, in either order) carried by the sweeps on either side of it. Needs
// two counters per column.
template <class D>
class CierreFusionado {
 public:
  CierreFusionado(std::uint8_t* m, std::size_t ancho, std::size_t alto, std::uint64_t radio)
      : m_(m),
        ancho_(ancho),
        alto_(alto),
        r_fila_(radio < ancho ? radio : ancho),
        r_columna_(radio_util<D>(radio, alto)),
        uno_(ancho),
        otro_(ancho) {}

  void cerrar() {
    // Down: dilate the row, then measure the column distance from above.
    std::fill(uno_.begin(), uno_.end(), r_columna_ + 1);
    for (std::size_t y = 0; y < alto_; ++y) {
      fila(y, 1);
      medir_columnas(y, uno_.data(), 1);
    }
    // Up: finish the column dilation, erode the row, measure the column
    // erosion's distance from below.
    std::fill(uno_.begin(), uno_.end(), r_columna_ + 1);
    std::fill(otro_.begin(), otro_.end(), r_columna_ + 1);
    for (std::size_t y = alto_; y-- > 0;) {
      resolver_columnas(y, uno_.data(), 1);
      fila(y, 0);
      medir_columnas(y, otro_.data(), 0);
    }
    // Down: finish the column erosion.
    std::fill(otro_.begin(), otro_.end(), r_columna_ + 1);
    for (std::size_t y = 0; y < alto_; ++y) resolver_columnas(y, otro_.data(), 0);
  }

 private:
  void fila(std::size_t y, std::uint8_t buscado) { caja_en_fila(m_ + y * ancho_, ancho_, r_fila_, buscado); }

  void medir_columnas(std::size_t y, D* d, std::uint8_t buscado) {
    std::uint8_t* f = m_ + y * ancho_;
    const D r = r_columna_, tope = r_columna_ + 1;
    for (std::size_t i = 0; i < ancho_; ++i) {
      const std::uint8_t v = f[i];
      d[i] = (v & 1) == buscado ? 0 : (d[i] < tope ? d[i] + 1 : tope);
      f[i] = v | (d[i] <= r ? CERCA : 0);
    }
  }

  void resolver_columnas(std::size_t y, D* d, std::uint8_t buscado) {
    std::uint8_t* f = m_ + y * ancho_;
    const D r = r_columna_, tope = r_columna_ + 1;
    const std::uint8_t otro = buscado ^ 1;
    for (std::size_t i = 0; i < ancho_; ++i) {
      const std::uint8_t v = f[i];
      d[i] = (v & 1) == buscado ? 0 : (d[i] < tope ? d[i] + 1 : tope);
      f[i] = ((v & CERCA) || d[i] <= r) ? buscado : otro;
    }
  }

  std::uint8_t* m_;
  std::size_t ancho_, alto_;
  std::size_t r_fila_;
  D r_columna_;
  std::vector<D> uno_, otro_;
};

// Widest picture closed in three sweeps: its two counters per column stay
// within a megabyte. Wider (and therefore very flat) pictures take the eight
// passes, whose column state is a fixed strip.
constexpr std::size_t ANCHO_FUSIONADO = std::size_t{1} << 16;

template <class D>
void cerrar(std::uint8_t* m, std::size_t ancho, std::size_t alto, std::uint64_t radio) {
  if (ancho <= ANCHO_FUSIONADO) {
    CierreFusionado<D>(m, ancho, alto, radio).cerrar();
  } else {
    cerrar_por_pasadas<D>(m, ancho, alto, radio);
  }
}

}  // namespace

void suavizar_mascara(std::uint8_t* mascara, std::uint64_t ancho, std::uint64_t alto, std::uint64_t radio) {
  if (radio == 0 || ancho == 0 || alto == 0) return;
  // 32-bit counters suit every decoded picture and vectorise twice as wide.
  if (ancho < UINT32_MAX && alto < UINT32_MAX) {
    cerrar<std::uint32_t>(mascara, ancho, alto, radio);
  } else {
    cerrar<std::uint64_t>(mascara, ancho, alto, radio);
  }
}

void suavizar_mascara(std::vector<std::uint8_t>& mascara, std::uint64_t ancho, std::uint64_t alto,
                      std::uint64_t radio) {
  suavizar_mascara(mascara.data(), ancho, alto, radio);
}

}  // namespace tipomorfo::mascara
