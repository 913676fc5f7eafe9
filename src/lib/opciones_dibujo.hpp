// The ten drawing parameters that dibujar and animar share, from `ancho` to
// `color` in this order: ancho, aspecto, repetir, espacios, umbral, invertir,
// huecos, suavizar, desfase, color (analizar takes some of them). They are
// converted in that order (the first refusal is the one raised), then the
// width and whitespace words are read, so a bad `espacios` is reported
// before the picture is decoded.
//
// Where each one sits in a function's parameter list is found at compile
// time from the list itself:
//
//   constexpr auto PARAMETROS = enlace::unir(std::array{"imagen", "texto"}, PARAMETROS_DE_DIBUJO);
//   const auto a = enlace::enlazar("dibujar", PARAMETROS, 2, args, kwargs);
//   const Opciones o = convertir_opciones_dibujo<PARAMETROS>(a);
//
// A parameter the list lacks keeps its default.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>

#include "core/comun/opciones.hpp"
#include "lib/enlace/argumentos.hpp"

namespace tipomorfo::py {

inline constexpr std::array<const char*, 10> PARAMETROS_DE_DIBUJO{
    "ancho", "aspecto", "repetir", "espacios", "umbral", "invertir", "huecos", "suavizar", "desfase", "color"};
inline constexpr std::size_t PARAMETROS_DE_DIBUJO_N = PARAMETROS_DE_DIBUJO.size();

// Borrowed arguments, NULL where not given (the default applies).
Opciones convertir_opciones_dibujo(const std::array<PyObject*, PARAMETROS_DE_DIBUJO_N>& valores);

namespace detalle {

inline constexpr std::size_t AUSENTE = std::numeric_limits<std::size_t>::max();

// For each drawing parameter, its index in `nombres`, or AUSENTE.
template <std::size_t N>
constexpr std::array<std::size_t, PARAMETROS_DE_DIBUJO_N> posiciones(const std::array<const char*, N>& nombres) {
  std::array<std::size_t, PARAMETROS_DE_DIBUJO_N> p{};
  for (std::size_t k = 0; k < PARAMETROS_DE_DIBUJO_N; ++k) {
    p[k] = AUSENTE;
    for (std::size_t i = 0; i < N; ++i)
      if (std::string_view(nombres[i]) == PARAMETROS_DE_DIBUJO[k]) p[k] = i;
  }
  return p;
}

// The present ones come in the shared order, so converting in that order
// is converting in signature order.
template <std::size_t K>
constexpr bool en_orden(const std::array<std::size_t, K>& p) {
  std::size_t anterior = 0;
  bool primero = true;
  for (std::size_t x : p) {
    if (x == AUSENTE) continue;
    if (!primero && x <= anterior) return false;
    anterior = x;
    primero = false;
  }
  return true;
}

}  // namespace detalle

template <const auto& NOMBRES, std::size_t N>
Opciones convertir_opciones_dibujo(const enlace::Argumentos<N>& a) {
  static_assert(NOMBRES.size() == N, "the arguments were bound with another list");
  static constexpr auto P = detalle::posiciones(NOMBRES);
  static_assert(P[0] != detalle::AUSENTE, "a drawing function takes `ancho`");
  static_assert(detalle::en_orden(P), "the drawing parameters keep their shared order");
  return [&]<std::size_t... K>(std::index_sequence<K...>) {
    return convertir_opciones_dibujo(std::array<PyObject*, PARAMETROS_DE_DIBUJO_N>{
        (P[K] == detalle::AUSENTE ? nullptr : a.template en<(P[K] == detalle::AUSENTE ? 0 : P[K])>())...});
  }(std::make_index_sequence<PARAMETROS_DE_DIBUJO_N>{});
}

}  // namespace tipomorfo::py
