#include "lib/enlace/errores.hpp"

namespace tipomorfo::enlace {

void lanzar(const ErrorDibujo& error) {
  if (error.tipo() == TipoError::ImagenIlegible && error.imagen().interrumpida && PyErr_Occurred())
    throw ErrorPython{};
  const bool es_os = error.tipo() == TipoError::ImagenIlegible && error.imagen().es_entrada_salida;
  const std::string texto = es_os ? error.imagen().texto : error.texto();
  // The message decoded leniently: a system text in an odd locale must not
  // turn an OSError into a UnicodeDecodeError.
  Ref mensaje = Ref::nueva(
      PyUnicode_DecodeUTF8(texto.data(), static_cast<Py_ssize_t>(texto.size()), "replace"));
  PyObject* clase = es_os ? PyExc_OSError : PyExc_ValueError;
  // Built with the message as its only argument: OSError then stays
  // exactly OSError, with no errno attribute and no subclass by number.
  Ref excepcion = Ref::nueva(PyObject_CallFunctionObjArgs(clase, mensaje.get(), nullptr));
  PyErr_SetObject(clase, excepcion.get());
  throw ErrorPython{};
}

bool hay_que_parar() noexcept { return PyErr_CheckSignals() != 0; }

Ref a_str(std::string_view s) {
  return Ref::nueva(PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict"));
}

Ref a_int(std::uint64_t n) { return Ref::nueva(PyLong_FromUnsignedLongLong(n)); }

Ref a_int_con_signo(std::int64_t n) { return Ref::nueva(PyLong_FromLongLong(n)); }

Ref a_lista_str(const std::vector<std::string>& textos) {
  Ref lista = Ref::nueva(PyList_New(0));
  for (const std::string& t : textos) {
    Ref s = a_str(t);
    comprobar(PyList_Append(lista.get(), s.get()));
  }
  return lista;
}

}  // namespace tipomorfo::enlace
