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
#include "core/figura/rejilla.hpp"
#include "core/dibujo/relleno.hpp"
#include "core/figura/silueta.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

inline constexpr std::uint64_t FOTOGRAMAS_MAXIMOS = 240;
inline constexpr std::uint64_t FOTOGRAMAS_LATIDO = 24;

// Largest number of cells (frames × cells per frame) one animation may hold.
// Every cell costs a grid byte, a colour and its letter in the frame text, so
// an animation gets the budget of the largest single drawing; a request
// beyond it is refused before any frame is built. A frame counts as at least
// 64 cells, for what it costs beyond its cells.
inline constexpr std::uint64_t CELDAS_ANIMACION_MAXIMAS = CELDAS_MAXIMAS;

// Largest text, in bytes, the frames together may come to, by an upper bound
// taken before they are written. Letters are grapheme clusters of any length,
// so a few cells of a hostile letter could otherwise fill the memory.
inline constexpr std::uint64_t BYTES_ANIMACION_MAXIMOS = BYTES_TEXTO_MAXIMOS;

struct OpcionesAnimacion {
  std::optional<std::uint64_t> fotogramas;
  std::uint64_t paso = 1;
  float latido = 0.0f;
};

// The frames, in playing order. Checks latido, then fotogramas, before the
// picture is looked at; then silhouette, letters and column count fail as in
// a drawing; OpcionInvalida "demasiados fotogramas: …" when the frames would
// pass CELDAS_ANIMACION_MAXIMAS, "texto demasiado grande: …" when their
// text could pass BYTES_ANIMACION_MAXIMOS; SinSilueta when no frame has a
// figure cell.
Resultado<std::vector<std::string>> animar_texto(ImagenDecodificada imagen, std::string_view texto,
                                                 const Opciones& opciones,
                                                 const OpcionesAnimacion& animacion);

// Frames that close the loop without a seam: n / gcd(n, paso) capped at
// FOTOGRAMAS_MAXIMOS; for a still text FOTOGRAMAS_LATIDO with a heartbeat,
// else 1. n counts the letter list with its separator.
std::uint64_t fotogramas_automaticos(std::uint64_t n, std::uint64_t paso, float latido);

// Zoom factor of frame j of n: two beats (full at 10 % of the loop, weaker
// at 32 %) resting at 1 − latido; exactly 1.0 for every frame when latido is 0.
float escala_latido(std::uint64_t j, std::uint64_t n, float latido);

// Nearest-pixel zoom about the centre, same size; pixels whose source falls
// outside are background (colour 0, 0, 0). Colours are zoomed only when the
// silhouette has them; the summed-area table is rebuilt.
Silueta escalar_silueta(const Silueta& silueta, float factor);

}  // namespace tipomorfo
