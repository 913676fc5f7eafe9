// Conversion of Python argument values into the core's values.
//
// Each converter takes the (non-NULL) argument object and the parameter's
// name. On refusal it raises the Python exception of the rule, adds the note
// "while processing '{parametro}'" (Python 3.11+, where exceptions have
// add_note; silently skipped before) and throws ErrorPython. Defaults are
// the caller's business: test the bound argument for NULL first.
//
//   texto            str or subclass -> UTF-8. TypeError otherwise; lone
//                    surrogates raise the UTF-8 encoder's UnicodeEncodeError.
//   texto_opcional   None -> nullopt, else texto.
//   cuenta           int or __index__ (True = 1), 0..2^64-1. OverflowError
//                    out of range, TypeError for anything else (float too).
//   cuenta_opcional  None -> nullopt, else cuenta.
//   umbral           None -> nullopt, else an int (or __index__) 0..255;
//                    OverflowError outside, TypeError for other objects.
//   real32           float(x) protocol -> double -> nearest float (a_float,
//                    core/comun/numeros.hpp); beyond the float range ±inf.
//                    TypeError otherwise.
//   real64           float(x) protocol, kept as double.
//   bandera          True/False only (and NumPy's bool scalar); TypeError.
//   lista_textos     a sequence that is not a str, every item a str, order
//                    kept; TypeError for a str, a non-sequence, a bad item.
//   lista_textos_opcional  None -> nullopt, else lista_textos.
//
// Two-way types: the first form that converts wins. When both fail, a
// TypeError names the type, both forms and each form's refusal ("Tipo:
// Mensaje"), a TypeError even when a form failed with OverflowError.
// MemoryError and non-Exception BaseExceptions (KeyboardInterrupt) raised
// inside a form are not refusals: they go on unchanged.
//   imagen      Bytes: bytes/bytearray (or subclasses), copied; else a
//               non-str sequence of ints 0..255.  Ruta: os.fspath(x) giving
//               a str (a bytes path is refused).
//   ancho       AnchoPy. Num: the cuenta rule.  Texto: a str.
//               Read it with leer(AnchoPy) after all conversions are done.
//   fotogramas  Fotogramas. Uno: one str -> {s}.  Varios: lista_textos.
#pragma once

#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"
#include "core/imagen/imagen.hpp"
#include "lib/enlace/ref.hpp"

namespace tipomorfo::enlace {

std::string texto(PyObject* o, const char* parametro);

// The texto rule for a text that may be long: its UTF-8 bytes without a copy
// of our own. Views the bytes object the encoder made, which this holds.
class TextoUtf8 {
 public:
  TextoUtf8(Ref dueno, std::string_view vista) noexcept : dueno_(std::move(dueno)), vista_(vista) {}
  std::string_view vista() const noexcept { return vista_; }

 private:
  Ref dueno_;
  std::string_view vista_;
};
TextoUtf8 texto_utf8(PyObject* o, const char* parametro);
std::optional<TextoUtf8> texto_utf8_opcional(PyObject* o, const char* parametro);
std::optional<std::string> texto_opcional(PyObject* o, const char* parametro);
std::uint64_t cuenta(PyObject* o, const char* parametro);
std::optional<std::uint64_t> cuenta_opcional(PyObject* o, const char* parametro);
std::optional<std::uint8_t> umbral(PyObject* o, const char* parametro);
float real32(PyObject* o, const char* parametro);
double real64(PyObject* o, const char* parametro);
bool bandera(PyObject* o, const char* parametro);
std::vector<std::string> lista_textos(PyObject* o, const char* parametro);
std::optional<std::vector<std::string>> lista_textos_opcional(PyObject* o, const char* parametro);

// The width as given: a count (Num) or a text still to be read (Texto).
struct AnchoPy {
  std::variant<std::uint64_t, std::string> forma;
};

Imagen imagen(PyObject* o, const char* parametro);
AnchoPy ancho(PyObject* o, const char* parametro);
std::vector<std::string> fotogramas(PyObject* o, const char* parametro);

// Num(n) -> Fijo(n); Texto(s) -> leer_ancho(s).
Resultado<Ancho> leer(const AnchoPy& ancho);

}  // namespace tipomorfo::enlace
