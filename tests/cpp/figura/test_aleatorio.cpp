// The closing and the hole fill against their plain definitions (prefix
// sums over cut windows; a flood of single pixels) on many random masks.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {
namespace {

using Mascara = std::vector<std::uint8_t>;

// Dilates or erodes in place along one axis, for a mask of 0s and 1s. Each line's prefix sums are
// complete before its first pixel is overwritten, so the windows still count the old values.
void caja_directa(Mascara& m, std::uint64_t w, std::uint64_t h, std::uint64_t r, bool filas, bool dilatar) {
  const std::uint64_t lineas = filas ? h : w, n = filas ? w : h;
  for (std::uint64_t l = 0; l < lineas; ++l) {
    auto en = [&](std::uint64_t k) -> std::uint8_t& { return filas ? m[l * w + k] : m[k * w + l]; };
    std::vector<std::uint64_t> p(n + 1, 0);
    for (std::uint64_t j = 0; j < n; ++j) p[j + 1] = p[j] + en(j);
    for (std::uint64_t k = 0; k < n; ++k) {
      // Both bounds are formed without wrapping, even for the largest r. With n = 5, k = 3 and r =
      // 1 the window is [2, 5); with a huge r it is the whole line.
      const std::uint64_t lo = k - std::min(r, k);
      const std::uint64_t hi = r >= n - k ? n : k + r + 1;
      const std::uint64_t s = p[hi] - p[lo];
      // Dilation needs one figure pixel in the window, erosion needs all of them. Pixels outside
      // the picture count for neither, as the window is cut at the edge.
      en(k) = dilatar ? s > 0 : s == hi - lo;
    }
  }
}

// Dilating on both axes before eroding on both closes gaps with a square of side 2r + 1. Cut
// windows let figure reach a nearby edge: the row 0 1 0 0 0 with r = 1 becomes 1 1 1 0 0, then 1 1
// 0 0 0.
void cierre_directo(Mascara& m, std::uint64_t w, std::uint64_t h, std::uint64_t r) {
  caja_directa(m, w, h, r, true, true);
  caja_directa(m, w, h, r, false, true);
  caja_directa(m, w, h, r, true, false);
  caja_directa(m, w, h, r, false, false);
}

// Floods the background from the border, so w and h must be at least 1. Steps go to four
// neighbours only, so a diagonal wall holds the flood back.
void huecos_directo(Mascara& m, std::uint64_t w, std::uint64_t h) {
  std::vector<std::uint64_t> pila;
  for (std::uint64_t x = 0; x < w; ++x) {
    pila.push_back(x);
    pila.push_back(x + (h - 1) * w);
  }
  for (std::uint64_t y = 0; y < h; ++y) {
    pila.push_back(y * w);
    pila.push_back(y * w + w - 1);
  }
  std::vector<std::uint8_t> visto(w * h, 0);
  while (!pila.empty()) {
    const std::uint64_t i = pila.back();
    pila.pop_back();
    // A pixel can be pushed several times, the corners from the start, so it is checked when
    // popped.
    if (m[i] == 1 || visto[i]) continue;
    visto[i] = 1;
    const std::uint64_t x = i % w, y = i / w;
    if (x > 0) pila.push_back(i - 1);
    if (x + 1 < w) pila.push_back(i + 1);
    if (y > 0) pila.push_back(i - w);
    if (y + 1 < h) pila.push_back(i + w);
  }
  // Whatever the flood didn't reach becomes figure: the old figure and the holes it encloses.
  for (std::uint64_t i = 0; i < w * h; ++i) m[i] = 1 - visto[i];
}

// Random masks of several kinds: noise of any density, and mazes of thin
// walls, which make long winding background paths.
Mascara mascara_al_azar(std::mt19937& azar, std::uint64_t w, std::uint64_t h) {
  Mascara m(w * h);
  const unsigned tipo = azar() % 3;
  const unsigned densidad = azar() % 101;
  for (std::uint64_t y = 0; y < h; ++y) {
    for (std::uint64_t x = 0; x < w; ++x) {
      std::uint8_t v;
      if (tipo == 0) {
        // The draw goes from 0 to 99, so density 0 gives an empty mask and 100 a full one.
        v = azar() % 100 < densidad;
      } else if (tipo == 1) {
        v = (x % 2 == 1 || y % 2 == 1) && azar() % 100 < 80;
      } else {
        // Walls on every fourth row and column enclose rooms of 3 by 3 pixels, and about one wall
        // pixel in ten is a gap.
        v = (x % 4 == 0 || y % 4 == 0) && azar() % 100 < 90;
      }
      m[y * w + x] = v;
    }
  }
  return m;
}

TEST(Aleatorio, CierreIgualQueSumasPrefijas) {
  std::mt19937 azar(7);
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (int prueba = 0; prueba < 300; ++prueba) {
    const std::uint64_t w = 1 + azar() % 40, h = 1 + azar() % 40;
    // Pictures wider than 65536 pixels are closed pass by pass in strips of
    // 1024 columns, narrower ones in three sweeps: a few masks take that road.
    const bool muy_ancha = prueba % 50 == 0;
    const std::uint64_t ancho = muy_ancha ? 65537 + azar() % 3000 : w;
    const std::uint64_t alto = muy_ancha ? 1 + azar() % 4 : h;
    // Radii as large as a side or near the integer limit check that window bounds don't overflow.
    const std::uint64_t radios[] = {1, 2, 3, 7, ancho, alto, max - 1, max};
    const std::uint64_t r = radios[azar() % 8];
    Mascara esperada = mascara_al_azar(azar, ancho, alto);
    Mascara m = esperada;
    cierre_directo(esperada, ancho, alto, r);
    mascara::suavizar_mascara(m, ancho, alto, r);
    ASSERT_EQ(m, esperada) << ancho << "x" << alto << " r=" << r;
  }
}

TEST(Aleatorio, RellenoPorTramosIgualQueInundacionPixelAPixel) {
  std::mt19937 azar(99);
  std::size_t mayor_pila = 0, mayor_mascara = 0;
  for (int prueba = 0; prueba < 600; ++prueba) {
    const std::uint64_t w = 1 + azar() % 60, h = 1 + azar() % 60;
    Mascara esperada = mascara_al_azar(azar, w, h);
    Mascara m = esperada;
    huecos_directo(esperada, w, h);
    // The marking works on its own copy, so the fill below still starts from the original mask.
    Mascara marcada = m;
    const std::size_t pila = mascara::marcar_fondo_exterior(marcada, w, h);
    if (pila > mayor_pila) {
      mayor_pila = pila;
      mayor_mascara = w * h;
    }
    mascara::rellenar_huecos(m, w, h);
    ASSERT_EQ(m, esperada) << w << "x" << h;
  }
  // The deepest stack and its mask's size are only reported, with no limit asserted.
  RecordProperty("mayor_pila", static_cast<int>(mayor_pila));
  RecordProperty("pixeles_de_esa_mascara", static_cast<int>(mayor_mascara));
}

}  // namespace
}  // namespace tipomorfo
