// The extension module tipomorfo: multi-phase initialisation on the limited
// C API. Its one piece of state is the class FalloInterno (enlace/guardia).
// The execution step sets __version__, makes that class and adds the
// functions, each defined in its own py_*.cpp with enlace::definir.
#include <Python.h>

#include "lib/enlace/guardia.hpp"

// The build passes the package version (pyproject.toml) as TM_VERSION.
#ifndef TM_VERSION
#error "TM_VERSION must be defined by the build"
#endif

namespace tipomorfo::py {
// Defined in py_<name>.cpp. Only those listed in ejecutar_modulo need exist.
extern PyMethodDef DEF_DIBUJAR;
extern PyMethodDef DEF_ANALIZAR;
extern PyMethodDef DEF_ANIMAR;
extern PyMethodDef DEF_A_SVG;
extern PyMethodDef DEF_REPRODUCIR;
extern PyMethodDef DEF_CLI;
#ifdef TM_PRUEBAS_FALLOS
extern PyMethodDef DEF_PRUEBAS_LANZAR;
#endif
}  // namespace tipomorfo::py

namespace {

using namespace tipomorfo;

int ejecutar_modulo(PyObject* modulo) {
  if (PyModule_AddStringConstant(modulo, "__version__", TM_VERSION) < 0) return -1;
  if (enlace::preparar_estado(modulo) < 0) return -1;
  // In this order; one line per function, added once it works.
  PyMethodDef* const funciones[] = {
      &py::DEF_DIBUJAR,
      &py::DEF_ANALIZAR,
      &py::DEF_ANIMAR,
      &py::DEF_A_SVG,
      &py::DEF_REPRODUCIR,
      &py::DEF_CLI,
  };
  for (PyMethodDef* def : funciones)
    if (enlace::agregar_funcion(modulo, def) < 0) return -1;
#ifdef TM_PRUEBAS_FALLOS
  // Test builds only: the hooks sit in a dict, out of the module's list of
  // functions.
  enlace::Ref nombre = enlace::Ref::tomar(PyModule_GetNameObject(modulo));
  if (!nombre) return -1;
  enlace::Ref pruebas = enlace::Ref::tomar(PyDict_New());
  if (!pruebas) return -1;
  enlace::Ref lanzar = enlace::Ref::tomar(PyCFunction_NewEx(&py::DEF_PRUEBAS_LANZAR, modulo, nombre.get()));
  if (!lanzar || PyDict_SetItemString(pruebas.get(), "lanzar", lanzar.get()) < 0) return -1;
  if (PyObject_SetAttrString(modulo, "_pruebas", pruebas.get()) < 0) return -1;
#endif
  return 0;
}

PyModuleDef_Slot ranuras[] = {
    {Py_mod_exec, reinterpret_cast<void*>(ejecutar_modulo)},
    {0, nullptr},
};

int recorrer(PyObject* modulo, visitproc visitar, void* arg) { return enlace::recorrer_estado(modulo, visitar, arg); }
int vaciar(PyObject* modulo) { return enlace::vaciar_estado(modulo); }
void liberar(void* modulo) { enlace::vaciar_estado(static_cast<PyObject*>(modulo)); }

PyModuleDef definicion = {
    PyModuleDef_HEAD_INIT,
    "tipomorfo",
    "",
    sizeof(enlace::EstadoModulo),
    nullptr,
    ranuras,
    recorrer,
    vaciar,
    liberar,
};

}  // namespace

PyMODINIT_FUNC PyInit_tipomorfo(void) { return PyModuleDef_Init(&definicion); }
