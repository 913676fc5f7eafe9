// The colour vocabulary of the output side: "#rgb" / "#rrggbb" texts, colour
// lists, the default pair, gradients, and splitting a line that may carry
// 24-bit colour sequences into letters that remember their colour.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/resultado.hpp"
#include "core/comun/rgb.hpp"

namespace tipomorfo {

// "#ff2d55" and "#b44dff".
std::vector<Rgb> colores_por_defecto();

// OpcionInvalida "los colores van en hexadecimal: #rgb o #rrggbb" on any
// malformed text; surrounding White_Space is ignored.
Resultado<Rgb> leer_color(std::string_view texto);
Resultado<std::vector<Rgb>> leer_colores(const std::vector<std::string>& textos);
// The command line's comma form: every piece between commas is a colour.
Resultado<std::vector<Rgb>> leer_colores_con_comas(std::string_view texto);

// "#rrggbb" in lowercase.
std::string color_hex(Rgb color);

// Colour at position t (0…1) of evenly spaced stops; `colores` non-empty.
Rgb color_en_degradado(const std::vector<Rgb>& colores, float t);

struct LetraColoreada {
  std::string texto;          // one extended grapheme cluster
  std::optional<Rgb> color;   // absent = no colour set
};

// Never fails, whatever bytes the line holds. An ESC not followed by "[" is
// an ordinary one-byte letter; invalid UTF-8 bytes are letters of their own.
std::vector<LetraColoreada> letras_coloreadas(std::string_view linea);

}  // namespace tipomorfo
