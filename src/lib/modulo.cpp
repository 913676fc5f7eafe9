// The extension module tipomorfo: multi-phase initialisation on the limited
// C API. The execution step sets __version__ and adds the functions.
#include <Python.h>

namespace {

int ejecutar_modulo(PyObject* modulo) {
  if (PyModule_AddStringConstant(modulo, "__version__", "0.3.3") < 0) return -1;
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
