#include "lib/cli/entrada.hpp"

#include <cerrno>
#include <cstdint>

#include "core/comun/error.hpp"
#include "core/comun/unicode.hpp"
#include "sistema/archivo.hpp"

namespace tipomorfo::cli {

namespace {

Lectura leer_hasta_el_final(int fd, const std::function<bool()>& hay_que_parar) {
  std::string texto;
  char bloque[65536];
  for (;;) {
    const sistema::Lectura l = sistema::leer(fd, bloque, sizeof bloque, hay_que_parar);
    if (l.error != 0) return ErrorLectura{descripcion_os(l.error), l.error == EINTR};
    if (l.bytes == 0) break;
    if (texto.size() + l.bytes > LIMITE_TEXTO) return ErrorLectura{descripcion_os(EFBIG)};
    texto.append(bloque, l.bytes);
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
  // call would silently cut the path at: refused with EINVAL. Opening a
  // named pipe waits for a writer, so it can be interrupted too.
  sistema::Descriptor archivo;
  if (const int e = sistema::abrir_para_leer(sistema::ruta_nativa(ruta), archivo, hay_que_parar); e != 0) {
    return ErrorLectura{descripcion_os(e), e == EINTR};
  }
  return leer_hasta_el_final(archivo.get(), hay_que_parar);
}

Lectura leer_descriptor(int fd, const std::function<bool()>& hay_que_parar) {
  return leer_hasta_el_final(fd, hay_que_parar);
}

}  // namespace tipomorfo::cli
