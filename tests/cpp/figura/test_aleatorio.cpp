// The closing and the hole fill against their plain definitions (prefix
// sums over cut windows; a flood of single pixels) on many random masks.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"
#include "core/rapido/caminos.hpp"
#include "core/rapido/nucleos.hpp"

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

// The table the pixel flood and the table pass give, for the options.
Mascara tabla_directa(Mascara m, std::uint64_t w, std::uint64_t h, bool huecos, bool invertir) {
  if (!huecos) huecos_directo(m, w, h);
  for (auto& v : m) v = (v != 0) ^ invertir;
  for (std::uint64_t y = 0; y < h; ++y) {
    mascara::sumar_fila_simple(m.data() + y * w, y == 0 ? nullptr : m.data() + (y - 1) * w, w);
  }
  return m;
}

TEST(Aleatorio, SumasPorTramosIgualQueInundacionPixelAPixel) {
  // The masks of the flood's test (noise of any density, mazes of winding
  // background) with every option, taken from the mask and from values
  // through a table (each value's figure bit at random, the mask's pixels
  // given values of their kind), on every path. Some are drawn at a coarse
  // scale and blown up, up to 300 pixels wide: runs longer than the
  // vector steps, and few enough (at most 1024 in all) for the runs to go
  // on to the end.
  std::mt19937 azar(41);
  for (int prueba = 0; prueba < 600; ++prueba) {
    const std::uint64_t escala = prueba % 3 == 0 ? 1 : prueba % 3 == 1 ? 7 : 23;
    // Rows of at most 8 runs (14 coarse columns), rows few enough.
    const std::uint64_t cw = 1 + azar() % 13, ch = 1 + azar() % (escala == 1 ? 44 : 1024 / (8 * escala));
    const std::uint64_t w = cw * escala + azar() % escala, h = ch * escala + azar() % escala;
    const Mascara gruesa = mascara_al_azar(azar, cw + 1, ch + 1);
    Mascara m(w * h);
    for (std::uint64_t y = 0; y < h; ++y) {
      for (std::uint64_t x = 0; x < w; ++x) m[y * w + x] = gruesa[(y / escala) * (cw + 1) + x / escala];
    }
    const bool huecos = prueba % 4 == 1, invertir = prueba % 3 == 1;
    const Mascara esperada = tabla_directa(m, w, h, huecos, invertir);
    // The rows with figure: a row with figure changes its table row from
    // the one above.
    std::vector<std::uint8_t> filas_esperadas(h, 0);
    for (std::uint64_t y = 0; y < h; ++y) {
      for (std::uint64_t x = 0; x < w; ++x) {
        if (esperada[y * w + x] != (y == 0 ? 0 : esperada[(y - 1) * w + x])) filas_esperadas[y] = 1;
      }
    }
    std::uint8_t figura[256];
    std::vector<std::uint8_t> de_figura, de_fondo;
    for (int v = 0; v < 256; ++v) {
      figura[v] = azar() % 2;
      (figura[v] ? de_figura : de_fondo).push_back(static_cast<std::uint8_t>(v));
    }
    if (de_figura.empty() || de_fondo.empty()) continue;
    Mascara valores(w * h);
    for (std::size_t i = 0; i < m.size(); ++i) {
      const auto& de = m[i] ? de_figura : de_fondo;
      valores[i] = de[azar() % de.size()];
    }
    for (const auto camino : {rapido::Camino::Simple, rapido::Camino::Avx2}) {
      const rapido::CaminoForzado forzado(camino);
      // At most one run for every 64 pixels past 1024 runs: these masks
      // are small enough never to give up.
      Mascara t = m;
      std::vector<std::uint8_t> filas = {7};
      ASSERT_TRUE(mascara::sumas_por_tramos(t.data(), w, h, huecos, invertir, &filas));
      ASSERT_EQ(t, esperada) << w << "x" << h << " huecos " << huecos << " invertir " << invertir;
      ASSERT_EQ(filas, filas_esperadas) << w << "x" << h << " huecos " << huecos << " invertir " << invertir;
      Mascara de_valores = valores, aparte(w * h, 0xA5);
      const mascara::FiguraPorValor f(figura);
      ASSERT_TRUE(mascara::sumas_por_tramos(valores.data(), f, aparte.data(), w, h, huecos, invertir, &filas));
      ASSERT_EQ(aparte, esperada) << w << "x" << h << " de valores";
      ASSERT_EQ(filas, filas_esperadas) << w << "x" << h << " de valores";
      ASSERT_TRUE(mascara::sumas_por_tramos(de_valores.data(), f, de_valores.data(), w, h, huecos, invertir));
      ASSERT_EQ(de_valores, esperada) << w << "x" << h << " sobre los valores";
    }
  }
}

TEST(Aleatorio, SumasPorTramosSeRindenConRuidoSinTocarNada) {
  // A chequered mask of 256×256 has a run for every two pixels, far past
  // one for every 64: no byte is written, from the mask or from values.
  // One run short of the bar (1024 runs, the least it allows) is done.
  const std::uint64_t w = 256, h = 256;
  Mascara m(w * h);
  for (std::uint64_t i = 0; i < m.size(); ++i) m[i] = (i % w + i / w) % 2;
  Mascara t = m;
  EXPECT_FALSE(mascara::sumas_por_tramos(t.data(), w, h, false, false));
  EXPECT_EQ(t, m);
  std::uint8_t figura[256] = {};
  figura[1] = 1;
  const mascara::FiguraPorValor f(figura);
  Mascara aparte(w * h, 9);
  EXPECT_FALSE(mascara::sumas_por_tramos(m.data(), f, aparte.data(), w, h, true, false));
  EXPECT_EQ(aparte, Mascara(w * h, 9));
  // 1024 rows of one pixel, background in every row: 1024 runs.
  Mascara columna(1024, 0);
  EXPECT_TRUE(mascara::sumas_por_tramos(columna.data(), 1, 1024, false, false));
  EXPECT_EQ(columna, tabla_directa(Mascara(1024, 0), 1, 1024, false, false));
  Mascara mas(1025, 0);
  EXPECT_FALSE(mascara::sumas_por_tramos(mas.data(), 1, 1025, false, false));
}

}  // namespace
}  // namespace tipomorfo
