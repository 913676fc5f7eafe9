// The command line's arguments: the command word, the options and the one
// picture path, read left to right into Argumentos. Reading stops at the
// first refused argument, or at -h/--help, and never looks at the picture,
// the text or the file system: those come later, when the call runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/comun/opciones.hpp"
#include "core/comun/rgb.hpp"

namespace tipomorfo::cli {

enum class Comando : std::uint8_t { Dibujar, Analizar, Animar };

// The word a message uses for the command: "dibujar", "analizar", "animar".
const char* nombre_comando(Comando comando) noexcept;

struct Argumentos {
  Comando comando = Comando::Dibujar;
  std::optional<std::string> ruta_imagen;
  std::optional<std::string> texto;
  std::optional<std::string> archivo;
  Opciones opciones;
  std::optional<std::string> colores;  // the comma list as written; read when the output is made
  std::optional<std::string> svg;
  std::optional<Rgb> fondo;
  float tamano = 14.0f;
  std::uint64_t paso = 1;
  float latido = 0.0f;
  std::optional<std::uint64_t> fotogramas;
  std::optional<double> intervalo;
  std::optional<std::uint64_t> veces;
  // Names, as written, of the last option met of the groups that only some
  // commands take; the refusal message names them.
  std::optional<std::string> ultima_salida;
  std::optional<std::string> ultima_animar;
};

// -h or --help was met.
struct Ayuda {};

// A refused command line, with the message shown after "tipomorfo: ".
struct Fallo {
  std::string mensaje;
  bool operator==(const Fallo&) const = default;
};

using ArgumentosLeidos = std::variant<Argumentos, Ayuda, Fallo>;

// Reads the arguments that follow the script's name.
ArgumentosLeidos leer_argumentos(const std::vector<std::string>& argumentos);

}  // namespace tipomorfo::cli
