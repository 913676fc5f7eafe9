// ErrorDibujo -> Python exception, and the values going back to Python.
//
//   ImagenIlegible with an input/output failure -> OSError(text), created
//     with its message as only argument: exactly OSError, no errno set.
//   every other ErrorDibujo -> ValueError(display text).
//
//   std::string s = enlace::exigir(dibujar_texto(...));   // throws on error
//   return enlace::a_str(s);
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/comun/error.hpp"
#include "core/comun/resultado.hpp"
#include "lib/enlace/ref.hpp"

namespace tipomorfo::enlace {

// Sets the mapped exception and throws ErrorPython. A picture load that
// hay_que_parar interrupted raises the exception already pending instead.
[[noreturn]] void lanzar(const ErrorDibujo& error);

// The stop check handed to the core's waits (the text, the picture, the
// player): runs the pending signal handlers, and is true when one raised
// (Python's default handler turns Ctrl+C into KeyboardInterrupt), with its
// exception left pending.
bool hay_que_parar() noexcept;

// The value of a Resultado, or its error raised as above.
template <class T>
T exigir(Resultado<T>&& r) {
  if (!r.ok()) lanzar(r.error());
  return std::move(r).valor();
}

// C++ -> new Python objects (throwing ErrorPython on failure). Text must be
// valid UTF-8; invalid bytes raise UnicodeDecodeError.
Ref a_str(std::string_view s);
Ref a_int(std::uint64_t n);
Ref a_int_con_signo(std::int64_t n);
Ref a_lista_str(const std::vector<std::string>& textos);

}  // namespace tipomorfo::enlace
