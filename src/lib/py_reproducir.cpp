// reproducir(fotogramas, intervalo=0.08, veces=None, colores=None)
#include <Python.h>

#include <array>
#include <stdexcept>

#include "animacion/salida/colores.hpp"
#include "animacion/salida/reproductor.hpp"
#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"
#include "lib/enlace/guardia.hpp"
#include "sistema/terminal.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC_REPRODUCIR =
    "reproducir(fotogramas, intervalo=0.08, veces=None, colores=None)\n--\n\n"
    "Reproduce los fotogramas en la terminal. `veces=None` repite hasta Ctrl+C.";

// Whatever Python has buffered for sys.stdout must reach the terminal before
// the first frame, since the player writes to the descriptor underneath it.
void vaciar_stdout_de_python() {
  const enlace::Ref sys = enlace::Ref::nueva(PyImport_ImportModule("sys"));
  const enlace::Ref salida = enlace::Ref::nueva(PyObject_GetAttrString(sys.get(), "stdout"));
  const enlace::Ref vaciar = enlace::Ref::nueva(PyObject_GetAttrString(salida.get(), "flush"));
  enlace::Ref::nueva(PyObject_CallObject(vaciar.get(), nullptr));
}

enlace::Ref reproducir(PyObject* args, PyObject* kwargs) {
  static constexpr std::array<const char*, 4> PARAMETROS{"fotogramas", "intervalo", "veces", "colores"};
  const auto a = enlace::enlazar("reproducir", PARAMETROS, 1, args, kwargs);

  const std::vector<std::string> fotogramas = enlace::fotogramas(a[0], "fotogramas");
  const double intervalo = a[1] ? enlace::real64(a[1], "intervalo") : 0.08;
  const std::optional<std::uint64_t> veces = a[2] ? enlace::cuenta_opcional(a[2], "veces") : std::nullopt;
  const std::optional<std::vector<std::string>> textos_colores =
      a[3] ? enlace::lista_textos_opcional(a[3], "colores") : std::nullopt;

  const std::vector<Rgb> colores =
      textos_colores ? enlace::exigir(leer_colores(*textos_colores)) : std::vector<Rgb>{};
  vaciar_stdout_de_python();

  // Signal handlers run once per frame, after its pause; one that raises
  // (Ctrl+C) stops the playback with its exception left pending.
  const auto fin = reproducir_fotogramas(fotogramas, intervalo, veces, colores, sistema::SALIDA_ESTANDAR,
                                         enlace::hay_que_parar);
  using Motivo = FinReproduccion::Motivo;
  switch (fin.motivo) {
    case Motivo::Completa:
      return enlace::Ref::prestada(Py_None);
    case Motivo::Interrumpida:
      throw enlace::ErrorPython{};
    case Motivo::ErrorEscritura:
      // Same wording as the picture's input/output failures:
      // "Broken pipe (os error 32)", raised as exactly OSError.
      enlace::lanzar(PyExc_OSError, ErrorImagen::de_sistema(fin.codigo_os).texto.c_str());
    case Motivo::IntervaloInvalido:
      enlace::lanzar(PyExc_ValueError, "intervalo debe ser >= 0");
  }
  throw std::logic_error("motivo de fin de reproducción desconocido");
}

}  // namespace

// Registered by the module initialisation (modulo.cpp).
PyMethodDef DEF_REPRODUCIR = enlace::definir<reproducir>("reproducir", DOC_REPRODUCIR);

}  // namespace tipomorfo::py
