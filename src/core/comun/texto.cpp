/*
 * Compares bytes without using the locale, and collects the lines por_cada_linea finds.
 */
#include "core/comun/texto.hpp"

namespace tipomorfo {

bool igual_sin_mayusculas(std::string_view texto, std::string_view palabra) noexcept {
  if (texto.size() != palabra.size()) return false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    // Only `texto` is folded, so a capital in `palabra` could never match.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != palabra[i]) return false;
  }
  return true;
}

std::vector<std::string_view> partir_lineas(std::string_view texto) {
  std::vector<std::string_view> lineas;
  // The list holds views, so the text must outlive it.
  por_cada_linea(texto, [&](std::string_view linea, bool) { lineas.push_back(linea); });
  return lineas;
}

}  // namespace tipomorfo
