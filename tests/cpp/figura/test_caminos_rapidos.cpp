// Every fast path of the figure component against its plain twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "comun_pruebas.hpp"
#include "core/figura/colores_celdas.hpp"
#include "core/figura/colores_lineales.hpp"
#include "core/rapido/caminos.hpp"
#include "core/rapido/histograma.hpp"
#include "core/rapido/nucleos.hpp"
#include "core/figura/rejilla.hpp"
#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {
namespace {

// Widths around the vector lengths, and rows whose counts wrap past 256.
constexpr std::size_t ANCHOS[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 511, 512, 513, 1000, 4099};

// The row pass has an SSE2 loop (taken on the SSSE3 path) and an AVX2 one;
// a path the processor lacks runs the widest one it has.
constexpr rapido::Camino CAMINOS_DE_FILA[] = {rapido::Camino::Ssse3, rapido::Camino::Avx2};

// A random mask row: sparse, dense or all figure, so that the running
// count wraps around 256 once or many times.
std::vector<std::uint8_t> fila_al_azar(std::size_t ancho, std::mt19937& azar) {
  const unsigned densidad = azar() % 3;
  std::vector<std::uint8_t> fila(ancho);
  for (auto& v : fila) v = densidad == 2 ? 1 : azar() % (densidad == 0 ? 9 : 2) == 0;
  return fila;
}

TEST(CaminosRapidos, FilaDeSumasEnSuSitioIgualQueLaSimpleYQueLaDefinicion) {
  std::mt19937 azar(11);
  for (std::size_t ancho : ANCHOS) {
    for (int vuelta = 0; vuelta < 6; ++vuelta) {
      const std::vector<std::uint8_t> fila = fila_al_azar(ancho, azar);
      // Any table row above: its bytes wrap around as they are added to.
      std::vector<std::uint8_t> arriba(ancho);
      for (auto& v : arriba) v = static_cast<std::uint8_t>(azar());
      for (const std::uint8_t* a : std::vector<const std::uint8_t*>{nullptr, arriba.data()}) {
        std::vector<std::uint8_t> simple = fila, esperada(ancho);
        std::uint8_t en_fila = 0;
        for (std::size_t x = 0; x < ancho; ++x) {
          en_fila = static_cast<std::uint8_t>(en_fila + fila[x]);
          esperada[x] = static_cast<std::uint8_t>((a ? a[x] : 0) + en_fila);
        }
        mascara::sumar_fila_simple(simple.data(), a, ancho);
        ASSERT_EQ(simple, esperada) << ancho;
        for (const auto camino : CAMINOS_DE_FILA) {
          const rapido::CaminoForzado forzado(camino);
          std::vector<std::uint8_t> rapida = fila;
          mascara::sumar_fila(rapida.data(), a, ancho);
          ASSERT_EQ(rapida, simple) << ancho << " camino " << static_cast<int>(camino);
        }
      }
    }
  }
}

TEST(CaminosRapidos, FilaDeSumasMarcadaIgualQueLaSimpleYQueMarcarAntes) {
  // Flooded masks (0, 1 and reached background 2) and plain ones, with and
  // without inversion: marking inside the pass equals marking first.
  std::mt19937 azar(13);
  for (std::size_t ancho : ANCHOS) {
    for (const auto& [fondo, invertir] : std::vector<std::pair<std::uint8_t, bool>>{
             {2, false}, {2, true}, {0, false}, {0, true}}) {
      std::vector<std::uint8_t> fila = fila_al_azar(ancho, azar);
      if (fondo == 2) {
        for (auto& v : fila) v = v == 0 && azar() % 4 != 0 ? 2 : v;
      }
      std::vector<std::uint8_t> arriba(ancho);
      for (auto& v : arriba) v = static_cast<std::uint8_t>(azar());
      for (const std::uint8_t* a : std::vector<const std::uint8_t*>{nullptr, arriba.data()}) {
        std::vector<std::uint8_t> simple = fila, esperada = fila;
        for (auto& v : esperada) v = (v != fondo) ^ invertir;
        mascara::sumar_fila_simple(esperada.data(), a, ancho);
        mascara::sumar_fila_marcada_simple(simple.data(), a, ancho, fondo, invertir);
        ASSERT_EQ(simple, esperada) << ancho << " " << int{fondo} << invertir;
        for (const auto camino : CAMINOS_DE_FILA) {
          const rapido::CaminoForzado forzado(camino);
          std::vector<std::uint8_t> rapida = fila;
          mascara::sumar_fila_marcada(rapida.data(), a, ancho, fondo, invertir);
          ASSERT_EQ(rapida, simple) << ancho << " " << int{fondo} << invertir << " camino " << static_cast<int>(camino);
        }
      }
    }
  }
}

TEST(CaminosRapidos, PixelesDeSumasIgualQueLosSimplesYQueLaMascara) {
  std::mt19937 azar(23);
  for (std::size_t ancho : ANCHOS) {
    if (ancho == 0) continue;
    const std::vector<std::uint8_t> fila = fila_al_azar(ancho, azar);
    std::vector<std::uint8_t> arriba(ancho);
    for (auto& v : arriba) v = static_cast<std::uint8_t>(azar());
    for (const std::uint8_t* a : std::vector<const std::uint8_t*>{nullptr, arriba.data()}) {
      std::vector<std::uint8_t> abajo = fila;
      mascara::sumar_fila_simple(abajo.data(), a, ancho);
      for (const auto& [x0, x1] : std::vector<std::pair<std::size_t, std::size_t>>{
               {0, ancho}, {ancho / 3, ancho}, {1 % ancho, ancho - ancho / 4}, {ancho - 1, ancho}, {ancho, ancho}}) {
        std::vector<std::uint8_t> rapida(x1 - x0, 7), simple(x1 - x0, 9);
        mascara::pixeles_de_sumas(a, abajo.data(), x0, x1, rapida.data());
        mascara::pixeles_de_sumas_simple(a, abajo.data(), x0, x1, simple.data());
        ASSERT_EQ(rapida, simple) << ancho << " " << x0 << " " << x1;
        ASSERT_TRUE(std::equal(simple.begin(), simple.end(), fila.begin() + x0)) << ancho << " " << x0;
      }
    }
  }
}

TEST(CaminosRapidos, FiguraEnColumnasIgualQueLaSimpleYQueLaCuentaDirecta) {
  // Bands of 1 to 255 rows at the top of the picture or below any table
  // row, counted column by column from the two rows that bound them.
  std::mt19937 azar(29);
  for (std::size_t ancho : ANCHOS) {
    if (ancho == 0) continue;
    for (std::size_t alto : {1, 2, 17, 254, 255}) {
      std::vector<std::uint8_t> previa(ancho);
      for (auto& v : previa) v = static_cast<std::uint8_t>(azar());
      for (const std::uint8_t* arriba : std::vector<const std::uint8_t*>{nullptr, previa.data()}) {
        std::vector<std::uint8_t> tabla;  // the band's table rows, one after another
        std::vector<std::uint64_t> columna(ancho, 0);
        for (std::size_t y = 0; y < alto; ++y) {
          std::vector<std::uint8_t> fila = fila_al_azar(ancho, azar);
          for (std::size_t x = 0; x < ancho; ++x) columna[x] += fila[x];
          mascara::sumar_fila_simple(fila.data(), y == 0 ? arriba : tabla.data() + (y - 1) * ancho, ancho);
          tabla.insert(tabla.end(), fila.begin(), fila.end());
        }
        const std::uint8_t* abajo = tabla.data() + (alto - 1) * ancho;
        for (const auto& [x0, x1] : std::vector<std::pair<std::size_t, std::size_t>>{
                 {0, ancho}, {1 % ancho, ancho}, {ancho / 3, ancho - ancho / 4}, {ancho - 1, ancho}, {ancho, ancho}}) {
          std::uint64_t esperada = 0;
          for (std::size_t x = x0; x < x1; ++x) esperada += columna[x];
          const std::uint64_t simple = mascara::figura_en_columnas_simple(arriba, abajo, x0, x1);
          ASSERT_EQ(simple, esperada) << ancho << "x" << alto << " " << x0 << " " << x1;
          ASSERT_EQ(mascara::figura_en_columnas(arriba, abajo, x0, x1), simple)
              << ancho << "x" << alto << " " << x0 << " " << x1;
          // The band's running count from x0, modulo 65536 (255 rows of
          // 4099 columns pass it), on every path; the entry past x1 stays.
          std::vector<std::uint16_t> esperadas(x1 - x0 + 2, 0xBEEF);
          esperadas[0] = 0;
          for (std::size_t x = x0; x < x1; ++x) {
            esperadas[x - x0 + 1] = static_cast<std::uint16_t>(esperadas[x - x0] + columna[x]);
          }
          std::vector<std::uint16_t> cuentas(x1 - x0 + 2, 0xBEEF);
          mascara::cuentas_de_banda_simple(arriba, abajo, x0, x1, cuentas.data());
          ASSERT_EQ(cuentas, esperadas) << ancho << "x" << alto << " " << x0 << " " << x1;
          for (const auto camino : {rapido::Camino::Simple, rapido::Camino::Avx2, rapido::Camino::Avx512}) {
            const rapido::CaminoForzado forzado(camino);
            std::vector<std::uint16_t> rapidas(x1 - x0 + 2, 0xBEEF);
            mascara::cuentas_de_banda(arriba, abajo, x0, x1, rapidas.data());
            ASSERT_EQ(rapidas, esperadas) << ancho << "x" << alto << " " << x0 << " " << x1 << " camino "
                                          << static_cast<int>(camino);
          }
        }
      }
    }
  }
}

TEST(CaminosRapidos, TramosDeCerosPorPalabrasIgualQueByteAByte) {
  // Runs of zeros of every length up to past two words, at every offset,
  // ended by a non-zero byte in each position of a word.
  std::mt19937 azar(16);
  for (int vuelta = 0; vuelta < 400; ++vuelta) {
    std::vector<std::uint8_t> f(1 + azar() % 40);
    for (auto& v : f) v = azar() % 3 == 0 ? static_cast<std::uint8_t>(1 + azar() % 2) : 0;
    for (std::size_t x = 0; x < f.size(); ++x) {
      EXPECT_EQ(mascara::fin_de_ceros(f.data(), x, f.size(), true), mascara::fin_de_ceros(f.data(), x, f.size(), false));
      if (f[x] == 0) {
        EXPECT_EQ(mascara::inicio_de_ceros(f.data(), x, true), mascara::inicio_de_ceros(f.data(), x, false));
      }
    }
  }
}

TEST(CaminosRapidos, AlcanzarCerosIgualQueByteAByte) {
  // Runs from one byte to past three vector blocks, started at every offset of
  // a block, ended by figure, by reached background or by the row's end;
  // the bytes after the run stay as they were.
  std::mt19937 azar(17);
  for (std::size_t largo : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100}) {
    for (std::size_t desde = 0; desde < 33; ++desde) {
      for (const std::uint8_t fin : {1, 2, 0}) {
        std::vector<std::uint8_t> f(desde + largo + 40);
        for (auto& v : f) v = static_cast<std::uint8_t>(1 + azar() % 2);
        std::fill(f.begin() + static_cast<std::ptrdiff_t>(desde),
                  f.begin() + static_cast<std::ptrdiff_t>(desde + largo), 0);
        // fin 0: the row ends right after the run.
        const std::size_t n = fin == 0 ? desde + largo : f.size();
        if (fin != 0) f[desde + largo] = fin;
        std::vector<std::uint8_t> simple = f;
        const std::size_t esperado = mascara::alcanzar_ceros_simple(simple.data(), desde, n, 2);
        ASSERT_EQ(esperado, desde + largo);
        for (std::size_t i = 0; i < f.size(); ++i) {
          ASSERT_EQ(simple[i], i >= desde && i < desde + largo ? 2 : f[i]) << largo << " " << desde << " " << i;
        }
        for (const auto camino : {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2}) {
          std::vector<std::uint8_t> rapida = f;
          ASSERT_EQ(mascara::alcanzar_ceros(rapida.data(), desde, n, 2, camino), esperado)
              << largo << " " << desde << " camino " << static_cast<int>(camino);
          ASSERT_EQ(rapida, simple) << largo << " " << desde << " camino " << static_cast<int>(camino);
        }
      }
    }
  }
}

TEST(CaminosRapidos, TramosDeCerosIgualQueLosSimplesYQueLaDefinicion) {
  // Rows of 0/1 bytes (and other non-zero bytes) around the 64-byte steps:
  // runs of zeros of every kind, starting and ending on the row's edges and
  // on the steps' edges, all zeros and none.
  std::mt19937 azar(31);
  for (std::size_t ancho : ANCHOS) {
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
      std::vector<std::uint8_t> f = fila_al_azar(ancho, azar);
      if (vuelta == 1) std::fill(f.begin(), f.end(), 0);
      if (vuelta == 2) std::fill(f.begin(), f.end(), 2);
      if (vuelta >= 3) {
        // Long runs, cut at 64-byte edges now and then.
        std::uint8_t v = static_cast<std::uint8_t>(azar() % 2);
        for (std::size_t x = 0; x < ancho; ++x) {
          if (x % 64 == 0 ? azar() % 2 == 0 : azar() % 50 == 0) v = v == 0 ? static_cast<std::uint8_t>(1 + azar() % 3) : 0;
          f[x] = v;
        }
      }
      std::vector<std::uint32_t> esperados;
      for (std::size_t x = 0; x < ancho; ++x) {
        if (f[x] == 0 && (x == 0 || f[x - 1] != 0)) esperados.push_back(static_cast<std::uint32_t>(x));
        if (f[x] == 0 && (x + 1 == ancho || f[x + 1] != 0)) esperados.push_back(static_cast<std::uint32_t>(x + 1));
      }
      std::vector<std::uint32_t> simple(ancho + 1, 77);
      simple.resize(mascara::tramos_de_ceros_simple(f.data(), ancho, simple.data()));
      ASSERT_EQ(simple, esperados) << ancho;
      for (const auto camino : {rapido::Camino::Simple, rapido::Camino::Avx2}) {
        const rapido::CaminoForzado forzado(camino);
        std::vector<std::uint32_t> rapidos(ancho + 1, 88);
        rapidos.resize(mascara::tramos_de_ceros(f.data(), ancho, rapidos.data()));
        ASSERT_EQ(rapidos, esperados) << ancho << " camino " << static_cast<int>(camino);
      }
    }
  }
}

TEST(CaminosRapidos, FilaDeSumasDeTramosIgualQueLaSimpleYQueSumarLaFila) {
  // Runs of every length (one pixel, shorter and longer than a store),
  // touching the row's edges or not, none at all and one over the whole
  // row; both values inside them; with and without a row above. The row
  // is full of other bytes first: every byte must be written.
  std::mt19937 azar(37);
  for (std::size_t ancho : ANCHOS) {
    for (int vuelta = 0; vuelta < 10; ++vuelta) {
      std::vector<std::uint32_t> pares;
      if (vuelta == 1 && ancho > 0) pares = {0, static_cast<std::uint32_t>(ancho)};
      if (vuelta >= 2) {
        const std::size_t largo_max = vuelta % 3 == 0 ? 3 : vuelta % 3 == 1 ? 40 : 300;
        std::size_t x = vuelta % 2 == 0 ? 0 : azar() % 5;
        while (x < ancho) {
          const std::size_t b = std::min(ancho, x + 1 + azar() % largo_max);
          pares.insert(pares.end(), {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(b)});
          x = b + 1 + azar() % largo_max;
        }
      }
      std::vector<std::uint8_t> arriba(ancho);
      for (auto& v : arriba) v = static_cast<std::uint8_t>(azar());
      for (const std::uint8_t dentro : {0, 1}) {
        std::vector<std::uint8_t> mascara(ancho, static_cast<std::uint8_t>(dentro ^ 1));
        for (std::size_t k = 0; k < pares.size(); k += 2) {
          std::fill(mascara.begin() + pares[k], mascara.begin() + pares[k + 1], dentro);
        }
        for (const std::uint8_t* a : std::vector<const std::uint8_t*>{nullptr, arriba.data()}) {
          std::vector<std::uint8_t> esperada = mascara, simple(ancho, 0xA5);
          mascara::sumar_fila_simple(esperada.data(), a, ancho);
          mascara::sumar_fila_de_tramos_simple(simple.data(), a, ancho, pares.data(), pares.size() / 2, dentro);
          ASSERT_EQ(simple, esperada) << ancho << " " << vuelta << " " << int{dentro};
          for (const auto camino : {rapido::Camino::Simple, rapido::Camino::Avx2, rapido::Camino::Avx512}) {
            const rapido::CaminoForzado forzado(camino);
            std::vector<std::uint8_t> rapida(ancho, 0x5A);
            mascara::sumar_fila_de_tramos(rapida.data(), a, ancho, pares.data(), pares.size() / 2, dentro);
            ASSERT_EQ(rapida, esperada) << ancho << " " << vuelta << " " << int{dentro} << " camino "
                                        << static_cast<int>(camino);
          }
        }
      }
    }
  }
}

TEST(CaminosRapidos, SumasDeCuadradosIgualQueLasSimples) {
  std::mt19937 azar(12);
  for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 64, 1024, 1031}) {
    std::vector<std::uint8_t> pixeles(3 * n);
    for (auto& v : pixeles) v = static_cast<std::uint8_t>(azar());
    // The extremes of every channel against both extreme backgrounds.
    if (n >= 2) pixeles[0] = pixeles[1] = pixeles[2] = 0, pixeles[3] = pixeles[4] = pixeles[5] = 255;
    for (const Rgb fondo : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{17, 200, 99}}) {
      std::vector<std::uint32_t> simple(n, 1);
      mascara::sumas_cuadrados_rgb8_simple(pixeles.data(), n, fondo, simple.data());
      for (std::size_t i = 0; i < n; ++i) {
        const int dr = pixeles[3 * i] - fondo.r, dg = pixeles[3 * i + 1] - fondo.g, db = pixeles[3 * i + 2] - fondo.b;
        ASSERT_EQ(simple[i], static_cast<std::uint32_t>(dr * dr + dg * dg + db * db)) << n << " " << i;
      }
      // The same pixels with an alpha byte each, the smallest alpha in
      // every position in turn (or none under 255).
      std::vector<std::uint8_t> rgba;
      for (std::size_t i = 0; i < n; ++i) {
        rgba.insert(rgba.end(), {pixeles[3 * i], pixeles[3 * i + 1], pixeles[3 * i + 2], 255});
      }
      for (std::size_t menor = 0; menor <= std::min<std::size_t>(n, 40); ++menor) {
        for (std::size_t i = 0; i < n; ++i) {
          rgba[4 * i + 3] = static_cast<std::uint8_t>(i == menor ? 3 : menor < n ? 200 + i % 50 : 255);
        }
        std::vector<std::uint32_t> de_rgba(n, 4);
        const std::uint8_t alfa = mascara::sumas_cuadrados_rgba8_simple(rgba.data(), n, fondo, de_rgba.data());
        EXPECT_EQ(de_rgba, simple) << n;
        EXPECT_EQ(alfa, menor < n ? 3 : 255) << n << " " << menor;
      }
    }
  }
}

// The paths of the RGB distances: the plain loop and every vector path the
// processor has (AVX-512 among them: a kernel with a path of its own there).
constexpr mascara::CaminoVectorial CAMINOS_RGB[] = {mascara::CaminoVectorial::Simple, mascara::CaminoVectorial::Ssse3,
                                                    mascara::CaminoVectorial::Avx2, mascara::CaminoVectorial::Avx512};

// The bytes past n distances written over the pixels `p` (a copy of
// `pixeles`) or into `aparte` (filled with 0xA5) must stay as they were.
void comprobar_tras_distancias(mascara::CaminoVectorial camino, const std::vector<std::uint8_t>& pixeles,
                               const std::vector<std::uint8_t>& p, const std::vector<std::uint8_t>& aparte,
                               std::size_t n, bool encima) {
  if (encima) {
    EXPECT_TRUE(std::equal(p.begin() + static_cast<std::ptrdiff_t>(n), p.end(),
                           pixeles.begin() + static_cast<std::ptrdiff_t>(n)))
        << "bytes past the distances, camino " << static_cast<int>(camino);
  } else {
    EXPECT_TRUE(std::all_of(aparte.begin() + static_cast<std::ptrdiff_t>(n), aparte.end(),
                            [](std::uint8_t v) { return v == 0xA5; }))
        << "bytes past the distances, camino " << static_cast<int>(camino);
  }
}

// d[i] for n pixels from p on `camino`, into a buffer of its own or over
// the pixels themselves; false when the processor lacks the path.
bool distancias_rgb8_en(mascara::CaminoVectorial camino, const std::vector<std::uint8_t>& pixeles, std::size_t n,
                        Rgb fondo, bool encima, std::vector<std::uint8_t>& d) {
  std::vector<std::uint8_t> p = pixeles;
  // Bytes past the n distances must stay as they were.
  std::vector<std::uint8_t> aparte(n + 40, 0xA5);
  std::uint8_t* destino = encima ? p.data() : aparte.data();
  if (camino == mascara::CaminoVectorial::Simple) {
    mascara::distancias_rgb8_simple(p.data(), n, fondo, destino);
  } else if (!mascara::distancias_rgb8_vectorial(camino, p.data(), n, fondo, destino)) {
    return false;
  }
  comprobar_tras_distancias(camino, pixeles, p, aparte, n, encima);
  d.assign(destino, destino + n);
  return true;
}

// Calls f(r, g, b, s) once for every sum of squares s = r² + g² + b² three
// 8-bit channels can make (r ≥ g ≥ b, the first such channels found).
template <class F>
void por_cada_suma(F&& f) {
  std::vector<bool> vista(mascara::TablaDistancias::SUMAS);
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g <= r; ++g) {
      for (int b = 0; b <= g; ++b) {
        const auto s = static_cast<std::size_t>(r * r + g * g + b * b);
        if (vista[s]) continue;
        vista[s] = true;
        f(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), s);
      }
    }
  }
}

TEST(CaminosRapidos, DistanciasRgbIgualQueLaFormulaEnCadaSuma) {
  // One pixel for every sum of squares three channels can make, against
  // black and against white (the channels mirrored: the same sums), so
  // that each path meets every sum the formula can be given, whole, in
  // pieces of lengths around its steps and over the pixels themselves.
  std::vector<std::uint8_t> pixeles;
  std::vector<std::uint32_t> sumas;
  por_cada_suma([&](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::size_t s) {
    pixeles.insert(pixeles.end(), {r, g, b});
    sumas.push_back(static_cast<std::uint32_t>(s));
  });
  const std::size_t n = sumas.size();
  std::vector<std::uint8_t> esperada(n);
  for (std::size_t i = 0; i < n; ++i) esperada[i] = mascara::TablaDistancias::por_formula(sumas[i]);
  std::vector<std::uint8_t> espejo = pixeles;
  for (auto& v : espejo) v = static_cast<std::uint8_t>(255 - v);
  for (const auto camino : CAMINOS_RGB) {
    for (const auto& [p, fondo] : {std::pair{&pixeles, Rgb{0, 0, 0}}, {&espejo, Rgb{255, 255, 255}}}) {
      for (const bool encima : {false, true}) {
        std::vector<std::uint8_t> d;
        if (!distancias_rgb8_en(camino, *p, n, fondo, encima, d)) continue;
        for (std::size_t i = 0; i < n; ++i) {
          ASSERT_EQ(d[i], esperada[i]) << "suma " << sumas[i] << " camino " << static_cast<int>(camino)
                                       << " fondo " << int{fondo.r} << " encima " << encima;
        }
      }
      std::vector<std::uint8_t> d(n, 0);
      for (std::size_t desde = 0, k = 0; desde < n; desde += k) {
        k = std::min(n - desde, std::size_t{1} + desde % 101);
        const std::uint8_t* q = p->data() + 3 * desde;
        if (camino == mascara::CaminoVectorial::Simple) {
          mascara::distancias_rgb8(q, k, fondo, d.data() + desde);
        } else if (!mascara::distancias_rgb8_vectorial(camino, q, k, fondo, d.data() + desde)) {
          break;
        }
      }
      if (camino == mascara::CaminoVectorial::Simple || rapido::disponible(camino)) {
        ASSERT_EQ(d, esperada) << "in pieces, camino " << static_cast<int>(camino);
      }
    }
  }
}

TEST(CaminosRapidos, DistanciasRgbIgualQueLasSimples) {
  // Random pixels against backgrounds at the extremes and in between, for
  // lengths around every path's step and its last pixels, elsewhere and in
  // place; the unsuffixed one on the path the tests force.
  std::mt19937 azar(22);
  for (std::size_t n : {0, 1, 2, 3, 15, 16, 17, 18, 19, 31, 32, 33, 34, 35, 36, 63, 64, 65, 66, 67, 70, 71,
                        127, 128, 130, 1024, 1031, 8192, 8197}) {
    std::vector<std::uint8_t> pixeles(3 * n);
    for (auto& v : pixeles) v = static_cast<std::uint8_t>(azar());
    if (n >= 2) pixeles[0] = pixeles[1] = pixeles[2] = 0, pixeles[3] = pixeles[4] = pixeles[5] = 255;
    for (const Rgb fondo : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{17, 200, 99}}) {
      std::vector<std::uint8_t> simple;
      ASSERT_TRUE(distancias_rgb8_en(mascara::CaminoVectorial::Simple, pixeles, n, fondo, false, simple));
      for (std::size_t i = 0; i < n; ++i) {
        const int dr = pixeles[3 * i] - fondo.r, dg = pixeles[3 * i + 1] - fondo.g, db = pixeles[3 * i + 2] - fondo.b;
        ASSERT_EQ(simple[i], mascara::distancia(Rgb{pixeles[3 * i], pixeles[3 * i + 1], pixeles[3 * i + 2]}, fondo))
            << dr * dr + dg * dg + db * db;
      }
      for (const auto camino : CAMINOS_RGB) {
        for (const bool encima : {false, true}) {
          std::vector<std::uint8_t> d;
          if (distancias_rgb8_en(camino, pixeles, n, fondo, encima, d)) {
            EXPECT_EQ(d, simple) << n << " camino " << static_cast<int>(camino) << " encima " << encima;
          }
        }
        const rapido::CaminoForzado forzado(camino);
        std::vector<std::uint8_t> elegida(n + 1, 0xA5);
        mascara::distancias_rgb8(pixeles.data(), n, fondo, elegida.data());
        EXPECT_EQ(elegida.back(), 0xA5) << n;
        elegida.pop_back();
        EXPECT_EQ(elegida, simple) << n << " elegido " << static_cast<int>(camino);
      }
    }
  }
}

// RGBA distances on `camino` for n pixels from p (four bytes each), into
// a buffer of their own or over the pixels themselves, and the smallest
// alpha; nullopt when the processor lacks the path. Bytes past the n
// distances must stay as they were.
std::optional<std::uint8_t> distancias_rgba8_en(mascara::CaminoVectorial camino, const std::vector<std::uint8_t>& pixeles,
                                                std::size_t n, Rgb fondo, bool encima, std::vector<std::uint8_t>& d) {
  std::vector<std::uint8_t> p = pixeles;
  std::vector<std::uint8_t> aparte(n + 70, 0xA5);
  std::uint8_t* destino = encima ? p.data() : aparte.data();
  std::uint8_t alfa = 0;
  if (camino == mascara::CaminoVectorial::Simple) {
    alfa = mascara::distancias_rgba8_simple(p.data(), n, fondo, destino);
  } else if (!mascara::distancias_rgba8_vectorial(camino, p.data(), n, fondo, destino, alfa)) {
    return std::nullopt;
  }
  comprobar_tras_distancias(camino, pixeles, p, aparte, n, encima);
  d.assign(destino, destino + n);
  return alfa;
}

TEST(CaminosRapidos, DistanciasRgbaIgualQueLaFormulaEnCadaSuma) {
  // Every sum of squares three channels can make, as RGBA pixels with
  // random alphas of 250 and more, against black and against white, whole
  // and in pieces of lengths around every step, elsewhere and in place.
  std::mt19937 azar(27);
  std::vector<std::uint8_t> pixeles, espejo;
  std::vector<std::uint8_t> esperada;
  por_cada_suma([&](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::size_t s) {
    const auto a = static_cast<std::uint8_t>(250 + azar() % 6);
    pixeles.insert(pixeles.end(), {r, g, b, a});
    espejo.insert(espejo.end(), {static_cast<std::uint8_t>(255 - r), static_cast<std::uint8_t>(255 - g),
                                 static_cast<std::uint8_t>(255 - b), a});
    esperada.push_back(mascara::TablaDistancias::por_formula(s));
  });
  const std::size_t n = esperada.size();
  std::uint8_t menor = 255;
  for (std::size_t i = 0; i < n; ++i) menor = std::min(menor, pixeles[4 * i + 3]);
  for (const auto camino : CAMINOS_RGB) {
    for (const auto& [p, fondo] : {std::pair{&pixeles, Rgb{0, 0, 0}}, {&espejo, Rgb{255, 255, 255}}}) {
      for (const bool encima : {false, true}) {
        std::vector<std::uint8_t> d;
        const auto alfa = distancias_rgba8_en(camino, *p, n, fondo, encima, d);
        if (!alfa) continue;
        EXPECT_EQ(*alfa, menor) << "camino " << static_cast<int>(camino);
        ASSERT_EQ(d, esperada) << "camino " << static_cast<int>(camino) << " fondo " << int{fondo.r} << " encima "
                               << encima;
      }
      std::vector<std::uint8_t> d(n, 0);
      bool hecho = true;
      for (std::size_t desde = 0, k = 0; desde < n && hecho; desde += k) {
        k = std::min(n - desde, std::size_t{1} + desde % 131);
        const std::uint8_t* q = p->data() + 4 * desde;
        std::uint8_t alfa = 0;
        if (camino == mascara::CaminoVectorial::Simple) {
          alfa = mascara::distancias_rgba8_simple(q, k, fondo, d.data() + desde);
        } else {
          hecho = mascara::distancias_rgba8_vectorial(camino, q, k, fondo, d.data() + desde, alfa);
        }
        if (hecho) {
          ASSERT_GE(alfa, 250) << desde;
        }
      }
      if (hecho) {
        ASSERT_EQ(d, esperada) << "in pieces, camino " << static_cast<int>(camino);
      }
    }
  }
}

TEST(CaminosRapidos, DistanciasRgbaYSuAlfaIgualQueLasSimples) {
  // Random pixels for lengths around every path's step, the smallest alpha
  // in each position in turn (among the first and the last pixels, where
  // the steps and the leftover pixels meet) or none under 255; the plain
  // twin against the RGB one on the same colours.
  std::mt19937 azar(28);
  for (std::size_t n : {0, 1, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 66, 127, 128, 130, 1024, 1031}) {
    std::vector<std::uint8_t> rgb(3 * n), rgba;
    for (auto& v : rgb) v = static_cast<std::uint8_t>(azar());
    if (n >= 2) rgb[0] = rgb[1] = rgb[2] = 0, rgb[3] = rgb[4] = rgb[5] = 255;
    for (std::size_t i = 0; i < n; ++i) rgba.insert(rgba.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255});
    std::vector<std::size_t> posiciones;
    for (std::size_t i = 0; i < n; ++i) {
      if (i < 70 || i + 70 >= n) posiciones.push_back(i);
    }
    posiciones.push_back(n);  // none under 255
    for (const Rgb fondo : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{17, 200, 99}}) {
      std::vector<std::uint8_t> de_rgb(n);
      mascara::distancias_rgb8_simple(rgb.data(), n, fondo, de_rgb.data());
      for (const std::size_t menor : posiciones) {
        for (std::size_t i = 0; i < n; ++i) {
          rgba[4 * i + 3] = static_cast<std::uint8_t>(i == menor ? 3 : menor < n ? 200 + i % 50 : 255);
        }
        for (const auto camino : CAMINOS_RGB) {
          for (const bool encima : {false, true}) {
            std::vector<std::uint8_t> d;
            const auto alfa = distancias_rgba8_en(camino, rgba, n, fondo, encima, d);
            if (!alfa) continue;
            const std::string caso = std::to_string(n) + " menor " + std::to_string(menor) + " camino " +
                                     std::to_string(static_cast<int>(camino)) + " encima " + std::to_string(encima);
            ASSERT_EQ(*alfa, menor < n ? 3 : 255) << caso;
            ASSERT_EQ(d, de_rgb) << caso;
          }
        }
      }
    }
  }
}

TEST(CaminosRapidos, FiguraPorValorIgualQueLaSimple) {
  // Tables of random bits, empty and full, and tables with one value in
  // figure at each edge of the four 64-value quarters; lengths around the
  // vector widths; written elsewhere and over the values themselves.
  std::mt19937 azar(21);
  std::vector<std::vector<std::uint8_t>> tablas = {std::vector<std::uint8_t>(256, 0),
                                                   std::vector<std::uint8_t>(256, 1)};
  for (int k = 0; k < 4; ++k) {
    tablas.emplace_back(256);
    for (auto& f : tablas.back()) f = azar() % 2;
  }
  for (const int solo : {0, 15, 16, 127, 128, 129, 240, 255}) {
    tablas.emplace_back(256, 0);
    tablas.back()[solo] = 1;
  }
  for (const auto& tabla : tablas) {
    std::uint8_t figura[256];
    std::copy(tabla.begin(), tabla.end(), figura);
    for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 1000, 1031, 2048, 2100}) {
      std::vector<std::uint8_t> valores(n);
      for (auto& v : valores) v = static_cast<std::uint8_t>(azar());
      // The longest ones in runs of a value, across the 64-byte steps.
      for (std::size_t i = 0; n >= 2048 && i < n;) {
        const std::size_t hasta = std::min(n, i + 1 + azar() % 150);
        std::fill(valores.begin() + i, valores.begin() + hasta, static_cast<std::uint8_t>(azar()));
        i = hasta;
      }
      if (n >= 2) valores[0] = 0, valores[n - 1] = 255;
      std::vector<std::uint8_t> simple(n, 7);
      mascara::figura_por_valor_simple(valores.data(), n, figura, simple.data());
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(simple[i], figura[valores[i]]);
      // Every path's choice (a table with one run of 0s is a comparison
      // a byte, on 16 or 32 bytes a step), elsewhere and in place.
      for (const auto camino : {rapido::Camino::Ssse3, rapido::Camino::Avx2}) {
        const rapido::CaminoForzado forzado(camino);
        std::vector<std::uint8_t> elegida(n, 8), encima = valores;
        mascara::figura_por_valor(valores.data(), n, figura, elegida.data());
        EXPECT_EQ(elegida, simple) << n << " camino " << static_cast<int>(camino);
        mascara::figura_por_valor(encima.data(), n, figura, encima.data());
        EXPECT_EQ(encima, simple) << n << " sobre los valores, camino " << static_cast<int>(camino);
      }
      // Built once and applied to pieces of the values, on every path
      // (AVX-512 finds the runs by a path of its own).
      for (const auto camino : {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2,
                                rapido::Camino::Avx512}) {
        const rapido::CaminoForzado forzado(camino);
        const mascara::FiguraPorValor preparada(figura);
        std::vector<std::uint8_t> por_trozos(n, 6);
        for (std::size_t i = 0; i < n; i += 37) {
          preparada.aplicar(valores.data() + i, std::min<std::size_t>(37, n - i), por_trozos.data() + i);
        }
        EXPECT_EQ(por_trozos, simple) << n << " por trozos, camino " << static_cast<int>(camino);
        // Its runs of 0s, from the values, as those of the mask.
        std::vector<std::uint32_t> esperados(n + 1), tramos(n + 1, 99);
        esperados.resize(mascara::tramos_de_ceros_simple(simple.data(), n, esperados.data()));
        std::vector<std::uint8_t> hueco(n, 3);
        tramos.resize(preparada.tramos_de_ceros(valores.data(), n, hueco.data(), tramos.data()));
        EXPECT_EQ(tramos, esperados) << n << " tramos, camino " << static_cast<int>(camino);
      }
      for (const auto camino : {mascara::CaminoVectorial::Ssse3, mascara::CaminoVectorial::Avx2}) {
        std::vector<std::uint8_t> vectorial(n, 9), encima = valores;
        if (!mascara::figura_por_valor_vectorial(camino, valores.data(), n, figura, vectorial.data())) continue;
        EXPECT_EQ(vectorial, simple) << n << " camino " << static_cast<int>(camino);
        ASSERT_TRUE(mascara::figura_por_valor_vectorial(camino, encima.data(), n, figura, encima.data()));
        EXPECT_EQ(encima, simple) << n << " sobre los valores, camino " << static_cast<int>(camino);
      }
    }
  }
  // A table with another value than 0 and 1 is the plain loop's alone.
  std::uint8_t otra[256] = {};
  otra[9] = 2;
  const std::uint8_t valores[40] = {9, 1, 9};
  std::uint8_t m[40];
  for (const auto camino : {mascara::CaminoVectorial::Ssse3, mascara::CaminoVectorial::Avx2}) {
    EXPECT_FALSE(mascara::figura_por_valor_vectorial(camino, valores, 40, otra, m));
  }
  mascara::figura_por_valor(valores, 40, otra, m);
  EXPECT_EQ(m[0], 2);
  EXPECT_EQ(m[1], 0);
  std::fill(m, m + 40, 5);
  mascara::FiguraPorValor(otra).aplicar(valores, 40, m);
  EXPECT_EQ(m[0], 2);
  EXPECT_EQ(m[1], 0);
  // Its runs of 0s are those of that mask on every path: [1, 2) and [3, 40).
  for (const auto camino : {rapido::Camino::Simple, rapido::Camino::Avx2, rapido::Camino::Avx512}) {
    const rapido::CaminoForzado forzado(camino);
    std::uint8_t hueco[40];
    std::vector<std::uint32_t> tramos(41);
    tramos.resize(mascara::FiguraPorValor(otra).tramos_de_ceros(valores, 40, hueco, tramos.data()));
    EXPECT_EQ(tramos, (std::vector<std::uint32_t>{1, 2, 3, 40})) << static_cast<int>(camino);
  }
}

TEST(CaminosRapidos, HistogramaIgualQueContarUnoAUno) {
  // Bytes near one value (and near 0 and 255), random bytes, runs of equal
  // bytes, and lengths around the block sizes; 3072 random bytes are two
  // stretches of noise and a last stretch's blocks after them, each filling
  // the AVX-512 count's bytes set aside outside the windows close to full.
  std::mt19937 azar(14);
  auto suave = [&](std::size_t n, int centro) {
    std::vector<std::uint8_t> v(n);
    for (auto& x : v) x = static_cast<std::uint8_t>(centro + static_cast<int>(azar() % 7) - 3);
    return v;
  };
  std::vector<std::vector<std::uint8_t>> casos;
  for (std::size_t n : {0, 1, 31, 32, 33, 64, 1000, 1024, 3072}) {
    casos.push_back(suave(n, 128));
    casos.push_back(suave(n, 0));
    casos.push_back(suave(n, 255));
    std::vector<std::uint8_t> azaroso(n), iguales(n, 7);
    for (auto& x : azaroso) x = static_cast<std::uint8_t>(azar());
    casos.push_back(azaroso);
    casos.push_back(iguales);
  }
  // A block whose values span seven values, then one spanning eight.
  std::vector<std::uint8_t> borde(64);
  for (std::size_t j = 0; j < 32; ++j) borde[j] = static_cast<std::uint8_t>(100 + j % 7 - 3);
  for (std::size_t j = 32; j < 64; ++j) borde[j] = static_cast<std::uint8_t>(100 + j % 8 - 3);
  borde[0] = borde[32] = 100;
  casos.push_back(borde);
  // Halves of 32 near two different values, at lengths around the blocks
  // of 64 and 32.
  for (std::size_t n : {64, 65, 96, 97, 127, 200}) {
    std::vector<std::uint8_t> mitades;
    for (std::size_t k = 0; k < n; k += 32) {
      auto parte = suave(std::min<std::size_t>(32, n - k), k % 64 == 0 ? 60 : 250);
      parte[0] = k % 64 == 0 ? 60 : 250;
      mitades.insert(mitades.end(), parte.begin(), parte.end());
    }
    casos.push_back(mitades);
  }
  // Runs of equal bytes: random lengths (short to longer than a block of
  // 64, crossing the blocks' edges), two values alternating, and blocks of
  // exactly 8, 9, 24 and 25 runs, around the branch-free steps and the
  // limit for counting byte by byte.
  for (const std::size_t largo : {1, 2, 5, 12, 70}) {
    for (const std::size_t n : {127, 128, 129, 4099}) {
      std::vector<std::uint8_t> tramos;
      const bool alternos = largo == 5;
      while (tramos.size() < n) {
        const auto v = static_cast<std::uint8_t>(alternos ? 40 + tramos.size() % 2 : azar());
        tramos.insert(tramos.end(), std::min<std::size_t>(n - tramos.size(), 1 + azar() % (2 * largo)), v);
      }
      casos.push_back(tramos);
    }
  }
  // Blocks of short runs within a few values of a base, the base near 0,
  // in the middle and near 255: spans of one, seven and eight values.
  for (const int base : {0, 100, 248, 249, 250, 255}) {
    for (const int ancho : {1, 7, 8}) {
      std::vector<std::uint8_t> cerca(64, 9);
      while (cerca.size() < 64 * 6) {
        const int v = std::min(255, base + static_cast<int>(azar() % ancho));
        cerca.insert(cerca.end(), 1 + azar() % 6, static_cast<std::uint8_t>(v));
      }
      casos.push_back(cerca);
    }
  }
  // Runs of one to five bytes of three values far from each other (0 among them)
  // from the first byte on, so that a run of one often lies between two
  // runs of the same value, in the first block too.
  for (int vez = 0; vez < 16; ++vez) {
    std::vector<std::uint8_t> tres;
    while (tres.size() < std::size_t(64 + vez * 40)) {
      tres.insert(tres.end(), 1 + azar() % 5, static_cast<std::uint8_t>(azar() % 3 * 100));
    }
    casos.push_back(tres);
  }
  std::vector<std::uint8_t> por_bloques(64, 3);
  for (const int num_tramos : {1, 8, 9, 23, 24, 25, 64, 8}) {
    std::vector<int> inicios(63);
    for (int k = 0; k < 63; ++k) inicios[k] = k + 1;
    std::shuffle(inicios.begin(), inicios.end(), azar);
    std::vector<bool> empieza(64, false);
    for (int k = 0; k < num_tramos - 1; ++k) empieza[inicios[k]] = true;
    // The block's first byte repeats the last one of the block before it.
    std::uint8_t v = por_bloques.back();
    for (int k = 0; k < 64; ++k) {
      if (empieza[k]) v = static_cast<std::uint8_t>(v + 1 + azar() % 255);
      por_bloques.push_back(v);
    }
  }
  casos.push_back(por_bloques);
  // Stretches of 1024 bytes of few runs (one value; runs of 30 to 300
  // bytes, crossing the blocks' and the stretches' edges) and of many (noise
  // of three neighbouring values; random bytes), in turns of one or more
  // stretches, so that the count goes from its stream of runs to its block
  // by block count and back, a run under way at each change, at lengths
  // around the stretch's end (the stream leaves one byte behind it).
  for (const std::size_t n : {1023, 1024, 1025, 2047, 2048, 2049, 3072, 3073, 20000}) {
    std::vector<std::uint8_t> mezcla;
    std::size_t tramo = 0;
    while (mezcla.size() < n) {
      const std::size_t hasta = std::min(n, (mezcla.size() / 1024 + 1 + azar() % 2) * 1024 - azar() % 3);
      const unsigned tipo = tramo++ % 4;
      while (mezcla.size() < hasta) {
        if (tipo == 0) {
          mezcla.push_back(mezcla.empty() ? 5 : mezcla.back());
        } else if (tipo == 1) {
          mezcla.insert(mezcla.end(), std::min<std::size_t>(hasta - mezcla.size(), 30 + azar() % 270),
                        static_cast<std::uint8_t>(azar()));
        } else if (tipo == 2) {
          mezcla.push_back(static_cast<std::uint8_t>(200 + azar() % 3));
        } else {
          mezcla.push_back(static_cast<std::uint8_t>(azar()));
        }
      }
    }
    casos.push_back(mezcla);
  }
  // Blocks against the windows of 24 values of the AVX-512 count (from a
  // multiple of eight, eight or more below the middle byte, clamped to 0 and
  // 255): a first and middle byte (byte 32: 32 % 3 == 2) of every value mod
  // 8 near 0, 128 and 255, and the other bytes at the window's lowest and
  // highest values, or one past either (set aside), then blocks of two to
  // five clusters far apart (most bytes outside the window), many runs each.
  std::vector<std::uint8_t> ventanas;
  for (const int centro : {3, 12, 128, 243, 252}) {
    for (int resto = 0; resto < 8; ++resto) {
      const int primero = (centro & ~7) + resto;
      const int desde = std::clamp((primero & ~7) - 8, 0, 232);
      for (const int fuera : {0, 1}) {
        for (int k = 0; k < 64; ++k) {
          const int v = k == 0 ? primero : k % 3 == 0 ? desde - fuera : k % 3 == 1 ? desde + 23 + fuera : primero;
          ventanas.push_back(static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
        }
      }
    }
  }
  for (int grupos = 2; grupos <= 5; ++grupos) {
    for (int vez = 0; vez < 4; ++vez) {
      for (int k = 0; k < 64; ++k) ventanas.push_back(static_cast<std::uint8_t>(k * grupos / 64 * 50 + azar() % 9));
    }
  }
  casos.push_back(ventanas);
  // The mixes of the pictures measured, blocks drawn at random: a grey
  // photo's (30 % one run, 51 % several runs within seven values, 12 % 8
  // to 24 runs over a wider range, 7 % more than 24) and a palette
  // picture's (57 % one run, the rest 2 to 8 runs of indices anywhere),
  // each alone and in turns of a few stretches, so that the AVX-512 count
  // goes from its stream of runs to its windows and back.
  auto bloque_mezcla = [&](std::vector<std::uint8_t>& v, bool paleta) {
    const unsigned tipo = azar() % 100;
    std::uint8_t x = v.empty() ? 90 : v.back();
    const int tramos = paleta ? (tipo < 57 ? 1 : 2 + static_cast<int>(azar() % 7))
                              : tipo < 30 ? 1 : tipo < 81 ? 2 + static_cast<int>(azar() % 8)
                                                          : tipo < 93 ? 8 + static_cast<int>(azar() % 17) : 64;
    for (int k = 0; k < 64; ++k) {
      if (k * tramos / 64 != (k + 1) * tramos / 64 || (k == 0 && tramos > 1)) {
        x = paleta || tipo >= 81 ? static_cast<std::uint8_t>(azar())
                                 : static_cast<std::uint8_t>(std::clamp(int(x) + int(azar() % 7) - 3, 0, 255));
      }
      v.push_back(x);
    }
  };
  for (const int turnos : {0, 1, 3}) {
    std::vector<std::uint8_t> mezcla;
    for (int k = 0; k < 48 * 16; ++k) bloque_mezcla(mezcla, turnos == 0 ? false : turnos == 1 || k / 16 / turnos % 2);
    mezcla.erase(mezcla.end() - 13, mezcla.end());
    casos.push_back(mezcla);
  }
  // A palette picture's long rows of few runs, past what the AVX-512
  // stream of runs keeps before walking its runs (16-bit places, a list of
  // 1024 starts): a first run of 70000 bytes (under way when the first list
  // is walked, begun before its origin), runs of 30 to 300 bytes, then
  // stretches of 64 runs of 16 bytes (four a block, still one stream), each
  // from a first byte of 0 and of another value, at a length past a
  // multiple of 64.
  for (const std::uint8_t primero : {0, 9}) {
    std::vector<std::uint8_t> largas(70000, primero);
    while (largas.size() < 200000) largas.insert(largas.end(), 30 + azar() % 271, static_cast<std::uint8_t>(azar()));
    for (int k = 0; k < 40 * 64; ++k) largas.insert(largas.end(), 16, static_cast<std::uint8_t>(azar()));
    largas.insert(largas.end(), 13, 200);
    casos.push_back(largas);
  }
  for (const auto& d : casos) {
    std::uint64_t esperado[256] = {};
    for (const std::uint8_t v : d) ++esperado[v];
    // Twice over, so that counts also add up across calls.
    mascara::HistogramaBytes simple, elegido, vectorial;
    for (int vez = 0; vez < 2; ++vez) {
      simple.contar_simple(d.data(), d.size());
      elegido.contar(d.data(), d.size());
    }
    std::uint64_t h[256];
    for (auto& x : esperado) x *= 2;
    simple.total(h);
    EXPECT_TRUE(std::equal(h, h + 256, esperado)) << d.size();
    elegido.total(h);
    EXPECT_TRUE(std::equal(h, h + 256, esperado)) << d.size();
    for (const auto camino :
         {mascara::CaminoVectorial::Ssse3, mascara::CaminoVectorial::Avx2, mascara::CaminoVectorial::Avx512}) {
      mascara::HistogramaBytes uno;
      if (!uno.contar_vectorial(camino, d.data(), d.size())) continue;
      ASSERT_TRUE(uno.contar_vectorial(camino, d.data(), d.size()));
      uno.total(h);
      EXPECT_TRUE(std::equal(h, h + 256, esperado)) << d.size() << " camino " << static_cast<int>(camino);
    }
  }
}

TEST(CaminosRapidos, FiguraPorValorIgualQueLaTabla) {
  // Tables with one run of 0s (in the middle, wrapping past 255, one value,
  // all but one), constant tables, and tables with more runs; written in
  // place and into another buffer, lengths around the vector widths.
  std::vector<std::array<std::uint8_t, 256>> tablas;
  auto fuera_de = [](int desde, int ceros) {
    std::array<std::uint8_t, 256> t;
    t.fill(1);
    for (int k = 0; k < ceros; ++k) t[(desde + k) & 255] = 0;
    return t;
  };
  for (const auto& [desde, ceros] : std::vector<std::pair<int, int>>{
           {0, 0}, {0, 256}, {90, 40}, {0, 1}, {255, 1}, {250, 20}, {1, 255}, {0, 255}, {128, 128}, {200, 56}}) {
    tablas.push_back(fuera_de(desde, ceros));
    std::array<std::uint8_t, 256> inversa;
    for (int v = 0; v < 256; ++v) inversa[v] = !tablas.back()[v];
    tablas.push_back(inversa);
  }
  std::mt19937 azar(17);
  std::array<std::uint8_t, 256> dos_tramos = fuera_de(10, 30), azarosa;
  for (int v = 100; v < 140; ++v) dos_tramos[v] = 0;
  for (auto& v : azarosa) v = azar() % 2;
  tablas.push_back(dos_tramos);
  tablas.push_back(azarosa);
  for (const auto& tabla : tablas) {
    const std::uint8_t(&t)[256] = *reinterpret_cast<const std::uint8_t(*)[256]>(tabla.data());
    for (std::size_t n : {0, 1, 15, 16, 17, 33, 64, 1000}) {
      std::vector<std::uint8_t> v(n);
      for (auto& x : v) x = static_cast<std::uint8_t>(azar());
      std::vector<std::uint8_t> simple(n, 7), rapida(n, 9), en_sitio = v;
      mascara::figura_por_valor_simple(v.data(), n, t, simple.data());
      mascara::figura_por_valor(v.data(), n, t, rapida.data());
      mascara::figura_por_valor(en_sitio.data(), n, t, en_sitio.data());
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(simple[i], tabla[v[i]]) << i;
      EXPECT_EQ(rapida, simple) << n;
      EXPECT_EQ(en_sitio, simple) << n;
    }
  }
}

TEST(CaminosRapidos, ColoresSoloDeLaFiguraIgualQueTodos) {
  std::mt19937 azar(13);
  for (auto [w, h, columnas] : {std::tuple{37, 23, 5}, {64, 64, 80}, {200, 90, 13}}) {
    std::vector<std::uint8_t> m(std::size_t(w) * h);
    for (auto& v : m) v = azar() % 3 != 0;
    Silueta s = prueba::silueta_de(w, h, m, 1.5f);
    std::vector<Rgb> colores(m.size());
    for (auto& c : colores) c = Rgb{std::uint8_t(azar()), std::uint8_t(azar()), std::uint8_t(azar())};
    s.colores = colores;
    const Rejilla rejilla = rejilla_en(s, columnas);
    const ColoresRejilla todos = colores_de_celdas(s, columnas);
    const ColoresRejilla solo = colores_de_celdas(s, columnas, &rejilla);
    ASSERT_EQ(solo.celdas.size(), todos.celdas.size());
    for (std::size_t k = 0; k < todos.celdas.size(); ++k) {
      EXPECT_EQ(solo.celdas[k], rejilla.celdas[k] ? todos.celdas[k] : Rgb{}) << k;
    }
  }
}

TEST(CaminosRapidos, ColoresDeCeldasIgualQueLosSimples) {
  // Blobs of figure on background, so that a cell's segment of a pixel row
  // is all figure, all background or mixed; cells of unequal widths and
  // wider than 255 pixels; the mask read back from a table that wraps
  // around; RGB and the grey layouts, whose sums the fast path takes from
  // one channel; rows of many cells all figure, summed block by block in
  // groups with some left over, of odd and unequal widths; narrow cells of
  // four and five pixels, summed by blocks of several cells on the vector
  // path.
  std::mt19937 azar(15);
  for (auto [w, h, columnas] : {std::tuple{37, 23, 5}, {64, 64, 80}, {300, 260, 7}, {301, 9, 13}, {5, 400, 1},
                                {700, 30, 2}, {160, 120, 40}, {257, 131, 29}, {97, 61, 12}, {403, 50, 100},
                                {517, 90, 118}})
  for (const Disposicion d : {Disposicion::Rgb8, Disposicion::Rgba8, Disposicion::Gris8, Disposicion::GrisAlfa8,
                              Disposicion::Gris16, Disposicion::GrisAlfa16, Disposicion::Rgb16, Disposicion::Rgba16}) {
    std::vector<std::uint8_t> m(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int dx = 3 * x - w, dy = 2 * y - h;
        m[std::size_t(y) * w + x] = dx * dx + dy * dy < w * w || azar() % 9 == 0;
      }
    }
    Silueta s = prueba::silueta_de(w, h, m, 1.5f);
    BytesSinCeros muestras(std::size_t{canales(d)} * bytes_por_muestra(d) * m.size(), 0);
    for (auto& b : muestras) b = static_cast<std::uint8_t>(azar());
    s.colores = ColoresPixeles(std::move(muestras), d, m.size());
    const Rejilla rejilla = rejilla_en(s, columnas);
    for (const Rejilla* solo : {static_cast<const Rejilla*>(nullptr), &rejilla}) {
      const auto simple = colores_de_celdas_simple(s, columnas, solo).celdas;
      const auto caso = std::to_string(w) + "x" + std::to_string(h) + " disposición " + std::to_string(int(d));
      EXPECT_EQ(colores_de_celdas(s, columnas, solo).celdas, simple) << caso;
    }
  }
}

TEST(CaminosRapidos, CodificadorIgualQueCodificar) {
  // Every quotient on a sweep of the float bit patterns from 0 past 2, the
  // 64 floats on each side of every byte's step (found by bisection over
  // codificar), the ends and what is out of range, and sums over pixel
  // counts as the passes divide them.
  const lineal::Codificador& rapido = lineal::CODIFICADOR;
  const auto de_bits = [](std::uint32_t b) { float v; std::memcpy(&v, &b, sizeof v); return v; };
  const auto comparar = [&](float suma, float divisor) {
    ASSERT_EQ(rapido(suma, divisor), lineal::codificar(suma, divisor)) << suma << " / " << divisor;
  };
  for (std::uint32_t b = 0; b < 0x40400000u; b += 997) comparar(de_bits(b), 1.0f);
  for (int k = 1; k < 256; ++k) {
    std::uint32_t bajo = 0, alto = 0x40000000u;  // codificar(bajo) < k ≤ codificar(alto)
    while (alto - bajo > 1) {
      const std::uint32_t medio = bajo + (alto - bajo) / 2;
      (lineal::codificar(de_bits(medio), 1.0f) >= k ? alto : bajo) = medio;
    }
    for (std::uint32_t b = alto - 64; b <= alto + 64; ++b) comparar(de_bits(b), 1.0f);
  }
  for (const float v : {0.0f, -0.0f, 1e-45f, 1e-7f, 1.0f, 2.0f, 1e30f, INFINITY, -1.0f, NAN}) comparar(v, 1.0f);
  std::mt19937 azar(16);
  for (int n = 0; n < 100000; ++n) {
    const float divisor = static_cast<float>(1 + azar() % 5000);
    comparar(divisor * static_cast<float>(azar() % 1000001) / 1e6f, divisor);
  }
}

TEST(CaminosRapidos, RejillaIgualQueLaCuentaDirecta) {
  // Precomputed column bounds (up to 2^16 columns) and bounds cell by cell
  // (more), small and large blocks, against counting the block's pixels.
  std::mt19937 azar(14);
  for (auto [w, h, columnas, aspecto] : {std::tuple{300, 7, 3, 2.0f}, {300, 7, 1000, 0.01f}, {300, 7, 70000, 800.0f},
                                        {3000, 40, 2, 0.02f}, {3000, 40, 1, 0.02f}}) {
    std::vector<std::uint8_t> m(std::size_t(w) * h);
    for (auto& v : m) v = azar() % 2;
    const Silueta s = prueba::silueta_de(w, h, m, aspecto);
    const GeometriaCeldas g = geometria_celdas(w, h, aspecto, columnas);
    const Rejilla rejilla = rejilla_en(s, columnas);
    ASSERT_EQ(rejilla.num_filas, g.filas);
    std::uint64_t total = 0;
    for (std::uint64_t r = 0; r < g.filas; ++r) {
      for (std::uint64_t i = 0; i < g.columnas; ++i) {
        std::uint64_t figura = 0;
        for (std::uint64_t y = g.y0(r); y < g.y1(r); ++y)
          for (std::uint64_t x = g.x0(i); x < g.x1(i); ++x) figura += m[y * w + x];
        const std::uint8_t esperada = 2 * figura >= (g.x1(i) - g.x0(i)) * (g.y1(r) - g.y0(r));
        ASSERT_EQ(rejilla.en(r, i), esperada) << columnas << " " << r << "," << i;
        total += esperada;
      }
    }
    EXPECT_EQ(capacidad(s, columnas), total);
  }
}

TEST(CaminosRapidos, TablaDeDistanciasIgualQueLaFormula) {
  // The table is filled by runs; every entry must still be the formula's
  // (the vector paths' distances from the samples are held to it sum by
  // sum in the distance tests).
  const mascara::TablaDistancias tabla(Rgb{1, 2, 3});
  std::vector<std::uint32_t> sumas(mascara::TablaDistancias::SUMAS);
  for (std::size_t s = 0; s < sumas.size(); ++s) {
    sumas[s] = static_cast<std::uint32_t>(s);
    ASSERT_EQ(tabla.de_suma(sumas[s]), mascara::TablaDistancias::por_formula(s)) << s;
  }
}

TEST(CaminosRapidos, MascaraGrisIgualQueLaMismaImagenEnRgb) {
  // Grey pictures read their distances from 256 entries; the same picture
  // with three equal channels takes the RGB path.
  std::mt19937 azar(15);
  for (auto [w, h] : {std::tuple{1, 1}, {3, 40}, {37, 23}, {300, 260}}) {
    ImagenDecodificada gris, rgb;
    gris.ancho = rgb.ancho = w;
    gris.alto = rgb.alto = h;
    gris.disposicion = Disposicion::Gris8;
    rgb.disposicion = Disposicion::Rgb8;
    for (int i = 0; i < w * h; ++i) {
      const int x = i % w, y = i / w;
      const bool figura = 3 * x > w && 3 * x < 2 * w && 3 * y > h;
      const auto v = static_cast<std::uint8_t>(azar() % 40 + (figura ? 30 : 190) + (i % 7 == 0 ? 25 : 0));
      gris.muestras.push_back(v);
      rgb.muestras.insert(rgb.muestras.end(), {v, v, v});
    }
    for (const std::optional<std::uint8_t> umbral : {std::optional<std::uint8_t>{}, {std::uint8_t{40}}}) {
      Opciones o;
      o.umbral = umbral;
      const auto de_gris = extraer_silueta(gris, o);
      const auto de_rgb = extraer_silueta(rgb, o);
      ASSERT_TRUE(de_gris && de_rgb);
      EXPECT_EQ(de_gris->sumas, de_rgb->sumas) << w << "x" << h;
    }
  }
}

TEST(CaminosRapidos, MascaraRgbaIgualQueLaDeSuCopiaDe16Bits) {
  // 8-bit RGBA looks at its alpha while it computes its distances; the same
  // picture at 16 bits takes the generic path (look at every alpha first,
  // then the distances). Opaque, and with the first pixel under the bar in
  // the first row, the first block, at block edges, mid-picture and last;
  // in place and into a mask of its own.
  std::mt19937 azar(18);
  const int w = 300, h = 260, n = w * h;
  ImagenDecodificada ocho, dieciseis;
  ocho.ancho = dieciseis.ancho = w;
  ocho.alto = dieciseis.alto = h;
  ocho.disposicion = Disposicion::Rgba8;
  dieciseis.disposicion = Disposicion::Rgba16;
  for (int i = 0; i < n; ++i) {
    const int x = i % w, y = i / w;
    const bool figura = 3 * x > w && 3 * x < 2 * w && 3 * y > h;
    for (int c = 0; c < 3; ++c) ocho.muestras.push_back(static_cast<std::uint8_t>(azar() % 40 + (figura ? 30 : 190)));
    ocho.muestras.push_back(static_cast<std::uint8_t>(250 + azar() % 6));
  }
  for (const int transparente : {-1, 0, w - 1, 1023, 1024, 1025, n / 2, n - 1}) {
    ImagenDecodificada im = ocho;
    if (transparente >= 0) {
      // Then some clear pixels after it, so that the alpha's mask is not
      // all figure.
      for (int i = transparente + 97; i < n; i += 97) im.muestras[4 * std::size_t(i) + 3] = 40;
      im.muestras[4 * std::size_t(transparente) + 3] = 249;
    }
    ImagenDecodificada ancha = dieciseis;
    for (const std::uint8_t v : im.muestras) {
      const std::uint16_t v16 = static_cast<std::uint16_t>(v * 257);
      ancha.muestras.insert(ancha.muestras.end(), {0, 0});
      std::memcpy(ancha.muestras.data() + ancha.muestras.size() - 2, &v16, 2);
    }
    for (const bool color : {false, true}) {
      for (const std::optional<std::uint8_t> umbral : {std::optional<std::uint8_t>{}, {std::uint8_t{40}}}) {
        Opciones o;
        o.umbral = umbral;
        o.color = color;
        const auto de_ocho = extraer_silueta(im, o);
        const auto de_dieciseis = extraer_silueta(ancha, o);
        ASSERT_TRUE(de_ocho && de_dieciseis);
        EXPECT_TRUE(std::equal(de_ocho->sumas.begin(), de_ocho->sumas.end(), de_dieciseis->sumas.begin(),
                               de_dieciseis->sumas.end()))
            << transparente << " color " << color << " umbral " << umbral.has_value();
      }
    }
  }
}

TEST(CaminosRapidos, MascaraAzulPrimeroIgualQueRojoPrimero) {
  // RGBA kept blue first (a 32-bit BMP's own bytes) reads its mask in place
  // and must give the mask of the same picture red first: on a background
  // whose red and blue differ, so that a channel taken for the other shows,
  // opaque and with transparency from the first row, the first block and
  // mid-picture; without colour, and with it (the colours kept blue first
  // on the vector paths, red first on the plain one).
  std::mt19937 azar(26);
  const int w = 300, h = 260, n = w * h;
  ImagenDecodificada rojo;
  rojo.ancho = w;
  rojo.alto = h;
  rojo.disposicion = Disposicion::Rgba8;
  for (int i = 0; i < n; ++i) {
    const int x = i % w, y = i / w;
    const bool figura = 3 * x > w && 3 * x < 2 * w && 3 * y > h;
    // Figure and background differ in red and blue by opposite amounts.
    const auto ruido = static_cast<std::uint8_t>(azar() % 30);
    const std::uint8_t r = figura ? 200 : 40, b = figura ? 40 : 200;
    rojo.muestras.insert(rojo.muestras.end(), {static_cast<std::uint8_t>(r + ruido),
                                               static_cast<std::uint8_t>(120 + azar() % 30),
                                               static_cast<std::uint8_t>(b + ruido), 255});
  }
  for (const int transparente : {-1, 5, 1024, n / 2}) {
    ImagenDecodificada im = rojo;
    if (transparente >= 0) {
      for (int i = transparente; i < n; i += 97) im.muestras[4 * std::size_t(i) + 3] = 40;
    }
    ImagenDecodificada azul = im;
    azul.bgr = true;
    for (int i = 0; i < n; ++i) std::swap(azul.muestras[4 * std::size_t(i)], azul.muestras[4 * std::size_t(i) + 2]);
    for (auto camino : {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2, rapido::Camino::Avx512}) {
      if (!rapido::disponible(camino)) continue;
      rapido::CaminoForzado forzado(camino);
      for (const bool color : {false, true}) {
        for (const std::optional<std::uint8_t> umbral : {std::optional<std::uint8_t>{}, {std::uint8_t{40}}}) {
          Opciones o;
          o.umbral = umbral;
          o.color = color;
          const auto de_rojo = extraer_silueta(im, o);
          const auto de_azul = extraer_silueta(azul, o);
          ASSERT_TRUE(de_rojo && de_azul);
          const std::string caso = std::to_string(transparente) + " color " + std::to_string(color) + " umbral " +
                                   std::to_string(umbral.has_value()) + " path " + std::to_string(int(camino));
          EXPECT_EQ(de_azul->sumas, de_rojo->sumas) << caso;
          ASSERT_EQ(de_azul->colores.size(), de_rojo->colores.size()) << caso;
          for (std::size_t i = 0; i < de_rojo->colores.size(); i += 37) {
            const Rgb a = de_azul->colores[i], b = de_rojo->colores[i];
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << caso << " pixel " << i;
          }
          if (!color) continue;
          // Kept blue first on the vector paths, the colours give every
          // cell's colour the red-first ones do, on both twins.
          EXPECT_EQ(de_azul->colores.azul_primero(), camino != rapido::Camino::Simple) << caso;
          for (const std::uint64_t columnas : {7, 40, 70}) {
            const Rejilla rejilla = rejilla_en(*de_rojo, columnas);
            const auto celdas = colores_de_celdas(*de_rojo, columnas, &rejilla).celdas;
            EXPECT_EQ(colores_de_celdas(*de_azul, columnas, &rejilla).celdas, celdas) << caso;
            EXPECT_EQ(colores_de_celdas_simple(*de_azul, columnas, &rejilla).celdas, celdas) << caso;
          }
          // Black pixels in their form, one pixel copied over: read as it was.
          ColoresPixeles negros = ColoresPixeles::negros(3, de_azul->colores);
          negros.copiar_pixel(1, de_azul->colores, 4321);
          const Rgb c = negros[1], esperado = de_rojo->colores[4321], cero = negros[0];
          EXPECT_TRUE(c.r == esperado.r && c.g == esperado.g && c.b == esperado.b) << caso;
          EXPECT_TRUE(cero.r == 0 && cero.g == 0 && cero.b == 0) << caso;
        }
      }
    }
  }
}

TEST(CaminosRapidos, MascaraConColoresIgualQueSinEllosYLeidaDeLaTabla) {
  // With colour the mask and then the table go into a buffer of their own;
  // without, over the samples. Both must give the same table, for every
  // step of the mask and pictures large enough for the table to wrap many
  // times; the mask read back from the table (whole rows and pieces) must
  // be 0s and 1s that build that same table again, and the plain path must
  // agree.
  std::mt19937 azar(14);
  for (auto [w, h] : {std::tuple{1, 1}, {1, 9}, {9, 1}, {37, 23}, {300, 260}}) {
    ImagenDecodificada im;
    im.ancho = w;
    im.alto = h;
    im.disposicion = Disposicion::Rgb8;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int dx = 2 * x - w, dy = 2 * y - h, d = dx * dx + dy * dy;
        // A ring around a hole, on a light background, with noise.
        const bool figura = d < w * w / 2 && d > w * w / 12;
        const int base = figura ? 60 : 230;
        for (int c = 0; c < 3; ++c) im.muestras.push_back(static_cast<std::uint8_t>(base + azar() % 20));
      }
    }
    for (const bool huecos : {false, true}) {
      for (const bool invertir : {false, true}) {
        for (const std::uint64_t suavizar : {0, 2}) {
          for (const std::optional<std::uint8_t> umbral : {std::optional<std::uint8_t>{}, {std::uint8_t{40}}}) {
            Opciones o;
            o.huecos = huecos;
            o.invertir = invertir;
            o.suavizar = suavizar;
            o.umbral = umbral;
            auto sin_color = extraer_silueta(im, o);
            o.color = true;
            auto con_color = extraer_silueta(im, o);
            std::optional<Resultado<Silueta>> simple;
            {
              const rapido::CaminoForzado forzado(rapido::Camino::Simple);
              simple.emplace(extraer_silueta(im, o));
            }
            ASSERT_TRUE(sin_color && con_color && *simple);
            ASSERT_EQ(con_color->sumas.size(), std::size_t(w) * h);
            ASSERT_EQ(con_color->sumas, sin_color->sumas);
            ASSERT_EQ((**simple).sumas, con_color->sumas);
            BytesSinCeros mascara(std::size_t(w) * h, 7);
            for (int y = 0; y < h; ++y) {
              std::uint8_t* fila = mascara.data() + std::size_t(y) * w;
              con_color->fila_mascara(y, fila);
              ASSERT_TRUE(std::all_of(fila, fila + w, [](std::uint8_t v) { return v <= 1; }));
              // A piece of the row.
              const std::uint64_t x0 = azar() % w, x1 = x0 + azar() % (w - x0 + 1);
              std::vector<std::uint8_t> tramo(x1 - x0, 7);
              con_color->tramo_mascara(y, x0, x1, tramo.data());
              ASSERT_TRUE(std::equal(tramo.begin(), tramo.end(), fila + x0));
            }
            Silueta otra = *con_color;
            construir_sumas(otra, std::move(mascara));
            ASSERT_EQ(otra.sumas, con_color->sumas);
            for (const std::uint64_t columnas : {1, 7, 40}) {
              const Rejilla rejilla = rejilla_en(*con_color, columnas);
              EXPECT_EQ(colores_de_celdas(*con_color, columnas, &rejilla).celdas,
                        colores_de_celdas_simple(*con_color, columnas, &rejilla).celdas);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tipomorfo
