/*
 * Asks the C runtime's _isatty, whose positive answer is any non-zero value, not just 1.
 */
#include "sistema/terminal.hpp"

#include <io.h>

namespace tipomorfo::sistema {

bool es_terminal(int fd) noexcept { return ::_isatty(fd) != 0; }

}  // namespace tipomorfo::sistema
