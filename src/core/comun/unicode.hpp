// Unicode helpers shared by the core and the output side: strict UTF-8
// validation, the White_Space property, trimming, and splitting UTF-8 text
// into extended grapheme clusters (UAX #29). Invalid UTF-8 never aborts: each byte that does not
// start a valid sequence is taken as a cluster of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tipomorfo {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// no sequence cut short.
bool es_utf8_valido(std::string_view texto) noexcept;

// Unicode White_Space: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool es_espacio_unicode(char32_t c) noexcept;
// The same for an ASCII character (< 0x80), inline for the per-character
// loops: U+0009..U+000D and U+0020. A test holds it equal to
// es_espacio_unicode on all of ASCII.
inline bool es_espacio_ascii(unsigned char c) noexcept { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The text without White_Space characters at both ends.
std::string_view recortar_espacios(std::string_view texto) noexcept;

// True when the text is empty or made only of White_Space characters.
bool es_blanco(std::string_view texto) noexcept;

// Calls f(std::string_view cluster) for every extended grapheme cluster of
// the text, in order.
template <class F>
void por_cada_grafema(std::string_view texto, F&& f);

// The clusters of the text, each copied as its own string.
std::vector<std::string> separar_grafemas(std::string_view texto);

// Number of clusters, without copying them.
std::size_t contar_grafemas(std::string_view texto);

// Length in bytes of the first cluster of a non-empty text. Two ASCII
// characters always have a cluster boundary between them except CR LF, so an
// ASCII character followed by another is a cluster of its own without
// asking the Unicode tables; largo_primer_grafema_simple asks them always,
// and a test holds the two equal.
std::size_t largo_primer_grafema_simple(std::string_view texto) noexcept;
inline std::size_t largo_primer_grafema(std::string_view texto) noexcept {
  const auto a = static_cast<unsigned char>(texto[0]);
  if (a < 0x80) {
    if (texto.size() == 1) return 1;
    const auto b = static_cast<unsigned char>(texto[1]);
    if (b < 0x80 && !(a == '\r' && b == '\n')) return 1;
  }
  return largo_primer_grafema_simple(texto);
}

template <class F>
void por_cada_grafema(std::string_view texto, F&& f) {
  while (!texto.empty()) {
    const std::size_t n = largo_primer_grafema(texto);
    f(texto.substr(0, n));
    texto.remove_prefix(n);
  }
}

}  // namespace tipomorfo
