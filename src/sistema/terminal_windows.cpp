#include "sistema/terminal.hpp"

#include <io.h>

namespace tipomorfo::sistema {

bool es_terminal(int fd) noexcept { return ::_isatty(fd) != 0; }

SalidaIntacta::SalidaIntacta(int fd) noexcept : fd_(fd) {}
void SalidaIntacta::devolver() noexcept {}
void SalidaIntacta::retomar() noexcept {}

}  // namespace tipomorfo::sistema
