// extraer_silueta: from the decoded picture to the figure mask. The picture
// is read pixel by pixel in its own layout, so no RGBA copy is ever made; the
// distances are written into the mask buffer itself and thresholded in
// place, so there is no distance image either. Without colour the mask is
// written over the samples themselves and the summed-area table over the
// mask: for a 12-megapixel RGB photo (36 MB of samples) the peak is the 36 MB
// of samples, the table their first 12 MB. With colour the samples are kept
// as the picture's colours, next to one 12 MB buffer that holds the mask and
// then the table.
// A palette picture keeps its indices and palette, one byte a pixel, and
// is never expanded. Such a picture, and a grey one, without a closing
// never has its mask stored: the table is written from the background runs
// of its rows, looked up from the values (mascara::sumas_por_tramos), and
// a stored mask whose holes are filled takes the same runs instead of the
// flood.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>
#include <stdexcept>
#include <utility>

#include "core/rapido/histograma.hpp"
#include "core/figura/pixeles.hpp"
#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"
#include "core/rapido/caminos.hpp"
#include "core/rapido/nucleos.hpp"

namespace tipomorfo {

namespace {

using pixeles::Rgba;

struct Borde {
  std::uint64_t r[256] = {};
  std::uint64_t g[256] = {};
  std::uint64_t b[256] = {};
  std::uint64_t cuenta = 0;

  void anadir(Rgba p) noexcept {
    ++r[p.r];
    ++g[p.g];
    ++b[p.b];
    ++cuenta;
  }
};

// Visits the border in the sampling order: (x, 0) and (x, H−1) for every x,
// then (0, y) and (W−1, y) for every y. Corners come twice, and so does the
// only row of a one-row picture.
template <class F>
void recorrer_borde(std::size_t ancho, std::size_t alto, F&& f) {
  for (std::size_t x = 0; x < ancho; ++x) {
    f(x);
    f(x + (alto - 1) * ancho);
  }
  for (std::size_t y = 0; y < alto; ++y) {
    f(y * ancho);
    f(y * ancho + ancho - 1);
  }
}

// Writes the summed-area table of the mask over the mask in `sumas`, row
// by row from the top. With `marcar`, every mask byte v of a row becomes
// (v != fondo) ^ invertir just before the row becomes table, so that the
// last per-pixel step of the mask shares the pass.
void construir_sumas_de(Silueta& silueta, bool marcar, std::uint8_t fondo = 0, bool invertir = false) {
  const std::size_t ancho = silueta.ancho_px;
  const std::size_t alto = silueta.alto_px;
  auto& sumas = silueta.sumas;
  if (sumas.size() != ancho * alto) {
    sumas.assign(ancho * alto, 0);
    return;
  }
  std::uint8_t* s = sumas.data();
  for (std::size_t y = 0; y < alto; ++y) {
    std::uint8_t* fila = s + y * ancho;
    const std::uint8_t* arriba = y == 0 ? nullptr : fila - ancho;
    if (marcar) {
      mascara::sumar_fila_marcada(fila, arriba, ancho, fondo, invertir);
    } else {
      mascara::sumar_fila(fila, arriba, ancho);
    }
  }
}

bool aspecto_valido(float aspecto) noexcept { return aspecto > 0.0f && std::isfinite(aspecto); }

// The mask of a picture of one of 256 values a pixel, as the table of its
// figure values, for a caller that takes the mask from the values itself
// (mascara::sumas_por_tramos) instead of having separar store it.
struct TablaFigura {
  std::uint8_t figura[256];
  bool hay = false;
};

// Builds the mask (1 = figure) before closing, hole fill and inversion. `m`
// may be the samples' own buffer: pixel i's byte is written at i, never
// past the bytes of pixels already read, so the mask can take the place of
// the samples. For palette indices and grey levels, with `tabla` given,
// the mask is left unstored (m untouched) and its table of figure values
// is written into *tabla instead.
template <class L>
void separar(L lector, const std::uint8_t* muestras, std::size_t ancho, std::size_t alto,
             std::optional<std::uint8_t> umbral, std::uint8_t* m, TablaFigura* tabla) {
  const std::size_t n = ancho * alto;
  auto pixel = [&](std::size_t i) { return lector.leer(muestras + i * L::paso); };
  // The mask of values through the table `figura`: stored, or handed on.
  auto por_tabla = [&](const std::uint8_t (&figura)[256]) {
    if (tabla != nullptr) {
      std::memcpy(tabla->figura, figura, 256);
      tabla->hay = true;
      return;
    }
    mascara::figura_por_valor(muestras, n, figura, m);
  };
  // Palette indices and grey levels: one of 256 values a pixel.
  constexpr bool por_valor = std::is_same_v<L, pixeles::Gris8> || std::is_same_v<L, pixeles::Indice8>;
  // 8-bit RGBA looks at its alpha block by block while its distances are
  // computed, so an opaque picture is read once instead of twice; on the
  // plain path its distance table is built once a first block is found
  // opaque, so a picture with transparency in its first block never
  // builds it. Blue-first samples go the same way, their distances taken
  // against the background in their own order (a sum of squares has no
  // order).
  constexpr bool rgba8 = std::is_same_v<L, pixeles::Rgba8> || std::is_same_v<L, pixeles::Bgra8>;
  constexpr bool rgb8 = std::is_same_v<L, pixeles::Rgb8>;
  constexpr bool azul_primero = std::is_same_v<L, pixeles::Bgra8>;

  bool transparente = false;
  if constexpr (L::alfa && !rgba8) {
    bool puede = true;
    if constexpr (std::is_same_v<L, pixeles::Indice8>) {
      // Only a palette entry below the bar can make a pixel transparent.
      puede = false;
      for (int v = 0; v < 256; ++v) puede = puede || lector.paleta[v][3] < 250;
    }
    for (std::size_t i = 0; puede && i < n && !transparente; ++i) transparente = pixel(i).a < 250;
  } else if constexpr (rgba8) {
    // Its first row is looked at first all the same: a picture with a
    // transparent corner, the rule for icons, then needs no border
    // statistics and no distances at all.
    for (std::size_t i = 0; i < ancho && !transparente; ++i) transparente = pixel(i).a < 250;
  }
  if (transparente) {
    if constexpr (std::is_same_v<L, pixeles::Indice8>) {
      std::uint8_t figura[256];
      for (int v = 0; v < 256; ++v) figura[v] = lector.paleta[v][3] >> 7;
      por_tabla(figura);
    } else {
      for (std::size_t i = 0; i < n; ++i) m[i] = pixel(i).a >> 7;
    }
    return;
  }

  Borde borde;
  recorrer_borde(ancho, alto, [&](std::size_t i) { borde.anadir(pixel(i)); });
  const std::uint64_t medio = borde.cuenta / 2;
  const Rgb fondo{mascara::elemento_ordenado(borde.r, medio), mascara::elemento_ordenado(borde.g, medio),
                  mascara::elemento_ordenado(borde.b, medio)};
  const Rgb fondo_muestras = azul_primero ? Rgb{fondo.b, fondo.g, fondo.r} : fondo;
  // With one of 256 values a pixel, each value's distance is computed once
  // by the formula, and the table of every sum of squares (195,076 entries,
  // more than the pixels of a small picture) is not built at all. 8-bit RGB
  // and RGBA have their distances computed straight from their samples on
  // the vector paths, and build the table only on the plain one, at their
  // first block.
  std::optional<mascara::TablaDistancias> distancia;
  std::uint8_t por_valor_tabla[256];
  if constexpr (por_valor) {
    for (int v = 0; v < 256; ++v) {
      const std::uint8_t byte = static_cast<std::uint8_t>(v);
      const Rgba c = lector.leer(&byte);
      por_valor_tabla[v] = mascara::distancia(Rgb{c.r, c.g, c.b}, fondo);
    }
  } else if constexpr (!rgba8 && !rgb8) {
    distancia.emplace(fondo);
  }
  // Distances of a block of pixels, read whole before any is stored so
  // that storing over the samples never overwrites a pixel still to be
  // read.
  constexpr std::size_t BLOQUE = 1024;
  // The distances of k sums of squares into d, from the table on the
  // plain path.
  auto distancias_por_tabla = [&](const std::uint32_t* sumas, std::size_t k, std::uint8_t* d) {
    if (!distancia) distancia.emplace(fondo);
    // Held in a local: a byte store could alias the table's pointer.
    const std::uint8_t* por_suma = distancia->por_suma();
    for (std::size_t j = 0; j < k; ++j) d[j] = por_suma[sumas[j]];
  };
  // 8-bit RGBA has its distances computed straight from the samples on
  // the vector paths as well, the smallest alpha of the pixels found in
  // the same pass and returned; the plain path takes their sums, and their
  // distances from the table once a block is found opaque.
  auto distancias_rgba = [&](std::size_t desde, std::size_t k, std::uint8_t* d) {
    std::uint8_t alfa;
    const std::uint8_t* p = muestras + desde * 4;
    if (mascara::distancias_rgba8_vectorial(rapido::elegido_con_avx512(), p, k, fondo_muestras, d, alfa)) return alfa;
    std::uint32_t sumas[BLOQUE];
    alfa = mascara::sumas_cuadrados_rgba8_simple(p, k, fondo_muestras, sumas);
    if (alfa >= 250) distancias_por_tabla(sumas, k, d);
    return alfa;
  };

  // 8-bit RGB has them computed straight from the samples on the vector
  // paths, each pixel's byte stored at its index once the pixel is read
  // (so over the samples as well), in pieces of two blocks: a piece's last
  // pixels are copied aside for the kernel's last step, a cost per piece,
  // and each piece's distances are counted while they are in cache (larger
  // pieces measured no faster: with colour they slowed the next decode).
  constexpr std::size_t PIEZA_RGB = 2 * BLOQUE;
  auto distancias_rgb = [&](std::size_t desde, std::size_t k, std::uint8_t* d) {
    if (mascara::distancias_rgb8_vectorial(rapido::elegido_con_avx512(), muestras + desde * 3, k, fondo, d)) return;
    for (std::size_t j = 0; j < k; j += BLOQUE) {
      const std::size_t b = std::min(BLOQUE, k - j);
      std::uint32_t sumas[BLOQUE];
      mascara::sumas_cuadrados_rgb8_simple(muestras + (desde + j) * 3, b, fondo, sumas);
      distancias_por_tabla(sumas, b, d + j);
    }
  };
  auto distancias = [&](std::size_t desde, std::size_t k, std::uint8_t* d) {
    for (std::size_t j = 0; j < k; ++j) {
      const Rgba p = pixel(desde + j);
      d[j] = (*distancia)(p.r, p.g, p.b);
    }
  };
  std::uint8_t bloque[BLOQUE];
  // The mask of a picture found to have transparency at the block from
  // pixel `desde` on: every pixel before it had an alpha of 250 or more.
  auto mascara_de_alfa = [&](std::size_t desde) {
    std::memset(m, 1, desde);
    for (std::size_t i = desde; i < n; ++i) m[i] = pixel(i).a >> 7;
  };

  if (umbral) {
    // A fixed threshold needs no statistics: one pass straight to the mask.
    const std::uint8_t t = *umbral;
    if constexpr (por_valor) {
      std::uint8_t figura[256];
      for (int v = 0; v < 256; ++v) figura[v] = por_valor_tabla[v] > t;
      por_tabla(figura);
      return;
    }
    if constexpr (rgb8) {
      for (std::size_t i = 0; i < n; i += PIEZA_RGB) {
        const std::size_t k = std::min(PIEZA_RGB, n - i);
        distancias_rgb(i, k, m + i);
        for (std::size_t j = i; j < i + k; ++j) m[j] = m[j] > t;
      }
      return;
    }
    for (std::size_t i = 0; i < n; i += BLOQUE) {
      const std::size_t k = std::min(BLOQUE, n - i);
      if constexpr (rgba8) {
        if (distancias_rgba(i, k, bloque) < 250) return mascara_de_alfa(i);
        for (std::size_t j = 0; j < k; ++j) m[i + j] = bloque[j] > t;
        continue;
      }
      distancias(i, k, bloque);
      for (std::size_t j = 0; j < k; ++j) m[i + j] = bloque[j] > t;
    }
    return;
  }

  // The automatic threshold: Otsu's over the distances' histogram, but no
  // more than 10 above the border's 99th percentile.
  auto automatico = [n](const std::uint64_t(&histograma)[256], const std::uint64_t(&en_borde)[256],
                        std::uint64_t cuenta) {
    const std::uint8_t p = mascara::elemento_ordenado(en_borde, cuenta * 99 / 100);
    const std::uint8_t p_mas = p > 245 ? 255 : static_cast<std::uint8_t>(p + 10);
    return std::min(p_mas, mascara::umbral_otsu(histograma, n));
  };

  if constexpr (por_valor) {
    // One of 256 values a pixel: the values are counted, the distances'
    // histogram follows from the table, and the mask is one look-up a
    // pixel (read and written at the same place). No distance is stored.
    mascara::HistogramaBytes conteo;
    conteo.contar(muestras, n);
    std::uint64_t por_valor_cuenta[256];
    conteo.total(por_valor_cuenta);
    std::uint64_t histograma[256] = {};
    for (int v = 0; v < 256; ++v) histograma[por_valor_tabla[v]] += por_valor_cuenta[v];
    std::uint64_t en_borde[256] = {};
    std::uint64_t cuenta = 0;
    recorrer_borde(ancho, alto, [&](std::size_t k) {
      ++en_borde[por_valor_tabla[muestras[k]]];
      ++cuenta;
    });
    const std::uint8_t t = automatico(histograma, en_borde, cuenta);
    std::uint8_t figura[256];
    for (int v = 0; v < 256; ++v) figura[v] = por_valor_tabla[v] > t;
    por_tabla(figura);
    return;
  }

  // Distances go into the mask buffer and are counted block by block.
  mascara::HistogramaBytes conteo;
  if constexpr (rgb8) {
    for (std::size_t i = 0; i < n; i += PIEZA_RGB) {
      const std::size_t k = std::min(PIEZA_RGB, n - i);
      distancias_rgb(i, k, m + i);
      conteo.contar(m + i, k);
    }
  } else {
    for (std::size_t i = 0; i < n; i += BLOQUE) {
      const std::size_t k = std::min(BLOQUE, n - i);
      if constexpr (rgba8) {
        // Stored in place, the first block's distances could land on
        // alphas of its own pixels, which mascara_de_alfa still reads
        // should the block hold transparency; a later block's distances
        // end before its own pixels' bytes begin (i + BLOQUE ≤ 4i).
        std::uint8_t* d = i == 0 ? bloque : m + i;
        if (distancias_rgba(i, k, d) < 250) return mascara_de_alfa(i);
        if (i == 0) std::memcpy(m, bloque, k);
      } else {
        distancias(i, k, bloque);
        std::memcpy(m + i, bloque, k);
      }
      conteo.contar(m + i, k);
    }
  }

  std::uint64_t histograma[256];
  conteo.total(histograma);
  std::uint64_t en_borde[256] = {};
  std::uint64_t cuenta = 0;
  recorrer_borde(ancho, alto, [&](std::size_t k) {
    ++en_borde[m[k]];
    ++cuenta;
  });
  const std::uint8_t t = automatico(histograma, en_borde, cuenta);
  // The distances become the mask in place: a table with one run of 0s,
  // which the vector paths take as one comparison a byte.
  std::uint8_t figura[256];
  for (int v = 0; v < 256; ++v) figura[v] = v > t;
  mascara::figura_por_valor(m, n, figura, m);
}

}  // namespace

Resultado<Silueta> extraer_silueta(ImagenDecodificada imagen, const Opciones& opciones) {
  if (!opciones.ancho.es_auto() && opciones.ancho.columnas() == 0) {
    return ErrorDibujo::opcion_invalida("ancho debe ser > 0");
  }
  if (!aspecto_valido(opciones.aspecto)) return ErrorDibujo::opcion_invalida("aspecto debe ser > 0");

  Silueta s;
  s.ancho_px = imagen.ancho;
  s.alto_px = imagen.alto;
  s.aspecto = opciones.aspecto;
  const std::size_t ancho = imagen.ancho;
  const std::size_t alto = imagen.alto;
  const std::size_t n = ancho * alto;
  if (n == 0) {
    // The decoder never hands on such a picture; an empty mask then ends the
    // request with SinSilueta instead of sampling a border that is not there.
    construir_sumas(s, {});
    return s;
  }

  // A picture kept as palette indices gets its mask from one distance per
  // palette entry, and keeps its indices and palette as its colours. On
  // the plain path it is expanded first and goes the way of its layout.
  if (!imagen.paleta.empty() && rapido::elegido() == rapido::Camino::Simple) expandir_paleta(imagen);
  // Blue-first samples are read in place for the mask and kept as they
  // are as the colours; the plain path takes them red first.
  if (imagen.bgr && rapido::elegido() == rapido::Camino::Simple) a_orden_rgb(imagen);
  // Without a closing, a picture of one of 256 values a pixel never has its
  // mask stored: the table of its figure values goes to the hole fill by
  // runs, which looks the values up row by row.
  TablaFigura tabla;
  TablaFigura* por_tabla = opciones.suavizar == 0 ? &tabla : nullptr;
  auto con_el_lector = [&](auto lector) {
    using L = decltype(lector);
    if (imagen.muestras.size() / L::paso < n) {
      throw std::logic_error("extraer_silueta: la imagen tiene menos muestras que píxeles");
    }
    if (opciones.color) {
      // Not zeroed: separar writes every byte, or the table is written
      // whole from the values (or, when that gives up, the mask first).
      // The table's pass fills it with ordinary stores. Stores past the
      // caches measured slower at every size from 256x192 (the width
      // search, the grid and the cell colours then read the table from
      // memory; at 12 megapixels the pass itself was no faster), and
      // prefetching its rows for writing, ahead of the pass or during the
      // runs' pass, saved nothing either: a 12-megapixel table is 12 MB
      // of fresh lines, about 0.4 ms of stores on their own.
      dimensionar_muestras(s.sumas, n);
      separar(lector, imagen.muestras.data(), ancho, alto, opciones.umbral, s.sumas.data(), por_tabla);
    } else {
      // Without colour the samples are needed for nothing else: the mask
      // is written over them.
      separar(lector, imagen.muestras.data(), ancho, alto, opciones.umbral, imagen.muestras.data(), por_tabla);
    }
  };
  if (imagen.bgr) {
    con_el_lector(pixeles::Bgra8{});
  } else if (imagen.paleta.empty()) {
    pixeles::con_lector(imagen.disposicion, con_el_lector);
  } else {
    con_el_lector(pixeles::Indice8{imagen.paleta.data()});
  }
  // The values are read by the table's pass before they become colours.
  std::uint8_t* m = opciones.color ? s.sumas.data() : imagen.muestras.data();
  const std::uint8_t* valores = imagen.muestras.data();
  bool hecha = false;
  if (tabla.hay) {
    const mascara::FiguraPorValor figura(tabla.figura);
    hecha = mascara::sumas_por_tramos(valores, figura, m, ancho, alto, opciones.huecos, opciones.invertir,
                                      &s.filas_figura);
    // A mask too broken up for runs is stored after all, and goes to the
    // flood (its runs are not tried again).
    if (!hecha) figura.aplicar(valores, n, m);
  } else {
    mascara::suavizar_mascara(m, ancho, alto, opciones.suavizar);
    // Runs save the flood; without it the table's own pass is all there is.
    if (!opciones.huecos) {
      hecha = mascara::sumas_por_tramos(m, ancho, alto, false, opciones.invertir, &s.filas_figura);
    }
  }
  if (!opciones.color) {
    s.sumas = std::move(imagen.muestras);
    s.sumas.resize(n);
  }
  // With colour the samples stay as the picture's colours; every other step
  // works on the mask alone.
  if (opciones.color && imagen.paleta.empty()) {
    s.colores = ColoresPixeles(std::move(imagen.muestras), imagen.disposicion, n, imagen.bgr);
  } else if (opciones.color) {
    imagen.muestras.resize(n);
    s.colores = ColoresPixeles(std::move(imagen.muestras), std::move(imagen.paleta), imagen.disposicion, n);
  }
  BytesSinCeros().swap(imagen.muestras);

  if (!hecha) {
    // The flood of pixels and the pass that writes the table over the
    // mask. The hole fill's last step (reached background, 2, stays
    // background; figure and unreached holes become figure) and the
    // inversion share that pass. The mask holds 0 and 1 (and 2 once
    // flooded), so background is the one value `fondo` and everything
    // else is figure.
    if (!opciones.huecos) {
      mascara::marcar_fondo_exterior(m, ancho, alto);
      construir_sumas_de(s, true, 2, opciones.invertir);
    } else if (opciones.invertir) {
      construir_sumas_de(s, true, 0, true);
    } else {
      construir_sumas_de(s, false);
    }
  }
  // Samples of more than a byte a pixel leave room behind the table. It
  // stays with the buffer: the peak was the samples themselves, nothing the
  // rest of a request allocates comes near it, and pages given back were
  // faulted in and cleared again when the next picture's decoder got the
  // same memory (953 faults a drawing of a 3-megapixel RGB PNG).
  return s;
}

std::uint64_t Silueta::figura_en_piezas(std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                                        std::uint64_t y1) const noexcept {
  // Bands of up to PIEZA_MAXIMA rows, each added up column by column.
  std::uint64_t total = 0;
  for (std::uint64_t ya = y0; ya < y1; ya += PIEZA_MAXIMA) {
    const std::uint64_t yb = std::min(y1, ya + PIEZA_MAXIMA);
    total += mascara::figura_en_columnas(sumas_hasta_fila(ya), sumas_hasta_fila(yb), x0, x1);
  }
  return total;
}

void Silueta::tramo_mascara(std::uint64_t y, std::uint64_t x0, std::uint64_t x1,
                            std::uint8_t* destino) const noexcept {
  mascara::pixeles_de_sumas(sumas_hasta_fila(y), sumas_hasta_fila(y + 1), x0, x1, destino);
}

void construir_sumas(Silueta& silueta, BytesSinCeros mascara) {
  silueta.sumas = std::move(mascara);
  silueta.filas_figura.clear();
  construir_sumas_de(silueta, false);
}

}  // namespace tipomorfo
