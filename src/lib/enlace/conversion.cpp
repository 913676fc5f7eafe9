/*
 * Turns Python objects into C++ values, reporting a refusal as a pending Python exception plus a
 * thrown ErrorPython. The public converters run the raw ones inside con_nota, which puts the
 * parameter's name on the exception and lets it go on. For arguments with two accepted forms,
 * intentar runs a raw converter and takes its exception off into a Rechazo, so the next form
 * starts with no error pending; if both fail, ninguna_forma joins the two reasons. The calls can
 * run Python code of the argument's class, so the GIL must be held.
 */
#include "lib/enlace/conversion.hpp"

#include "core/comun/numeros.hpp"
#include "sistema/archivo.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tipomorfo::enlace {
namespace {

// Serves the error messages, so it must not raise in its turn: a failure is cleared and shown as
// "?".
std::string utf8_tolerante(PyObject* str) {
  Ref b = Ref::tomar(PyUnicode_AsEncodedString(str, "utf-8", "backslashreplace"));
  if (!b) {
    PyErr_Clear();
    return "?";
  }
  return std::string(PyBytes_AsString(b.get()), static_cast<std::size_t>(PyBytes_Size(b.get())));
}

std::string atributo_texto(PyObject* o, const char* atributo) {
  Ref valor = Ref::tomar(PyObject_GetAttrString(o, atributo));
  // Covers both a missing attribute, which leaves an exception to clear, and one that is not a
  // str, which leaves none.
  if (!valor || !PyUnicode_Check(valor.get())) {
    PyErr_Clear();
    return "?";
  }
  return utf8_tolerante(valor.get());
}

std::string nombre_tipo(PyObject* o) {
  // The name is read from the type itself, so an attribute set on the instance cannot change it.
  return atributo_texto(reinterpret_cast<PyObject*>(Py_TYPE(o)), "__name__");
}

[[noreturn]] void error_tipo(const std::string& mensaje) { lanzar(PyExc_TypeError, mensaje.c_str()); }

// Adds "while processing '{parametro}'" to the pending exception where
// exceptions take notes (3.11+); elsewhere leaves it untouched.
void anotar(const char* parametro) noexcept {
  PyObject* tipo = nullptr;
  PyObject* valor = nullptr;
  PyObject* traza = nullptr;
  // The exception is taken off first because the calls below need a clean error state.
  // PyErr_Restore takes the three references back at the end.
  PyErr_Fetch(&tipo, &valor, &traza);
  // The pending value may not be an exception instance yet, and add_note exists only on an
  // instance.
  PyErr_NormalizeException(&tipo, &valor, &traza);
  if (valor != nullptr) {
    if (traza != nullptr) PyException_SetTraceback(valor, traza);
    Ref metodo = Ref::tomar(PyObject_GetAttrString(valor, "add_note"));
    Ref nota = Ref::tomar(PyUnicode_FromFormat("while processing '%s'", parametro));
    if (metodo && nota) {
      Ref r = Ref::tomar(PyObject_CallFunctionObjArgs(metodo.get(), nota.get(), nullptr));
    }
    // Drops whatever went wrong while adding the note, so that the original exception is the one
    // restored.
    PyErr_Clear();
  }
  PyErr_Restore(tipo, valor, traza);
}

// ErrorPython only signals that an exception is pending in the interpreter, so the note goes there
// and the same C++ exception is rethrown. Other C++ exceptions pass through without a note.
template <class F>
auto con_nota(const char* parametro, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const ErrorPython&) {
    anotar(parametro);
    throw;
  }
}

// --- the simple rules, without the note ---

TextoUtf8 utf8_crudo(PyObject* o) {
  if (!PyUnicode_Check(o)) error_tipo("se esperaba str, no " + nombre_tipo(o));
  Ref b = Ref::nueva(PyUnicode_AsUTF8String(o));  // UnicodeEncodeError for lone surrogates
  const std::string_view vista(PyBytes_AsString(b.get()), static_cast<std::size_t>(PyBytes_Size(b.get())));
  // Moving the Ref hands over the bytes object without moving its buffer, so the view stays valid
  // for as long as the result lives.
  return TextoUtf8(std::move(b), vista);
}

// The copy is made before the temporary that owns the bytes is destroyed.
std::string texto_crudo(PyObject* o) { return std::string(utf8_crudo(o).vista()); }

std::uint64_t cuenta_cruda(PyObject* o) {
  // PyNumber_Index takes integers and objects with __index__ but refuses a float, so 3.0 is not
  // quietly read as 3.
  Ref entero = Ref::nueva(PyNumber_Index(o));
  const unsigned long long n = PyLong_AsUnsignedLongLong(entero.get());
  // The failure value equals 2^64-1, which is also a valid count; only a pending exception tells
  // them apart.
  if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw ErrorPython{};
  return n;
}

// Recognised by the names of its type, so NumPy need not be imported or even installed. Both
// spellings of the scalar's name are accepted.
bool es_bool_de_numpy(PyObject* o) {
  PyObject* tipo = reinterpret_cast<PyObject*>(Py_TYPE(o));
  if (atributo_texto(tipo, "__module__") != "numpy") return false;
  const std::string nombre = atributo_texto(tipo, "__name__");
  return nombre == "bool_" || nombre == "bool";
}

std::vector<std::string> lista_cruda(PyObject* o) {
  // A str is itself a sequence of str, so without this test "ab" would be read as the list "a",
  // "b".
  if (PyUnicode_Check(o) || !PySequence_Check(o))
    error_tipo("se esperaba una lista de str, no " + nombre_tipo(o));
  const Py_ssize_t n = PySequence_Size(o);
  if (n < 0) throw ErrorPython{};
  // Grown as items come: __len__ may be huge or lie, and memory is only
  // ever taken for items that were really read.
  std::vector<std::string> textos;
  for (Py_ssize_t i = 0; i < n; ++i) {
    // If the sequence gets shorter while it is read, this raises its IndexError instead of
    // returning a partial list.
    Ref item = Ref::nueva(PySequence_GetItem(o, i));
    if (!PyUnicode_Check(item.get()))
      error_tipo("el elemento " + std::to_string(i) + " no es un str sino " + nombre_tipo(item.get()));
    textos.push_back(texto_crudo(item.get()));
  }
  return textos;
}

std::string copiar(const char* datos, Py_ssize_t n) {
  return std::string(datos, static_cast<std::size_t>(n));
}

Imagen::Bytes bytes_crudos(PyObject* o) {
  Imagen::Bytes b;
  // Exact bytes and bytearray, and their subclasses, are copied in one go; the loop further down
  // makes several Python calls per item.
  if (PyBytes_Check(o)) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(PyBytes_AsString(o));
    b.datos.assign(p, p + PyBytes_Size(o));
    return b;
  }
  if (PyByteArray_Check(o)) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(PyByteArray_AsString(o));
    b.datos.assign(p, p + PyByteArray_Size(o));
    return b;
  }
  // Refused by name here, since a str would pass the sequence test and then fail on its first
  // character with a less clear message.
  if (PyUnicode_Check(o)) error_tipo("un str no se toma como bytes");
  if (!PySequence_Check(o))
    error_tipo("se esperaba bytes, bytearray o una secuencia de enteros, no " + nombre_tipo(o));
  const Py_ssize_t n = PySequence_Size(o);
  if (n < 0) throw ErrorPython{};
  // No reservation from the length (see lista_cruda), and no reading past
  // the most an encoded picture may hold: one item more is enough for the
  // picture input to refuse it, however long the sequence claims to be.
  const Py_ssize_t leer = static_cast<std::uint64_t>(n) > LIMITE_ARCHIVO
                              ? static_cast<Py_ssize_t>(LIMITE_ARCHIVO + 1)
                              : n;
  for (Py_ssize_t i = 0; i < leer; ++i) {
    Ref item = Ref::nueva(PySequence_GetItem(o, i));
    Ref entero = Ref::nueva(PyNumber_Index(item.get()));
    int desborde = 0;
    const long long v = PyLong_AsLongLongAndOverflow(entero.get(), &desborde);
    if (v == -1 && PyErr_Occurred()) throw ErrorPython{};
    // A number too big for long long sets desborde rather than an exception, so 2**70 gets the
    // same ValueError as 256 or -1.
    if (desborde != 0 || v < 0 || v > 255) lanzar(PyExc_ValueError, "los bytes deben estar entre 0 y 255");
    b.datos.push_back(static_cast<std::uint8_t>(v));
  }
  return b;
}

Imagen::Ruta ruta_cruda(PyObject* o) {
  // A str comes back as it is and a path object gives its __fspath__ result, which may be bytes;
  // the next test refuses those.
  Ref ruta = Ref::nueva(PyOS_FSPath(o));
  if (!PyUnicode_Check(ruta.get()))
    error_tipo("la ruta debe ser un str, no " + nombre_tipo(ruta.get()));
  // The native form of the text: the file-system encoding with
  // surrogateescape, as os.fsencode does.
  Ref nativa = Ref::nueva(PyUnicode_EncodeFSDefault(ruta.get()));
  return Imagen::Ruta{sistema::ruta_nativa(copiar(PyBytes_AsString(nativa.get()), PyBytes_Size(nativa.get())))};
}

// --- two-way types ---

struct Rechazo {
  // The form's name as it appears in the joined message.
  std::string forma;
  std::string motivo;  // "Tipo: mensaje"
};

// Runs one form. On failure takes the pending exception off as a Rechazo.
// What says nothing about the value goes on unchanged: a BaseException that
// is not an Exception (KeyboardInterrupt) and MemoryError.
template <class F>
auto intentar(const char* forma, Rechazo& rechazo, F&& f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const ErrorPython&) {
    // Tested while the exception is still pending, so rethrowing leaves it in place for the
    // caller.
    if (!PyErr_ExceptionMatches(PyExc_Exception) || PyErr_ExceptionMatches(PyExc_MemoryError)) throw;
    PyObject* tipo = nullptr;
    PyObject* valor = nullptr;
    PyObject* traza = nullptr;
    PyErr_Fetch(&tipo, &valor, &traza);
    PyErr_NormalizeException(&tipo, &valor, &traza);
    // PyErr_Fetch gave us these references, and the Refs release them on every way out.
    Ref t = Ref::tomar(tipo), v = Ref::tomar(valor), tr = Ref::tomar(traza);
    rechazo.forma = forma;
    rechazo.motivo = atributo_texto(t.get(), "__name__");
    if (v) {
      // The exception's own __str__ may fail; the reason is then just the type name. A list
      // holding 256 gives "ValueError: los bytes deben estar entre 0 y 255".
      Ref s = Ref::tomar(PyObject_Str(v.get()));
      if (s) rechazo.motivo += ": " + utf8_tolerante(s.get());
      else PyErr_Clear();
    }
    return std::nullopt;
  }
}

[[noreturn]] void ninguna_forma(const char* tipo, const Rechazo& a, const Rechazo& b) {
  error_tipo(std::string(tipo) + ": ninguna forma sirve (" + a.forma + ": " + a.motivo + " | " +
             b.forma + ": " + b.motivo + ")");
}

}  // namespace

std::string texto(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] { return texto_crudo(o); });
}

TextoUtf8 texto_utf8(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] { return utf8_crudo(o); });
}

std::optional<TextoUtf8> texto_utf8_opcional(PyObject* o, const char* parametro) {
  // None is settled before the converter runs, so it never reaches the str check that would refuse
  // it.
  if (o == Py_None) return std::nullopt;
  return texto_utf8(o, parametro);
}

std::optional<std::string> texto_opcional(PyObject* o, const char* parametro) {
  if (o == Py_None) return std::nullopt;
  return texto(o, parametro);
}

std::uint64_t cuenta(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] { return cuenta_cruda(o); });
}

std::optional<std::uint64_t> cuenta_opcional(PyObject* o, const char* parametro) {
  if (o == Py_None) return std::nullopt;
  return cuenta(o, parametro);
}

std::optional<std::uint8_t> umbral(PyObject* o, const char* parametro) {
  if (o == Py_None) return std::nullopt;
  return con_nota(parametro, [&] {
    Ref entero = Ref::nueva(PyNumber_Index(o));
    // Out of range ends in one error whatever the size: 300 fails the comparison and 2**70 sets
    // desborde, and both raise this OverflowError.
    int desborde = 0;
    const long long v = PyLong_AsLongLongAndOverflow(entero.get(), &desborde);
    if (v == -1 && PyErr_Occurred()) throw ErrorPython{};
    if (desborde != 0 || v < 0 || v > 255)
      lanzar(PyExc_OverflowError, "el umbral debe estar entre 0 y 255");
    return static_cast<std::uint8_t>(v);
  });
}

double real64(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] {
    const double d = PyFloat_AsDouble(o);
    // -1.0 is also an ordinary value, so it means failure only with an exception pending.
    if (d == -1.0 && PyErr_Occurred()) throw ErrorPython{};
    return d;
  });
}

// The note is added inside real64; wrapping this call too would add it twice.
float real32(PyObject* o, const char* parametro) { return a_float(real64(o, parametro)); }

bool bandera(PyObject* o, const char* parametro) {
  // True and False are single objects, so comparing pointers is enough, and 1 or 0 is not taken
  // for a bool.
  if (o == Py_True) return true;
  if (o == Py_False) return false;
  return con_nota(parametro, [&] {
    if (!es_bool_de_numpy(o)) error_tipo("se esperaba True o False, no " + nombre_tipo(o));
    const int v = PyObject_IsTrue(o);
    if (v < 0) throw ErrorPython{};
    return v == 1;
  });
}

std::vector<std::string> lista_textos(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] { return lista_cruda(o); });
}

std::optional<std::vector<std::string>> lista_textos_opcional(PyObject* o, const char* parametro) {
  if (o == Py_None) return std::nullopt;
  return lista_textos(o, parametro);
}

Imagen imagen(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] {
    Rechazo a, b;
    // A str is never bytes: it is tried as a path straight away, without
    // the Bytes form's exception. Should that fail, both forms run below,
    // for the message.
    if (PyUnicode_Check(o)) {
      if (auto v = intentar("Ruta", b, [&] { return ruta_cruda(o); })) return Imagen{std::move(*v)};
    }
    // Bytes goes before Ruta, so an object that offers both is read as data. A path object that is
    // no sequence is refused here and tried as a path next.
    if (auto v = intentar("Bytes", a, [&] { return bytes_crudos(o); })) return Imagen{std::move(*v)};
    if (auto v = intentar("Ruta", b, [&] { return ruta_cruda(o); })) return Imagen{std::move(*v)};
    // Reached only after both forms ran, so a and b are filled in; for a str, b holds the second
    // path attempt.
    ninguna_forma("Imagen", a, b);
  });
}

AnchoPy ancho(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] {
    Rechazo a, b;
    // The same for "auto": a plain str has no __index__.
    if (PyUnicode_CheckExact(o)) {
      if (auto v = intentar("Texto", b, [&] { return texto_crudo(o); })) return AnchoPy{std::move(*v)};
    }
    // The integer 80 ends here as a count, while the str "80" stays a text and is interpreted by
    // leer.
    if (auto v = intentar("Num", a, [&] { return cuenta_cruda(o); })) return AnchoPy{*v};
    if (auto v = intentar("Texto", b, [&] { return texto_crudo(o); })) return AnchoPy{std::move(*v)};
    ninguna_forma("AnchoPy", a, b);
  });
}

std::vector<std::string> fotogramas(PyObject* o, const char* parametro) {
  return con_nota(parametro, [&] {
    Rechazo a, b;
    if (auto v = intentar("Uno", a, [&] { return texto_crudo(o); }))
      return std::vector<std::string>{std::move(*v)};
    // An empty list is accepted and gives no frames. The move is explicit because v is an
    // optional, and returning *v would copy every string.
    if (auto v = intentar("Varios", b, [&] { return lista_cruda(o); })) return std::move(*v);
    ninguna_forma("Fotogramas", a, b);
  });
}

Resultado<Ancho> leer(const AnchoPy& ancho) {
  // A text that is no valid width comes back as an error in the Resultado, not as a Python
  // exception. With two forms in the variant, a null n means the text is there.
  if (const auto* n = std::get_if<std::uint64_t>(&ancho.forma)) return Ancho::Fijo(*n);
  return leer_ancho(std::get<std::string>(ancho.forma));
}

}  // namespace tipomorfo::enlace
