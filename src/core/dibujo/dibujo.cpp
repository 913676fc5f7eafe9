#include "core/dibujo/dibujo.hpp"

#include <utility>
#include <vector>

#include "core/dibujo/letras.hpp"
#include "core/dibujo/relleno.hpp"
#include "core/figura/colores_celdas.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {

namespace {

// The search shared by both twins: `cabe(columnas)` tells whether the grid at
// that many columns holds `letras` letters, `tope()` gives the capacity at
// ANCHO_MAXIMO columns.
template <class Cabe, class Tope>
Resultado<std::uint64_t> biseccion(const Silueta& silueta, std::uint64_t letras, Cabe&& cabe, Tope&& tope) {
  if (letras == 0) return ErrorDibujo::texto_vacio();
  // Every probe builds a whole grid; with very flat cells (a tiny aspect or
  // a very tall picture) the widest one would have billions of rows. Widths
  // below the widest give smaller grids, so checking the widest bounds them all.
  TM_PROBAR(comprobar_columnas(silueta, ANCHO_MAXIMO));
  if (!cabe(ANCHO_MAXIMO)) {
    const std::uint64_t maximo = tope();
    if (maximo == 0) return ErrorDibujo::sin_silueta();
    return ErrorDibujo::no_cabe(letras, maximo);
  }
  // Capacity is taken to grow with the width; where it does not, the
  // bisection's answer still stands, so every caller agrees on one width.
  std::uint64_t lo = 1;
  std::uint64_t hi = ANCHO_MAXIMO;
  while (lo < hi) {
    const std::uint64_t mid = (lo + hi) / 2;
    if (cabe(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

Resultado<std::uint64_t> ancho_automatico(const Silueta& silueta, std::uint64_t letras) {
  if (letras == 0) return ErrorDibujo::texto_vacio();
  const SondaCapacidad sonda(silueta);
  return biseccion(
      silueta, letras, [&](std::uint64_t c) { return sonda.hasta(c, letras) >= letras; },
      [&] { return sonda.hasta(ANCHO_MAXIMO, letras); });
}

Resultado<std::uint64_t> ancho_automatico_simple(const Silueta& silueta, std::uint64_t letras) {
  return biseccion(
      silueta, letras, [&](std::uint64_t c) { return capacidad(silueta, c) >= letras; },
      [&] { return capacidad(silueta, ANCHO_MAXIMO); });
}

Resultado<std::string> dibujar_texto(ImagenDecodificada imagen, std::string_view texto,
                                     const Opciones& opciones) {
  // Nothing here reads the mask pixel by pixel except the cell colours,
  // which recover its rows from the table.
  auto silueta = extraer_silueta(std::move(imagen), opciones);
  if (!silueta) return std::move(silueta).error();

  auto letras = preparar_letras(texto, opciones.espacios, opciones.repetir);
  if (!letras) return std::move(letras).error();

  std::uint64_t columnas = opciones.ancho.columnas();
  if (opciones.ancho.es_auto()) {
    auto automatico = ancho_automatico(*silueta, letras->propias());
    if (!automatico) return std::move(automatico).error();
    columnas = *automatico;
  }
  // A huge fixed width is refused here, before any grid is allocated.
  TM_PROBAR(comprobar_columnas(*silueta, columnas));

  std::vector<Rejilla> rejillas;
  rejillas.push_back(rejilla_en(*silueta, columnas));
  if (cota_bytes_texto(rejillas, *letras, opciones.color) > BYTES_TEXTO_MAXIMOS)
    return ErrorDibujo::opcion_invalida("texto demasiado grande: el dibujo pasaría de " +
                                        std::to_string(BYTES_TEXTO_MAXIMOS) + " bytes");

  // Only the letters the grid takes are segmented and kept.
  preparar_para(*letras, rejillas, {opciones.desfase});

  std::vector<ColoresRejilla> colores;
  // Only cells that receive a visible letter show their colour.
  if (opciones.color) {
    const Rejilla visibles = celdas_con_letra_visible(rejillas.front(), *letras, opciones.desfase);
    colores.push_back(colores_de_celdas(*silueta, columnas, &visibles));
  }

  auto textos = rellenar(rejillas, colores, *letras, {opciones.desfase});
  if (!textos) return std::move(textos).error();
  return std::move(textos->front());
}

}  // namespace tipomorfo
