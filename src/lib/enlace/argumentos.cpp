/*
 * Matches a call's positional and keyword arguments to parameter slots and raises a TypeError when
 * they do not fit. Positions fill the slots first, then keywords fill the rest by name, and only
 * afterwards are the count and the missing names checked. That order decides which error wins when
 * a call has several. The helpers above the binding only build message text.
 */
#include "lib/enlace/argumentos.hpp"

#include <string>
#include <vector>

#include "lib/enlace/sugerencia.hpp"

namespace tipomorfo::enlace {
namespace {

[[noreturn]] void error_de_tipo(const std::string& mensaje) { lanzar(PyExc_TypeError, mensaje.c_str()); }

std::string entre_comillas(const char* nombre) { return std::string("'") + nombre + "'"; }

// 'a' / 'a' and 'b' / 'a', 'b', and 'c' — as CPython lists missing names.
std::string lista_de_nombres(const std::vector<const char*>& nombres) {
  // Expects at least one name, since the last line reads back().
  if (nombres.size() == 1) return entre_comillas(nombres[0]);
  if (nombres.size() == 2) return entre_comillas(nombres[0]) + " and " + entre_comillas(nombres[1]);
  std::string s;
  for (std::size_t i = 0; i + 1 < nombres.size(); ++i) s += entre_comillas(nombres[i]) + ", ";
  return s + "and " + entre_comillas(nombres.back());
}

std::string utf8(PyObject* str) {
  Ref b = Ref::nueva(PyUnicode_AsEncodedString(str, "utf-8", "backslashreplace"));
  return std::string(PyBytes_AsString(b.get()), static_cast<std::size_t>(PyBytes_Size(b.get())));
}

// CPython 3.13 and later suggest the closest parameter name when a keyword
// is unknown; earlier versions do not.
bool sugiere_nombres() {
  PyObject* version = PySys_GetObject("hexversion");  // borrowed
  // The top two bytes of hexversion are the major and minor version, so 0x030D0000 is 3.13, and
  // its pre-releases compare above it too.
  return version != nullptr && PyLong_Check(version) && PyLong_AsLong(version) >= 0x030D0000;
}

std::string palabra_desconocida(const std::string& f, PyObject* clave,
                                std::span<const char* const> nombres) {
  const std::string palabra = utf8(clave);
  std::string mensaje = f + " got an unexpected keyword argument '" + palabra + "'";
  if (sugiere_nombres())
    if (const auto sugerencia = sugerir_nombre(palabra, nombres))
      mensaje += ". Did you mean '" + *sugerencia + "'?";
  return mensaje;
}

}  // namespace

// The caller passes empty slots, at least one per name, and requeridos no greater than the number
// of names. On an error, slots already filled stay filled.
void enlazar_en(const char* funcion, std::span<const char* const> nombres, std::size_t requeridos,
                PyObject* args, PyObject* kwargs, std::span<Ref> salida) {
  const std::string f = std::string(funcion) + "()";
  const std::size_t total = nombres.size();
  // A null args counts as no positional arguments; a negative size means Python has already set an
  // exception.
  const Py_ssize_t n_pos = args != nullptr ? PyTuple_Size(args) : 0;
  if (n_pos < 0) throw ErrorPython{};
  const std::size_t dados = static_cast<std::size_t>(n_pos);

  // Surplus positions are passed over here, so that a keyword error is reported before the count.
  for (std::size_t i = 0; i < dados && i < total; ++i)
    salida[i] = Ref::prestada(PyTuple_GetItem(args, static_cast<Py_ssize_t>(i)));

  if (kwargs != nullptr) {
    Py_ssize_t pos = 0;
    PyObject* clave = nullptr;
    PyObject* valor = nullptr;
    while (PyDict_Next(kwargs, &pos, &clave, &valor)) {
      if (!PyUnicode_Check(clave)) error_de_tipo(f + " keywords must be strings");
      std::size_t j = 0;
      while (j < total && PyUnicode_CompareWithASCIIString(clave, nombres[j]) != 0) ++j;
      if (j == total) error_de_tipo(palabra_desconocida(f, clave, nombres));
      // A slot already filled was taken by position, as in f(1, a=2) when a is the first
      // parameter.
      if (salida[j]) error_de_tipo(f + " got multiple values for argument '" + nombres[j] + "'");
      salida[j] = Ref::prestada(valor);
    }
  }

  if (dados > total) {
    std::string cuantos;
    bool plural = true;
    // A range always takes the plural, even "from 0 to 1"; a fixed count of 1 gives "takes 1
    // positional argument but 2 were given".
    if (requeridos < total) {
      cuantos = "from " + std::to_string(requeridos) + " to " + std::to_string(total);
    } else {
      cuantos = std::to_string(total);
      plural = total != 1;
    }
    error_de_tipo(f + " takes " + cuantos + " positional argument" + (plural ? "s" : "") + " but " +
                  std::to_string(dados) + (dados == 1 ? " was" : " were") + " given");
  }

  // Optional parameters are not looked at: their slots stay empty, which is how the caller knows
  // to use a default.
  std::vector<const char*> faltan;
  for (std::size_t i = 0; i < requeridos; ++i)
    if (!salida[i]) faltan.push_back(nombres[i]);
  if (!faltan.empty())
    error_de_tipo(f + " missing " + std::to_string(faltan.size()) + " required positional argument" +
                  (faltan.size() == 1 ? "" : "s") + ": " + lista_de_nombres(faltan));
}

}  // namespace tipomorfo::enlace
