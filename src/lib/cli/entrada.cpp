#include "lib/cli/entrada.hpp"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include "core/comun/descriptor.hpp"
#include "core/comun/error.hpp"
#include "core/comun/unicode.hpp"

namespace tipomorfo::cli {

namespace {

Lectura leer_hasta_el_final(int fd, const std::function<bool()>& hay_que_parar) {
  std::string texto;
  char bloque[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloque, sizeof bloque);
    if (n < 0) {
      const int e = errno;
      if (e == EINTR) {
        if (hay_que_parar && hay_que_parar()) return ErrorLectura{descripcion_os(e), true};
        continue;
      }
      return ErrorLectura{descripcion_os(e)};
    }
    if (n == 0) break;
    if (texto.size() + static_cast<std::size_t>(n) > LIMITE_TEXTO) return ErrorLectura{descripcion_os(EFBIG)};
    texto.append(bloque, static_cast<std::size_t>(n));
  }
  if (!es_utf8_valido(texto)) return ErrorLectura{std::string(NO_ES_UTF8)};
  return texto;
}

}  // namespace

std::string descripcion_os(int codigo) {
  // The same wording as the picture reader's system errors.
  return ErrorImagen::de_sistema(codigo).texto;
}

Lectura leer_archivo(const std::string& ruta, const std::function<bool()>& hay_que_parar) {
  // A path from a modified sys.argv may hold a NUL byte, which the system
  // call would silently cut the path at.
  if (ruta.find('\0') != std::string::npos) return ErrorLectura{descripcion_os(EINVAL)};
  int fd;
  // Opening a named pipe waits for a writer, so it can be interrupted too.
  while ((fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    const int e = errno;
    if (e != EINTR) return ErrorLectura{descripcion_os(e)};
    if (hay_que_parar && hay_que_parar()) return ErrorLectura{descripcion_os(e), true};
  }
  Descriptor archivo(fd);
  return leer_hasta_el_final(archivo.get(), hay_que_parar);
}

Lectura leer_descriptor(int fd, const std::function<bool()>& hay_que_parar) {
  return leer_hasta_el_final(fd, hay_que_parar);
}

}  // namespace tipomorfo::cli
