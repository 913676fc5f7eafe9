// Owned Python references and the one C++ exception the binding layer uses.
//
// Inside src/lib every Python object we own lives in a `Ref`, so that no
// early return or exception can leak it. A failing C API call has already
// set Python's error indicator; we then throw `ErrorPython`, which carries
// nothing: it only unwinds our own frames up to the call guard
// (enlace/guardia.hpp), which hands the pending Python exception back to
// the interpreter. ErrorPython never crosses into CPython.
//
//   Ref lista = Ref::nueva(PyList_New(0));        // throws if NULL
//   enlace::comprobar(PyList_Append(lista.get(), x));  // throws if -1
//   return lista;                                  // the guard releases it
#pragma once

#include <Python.h>

#include <utility>

namespace tipomorfo::enlace {

// "A Python exception is set; unwind to the call guard."
struct ErrorPython {};

// Owns one strong reference (or nothing). Move-only.
class Ref {
 public:
  Ref() noexcept = default;
  ~Ref() { Py_XDECREF(p_); }
  Ref(Ref&& otra) noexcept : p_(std::exchange(otra.p_, nullptr)) {}
  Ref& operator=(Ref&& otra) noexcept {
    if (this != &otra) {
      Py_XDECREF(p_);
      p_ = std::exchange(otra.p_, nullptr);
    }
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Takes over a new reference returned by a C API call; NULL means that
  // call failed with a Python exception set, and throws ErrorPython.
  static Ref nueva(PyObject* p) {
    if (p == nullptr) throw ErrorPython{};
    return Ref(p);
  }
  // Takes over a new reference that may legitimately be NULL (no throw).
  static Ref tomar(PyObject* p) noexcept { return Ref(p); }
  // Adds a reference of our own to a borrowed pointer (which may be NULL).
  static Ref prestada(PyObject* p) noexcept {
    Py_XINCREF(p);
    return Ref(p);
  }

  PyObject* get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Gives the reference away (to CPython, as a return value).
  PyObject* soltar() noexcept { return std::exchange(p_, nullptr); }

 private:
  explicit Ref(PyObject* p) noexcept : p_(p) {}
  PyObject* p_ = nullptr;
};

// For C API calls returning -1 on failure (PyList_Append, PyDict_SetItem…).
inline void comprobar(int codigo) {
  if (codigo < 0) throw ErrorPython{};
}

// Sets `tipo` (PyExc_TypeError, PyExc_ValueError…) with a UTF-8 message and
// throws ErrorPython.
[[noreturn]] void lanzar(PyObject* tipo, const char* mensaje);

}  // namespace tipomorfo::enlace
