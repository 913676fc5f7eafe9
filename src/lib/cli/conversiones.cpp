/*
 * Turns option texts into numbers, giving nullopt for what it refuses. The real readers share one
 * template that checks the syntax with es_numero_real and only then calls the system reader for
 * the wanted type; the threshold reader adds an upper limit to the unsigned integer reader.
 */
#include "lib/cli/conversiones.hpp"

#include <string>

#include "core/comun/opciones.hpp"
#include "core/comun/texto.hpp"
#include "sistema/numeros.hpp"

namespace tipomorfo::cli {

namespace {

bool es_digito(char c) noexcept { return c >= '0' && c <= '9'; }

// The syntax is checked by es_numero_real first, so the reader only ever
// sees texts it reads completely (no hexadecimal forms, no "nan(...)"),
// by the "C" rules whatever the process's locale.
template <class T>
std::optional<T> leer_real(std::string_view texto) {
  if (!es_numero_real(texto)) return std::nullopt;
  const std::string copia(texto);
  if constexpr (sizeof(T) == sizeof(float)) {
    return sistema::leer_float(copia);
  } else {
    return sistema::leer_double(copia);
  }
}

}  // namespace

std::optional<std::uint8_t> leer_umbral(std::string_view texto) {
  const auto n = leer_entero_sin_signo(texto);
  // The limit is tested before the cast, which would turn 256 into 0.
  if (!n || *n > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*n);
}

bool es_numero_real(std::string_view texto) noexcept {
  // Drops one sign only: +-5 leaves -5, which does not start with a digit or point and is refused.
  if (!texto.empty() && (texto.front() == '+' || texto.front() == '-')) texto.remove_prefix(1);
  if (igual_sin_mayusculas(texto, "inf") || igual_sin_mayusculas(texto, "infinity") ||
      igual_sin_mayusculas(texto, "nan")) {
    return true;
  }
  std::size_t i = 0;
  std::size_t digitos = 0;
  bool punto = false;
  for (; i < texto.size(); ++i) {
    if (es_digito(texto[i])) {
      ++digitos;
    } else if (texto[i] == '.' && !punto) {
      punto = true;
    } else {
      break;
    }
  }
  // Refuses a lone point, while 5. and .5 pass; 1.2.3 stops at its second point and fails below,
  // where only an exponent may follow.
  if (digitos == 0) return false;
  if (i == texto.size()) return true;
  if (texto[i] != 'e' && texto[i] != 'E') return false;
  ++i;
  if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) ++i;
  if (i == texto.size()) return false;
  for (; i < texto.size(); ++i) {
    if (!es_digito(texto[i])) return false;
  }
  return true;
}

std::optional<float> leer_real32(std::string_view texto) { return leer_real<float>(texto); }

std::optional<double> leer_real64(std::string_view texto) { return leer_real<double>(texto); }

}  // namespace tipomorfo::cli
