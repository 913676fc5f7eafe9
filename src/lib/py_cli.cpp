// tipomorfo.cli(): the console script's entry point. Reads sys.argv, runs
// the command line (lib/cli, plain C++) and shows its outcome by writing
// straight to descriptors 1 and 2, not through sys.stdout/sys.stderr: the
// terminal player writes there too, and the order of the bytes must be the
// order of the writes. Returns the exit code for `sys.exit`.
#include <Python.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "animacion/salida/escritura.hpp"
#include "animacion/salida/reproductor.hpp"
#include "lib/cli/ejecucion.hpp"
#include "lib/cli/entrada.hpp"
#include "lib/cli/escritura.hpp"
#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"
#include "lib/enlace/guardia.hpp"
#include "sistema/terminal.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC_CLI =
    "cli()\n--\n\n"
    "Punto de entrada del script `tipomorfo`. Devuelve el código de salida.";

// sys.argv without the script's name. Anything that is not a sequence of
// str raises the conversion's own Python error, the script's name included:
// it is read like the rest and only then dropped. An empty sys.argv (an
// embedding program may leave it so) has no script name to drop and reads
// as no arguments at all.
std::vector<std::string> argumentos_del_proceso() {
  const enlace::Ref sys = enlace::Ref::nueva(PyImport_ImportModule("sys"));
  const enlace::Ref argv = enlace::Ref::nueva(PyObject_GetAttrString(sys.get(), "argv"));
  const Py_ssize_t n = PySequence_Size(argv.get());
  if (n < 0) throw enlace::ErrorPython{};
  std::vector<std::string> argumentos;
  for (Py_ssize_t i = 0; i < n; ++i) {
    const enlace::Ref item = enlace::Ref::nueva(PySequence_GetItem(argv.get(), i));
    std::string argumento = enlace::texto(item.get(), "sys.argv");
    if (i > 0) argumentos.push_back(std::move(argumento));
  }
  return argumentos;
}

[[noreturn]] void lanzar_error_os(int codigo) {
  // Same wording as the other system errors: "Broken pipe (os error 32)",
  // raised as exactly OSError.
  enlace::lanzar(PyExc_OSError, cli::descripcion_os(codigo).c_str());
}

enlace::Ref reproducir(const cli::Reproducir& r) {
  const auto fin = reproducir_fotogramas(r.fotogramas, r.intervalo, r.veces, r.colores, sistema::SALIDA_ESTANDAR,
                                         enlace::hay_que_parar);
  using Motivo = FinReproduccion::Motivo;
  switch (fin.motivo) {
    case Motivo::Completa:
      return enlace::a_int(0);
    case Motivo::Interrumpida:
      // Ctrl+C is the way to end an endless playback: a normal end. Any
      // other exception of a signal handler goes on to the caller.
      if (!PyErr_Occurred() || PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) {
        PyErr_Clear();
        return enlace::a_int(0);
      }
      throw enlace::ErrorPython{};
    case Motivo::ErrorEscritura:
      // `tipomorfo animar … | head` ends like printing into a closed pipe:
      // quietly. Other write failures are raised.
      if (fin.codigo_os == EPIPE) return enlace::a_int(cli::CODIGO_TUBERIA_CERRADA);
      lanzar_error_os(fin.codigo_os);
    case Motivo::IntervaloInvalido:
      enlace::lanzar(PyExc_ValueError, "intervalo debe ser >= 0");
  }
  throw std::logic_error("motivo de fin de reproducción desconocido");
}

// Ctrl+C while input is awaited (the text being typed, a picture from a
// named pipe) ends the command quietly, as a shell ends an interrupted one:
// a new line after the "^C" the terminal echoed, and CODIGO_INTERRUMPIDO.
// Any other exception of a signal handler goes on to the caller.
enlace::Ref interrumpido() {
  if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) throw enlace::ErrorPython{};
  PyErr_Clear();
  (void)escribir_todo(sistema::ERROR_ESTANDAR, {"\n"});
  return enlace::a_int(cli::CODIGO_INTERRUMPIDO);
}

enlace::Ref cli_(PyObject* args, PyObject* kwargs) {
  static constexpr std::array<const char*, 0> PARAMETROS{};
  enlace::enlazar("cli", PARAMETROS, 0, args, kwargs);

  cli::Entorno entorno;
  entorno.entrada = sistema::ENTRADA_ESTANDAR;
  entorno.salida_es_terminal = sistema::es_terminal(sistema::SALIDA_ESTANDAR);
  // Any signal handler that raises (Ctrl+C) stops the wait for the text or
  // the picture, or the playback, with its exception pending.
  entorno.hay_que_parar = enlace::hay_que_parar;

  const cli::Desenlace desenlace = cli::ejecutar(argumentos_del_proceso(), entorno);
  if (std::holds_alternative<cli::Interrumpido>(desenlace)) return interrumpido();
  if (const auto* r = std::get_if<cli::Reproducir>(&desenlace)) return reproducir(*r);

  const cli::Mostrar m = cli::mostrar(desenlace);
  const int error = escribir_todo(m.fd, {m.bytes});
  // A reader that went away (`| head`) is no failure of ours: end quietly,
  // as a tool killed by SIGPIPE would (see CODIGO_TUBERIA_CERRADA).
  if (error == EPIPE) return enlace::a_int(cli::CODIGO_TUBERIA_CERRADA);
  if (error != 0) lanzar_error_os(error);
  return enlace::a_int(static_cast<std::uint64_t>(m.codigo));
}

}  // namespace

// Registered by the module initialisation (modulo.cpp).
PyMethodDef DEF_CLI = enlace::definir<cli_>("cli", DOC_CLI);

}  // namespace tipomorfo::py
