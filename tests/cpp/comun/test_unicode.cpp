#include "core/comun/unicode.hpp"

#include <gtest/gtest.h>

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

TEST(Unicode, Espacios) {
  EXPECT_EQ(recortar_espacios(" \t\xC2\xA0hola mundo\xE3\x80\x80\n"), "hola mundo");
  EXPECT_TRUE(es_blanco("\xC2\xA0\xC2\xA0"));
  EXPECT_FALSE(es_blanco("\xE2\x80\x8B"));  // zero width space is not White_Space
  EXPECT_TRUE(es_blanco(""));
  EXPECT_EQ(recortar_espacios("\xFF "), "\xFF");
}

}  // namespace
}  // namespace tipomorfo
