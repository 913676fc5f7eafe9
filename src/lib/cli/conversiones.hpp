// Conversions of command-line option values. None trims its text: an
// argument with spaces around a number is not a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tipomorfo::cli {

// The unsigned syntax of leer_entero_sin_signo with a value of at most 255.
std::optional<std::uint8_t> leer_umbral(std::string_view texto);

// Decimal floating point: an optional sign, then digits with at most one
// point (at least one digit in all) and an optional exponent ("e" or "E",
// optional sign, at least one digit), or inf, infinity or nan in any case.
// Rounded to the nearest value of the type; beyond its range, infinity.
bool es_numero_real(std::string_view texto) noexcept;
std::optional<float> leer_real32(std::string_view texto);
std::optional<double> leer_real64(std::string_view texto);

}  // namespace tipomorfo::cli
