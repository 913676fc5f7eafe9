#include "lib/cli/entrada.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace tipomorfo::cli {
namespace {

TEST(Entrada, Utf8Estricto) {
  const std::pair<std::string, bool> casos[] = {
      {"", true},
      {"hola ¡ñ€😀", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\xFF", false},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xF0\x8F\xBF\xBF", false},  // overlong, four bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x82", false},          // cut short
      {"a\x80", false},             // a lone continuation byte
  };
  for (const auto& [texto, valido] : casos) EXPECT_EQ(es_utf8_valido(texto), valido) << texto;
}

TEST(Entrada, ArchivoDemasiadoGrande) {
  char ruta[] = "/tmp/tm_cli_grandeXXXXXX";
  const int fd = ::mkstemp(ruta);
  ASSERT_GE(fd, 0);
  // Sparse: costs no disk.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(LIMITE_TEXTO) + 1), 0);
  ::close(fd);
  const Lectura l = leer_archivo(ruta, nullptr);
  ::unlink(ruta);
  ASSERT_TRUE(std::holds_alternative<ErrorLectura>(l));
  EXPECT_EQ(std::get<ErrorLectura>(l).descripcion, "File too large (os error 27)");
}

TEST(Entrada, RutaConNul) {
  const Lectura l = leer_archivo(std::string("/etc/hostname\0x", 15), nullptr);
  ASSERT_TRUE(std::holds_alternative<ErrorLectura>(l));
  EXPECT_EQ(std::get<ErrorLectura>(l).descripcion, "Invalid argument (os error 22)");
}

}  // namespace
}  // namespace tipomorfo::cli
