// The extension module tipomorfo: multi-phase initialisation on the limited
// C API, no per-module state. The execution step sets __version__ and adds
// the functions, each defined in its own py_*.cpp with enlace::definir.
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
}  // namespace tipomorfo::py

namespace {

using namespace tipomorfo;

int ejecutar_modulo(PyObject* modulo) {
  if (PyModule_AddStringConstant(modulo, "__version__", TM_VERSION) < 0) return -1;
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
  return 0;
}

PyModuleDef_Slot ranuras[] = {
    {Py_mod_exec, reinterpret_cast<void*>(ejecutar_modulo)},
    {0, nullptr},
};

PyModuleDef definicion = {
    PyModuleDef_HEAD_INIT,
    "tipomorfo",
    "",
    0,
    nullptr,
    ranuras,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_tipomorfo(void) { return PyModuleDef_Init(&definicion); }
