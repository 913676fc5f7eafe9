// The per-width part of the analysis: everything is read off one grid in a
// single pass over the rows that lie between the figure's first and last row.
#include <algorithm>
#include <limits>

#include "core/analisis/analisis.hpp"

namespace tipomorfo {

namespace {

// First and one-past-last figure column of a row; {n, n} for an empty row.
struct Extension {
  std::uint64_t primera;
  std::uint64_t fin;
  bool vacia() const noexcept { return primera >= fin; }
};

Extension extension_de(std::span<const std::uint8_t> fila) {
  const std::uint64_t n = fila.size();
  std::uint64_t primera = 0;
  while (primera < n && fila[primera] == 0) ++primera;
  if (primera == n) return {n, n};
  std::uint64_t fin = n;
  while (fila[fin - 1] == 0) --fin;
  return {primera, fin};
}

}  // namespace

Resultado<AnalisisAncho> describir_rejilla(const Rejilla& rejilla) {
  const std::uint64_t num_filas = rejilla.num_filas;

  std::vector<Extension> extensiones;
  extensiones.reserve(num_filas);
  std::uint64_t arriba = num_filas;
  std::uint64_t abajo = 0;
  std::uint64_t izquierda = std::numeric_limits<std::uint64_t>::max();
  for (std::uint64_t r = 0; r < num_filas; ++r) {
    const Extension e = extension_de(rejilla.fila(r));
    extensiones.push_back(e);
    if (e.vacia()) continue;
    if (arriba == num_filas) arriba = r;
    abajo = r;
    izquierda = std::min(izquierda, e.primera);
  }
  if (arriba == num_filas) return ErrorDibujo::sin_silueta();

  AnalisisAncho a;
  a.ancho = rejilla.columnas;
  a.filas = abajo - arriba + 1;
  a.letras_por_fila.reserve(a.filas);
  std::uint64_t tramo_min = std::numeric_limits<std::uint64_t>::max();

  for (std::uint64_t r = arriba; r <= abajo; ++r) {
    const auto fila = rejilla.fila(r);
    const Extension e = extensiones[r];
    if (r != arriba) a.plantilla.push_back('\n');

    std::uint64_t en_fila = 0;
    std::uint64_t tramo = 0;  // length of the run being walked
    for (std::uint64_t c = e.primera; c < e.fin; ++c) {
      if (fila[c] != 0) {
        ++en_fila;
        ++tramo;
        continue;
      }
      if (tramo > 0) {
        ++a.tramos;
        tramo_min = std::min(tramo_min, tramo);
        a.tramo_max = std::max(a.tramo_max, tramo);
        tramo = 0;
      }
    }
    if (tramo > 0) {  // a run always ends at the row's last figure cell
      ++a.tramos;
      tramo_min = std::min(tramo_min, tramo);
      a.tramo_max = std::max(a.tramo_max, tramo);
    }
    a.letras_por_fila.push_back(en_fila);
    a.letras += en_fila;

    // The line runs from the figure's leftmost column to this row's last
    // figure cell, so it never ends in a space; an empty row stays empty.
    if (!e.vacia()) {
      for (std::uint64_t c = izquierda; c < e.fin; ++c) a.plantilla.push_back(fila[c] != 0 ? '#' : ' ');
    }
  }
  a.tramo_min = a.tramos > 0 ? tramo_min : 0;
  return a;
}

Resultado<AnalisisAncho> analizar_en(const Silueta& silueta, std::uint64_t columnas) {
  // Refused before allocating: a huge column count must end in a clear
  // error rather than in an exhausted machine.
  TM_PROBAR(comprobar_columnas(silueta, columnas));
  return describir_rejilla(rejilla_en(silueta, columnas));
}

}  // namespace tipomorfo
