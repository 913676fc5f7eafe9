/*
 * Gathers the non-empty pieces into an iovec array and hands them to writev until none is left, an
 * error occurs or parar asks to stop. After a partial write the array is advanced in place, so the
 * next call resumes at the first unwritten byte. A separate single-attempt write polls first.
 */
#include "sistema/escritura.hpp"

#include <cerrno>

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tipomorfo::sistema {

int escribir_piezas(int fd, std::span<const std::string_view> piezas, const std::function<bool()>& parar,
                    std::size_t* escritos) noexcept {
  iovec vector[MAX_PIEZAS];
  std::size_t n = 0;
  std::size_t total = 0;
  for (std::string_view p : piezas) {
    if (p.empty()) continue;
    if (n == MAX_PIEZAS) return EINVAL;
    vector[n].iov_base = const_cast<char*>(p.data());
    vector[n].iov_len = p.size();
    ++n;
  }
  iovec* v = vector;
  int error = 0;
  while (n > 0) {
    std::size_t pedido = 0;
    for (std::size_t i = 0; i < n; ++i) pedido += v[i].iov_len;
    const ssize_t r = ::writev(fd, v, static_cast<int>(n));
    if (r < 0) {
      if (errno != EINTR) {
        error = errno;
        break;
      }
      if (parar && parar()) {
        error = EINTR;
        break;
      }
      continue;
    }
    if (r == 0) {  // no progress would loop forever
      error = EIO;
      break;
    }
    auto resto = static_cast<std::size_t>(r);
    total += resto;
    // Drops the finished pieces. With pieces of 5 and 10 bytes and r = 8, the first goes, resto
    // becomes 3, and the second continues at offset 3 with 7 bytes left.
    while (n > 0 && resto >= v->iov_len) {
      resto -= v->iov_len;
      ++v;
      --n;
    }
    if (n > 0) {
      v->iov_base = static_cast<char*>(v->iov_base) + resto;
      v->iov_len -= resto;
      // A short write on a blocking descriptor means a signal came.
      if (static_cast<std::size_t>(r) < pedido && parar && parar()) {
        error = EINTR;
        break;
      }
    }
  }
  if (escritos != nullptr) *escritos = total;
  return error;
}

std::size_t intentar_escribir(int fd, std::string_view bytes) noexcept {
  if (bytes.empty()) return 0;
  pollfd p{fd, POLLOUT, 0};
  // The zero timeout makes poll answer at once; without POLLOUT nothing is written.
  if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return 0;
  const ssize_t r = ::write(fd, bytes.data(), bytes.size());
  return r > 0 ? static_cast<std::size_t>(r) : 0;
}

}  // namespace tipomorfo::sistema
