#include "lib/cli/escritura.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "animacion/salida/escritura.hpp"
#include "lib/cli/entrada.hpp"

namespace tipomorfo::cli {

std::optional<std::string> escribir_archivo(const std::string& ruta, std::string_view bytes) {
  if (ruta.find('\0') != std::string::npos) return descripcion_os(EINVAL);
  int fd;
  while ((fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0) {
    if (errno != EINTR) return descripcion_os(errno);
  }
  int error = escribir_todo(fd, {bytes});
  // close reports late write errors of some file systems (NFS, quotas).
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return descripcion_os(error);
  return std::nullopt;
}

}  // namespace tipomorfo::cli
