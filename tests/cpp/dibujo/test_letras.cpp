#include "core/dibujo/letras.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tipomorfo {
namespace {

using V = std::vector<std::string>;

// A failed preparation is recorded with its error text but doesn't stop the test: the caller gets
// an empty Letras and its own comparisons then fail too.
Letras letras_de(std::string_view texto, Espacios espacios, bool repetir) {
  auto r = preparar_letras(texto, espacios, repetir);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().texto());
  return r.ok() ? std::move(r).valor() : Letras{};
}

// Every letter, made readable first.
V todas(Letras l) {
  // The parameter is a copy, so preparing it here leaves the caller's object as it was, and const
  // letters can be passed in.
  l.preparar({{0, l.cuantas()}});
  V v;
  for (std::uint64_t i = 0; i < l.cuantas(); ++i) v.emplace_back(l.letra(i));
  return v;
}

constexpr std::string_view HOLA = "  hola \t mundo \n";

TEST(Letras, ModosDeEspacios) {
  struct Caso {
    Espacios modo;
    bool repetir;
    V lista;
    std::uint64_t propias;
  };
  const V normal{"h", "o", "l", "a", " ", "m", "u", "n", "d", "o"};
  V normal_sep = normal;
  normal_sep.push_back(" ");
  const V sin{"h", "o", "l", "a", "m", "u", "n", "d", "o"};
  const V todos{" ", " ", "h", "o", "l", "a", " ", " ", " ", "m", "u", "n", "d", "o", " "};
  const Caso casos[] = {
      {Espacios::Normal, false, normal, 10}, {Espacios::Normal, true, normal_sep, 10},
      {Espacios::Sin, false, sin, 9},        {Espacios::Sin, true, sin, 9},
      {Espacios::Todos, false, todos, 15},   {Espacios::Todos, true, todos, 15},
  };
  for (const Caso& c : casos) {
    const Letras l = letras_de(HOLA, c.modo, c.repetir);
    EXPECT_EQ(todas(l), c.lista) << static_cast<int>(c.modo) << " repetir=" << c.repetir;
    // The letters of the text itself: with repetition in Normal the list has 11 entries, yet this
    // stays 10.
    EXPECT_EQ(l.propias(), c.propias);
    EXPECT_EQ(l.repetir(), c.repetir);
  }
}

TEST(Letras, NormalizarEspacios) {
  EXPECT_EQ(normalizar_espacios("a\r\nb", Espacios::Todos), "a b");
  // Only final line feeds go; other trailing whitespace stays as spaces.
  EXPECT_EQ(normalizar_espacios("a \t\r\n\n\n", Espacios::Todos), "a  ");
  // The lone CR comes last, so the line feed before it isn't final and both turn into spaces.
  EXPECT_EQ(normalizar_espacios("a\n\r", Espacios::Todos), "a  ");
  // No-break space, ideographic space and a lone CR are whitespace too.
  EXPECT_EQ(normalizar_espacios("a\xC2\xA0\xE3\x80\x80\r b", Espacios::Normal), "a b");
  // The literal is split before the b because a hex escape would otherwise take it as one more
  // digit. The line separator at the end is whitespace but not a line feed, so it stays as a
  // space.
  EXPECT_EQ(normalizar_espacios("a\xC2\xA0" "b\xE2\x80\xA8", Espacios::Todos), "a b ");
  EXPECT_EQ(normalizar_espacios(" a\xC2\xA0" "b ", Espacios::Sin), "ab");
  // Broken UTF-8 passes through as visible bytes.
  EXPECT_EQ(normalizar_espacios("\xFF  \xC3", Espacios::Normal), "\xFF \xC3");
}

TEST(Letras, Grafemas) {
  const std::string acento = "e\xCC\x81";
  const std::string bandera = "\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8";
  const std::string familia = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  const std::string texto = acento + bandera + familia;  // the letters read it: it must outlive them
  const Letras l = letras_de(texto, Espacios::Sin, false);
  // Three clusters of 3, 8 and 18 bytes must give three letters, not one per code point. The extra
  // parentheses keep the commas of the list from splitting the macro's arguments.
  EXPECT_EQ(todas(l), (V{acento, bandera, familia}));
  EXPECT_EQ(l.propias(), 3u);

  // Zero width space is not whitespace: one letter of its own.
  const Letras zwsp = letras_de("\xE2\x80\x8B", Espacios::Normal, false);
  EXPECT_EQ(todas(zwsp), V{"\xE2\x80\x8B"});

  // Invalid UTF-8 gives letters, never a crash.
  const Letras rota = letras_de("\xFF\xC3", Espacios::Normal, false);
  EXPECT_EQ(todas(rota), (V{"\xFF", "\xC3"}));
}

TEST(Letras, TextoVacio) {
  for (std::string_view texto : {"", " \t\r\n ", "\xC2\xA0\xC2\xA0", "\n\n"}) {
    for (Espacios modo : {Espacios::Normal, Espacios::Sin, Espacios::Todos}) {
      auto r = preparar_letras(texto, modo, true);
      ASSERT_FALSE(r.ok()) << static_cast<int>(modo);
      EXPECT_EQ(r.error(), ErrorDibujo::texto_vacio());
    }
  }
}

TEST(Letras, SeparadorSoloConRepetirEnNormal) {
  const Letras x = letras_de("x", Espacios::Normal, true);
  EXPECT_EQ(todas(x), (V{"x", " "}));
  EXPECT_EQ(x.propias(), 1u);
  EXPECT_EQ(todas(letras_de("x", Espacios::Normal, false)), V{"x"});
  EXPECT_EQ(todas(letras_de("x", Espacios::Todos, true)), V{"x"});
}

// The counting pass and the letters read from the text in ranges against
// the plain path that splits the whole normalised text into a list.
TEST(Letras, IgualQueLaListaCompleta) {
  const std::string familia = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";
  std::vector<std::string> textos = {
      "", "x", " x ", "hola mundo", "  hola \t mundo \n", "a  b", "a\r\nb\r\n\r\n", "a\r\r\n", "a\n\r\n",
      "e\xCC\x81 \xCC\x81x", "\t\xCC\x81", familia + " " + familia, "\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8\xF0\x9F\x87\xAA",
      "\xFF  \xC3", "a\xC2\xA0" "b", "a\xE3\x80\x80", "\xC2\x85x", "a \xC2", "\xE2\x80\x8B", "ab\n", " \n",
      // ASCII controls: VT and FF, which every mode turns into a space or drops, and US
      // and DEL, letters of one byte that show.
      "a\x0b" "b\x1f\x7f\x0c" "c"};
  const std::vector<std::string> piezas = {"a", " ", "  ", "\r", "\n", "\r\n", "\t", "\xCC\x81", "\xE2\x80\x8D",
                                           "\xF0\x9F\x87\xAA", "\xFF", "\xC2\xA0", "\xE0\xA4\xBF", "\xC3"};
  std::mt19937 azar(18);
  for (int vuelta = 0; vuelta < 400; ++vuelta) {
    std::string t;
    for (int i = static_cast<int>(azar() % 12); i > 0; --i) t += piezas[azar() % piezas.size()];
    textos.push_back(t);
  }
  for (const std::string& texto : textos) {
    for (Espacios modo : {Espacios::Normal, Espacios::Sin, Espacios::Todos}) {
      ASSERT_EQ(contar_letras(texto, modo), contar_letras_simple(texto, modo)) << texto;
      for (bool repetir : {false, true}) {
        auto rapido = preparar_letras(texto, modo, repetir);
        auto simple = preparar_letras_simple(texto, modo, repetir);
        ASSERT_EQ(rapido.ok(), simple.ok()) << texto;
        if (!rapido.ok()) continue;
        Letras& r = rapido.valor();
        const Letras& s = simple.valor();
        const std::string contexto = "\"" + texto + "\" " + std::to_string(static_cast<int>(modo));
        ASSERT_EQ(r.cuantas(), s.cuantas()) << contexto;
        EXPECT_EQ(r.propias(), s.propias()) << contexto;
        EXPECT_EQ(r.bytes_totales(), s.bytes_totales()) << contexto;
        EXPECT_EQ(r.bytes_maximos(), s.bytes_maximos()) << contexto;
        // A random range (or two), then everything.
        const std::uint64_t n = r.cuantas();
        const std::uint64_t desde = azar() % n;
        const std::uint64_t cuantas = azar() % (n + 1);
        std::vector<Tramo> tramos{{desde, cuantas}};
        if (azar() % 2) tramos.push_back({azar() % n, azar() % 3});
        for (int paso = 0; paso < 2; ++paso) {
          if (paso == 1) tramos = {{0, n}};
          r.preparar(tramos);
          for (const Tramo& t : tramos) {
            for (std::uint64_t i = t.desde; i < std::min(n, t.desde + t.cuantas); ++i) {
              ASSERT_TRUE(r.disponible(i)) << contexto << " " << i;
              EXPECT_EQ(r.letra(i), s.letra(i)) << contexto << " " << i;
              EXPECT_EQ(r.visible(i), s.visible(i)) << contexto << " " << i;
              const Letras::Leida leida = r.leer(i);
              EXPECT_EQ(leida.texto, s.letra(i)) << contexto << " " << i;
              EXPECT_EQ(leida.visible, s.visible(i)) << contexto << " " << i;
            }
          }
        }
      }
    }
  }
}

// A long text keeps only the letters asked for, whatever its length.
TEST(Letras, SoloLasLetrasPedidas) {
  std::string texto;
  // Each turn adds three letters in five bytes, the accent being part of the b. Normal trims the
  // last space, which leaves 29 999.
  for (int i = 0; i < 10000; ++i) texto += "ab\xCC\x81 ";
  auto r = preparar_letras(texto, Espacios::Normal, true);
  ASSERT_TRUE(r.ok());
  Letras& l = r.valor();
  EXPECT_EQ(l.cuantas(), 30000u);  // 29 999 clusters and the separator
  EXPECT_FALSE(l.disponible(0));
  EXPECT_TRUE(l.disponible(29999));  // the separator is always there
  // The ranges are out of order and the first passes the end. As 29997 is a multiple of 3 it falls
  // on an a.
  l.preparar({{29997, 5}, {1, 1}});
  EXPECT_EQ(l.letra(1), "b\xCC\x81");
  EXPECT_EQ(l.letra(29997), "a");
  EXPECT_EQ(l.letra(29998), "b\xCC\x81");
  // Neighbours of a prepared letter stay unavailable, and an index past the end answers false.
  EXPECT_FALSE(l.disponible(0));
  EXPECT_FALSE(l.disponible(2));
  EXPECT_FALSE(l.disponible(30000));
}

}  // namespace
}  // namespace tipomorfo
