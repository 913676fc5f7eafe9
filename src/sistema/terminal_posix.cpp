/*
 * Asks isatty about a descriptor and ties the shared stream numbers to the POSIX ones at compile
 * time.
 */
#include "sistema/terminal.hpp"

#include <unistd.h>

namespace tipomorfo::sistema {

static_assert(ENTRADA_ESTANDAR == STDIN_FILENO && SALIDA_ESTANDAR == STDOUT_FILENO &&
              ERROR_ESTANDAR == STDERR_FILENO);

bool es_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

}  // namespace tipomorfo::sistema
