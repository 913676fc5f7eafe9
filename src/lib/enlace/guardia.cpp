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

namespace {

// Takes the pending exception off as one object (traceback attached), or
// NULL when none is pending.
PyObject* tomar_pendiente() noexcept {
  PyObject* tipo = nullptr;
  PyObject* valor = nullptr;
  PyObject* traza = nullptr;
  PyErr_Fetch(&tipo, &valor, &traza);
  if (tipo == nullptr) return nullptr;
  PyErr_NormalizeException(&tipo, &valor, &traza);
  if (valor != nullptr && traza != nullptr) PyException_SetTraceback(valor, traza);
  Py_XDECREF(tipo);
  Py_XDECREF(traza);
  return valor;
}

// Makes `anterior` (stolen; may be NULL) the __context__ of the exception
// now pending. Should nothing be pending, `anterior` is raised again.
void encadenar(PyObject* anterior) noexcept {
  if (anterior == nullptr) return;
  PyObject* tipo = nullptr;
  PyObject* valor = nullptr;
  PyObject* traza = nullptr;
  PyErr_Fetch(&tipo, &valor, &traza);
  if (tipo == nullptr) {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(anterior)), anterior);
    Py_DECREF(anterior);
    return;
  }
  PyErr_NormalizeException(&tipo, &valor, &traza);
  if (valor != nullptr && valor != anterior) {
    PyException_SetContext(valor, anterior);  // steals
  } else {
    Py_DECREF(anterior);
  }
  PyErr_Restore(tipo, valor, traza);
}

}  // namespace

int preparar_estado(PyObject* modulo) noexcept {
  auto* estado = static_cast<EstadoModulo*>(PyModule_GetState(modulo));
  if (estado == nullptr) return -1;
  if (estado->fallo_interno == nullptr) {
    estado->fallo_interno = PyErr_NewException("tipomorfo.FalloInterno", PyExc_BaseException, nullptr);
    if (estado->fallo_interno == nullptr) return -1;
  }
  return PyObject_SetAttrString(modulo, "FalloInterno", estado->fallo_interno);
}

int recorrer_estado(PyObject* modulo, visitproc visit, void* arg) noexcept {
  auto* estado = static_cast<EstadoModulo*>(PyModule_GetState(modulo));
  if (estado != nullptr) Py_VISIT(estado->fallo_interno);
  return 0;
}

int vaciar_estado(PyObject* modulo) noexcept {
  auto* estado = static_cast<EstadoModulo*>(PyModule_GetState(modulo));
  if (estado != nullptr) Py_CLEAR(estado->fallo_interno);
  return 0;
}

void lanzar_fallo_interno(PyObject* modulo, const char* mensaje) noexcept {
  // The message is made with no exception pending: the C API must not be
  // called with one set.
  PyObject* anterior = tomar_pendiente();
  auto* estado = modulo == nullptr ? nullptr : static_cast<EstadoModulo*>(PyModule_GetState(modulo));
  PyErr_Clear();  // PyModule_GetState on an object that is not a module
  PyObject* clase = estado != nullptr && estado->fallo_interno != nullptr ? estado->fallo_interno
                                                                          : PyExc_SystemError;
  PyObject* texto = PyUnicode_DecodeUTF8(mensaje, static_cast<Py_ssize_t>(std::strlen(mensaje)), "replace");
  // When the message could not be made, the error of that attempt is
  // pending and stands for the failure.
  if (texto != nullptr) PyErr_SetObject(clase, texto);
  Py_XDECREF(texto);
  if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, mensaje);
  encadenar(anterior);
}

void lanzar_sin_memoria() noexcept {
  PyObject* anterior = tomar_pendiente();
  PyErr_NoMemory();
  encadenar(anterior);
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
