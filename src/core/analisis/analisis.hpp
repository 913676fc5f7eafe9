// Silhouette analysis: capacity, rows, runs and template at one width, the
// capacity at seven reference widths, and how a text fits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"
#include "core/figura/rejilla.hpp"
#include "core/figura/silueta.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

inline constexpr std::array<std::uint64_t, 7> OTROS_ANCHOS{30, 40, 50, 60, 80, 100, 120};
inline constexpr std::uint64_t LETRAS_POR_PALABRA = 6;

// The per-width fields.
struct AnalisisAncho {
  std::uint64_t ancho = 0;
  std::uint64_t filas = 0;
  std::uint64_t letras = 0;
  std::vector<std::uint64_t> letras_por_fila;
  std::uint64_t tramos = 0;
  std::uint64_t tramo_min = 0;
  std::uint64_t tramo_max = 0;
  std::string plantilla;
};

struct AnchoReferencia {
  std::uint64_t ancho = 0;
  std::uint64_t filas = 0;
  std::uint64_t letras = 0;
};

struct Analisis : AnalisisAncho {
  std::vector<AnchoReferencia> letras_por_ancho;
  std::optional<std::uint64_t> texto_letras;               // only with a text
  std::optional<Resultado<std::uint64_t>> ancho_recomendado;  // only with a text

  std::uint64_t palabras_aprox() const noexcept { return letras / LETRAS_POR_PALABRA; }
  // letras − texto_letras as a signed count: positive = letters left over
  // at `ancho`, negative = missing. Only meaningful with a text.
  std::int64_t sobran() const noexcept {
    const std::uint64_t texto = texto_letras.value_or(0);
    return static_cast<std::int64_t>(letras - texto);  // two's complement wrap = signed difference
  }
};

Resultado<Analisis> analizar_silueta(ImagenDecodificada imagen,
                                     std::optional<std::string_view> texto,
                                     const Opciones& opciones);

// The eight per-width fields at `columnas` (≥ 1) columns. SinSilueta when the
// grid has no figure cell; OpcionInvalida (from comprobar_columnas) when the
// grid would be too large to build.
Resultado<AnalisisAncho> analizar_en(const Silueta& silueta, std::uint64_t columnas);

// The per-width fields of an already built grid: rows cut to the figure,
// per-row counts, runs and the template. SinSilueta without figure cells.
Resultado<AnalisisAncho> describir_rejilla(const Rejilla& rejilla);

}  // namespace tipomorfo
