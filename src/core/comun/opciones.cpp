/*
 * Turns option text into typed values, returning OpcionInvalida or an empty optional instead of
 * throwing. Keywords are compared first, and a width that is not "auto" goes through the shared
 * integer parser.
 */
#include "core/comun/opciones.hpp"

#include <string>

#include "core/comun/texto.hpp"

namespace tipomorfo {

std::optional<std::uint64_t> leer_entero_sin_signo(std::string_view texto) {
  if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
  // Refuses "" and a lone "+", which would otherwise read as 0.
  if (texto.empty()) return std::nullopt;
  std::uint64_t valor = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digito = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently: after
    // 1844674407370955161 a digit 5 still fits (UINT64_MAX), a 6 does not.
    if (valor > (UINT64_MAX - digito) / 10) return std::nullopt;
    valor = valor * 10 + digito;
  }
  return valor;
}

Resultado<Ancho> leer_ancho(std::string_view texto) {
  if (igual_sin_mayusculas(texto, "auto")) return Ancho::Auto();
  if (auto n = leer_entero_sin_signo(texto)) return Ancho::Fijo(*n);
  return ErrorDibujo::opcion_invalida("ancho debe ser un entero o \"auto\"");
}

Resultado<Espacios> leer_espacios(std::string_view texto) {
  if (igual_sin_mayusculas(texto, "normal")) return Espacios::Normal;
  if (igual_sin_mayusculas(texto, "sin")) return Espacios::Sin;
  if (igual_sin_mayusculas(texto, "todos")) return Espacios::Todos;
  return ErrorDibujo::opcion_invalida("espacios debe ser \"normal\", \"sin\" o \"todos\"");
}

}  // namespace tipomorfo
