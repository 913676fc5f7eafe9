#include "core/dibujo/relleno.hpp"
#include "core/dibujo/letras.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tipomorfo {
namespace {

using V = std::vector<std::string>;
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

Rejilla rejilla(std::vector<std::vector<int>> filas) {
  Rejilla r;
  r.num_filas = filas.size();
  r.columnas = filas.empty() ? 0 : filas[0].size();
  for (const auto& f : filas)
    for (int v : f) r.celdas.push_back(static_cast<std::uint8_t>(v));
  return r;
}

Letras letras(const V& lista, bool repetir, std::uint64_t propias = 0) {
  return Letras::de_lista(lista, propias ? propias : lista.size(), repetir);
}

std::string uno(const Rejilla& r, const Letras& l, std::uint64_t desfase,
                const std::vector<ColoresRejilla>& colores = {}) {
  auto t = rellenar({r}, colores, l, {desfase});
  EXPECT_TRUE(t.ok());
  if (!t.ok() || t->size() != 1) return "<error>";
  return t->front();
}

const Rejilla ESCALERA = rejilla({{0, 1, 1}, {1, 1, 0}});

TEST(Relleno, OrdenDeLecturaYDesfase) {
  const Letras abcde = letras({"a", "b", "c", "d", "e"}, false);
  EXPECT_EQ(uno(ESCALERA, abcde, 0), " ab\ncd");
  // The fourth figure cell gets a blank and is dropped as trailing.
  EXPECT_EQ(uno(ESCALERA, abcde, 2), " cd\ne");
  // Past the text without repetition: blanks, but the lines remain.
  EXPECT_EQ(uno(ESCALERA, abcde, 5), "\n");
  EXPECT_EQ(uno(ESCALERA, abcde, MAX), "\n");

  const Letras abc = letras({"a", "b", "c"}, true);
  EXPECT_EQ(uno(ESCALERA, abc, 4), " bc\nab");
  EXPECT_EQ(uno(ESCALERA, abc, 3), uno(ESCALERA, abc, 0));
}

TEST(Relleno, DesfasesEnormes) {
  // Indices near 2^64 must follow offset + j exactly, without wrapping.
  const Letras abc = letras({"a", "b", "c"}, true);
  // MAX = 18446744073709551615 ≡ 0 (mod 3): letters a, b, c, a.
  EXPECT_EQ(uno(ESCALERA, abc, MAX), " ab\nca");
  EXPECT_EQ(uno(ESCALERA, abc, MAX - 1), " ca\nbc");
  const Letras ab = letras({"a", "b"}, true);  // MAX is odd: b, a, b, a
  EXPECT_EQ(uno(ESCALERA, ab, MAX), " ba\nba");
}

TEST(Relleno, Separador) {
  // "ab" in normal mode with repetition: a, b, " ".
  const Letras ab = letras({"a", "b", " "}, true, 2);
  EXPECT_EQ(uno(rejilla({{1, 1, 1, 1}}), ab, 0), "ab a");
  // A space at the end of a line is dropped, inside it stays; leading
  // background cells stay too.
  EXPECT_EQ(uno(rejilla({{1, 1, 1, 0, 0}, {0, 1, 1, 1, 1}}), ab, 0), "ab\n ab a");
}

TEST(Relleno, RecorteComun) {
  const Rejilla arriba = rejilla({{0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  const Rejilla abajo = rejilla({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}});
  const Letras xyz = letras({"x", "y", "z"}, true);
  auto t = rellenar({arriba, abajo}, {}, xyz, {0, 1});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*t, (V{" x\n\n", "\n\nyz"}));

  // A frame whose grid is shorter than the crop gets empty lines there.
  const Rejilla corta = rejilla({{0, 1, 0, 0}});
  t = rellenar({corta, abajo}, {}, xyz, {0, 0});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*t, (V{"x\n\n", "\n\nxy"}));

  // min(grids, offsets) frames.
  t = rellenar({arriba, abajo}, {}, xyz, {0});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->size(), 1u);
  t = rellenar({arriba}, {}, xyz, {0, 1, 2});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->size(), 1u);
}

TEST(Relleno, UltimaColumna) {
  EXPECT_EQ(uno(rejilla({{0, 0, 0}, {0, 0, 1}, {0, 0, 0}}), letras({"q"}, true), 0), "q");
}

TEST(Relleno, SinSilueta) {
  const Letras l = letras({"a"}, true);
  for (const auto& rejillas : {std::vector<Rejilla>{}, std::vector<Rejilla>{rejilla({{0, 0}, {0, 0}})},
                               std::vector<Rejilla>{Rejilla{}}}) {
    auto t = rellenar(rejillas, {}, l, {0});
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error(), ErrorDibujo::sin_silueta());
  }
}

ColoresRejilla colores(std::vector<std::vector<Rgb>> filas) {
  ColoresRejilla c;
  c.num_filas = filas.size();
  c.columnas = filas[0].size();
  for (const auto& f : filas) c.celdas.insert(c.celdas.end(), f.begin(), f.end());
  return c;
}

TEST(Relleno, Colores) {
  const Rgb P{255, 0, 7}, Q{0, 10, 200}, Z{};
  const Rejilla r = rejilla({{1, 1, 0, 1, 1}});
  const Letras abcd = letras({"a", "b", "c", "d"}, false);
  // One sequence per change of colour; the background space does not end
  // the run; one reset at the end.
  EXPECT_EQ(uno(r, abcd, 0, {colores({{P, P, Q, P, Q}})}),
            "\x1b[38;2;255;0;7mab c\x1b[38;2;0;10;200md\x1b[0m");
  // Without a colour grid, no escape at all.
  EXPECT_EQ(uno(r, abcd, 0), "ab cd");

  // Blank letters ask for no colour: the separator in the middle keeps the
  // run, and a line of blanks only has no sequence and no reset.
  const Rejilla dos = rejilla({{1, 1, 1, 1}, {1, 1, 0, 0}});
  const Letras ab = letras({"a", "b", " "}, true, 2);
  EXPECT_EQ(uno(dos, ab, 0, {colores({{P, Q, P, Q}, {Q, Q, Z, Z}})}),
            "\x1b[38;2;255;0;7ma\x1b[38;2;0;10;200mb a\x1b[0m\n"
            "\x1b[38;2;0;10;200mb\x1b[0m");
  const Letras x = letras({"x"}, false);
  EXPECT_EQ(uno(dos, x, 0, {colores({{P, P, P, P}, {P, P, Z, Z}})}), "\x1b[38;2;255;0;7mx\x1b[0m\n");

  // A colour grid with fewer rows than the grid leaves those rows plain.
  EXPECT_EQ(uno(dos, ab, 0, {colores({{P, P, P, P}})}), "\x1b[38;2;255;0;7mab a\x1b[0m\nb");
}

TEST(Relleno, ColoresDeCadaValor) {
  // Every byte value in every channel, its neighbours different so that
  // each cell writes its own sequence: the numbers of one, two and three
  // digits and the separators after each.
  const Rejilla r = rejilla({std::vector<int>(256, 1)});
  const Letras x = letras({"x"}, true);
  for (int canal = 0; canal < 3; ++canal) {
    ColoresRejilla c;
    c.columnas = 256;
    c.num_filas = 1;
    std::string esperado;
    for (int v = 0; v < 256; ++v) {
      std::uint8_t partes[3] = {7, 7, 7};
      partes[canal] = static_cast<std::uint8_t>(v);
      c.celdas.push_back(Rgb{partes[0], partes[1], partes[2]});
      esperado += "\x1b[38;2;" + std::to_string(partes[0]) + ";" + std::to_string(partes[1]) + ";" +
                  std::to_string(partes[2]) + "mx";
    }
    EXPECT_EQ(uno(r, x, 0, {c}), esperado + "\x1b[0m") << canal;
  }
}

TEST(Relleno, CeldasConLetraVisible) {
  // Reading order, blanks and spaces unmarked, the offset, with and
  // without repetition (then the cells past the text stay unmarked).
  const Rejilla r = rejilla({{0, 1, 1, 1}, {1, 1, 0, 1}});
  auto marcas = [&](const Letras& l, std::uint64_t desfase) {
    return celdas_con_letra_visible(r, l, desfase).celdas;
  };
  using C = std::vector<std::uint8_t>;
  EXPECT_EQ(marcas(letras({"a", " ", "b"}, false), 0), (C{0, 1, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(marcas(letras({"a", " ", "b"}, true), 0), (C{0, 1, 0, 1, 1, 0, 0, 1}));
  EXPECT_EQ(marcas(letras({"a", " ", "b"}, true), 1), (C{0, 0, 1, 1, 0, 1, 0, 1}));
  EXPECT_EQ(marcas(letras({"a", " ", "b"}, false), MAX), (C{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(marcas(letras({}, true), 0), (C{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Relleno, ComponerFila) {
  const Letras abc = letras({"a", "b", "c"}, true);
  std::uint64_t contador = contador_inicial(abc, MAX);  // ≡ 0
  EXPECT_EQ(componer_fila(0, ESCALERA, nullptr, abc, contador, 0), " ab");
  EXPECT_EQ(componer_fila(1, ESCALERA, nullptr, abc, contador, 1), "c");
  EXPECT_EQ(componer_fila(5, ESCALERA, nullptr, abc, contador, 0), "");
  EXPECT_EQ(contador, 0u);
}

// The cells given a visible letter, worked out letter by letter with
// Letras::leer and the counter's rule.
std::vector<std::uint8_t> visibles_una_a_una(const Rejilla& r, const Letras& l, std::uint64_t desfase) {
  const std::uint64_t n = l.cuantas();
  std::uint64_t i = contador_inicial(l, desfase);
  std::vector<std::uint8_t> v = r.celdas;
  for (std::uint8_t& c : v) {
    if (c == 0) continue;
    c = i < n && l.leer(i).visible;
    if (l.repetir()) {
      if (n != 0) i = i + 1 == n ? 0 : i + 1;
    } else if (i < n) {
      ++i;
    }
  }
  return v;
}

// The frames filled from letters read out of the text only where the grids
// take them equal the frames filled from the whole list, for texts shorter
// than, as long as and longer than the figure (by one and by far), offsets
// that wrap around the text, both repetition modes and with the visible
// cells the colours use.
TEST(Relleno, SoloLasLetrasQueTomaLaRejillaIgualQueTodas) {
  const std::vector<Rejilla> rejillas = {rejilla({{0, 1, 1, 0, 1}, {1, 1, 1, 1, 0}, {0, 0, 1, 1, 1}}),
                                         rejilla({{1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}})};
  const std::uint64_t figura = 10;  // figure cells of the first grid
  const std::vector<std::string> unidades = {"a", "e\xCC\x81", " ", "\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8"};
  for (std::uint64_t largo : {std::uint64_t{1}, figura - 1, figura, figura + 1, std::uint64_t{97}}) {
    std::string texto;
    for (std::uint64_t i = 0; i < largo; ++i) texto += unidades[i % unidades.size()];
    for (bool repetir : {false, true}) {
      for (std::uint64_t desfase : {std::uint64_t{0}, std::uint64_t{3}, largo - 1, largo + 2, MAX}) {
        // One frame alone, and two whose letters overlap.
        for (const std::vector<std::uint64_t>& desfases :
             {std::vector<std::uint64_t>{desfase}, std::vector<std::uint64_t>{desfase, desfase + 7}}) {
          auto rapido = preparar_letras(texto, Espacios::Normal, repetir);
          auto simple = preparar_letras_simple(texto, Espacios::Normal, repetir);
          ASSERT_TRUE(rapido.ok() && simple.ok());
          preparar_para(rapido.valor(), rejillas, desfases);
          const std::string caso = std::to_string(largo) + " " + std::to_string(repetir) + " " +
                                   std::to_string(desfase) + " " + std::to_string(desfases.size());
          EXPECT_EQ(celdas_con_letra_visible(rejillas[0], rapido.valor(), desfase).celdas,
                    celdas_con_letra_visible(rejillas[0], simple.valor(), desfase).celdas) << caso;
          // Letters read in stretches (the windows, the separator) as one by one.
          for (std::size_t h = 0; h < desfases.size(); ++h) {
            EXPECT_EQ(celdas_con_letra_visible(rejillas[h], rapido.valor(), desfases[h]).celdas,
                      visibles_una_a_una(rejillas[h], rapido.valor(), desfases[h])) << caso << " " << h;
          }
          auto a = rellenar(rejillas, {}, rapido.valor(), desfases);
          auto b = rellenar(rejillas, {}, simple.valor(), desfases);
          ASSERT_TRUE(a.ok() && b.ok());
          EXPECT_EQ(*a, *b) << caso;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tipomorfo
