// Animation frames: the text advances `paso` letters per frame through the
// figure, which can pulse like a heartbeat once per loop. All frames share
// one crop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"
#include "core/figura/silueta.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

inline constexpr std::uint64_t FOTOGRAMAS_MAXIMOS = 240;
inline constexpr std::uint64_t FOTOGRAMAS_LATIDO = 24;

struct OpcionesAnimacion {
  std::optional<std::uint64_t> fotogramas;
  std::uint64_t paso = 1;
  float latido = 0.0f;
};

Resultado<std::vector<std::string>> animar_texto(ImagenDecodificada imagen, std::string_view texto,
                                                 const Opciones& opciones,
                                                 const OpcionesAnimacion& animacion);

std::uint64_t fotogramas_automaticos(std::uint64_t n, std::uint64_t paso, float latido);
float escala_latido(std::uint64_t j, std::uint64_t n, float latido);
Silueta escalar_silueta(const Silueta& silueta, float factor);

}  // namespace tipomorfo
