/*
 * Opens the output path, writes the whole buffer and closes the descriptor, returning the first
 * system error as text.
 */
#include "lib/cli/escritura.hpp"

#include <cerrno>

#include "animacion/salida/escritura.hpp"
#include "lib/cli/entrada.hpp"
#include "sistema/archivo.hpp"

namespace tipomorfo::cli {

std::optional<std::string> escribir_archivo(const std::string& ruta, std::string_view bytes) {
  sistema::Descriptor archivo;
  if (const int e = sistema::abrir_para_escribir(sistema::ruta_nativa(ruta), archivo); e != 0) {
    return descripcion_os(e);
  }
  // A failed write does not skip the close, and its error is the one kept.
  int error = escribir_todo(archivo.get(), {bytes});
  // close reports late write errors of some file systems (NFS, quotas).
  if (const int e = archivo.cerrar(); e != 0 && error == 0) error = e;
  if (error != 0) return descripcion_os(error);
  return std::nullopt;
}

}  // namespace tipomorfo::cli
