// Letters: the user's text with its whitespace mode applied, split into
// extended grapheme clusters, plus one separator space between repetitions
// in "normal" mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"

namespace tipomorfo {

struct Letras {
  std::vector<std::string> lista;  // clusters, then optionally the separator " "
  std::uint64_t propias = 0;       // clusters that come from the text
  bool repetir = true;
};

// TextoVacio when the text is empty or only whitespace (before any mode).
Resultado<Letras> preparar_letras(std::string_view texto, Espacios espacios, bool repetir);

std::string normalizar_espacios(std::string_view texto, Espacios espacios);

}  // namespace tipomorfo
