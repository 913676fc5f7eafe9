/*
 * Finds the known name nearest to a mistyped one with a weighted edit distance, worked out one
 * table row at a time. The search passes each comparison the largest distance still worth having,
 * and the comparison gives up once it is sure to exceed it. Every better match lowers that limit,
 * so later candidates are cut off sooner.
 */
#include "lib/enlace/sugerencia.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace tipomorfo::enlace {
namespace {

constexpr std::size_t CANDIDATOS_MAXIMOS = 750;
constexpr std::size_t LARGO_MAXIMO = 40;
constexpr std::size_t COSTE_CAMBIO = 2;
constexpr std::size_t COSTE_MAYUSCULA = 1;

char minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t coste_sustitucion(char a, char b) {
  // Letters that differ only in case share their five low bits.
  if ((a & 31) != (b & 31)) return COSTE_CAMBIO;
  if (a == b) return 0;
  // Equal low bits don't prove a case pair: 'A' and 'a' cost 1, but '[' and '{' cost 2.
  return minuscula(a) == minuscula(b) ? COSTE_MAYUSCULA : COSTE_CAMBIO;
}

// Weighted edit distance of a and b, or any value above `tope` once it is
// known to exceed it.
std::size_t distancia(std::string_view a, std::string_view b, std::size_t tope) {
  while (!a.empty() && !b.empty() && a.front() == b.front()) {
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  while (!a.empty() && !b.empty() && a.back() == b.back()) {
    a.remove_suffix(1);
    b.remove_suffix(1);
  }
  if (a.empty() || b.empty()) return (a.size() + b.size()) * COSTE_CAMBIO;
  if (a.size() > LARGO_MAXIMO || b.size() > LARGO_MAXIMO) return tope + 1;
  if (b.size() < a.size()) std::swap(a, b);
  // Each surplus byte needs its own insertion, so lengths 1 and 4 already cost at least 6.
  if ((b.size() - a.size()) * COSTE_CAMBIO > tope) return tope + 1;

  // One row of the table: fila[i] = distance(b[:j], a[:i + 1]).
  std::array<std::size_t, LARGO_MAXIMO> fila{};
  for (std::size_t i = 0; i < a.size(); ++i) fila[i] = (i + 1) * COSTE_CAMBIO;
  std::size_t resultado = 0;
  for (std::size_t j = 0; j < b.size(); ++j) {
    std::size_t diagonal = j * COSTE_CAMBIO;
    // This start can't undercut the first cell, since substituting from the same diagonal costs at
    // most COSTE_CAMBIO.
    resultado = diagonal;
    std::size_t minimo = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::size_t sustituir = diagonal + coste_sustitucion(b[j], a[i]);
      diagonal = fila[i];
      resultado = std::min(std::min(resultado, diagonal) + COSTE_CAMBIO, sustituir);
      fila[i] = resultado;
      minimo = std::min(minimo, resultado);
    }
    // Later rows build on this one by adding costs, so none can drop below its minimum.
    if (minimo > tope) return tope + 1;
  }
  return resultado;
}

}  // namespace

std::optional<std::string> sugerir_nombre(std::string_view nombre,
                                          std::span<const char* const> candidatos) {
  if (candidatos.size() >= CANDIDATOS_MAXIMOS) return std::nullopt;
  std::optional<std::string> mejor;
  std::size_t mejor_distancia = std::numeric_limits<std::size_t>::max();
  for (const char* c : candidatos) {
    const std::string_view candidato(c);
    if (candidato == nombre) continue;
    // For "colour" and "color" the limit is 14 * 2 / 6 = 4 and the distance 2; later candidates
    // must then reach 1. Equal names are skipped above, so mejor_distancia stays above 0 and the
    // subtraction can't wrap.
    const std::size_t tope =
        std::min((nombre.size() + candidato.size() + 3) * COSTE_CAMBIO / 6, mejor_distancia - 1);
    const std::size_t d = distancia(nombre, candidato, tope);
    if (d > tope) continue;
    if (!mejor || d < mejor_distancia) {
      mejor = std::string(candidato);
      mejor_distancia = d;
    }
  }
  return mejor;
}

}  // namespace tipomorfo::enlace
