// Writing the command line's output files, with the system's error
// descriptions. Buffers go to a descriptor with escribir_todo
// (animacion/salida/escritura.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tipomorfo::cli {

// Exit code after the reader of our output went away (a closed pipe, as in
// `tipomorfo foto.png -t hola | head -c1`). Python ignores SIGPIPE, so the
// write fails with EPIPE instead of killing the process; we then end
// quietly with the code a shell shows for a tool killed by SIGPIPE,
// 128 + 13, so that pipelines and `set -o pipefail` see what they expect
// from any other command stopped the same way.
inline constexpr int CODIGO_TUBERIA_CERRADA = 141;

// Ctrl+C while input is awaited ends the command with the code a shell
// gives a command interrupted by SIGINT, 128 + 2.
inline constexpr int CODIGO_INTERRUMPIDO = 130;

// Creates or truncates the file and writes the bytes; the description of
// the failure ("Permission denied (os error 13)") otherwise.
std::optional<std::string> escribir_archivo(const std::string& ruta, std::string_view bytes);

}  // namespace tipomorfo::cli
