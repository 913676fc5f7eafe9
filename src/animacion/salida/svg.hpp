// The SVG document: one line of SVG with inline CSS, an optional gradient
// and background, one group per frame and a step-end keyframe animation when
// there are several frames. Always well-formed XML.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/comun/resultado.hpp"
#include "core/comun/rgb.hpp"

namespace tipomorfo {

struct OpcionesSvg {
  float intervalo = 0.08f;
  std::vector<Rgb> colores;  // the front-ends put the default pair here
  std::optional<Rgb> fondo;
  float tamano = 14.0f;
  float aspecto = 2.0f;
};

Resultado<std::string> escribir_svg(const std::vector<std::string>& fotogramas,
                                    const OpcionesSvg& opciones);

}  // namespace tipomorfo
