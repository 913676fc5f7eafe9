#include "animacion/salida/svg.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <utf8proc.h>

#include "animacion/salida/colores.hpp"
#include "core/comun/numeros.hpp"
#include "core/comun/texto.hpp"
#include "core/comun/unicode.hpp"

namespace tipomorfo {

namespace {

// Shortest text that reads back as the same float, never with an exponent:
// the fewest significant digits that round-trip, then laid out in positional
// form. Fixed-notation to_chars is not enough above 2^24, where it prefers the
// exact integer (75113712) to the equally long, shorter-digit 75113710.
void anadir_plano(std::string& s, float v) {
  std::string cientifico;
  anadir_numero(cientifico, v, std::chars_format::scientific);
  std::string_view t = cientifico;
  if (!std::isfinite(v)) {
    s += t;
    return;
  }
  if (t.front() == '-') {
    s += '-';
    t.remove_prefix(1);
  }
  const std::size_t e = t.find('e');
  std::string_view exponente = t.substr(e + 1);
  if (exponente.front() == '+') exponente.remove_prefix(1);
  int exp10 = 0;
  const auto leido = std::from_chars(exponente.data(), exponente.data() + exponente.size(), exp10);
  if (leido.ec != std::errc{}) {  // not from to_chars; written as it came
    s += t;
    return;
  }
  std::string digitos;
  for (char c : t.substr(0, e))
    if (c != '.') digitos += c;
  // Digits before the point.
  const long antes = 1L + exp10;
  const auto n = static_cast<long>(digitos.size());
  if (antes <= 0) {
    s += "0.";
    s.append(static_cast<std::size_t>(-antes), '0');
    s += digitos;
  } else if (antes >= n) {
    s += digitos;
    s.append(static_cast<std::size_t>(antes - n), '0');
  } else {
    s.append(digitos, 0, static_cast<std::size_t>(antes));
    s += '.';
    s.append(digitos, static_cast<std::size_t>(antes));
  }
}

// Exactly k decimals, rounded from the float's exact binary value, ties to even.
void anadir_fijo(std::string& s, float v, int k) { anadir_numero(s, v, std::chars_format::fixed, k); }

// Whether XML 1.0 allows the code point as a character of the document.
// Line feeds never get here (lines are split at them).
bool permitido_en_xml(utf8proc_int32_t c) noexcept {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// Appends a run's text escaped for XML content. Frames may hold anything,
// but the document must stay well-formed: every code point XML forbids and
// every byte of invalid UTF-8 becomes U+FFFD. The replacement happens inside
// a letter, so columns stay where they were.
void anadir_escapado(std::string& s, std::string_view texto) {
  static constexpr std::string_view REEMPLAZO = "\xEF\xBF\xBD";
  while (!texto.empty()) {
    const unsigned char b = static_cast<unsigned char>(texto.front());
    if (b < 0x80) {
      switch (b) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        default:
          if (permitido_en_xml(b)) {
            s += static_cast<char>(b);
          } else {
            s += REEMPLAZO;
          }
      }
      texto.remove_prefix(1);
      continue;
    }
    utf8proc_int32_t c = -1;
    const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(texto.data()),
                                                static_cast<utf8proc_ssize_t>(texto.size()), &c);
    if (n <= 0 || c < 0) {
      s += REEMPLAZO;
      texto.remove_prefix(1);
      continue;
    }
    if (permitido_en_xml(c)) {
      s.append(texto.substr(0, static_cast<std::size_t>(n)));
    } else {
      s += REEMPLAZO;
    }
    texto.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Writes the runs of one line; returns false when it has none.
bool anadir_tramos(std::string& s, const std::vector<LetraColoreada>& letras, float a, float m) {
  bool alguno = false;
  std::size_t c = 0;
  while (c < letras.size()) {
    if (es_blanco(letras[c].texto)) {
      ++c;
      continue;
    }
    const std::optional<Rgb> color = letras[c].color;
    std::size_t fin = c + 1;
    while (fin < letras.size() && letras[fin].color == color && !es_blanco(letras[fin].texto)) ++fin;

    s += "<tspan x=\"";
    anadir_fijo(s, static_cast<float>(c) * a + m, 1);
    s += '"';
    if (color) {
      s += " fill=\"";
      s += color_hex(*color);
      s += '"';
    }
    s += '>';
    for (std::size_t i = c; i < fin; ++i) anadir_escapado(s, letras[i].texto);
    s += "</tspan>";
    alguno = true;
    c = fin;
  }
  return alguno;
}

}  // namespace

Resultado<std::string> escribir_svg(const std::vector<std::string>& fotogramas,
                                    const OpcionesSvg& opciones) {
  if (fotogramas.empty()) return ErrorDibujo::opcion_invalida("no hay fotogramas");
  if (opciones.colores.empty()) return ErrorDibujo::opcion_invalida("hace falta al menos un color");
  if (!(opciones.intervalo > 0.0f) || !(opciones.tamano > 0.0f) || !(opciones.aspecto > 0.0f)) {
    return ErrorDibujo::opcion_invalida("intervalo, tamaño y aspecto deben ser > 0");
  }

  // Letters are split line by line, once for the size and again while
  // writing, so memory stays at one line's letters whatever the frames hold.
  std::size_t columnas = 0;
  std::size_t filas = 0;
  for (const auto& f : fotogramas) {
    const auto lineas = partir_lineas(f);
    for (std::string_view linea : lineas) columnas = std::max(columnas, letras_coloreadas(linea).size());
    filas = std::max(filas, lineas.size());
  }

  const float tamano = opciones.tamano;
  const float intervalo = opciones.intervalo;
  const float a = tamano * 0.6f;
  const float l = opciones.aspecto * a;
  const float m = opciones.fondo ? 1.5f * tamano : 0.0f;
  const float ancho = std::ceil(static_cast<float>(columnas) * a + m + m);
  const float alto = std::ceil(static_cast<float>(filas) * l + m + m);
  const std::size_t n = fotogramas.size();

  std::string s;
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  anadir_plano(s, ancho);
  s += ' ';
  anadir_plano(s, alto);
  s += "\" width=\"";
  anadir_plano(s, ancho);
  s += "\" height=\"";
  anadir_plano(s, alto);
  s += "\" role=\"img\" aria-label=\"tipomorfo\">";

  std::string relleno;
  const auto& colores = opciones.colores;
  if (colores.size() == 1) {
    relleno = color_hex(colores.front());
  } else {
    s += "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">";
    const float ultimo = static_cast<float>(colores.size() - 1);
    for (std::size_t i = 0; i < colores.size(); ++i) {
      s += "<stop offset=\"";
      anadir_fijo(s, static_cast<float>(i) / ultimo, 3);
      s += "\" stop-color=\"";
      s += color_hex(colores[i]);
      s += "\"/>";
    }
    s += "</linearGradient></defs>";
    relleno = "url(#g)";
  }

  s += "<style>text{font-family:'DejaVu Sans Mono',Menlo,Consolas,'Liberation Mono',monospace;font-size:";
  anadir_plano(s, tamano);
  s += "px;font-weight:bold;fill:";
  s += relleno;
  s += '}';
  if (n > 1) {
    s += ".f{opacity:0;animation:v ";
    anadir_fijo(s, intervalo * static_cast<float>(n), 3);
    s += "s step-end infinite}@keyframes v{0%{opacity:1}";
    anadir_fijo(s, 100.0f / static_cast<float>(n), 4);
    s += "%{opacity:0}100%{opacity:0}}";
  }
  s += "</style>";

  if (opciones.fondo) {
    s += "<rect width=\"100%\" height=\"100%\" rx=\"12\" fill=\"";
    s += color_hex(*opciones.fondo);
    s += "\"/>";
  }

  for (std::size_t k = 0; k < n; ++k) {
    if (n == 1) {
      s += "<g>";
    } else {
      s += "<g class=\"f\" style=\"animation-delay:";
      anadir_fijo(s, static_cast<float>(k) * intervalo, 3);
      s += "s\"";
      if (k > 0) s += " opacity=\"0\"";
      s += '>';
    }
    const auto lineas = partir_lineas(fotogramas[k]);
    for (std::size_t r = 0; r < lineas.size(); ++r) {
      const std::size_t marca = s.size();
      s += "<text y=\"";
      anadir_fijo(s, (static_cast<float>(r) + 0.5f) * l + m + tamano * 0.35f, 1);
      s += "\">";
      if (anadir_tramos(s, letras_coloreadas(lineas[r]), a, m)) {
        s += "</text>";
      } else {
        s.resize(marca);  // a line without runs writes nothing
      }
    }
    s += "</g>";
  }
  s += "</svg>";
  return s;
}

}  // namespace tipomorfo
