// Resultado<T>: the value of an operation or the ErrorDibujo that stopped it.
// The core never throws for expected failures; every fallible operation
// returns one of these and the front-ends decide how to show the error.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "core/comun/error.hpp"

namespace tipomorfo {

// Result of an operation that produces nothing but may fail.
using Vacio = std::monostate;

template <class T>
class [[nodiscard]] Resultado {
 public:
  Resultado(T valor) : v_(std::in_place_index<0>, std::move(valor)) {}
  Resultado(ErrorDibujo error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& valor() & { assert(ok()); return std::get<0>(v_); }
  const T& valor() const& { assert(ok()); return std::get<0>(v_); }
  T&& valor() && { assert(ok()); return std::get<0>(std::move(v_)); }

  const ErrorDibujo& error() const& { assert(!ok()); return std::get<1>(v_); }
  ErrorDibujo&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

  T* operator->() { return &valor(); }
  const T* operator->() const { return &valor(); }
  T& operator*() & { return valor(); }
  const T& operator*() const& { return valor(); }

 private:
  std::variant<T, ErrorDibujo> v_;
};

}  // namespace tipomorfo

// Propagates the error of a Resultado expression out of the enclosing
// function, which must itself return a Resultado (of any type).
#define TM_PROBAR(expr)                                  \
  do {                                                   \
    auto&& tm_r_ = (expr);                               \
    if (!tm_r_.ok()) return std::move(tm_r_).error();    \
  } while (0)
