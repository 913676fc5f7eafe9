/*
 * Writes an array of buffers completely, resuming after partial writes and signals; the caller's
 * iovec entries are modified on the way.
 */
#include "animacion/salida/escritura.hpp"

#include <cerrno>

namespace tipomorfo {

int escribir_vector(int fd, iovec* v, std::size_t n) noexcept {
  while (n > 0) {
    const ssize_t escritos = ::writev(fd, v, static_cast<int>(n));
    if (escritos < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (escritos == 0) return EIO;  // no progress would loop forever
    auto resto = static_cast<std::size_t>(escritos);
    // With pieces of 3 and 5 bytes, 4 written leaves the second at offset 1.
    while (n > 0 && resto >= v->iov_len) {
      resto -= v->iov_len;
      ++v;
      --n;
    }
    if (n > 0) {
      v->iov_base = static_cast<char*>(v->iov_base) + resto;
      v->iov_len -= resto;
    }
  }
  return 0;
}

}  // namespace tipomorfo
