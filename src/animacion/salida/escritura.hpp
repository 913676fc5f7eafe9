// Writing whole buffers to a file descriptor: the one write loop of the
// output side (the terminal player, the command line's output and files),
// sistema::escribir_piezas with the pieces given in place.
//
//   if (int e = escribir_todo(fd, {texto, relleno, fin}); e != 0) ...
//   if (int e = escribir_todo(fd, {bytes}); e != 0) ...
//
// Every byte of the pieces is written, in order, with as few system calls
// as the descriptor allows (normally one), resuming after partial writes.
// A write cut short by a signal asks `parar`, when given, whether to give
// up (the result is then EINTR). Returns 0, or the errno of the failed
// write; a write that makes no progress fails with EIO rather than being
// retried forever. Empty pieces are skipped. `escritos`, when given,
// receives the bytes written.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "sistema/escritura.hpp"

namespace tipomorfo {

template <std::size_t N>
int escribir_todo(int fd, const std::string_view (&piezas)[N], const std::function<bool()>& parar = {},
                  std::size_t* escritos = nullptr) noexcept {
  static_assert(N > 0 && N <= sistema::MAX_PIEZAS, "unas pocas piezas por escritura");
  return sistema::escribir_piezas(fd, piezas, parar, escritos);
}

}  // namespace tipomorfo
