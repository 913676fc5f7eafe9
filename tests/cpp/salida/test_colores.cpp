/*
 * Checks how colours are read, written, blended and found in terminal text. Hexadecimal strings,
 * alone or in lists, must give exact RGB values or one fixed error message. Gradients are sampled
 * at their ends, at the middle and with a single colour. Text with ANSI escape sequences is split
 * into letters that each carry the colour in force, or none, with malformed sequences and invalid
 * UTF-8 among the inputs.
 */
#include "animacion/salida/colores.hpp"

#include <gtest/gtest.h>

namespace tipomorfo {
namespace {

constexpr const char* MAL = "opción inválida: los colores van en hexadecimal: #rgb o #rrggbb";

TEST(LeerColor, Textos) {
  struct Caso {
    const char* texto;
    std::optional<Rgb> esperado;
  };
  // In the short form each digit is doubled: "#f80" reads as ff, 88, 00, which is 255, 136, 0.
  // Spaces are trimmed only around the text, so "# abc" fails.
  const Caso casos[] = {
      {" #ABCDEF ", Rgb{171, 205, 239}},
      {"#abc", Rgb{170, 187, 204}},
      {"#f80", Rgb{255, 136, 0}},
      {"\xC2\xA0#ff2d55\t\n", Rgb{255, 45, 85}},  // any White_Space is trimmed
      {"#abcd", std::nullopt},
      {"abcdef", std::nullopt},
      {"#ggg", std::nullopt},
      {"#", std::nullopt},
      {"", std::nullopt},
      {"#+f+f+f", std::nullopt},
      {"# abc", std::nullopt},
      {"#\xC3\xA9\xC3\xA9\xC3\xA9", std::nullopt},  // seven bytes, not digits
      {"#a\xFF" "bcde", std::nullopt},
  };
  for (const auto& c : casos) {
    const auto r = leer_color(c.texto);
    if (c.esperado) {
      ASSERT_TRUE(r.ok()) << c.texto;
      EXPECT_EQ(*r, *c.esperado) << c.texto;
    } else {
      ASSERT_FALSE(r.ok()) << c.texto;
      EXPECT_EQ(r.error().texto(), MAL) << c.texto;
    }
  }
}

TEST(LeerColor, Listas) {
  EXPECT_TRUE(leer_colores({})->empty());
  EXPECT_EQ(*leer_colores({"#000", "#ffffff"}), (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
  // One bad entry fails the whole list, with the same message as a single colour.
  EXPECT_EQ(leer_colores({"#000", "rojo"}).error().texto(), MAL);

  // Each piece is trimmed like a single colour, so the space after the comma does no harm.
  EXPECT_EQ(*leer_colores_con_comas("#f00, #00f"), (std::vector<Rgb>{{255, 0, 0}, {0, 0, 255}}));
  // A trailing or leading comma leaves an empty piece, which is not a colour. The empty string
  // fails too, unlike the empty list above.
  EXPECT_FALSE(leer_colores_con_comas("#f00,").ok());
  EXPECT_FALSE(leer_colores_con_comas("").ok());
  EXPECT_FALSE(leer_colores_con_comas(",#f00").ok());
}

TEST(Colores, HexYDefecto) {
  EXPECT_EQ(color_hex({255, 45, 85}), "#ff2d55");
  // Each channel takes two digits, so 10 becomes "0a".
  EXPECT_EQ(color_hex({10, 20, 30}), "#0a141e");
  EXPECT_EQ(colores_por_defecto(), (std::vector<Rgb>{{255, 45, 85}, {180, 77, 255}}));
}

TEST(Colores, Degradado) {
  const std::vector<Rgb> tres = {{0, 0, 0}, {10, 200, 30}, {255, 255, 255}};
  EXPECT_EQ(color_en_degradado(tres, 0.0f), tres[0]);
  // Three colours make two segments: 0.5 × 2 = 1 lands exactly on the second colour.
  EXPECT_EQ(color_en_degradado(tres, 0.5f), tres[1]);
  EXPECT_EQ(color_en_degradado(tres, 1.0f), tres[2]);  // i limited to n - 2, f = 1
  const std::vector<Rgb> rojo_azul = {{255, 0, 0}, {0, 0, 255}};
  EXPECT_EQ(color_en_degradado(rojo_azul, 0.5f), (Rgb{128, 0, 128}));  // 127.5 rounds away from zero
  EXPECT_EQ(color_en_degradado({{1, 2, 3}}, 0.7f), (Rgb{1, 2, 3}));
}

// Ends every letter with "|", so one comparison checks both the texts and where they were split.
std::string textos(const std::vector<LetraColoreada>& letras) {
  std::string s;
  for (const auto& l : letras) s += l.texto + "|";
  return s;
}

TEST(LetrasColoreadas, Secuencias) {
  const Rgb c{10, 20, 30};
  auto l = letras_coloreadas("\x1b[38;2;10;20;30mAB\x1b[0mC");
  // Stops the test here if the count is wrong, since the lines below index the letters.
  ASSERT_EQ(textos(l), "A|B|C|");
  EXPECT_EQ(l[0].color, c);
  EXPECT_EQ(l[1].color, c);
  EXPECT_EQ(l[2].color, std::nullopt);

  // A field above 255 clears the colour in force instead of keeping the previous one.
  l = letras_coloreadas("\x1b[38;2;10;20;30mA\x1b[38;2;300;0;0mB");  // red field 300
  EXPECT_EQ(l[1].color, std::nullopt);

  l = letras_coloreadas("\x1b[38;2;10;20;30mA\x1b[1mB\x1b[KC\x1b[mD");
  EXPECT_EQ(l[1].color, c);             // parameter 1 leaves the colour alone
  EXPECT_EQ(l[2].color, std::nullopt);  // no parameters resets, whatever the letter
  EXPECT_EQ(textos(l), "A|B|C|D|");

  l = letras_coloreadas("\x1b[38;2;+010;020;0030mx\x1b[38;2;1;2mZ");
  EXPECT_EQ(l[0].color, c);             // "+" and leading zeros
  EXPECT_EQ(l[1].color, c);             // four fields: unchanged

  EXPECT_EQ(textos(letras_coloreadas("ab\x1b[38;2;1;2")), "a|b|");  // unterminated: swallows the rest
}

TEST(LetrasColoreadas, TextoCualquiera) {
  // The combining accent stays with its "e" as one letter, and the space counts as a letter of its
  // own.
  EXPECT_EQ(textos(letras_coloreadas("e\xCC\x81 x")), "e\xCC\x81| |x|");
  EXPECT_EQ(textos(letras_coloreadas("a\x1bxb\x1b")), "a|\x1b|x|b|\x1b|");  // ESC without "["
  // Bytes that are not valid UTF-8 are kept, one letter each: FF can never occur, and C3 lacks its
  // second byte.
  EXPECT_EQ(textos(letras_coloreadas("\xFF\xC3")), "\xFF|\xC3|");
  EXPECT_TRUE(letras_coloreadas("").empty());
  EXPECT_TRUE(letras_coloreadas("\x1b[").empty());
}

}  // namespace
}  // namespace tipomorfo
