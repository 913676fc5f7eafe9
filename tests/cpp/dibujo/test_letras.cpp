#include "core/dibujo/letras.hpp"

#include <gtest/gtest.h>

namespace tipomorfo {
namespace {

using V = std::vector<std::string>;

Letras letras_de(std::string_view texto, Espacios espacios, bool repetir) {
  auto r = preparar_letras(texto, espacios, repetir);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().texto());
  return r.ok() ? std::move(r).valor() : Letras{};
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
    EXPECT_EQ(l.lista, c.lista) << static_cast<int>(c.modo) << " repetir=" << c.repetir;
    EXPECT_EQ(l.propias, c.propias);
    EXPECT_EQ(l.repetir, c.repetir);
  }
}

TEST(Letras, NormalizarEspacios) {
  EXPECT_EQ(normalizar_espacios("a\r\nb", Espacios::Todos), "a b");
  // Only final line feeds go; other trailing whitespace stays as spaces.
  EXPECT_EQ(normalizar_espacios("a \t\r\n\n\n", Espacios::Todos), "a  ");
  EXPECT_EQ(normalizar_espacios("a\n\r", Espacios::Todos), "a  ");
  // No-break space, ideographic space and a lone CR are whitespace too.
  EXPECT_EQ(normalizar_espacios("a\xC2\xA0\xE3\x80\x80\r b", Espacios::Normal), "a b");
  EXPECT_EQ(normalizar_espacios("a\xC2\xA0" "b\xE2\x80\xA8", Espacios::Todos), "a b ");
  EXPECT_EQ(normalizar_espacios(" a\xC2\xA0" "b ", Espacios::Sin), "ab");
  // Broken UTF-8 passes through as visible bytes.
  EXPECT_EQ(normalizar_espacios("\xFF  \xC3", Espacios::Normal), "\xFF \xC3");
}

TEST(Letras, Grafemas) {
  const std::string acento = "e\xCC\x81";
  const std::string bandera = "\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8";
  const std::string familia = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  const Letras l = letras_de(acento + bandera + familia, Espacios::Sin, false);
  EXPECT_EQ(l.lista, (V{acento, bandera, familia}));
  EXPECT_EQ(l.propias, 3u);

  // Zero width space is not whitespace: one letter of its own.
  const Letras zwsp = letras_de("\xE2\x80\x8B", Espacios::Normal, false);
  EXPECT_EQ(zwsp.lista, V{"\xE2\x80\x8B"});

  // Invalid UTF-8 gives letters, never a crash.
  const Letras rota = letras_de("\xFF\xC3", Espacios::Normal, false);
  EXPECT_EQ(rota.lista, (V{"\xFF", "\xC3"}));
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
  EXPECT_EQ(x.lista, (V{"x", " "}));
  EXPECT_EQ(x.propias, 1u);
  EXPECT_EQ(letras_de("x", Espacios::Normal, false).lista, V{"x"});
  EXPECT_EQ(letras_de("x", Espacios::Todos, true).lista, V{"x"});
}

}  // namespace
}  // namespace tipomorfo
