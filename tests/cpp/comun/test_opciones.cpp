/*
 * Pins the default drawing options, the parsing of the width and spacing words, and the exact
 * wording of the errors a user sees. The parsers return a result that holds either the value or an
 * error, and both kinds of failure end in the same texto() that the last test checks directly.
 */
#include "core/comun/opciones.hpp"

#include <gtest/gtest.h>

#include "core/comun/error.hpp"

namespace tipomorfo {
namespace {

TEST(Opciones, ValoresPorDefecto) {
  const Opciones o;
  EXPECT_EQ(o.ancho, Ancho::Fijo(60));
  EXPECT_EQ(o.aspecto, 2.0f);
  EXPECT_TRUE(o.repetir);
  EXPECT_EQ(o.espacios, Espacios::Normal);
  EXPECT_FALSE(o.umbral.has_value());
  EXPECT_FALSE(o.invertir || o.huecos || o.color);
  EXPECT_EQ(o.suavizar, 0u);
  EXPECT_EQ(o.desfase, 0u);
}

TEST(Opciones, LeerAncho) {
  EXPECT_EQ(*leer_ancho("AUTO"), Ancho::Auto());
  EXPECT_EQ(*leer_ancho("Auto"), Ancho::Auto());
  for (const char* t : {"60", "+60", "060"}) EXPECT_EQ(*leer_ancho(t), Ancho::Fijo(60)) << t;
  // Zero parses here; it is dibujar_texto that refuses it, with "ancho debe ser > 0".
  EXPECT_EQ(*leer_ancho("0"), Ancho::Fijo(0));
  // The largest 64-bit value is accepted, and one more, in the list below, is an error and does
  // not wrap to 0.
  EXPECT_EQ(*leer_ancho("18446744073709551615"), Ancho::Fijo(UINT64_MAX));
  for (const char* t : {"60.0", "-1", " 60", "", "+", "18446744073709551616", "auto "}) {
    auto r = leer_ancho(t);
    ASSERT_FALSE(r.ok()) << t;
    EXPECT_EQ(r.error().texto(), "opción inválida: ancho debe ser un entero o \"auto\"");
  }
}

TEST(Opciones, LeerEspacios) {
  EXPECT_EQ(*leer_espacios("TODOS"), Espacios::Todos);
  EXPECT_EQ(*leer_espacios("Sin"), Espacios::Sin);
  EXPECT_EQ(*leer_espacios("normal"), Espacios::Normal);
  // Nothing is trimmed and no prefix is accepted, though case is ignored.
  for (const char* t : {" todos", "todo", ""}) {
    auto r = leer_espacios(t);
    ASSERT_FALSE(r.ok()) << t;
    EXPECT_EQ(r.error().texto(),
              "opción inválida: espacios debe ser \"normal\", \"sin\" o \"todos\"");
  }
}

TEST(ErrorDibujo, TextosVisibles) {
  // Only the two letter counts are passed in; the 1000 columns belong to the message.
  EXPECT_EQ(ErrorDibujo::no_cabe(5, 3).texto(),
            "el texto tiene 5 letras y la silueta admite como mucho 3 (con 1000 columnas)");
  EXPECT_EQ(ErrorDibujo::opcion_invalida("ancho debe ser > 0").texto(),
            "opción inválida: ancho debe ser > 0");
  EXPECT_EQ(ErrorDibujo::texto_vacio().texto(), "el texto está vacío");
  EXPECT_EQ(ErrorDibujo::sin_silueta().texto(), "no se encontró ninguna silueta en la imagen");
  // The image error's text is nested whole after the drawing error's own prefix.
  EXPECT_EQ(ErrorDibujo::imagen_ilegible(ErrorImagen::de_formato("Memory limit exceeded")).texto(),
            "no se pudo leer la imagen: Memory limit exceeded");
  const auto io = ErrorImagen::de_sistema(2);
  EXPECT_TRUE(io.es_entrada_salida);
  EXPECT_EQ(io.texto, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tipomorfo
