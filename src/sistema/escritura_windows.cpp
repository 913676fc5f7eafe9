#include "sistema/escritura.hpp"

#include <cerrno>
#include <climits>

#include <cstdlib>

#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tipomorfo::sistema {

namespace {

// One write, with the errno of its failure. The C runtime has no errno for
// a pipe whose reader is gone (the system's ERROR_NO_DATA or
// ERROR_BROKEN_PIPE) and says EINVAL; the layers above know that case as
// EPIPE, as on POSIX systems, and end quietly on it.
int escribir_una_vez(int fd, const char* datos, unsigned int n, int& error) noexcept {
  _doserrno = 0;
  const int r = ::_write(fd, datos, n);
  if (r < 0) {
    error = errno;
    if (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE) error = EPIPE;
  }
  return r;
}

}  // namespace

// The C runtime writes one buffer at a time; no signal interrupts it, so
// `parar` is never asked.
int escribir_piezas(int fd, std::span<const std::string_view> piezas, const std::function<bool()>&,
                    std::size_t* escritos) noexcept {
  std::size_t total = 0;
  int error = 0;
  if (piezas.size() > MAX_PIEZAS) error = EINVAL;
  for (std::size_t i = 0; error == 0 && i < piezas.size(); ++i) {
    std::string_view p = piezas[i];
    while (!p.empty()) {
      const unsigned int pedido = p.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX
                                                                              : static_cast<unsigned int>(p.size());
      const int r = escribir_una_vez(fd, p.data(), pedido, error);
      if (r < 0) break;
      if (r == 0) {
        error = EIO;
        break;
      }
      p.remove_prefix(static_cast<std::size_t>(r));
      total += static_cast<std::size_t>(r);
    }
  }
  if (escritos != nullptr) *escritos = total;
  return error;
}

// A console or a file always takes the bytes; a full pipe would wait, which
// is why this is only used on the way out.
std::size_t intentar_escribir(int fd, std::string_view bytes, int) noexcept {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return 0;
  const int r = ::_write(fd, bytes.data(), static_cast<unsigned int>(bytes.size()));
  return r > 0 ? static_cast<std::size_t>(r) : 0;
}

}  // namespace tipomorfo::sistema
