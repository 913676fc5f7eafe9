// The message text of the command line: read whole from a file or from a
// descriptor (standard input), and accepted only as valid UTF-8.
//
// A refusal carries the description the user sees after "tipomorfo: "
// (and after "{ruta}: " for a file): the system's wording for system
// errors, "Is a directory (os error 21)" and the like, and
// "stream did not contain valid UTF-8" for bytes that are not UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "core/comun/unicode.hpp"  // es_utf8_valido, the check of the text

namespace tipomorfo::cli {

// The largest text read. A message meant to fill a silhouette is a few
// kilobytes; the cap keeps `yes | tipomorfo foto.png` or `-f /dev/zero`
// from eating the machine. Beyond it the read fails with the system's
// "File too large" description.
inline constexpr std::size_t LIMITE_TEXTO = 64u << 20;

inline constexpr std::string_view NO_ES_UTF8 = "stream did not contain valid UTF-8";

struct ErrorLectura {
  std::string descripcion;
  // The wait for input was cut short by a signal and `hay_que_parar` asked
  // to stop; the reason is the caller's (a pending KeyboardInterrupt).
  bool interrumpida = false;
};

using Lectura = std::variant<std::string, ErrorLectura>;

// "{texto del sistema} (os error N)".
std::string descripcion_os(int codigo);

// A wait interrupted by a signal (reading a terminal or a pipe that has
// nothing yet) asks `hay_que_parar`, when given, whether to give up;
// otherwise the call is retried.
Lectura leer_archivo(const std::string& ruta, const std::function<bool()>& hay_que_parar);

// Reads the descriptor to its end (not closing it).
Lectura leer_descriptor(int fd, const std::function<bool()>& hay_que_parar);

}  // namespace tipomorfo::cli
