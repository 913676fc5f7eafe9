// Picture bytes -> cargar_imagen -> dibujar_texto. The first bytes choose the
// drawing options, so option combinations are explored with the pictures.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/dibujo/dibujo.hpp"
#include "core/figura/rejilla.hpp"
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
