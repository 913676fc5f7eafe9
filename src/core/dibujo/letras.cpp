#include "core/dibujo/letras.hpp"

#include <utf8proc.h>

#include "core/comun/unicode.hpp"

namespace tipomorfo {

namespace {

// Length in bytes of the code point at the start of a non-empty text and
// whether it is whitespace. A byte that does not start a valid sequence is
// taken alone and counts as a visible character, so broken input passes
// through unchanged instead of being lost.
struct Caracter {
  std::size_t largo;
  bool blanco;
};

Caracter primer_caracter(std::string_view texto) noexcept {
  const auto b = static_cast<unsigned char>(texto[0]);
  if (b < 0x80) return {1, es_espacio_unicode(b)};  // ASCII is its own code point
  utf8proc_int32_t c = -1;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(texto.data()),
                                  static_cast<utf8proc_ssize_t>(texto.size()), &c);
  if (n <= 0 || c < 0) return {1, false};
  return {static_cast<std::size_t>(n), es_espacio_unicode(static_cast<char32_t>(c))};
}

std::string normal(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  bool espacio_pendiente = false;
  while (!texto.empty()) {
    const Caracter c = primer_caracter(texto);
    if (c.blanco) {
      espacio_pendiente = !s.empty();
    } else {
      if (espacio_pendiente) s.push_back(' ');
      espacio_pendiente = false;
      s.append(texto.substr(0, c.largo));
    }
    texto.remove_prefix(c.largo);
  }
  return s;
}

std::string sin_espacios(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  while (!texto.empty()) {
    const Caracter c = primer_caracter(texto);
    if (!c.blanco) s.append(texto.substr(0, c.largo));
    texto.remove_prefix(c.largo);
  }
  return s;
}

std::string todos(std::string_view texto) {
  // CR LF counts as one line break, so it must become one space.
  std::string lf;
  lf.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') continue;
    lf.push_back(texto[i]);
  }
  // The final line breaks of a file or of standard input are not part of
  // the message; any other trailing whitespace is.
  while (!lf.empty() && lf.back() == '\n') lf.pop_back();

  std::string s;
  s.reserve(lf.size());
  std::string_view resto = lf;
  while (!resto.empty()) {
    const Caracter c = primer_caracter(resto);
    if (c.blanco) {
      s.push_back(' ');
    } else {
      s.append(resto.substr(0, c.largo));
    }
    resto.remove_prefix(c.largo);
  }
  return s;
}

}  // namespace

std::string normalizar_espacios(std::string_view texto, Espacios espacios) {
  switch (espacios) {
    case Espacios::Sin:
      return sin_espacios(texto);
    case Espacios::Todos:
      return todos(texto);
    case Espacios::Normal:
      break;
  }
  return normal(texto);
}

Resultado<Letras> preparar_letras(std::string_view texto, Espacios espacios, bool repetir) {
  // Judged on the text as given: in "todos" mode a text of blanks would
  // otherwise draw a figure full of spaces.
  if (es_blanco(texto)) return ErrorDibujo::texto_vacio();

  Letras letras;
  letras.repetir = repetir;
  letras.lista = separar_grafemas(normalizar_espacios(texto, espacios));
  letras.propias = letras.lista.size();
  if (repetir && espacios == Espacios::Normal) letras.lista.emplace_back(" ");
  return letras;
}

}  // namespace tipomorfo
