/*
 * Walks UTF-8 text one code point at a time, with utf8proc doing the decoding and the cluster
 * rules. Trimming and cluster splitting share one decoder that reports a bad byte as -1 with
 * length 1, so their loops advance over broken input; validation calls utf8proc directly and stops
 * at the first error. Trimming works on views and copies nothing.
 */
#include "core/comun/unicode.hpp"

#include <utf8proc.h>

namespace tipomorfo {

namespace {

// Decodes one code point at the start of a non-empty text. Returns its
// length in bytes and stores it in `c`; an invalid sequence yields length 1
// and c = -1.
std::size_t decodificar(std::string_view texto, utf8proc_int32_t& c) noexcept {
  if (static_cast<unsigned char>(texto[0]) < 0x80) {  // ASCII is its own code point
    c = static_cast<unsigned char>(texto[0]);
    return 1;
  }
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(texto.data());
  const utf8proc_ssize_t n = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(texto.size()), &c);
  if (n <= 0) {
    c = -1;
    return 1;
  }
  return static_cast<std::size_t>(n);
}

}  // namespace

bool es_utf8_valido(std::string_view texto) noexcept {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(texto.data());
  std::size_t i = 0;
  while (i < texto.size()) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    utf8proc_int32_t c;
    // Given only the bytes that remain, so a sequence cut short at the end is an error.
    const utf8proc_ssize_t n = utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(texto.size() - i), &c);
    if (n <= 0 || c < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

bool es_espacio_unicode(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view recortar_espacios(std::string_view texto) noexcept {
  // Leading whitespace.
  while (!texto.empty()) {
    utf8proc_int32_t c;
    const std::size_t n = decodificar(texto, c);
    if (c < 0 || !es_espacio_unicode(static_cast<char32_t>(c))) break;
    texto.remove_prefix(n);
  }
  // Trailing whitespace: step back to the start of the last code point.
  while (!texto.empty()) {
    std::size_t inicio = texto.size() - 1;
    std::size_t pasos = 0;
    // A UTF-8 character has at most three continuation bytes. For a final U+3000 (E3 80 80) this
    // steps back twice, to E3.
    while (inicio > 0 && pasos < 3 &&
           (static_cast<unsigned char>(texto[inicio]) & 0xC0) == 0x80) {
      --inicio;
      ++pasos;
    }
    utf8proc_int32_t c;
    const std::size_t n = decodificar(texto.substr(inicio), c);
    // The decoded character must end exactly at the end of the text: in a space followed by a
    // stray 0x80, decoding from the space covers one byte of two, so trimming stops and both stay.
    if (inicio + n != texto.size() || c < 0 || !es_espacio_unicode(static_cast<char32_t>(c))) break;
    texto.remove_suffix(n);
  }
  return texto;
}

bool es_blanco(std::string_view texto) noexcept { return recortar_espacios(texto).empty(); }

std::size_t largo_primer_grafema_simple(std::string_view texto) noexcept {
  utf8proc_int32_t anterior;
  std::size_t largo = decodificar(texto, anterior);
  if (anterior < 0) return largo;
  // Carries context between pairs within one cluster; without it a row of flag emoji could not be
  // split two regional indicators at a time.
  utf8proc_int32_t estado = 0;
  while (largo < texto.size()) {
    utf8proc_int32_t siguiente;
    const std::size_t n = decodificar(texto.substr(largo), siguiente);
    // An invalid byte ends the cluster here and becomes its own on the next call.
    if (siguiente < 0) break;
    if (utf8proc_grapheme_break_stateful(anterior, siguiente, &estado)) break;
    anterior = siguiente;
    largo += n;
  }
  return largo;
}

std::vector<std::string> separar_grafemas(std::string_view texto) {
  std::vector<std::string> grafemas;
  // Copies each cluster, so the result does not depend on the lifetime of `texto`.
  por_cada_grafema(texto, [&](std::string_view g) { grafemas.emplace_back(g); });
  return grafemas;
}

std::size_t contar_grafemas(std::string_view texto) {
  std::size_t n = 0;
  por_cada_grafema(texto, [&](std::string_view) { ++n; });
  return n;
}

}  // namespace tipomorfo
