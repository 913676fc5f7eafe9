// The PNG row filters undone: the plain twin and every path against rows
// worked out by hand (the rounding of Average, the order of Paeth's ties,
// the first pixel), and every path
// the processor has against the plain twin on every filter and pixel width,
// on random rows and on rows of few values, where Paeth's ties are common.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/rapido/caminos.hpp"
#include "core/rapido/filtros_png.hpp"

namespace tipomorfo {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr rapido::Camino CAMINOS[] = {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2};

struct Caso {
  const char* nombre;
  std::uint8_t tipo;
  unsigned bpp;
  Bytes filtrada, arriba, esperada;  // arriba empty: the first row
};

TEST(DesfiltrarFila, CadaCaminoDaLasFilasHechasAMano) {
  const Caso casos[] = {
      {"ninguno", 0, 1, {5, 250, 0}, {9, 9, 9}, {5, 250, 0}},
      // The left byte is one pixel back; the first pixel's is 0.
      {"resta bpp 1", 1, 1, {5, 250, 10}, {}, {5, 255, 9}},
      {"resta bpp 3", 1, 3, {1, 2, 3, 10, 20, 250, 1}, {}, {1, 2, 3, 11, 22, 253, 12}},
      {"arriba", 2, 2, {1, 2, 200}, {255, 7, 100}, {0, 9, 44}},
      {"arriba sin fila", 2, 2, {1, 2, 200}, {}, {1, 2, 200}},
      // Average sums in 9 bits and rounds down: (255 + 255) / 2 = 255, not
      // 127; (1 + 2) / 2 = 1.
      {"media", 3, 1, {0, 0, 0}, {255, 2, 5}, {127, 64, 34}},
      {"media 9 bits", 3, 1, {255, 0, 1}, {0, 255, 2}, {255, 255, 129}},
      {"media redondea abajo", 3, 2, {1, 0, 0, 0}, {0, 0, 2, 4}, {1, 0, 1, 2}},
      {"media sin fila", 3, 1, {200, 1, 0}, {}, {200, 101, 50}},
      // Paeth on the second byte, bpp 1, filtered byte 0: the predictor
      // itself, from a = the first output, b and c from the row above (the
      // first byte's predictor is its b, the second's c).
      // a 30, b 0, c 20: p 10, |p − a| 20, |p − b| 10, |p − c| 10: b on its
      // tie with c.
      {"paeth empate b c", 4, 1, {10, 0}, {20, 0}, {30, 0}},
      // a 0, b 30, c 20: p 10, distances 10, 20, 10: a on its tie with c.
      {"paeth empate a c", 4, 1, {236, 0}, {20, 30}, {0, 0}},
      // a 10, b 20, c 15: p 15, distances 5, 5, 0: c, nearest alone.
      {"paeth c", 4, 1, {251, 0}, {15, 20}, {10, 15}},
      // a 200, b 10, c 5: p 205, distances 5, 195, 200: a.
      {"paeth a", 4, 1, {195, 3}, {5, 10}, {200, 203}},
      // a 100, b 60, c 90: p 70, distances 30, 10, 20: b.
      {"paeth b", 4, 1, {10, 1}, {90, 60}, {100, 61}},
      // The first pixel: a = c = 0, b 1 is nearest to p = 1.
      {"paeth primer pixel", 4, 1, {0}, {1}, {1}},
      // No row above: a alone is at distance 0.
      {"paeth sin fila", 4, 2, {1, 2, 3, 4}, {}, {1, 2, 4, 6}},
  };
  for (const Caso& c : casos) {
    const std::uint8_t* arriba = c.arriba.empty() ? nullptr : c.arriba.data();
    Bytes d(c.filtrada.size(), 0xEE);
    ASSERT_TRUE(rapido::desfiltrar_fila_simple(c.tipo, c.filtrada.data(), arriba, c.filtrada.size(), c.bpp, d.data()));
    EXPECT_EQ(d, c.esperada) << c.nombre;
    for (const auto camino : CAMINOS) {
      const rapido::CaminoForzado forzado(camino);
      Bytes r(c.filtrada.size(), 0xEE);
      ASSERT_TRUE(rapido::desfiltrar_fila(c.tipo, c.filtrada.data(), arriba, c.filtrada.size(), c.bpp, r.data()));
      EXPECT_EQ(r, c.esperada) << c.nombre << " camino " << static_cast<int>(camino);
    }
  }
}

// Paeth's ties with distinct candidates met in the plain twin's output
// over a row: a tie of |p − a| with |p − c| (a ≠ c) both nearest, and a tie
// of |p − b| with |p − c| (b ≠ c) nearest with a farther.
struct Empates {
  int a_c = 0;
  int b_c = 0;
};
void contar_empates(const Bytes& d, const Bytes& arriba, unsigned bpp, Empates& e) {
  for (std::size_t i = bpp; i < d.size(); ++i) {
    const int a = d[i - bpp], b = arriba[i], c = arriba[i - bpp], p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa == pc && pa <= pb && a != c) ++e.a_c;
    if (pb == pc && pa > pb && b != c) ++e.b_c;
  }
}

// A row of random bytes, or of few values: filtered bytes mostly 0 (the
// output repeats the predictor) and a row above of four values, spread
// out or next to 0 (the value left of the row), so that a, b and c often
// tie.
Bytes fila(std::size_t n, bool pocos, bool es_arriba, std::mt19937& azar) {
  static constexpr std::uint8_t VALORES[2][4] = {{0, 10, 20, 30}, {0, 1, 2, 3}};
  static constexpr std::uint8_t CAMBIOS[] = {0, 0, 0, 0, 0, 10, 246, 20};
  const unsigned juego = azar() % 2;
  Bytes r(n);
  for (auto& v : r) {
    const unsigned x = azar();
    v = !pocos ? static_cast<std::uint8_t>(x) : es_arriba ? VALORES[juego][x % 4] : CAMBIOS[x % 8];
  }
  return r;
}

TEST(DesfiltrarFila, CadaCaminoIgualQueLaSimple) {
  std::vector<std::size_t> largos;
  for (std::size_t n = 0; n <= 70; ++n) largos.push_back(n);
  for (std::size_t n : {255, 256, 1000, 4099, 24003}) largos.push_back(n);
  std::mt19937 azar(7);
  Empates empates;
  for (std::size_t n : largos) {
    for (bool pocos : {false, true}) {
      const Bytes filtrada = fila(n, pocos, false, azar), arriba = fila(n, pocos, true, azar);
      for (unsigned bpp = 1; bpp <= 8; ++bpp) {
        for (std::uint8_t tipo = 0; tipo <= 4; ++tipo) {
          for (const std::uint8_t* a : {static_cast<const std::uint8_t*>(nullptr), arriba.data()}) {
            Bytes simple(n);
            ASSERT_TRUE(rapido::desfiltrar_fila_simple(tipo, filtrada.data(), a, n, bpp, simple.data()));
            if (tipo == 4 && a && pocos) contar_empates(simple, arriba, bpp, empates);
            for (const auto camino : CAMINOS) {
              const rapido::CaminoForzado forzado(camino);
              // Sixteen guard bytes past the row: a vector store must stay
              // inside it.
              Bytes rapida(n + 16, 0xA5);
              ASSERT_TRUE(rapido::desfiltrar_fila(tipo, filtrada.data(), a, n, bpp, rapida.data()));
              const std::string donde = "tipo " + std::to_string(tipo) + " bpp " + std::to_string(bpp) + " n " +
                                        std::to_string(n) + (a ? "" : " sin arriba") + (pocos ? " pocos" : "") +
                                        " camino " + std::to_string(static_cast<int>(camino));
              ASSERT_EQ(Bytes(rapida.begin(), rapida.begin() + static_cast<std::ptrdiff_t>(n)), simple) << donde;
              ASSERT_EQ(Bytes(rapida.begin() + static_cast<std::ptrdiff_t>(n), rapida.end()), Bytes(16, 0xA5))
                  << donde;
            }
          }
        }
      }
    }
  }
  // The rows of few values did reach both ties, hundreds of times.
  EXPECT_GT(empates.a_c, 200) << empates.a_c;
  EXPECT_GT(empates.b_c, 200) << empates.b_c;
}

TEST(DesfiltrarFila, UnaFilaLejosDelPrincipioDeSuMemoria) {
  // Rows at every offset from a 32-byte boundary, as a decoder's buffer
  // after the filter-type byte gives them.
  std::mt19937 azar(19);
  const std::size_t n = 6000;
  const Bytes fuente = fila(n + 64, false, false, azar), sobre = fila(n + 64, false, true, azar);
  for (std::size_t desde = 0; desde < 32; ++desde) {
    for (unsigned bpp : {1u, 3u, 4u, 6u, 8u}) {
      for (std::uint8_t tipo = 1; tipo <= 4; ++tipo) {
        Bytes simple(n);
        ASSERT_TRUE(rapido::desfiltrar_fila_simple(tipo, fuente.data() + desde, sobre.data() + 31 - desde, n, bpp,
                                                   simple.data()));
        for (const auto camino : CAMINOS) {
          const rapido::CaminoForzado forzado(camino);
          Bytes rapida(n + 64);
          ASSERT_TRUE(rapido::desfiltrar_fila(tipo, fuente.data() + desde, sobre.data() + 31 - desde, n, bpp,
                                              rapida.data() + desde));
          ASSERT_TRUE(std::equal(simple.begin(), simple.end(), rapida.begin() + static_cast<std::ptrdiff_t>(desde)))
              << int{tipo} << " " << bpp << " " << desde << " camino " << static_cast<int>(camino);
        }
      }
    }
  }
}

TEST(DesfiltrarFila, TipoOAnchoFueraDeRangoNoEscribe) {
  const Bytes filtrada(40, 3), arriba(40, 4);
  struct Rechazo {
    std::uint8_t tipo;
    unsigned bpp;
  };
  for (const Rechazo r : {Rechazo{5, 1}, Rechazo{255, 3}, Rechazo{1, 0}, Rechazo{4, 9}}) {
    for (const std::uint8_t* a : {static_cast<const std::uint8_t*>(nullptr), arriba.data()}) {
      Bytes d(40, 0xEE);
      EXPECT_FALSE(rapido::desfiltrar_fila_simple(r.tipo, filtrada.data(), a, 40, r.bpp, d.data()));
      EXPECT_EQ(d, Bytes(40, 0xEE));
      for (const auto camino : CAMINOS) {
        const rapido::CaminoForzado forzado(camino);
        EXPECT_FALSE(rapido::desfiltrar_fila(r.tipo, filtrada.data(), a, 40, r.bpp, d.data()));
        EXPECT_EQ(d, Bytes(40, 0xEE)) << int{r.tipo} << " " << r.bpp;
      }
    }
  }
}

}  // namespace
}  // namespace tipomorfo
