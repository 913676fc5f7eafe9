// The call guard and the function definitions the module registers.
//
// Every module function is written as a plain C++ function
//
//   enlace::Ref dibujar(PyObject* args, PyObject* kwargs);
//
// (args: the positional tuple, kwargs: the keyword dict or NULL) and turned
// into a Python entry point with `definir`:
//
//   PyMethodDef DEF_DIBUJAR = enlace::definir<dibujar>("dibujar", DOC_DIBUJAR);
//
// The entry point runs the body inside `proteger`, so the body may throw:
//   - ErrorPython (a Python exception is already set)   -> returned as NULL;
//   - std::bad_alloc, std::length_error                  -> MemoryError;
//   - any other C++ exception, i.e. a broken invariant  -> the internal
//     failure exception (below), carrying what() as its message.
// A Python exception still pending when a C++ one arrives (a slip of the
// body) becomes the __context__ of the exception raised. No C++ exception
// ever unwinds into the interpreter, and the guard never aborts it.
//
// The docstring must be in text-signature form: "name(a, b=...)\n--\n\nText".
#pragma once

#include <Python.h>

#include <exception>
#include <new>
#include <stdexcept>

#include "lib/enlace/ref.hpp"

namespace tipomorfo::enlace {

// The module's state: the internal-failure exception class
// "tipomorfo.FalloInterno", derived directly from BaseException (so that
// `except Exception` does not swallow a bug). It is made once, when the
// module is executed, and is also the module attribute FalloInterno: two
// failures raise the same class, and a failure can be pickled.
struct EstadoModulo {
  PyObject* fallo_interno;  // owned
};
// Makes the class into the state of `modulo` and adds the attribute.
// 0 on success, -1 with an exception set.
int preparar_estado(PyObject* modulo) noexcept;
int recorrer_estado(PyObject* modulo, visitproc visit, void* arg) noexcept;
int vaciar_estado(PyObject* modulo) noexcept;

// Raises FalloInterno of `modulo` with `mensaje`. Should the module have no
// class (a broken module object), SystemError stands for it; when making
// the message fails, the error of that (a MemoryError) is raised instead.
// A pending exception becomes the new one's __context__.
void lanzar_fallo_interno(PyObject* modulo, const char* mensaje) noexcept;

// MemoryError, chained to a pending exception the same way.
void lanzar_sin_memoria() noexcept;

// Runs `cuerpo` (returning Ref, a new reference) and converts its outcome
// to CPython's protocol: a new reference, or NULL with an exception set.
// `modulo` is the module whose FalloInterno is raised.
template <class F>
PyObject* proteger(PyObject* modulo, F&& cuerpo) noexcept {
  try {
    Ref resultado = cuerpo();
    if (!resultado) {
      if (!PyErr_Occurred()) lanzar_fallo_interno(modulo, "una función devolvió NULL sin excepción");
      return nullptr;
    }
    return resultado.soltar();
  } catch (const ErrorPython&) {
    if (!PyErr_Occurred()) lanzar_fallo_interno(modulo, "error de Python sin excepción pendiente");
    return nullptr;
  } catch (const std::bad_alloc&) {
    lanzar_sin_memoria();
    return nullptr;
  } catch (const std::length_error&) {
    // A container asked for more than it can ever hold: out of memory too.
    lanzar_sin_memoria();
    return nullptr;
  } catch (const std::exception& e) {
    lanzar_fallo_interno(modulo, e.what());
    return nullptr;
  } catch (...) {
    lanzar_fallo_interno(modulo, "excepción C++ desconocida");
    return nullptr;
  }
}

using Cuerpo = Ref (*)(PyObject* args, PyObject* kwargs);

template <Cuerpo F>
PyObject* entrada(PyObject* modulo, PyObject* args, PyObject* kwargs) noexcept {
  return proteger(modulo, [&] { return F(args, kwargs); });
}

// A METH_VARARGS | METH_KEYWORDS definition for the module's function list.
// `nombre` and `doc` must be string literals (CPython keeps the pointers).
template <Cuerpo F>
PyMethodDef definir(const char* nombre, const char* doc) noexcept {
  PyCFunctionWithKeywords f = &entrada<F>;
  PyMethodDef def{};
  def.ml_name = nombre;
  def.ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
  def.ml_flags = METH_VARARGS | METH_KEYWORDS;
  def.ml_doc = doc;
  return def;
}

}  // namespace tipomorfo::enlace

namespace tipomorfo::enlace {

// Creates the function described by `def` (which must live as long as the
// process) and adds it to `modulo` under def->ml_name, as
// PyModule_AddFunctions would. 0 on success, -1 with an exception set.
int agregar_funcion(PyObject* modulo, PyMethodDef* def) noexcept;

}  // namespace tipomorfo::enlace
