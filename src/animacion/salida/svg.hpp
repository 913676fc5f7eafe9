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

// Frame text the XML grammar forbids (C0 controls other than tab and CR,
// U+FFFE, U+FFFF, bytes of invalid UTF-8) is written as U+FFFD, one per
// code point or stray byte, so the letters keep their columns.
Resultado<std::string> escribir_svg(const std::vector<std::string>& fotogramas,
                                    const OpcionesSvg& opciones);

}  // namespace tipomorfo
