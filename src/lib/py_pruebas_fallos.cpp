// Test-only entry point, compiled into the module only with the CMake option
// TM_PRUEBAS_FALLOS: tipomorfo._pruebas["lanzar"](que, pendiente=False)
// throws a chosen C++ exception inside a guarded call, so that the guard's
// every path (enlace/guardia.hpp) is exercised from Python. With
// `pendiente` a ValueError is left pending first, as a binding slip would.
//   "logica"      std::logic_error("fallo de prueba")
//   "memoria"     std::bad_alloc
//   "longitud"    std::length_error
//   "desconocida" an int, no std::exception at all
//   "python"      ErrorPython (with no exception pending unless `pendiente`)
//   "nulo"        a NULL result
#ifdef TM_PRUEBAS_FALLOS

#include <Python.h>

#include <array>
#include <new>
#include <stdexcept>
#include <string>

#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/guardia.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC = "lanzar(que, pendiente=False)\n--\n\nSolo para pruebas: lanza una excepción C++.";

enlace::Ref lanzar(PyObject* args, PyObject* kwargs) {
  static constexpr std::array<const char*, 2> PARAMETROS{"que", "pendiente"};
  const auto a = enlace::enlazar("lanzar", PARAMETROS, 1, args, kwargs);
  const std::string que = enlace::texto(a[0], "que");
  const bool pendiente = a[1] ? enlace::bandera(a[1], "pendiente") : false;
  if (pendiente) PyErr_SetString(PyExc_ValueError, "excepción pendiente");
  if (que == "logica") throw std::logic_error("fallo de prueba");
  if (que == "memoria") throw std::bad_alloc();
  if (que == "longitud") throw std::length_error("demasiado largo");
  if (que == "desconocida") throw 42;
  if (que == "python") throw enlace::ErrorPython{};
  if (que == "nulo") return enlace::Ref{};
  enlace::lanzar(PyExc_ValueError, "que desconocido");
}

}  // namespace

PyMethodDef DEF_PRUEBAS_LANZAR = enlace::definir<lanzar>("lanzar", DOC);

}  // namespace tipomorfo::py

#endif  // TM_PRUEBAS_FALLOS
