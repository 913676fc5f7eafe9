// One call of the command line, from the argument list to its outcome:
// show the help, fail with a message, print a text, or play frames. Nothing
// is written to the standard streams here; the caller shows the outcome
// (see `mostrar`) or plays the frames. The only side effects are reading
// the text (a file or standard input), the picture, and writing the SVG
// file of --svg.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/comun/rgb.hpp"
#include "lib/cli/argumentos.hpp"

namespace tipomorfo::cli {

inline constexpr std::string_view PISTA = "(tipomorfo --help muestra todas las opciones)";

// Print this text, followed by "\n", on standard output.
struct Imprimir {
  std::string texto;
};

// Play these frames on standard output with reproducir_fotogramas.
struct Reproducir {
  std::vector<std::string> fotogramas;
  double intervalo = 0.0;
  std::optional<std::uint64_t> veces;  // absent = until stopped
  std::vector<Rgb> colores;
};

// A wait for the text or the picture was interrupted and `hay_que_parar`
// asked to stop; the reason (a Python exception) is pending with the caller.
struct Interrumpido {};

using Desenlace = std::variant<Ayuda, Fallo, Imprimir, Reproducir, Interrumpido>;

// What the call may look at outside its arguments.
struct Entorno {
  int entrada = 0;                   // where the text comes from without -t or -f
  bool salida_es_terminal = false;   // animar plays endlessly on a terminal, once elsewhere
  std::function<bool()> hay_que_parar;  // asked when a wait for the text or the picture is cut short
};

Desenlace ejecutar(const std::vector<std::string>& argumentos, const Entorno& entorno);
Desenlace ejecutar(const Argumentos& argumentos, const Entorno& entorno);

// The bytes an outcome writes, the descriptor they go to (1 or 2) and the
// exit code (0 or 2). Nothing for Reproducir and Interrumpido, whose
// output and exit are the caller's.
struct Mostrar {
  int fd = 1;
  std::string bytes;
  int codigo = 0;
};
Mostrar mostrar(const Desenlace& desenlace);

}  // namespace tipomorfo::cli
