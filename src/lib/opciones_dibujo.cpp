/*
 * Turns the borrowed drawing arguments into an Opciones, filling in a default for each null slot,
 * in two passes: Python conversions first, then the reading of the width and whitespace values.
 */
#include "lib/opciones_dibujo.hpp"

#include <string>

#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"

namespace tipomorfo::py {

Opciones convertir_opciones_dibujo(const std::array<PyObject*, PARAMETROS_DE_DIBUJO_N>& v) {
  constexpr const auto& NOMBRE = PARAMETROS_DE_DIBUJO;
  const enlace::AnchoPy ancho = v[0] ? enlace::ancho(v[0], NOMBRE[0]) : enlace::AnchoPy{std::uint64_t{60}};
  Opciones o;
  o.aspecto = v[1] ? enlace::real32(v[1], NOMBRE[1]) : 2.0f;
  o.repetir = v[2] ? enlace::bandera(v[2], NOMBRE[2]) : true;
  // Kept as plain text for now, so a refused `color` is raised before an unknown whitespace word.
  const std::string espacios = v[3] ? enlace::texto(v[3], NOMBRE[3]) : std::string("normal");
  o.umbral = v[4] ? enlace::umbral(v[4], NOMBRE[4]) : std::nullopt;
  o.invertir = v[5] ? enlace::bandera(v[5], NOMBRE[5]) : false;
  o.huecos = v[6] ? enlace::bandera(v[6], NOMBRE[6]) : false;
  o.suavizar = v[7] ? enlace::cuenta(v[7], NOMBRE[7]) : 0;
  o.desfase = v[8] ? enlace::cuenta(v[8], NOMBRE[8]) : 0;
  o.color = v[9] ? enlace::bandera(v[9], NOMBRE[9]) : false;

  // Read before `espacios`, so the width's failure wins when both are bad.
  o.ancho = enlace::exigir(enlace::leer(ancho));
  o.espacios = enlace::exigir(leer_espacios(espacios));
  return o;
}

}  // namespace tipomorfo::py
