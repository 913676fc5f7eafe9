/*
 * Turns colour text into Rgb values and back, interpolates gradients, and splits a line holding
 * escape sequences into coloured letters. The list readers pass each piece to leer_color and
 * return the first error, so a partial list is never handed back. letras_coloreadas carries one
 * optional colour along the line: sequences change it through aplicar_parametros, and each letter
 * stores a copy of its current value.
 */
#include "animacion/salida/colores.hpp"

#include <cmath>

#include "core/comun/unicode.hpp"

namespace tipomorfo {

namespace {

constexpr const char* MENSAJE_COLOR = "los colores van en hexadecimal: #rgb o #rrggbb";

// Value of one ASCII hexadecimal digit, or -1.
int valor_hex(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool es_letra_ascii(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A channel of a colour sequence: optional "+", then one or more ASCII
// digits, with a value of at most 255 (leading zeros allowed).
std::optional<std::uint8_t> leer_canal(std::string_view campo) noexcept {
  // One sign at most is dropped, so "+7" reads as 7, while "+" alone and "++7" are rejected.
  if (!campo.empty() && campo.front() == '+') campo.remove_prefix(1);
  if (campo.empty()) return std::nullopt;
  unsigned valor = 0;
  for (char c : campo) {
    if (c < '0' || c > '9') return std::nullopt;
    valor = valor * 10 + static_cast<unsigned>(c - '0');
    if (valor > 255) return std::nullopt;  // stops growth, so no overflow
  }
  return static_cast<std::uint8_t>(valor);
}

// Applies the parameters of one "\x1b[" sequence to the current colour.
void aplicar_parametros(std::string_view parametros, std::optional<Rgb>& actual) {
  std::vector<std::string_view> campos;
  while (true) {
    const std::size_t pc = parametros.find(';');
    campos.push_back(parametros.substr(0, pc));
    if (pc == std::string_view::npos) break;
    parametros.remove_prefix(pc + 1);
    if (campos.size() > 5) return;  // more than five fields: nothing to do
  }
  // A colour needs exactly 38;2;r;g;b. A bad channel, such as 256, clears the current colour
  // instead of leaving the former one in force.
  if (campos.size() == 5 && campos[0] == "38" && campos[1] == "2") {
    const auto r = leer_canal(campos[2]);
    const auto g = leer_canal(campos[3]);
    const auto b = leer_canal(campos[4]);
    if (r && g && b) {
      actual = Rgb{*r, *g, *b};
    } else {
      actual.reset();
    }
  } else if (campos.size() == 1 && (campos[0].empty() || campos[0] == "0")) {
    // The empty field makes "\x1b[m" a reset like "\x1b[0m"; parameters matching neither form
    // leave the colour untouched.
    actual.reset();
  }
}

}  // namespace

std::vector<Rgb> colores_por_defecto() { return {Rgb{255, 45, 85}, Rgb{180, 77, 255}}; }

Resultado<Rgb> leer_color(std::string_view texto) {
  const std::string_view t = recortar_espacios(texto);
  const auto error = [] { return ErrorDibujo::opcion_invalida(MENSAJE_COLOR); };
  // The length test leaves 3 or 6 digits, so the loop below cannot run past digitos.
  if (t.empty() || t.front() != '#' || (t.size() != 4 && t.size() != 7)) return error();
  int digitos[6];
  const std::size_t n = t.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    digitos[i] = valor_hex(t[i + 1]);
    if (digitos[i] < 0) return error();
  }
  if (n == 3) {
    // Multiplying by 17 repeats the digit: 8 gives 136, which is 0x88, and f gives 255.
    return Rgb{static_cast<std::uint8_t>(digitos[0] * 17), static_cast<std::uint8_t>(digitos[1] * 17),
               static_cast<std::uint8_t>(digitos[2] * 17)};
  }
  return Rgb{static_cast<std::uint8_t>(digitos[0] * 16 + digitos[1]),
             static_cast<std::uint8_t>(digitos[2] * 16 + digitos[3]),
             static_cast<std::uint8_t>(digitos[4] * 16 + digitos[5])};
}

Resultado<std::vector<Rgb>> leer_colores(const std::vector<std::string>& textos) {
  std::vector<Rgb> colores;
  colores.reserve(textos.size());
  for (const auto& texto : textos) {
    auto color = leer_color(texto);
    if (!color) return std::move(color).error();
    colores.push_back(*color);
  }
  return colores;
}

Resultado<std::vector<Rgb>> leer_colores_con_comas(std::string_view texto) {
  std::vector<Rgb> colores;
  while (true) {
    const std::size_t coma = texto.find(',');
    // Without a comma, substr takes all that remains. Empty pieces fail in leer_color, so an empty
    // text or a trailing comma is an error.
    auto color = leer_color(texto.substr(0, coma));
    if (!color) return std::move(color).error();
    colores.push_back(*color);
    if (coma == std::string_view::npos) break;
    texto.remove_prefix(coma + 1);
  }
  return colores;
}

std::string color_hex(Rgb color) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string s = "#";
  for (std::uint8_t canal : {color.r, color.g, color.b}) {
    s += HEX[canal >> 4];
    s += HEX[canal & 0xF];
  }
  return s;
}

Rgb color_en_degradado(const std::vector<Rgb>& colores, float t) {
  const std::size_t n = colores.size();
  if (n == 1) return colores.front();
  const float e = t * static_cast<float>(n - 1);
  // i = floor(e), at least 0 and at most n - 2; decided in float so that a
  // huge or NaN e never reaches an integer conversion.
  std::size_t i = 0;
  // With three stops, t = 0.75 gives e = 1.5, so i = 1 and f = 0.5, halfway between the last two.
  // At t = 1, i stays 1 and f becomes 1, which yields the last stop without reading past it.
  if (e >= static_cast<float>(n - 2)) {
    i = n - 2;
  } else if (e > 0.0f) {
    i = static_cast<std::size_t>(std::floor(e));
  }
  const float f = e - static_cast<float>(i);
  const auto canal = [f](std::uint8_t a, std::uint8_t b) {
    const float ca = static_cast<float>(a);
    // Halfway from 255 to 180 is 217.5, which rounds to 218.
    const float v = std::round(ca + (static_cast<float>(b) - ca) * f);
    if (!(v > 0.0f)) return std::uint8_t{0};  // NaN included
    if (v >= 255.0f) return std::uint8_t{255};
    return static_cast<std::uint8_t>(v);
  };
  const Rgb& c0 = colores[i];
  const Rgb& c1 = colores[i + 1];
  return Rgb{canal(c0.r, c1.r), canal(c0.g, c1.g), canal(c0.b, c1.b)};
}

std::vector<LetraColoreada> letras_coloreadas(std::string_view linea) {
  std::vector<LetraColoreada> letras;
  std::optional<Rgb> actual;
  while (!linea.empty()) {
    if (linea.size() >= 2 && linea[0] == '\x1b' && linea[1] == '[') {
      std::size_t fin = 2;
      while (fin < linea.size() && !es_letra_ascii(linea[fin])) ++fin;
      aplicar_parametros(linea.substr(2, fin - 2), actual);
      // The closing letter is skipped too. If none was found, the sequence takes the rest of the
      // line and yields no letters.
      linea.remove_prefix(fin < linea.size() ? fin + 1 : fin);
      continue;
    }
    if (linea[0] == '\x1b') {
      // An ESC outside a "\x1b[" sequence: an ordinary one-byte letter, so
      // the split always advances.
      letras.push_back({std::string(1, '\x1b'), actual});
      linea.remove_prefix(1);
      continue;
    }
    // The line does not start with ESC here, so fin is at least 1 and the loop advances; the whole
    // stretch shares one colour.
    std::size_t fin = linea.find('\x1b');
    if (fin == std::string_view::npos) fin = linea.size();
    por_cada_grafema(linea.substr(0, fin),
                     [&](std::string_view g) { letras.push_back({std::string(g), actual}); });
    linea.remove_prefix(fin);
  }
  return letras;
}

}  // namespace tipomorfo
