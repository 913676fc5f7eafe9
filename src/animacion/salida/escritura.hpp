// Writing whole buffers to a file descriptor: the one write loop of the
// output side (the terminal player, the command line's output and files).
//
//   if (int e = escribir_todo(fd, {texto, relleno, fin}); e != 0) ...
//   if (int e = escribir_todo(fd, {bytes}); e != 0) ...
//
// Every byte of the pieces is written, in order, with as few system calls
// as the descriptor allows (normally one), resuming after partial writes
// and after calls interrupted by a signal. Returns 0, or the errno of the
// failed write; a write that makes no progress fails with EIO rather than
// being retried forever. Empty pieces are skipped. The number of pieces is
// fixed at compile time, so the vector handed to the system has a known
// bound.
#pragma once

#include <cstddef>
#include <string_view>

#include <sys/uio.h>

namespace tipomorfo {

// The loop itself, over `n` entries of `v` (which it updates).
int escribir_vector(int fd, iovec* v, std::size_t n) noexcept;

template <std::size_t N>
int escribir_todo(int fd, const std::string_view (&piezas)[N]) noexcept {
  static_assert(N > 0 && N <= 16, "unas pocas piezas por escritura");
  iovec v[N];
  std::size_t n = 0;
  for (std::string_view p : piezas) {
    if (p.empty()) continue;
    v[n].iov_base = const_cast<char*>(p.data());
    v[n].iov_len = p.size();
    ++n;
  }
  return escribir_vector(fd, v, n);
}

}  // namespace tipomorfo
