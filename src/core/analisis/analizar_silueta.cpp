// The whole analysis: one silhouette, then every grid (the width search's
// probes, the reference widths and the analysed width) from its
// summed-area table. Steps run in a fixed order; the first failure wins.
#include "core/analisis/analisis.hpp"
#include "core/dibujo/dibujo.hpp"
#include "core/dibujo/letras.hpp"

namespace tipomorfo {

Resultado<Analisis> analizar_silueta(ImagenDecodificada imagen,
                                     std::optional<std::string_view> texto,
                                     const Opciones& opciones) {
  // Colour plays no part in an analysis; leaving it off spares a per-pixel
  // copy of the picture's colours.
  Opciones sin_color = opciones;
  sin_color.color = false;
  auto silueta_r = extraer_silueta(std::move(imagen), sin_color);
  TM_PROBAR(silueta_r);
  const Silueta& silueta = silueta_r.valor();

  Analisis analisis;
  std::uint64_t columnas = opciones.ancho.columnas();
  if (!texto) {
    if (opciones.ancho.es_auto()) {
      return ErrorDibujo::opcion_invalida("ancho=\"auto\" necesita un texto");
    }
  } else {
    // The text's own letters, counted as the drawing would lay them out:
    // no trimming and no emptiness test, so a blank text counts 0 and the
    // width search reports it.
    const std::uint64_t letras = contar_letras(*texto, opciones.espacios);
    analisis.texto_letras = letras;
    Resultado<std::uint64_t> recomendado = ancho_automatico(silueta, letras);
    if (opciones.ancho.es_auto()) {
      TM_PROBAR(recomendado);
      columnas = recomendado.valor();
    }
    // With a fixed width a failed search is information, not a failure.
    analisis.ancho_recomendado = std::move(recomendado);
  }

  for (const std::uint64_t w : OTROS_ANCHOS) {
    auto en_w = analizar_en(silueta, w);
    if (en_w.ok()) {
      analisis.letras_por_ancho.push_back({w, en_w->filas, en_w->letras});
    } else if (en_w.error().tipo() != TipoError::SinSilueta) {
      // A grid too large to build even at a reference width (an extreme
      // aspect on a very narrow picture) cannot be skipped silently.
      return std::move(en_w).error();
    }
  }

  auto propio = analizar_en(silueta, columnas);
  TM_PROBAR(propio);
  static_cast<AnalisisAncho&>(analisis) = std::move(propio).valor();
  return analisis;
}

}  // namespace tipomorfo
