#include "core/comun/unicode.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tipomorfo {
namespace {

TEST(Unicode, Grafemas) {
  using V = std::vector<std::string>;
  EXPECT_EQ(separar_grafemas("e\xCC\x81x"), (V{"e\xCC\x81", "x"}));       // e + combining acute
  EXPECT_EQ(separar_grafemas("\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8"), V{"\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8"});  // flag
  // man + ZWJ + woman: one cluster.
  EXPECT_EQ(contar_grafemas("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"), 1u);
  EXPECT_EQ(separar_grafemas("a\r\nb"), (V{"a", "\r\n", "b"}));
  // Invalid bytes become clusters of their own and never stop the split.
  EXPECT_EQ(separar_grafemas("a\xFF\xC3"), (V{"a", "\xFF", "\xC3"}));
  EXPECT_TRUE(separar_grafemas("").empty());
}

TEST(Unicode, GrafemasAsciiIgualQueLaTablaUnicode) {
  // Texts of ASCII pieces (CR LF, lone CR and LF, controls) next to
  // combining marks, joiners, prepends, flags and broken bytes: every
  // cluster length from the ASCII shortcut equals the plain one.
  const std::vector<std::string> piezas = {"a", "Z", " ", "\r", "\n", "\r\n", "\t", "\x01", "\x7f",
                                           "\xCC\x81", "\xE2\x80\x8D", "\xD8\x80", "\xF0\x9F\x87\xAA",
                                           "\xE0\xA4\xBF", "\xFF", "\xC3", "\xF0\x9F\x91\xA8"};
  std::mt19937 azar(19);
  for (int vuelta = 0; vuelta < 3000; ++vuelta) {
    std::string texto;
    for (int i = 1 + static_cast<int>(azar() % 8); i > 0; --i) texto += piezas[azar() % piezas.size()];
    for (std::string_view resto = texto; !resto.empty();) {
      const std::size_t n = largo_primer_grafema(resto);
      ASSERT_EQ(n, largo_primer_grafema_simple(resto)) << texto;
      resto.remove_prefix(n);
    }
  }
}

TEST(Unicode, EspaciosAsciiIgualQueLaTablaUnicode) {
  for (unsigned c = 0; c < 0x80; ++c)
    EXPECT_EQ(es_espacio_ascii(static_cast<unsigned char>(c)), es_espacio_unicode(c)) << c;
}

TEST(Unicode, Espacios) {
  EXPECT_EQ(recortar_espacios(" \t\xC2\xA0hola mundo\xE3\x80\x80\n"), "hola mundo");
  EXPECT_TRUE(es_blanco("\xC2\xA0\xC2\xA0"));
  EXPECT_FALSE(es_blanco("\xE2\x80\x8B"));  // zero width space is not White_Space
  EXPECT_TRUE(es_blanco(""));
  EXPECT_EQ(recortar_espacios("\xFF "), "\xFF");
}

}  // namespace
}  // namespace tipomorfo
