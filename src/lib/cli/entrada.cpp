#include "lib/cli/entrada.hpp"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include "core/comun/descriptor.hpp"
#include "core/comun/error.hpp"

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

bool es_utf8_valido(std::string_view texto) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t largo;
    unsigned char min2 = 0x80, max2 = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      largo = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      largo = 3;
      if (c == 0xE0) min2 = 0xA0;  // overlong
      if (c == 0xED) max2 = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      largo = 4;
      if (c == 0xF0) min2 = 0x90;  // overlong
      if (c == 0xF4) max2 = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (n - i < largo) return false;
    if (p[i + 1] < min2 || p[i + 1] > max2) return false;
    for (std::size_t k = 2; k < largo; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += largo;
  }
  return true;
}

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
