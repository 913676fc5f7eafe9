/*
 * Turns the argument list into filled settings, a request for help or a refusal message. A
 * constant table ties the spellings of an option to the function that converts and stores its
 * value, or to one that sets a flag. The reading loop looks an argument up there, lets the row
 * write into the one Argumentos being built, and takes what is left over as the picture path.
 * Rules that span several arguments are checked after the loop.
 */
#include "lib/cli/argumentos.hpp"

#include <array>
#include <string_view>

#include "animacion/salida/colores.hpp"
#include "core/comun/texto.hpp"
#include "lib/cli/conversiones.hpp"

namespace tipomorfo::cli {

namespace {

// Decides which commands take an option: Salida is refused for analizar, Animar for everything but
// animar, and General passes with all three.
enum class Grupo : std::uint8_t { General, Salida, Animar };

// How one value is stored; an empty optional means the value was taken, a
// message means it was refused.
using Aplicar = std::optional<std::string> (*)(Argumentos&, const std::string&);

// Each row sets exactly one of aplicar and marcar. leer_argumentos calls marcar unchecked when
// aplicar is null, so a row with neither would call a null pointer.
struct Opcion {
  std::string_view corto;  // empty when the option has no short form
  std::string_view largo;
  Grupo grupo;
  Aplicar aplicar;         // null for the flags
  void (*marcar)(Argumentos&);
};

// Writes the destination only once the text has converted, so a refused value leaves the earlier
// one in place.
std::optional<std::string> entero(std::uint64_t& destino, const std::string& valor, const char* mensaje) {
  const auto n = leer_entero_sin_signo(valor);
  if (!n) return mensaje;
  destino = *n;
  return std::nullopt;
}

// The destination stays optional so that an option not given can be told from a stored 0; --veces
// relies on this.
std::optional<std::string> entero_opcional(std::optional<std::uint64_t>& destino, const std::string& valor,
                                           const char* mensaje) {
  const auto n = leer_entero_sin_signo(valor);
  if (!n) return mensaje;
  destino = *n;
  return std::nullopt;
}

std::optional<std::string> real32(float& destino, const std::string& valor, const char* mensaje) {
  const auto x = leer_real32(valor);
  if (!x) return mensaje;
  destino = *x;
  return std::nullopt;
}

// In the order of the help text; -h/--help ends the reading before the
// table is consulted and is not in it.
const std::array<Opcion, 20> OPCIONES{{
    {"-t", "--texto", Grupo::General,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       a.texto = v;
       // The return type is spelled out because nullopt alone would be deduced as nullopt_t, and
       // the lambda would no longer convert to Aplicar.
       return std::nullopt;
     },
     nullptr},
    {"-f", "--archivo", Grupo::General,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       a.archivo = v;
       return std::nullopt;
     },
     nullptr},
    {"-w", "--ancho", Grupo::General,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       auto r = leer_ancho(v);
       if (!r) return r.error().texto();
       a.opciones.ancho = *r;
       return std::nullopt;
     },
     nullptr},
    {"", "--aspecto", Grupo::General,
     [](Argumentos& a, const std::string& v) { return real32(a.opciones.aspecto, v, "--aspecto debe ser un número"); },
     nullptr},
    {"", "--umbral", Grupo::General,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       const auto u = leer_umbral(v);
       if (!u) return "--umbral debe estar entre 0 y 255";
       a.opciones.umbral = *u;
       return std::nullopt;
     },
     nullptr},
    {"", "--sin-repetir", Grupo::General, nullptr, [](Argumentos& a) { a.opciones.repetir = false; }},
    {"", "--espacios", Grupo::General,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       auto r = leer_espacios(v);
       if (!r) return r.error().texto();
       a.opciones.espacios = *r;
       return std::nullopt;
     },
     nullptr},
    {"", "--invertir", Grupo::General, nullptr, [](Argumentos& a) { a.opciones.invertir = true; }},
    {"", "--con-huecos", Grupo::General, nullptr, [](Argumentos& a) { a.opciones.huecos = true; }},
    {"", "--suavizar", Grupo::General,
     [](Argumentos& a, const std::string& v) { return entero(a.opciones.suavizar, v, "--suavizar debe ser un entero >= 0"); },
     nullptr},
    {"", "--desfase", Grupo::General,
     [](Argumentos& a, const std::string& v) { return entero(a.opciones.desfase, v, "--desfase debe ser un entero >= 0"); },
     nullptr},
    {"", "--colores", Grupo::Salida,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       // The word and a list do not undo each other: the word turns on the
       // picture colours, a list replaces the earlier list.
       if (igual_sin_mayusculas(v, "imagen")) {
         a.opciones.color = true;
       } else {
         a.colores = v;
       }
       return std::nullopt;
     },
     nullptr},
    {"", "--svg", Grupo::Salida,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       a.svg = v;
       return std::nullopt;
     },
     nullptr},
    {"", "--fondo", Grupo::Salida,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       auto r = leer_color(v);
       if (!r) return r.error().texto();
       a.fondo = *r;
       return std::nullopt;
     },
     nullptr},
    {"", "--tamano", Grupo::Salida,
     [](Argumentos& a, const std::string& v) { return real32(a.tamano, v, "--tamano debe ser un número"); }, nullptr},
    {"", "--paso", Grupo::Animar,
     [](Argumentos& a, const std::string& v) { return entero(a.paso, v, "--paso debe ser un entero >= 0"); }, nullptr},
    {"", "--latido", Grupo::Animar,
     [](Argumentos& a, const std::string& v) { return real32(a.latido, v, "--latido debe ser un número entre 0 y 1"); },
     nullptr},
    {"", "--fotogramas", Grupo::Animar,
     [](Argumentos& a, const std::string& v) {
       return entero_opcional(a.fotogramas, v, "--fotogramas debe ser un entero > 0");
     },
     nullptr},
    {"", "--intervalo", Grupo::Animar,
     [](Argumentos& a, const std::string& v) -> std::optional<std::string> {
       const auto x = leer_real64(v);
       if (!x) return "--intervalo debe ser un número";
       a.intervalo = *x;
       return std::nullopt;
     },
     nullptr},
    {"", "--veces", Grupo::Animar,
     [](Argumentos& a, const std::string& v) { return entero_opcional(a.veces, v, "--veces debe ser un entero >= 0"); },
     nullptr},
}};

// Compares whole arguments, so --ancho=60 and -w60 match no row and end up refused as unknown
// options.
const Opcion* buscar_opcion(std::string_view arg) {
  for (const Opcion& o : OPCIONES) {
    // Without the emptiness check an empty argument would equal the missing short form of
    // --aspecto, the first such row, and be read as that option instead of as a path.
    if (arg == o.largo || (!o.corto.empty() && arg == o.corto)) return &o;
  }
  return nullptr;
}

bool es_ayuda(std::string_view arg) { return arg == "-h" || arg == "--help"; }

}  // namespace

const char* nombre_comando(Comando comando) noexcept {
  switch (comando) {
    case Comando::Dibujar:
      return "dibujar";
    case Comando::Analizar:
      return "analizar";
    case Comando::Animar:
      return "animar";
  }
  // Reached only by a value outside the enumeration; without it the function would end with no
  // result, which is undefined.
  return "dibujar";
}

ArgumentosLeidos leer_argumentos(const std::vector<std::string>& argumentos) {
  Argumentos a;
  std::size_t i = 0;
  // The command word counts only first and in lower case; anywhere else it
  // is an ordinary argument (a picture called "analizar", say).
  if (!argumentos.empty()) {
    if (argumentos[0] == "analizar") {
      a.comando = Comando::Analizar;
      // Skips the command word so that the loop does not take it for the picture. Drawing has no
      // word of its own: dibujar foto.png makes dibujar the path and refuses foto.png as one too
      // many.
      ++i;
    } else if (argumentos[0] == "animar") {
      a.comando = Comando::Animar;
      ++i;
    }
  }

  for (; i < argumentos.size(); ++i) {
    const std::string& arg = argumentos[i];
    // Seen only where an option or path may stand: -t -h stores -h as the text, and an unknown
    // option earlier in the line fails before help is reached.
    if (es_ayuda(arg)) return Ayuda{};
    if (const Opcion* o = buscar_opcion(arg)) {
      // Remembered as written, for the group checks after the last argument.
      if (o->grupo == Grupo::Salida) a.ultima_salida = arg;
      if (o->grupo == Grupo::Animar) a.ultima_animar = arg;
      if (o->aplicar == nullptr) {
        o->marcar(a);
        continue;
      }
      // Checked before stepping on, so that argumentos[i] below stays in range when the option is
      // the last argument.
      if (i + 1 == argumentos.size()) return Fallo{"falta el valor de " + arg};
      ++i;
      if (auto mensaje = o->aplicar(a, argumentos[i])) return Fallo{std::move(*mensaje)};
      continue;
    }
    // A lone dash has size 1 and passes as the picture path; a longer path that starts with a dash
    // has to be written as ./-foto.png.
    if (arg.size() >= 2 && arg[0] == '-') return Fallo{"opción desconocida: " + arg};
    if (a.ruta_imagen) return Fallo{"argumento de más: " + arg};
    a.ruta_imagen = arg;
  }

  // Waiting until here lets a later -h still win. With analizar foto.png --svg a.svg --tamano 12
  // the message names --tamano, the last one met.
  if (a.ultima_salida && a.comando == Comando::Analizar) {
    return Fallo{*a.ultima_salida + " no se usa al " + nombre_comando(a.comando)};
  }
  if (a.ultima_animar && a.comando != Comando::Animar) {
    return Fallo{*a.ultima_animar + " no se usa al " + nombre_comando(a.comando)};
  }
  if (!a.ruta_imagen) return Fallo{"falta la ruta de la imagen"};
  // Presence is what counts, so an empty --texto conflicts with --archivo too.
  if (a.texto && a.archivo) return Fallo{"usa --texto o --archivo, no ambos"};
  return a;
}

}  // namespace tipomorfo::cli
