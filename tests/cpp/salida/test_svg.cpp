/*
 * Checks the SVG text that escribir_svg produces from text frames. Small documents are compared
 * whole, while gradients, runs and number formats are searched for as fragments. The expected
 * positions follow from the 14px size: a column is 14 × 0.6 = 8.4 wide and a line twice that,
 * 16.8. The last part feeds hostile bytes through the writer and passes the result to a small XML
 * checker defined here.
 */
#include "animacion/salida/svg.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace tipomorfo {
namespace {

// Stops right after "fill:", so each expected text goes on with a colour or url(#g) and closes the
// rule itself.
const std::string ESTILO =
    "<style>text{font-family:'DejaVu Sans Mono',Menlo,Consolas,'Liberation Mono',monospace;"
    "font-size:14px;font-weight:bold;fill:";

std::string cabecera(int w, int h) {
  const std::string sw = std::to_string(w), sh = std::to_string(h);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + sw + " " + sh + "\" width=\"" + sw +
         "\" height=\"" + sh + "\" role=\"img\" aria-label=\"tipomorfo\">";
}

// The smallest options that pass validation: default options hold no colour, which is an error.
OpcionesSvg una(Rgb color = {255, 45, 85}) {
  OpcionesSvg o;
  o.colores = {color};
  return o;
}

// Returns an empty string after a failed write, so the test goes on to fail its comparison instead
// of reading a missing value.
std::string svg(const std::vector<std::string>& fotogramas, const OpcionesSvg& o) {
  auto r = escribir_svg(fotogramas, o);
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : std::string();
}

TEST(Svg, UnFotograma) {
  // Two columns are 16.8 wide and one line is 16.8 high; both round up to 17.
  EXPECT_EQ(svg({"ab"}, una()), cabecera(17, 17) + ESTILO +
                                    "#ff2d55}</style><g><text y=\"13.3\"><tspan x=\"0.0\">ab</tspan></text></g></svg>");
  auto o = una();
  o.fondo = Rgb{0, 0, 0};
  // The background adds a margin of 21 on each side: 16.8 + 42 = 58.8, rounded up to 59, and both
  // x and the baseline move by 21 (13.3 becomes 34.3).
  EXPECT_EQ(svg({"ab"}, o), cabecera(59, 59) + ESTILO +
                                "#ff2d55}</style><rect width=\"100%\" height=\"100%\" rx=\"12\" fill=\"#000000\"/>"
                                "<g><text y=\"34.3\"><tspan x=\"21.0\">ab</tspan></text></g></svg>");
}

TEST(Svg, Degradado) {
  OpcionesSvg o;
  // Stops are spread evenly from 0 to 1, so the middle one of three falls at 0.500.
  o.colores = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  const std::string s = svg({"a"}, o);
  EXPECT_NE(s.find("<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"
                   "<stop offset=\"0.000\" stop-color=\"#ff0000\"/><stop offset=\"0.500\" stop-color=\"#00ff00\"/>"
                   "<stop offset=\"1.000\" stop-color=\"#0000ff\"/></linearGradient></defs>" +
                   ESTILO + "url(#g)}</style>"),
            std::string::npos);
}

// Three frames of 0.080s make a cycle of 0.240s, each visible for 100 / 3 = 33.3333% of it and
// delayed by its index × 0.080s. The opacity attribute on the later frames counts only where the
// style sheet is not applied; there the first frame alone stays visible.
TEST(Svg, TresFotogramas) {
  // Frames of different heights: the tallest sets the height.
  EXPECT_EQ(svg({"a", "b\nc", "d"}, una()),
            cabecera(9, 34) + ESTILO +
                "#ff2d55}.f{opacity:0;animation:v 0.240s step-end infinite}"
                "@keyframes v{0%{opacity:1}33.3333%{opacity:0}100%{opacity:0}}</style>"
                "<g class=\"f\" style=\"animation-delay:0.000s\"><text y=\"13.3\"><tspan x=\"0.0\">a</tspan></text></g>"
                "<g class=\"f\" style=\"animation-delay:0.080s\" opacity=\"0\"><text y=\"13.3\"><tspan x=\"0.0\">b</tspan>"
                "</text><text y=\"30.1\"><tspan x=\"0.0\">c</tspan></text></g>"
                "<g class=\"f\" style=\"animation-delay:0.160s\" opacity=\"0\"><text y=\"13.3\"><tspan x=\"0.0\">d</tspan>"
                "</text></g></svg>");
}

TEST(Svg, Tramos) {
  // Spaces split a line into runs, each placed by its column: "b" is in column 3, at 3 × 8.4 =
  // 25.2. The line of spaces writes no text element but still takes its height, so the next
  // baseline is 13.3 + 2 × 16.8 = 46.9. A coloured run carries its own fill.
  const std::string s = svg({"a  b\n   \n\x1b[38;2;10;20;30mx\x1b[0my\n<\"&>"}, una());
  EXPECT_NE(s.find("<g><text y=\"13.3\"><tspan x=\"0.0\">a</tspan><tspan x=\"25.2\">b</tspan></text>"
                   "<text y=\"46.9\"><tspan x=\"0.0\" fill=\"#0a141e\">x</tspan><tspan x=\"8.4\">y</tspan></text>"
                   "<text y=\"63.7\"><tspan x=\"0.0\">&lt;\"&amp;&gt;</tspan></text></g>"),
            std::string::npos)
      << s;
}

// Sizes are written with the fewest digits that read back as the same float,
// with zeros instead of an exponent; above 2^24 that is not the exact integer.
TEST(Svg, NumerosPlanos) {
  // The float nearest 123456789 is 123456792, but its neighbours are 8 apart, so the shorter
  // 123456790 already reads back as the same value.
  const std::vector<std::pair<float, std::string>> casos = {
      {13.5f, "13.5"}, {0.1f, "0.1"}, {1e-7f, "0.0000001"}, {16777216.0f, "16777216"},
      {123456789.0f, "123456790"}, {1e20f, "100000000000000000000"}};
  for (const auto& [tamano, texto] : casos) {
    auto o = una();
    o.tamano = tamano;
    EXPECT_NE(svg({""}, o).find("font-size:" + texto + "px;"), std::string::npos) << texto;
  }
  // a = 1e8 × 0.6 = 60000004 (exact, and its shortest form); H = 2 × a = 120000008
  // reads back from 120000010.
  auto o = una();
  o.tamano = 1e8f;
  EXPECT_NE(svg({"a"}, o).find("viewBox=\"0 0 60000004 120000010\" width=\"60000004\" height=\"120000010\""),
            std::string::npos);
}

TEST(Svg, Errores) {
  const auto mensaje = [](const std::vector<std::string>& f, const OpcionesSvg& o) {
    auto r = escribir_svg(f, o);
    return r.ok() ? std::string("ok") : r.error().texto();
  };
  // These options lack a colour too, so this also fixes the order: missing frames are reported
  // before missing colours.
  EXPECT_EQ(mensaje({}, OpcionesSvg{}), "opción inválida: no hay fotogramas");
  EXPECT_EQ(mensaje({"a"}, OpcionesSvg{}), "opción inválida: hace falta al menos un color");
  // NaN is in the list because a test written as v <= 0 would let it through; only a check that v
  // > 0 holds rejects it.
  for (float v : {0.0f, -1.0f, std::nanf("")}) {
    for (int campo = 0; campo < 3; ++campo) {
      auto o = una();
      (campo == 0 ? o.intervalo : campo == 1 ? o.tamano : o.aspecto) = v;
      EXPECT_EQ(mensaje({"a"}, o), "opción inválida: intervalo, tamaño y aspecto deben ser > 0");
    }
  }
}

// A small well-formedness check, enough for the documents written here:
// valid UTF-8 of XML characters only, balanced tags, quoted attributes and
// only the predefined entities.
bool caracter_xml(std::string_view s, std::size_t& i) {
  // Needs i < s.size(). On success i has moved past one whole character; after a false result its
  // position means nothing, and the caller stops there.
  const unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b >= 0x20 || b == '\t' || b == '\n' || b == '\r';
  }
  // Lead bytes 0x80 to 0xBF are stray continuations, and 0xC0 and 0xC1 could only begin overlong
  // forms, so all of them give 0.
  const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || b > 0xF4 || i + n > s.size()) return false;
  // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  char32_t c = b & (0x3F >> (n - 1));
  for (int k = 1; k < n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  i += n;
  // Smallest code point allowed for each length, indexed by n. It catches overlong forms: E0 80 80
  // decodes to 0, below 0x800.
  const char32_t minimo[] = {0, 0, 0x80, 0x800, 0x10000};
  return c >= minimo[n] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

// One pass with a stack of open element names. An end tag must match the top of the stack, and the
// one that empties it closes the root, after which any further tag is refused.
bool bien_formado(std::string_view s) {
  std::vector<std::string> pila;
  bool raiz_cerrada = false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '&') {
      const std::size_t pc = s.find(';', i);
      if (pc == std::string_view::npos) return false;
      const std::string_view e = s.substr(i, pc - i + 1);
      if (e != "&amp;" && e != "&lt;" && e != "&gt;" && e != "&quot;" && e != "&apos;") return false;
      i = pc + 1;
    } else if (s[i] == '<') {
      const std::size_t cierre = s.find('>', i);
      if (cierre == std::string_view::npos || raiz_cerrada) return false;
      std::string_view tag = s.substr(i + 1, cierre - i - 1);
      i = cierre + 1;
      if (!tag.empty() && tag[0] == '/') {
        if (pila.empty() || pila.back() != tag.substr(1)) return false;
        pila.pop_back();
        raiz_cerrada = pila.empty();
        continue;
      }
      // The slash goes before the name is cut out, and an empty element is never pushed because no
      // end tag will follow.
      const bool vacio = !tag.empty() && tag.back() == '/';
      if (vacio) tag.remove_suffix(1);
      const std::size_t sp = tag.find(' ');
      const std::string nombre(tag.substr(0, sp));
      if (nombre.empty()) return false;
      // Attributes: name="value" pairs without '<' or '&' other than entities.
      std::size_t j = sp == std::string_view::npos ? tag.size() : sp;
      while (j < tag.size()) {
        if (tag[j] == ' ') { ++j; continue; }
        // Whatever stands before the next =" is taken as the name; j then jumps past the closing
        // quote, so spaces inside a value do not split it.
        const std::size_t igual = tag.find("=\"", j);
        if (igual == std::string_view::npos) return false;
        const std::size_t fin = tag.find('"', igual + 2);
        if (fin == std::string_view::npos) return false;
        if (tag.substr(igual + 2, fin - igual - 2).find('<') != std::string_view::npos) return false;
        j = fin + 1;
      }
      if (!vacio) pila.emplace_back(nombre);
    } else {
      if (pila.empty() || !caracter_xml(s, i)) return false;
    }
  }
  // Both conditions are needed: an empty document leaves the stack empty but never closed a root.
  return pila.empty() && raiz_cerrada;
}

TEST(Svg, SiempreXmlBienFormado) {
  EXPECT_FALSE(bien_formado("<a>\x01</a>"));  // the checker itself catches these
  EXPECT_FALSE(bien_formado("<a>\xFF</a>"));
  EXPECT_FALSE(bien_formado("<a>&</a>"));
  // The first string passes its length because it contains a NUL. Its literals are split so that a
  // following letter such as "b" is not read as another hex digit of the escape.
  const std::vector<std::string> hostiles = {
      std::string("a\x01" "b\x00" "c\x1b" "d\x7f", 8),
      "\x1bx\x1b",                       // ESC outside a sequence
      "\xFF\xFE\xC3 \xED\xA0\x80 \xEF\xBF\xBE\xEF\xBF\xBF",  // invalid UTF-8, surrogate, U+FFFE/U+FFFF
      "<&>\"'</g></svg>]]>",
      "\r\v\f",
  };
  for (const auto& f : hostiles) {
    for (std::size_t n : {1, 2}) {
      const std::string s = svg(std::vector<std::string>(n, f), una());
      EXPECT_TRUE(bien_formado(s)) << s;
    }
  }
  // The replacement keeps the columns: "b" stays in column 2.
  EXPECT_NE(svg({"a\x01" "b"}, una()).find("<tspan x=\"0.0\">a\xEF\xBF\xBD" "b</tspan>"), std::string::npos);
  // The invalid byte and the control character each become one U+FFFD that fills one column, so
  // the second run starts at 2 × 8.4 = 16.8.
  EXPECT_NE(svg({"\xFF \x01"}, una()).find("<tspan x=\"0.0\">\xEF\xBF\xBD</tspan><tspan x=\"16.8\">\xEF\xBF\xBD</tspan>"),
            std::string::npos);
}

}  // namespace
}  // namespace tipomorfo
