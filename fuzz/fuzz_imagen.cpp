// Picture bytes -> cargar_imagen -> dibujar_texto. The first bytes choose the
// drawing options, so option combinations are explored with the pictures.
// A BMP is also decoded as if read from a file and by the plain twin of the
// row loops, a GIF by both our LZW decoder and giflib's line decoder, and a
// PNG by both our image-data path and libspng's; any difference between the
// two ways is a finding.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/dibujo/dibujo.hpp"
#include "core/figura/rejilla.hpp"
#include "core/imagen/formatos.hpp"
#include "core/imagen/imagen.hpp"
#include "pixeles_declarados.hpp"

using namespace tipomorfo;

namespace {
constexpr std::size_t BYTES_OPCIONES = 6;
// Filling the pixels of a large picture teaches the search nothing about the
// decoders' structure and costs most of its time: pictures whose header
// claims more than PIXELES_DECLARADOS are skipped before decoding (the size
// limits have their own tests), and only pictures up to PIXELES_DIBUJO are
// drawn, on grids up to CELDAS_DIBUJO cells (the automatic width probes
// grids up to ANCHO_MAXIMO columns a dozen times). Grids above the
// drawing's own limit are still requested: their refusal is cheap.
// Drawing has a fixed cost (the colour distance table, some 200,000
// entries) that dwarfs decoding a small picture, and what it explores does
// not depend on the format, so only inputs with the lowest bit of the
// aspect byte set are drawn.
constexpr std::uint64_t PIXELES_DECLARADOS = 1u << 20;
constexpr std::uint64_t PIXELES_DIBUJO = 1u << 16;
constexpr std::uint64_t CELDAS_DIBUJO = 1u << 15;

// What must come out the same however a BMP, a GIF or a PNG is decoded: the error
// text, or the picture.
std::string resumen(const Resultado<ImagenDecodificada>& r) {
  if (!r) return r.error().texto();
  std::string t = std::to_string(r->ancho) + "x" + std::to_string(r->alto) + " " +
                  std::to_string(static_cast<int>(r->disposicion)) + " ";
  t.append(r->muestras.begin(), r->muestras.end());
  for (const auto& c : r->paleta) t.append(c.begin(), c.end());
  return t;
}

// A BMP read from a file a block at a time (of a size the options choose)
// and converted by the plain per-pixel switch must give what the bytes in
// memory give.
void bmp_de_tres_maneras(imagen_interna::Datos datos, std::uint8_t opcion) {
  const std::string en_memoria = resumen(imagen_interna::decodificar_bmp(datos));
  if (resumen(imagen_interna::decodificar_bmp_simple(datos)) != en_memoria) __builtin_trap();
  std::size_t leido = 0;
  const imagen_interna::LeerBytes leer = [&](std::uint8_t* destino, std::size_t n) -> Resultado<std::size_t> {
    const std::size_t k = std::min(n, datos.size() - leido);
    std::memcpy(destino, datos.data() + leido, k);
    leido += k;
    return k;
  };
  if (resumen(imagen_interna::decodificar_bmp(leer, datos.size(), 1 + std::size_t{opcion} * 37)) != en_memoria) {
    __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  if (largo < BYTES_OPCIONES) return 0;
  Opciones o;
  const std::uint8_t* op = datos;
  o.ancho = op[0] == 255 ? Ancho::Auto() : Ancho::Fijo(op[0] % 160);
  o.aspecto = 0.25f + static_cast<float>(op[1]) / 32.0f;
  if (op[2] & 0x80) o.umbral = static_cast<std::uint8_t>(op[2] << 1);
  o.invertir = op[3] & 1;
  o.huecos = op[3] & 2;
  o.color = op[3] & 4;
  o.repetir = !(op[3] & 8);
  o.espacios = static_cast<Espacios>((op[3] >> 4) % 3);
  o.suavizar = op[4] % 9;
  o.desfase = op[5];

  const auto declarados = fuzz::pixeles_declarados(datos + BYTES_OPCIONES, largo - BYTES_OPCIONES);
  if (declarados && *declarados > PIXELES_DECLARADOS) return 0;

  if (largo - BYTES_OPCIONES >= 2 && datos[BYTES_OPCIONES] == 'B' && datos[BYTES_OPCIONES + 1] == 'M') {
    bmp_de_tres_maneras({datos + BYTES_OPCIONES, largo - BYTES_OPCIONES}, op[5]);
  }
  if (largo - BYTES_OPCIONES >= 3 && std::memcmp(datos + BYTES_OPCIONES, "GIF", 3) == 0) {
    const imagen_interna::Datos gif{datos + BYTES_OPCIONES, largo - BYTES_OPCIONES};
    if (resumen(imagen_interna::decodificar_gif_propio(gif)) != resumen(imagen_interna::decodificar_gif_simple(gif))) {
      __builtin_trap();
    }
  }
  if (largo - BYTES_OPCIONES >= 4 && std::memcmp(datos + BYTES_OPCIONES, "\x89PNG", 4) == 0) {
    const imagen_interna::Datos png{datos + BYTES_OPCIONES, largo - BYTES_OPCIONES};
    const bool ocho_bits = op[4] & 0x80;
    if (resumen(imagen_interna::decodificar_png(png, true, ocho_bits)) !=
        resumen(imagen_interna::decodificar_png_simple(png, true, ocho_bits))) {
      __builtin_trap();
    }
  }
  Imagen imagen{Imagen::Bytes{{datos + BYTES_OPCIONES, datos + largo}}};
  auto decodificada = cargar_imagen(imagen);
  if (!decodificada) {
    (void)decodificada.error().texto();
    return 0;
  }
  const auto& d = decodificada.valor();
  if (d.ancho == 0 || d.alto == 0) __builtin_trap();  // the decoder must refuse these
  if (!(op[1] & 1)) return 0;
  if (static_cast<std::uint64_t>(d.ancho) * d.alto > PIXELES_DIBUJO) return 0;
  const auto g = geometria_celdas(d.ancho, d.alto, o.aspecto, o.ancho.es_auto() ? ANCHO_MAXIMO : o.ancho.columnas());
  const std::uint64_t celdas = g.columnas * g.filas;
  if (celdas > CELDAS_DIBUJO && celdas <= CELDAS_MAXIMAS) return 0;
  auto dibujo = dibujar_texto(std::move(decodificada).valor(), "hola, mundo", o);
  if (!dibujo) (void)dibujo.error().texto();
  return 0;
}
