// The drawing options shared by every request, the width choice and the
// whitespace mode, with the text parsers the front-ends use for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/comun/resultado.hpp"

namespace tipomorfo {

// Upper bound of the automatic width search, shared by drawing, analysis
// and animation.
inline constexpr std::uint64_t ANCHO_MAXIMO = 1000;

// Output columns: a fixed count, or the smallest count at which the whole
// text fits (Auto).
class Ancho {
 public:
  static constexpr Ancho Fijo(std::uint64_t columnas) { return Ancho(false, columnas); }
  static constexpr Ancho Auto() { return Ancho(true, 0); }

  constexpr bool es_auto() const noexcept { return auto_; }
  // The fixed count; 0 for Auto.
  constexpr std::uint64_t columnas() const noexcept { return columnas_; }

  constexpr bool operator==(const Ancho&) const = default;

 private:
  constexpr Ancho(bool automatico, std::uint64_t columnas) : auto_(automatico), columnas_(columnas) {}
  bool auto_;
  std::uint64_t columnas_;
};

enum class Espacios : std::uint8_t { Normal, Sin, Todos };

struct Opciones {
  Ancho ancho = Ancho::Fijo(60);
  float aspecto = 2.0f;
  bool repetir = true;
  Espacios espacios = Espacios::Normal;
  std::optional<std::uint8_t> umbral;
  bool invertir = false;
  bool huecos = false;
  std::uint64_t suavizar = 0;
  std::uint64_t desfase = 0;
  bool color = false;
};

// "auto" in any ASCII case, or an unsigned decimal (optional "+", leading
// zeros allowed, must fit in 64 bits). Nothing is trimmed.
Resultado<Ancho> leer_ancho(std::string_view texto);

// "normal", "sin" or "todos" in any ASCII case. Nothing is trimmed.
Resultado<Espacios> leer_espacios(std::string_view texto);

// Unsigned decimal with an optional leading "+", fitting in 64 bits; the
// syntax shared by the width and the command line's integer options.
std::optional<std::uint64_t> leer_entero_sin_signo(std::string_view texto);

}  // namespace tipomorfo
