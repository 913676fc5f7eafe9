// The ten drawing parameters that dibujar and animar share, from `ancho` to
// `color` in this order: ancho, aspecto, repetir, espacios, umbral, invertir,
// huecos, suavizar, desfase, color. They are converted in that order (the
// first refusal is the one raised), then the width and whitespace words are
// read, so a bad `espacios` is reported before the picture is decoded.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>

#include "core/comun/opciones.hpp"
#include "lib/enlace/argumentos.hpp"

namespace tipomorfo::py {

inline constexpr std::size_t PARAMETROS_DE_DIBUJO = 10;

// Borrowed arguments, NULL where not given (the default applies).
Opciones convertir_opciones_dibujo(const std::array<PyObject*, PARAMETROS_DE_DIBUJO>& valores);

// The same, taking the arguments from position `desde` (where `ancho` is).
template <std::size_t N>
Opciones convertir_opciones_dibujo(const enlace::Argumentos<N>& a, std::size_t desde) {
  std::array<PyObject*, PARAMETROS_DE_DIBUJO> valores;
  for (std::size_t k = 0; k < PARAMETROS_DE_DIBUJO; ++k) valores[k] = a[desde + k];
  return convertir_opciones_dibujo(valores);
}

}  // namespace tipomorfo::py
