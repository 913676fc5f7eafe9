// Binding of positional and keyword arguments to a fixed parameter list.
//
// Every parameter can be given by position or by keyword; the first
// `requeridos` have no default; nothing else is accepted. Errors are
// TypeErrors in Python's own wording for such a function:
//   "dibujar() takes from 2 to 12 positional arguments but 13 were given"
//   "dibujar() got an unexpected keyword argument 'x'"
//   "dibujar() got an unexpected keyword argument 'colour'. Did you mean
//    'color'?" (CPython 3.13+, which suggests a close name; sugerencia.hpp)
//   "dibujar() got multiple values for argument 'texto'"
//   "dibujar() missing 1 required positional argument: 'texto'"
// (checked in that order of kinds: keywords first, then the count, then the
// missing ones, as CPython does).
//
//   static constexpr std::array<const char*, 3> PARAMETROS{"fotogramas", "intervalo", "veces"};
//   auto a = enlace::enlazar("reproducir", PARAMETROS, 1, args, kwargs);
//   double intervalo = a[1] ? enlace::real64(a[1], "intervalo") : 0.08;
//
// a[i] is a borrowed pointer, NULL when the argument was not given; `a`
// holds references of its own, so it stays valid for the whole call.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <span>

#include "lib/enlace/ref.hpp"

namespace tipomorfo::enlace {

template <std::size_t N>
class Argumentos {
 public:
  PyObject* operator[](std::size_t i) const noexcept { return valores_[i].get(); }
  // The same with the index checked at compile time.
  template <std::size_t I>
  PyObject* en() const noexcept {
    static_assert(I < N);
    return std::get<I>(valores_).get();
  }
  std::array<Ref, N>& valores() noexcept { return valores_; }

 private:
  std::array<Ref, N> valores_;
};

// Untyped core of `enlazar`; `salida` has one slot per name.
void enlazar_en(const char* funcion, std::span<const char* const> nombres, std::size_t requeridos,
                PyObject* args, PyObject* kwargs, std::span<Ref> salida);

// Two parameter lists as one, in order.
template <std::size_t N, std::size_t M>
constexpr std::array<const char*, N + M> unir(const std::array<const char*, N>& a,
                                              const std::array<const char*, M>& b) {
  std::array<const char*, N + M> r{};
  for (std::size_t i = 0; i < N; ++i) r[i] = a[i];
  for (std::size_t i = 0; i < M; ++i) r[N + i] = b[i];
  return r;
}

template <std::size_t N>
Argumentos<N> enlazar(const char* funcion, const std::array<const char*, N>& nombres,
                      std::size_t requeridos, PyObject* args, PyObject* kwargs) {
  Argumentos<N> a;
  enlazar_en(funcion, nombres, requeridos, args, kwargs, a.valores());
  return a;
}

}  // namespace tipomorfo::enlace
