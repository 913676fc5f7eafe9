#include "lib/cli/entrada.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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
  const std::filesystem::path ruta =
      std::filesystem::temp_directory_path() / ("tm_cli_grande" + std::to_string(std::random_device{}()));
  std::ofstream(ruta, std::ios::binary).put('x');
  // Sparse where the file system allows: costs no disk.
  std::filesystem::resize_file(ruta, LIMITE_TEXTO + 1);
  const Lectura l = leer_archivo(ruta.string(), nullptr);
  std::filesystem::remove(ruta);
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
