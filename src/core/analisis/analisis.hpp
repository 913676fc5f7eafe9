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
  // letras − texto_letras; only meaningful with a text.
  std::int64_t sobran() const noexcept;
};

Resultado<Analisis> analizar_silueta(ImagenDecodificada imagen,
                                     std::optional<std::string_view> texto,
                                     const Opciones& opciones);

Resultado<AnalisisAncho> analizar_en(const Silueta& silueta, std::uint64_t columnas);

}  // namespace tipomorfo
