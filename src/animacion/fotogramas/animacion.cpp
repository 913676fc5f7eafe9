// animar_texto: the drawing pipeline run once for the silhouette, the
// letters and the width, then once per frame for the grid (zoomed by the
// heartbeat) and, with colour, the colour grid; all frames filled in one
// call so that they share one crop.
#include "animacion/fotogramas/animacion.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "animacion/fotogramas/colores_escalados.hpp"
#include "animacion/fotogramas/escala.hpp"
#include "core/dibujo/dibujo.hpp"
#include "core/dibujo/letras.hpp"
#include "core/dibujo/relleno.hpp"
#include "core/figura/colores_celdas.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {

namespace {

constexpr std::uint64_t CELDAS_MINIMAS_POR_FOTOGRAMA = 64;

Resultado<std::uint64_t> columnas_de(const Silueta& silueta, const Letras& letras,
                                     const Opciones& opciones) {
  if (opciones.ancho.es_auto()) return ancho_automatico(silueta, letras.propias());
  return opciones.ancho.columnas();
}

// Refuses an animation whose frames together would pass the cell budget,
// before a single grid is allocated.
Resultado<Vacio> comprobar_fotogramas(const Silueta& silueta, std::uint64_t columnas,
                                      std::uint64_t fotogramas) {
  const GeometriaCeldas g =
      geometria_celdas(silueta.ancho_px, silueta.alto_px, silueta.aspecto, columnas);
  // A frame also costs its own grid, text and list entry whatever its size,
  // so a tiny grid still counts as CELDAS_MINIMAS_POR_FOTOGRAMA cells.
  const std::uint64_t celdas =
      std::max(g.filas * columnas, CELDAS_MINIMAS_POR_FOTOGRAMA);  // bounded by comprobar_columnas
  if (fotogramas > CELDAS_ANIMACION_MAXIMAS / celdas)
    return ErrorDibujo::opcion_invalida("demasiados fotogramas: la animación pasaría de " +
                                        std::to_string(CELDAS_ANIMACION_MAXIMAS) + " celdas");
  return Vacio{};
}

}  // namespace

Resultado<std::vector<std::string>> animar_texto(ImagenDecodificada imagen, std::string_view texto,
                                                 const Opciones& opciones,
                                                 const OpcionesAnimacion& animacion) {
  // Written so that NaN fails as well.
  if (!(animacion.latido >= 0.0f && animacion.latido < 1.0f))
    return ErrorDibujo::opcion_invalida("latido debe estar entre 0 y 1");
  if (animacion.fotogramas && *animacion.fotogramas == 0)
    return ErrorDibujo::opcion_invalida("fotogramas debe ser > 0");

  // The mask is not kept beside its table: every pass reads its rows from
  // the table.
  auto silueta_r = extraer_silueta(std::move(imagen), opciones);
  TM_PROBAR(silueta_r);
  const Silueta silueta = std::move(silueta_r).valor();

  auto letras_r = preparar_letras(texto, opciones.espacios, opciones.repetir);
  TM_PROBAR(letras_r);
  Letras letras = std::move(letras_r).valor();

  // The width is chosen on the unzoomed figure and kept for every frame.
  auto columnas_r = columnas_de(silueta, letras, opciones);
  TM_PROBAR(columnas_r);
  const std::uint64_t columnas = columnas_r.valor();
  TM_PROBAR(comprobar_columnas(silueta, columnas));

  const std::uint64_t n = animacion.fotogramas.value_or(
      fotogramas_automaticos(letras.cuantas(), animacion.paso, animacion.latido));
  TM_PROBAR(comprobar_fotogramas(silueta, columnas, n));

  std::vector<float> escalas(n);
  for (std::uint64_t j = 0; j < n; ++j) escalas[j] = escala_latido(j, n, animacion.latido);

  // Frames at the same scale have the same grid and the same colours: each
  // scale's are worked out once, for the first frame at it, and copied for
  // the others (the heartbeat repeats its scales; without it every frame is
  // at 1.0).
  std::vector<std::uint64_t> primera(n);
  {
    std::vector<std::uint64_t> distintas;  // first frame of every scale met so far
    for (std::uint64_t j = 0; j < n; ++j) {
      const auto previa = std::find_if(distintas.begin(), distintas.end(),
                                       [&](std::uint64_t k) { return escalas[k] == escalas[j]; });
      if (previa != distintas.end()) {
        primera[j] = *previa;
      } else {
        primera[j] = j;
        distintas.push_back(j);
      }
    }
  }

  // A factor of exactly 1.0 is the figure itself; any other is read through
  // the zoom maps without building the zoomed picture.
  std::vector<Rejilla> rejillas;
  rejillas.reserve(n);
  std::optional<RejillasEscaladas> escaladas;
  for (std::uint64_t j = 0; j < n; ++j) {
    if (primera[j] != j) {
      rejillas.push_back(rejillas[primera[j]]);
    } else if (escalas[j] == 1.0f) {
      rejillas.push_back(rejilla_en(silueta, columnas));
    } else {
      if (!escaladas) escaladas.emplace(silueta);
      rejillas.push_back(escaladas->en(escalas[j], columnas));
    }
  }

  if (cota_bytes_texto(rejillas, letras, opciones.color) > BYTES_ANIMACION_MAXIMOS)
    return ErrorDibujo::opcion_invalida("texto demasiado grande: la animación pasaría de " +
                                        std::to_string(BYTES_ANIMACION_MAXIMOS) + " bytes");

  // Only figure cells ever show a colour, so only they are averaged; a
  // zoomed frame's colours are read from the picture through the zoom maps.
  std::vector<ColoresRejilla> colores;
  if (opciones.color) {
    colores.reserve(n);
    for (std::uint64_t j = 0; j < n; ++j) {
      if (primera[j] != j)
        colores.push_back(colores[primera[j]]);
      else if (escalas[j] == 1.0f)
        colores.push_back(colores_de_celdas(silueta, columnas, &rejillas[j]));
      else
        colores.push_back(colores_escalados(*escaladas, escalas[j], columnas, &rejillas[j]));
    }
  }

  // Offsets wrap around in 64 bits, like the letter counter they start.
  std::vector<std::uint64_t> desfases(n);
  for (std::uint64_t j = 0; j < n; ++j) desfases[j] = opciones.desfase + j * animacion.paso;

  preparar_para(letras, rejillas, desfases);
  return rellenar(rejillas, colores, letras, desfases);
}

}  // namespace tipomorfo
