// Cell colours: the mean of the figure pixels of each block in linear light.
// The sums run over the block row by row, left to right, in single
// precision, so their rounding is the same wherever they are computed.
//
// The picture is walked once, pixel row by pixel row, each row handing its
// pixels to the cells of the current cell row: that keeps every cell's own
// order of additions while the sums of neighbouring cells, independent of
// each other, overlap in the processor. Adding nothing for a background
// pixel and adding +0.0 give the same sum (its terms are never negative),
// so a cell's segment of a pixel row that is all background is skipped, one
// that is all figure is added without looking at the mask, and only the
// others go through the mask pixel by pixel, with no branch per pixel; both
// kinds go several cells side by side. Cells all figure are summed block
// by block, four or eight at a time, their sums open from the block's
// first row to its last.
// A palette picture's indices are read as they are: each palette entry's
// linear values are looked up once per call, and an index adds them
// exactly as its expanded colour would. Its cells left by the blocks of
// eight all figure (those with background, and the few all figure over)
// are added block by block too, eight side by side, from offsets into the
// entries that carry the mask (RestosPorIndices): row by row a few at a
// time, their additions waited on each other. With the next block's first
// rows asked for during each block, and rows asked for eight ahead instead
// of four, the cell colours of the bench's palette picture take 0.90 ->
// 0.75 ms at 12 MP in cache (1.04 -> 0.91 with the caches emptied first),
// 0.26 -> 0.25 at 3 MP; other layouts unchanged.
// A grey picture's three channels are one value added in one order, so
// only red is added and stands for all three. The means are encoded
// through a table of thresholds (lineal::Codificador) rather than a power
// per channel; the plain twin calls the power.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/figura/colores_celdas.hpp"
#include "core/figura/colores_lineales.hpp"
#include "core/figura/pixeles.hpp"
#include "core/figura/rejilla.hpp"
#include "core/rapido/caminos.hpp"
#include "core/rapido/sumas_lineales.hpp"

namespace tipomorfo {

namespace {

using Lineal = lineal::Tabla;
using lineal::Suma;

// The indices of some cells of one row, at most a row's worth: a buffer
// sized once, written through datos() and then given its length. They are
// 32-bit (a row has fewer than 2^32 cells, CELDAS_MAXIMAS), so that storing
// one is never taken to change a size, a bound or a count.
class Indices {
 public:
  explicit Indices(std::size_t capacidad) : datos_(capacidad) {}
  std::uint32_t* datos() noexcept { return datos_.data(); }
  void fijar(std::size_t n) noexcept { n_ = n; }
  std::size_t size() const noexcept { return n_; }
  bool empty() const noexcept { return n_ == 0; }
  std::size_t operator[](std::size_t k) const noexcept { return datos_[k]; }
  const std::uint32_t* begin() const noexcept { return datos_.data(); }
  const std::uint32_t* end() const noexcept { return datos_.data() + n_; }

 private:
  std::vector<std::uint32_t> datos_;
  std::size_t n_ = 0;
};

// Columns [desde, hasta) of N segments of a pixel row, of `ancho[k]`
// pixels (at least one each) at p[k] (plus `fila`): all figure, or with
// MASCARA figure where the mask bytes m[k] are 1, each figure pixel
// counted in usados[k]. A background pixel adds +0.0 (the table of index
// 0), which leaves a sum of non-negative terms unchanged, so there is no
// branch per pixel; a column past a segment's end adds its last pixel as
// background, so that the few columns some segments have more take one
// pass with no loop per cell.
template <std::size_t N, bool MASCARA, class F>
inline void sumar_columnas(const std::uint8_t* const (&p)[N], const std::uint8_t* const (&m)[N],
                           const std::size_t (&ancho)[N], std::size_t desde, std::size_t hasta, const F& f,
                           typename F::Acumulador (&a)[N], std::uint64_t (&usados)[N],
                           std::size_t fila = 0) noexcept {
  for (std::size_t x = desde; x < hasta; ++x) {
    for (std::size_t k = 0; k < N; ++k) {
      const bool dentro = x < ancho[k];
      const std::size_t xx = dentro ? x : ancho[k] - 1;
      const unsigned figura = dentro && (!MASCARA || m[k][xx] == 1);
      f.sumar(p[k] + fila + xx * F::paso, figura, a[k]);
      usados[k] += figura;
    }
  }
}

// N segments of a pixel row at once, of `ancho[k]` pixels (at least one
// each) at p[k], all figure or with MASCARA as the mask bytes m[k] say.
// Each cell still adds its own pixels in its own order, but the N chains
// of additions overlap. Up to the narrowest segment no column is past an
// end. The counts are kept in registers (stored through the sums on every
// pixel they would be a chain of stores and loads, the mask's bytes
// possibly aliasing them).
template <std::size_t N, bool MASCARA, class F>
inline void sumar_varios(const std::uint8_t* const (&p)[N], const std::uint8_t* const (&m)[N],
                         const std::size_t (&ancho)[N], const F& f, Suma* const (&s)[N]) noexcept {
  typename F::Acumulador a[N];
  std::uint64_t usados[N];
  std::size_t comun = SIZE_MAX, mayor = 0;
  for (std::size_t k = 0; k < N; ++k) {
    a[k] = F::abrir(*s[k]);
    usados[k] = 0;
    comun = std::min(comun, ancho[k]);
    mayor = std::max(mayor, ancho[k]);
  }
  for (std::size_t x = 0; x < comun; ++x) {
    for (std::size_t k = 0; k < N; ++k) {
      const unsigned figura = MASCARA ? m[k][x] == 1 : 1;
      f.sumar(p[k] + x * F::paso, figura, a[k]);
      usados[k] += figura;
    }
  }
  sumar_columnas<N, MASCARA>(p, m, ancho, comun, mayor, f, a, usados);
  for (std::size_t k = 0; k < N; ++k) {
    F::cerrar(a[k], *s[k]);
    s[k]->usados += usados[k];
  }
}

// The segments of a pixel row of cells `celdas` (n of them, row samples
// `pf`, with MASCARA the row's mask `mascara` where their pixels are), N
// at a time while there are N, then the rest N/2, N/4, … at a time: a
// cell added alone is one chain of additions, each waiting for the last.
template <std::size_t N, bool MASCARA, class F>
inline void sumar_grupos(const std::uint8_t* pf, const std::uint8_t* mascara, const std::uint32_t* celdas,
                         std::size_t n, const std::size_t* x0, const std::size_t* x1, const F& f,
                         Suma* sumas) noexcept {
  std::size_t k = 0;
  for (; k + N <= n; k += N) {
    const std::uint8_t* inicio[N];
    const std::uint8_t* m[N];
    std::size_t ancho[N];
    Suma* destino[N];
    for (std::size_t q = 0; q < N; ++q) {
      const std::size_t i = celdas[k + q];
      inicio[q] = pf + x0[i] * F::paso;
      m[q] = MASCARA ? mascara + x0[i] : nullptr;
      ancho[q] = x1[i] - x0[i];
      destino[q] = &sumas[i];
    }
    sumar_varios<N, MASCARA>(inicio, m, ancho, f, destino);
  }
  if constexpr (N > 1) sumar_grupos<N / 2, MASCARA>(pf, mascara, celdas + k, n - k, x0, x1, f, sumas);
}

// Rows ahead of the one being added whose samples (and, for cells not all
// figure, table entries) are asked for: a cell's rows are a picture row
// apart, each in a page of its own on a large picture, where the
// processor's own prefetching does not follow them.
constexpr std::size_t ADELANTE = 8;

// Asks for the cache lines of [p, p + bytes) ahead of their reading.
inline void pedir(const std::uint8_t* p, std::size_t bytes) noexcept {
  for (std::size_t b = 0; b < bytes; b += 64) __builtin_prefetch(p + b);
  __builtin_prefetch(p + bytes - 1);
}

// The span of bytes of a block's first row whose first ADELANTE rows a
// pass asks for ahead of reaching it (none when `inicio` is null).
struct Siguiente {
  const std::uint8_t* inicio = nullptr;
  std::size_t bytes = 0;
};

// N cells all figure, their whole blocks of `filas` pixel rows (row samples
// `pf` of the first, `paso_fila` bytes apart) at once: each cell adds its
// own pixels row by row, left to right, the N chains of the columns they
// share side by side and each cell's further columns after them in the
// same row, the sums kept open from the first row to the last. The first
// rows of `siguiente`, the next block, are asked for during its own.
template <std::size_t N, class F>
inline void sumar_bloques_llenos(const std::uint8_t* pf, std::size_t filas, std::size_t paso_fila,
                                 const std::uint32_t* celdas, const std::size_t* x0, const std::size_t* x1,
                                 const F& f, Suma* sumas, Siguiente siguiente = {}) noexcept {
  typename F::Acumulador a[N];
  const std::uint8_t* inicio[N];
  std::size_t ancho[N];
  std::size_t comun = SIZE_MAX, mayor = 0;
  for (std::size_t k = 0; k < N; ++k) {
    const std::size_t i = celdas[k];
    a[k] = F::abrir(sumas[i]);
    inicio[k] = pf + x0[i] * F::paso;
    ancho[k] = x1[i] - x0[i];
    comun = std::min(comun, ancho[k]);
    mayor = std::max(mayor, ancho[k]);
  }
  const std::uint8_t* const sin_mascara[N] = {};
  std::uint64_t usados[N] = {};  // not needed: a block's count is its area
  // The span of the N cells ADELANTE rows down is asked for ahead.
  const std::uint8_t* const desde = inicio[0];
  const std::size_t tramo = static_cast<std::size_t>(inicio[N - 1] - inicio[0]) + ancho[N - 1] * F::paso;
  for (std::size_t y = 0; y < filas; ++y) {
    const std::size_t fila = y * paso_fila;
    if (y + ADELANTE < filas) pedir(desde + fila + ADELANTE * paso_fila, tramo);
    if (siguiente.inicio != nullptr && y < ADELANTE) pedir(siguiente.inicio + fila, siguiente.bytes);
    for (std::size_t x = 0; x < comun; ++x) {
      for (std::size_t k = 0; k < N; ++k) f.sumar(inicio[k] + fila + x * F::paso, 1, a[k]);
    }
    sumar_columnas<N, false>(inicio, sin_mascara, ancho, comun, mayor, f, a, usados, fila);
  }
  for (std::size_t k = 0; k < N; ++k) {
    const std::size_t i = celdas[k];
    F::cerrar(a[k], sumas[i]);
    sumas[i].usados += (x1[i] - x0[i]) * filas;
  }
}

// Layouts whose cells all figure the block sums of sumas_lineales take:
// 8-bit RGB and RGBA, either order.
template <class L>
inline constexpr bool por_bloques_lineales =
    std::is_same_v<L, lineal::PorMuestras<pixeles::Rgb8>> || std::is_same_v<L, lineal::PorMuestras<pixeles::Rgba8>> ||
    std::is_same_v<L, lineal::PorMuestras<pixeles::Bgra8>>;

template <class L>
constexpr std::uint8_t CANALES_LINEALES[3] = {0, 1, 2};
template <>
constexpr std::uint8_t CANALES_LINEALES<lineal::PorMuestras<pixeles::Bgra8>>[3] = {2, 1, 0};

// The block sums of sumas_lineales over one pass, for the vector path:
// the narrow cells all figure of a cell row, up to sumas_lineales::CELDAS
// side by side within its span of bytes and of PIXELES_MINIMOS pixels at
// least (a narrower block is no faster there than the pixels one by one).
// The table's preparation and the room for a cell row's blocks are made
// at the first block, so that a picture with none pays nothing for them.
template <class F>
class Estrechas {
 public:
  static constexpr std::size_t PIXELES_MINIMOS = 8;

  Estrechas(const lineal::Tabla& tabla, std::size_t columnas) noexcept : tabla_(tabla), columnas_(columnas) {}

  // Whether cells of a picture `ancho_px` wide in `columnas` columns, of
  // ⌊ancho_px / columnas⌋ or one pixel more, may make blocks: no wider
  // than a block's cell, and sumas_lineales::CELDAS of them of
  // PIXELES_MINIMOS pixels on average. Otherwise the pass looks at no
  // cell.
  static bool posibles(std::size_t ancho_px, std::size_t columnas) noexcept {
    return ancho_px <= sumas_lineales::PIXELES_MAXIMOS * columnas &&
           sumas_lineales::CELDAS * ancho_px >= PIXELES_MINIMOS * columnas;
  }

  // The blocks of a cell row (rows `filas` from row samples `pf`,
  // `paso_fila` bytes apart), summed into `sumas`. The cells summed move
  // from `enteras` to `estrechas`; `enteras` keeps the others, in order,
  // for the passes that follow.
  void sumar(const std::uint8_t* pf, std::size_t filas, std::size_t paso_fila, Indices& enteras, Indices& estrechas,
             const std::size_t* x0, const std::size_t* x1, Suma* sumas) {
    namespace sl = sumas_lineales;
    std::uint32_t* const celdas = enteras.datos();
    const std::size_t n = enteras.size();
    std::size_t quedan = 0;  // written at or before the cell being read
    std::uint32_t* const tomadas = estrechas.datos();
    std::size_t nt = 0;
    std::size_t nb = 0;
    for (std::size_t k = 0; k < n;) {
      const std::size_t inicio = x0[celdas[k]] * F::paso;
      sl::Bloque b;
      std::size_t t = k, pixeles = 0;
      for (; t < n && t - k < sl::CELDAS; ++t) {
        const std::size_t i = celdas[t];
        const std::size_t ancho = x1[i] - x0[i];
        if (ancho == 0 || ancho > sl::PIXELES_MAXIMOS || x1[i] * F::paso - inicio > sl::BYTES_MAXIMOS) break;
        b.desde[t - k] = static_cast<std::uint8_t>(x0[i] * F::paso - inicio);
        b.ancho[t - k] = static_cast<std::uint8_t>(ancho);
        pixeles += ancho;
      }
      if (t - k < 2 || pixeles < PIXELES_MINIMOS) {
        // The cells looked at go on as they are (each is looked at once
        // or twice, never five times).
        do celdas[quedan++] = celdas[k++];
        while (k < t);
        continue;
      }
      b.celdas = static_cast<unsigned>(t - k);
      b.inicio = pf + inicio;
      if (bloques_.empty()) {
        bloques_.resize(columnas_ / 2 + 1);
        sumas_.resize(bloques_.size() * 3 * sl::CELDAS);
      }
      bloques_[nb] = b;
      float* s = sumas_.data() + 3 * sl::CELDAS * nb;
      for (std::size_t j = 0; j < b.celdas; ++j) {
        const Suma& e = sumas[celdas[k + j]];
        s[3 * j] = e.rojo, s[3 * j + 1] = e.verde, s[3 * j + 2] = e.azul;
        tomadas[nt++] = celdas[k + j];
      }
      ++nb;
      k = t;
    }
    enteras.fijar(quedan);
    estrechas.fijar(nt);
    if (nb == 0) return;
    sl::Banda banda;
    banda.paso_fila = paso_fila;
    banda.filas = filas;
    banda.paso = F::paso;
    for (int c = 0; c < 3; ++c) banda.canal[c] = CANALES_LINEALES<F>[c];
    if (!preparacion_) preparacion_.emplace(tabla_.valor[1], banda.paso, banda.canal);
    sl::sumar_vectorial(rapido::elegido_con_avx512(), banda, bloques_.data(), nb, *preparacion_, sumas_.data());
    std::size_t m = 0;
    for (std::size_t q = 0; q < nb; ++q) {
      const float* s = sumas_.data() + 3 * sl::CELDAS * q;
      for (std::size_t j = 0; j < bloques_[q].celdas; ++j) {
        Suma& e = sumas[tomadas[m++]];
        e.rojo = s[3 * j], e.verde = s[3 * j + 1], e.azul = s[3 * j + 2];
        e.usados += std::uint64_t{bloques_[q].ancho[j]} * filas;
      }
    }
  }

 private:
  const lineal::Tabla& tabla_;
  std::size_t columnas_;
  std::optional<sumas_lineales::Preparacion> preparacion_;
  std::vector<sumas_lineales::Bloque> bloques_;
  std::vector<float> sumas_;
};

// A palette picture's cells left by the blocks of eight all figure: those
// with background and the few all figure left over. Added row by row a
// few at a time, each cell's additions wait on each other; here their
// pixels are first written as offsets into the table of what an index
// adds (PorIndices::desplazamiento: the figure bit and the index), each
// cell's rows one after another and padded to the group's widest cell with
// background (offset 0, which adds +0.0), so that N cells are then added
// side by side with no look at the mask and no end of a row, in bands of
// rows whose offsets stay in the first-level cache. Each cell still adds
// its own pixels row by row, left to right.
class RestosPorIndices {
 public:
  // The cells `celdas` (n of them, `llena[k]` telling whether cell
  // celdas[k] is all figure) of the cell row of pixel rows [y0, y1) of
  // `silueta`, summed into `sumas` with their counts.
  void sumar(const Silueta& silueta, std::size_t y0, std::size_t y1, const std::uint32_t* celdas,
             const std::uint8_t* llena, std::size_t n, const std::size_t* x0, const std::size_t* x1,
             const lineal::PorIndices& f, Suma* sumas) {
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) grupo<8>(silueta, y0, y1, celdas + k, llena + k, x0, x1, f, sumas);
    if (n - k >= 4) grupo<4>(silueta, y0, y1, celdas + k, llena + k, x0, x1, f, sumas), k += 4;
    if (n - k >= 2) grupo<2>(silueta, y0, y1, celdas + k, llena + k, x0, x1, f, sumas), k += 2;
    if (n - k >= 1) grupo<1>(silueta, y0, y1, celdas + k, llena + k, x0, x1, f, sumas);
  }

 private:
  // Offsets a band holds at most: 32 KiB.
  static constexpr std::size_t DESPLAZAMIENTOS = 16384;

  // Row `fila` of a cell's indices (`ancho` of them) as offsets into `d`,
  // figure where `mascara` says (all of them without one), padded with
  // background up to `paso`.
  static void escribir_fila(const std::uint8_t* __restrict fila, const std::uint8_t* __restrict mascara,
                            std::size_t ancho, std::size_t paso, std::uint16_t* __restrict d) noexcept {
    if (mascara == nullptr) {
      for (std::size_t x = 0; x < ancho; ++x) d[x] = lineal::PorIndices::desplazamiento(1, fila[x]);
    } else {
      for (std::size_t x = 0; x < ancho; ++x) d[x] = lineal::PorIndices::desplazamiento(mascara[x], fila[x]);
    }
    for (std::size_t x = ancho; x < paso; ++x) d[x] = 0;
  }

  template <std::size_t N>
  void grupo(const Silueta& silueta, std::size_t y0, std::size_t y1, const std::uint32_t* celdas,
             const std::uint8_t* llena, const std::size_t* x0, const std::size_t* x1, const lineal::PorIndices& f,
             Suma* sumas) {
    const std::size_t ancho_px = silueta.ancho_px;
    const std::uint8_t* indices = silueta.colores.muestras();
    std::size_t paso = 1;  // the widest cell's pixels, a row of the band
    for (std::size_t k = 0; k < N; ++k) paso = std::max(paso, x1[celdas[k]] - x0[celdas[k]]);
    const std::size_t filas_banda = std::min(std::max<std::size_t>(1, DESPLAZAMIENTOS / (paso * N)), y1 - y0);
    const std::size_t por_celda = filas_banda * paso;
    if (desplazamientos_.size() < por_celda * N) desplazamientos_.resize(por_celda * N);
    if (mascara_.size() < paso) mascara_.resize(paso);
    const std::uint16_t* p[N];
    for (std::size_t k = 0; k < N; ++k) p[k] = desplazamientos_.data() + k * por_celda;
    typename lineal::PorIndices::Acumulador a[N];
    for (std::size_t k = 0; k < N; ++k) a[k] = lineal::PorIndices::abrir(sumas[celdas[k]]);
    for (std::size_t ya = y0; ya < y1; ya += filas_banda) {
      const std::size_t yb = std::min(y1, ya + filas_banda);
      for (std::size_t k = 0; k < N; ++k) {
        const std::size_t i = celdas[k];
        const std::size_t ancho = x1[i] - x0[i];
        std::uint16_t* d = desplazamientos_.data() + k * por_celda;
        for (std::size_t y = ya; y < yb; ++y, d += paso) {
          const std::uint8_t* fila = indices + y * ancho_px + x0[i];
          if (y + ADELANTE < y1 && ancho > 0) {
            // The cell's indices ADELANTE rows down, and the table's row
            // their count (and mask) come from.
            pedir(fila + ADELANTE * ancho_px, ancho);
            if (!llena[k]) {
              const std::size_t desde = x0[i] == 0 ? 0 : x0[i] - 1;
              pedir(silueta.sumas_hasta_fila(y + ADELANTE + 1) + desde, x1[i] - desde);
            }
          }
          // A row all figure takes figure offsets, one without figure
          // background ones, any other the mask's.
          const std::size_t figura = llena[k] ? ancho : silueta.figura_en(x0[i], y, x1[i], y + 1);
          if (figura == ancho) {
            escribir_fila(fila, nullptr, ancho, paso, d);
          } else if (figura == 0) {
            std::fill(d, d + paso, std::uint16_t{0});
          } else {
            silueta.tramo_mascara(y, x0[i], x1[i], mascara_.data());
            escribir_fila(fila, mascara_.data(), ancho, paso, d);
          }
        }
      }
      const std::size_t total = (yb - ya) * paso;
      for (std::size_t j = 0; j < total; ++j) {
        for (std::size_t k = 0; k < N; ++k) a[k] += f.por_desplazamiento(p[k][j]);
      }
    }
    for (std::size_t k = 0; k < N; ++k) {
      const std::size_t i = celdas[k];
      lineal::PorIndices::cerrar(a[k], sumas[i]);
      sumas[i].usados += llena[k] ? (x1[i] - x0[i]) * (y1 - y0) : silueta.figura_en(x0[i], y0, x1[i], y1);
    }
  }

  std::vector<std::uint16_t> desplazamientos_;
  std::vector<std::uint8_t> mascara_;
};

// L: what a pixel adds, PorMuestras of a layout or PorIndices.
template <class L>
void promediar(const Silueta& silueta, const GeometriaCeldas& g, const Rejilla* solo_figura, Rgb* celdas,
               const L& lin) {
  const std::size_t ancho = silueta.ancho_px;
  const std::size_t columnas = g.columnas;
  // A segment of a cell in one pixel row is counted first: all background
  // adds nothing, all figure needs no look at the mask. Only the rest read
  // the mask, recovered from the table.
  const std::uint8_t* muestras = silueta.colores.muestras();
  std::vector<std::size_t> x0(columnas), x1(columnas);
  for (std::size_t i = 0; i < columnas; ++i) {
    x0[i] = g.x0(i);
    x1[i] = g.x1(i);
  }
  std::vector<std::uint8_t> fila_mascara(ancho);  // the mask of the mixed segments of a pixel row
  std::vector<Suma> sumas(columnas);
  Indices elegidas(columnas);  // the cells of the row that are averaged and not all figure
  Indices enteras(columnas);   // those that are all figure: every segment is full
  Indices estrechas(columnas);  // those of them summed by sumas_lineales
  std::vector<std::uint32_t> llenas(columnas);  // the cells whose segment in a pixel row is all figure
  std::vector<std::uint32_t> mixtas(columnas);  // those whose segment has figure and background
  // A palette picture's cells left after the blocks: whether each is all
  // figure, and the pass that adds them.
  std::vector<std::uint8_t> llena(std::is_same_v<L, lineal::PorIndices> ? columnas : 0);
  RestosPorIndices restos;
  // Narrow cells all figure go by blocks of sumas_lineales where the
  // processor has its vector path.
  std::optional<Estrechas<L>> por_bloques;
  if constexpr (por_bloques_lineales<L>) {
    if (sumas_lineales::con_vectorial(rapido::elegido_con_avx512()) && Estrechas<L>::posibles(ancho, columnas)) {
      por_bloques.emplace(*lin.tabla, columnas);
    }
  }
  for (std::uint64_t r = 0; r < g.filas; ++r, celdas += columnas) {
    // A cell all figure is counted once for its block rather than once
    // per pixel row: its segments go straight to the full ones.
    const std::size_t y0 = g.y0(r), y1 = g.y1(r);
    const std::uint8_t* elegible = solo_figura == nullptr ? nullptr : solo_figura->celdas.data() + r * columnas;
    std::uint32_t* const ent = enteras.datos();
    std::uint32_t* const ele = elegidas.datos();
    std::size_t ne = 0, nl = 0;
    for (std::size_t i = 0; i < columnas; ++i) {
      if (elegible != nullptr && elegible[i] == 0) continue;
      const bool entera = silueta.figura_en(x0[i], y0, x1[i], y1) == (x1[i] - x0[i]) * (y1 - y0);
      // Written to both lists and kept in the one it belongs to.
      ent[ne] = static_cast<std::uint32_t>(i);
      ele[nl] = static_cast<std::uint32_t>(i);
      ne += entera;
      nl += !entera;
    }
    enteras.fijar(ne);
    estrechas.fijar(0);
    elegidas.fijar(nl);
    if (elegidas.empty() && enteras.empty()) continue;
    for (const std::size_t i : enteras) sumas[i] = Suma{};
    for (const std::size_t i : elegidas) sumas[i] = Suma{};
    // The cells all figure go block by block, N at a time, their sums
    // open from the block's first row to its last; the few left over join
    // the full segments of every row. A cell with one chain of additions
    // (a grey channel, a palette entry's vector) leaves room for eight
    // chains; three channels, four.
    constexpr std::size_t N = L::un_canal || std::is_same_v<L, lineal::PorIndices> ? 8 : 4;
    const std::uint8_t* bloque = muestras + y0 * ancho * L::paso;
    if constexpr (por_bloques_lineales<L>) {
      if (por_bloques) {
        por_bloques->sumar(bloque, y1 - y0, ancho * L::paso, enteras, estrechas, x0.data(), x1.data(), sumas.data());
      }
    }
    std::size_t hechas = 0;
    for (; hechas + N <= enteras.size(); hechas += N) {
      // The next group's first rows are asked for during this one's.
      Siguiente siguiente;
      if (hechas + 2 * N <= enteras.size()) {
        const std::size_t a = enteras[hechas + N], b = enteras[hechas + 2 * N - 1];
        siguiente = {bloque + x0[a] * L::paso, (x1[b] - x0[a]) * L::paso};
      }
      sumar_bloques_llenos<N>(bloque, y1 - y0, ancho * L::paso, enteras.begin() + hechas, x0.data(), x1.data(), lin,
                              sumas.data(), siguiente);
    }
    if constexpr (std::is_same_v<L, lineal::PorIndices>) {
      // The cells left, all figure first, then those with background.
      std::uint32_t* const ll = llenas.data();
      std::uint8_t* const es_llena = llena.data();
      std::size_t nr = 0;
      for (std::size_t k = hechas; k < enteras.size(); ++k) {
        ll[nr] = static_cast<std::uint32_t>(enteras[k]);
        es_llena[nr++] = 1;
      }
      for (const std::size_t i : elegidas) {
        ll[nr] = static_cast<std::uint32_t>(i);
        es_llena[nr++] = 0;
      }
      restos.sumar(silueta, y0, y1, ll, es_llena, nr, x0.data(), x1.data(), lin, sumas.data());
    } else {
      for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* pf = muestras + y * ancho * L::paso;
        if (y + ADELANTE < y1) {
          // Each cell's segment ADELANTE rows down, and the table's row its
          // count and mask come from.
          const std::uint8_t* fila = muestras + (y + ADELANTE) * ancho * L::paso;
          const std::uint8_t* tabla = silueta.sumas_hasta_fila(y + ADELANTE + 1);
          for (const std::size_t i : elegidas) {
            pedir(fila + x0[i] * L::paso, (x1[i] - x0[i]) * L::paso);
            const std::size_t desde = x0[i] == 0 ? 0 : x0[i] - 1;
            pedir(tabla + desde, x1[i] - desde);
          }
          for (std::size_t k = hechas; k < enteras.size(); ++k) {
            pedir(fila + x0[enteras[k]] * L::paso, (x1[enteras[k]] - x0[enteras[k]]) * L::paso);
          }
        }
        std::uint32_t* const ll = llenas.data();
        std::uint32_t* const mx = mixtas.data();
        std::size_t nll = 0, nmx = 0;
        for (std::size_t k = hechas; k < enteras.size(); ++k) ll[nll++] = static_cast<std::uint32_t>(enteras[k]);
        for (const std::size_t i : elegidas) {
          const std::size_t figura = silueta.figura_en(x0[i], y, x1[i], y + 1);
          if (figura == 0) continue;
          if (figura == x1[i] - x0[i]) {
            ll[nll++] = static_cast<std::uint32_t>(i);
          } else {
            silueta.tramo_mascara(y, x0[i], x1[i], fila_mascara.data() + x0[i]);
            mx[nmx++] = static_cast<std::uint32_t>(i);
          }
        }
        sumar_grupos<N, false>(pf, nullptr, ll, nll, x0.data(), x1.data(), lin, sumas.data());
        sumar_grupos<N, true>(pf, fila_mascara.data(), mx, nmx, x0.data(), x1.data(), lin, sumas.data());
      }
    }
    for (const auto* grupo : {&enteras, &elegidas, &estrechas}) {
      for (const std::size_t i : *grupo) {
        const Suma& s = sumas[i];
        if (s.usados == 0) continue;  // (0, 0, 0)
        celdas[i] = L::un_canal ? lineal::media_gris(s, lineal::CODIFICADOR) : lineal::media(s, lineal::CODIFICADOR);
      }
    }
  }
}

// One cell at a time, every pixel through the mask and read as its colour
// (a palette index through its palette entry): the plain twin.
template <class L>
void promediar_simple(const Silueta& silueta, const GeometriaCeldas& g, const Rejilla* solo_figura, Rgb* celdas,
                      L lector) {
  const Lineal tabla;
  const std::uint8_t* muestras = silueta.colores.muestras();
  std::vector<std::uint8_t> tramo;
  for (std::uint64_t r = 0; r < g.filas; ++r) {
    for (std::uint64_t i = 0; i < g.columnas; ++i) {
      if (solo_figura != nullptr && solo_figura->en(r, i) == 0) continue;
      Suma s;
      tramo.resize(g.x1(i) - g.x0(i));
      for (std::uint64_t y = g.y0(r); y < g.y1(r); ++y) {
        silueta.tramo_mascara(y, g.x0(i), g.x1(i), tramo.data());
        for (std::uint64_t x = g.x0(i); x < g.x1(i); ++x) {
          if (tramo[x - g.x0(i)] != 1) continue;
          const pixeles::Rgba c = lector.leer(muestras + (y * silueta.ancho_px + x) * L::paso);
          s.rojo += tabla.valor[1][c.r];
          s.verde += tabla.valor[1][c.g];
          s.azul += tabla.valor[1][c.b];
          ++s.usados;
        }
      }
      if (s.usados == 0) continue;
      celdas[r * g.columnas + i] = lineal::media(s);
    }
  }
}

template <bool SIMPLE>
ColoresRejilla calcular(const Silueta& silueta, std::uint64_t columnas, const Rejilla* solo_figura) {
  const GeometriaCeldas g =
      geometria_celdas(silueta.ancho_px, silueta.alto_px, silueta.aspecto, columnas);
  ColoresRejilla resultado;
  resultado.columnas = columnas;
  resultado.num_filas = g.filas;
  resultado.celdas.assign(g.filas * columnas, Rgb{});
  const std::size_t pixeles = silueta.ancho_px * silueta.alto_px;
  if (pixeles == 0 || silueta.sumas.size() != pixeles || silueta.colores.size() != pixeles) {
    return resultado;
  }
  if constexpr (SIMPLE) {
    if (silueta.colores.indexada()) {
      promediar_simple(silueta, g, solo_figura, resultado.celdas.data(), pixeles::Indice8{silueta.colores.paleta()});
    } else {
      silueta.colores.con_lector([&](auto lector) {
        promediar_simple(silueta, g, solo_figura, resultado.celdas.data(), lector);
      });
    }
  } else {
    const Lineal tabla;
    lineal::con_fuente(silueta.colores, tabla, [&](const auto& lin) {
      promediar(silueta, g, solo_figura, resultado.celdas.data(), lin);
    });
  }
  return resultado;
}

}  // namespace

ColoresRejilla colores_de_celdas(const Silueta& silueta, std::uint64_t columnas, const Rejilla* solo_figura) {
  return calcular<false>(silueta, columnas, solo_figura);
}

ColoresRejilla colores_de_celdas_simple(const Silueta& silueta, std::uint64_t columnas,
                                        const Rejilla* solo_figura) {
  return calcular<true>(silueta, columnas, solo_figura);
}

}  // namespace tipomorfo
