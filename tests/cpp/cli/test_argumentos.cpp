/*
 * Runs the command-line reader over a table of argument lists and compares what comes back with
 * the outcome each row expects: help, a failure with its exact message, or parsed arguments that a
 * small function inspects. One loop serves the whole table, so a new rule needs only a new row.
 * Two further tests look at the layout of the help text and at the number conversions called
 * directly, including rounding, overflow and rejected syntax.
 */
#include "lib/cli/argumentos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "lib/cli/ayuda.hpp"
#include "lib/cli/conversiones.hpp"

namespace tipomorfo::cli {
namespace {

using Comprobar = std::function<void(const Argumentos&)>;

// One row of the table. The alternative held by `esperado` selects the comparison: Ayuda checks
// only the kind of result, Fallo also its message, and Comprobar receives the parsed arguments and
// makes its own expectations.
struct Caso {
  std::vector<std::string> args;
  std::variant<Ayuda, Fallo, Comprobar> esperado;
};

// These three messages begin with "opción inválida:", unlike the ones written out in the table,
// which name the option or argument concerned. The comparison is on the full text, so a change of
// wording must be made here too.
const std::string ANCHO_MAL = "opción inválida: ancho debe ser un entero o \"auto\"";
const std::string ESPACIOS_MAL = "opción inválida: espacios debe ser \"normal\", \"sin\" o \"todos\"";
const std::string COLOR_MAL = "opción inválida: los colores van en hexadecimal: #rgb o #rrggbb";

Fallo fallo(std::string m) { return Fallo{std::move(m)}; }

// The brackets make empty arguments and stray spaces visible in a failure report: {"foto.png", ""}
// becomes "[foto.png] [] ".
std::string describir(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += "[" + a + "] ";
  return s;
}

TEST(LeerArgumentos, Tabla) {
  const float inf = std::numeric_limits<float>::infinity();
  // Failures met while walking the arguments win over the checks made after the last one. When
  // drawing, "--paso x" reports the bad integer, not the misplaced option. Among the later checks
  // a misplaced option comes before a missing image, and a missing image before the clash of
  // --texto with --archivo.
  const std::vector<Caso> casos = {
      // Defaults, and the command word only first and in lower case.
      {{"foto.png"},
       Comprobar([](const Argumentos& a) {
         EXPECT_EQ(a.comando, Comando::Dibujar);
         EXPECT_EQ(a.ruta_imagen, "foto.png");
         // An option that was not given differs from one given an empty value: here `texto` holds
         // nothing, while -t "" further down leaves it holding an empty string.
         EXPECT_FALSE(a.texto || a.archivo || a.colores || a.svg || a.fondo || a.fotogramas || a.intervalo ||
                      a.veces);
         EXPECT_EQ(a.opciones.ancho, Ancho::Fijo(60));
         EXPECT_EQ(a.opciones.aspecto, 2.0f);
         EXPECT_TRUE(a.opciones.repetir);
         EXPECT_FALSE(a.opciones.umbral || a.opciones.color);
         EXPECT_EQ(a.tamano, 14.0f);
         EXPECT_EQ(a.paso, 1u);
         EXPECT_EQ(a.latido, 0.0f);
       })},
      {{}, fallo("falta la ruta de la imagen")},
      {{"analizar"}, fallo("falta la ruta de la imagen")},
      {{"analizar", "foto.png"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.comando, Comando::Analizar); })},
      {{"animar", "foto.png"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.comando, Comando::Animar); })},
      {{"foto.png", "analizar"}, fallo("argumento de más: analizar")},
      {{"ANALIZAR", "foto.png"}, fallo("argumento de más: foto.png")},
      {{"analizar", "animar"},
       Comprobar([](const Argumentos& a) {
         // Only the first argument can be a command word, so the second one, "animar", is taken as
         // the image path.
         EXPECT_EQ(a.comando, Comando::Analizar);
         EXPECT_EQ(a.ruta_imagen, "animar");
       })},
      // Help wins over everything after it, not over errors before it.
      {{"-h"}, Ayuda{}},
      {{"--help", "--bogus", "x", "y"}, Ayuda{}},
      {{"foto.png", "otra.png", "-h"}, fallo("argumento de más: otra.png")},
      {{"--bogus", "-h"}, fallo("opción desconocida: --bogus")},
      {{"foto.png", "-t", "-h"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.texto, "-h"); })},
      // Unknown options: no abbreviations, no "=", no grouping, case counts.
      {{"foto.png", "--"}, fallo("opción desconocida: --")},
      {{"foto.png", "-5"}, fallo("opción desconocida: -5")},
      {{"foto.png", "--texto=hola"}, fallo("opción desconocida: --texto=hola")},
      {{"foto.png", "--tex", "hola"}, fallo("opción desconocida: --tex")},
      {{"foto.png", "-T", "hola"}, fallo("opción desconocida: -T")},
      {{"foto.png", "--HELP"}, fallo("opción desconocida: --HELP")},
      // "-" and "" are positional.
      {{"-"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.ruta_imagen, "-"); })},
      {{""}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.ruta_imagen, ""); })},
      {{"foto.png", ""}, fallo("argumento de más: ")},
      // Values: the next argument whatever it looks like; the last one counts.
      {{"foto.png", "--svg"}, fallo("falta el valor de --svg")},
      {{"foto.png", "-t"}, fallo("falta el valor de -t")},
      {{"foto.png", "--texto"}, fallo("falta el valor de --texto")},
      {{"analizar", "foto.png", "--svg"}, fallo("falta el valor de --svg")},
      {{"foto.png", "-t", "-w"},
       Comprobar([](const Argumentos& a) {
         // The option -t consumes "-w" as its value, so no width option remains to be read and the
         // default of 60 stands.
         EXPECT_EQ(a.texto, "-w");
         EXPECT_EQ(a.opciones.ancho, Ancho::Fijo(60));
       })},
      {{"foto.png", "-t", "hola", "-t", "adios"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.texto, "adios"); })},
      {{"foto.png", "-t", ""}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.texto, ""); })},
      {{"-f", "msg.txt", "foto.png"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.archivo, "msg.txt"); })},
      {{"foto.png", "--archivo", "a", "-f", "b"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.archivo, "b"); })},
      // Flags, repeated or not.
      {{"foto.png", "--sin-repetir", "--invertir", "--con-huecos", "--invertir"},
       Comprobar([](const Argumentos& a) {
         // --invertir is given twice and the result is still true: a flag sets its value and does
         // not toggle it. --sin-repetir works the other way round, clearing a member that is true
         // by default.
         EXPECT_FALSE(a.opciones.repetir);
         EXPECT_TRUE(a.opciones.invertir);
         EXPECT_TRUE(a.opciones.huecos);
       })},
      // Width and whitespace through the shared parsers.
      {{"foto.png", "-w", "AUTO"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.ancho, Ancho::Auto()); })},
      {{"foto.png", "--ancho", "0"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.ancho, Ancho::Fijo(0)); })},
      {{"foto.png", "-w", "60.0"}, fallo(ANCHO_MAL)},
      {{"foto.png", "--espacios", "TODOS"},
       Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.espacios, Espacios::Todos); })},
      {{"foto.png", "--espacios", " todos"}, fallo(ESPACIOS_MAL)},
      // Threshold.
      {{"foto.png", "--umbral", "255"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.umbral, 255); })},
      {{"foto.png", "--umbral", "+7"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.umbral, 7); })},
      {{"foto.png", "--umbral", "0"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.umbral, 0); })},
      {{"foto.png", "--umbral", "256"}, fallo("--umbral debe estar entre 0 y 255")},
      {{"foto.png", "--umbral", "-1"}, fallo("--umbral debe estar entre 0 y 255")},
      {{"foto.png", "--umbral", " 7"}, fallo("--umbral debe estar entre 0 y 255")},
      {{"foto.png", "--umbral", "99999999999999999999999"}, fallo("--umbral debe estar entre 0 y 255")},
      // Unsigned integers.
      {{"foto.png", "--suavizar", "007", "--desfase", "18446744073709551615"},
       Comprobar([](const Argumentos& a) {
         // Leading zeros are accepted and the number stays decimal. The other value is 2^64 - 1,
         // the largest that fits; the next row adds one to it and must fail instead of wrapping
         // round to 0.
         EXPECT_EQ(a.opciones.suavizar, 7u);
         EXPECT_EQ(a.opciones.desfase, UINT64_MAX);
       })},
      {{"foto.png", "--desfase", "18446744073709551616"}, fallo("--desfase debe ser un entero >= 0")},
      {{"foto.png", "--suavizar", "+"}, fallo("--suavizar debe ser un entero >= 0")},
      {{"foto.png", "--suavizar", ""}, fallo("--suavizar debe ser un entero >= 0")},
      {{"foto.png", "--suavizar", "1.0"}, fallo("--suavizar debe ser un entero >= 0")},
      // Floats: decimal syntax, words in any case, no range check here.
      {{"foto.png", "--aspecto", "1e0"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.aspecto, 1.0f); })},
      {{"foto.png", "--aspecto", "2."}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.aspecto, 2.0f); })},
      {{"foto.png", "--aspecto", ".5"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.aspecto, 0.5f); })},
      {{"foto.png", "--aspecto", "-3"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.aspecto, -3.0f); })},
      {{"foto.png", "--aspecto", "1e39"}, Comprobar([inf](const Argumentos& a) { EXPECT_EQ(a.opciones.aspecto, inf); })},
      {{"foto.png", "--aspecto", "-INFINITY"},
       Comprobar([inf](const Argumentos& a) { EXPECT_EQ(a.opciones.aspecto, -inf); })},
      {{"foto.png", "--aspecto", "NaN"}, Comprobar([](const Argumentos& a) { EXPECT_TRUE(std::isnan(a.opciones.aspecto)); })},
      {{"foto.png", "--aspecto", "1e-50"}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.opciones.aspecto, 0.0f); })},
      {{"foto.png", "--aspecto", "2,5"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", " 2"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", "."}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", "1e"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", "0x10"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", "infinit"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", "nan(1)"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", "1.2.3"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--aspecto", "+-1"}, fallo("--aspecto debe ser un número")},
      {{"foto.png", "--tamano", "x"}, fallo("--tamano debe ser un número")},
      // Output options: colours, background, SVG.
      {{"foto.png", "--colores", "Imagen"},
       Comprobar([](const Argumentos& a) {
         // The word "imagen", in any case, is not stored as a colour list: it switches on the
         // colour option and leaves `colores` empty. With a trailing space, as in a later row, it
         // is no longer that word and is kept as a list.
         EXPECT_TRUE(a.opciones.color);
         EXPECT_FALSE(a.colores);
       })},
      {{"foto.png", "--colores", "#f00,", "--colores", "imagen"},
       Comprobar([](const Argumentos& a) {
         // The two forms of --colores fill separate members, so a later "imagen" does not erase
         // the list given before it, and both are present at the end.
         EXPECT_TRUE(a.opciones.color);
         EXPECT_EQ(a.colores, "#f00,");  // read only when the output is made
       })},
      {{"foto.png", "--colores", "imagen "}, Comprobar([](const Argumentos& a) { EXPECT_EQ(a.colores, "imagen "); })},
      {{"foto.png", "--fondo", " #ABC ", "--tamano", "20", "--svg", "x.svg"},
       Comprobar([](const Argumentos& a) {
         // The spaces around the colour are ignored, and each digit of the short form is doubled:
         // #ABC gives aa, bb, cc.
         EXPECT_EQ(a.fondo, (Rgb{0xaa, 0xbb, 0xcc}));
         EXPECT_EQ(a.tamano, 20.0f);
         EXPECT_EQ(a.svg, "x.svg");
         // Of --fondo, --tamano and --svg, the last one given is remembered by name. The messages
         // for options unused by a command depend on it: analysing with --tamano and then
         // --colores must name --colores.
         EXPECT_EQ(a.ultima_salida, "--svg");
       })},
      {{"foto.png", "--fondo", "rojo"}, fallo(COLOR_MAL)},
      // Animation options.
      {{"animar", "foto.png", "--paso", "0", "--latido", "1.5", "--fotogramas", "0", "--intervalo", "1e400", "--veces",
        "0"},
       Comprobar([](const Argumentos& a) {
         // Zero passes the reader for --paso, --fotogramas and --veces alike, even though the
         // message for a malformed --fotogramas asks for an integer above 0.
         EXPECT_EQ(a.paso, 0u);
         // The value is stored as read, although the message for a malformed --latido speaks of a
         // number between 0 and 1.
         EXPECT_EQ(a.latido, 1.5f);
         EXPECT_EQ(a.fotogramas, 0u);
         // 1e400 lies beyond the range of a double, whose largest value is about 1.8e308, and is
         // read as infinity, not refused.
         EXPECT_EQ(a.intervalo, std::numeric_limits<double>::infinity());
         EXPECT_EQ(a.veces, 0u);
         // The animation options have a last-name record of their own, apart from the output
         // options. When both groups are misplaced, the output one is reported first, as the row
         // with --svg and --paso shows.
         EXPECT_EQ(a.ultima_animar, "--veces");
       })},
      {{"animar", "foto.png", "--intervalo", "0.1"},
       Comprobar([](const Argumentos& a) { EXPECT_EQ(a.intervalo, 0.1); })},  // double, not a widened float
      {{"animar", "foto.png", "--paso", "-1"}, fallo("--paso debe ser un entero >= 0")},
      {{"animar", "foto.png", "--latido", "x"}, fallo("--latido debe ser un número entre 0 y 1")},
      {{"animar", "foto.png", "--fotogramas", "x"}, fallo("--fotogramas debe ser un entero > 0")},
      {{"animar", "foto.png", "--intervalo", "1,5"}, fallo("--intervalo debe ser un número")},
      {{"animar", "foto.png", "--veces", "-1"}, fallo("--veces debe ser un entero >= 0")},
      // Group checks after the last argument, in order.
      {{"analizar", "foto.png", "--svg", "x.svg", "--paso", "2"}, fallo("--svg no se usa al analizar")},
      {{"analizar", "foto.png", "--tamano", "3", "--colores", "imagen"}, fallo("--colores no se usa al analizar")},
      {{"analizar", "foto.png", "--veces", "2"}, fallo("--veces no se usa al analizar")},
      {{"foto.png", "--paso", "2", "--intervalo", "1"}, fallo("--intervalo no se usa al dibujar")},
      {{"--paso", "2"}, fallo("--paso no se usa al dibujar")},
      {{"foto.png", "--paso", "x"}, fallo("--paso debe ser un entero >= 0")},
      {{"foto.png", "--svg", "x.svg", "--fondo", "#000"}, Comprobar([](const Argumentos& a) { EXPECT_TRUE(a.fondo); })},
      {{"-t", "a", "-f", "b"}, fallo("falta la ruta de la imagen")},
      {{"foto.png", "-t", "a", "-f", "b"}, fallo("usa --texto o --archivo, no ambos")},
  };

  for (const Caso& c : casos) {
    // All rows share the assertions below, so without this trace a failure would not tell which
    // argument list caused it.
    SCOPED_TRACE(describir(c.args));
    const ArgumentosLeidos r = leer_argumentos(c.args);
    if (std::holds_alternative<Ayuda>(c.esperado)) {
      EXPECT_TRUE(std::holds_alternative<Ayuda>(r));
    } else if (const auto* f = std::get_if<Fallo>(&c.esperado)) {
      const auto* obtenido = std::get_if<Fallo>(&r);
      // The pointer is null when the result is of another kind. ASSERT_NE must come before the
      // dereference; it leaves the whole test, so the rows after a wrong kind of result are not
      // run.
      ASSERT_NE(obtenido, nullptr);
      EXPECT_EQ(obtenido->mensaje, f->mensaje);
    } else {
      const auto* a = std::get_if<Argumentos>(&r);
      // An unexpected failure has its message reported first, because the assertion that follows
      // ends the test and would say only that the pointer is null.
      if (const auto* obtenido = std::get_if<Fallo>(&r)) ADD_FAILURE() << obtenido->mensaje;
      ASSERT_NE(a, nullptr);
      std::get<Comprobar>(c.esperado)(*a);
    }
  }
}

TEST(LeerArgumentos, TextoDeAyuda) {
  // The views point into TEXTO_AYUDA itself; no line is copied.
  std::vector<std::string_view> lineas;
  std::string_view resto = TEXTO_AYUDA;
  // Each turn finds the next newline, and the step then drops the line together with that newline.
  // `p` is declared in the loop header so that the step can still use it.
  for (std::size_t p; (p = resto.find('\n')) != std::string_view::npos; resto.remove_prefix(p + 1)) {
    lineas.push_back(resto.substr(0, p));
  }
  // What is left after the last newline is a line too. For "a\nb" the loop stores "a" and this
  // stores "b"; a text ending in a newline would add an empty line here and change the count.
  lineas.push_back(resto);
  // The count has to be asserted before the indexing below, which goes up to 36.
  ASSERT_EQ(lineas.size(), 37u);
  EXPECT_EQ(lineas[0], "uso: tipomorfo IMAGEN [opciones]            escribe el texto dentro de la silueta");
  EXPECT_EQ(lineas[10], "  -w, --ancho N|auto    columnas de salida (60); auto = el menor ancho donde cabe todo");
  EXPECT_EQ(lineas[24], "                        o \"imagen\": cada letra con el color de la imagen en su sitio");
  EXPECT_EQ(lineas[35], "");
  EXPECT_EQ(lineas[36], "Ctrl+C detiene la animación.");
  // The descriptions are aligned with spaces; a tab would shift them according to the terminal's
  // tab stops.
  EXPECT_EQ(TEXTO_AYUDA.find('\t'), std::string_view::npos);
}

TEST(Conversiones, RealesRedondeanAlTipo) {
  // The 32-bit reading rounds the text once, not through a double: this
  // text lies just above the halfway point between two floats.
  EXPECT_EQ(leer_real32("1.00000005960464477539062500001"), std::nextafter(1.0f, 2.0f));
  // This text is slightly above the largest float, about 3.40282347e38, but nearer to it than to
  // the next step, so it rounds down to it and does not overflow.
  EXPECT_EQ(leer_real32("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(leer_real64("1e308"), 1e308);
  // Overflow keeps the sign of the text.
  EXPECT_EQ(leer_real64("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(leer_real64("+Inf"), std::numeric_limits<double>::infinity());
  // A number needs at least one digit before any exponent: nothing at all, a sign alone and an
  // exponent alone are all refused.
  EXPECT_FALSE(leer_real64(""));
  EXPECT_FALSE(leer_real64("+"));
  EXPECT_FALSE(leer_real64("e5"));
  // The explicit length keeps the NUL as a second character, which the constructor from a plain
  // literal would leave out. It counts as trailing text, so the reading is refused and does not
  // stop at "1".
  EXPECT_FALSE(leer_real64(std::string_view("1\0", 2)));
}

}  // namespace
}  // namespace tipomorfo::cli
