#include "core/comun/secuencias.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tipomorfo::secuencias {
namespace {

TEST(Secuencias, RestoDeLaSecuenciaCortada) {
  const std::string t = "a\x1b[38;2;1;2;3mb\xc3\xb1" "c\x1b[K\x1b" "7d";
  const struct {
    std::size_t escritos;
    const char* resto;
  } casos[] = {
      {0, ""},               // nothing written
      {1, ""},               // between letters
      {2, "[38;2;1;2;3m"},   // right after ESC
      {7, ";1;2;3m"},        // inside the parameters
      {13, "m"},             // before the final byte
      {14, ""},              // right after it
      {16, "\xb1"},          // inside a two-byte letter
      {17, ""},
      {19, "[K"},
      {20, "K"},
      {22, "7"},             // a two-byte escape
      {23, ""},
      {t.size(), ""},        // all of it
  };
  for (const auto& c : casos) EXPECT_EQ(std::string(resto_de_secuencia(t, c.escritos)), c.resto) << c.escritos;
}

}  // namespace
}  // namespace tipomorfo::secuencias
