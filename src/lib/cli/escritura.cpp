#include "lib/cli/escritura.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "lib/cli/entrada.hpp"

namespace tipomorfo::cli {

int escribir_todo(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::optional<std::string> escribir_archivo(const std::string& ruta, std::string_view bytes) {
  if (ruta.find('\0') != std::string::npos) return descripcion_os(EINVAL);
  int fd;
  while ((fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0) {
    if (errno != EINTR) return descripcion_os(errno);
  }
  int error = escribir_todo(fd, bytes);
  // close reports late write errors of some file systems (NFS, quotas).
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return descripcion_os(error);
  return std::nullopt;
}

}  // namespace tipomorfo::cli
