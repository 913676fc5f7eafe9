#include "lib/enlace/guardia.hpp"

#include <cstring>

namespace tipomorfo::enlace {

void lanzar(PyObject* tipo, const char* mensaje) {
  Ref texto = Ref::tomar(PyUnicode_DecodeUTF8(mensaje, static_cast<Py_ssize_t>(std::strlen(mensaje)),
                                              "replace"));
  if (!texto) throw ErrorPython{};
  PyErr_SetObject(tipo, texto.get());
  throw ErrorPython{};
}

void lanzar_fallo_interno(const char* mensaje) noexcept {
  // A fresh class per failure keeps the module free of state; failures are
  // rare enough that the cost does not matter.
  PyObject* clase = PyErr_NewException("tipomorfo.FalloInterno", PyExc_BaseException, nullptr);
  if (clase == nullptr) Py_FatalError("tipomorfo: no se pudo crear la excepción de fallo interno");
  PyObject* texto =
      PyUnicode_DecodeUTF8(mensaje, static_cast<Py_ssize_t>(std::strlen(mensaje)), "replace");
  if (texto == nullptr) Py_FatalError("tipomorfo: no se pudo informar de un fallo interno");
  PyErr_SetObject(clase, texto);
  Py_DECREF(texto);
  Py_DECREF(clase);
}

}  // namespace tipomorfo::enlace

namespace tipomorfo::enlace {

int agregar_funcion(PyObject* modulo, PyMethodDef* def) noexcept {
  Ref nombre = Ref::tomar(PyModule_GetNameObject(modulo));
  if (!nombre) return -1;
  Ref funcion = Ref::tomar(PyCFunction_NewEx(def, modulo, nombre.get()));
  if (!funcion) return -1;
  return PyObject_SetAttrString(modulo, def->ml_name, funcion.get());
}

}  // namespace tipomorfo::enlace
