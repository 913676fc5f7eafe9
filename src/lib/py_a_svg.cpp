// a_svg(fotogramas, intervalo=0.08, colores=..., fondo=None, tamano=14.0, aspecto=2.0)
#include <Python.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "animacion/salida/colores.hpp"
#include "animacion/salida/svg.hpp"
#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"
#include "lib/enlace/guardia.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC_A_SVG =
    "a_svg(fotogramas, intervalo=0.08, colores=..., fondo=None, tamano=14.0, aspecto=2.0)\n--\n\n"
    "SVG (animado si hay varios fotogramas) listo para un README o una web.";

enlace::Ref a_svg(PyObject* args, PyObject* kwargs) {
  static constexpr std::array<const char*, 6> PARAMETROS{"fotogramas", "intervalo", "colores",
                                                         "fondo",      "tamano",    "aspecto"};
  const auto a = enlace::enlazar("a_svg", PARAMETROS, 1, args, kwargs);

  // Conversions in signature order: the first refusal wins.
  const std::vector<std::string> fotogramas = enlace::fotogramas(a[0], "fotogramas");
  OpcionesSvg opciones;
  if (a[1]) opciones.intervalo = enlace::real32(a[1], "intervalo");
  const std::optional<std::vector<std::string>> textos_colores =
      a[2] ? std::optional(enlace::lista_textos(a[2], "colores")) : std::nullopt;
  const std::optional<std::string> texto_fondo = a[3] ? enlace::texto_opcional(a[3], "fondo") : std::nullopt;
  if (a[4]) opciones.tamano = enlace::real32(a[4], "tamano");
  if (a[5]) opciones.aspecto = enlace::real32(a[5], "aspecto");

  // The colours are read before the background, so their failure is the
  // one reported when both are wrong.
  opciones.colores = textos_colores ? enlace::exigir(leer_colores(*textos_colores)) : colores_por_defecto();
  if (texto_fondo) opciones.fondo = enlace::exigir(leer_color(*texto_fondo));

  return enlace::a_str(enlace::exigir(escribir_svg(fotogramas, opciones)));
}

}  // namespace

// Registered by the module initialisation (modulo.cpp).
PyMethodDef DEF_A_SVG = enlace::definir<a_svg>("a_svg", DOC_A_SVG);

}  // namespace tipomorfo::py
