#include "sistema/terminal.hpp"

#include <new>

#include <termios.h>
#include <unistd.h>

namespace tipomorfo::sistema {

static_assert(ENTRADA_ESTANDAR == STDIN_FILENO && SALIDA_ESTANDAR == STDOUT_FILENO &&
              ERROR_ESTANDAR == STDERR_FILENO);

bool es_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

namespace {

static_assert(sizeof(termios) <= 128 && alignof(termios) <= 8);

// Changing the modes from a background process group would stop the
// process (SIGTTOU) and disturb the foreground program.
bool en_primer_plano(int fd) noexcept { return ::tcgetpgrp(fd) == ::getpgrp(); }

}  // namespace

SalidaIntacta::SalidaIntacta(int fd) noexcept : fd_(fd) { retomar(); }

void SalidaIntacta::retomar() noexcept {
  if (cambiado_ || fd_ < 0 || !es_terminal(fd_) || !en_primer_plano(fd_)) return;
  termios* guardados = ::new (static_cast<void*>(modos_)) termios{};
  if (::tcgetattr(fd_, guardados) != 0) return;
  termios quieta = *guardados;
  quieta.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quieta.c_lflag |= NOFLSH;
  if (quieta.c_lflag == guardados->c_lflag) return;
  cambiado_ = ::tcsetattr(fd_, TCSANOW, &quieta) == 0;
}

void SalidaIntacta::devolver() noexcept {
  if (!cambiado_) return;
  cambiado_ = false;
  if (en_primer_plano(fd_)) ::tcsetattr(fd_, TCSANOW, reinterpret_cast<const termios*>(modos_));
}

}  // namespace tipomorfo::sistema
