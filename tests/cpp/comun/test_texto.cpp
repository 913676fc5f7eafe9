// The small shared helpers of core/comun: words in any ASCII case, lines,
// the float conversion, numbers as text and the system's error texts.
#include "core/comun/texto.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/comun/error.hpp"
#include "core/comun/numeros.hpp"

namespace tipomorfo {
namespace {

TEST(Texto, IgualSinMayusculas) {
  EXPECT_TRUE(igual_sin_mayusculas("AuTo", "auto"));
  EXPECT_TRUE(igual_sin_mayusculas("", ""));
  EXPECT_FALSE(igual_sin_mayusculas("auto ", "auto"));  // nothing trimmed
  EXPECT_FALSE(igual_sin_mayusculas("autó", "auto"));
  EXPECT_FALSE(igual_sin_mayusculas("AUTO", "AUTO"));   // the word is lowercase
  // These two differ only in bit 0x20, just like a letter and its capital, so folding by setting
  // that bit on every byte would wrongly match them.
  EXPECT_FALSE(igual_sin_mayusculas("[", "{"));         // only letters fold
}

TEST(Texto, PartirLineas) {
  using V = std::vector<std::string_view>;
  // There is one more piece than there are newlines, so empty text gives one empty line and a
  // final newline adds another. A carriage return stays in its line.
  EXPECT_EQ(partir_lineas(""), V{""});
  EXPECT_EQ(partir_lineas("a"), V{"a"});
  EXPECT_EQ(partir_lineas("a\n"), (V{"a", ""}));
  EXPECT_EQ(partir_lineas("\n\nb\r"), (V{"", "", "b\r"}));
  std::vector<bool> ultimas;
  por_cada_linea("x\ny", [&](std::string_view, bool ultima) { ultimas.push_back(ultima); });
  EXPECT_EQ(ultimas, (std::vector<bool>{false, true}));
}

TEST(Numeros, AFloatRedondeaYDesborda) {
  const double max = std::numeric_limits<float>::max();
  // Rounding to nearest sends this tie to infinity, while the double just below it still gives
  // FLT_MAX. A plain cast of a double beyond the float range is undefined in C++, so these results
  // need a_float.
  const double mitad = 0x1.ffffffp127;  // halfway between FLT_MAX and 2^128
  EXPECT_EQ(a_float(0.1), 0.1f);
  EXPECT_EQ(a_float(max), std::numeric_limits<float>::max());
  EXPECT_EQ(a_float(std::nextafter(mitad, 0.0)), std::numeric_limits<float>::max());
  EXPECT_EQ(a_float(mitad), std::numeric_limits<float>::infinity());
  EXPECT_EQ(a_float(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(a_float(std::nan(""))));
}

TEST(Numeros, AnadirNumero) {
  std::string s = "x=";
  // Numbers are appended after what the string already holds.
  anadir_numero(s, 255);
  s += ' ';
  anadir_numero(s, -std::numeric_limits<float>::max(), std::chars_format::fixed, 4);
  EXPECT_EQ(s, "x=255 -340282346638528859811704183484516925440.0000");
  std::string largo;
  anadir_numero(largo, 1.0, std::chars_format::fixed, 200);  // longer than the local buffer
  EXPECT_EQ(largo, "1." + std::string(200, '0'));
}

TEST(Error, TextoDelSistema) {
  EXPECT_EQ(ErrorImagen::de_sistema(ENOENT).texto, "No such file or directory (os error 2)");
  // The number shows twice because the system's own wording for an unknown code already includes
  // it.
  EXPECT_EQ(ErrorImagen::de_sistema(99999).texto, "Unknown error 99999 (os error 99999)");
  // An interruption counts as an input/output error too, so code that must tell it apart has to
  // look at interrumpida.
  const ErrorImagen e = ErrorImagen::de_interrupcion();
  EXPECT_TRUE(e.interrumpida && e.es_entrada_salida);
  EXPECT_EQ(e.codigo_os, EINTR);
}

}  // namespace
}  // namespace tipomorfo
