/*
 * Checks the document in two passes and returns at the first problem found. The first pass decodes
 * all of it as UTF-8 and rejects forbidden characters; the second walks the markup with a stack of
 * open element names. The second pass can compare single bytes with '<' or '&' because the first
 * has shown that bytes of longer sequences are 0x80 or above.
 */
#include "xml_bien_formado.hpp"

#include <vector>

namespace tipomorfo::fuzz {

namespace {

bool caracter_permitido(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes strict UTF-8; returns the length or 0 when invalid.
std::size_t decodificar(std::string_view s, std::size_t i, char32_t& c) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = b(i);
  std::size_t n;
  if (b0 < 0x80) { c = b0; return 1; }
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2. The masks
  // keep the payload bits of the lead byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) { n = 2; c = b0 & 0x1F; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 3; c = b0 & 0x0F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 4; c = b0 & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  // The lead byte alone does not rule out overlong forms, surrogates or values past the last code
  // point: E0 80 80 decodes to 0, below 0x800, and F4 90 80 80 to 0x110000.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    return 0;
  }
  return n;
}

bool es_nombre(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':' || c == '_';
}

// Checks an "&...;" reference at position i; returns its length or 0.
std::size_t referencia(std::string_view s, std::size_t i) {
  // Just the five predefined entities pass; a numeric reference such as &#10; counts as a stray
  // "&".
  for (std::string_view r : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
    if (s.substr(i, r.size()) == r) return r.size();
  }
  return 0;
}

}  // namespace

std::string problema_xml(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    const std::size_t n = decodificar(s, i, c);
    if (n == 0) return "UTF-8 inválido en el byte " + std::to_string(i);
    if (!caracter_permitido(c)) return "carácter prohibido en el byte " + std::to_string(i);
    i += n;
  }
  // Names are views into s, so nothing is copied while elements are open.
  std::vector<std::string_view> abiertos;
  std::size_t i = 0;
  bool raiz_vista = false;
  while (i < s.size()) {
    if (s[i] == '&') {
      const std::size_t n = referencia(s, i);
      if (n == 0) return "& suelto en el byte " + std::to_string(i);
      i += n;
      continue;
    }
    if (s[i] == '>') {
      ++i;  // allowed in text
      continue;
    }
    if (s[i] != '<') {
      // Whitespace counts as text here, so even a newline after the root's closing tag is refused.
      if (abiertos.empty()) return "texto fuera del elemento raíz";
      ++i;
      continue;
    }
    // A tag.
    ++i;
    const bool cierre = i < s.size() && s[i] == '/';
    if (cierre) ++i;
    const std::size_t inicio = i;
    while (i < s.size() && es_nombre(s[i])) ++i;
    const std::string_view nombre = s.substr(inicio, i - inicio);
    // Also where "<?" and "<!" end up, since neither character can be in a name: declarations and
    // comments are refused.
    if (nombre.empty()) return "etiqueta sin nombre en el byte " + std::to_string(inicio);
    if (cierre) {
      if (i >= s.size() || s[i] != '>') return "cierre mal formado";
      // The innermost open element must close first: in <a><b></a> the top of the stack is b, so
      // </a> fails.
      if (abiertos.empty() || abiertos.back() != nombre) return "cierre sin apertura: " + std::string(nombre);
      abiertos.pop_back();
      ++i;
      continue;
    }
    if (abiertos.empty() && raiz_vista) return "segundo elemento raíz";
    // Attributes.
    for (;;) {
      while (i < s.size() && s[i] == ' ') ++i;
      if (i >= s.size()) return "etiqueta sin terminar";
      if (s[i] == '>') { abiertos.push_back(nombre); raiz_vista = true; ++i; break; }
      if (s[i] == '/') {
        if (i + 1 >= s.size() || s[i + 1] != '>') return "/ suelto en una etiqueta";
        // A self-closing element is never pushed, as no closing tag will pop it, but it still
        // counts as the root when it stands alone.
        raiz_vista = true;
        i += 2;
        break;
      }
      const std::size_t a = i;
      while (i < s.size() && es_nombre(s[i])) ++i;
      if (i == a || i >= s.size() || s[i] != '=') return "atributo mal formado";
      ++i;
      if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return "atributo sin comillas";
      // The value ends at the same kind of quote that opened it, so the other kind may appear
      // inside.
      const char comilla = s[i++];
      while (i < s.size() && s[i] != comilla) {
        if (s[i] == '<') return "< dentro de un atributo";
        if (s[i] == '&') {
          const std::size_t n = referencia(s, i);
          if (n == 0) return "& suelto en un atributo";
          i += n;
          continue;
        }
        ++i;
      }
      if (i >= s.size()) return "atributo sin cerrar";
      ++i;
    }
  }
  if (!abiertos.empty()) return "elementos sin cerrar";
  // Reached by an empty input, which passes both loops without seeing an element.
  if (!raiz_vista) return "sin elemento raíz";
  return {};
}

}  // namespace tipomorfo::fuzz
