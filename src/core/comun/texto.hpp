// Plain-text helpers shared by the core, the output side and the command
// line: comparing a word in any ASCII case, and splitting a text into its
// lines.
#pragma once

#include <string_view>
#include <vector>

namespace tipomorfo {

// True when `texto` is `palabra` with any ASCII letters in either case;
// `palabra` is given in lowercase. Other bytes must be equal; nothing is
// trimmed.
bool igual_sin_mayusculas(std::string_view texto, std::string_view palabra) noexcept;

// Calls f(std::string_view linea, bool ultima) for every piece of the text
// between "\n"s, in order: a text with k "\n"s has k + 1 lines (the last
// may be empty), and "" has one empty line. Lines are views into `texto`.
template <class F>
void por_cada_linea(std::string_view texto, F&& f) {
  while (true) {
    const std::size_t nl = texto.find('\n');
    f(texto.substr(0, nl), nl == std::string_view::npos);
    if (nl == std::string_view::npos) break;
    texto.remove_prefix(nl + 1);
  }
}

// The same lines as a list.
std::vector<std::string_view> partir_lineas(std::string_view texto);

}  // namespace tipomorfo
