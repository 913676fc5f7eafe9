// PNG through libspng. Samples keep the file's layout: grey, grey + alpha,
// RGB and RGBA at 8 or 16 bits (low bit depths widened to 8), palettes
// expanded to RGB8, and tRNS turned into an alpha channel. Palette
// pictures are kept as one index byte a pixel and a 256-entry palette
// (RGB8, or RGBA8 with tRNS, once expanded), unless the expanded samples
// are asked for; the two give the same samples. Only the default
// image (IDAT) is decoded, which for an animated PNG is what a viewer
// without animation support shows.
//
// Truncation: libspng reads the buffer through its own cursor; running off
// the end of the data (SPNG_IO_EOF) is reported as an unexpected end of
// input, everything libspng detects itself (bad CRC, bad zlib stream,
// invalid chunk order) as a decoding failure.
#include <spng.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/imagen/formatos.hpp"
#include "core/imagen/png_propio.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo::imagen_interna {

namespace {

struct LiberarCtx {
  void operator()(spng_ctx* c) const noexcept { spng_ctx_free(c); }
};
using Ctx = std::unique_ptr<spng_ctx, LiberarCtx>;

ErrorDibujo error_spng(int codigo) {
  if (codigo == SPNG_IO_EOF) return error_fin_datos();
  if (codigo == SPNG_EMEM || codigo == SPNG_ECHUNK_LIMITS) return error_limite();
  return error_formato(Formato::Png, spng_strerror(codigo));
}

// Ancillary chunk data libspng may hold: what the samples leave over, and
// never more than a generous fixed amount for metadata.
constexpr std::uint64_t TOPE_FRAGMENTOS = 64u << 20;

// Packed indices of fewer than 8 bits (rows of `paso` bytes at the start of
// `p`) spread to one byte a pixel, in place: from the last row up, each row
// spread from its last pixel back (desempaquetar_fila), so that every byte
// is written at or after the packed byte it comes from, and never over one
// still to be read.
void desempaquetar(std::uint8_t* p, std::size_t ancho, std::size_t alto, std::size_t paso, unsigned bits) {
  for (std::size_t y = alto; y-- > 0;) desempaquetar_fila(p + y * paso, ancho, bits, p + y * ancho);
}

// The 8-bit layout with the channels of a 16-bit one.
Disposicion a_ocho_bits(Disposicion d) {
  switch (d) {
    case Disposicion::Gris16: return Disposicion::Gris8;
    case Disposicion::GrisAlfa16: return Disposicion::GrisAlfa8;
    case Disposicion::Rgb16: return Disposicion::Rgb8;
    case Disposicion::Rgba16: return Disposicion::Rgba8;
    default: return d;
  }
}

// Decodes a non-interlaced 16-bit picture row by row, each row reduced to
// 8 bits straight into the samples: the 16-bit picture never exists whole.
// Every row of the picture is written, or the decode fails.
Resultado<ImagenDecodificada> decodificar_por_filas(spng_ctx* ctx, const spng_ihdr& ihdr, Disposicion disposicion,
                                                    int fmt, int banderas) {
  const std::size_t muestras_fila = std::size_t{ihdr.width} * canales(disposicion);
  ImagenDecodificada img;
  img.ancho = ihdr.width;
  img.alto = ihdr.height;
  img.disposicion = a_ocho_bits(disposicion);
  std::vector<std::uint8_t> fila(muestras_fila * 2);
  // Not zeroed: the loop below writes every row before it succeeds.
  dimensionar_muestras(img.muestras, muestras_fila * ihdr.height);
  if (int r = spng_decode_image(ctx, nullptr, 0, fmt, banderas | SPNG_DECODE_PROGRESSIVE)) return error_spng(r);
  for (std::uint32_t y = 0; y < ihdr.height; ++y) {
    spng_row_info info{};
    if (int e = spng_get_row_info(ctx, &info)) return error_spng(e);
    if (info.row_num != y) return error_formato(Formato::Png, "unexpected row order");
    const int r = spng_decode_row(ctx, fila.data(), fila.size());
    // The last row may end the image (SPNG_EOI); any other row must not.
    if (r != 0 && !(r == SPNG_EOI && y + 1 == ihdr.height)) return error_spng(r);
    reducir_a_ocho_bits(fila.data(), muestras_fila, img.muestras.data() + std::size_t{y} * muestras_fila);
  }
  return img;
}

// (v + 128) / 257 without a division, in 16-bit lanes, so that the loops
// vectorize eight or sixteen samples a step: with x = v + 128,
// (x - (x >> 8)) >> 8 equals x / 257 for every x up to 65535 + 128, and
// x >> 8 is (v >> 8) + bit 7 of v, so nothing passes 16 bits.
inline std::uint8_t a_ocho(std::uint16_t v) noexcept {
  const auto x_8 = static_cast<std::uint16_t>((v >> 8) + ((v >> 7) & 1));
  const auto y = static_cast<std::uint16_t>(v - x_8 + 128);
  return static_cast<std::uint8_t>(y >> 8);
}

}  // namespace

void reducir_a_ocho_bits(const std::uint8_t* origen, std::size_t muestras, std::uint8_t* destino) noexcept {
  for (std::size_t i = 0; i < muestras; ++i) {
    std::uint16_t v;
    std::memcpy(&v, origen + 2 * i, sizeof v);
    destino[i] = a_ocho(v);
  }
}

void reducir_a_ocho_bits_be(const std::uint8_t* origen, std::size_t muestras, std::uint8_t* destino) noexcept {
  for (std::size_t i = 0; i < muestras; ++i) {
    destino[i] = a_ocho(static_cast<std::uint16_t>((origen[2 * i] << 8) | origen[2 * i + 1]));
  }
}

void desempaquetar_fila(const std::uint8_t* fila, std::size_t ancho, unsigned bits, std::uint8_t* destino) noexcept {
  const unsigned mascara = (1u << bits) - 1;
  for (std::size_t x = ancho; x-- > 0;) {
    const std::size_t bit = x * bits;
    destino[x] = static_cast<std::uint8_t>((fila[bit / 8] >> (8 - bits - bit % 8)) & mascara);
  }
}

namespace {

// Our own image-data path allowed or not (`con_propio`).
Resultado<ImagenDecodificada> decodificar_png_con(Datos datos, bool indices, bool ocho_bits, bool con_propio) {
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) return error_limite();
  if (int r = spng_set_png_buffer(ctx.get(), datos.data(), datos.size())) return error_spng(r);

  spng_ihdr ihdr{};
  if (int r = spng_get_ihdr(ctx.get(), &ihdr)) return error_spng(r);
  if (auto e = comprobar_dimensiones(Formato::Png, ihdr.width, ihdr.height)) return *e;

  const bool profundo = ihdr.bit_depth == 16;
  Disposicion sin_trns;
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE: sin_trns = profundo ? Disposicion::Gris16 : Disposicion::Gris8; break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: sin_trns = profundo ? Disposicion::GrisAlfa16 : Disposicion::GrisAlfa8; break;
    case SPNG_COLOR_TYPE_TRUECOLOR: sin_trns = profundo ? Disposicion::Rgb16 : Disposicion::Rgb8; break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: sin_trns = profundo ? Disposicion::Rgba16 : Disposicion::Rgba8; break;
    case SPNG_COLOR_TYPE_INDEXED: sin_trns = Disposicion::Rgb8; break;
    default: return error_formato(Formato::Png, "invalid color type");
  }
  Disposicion con_trns = sin_trns;
  switch (sin_trns) {
    case Disposicion::Gris8: con_trns = Disposicion::GrisAlfa8; break;
    case Disposicion::Gris16: con_trns = Disposicion::GrisAlfa16; break;
    case Disposicion::Rgb8: con_trns = Disposicion::Rgba8; break;
    case Disposicion::Rgb16: con_trns = Disposicion::Rgba16; break;
    default: break;
  }

  // The budget is checked before libspng reads any chunk beyond the header,
  // first for the smaller layout, and the chunk cache gets what the larger
  // one would leave.
  Resultado<std::uint64_t> minimo = bytes_de_muestras(ihdr.width, ihdr.height, sin_trns);
  TM_PROBAR(minimo);
  Resultado<std::uint64_t> maximo = bytes_de_muestras(ihdr.width, ihdr.height, con_trns);
  const std::uint64_t resto = maximo.ok() ? LIMITE_MUESTRAS - *maximo : 0;
  const std::size_t cache = static_cast<std::size_t>(std::min(resto, TOPE_FRAGMENTOS));
  if (int r = spng_set_chunk_limits(ctx.get(), cache, cache)) return error_spng(r);
  // libspng keeps a few scanlines (current, previous, converted row) and
  // the inflate state; a very wide picture makes those large.
  const unsigned canales_png = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                               : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                               : ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                                     : 1;
  const std::uint64_t linea = (std::uint64_t{ihdr.width} * canales_png * ihdr.bit_depth + 7) / 8 + 1;
  const std::uint64_t fila = std::uint64_t{ihdr.width} * 8;  // widest converted row: RGBA16
  const std::uint64_t trabajo = 3 * linea + fila + (std::uint64_t{1} << 20);

  spng_trns trns{};
  const int r_trns = spng_get_trns(ctx.get(), &trns);
  if (r_trns != 0 && r_trns != SPNG_ECHUNKAVAIL) return error_spng(r_trns);
  const bool hay_trns = r_trns == 0 && con_trns != sin_trns;
  const Disposicion disposicion = hay_trns ? con_trns : sin_trns;
  Resultado<std::uint64_t> bytes = bytes_de_muestras(ihdr.width, ihdr.height, disposicion);
  TM_PROBAR(bytes);
  if (trabajo > LIMITE_MUESTRAS - *bytes) return error_limite();

  int fmt = SPNG_FMT_PNG;
  int banderas = 0;
  switch (disposicion) {
    case Disposicion::Gris8: fmt = SPNG_FMT_G8; break;
    case Disposicion::GrisAlfa8:
      fmt = hay_trns ? SPNG_FMT_GA8 : SPNG_FMT_PNG;
      banderas = hay_trns ? SPNG_DECODE_TRNS : 0;
      break;
    case Disposicion::GrisAlfa16:
      fmt = hay_trns ? SPNG_FMT_GA16 : SPNG_FMT_PNG;
      banderas = hay_trns ? SPNG_DECODE_TRNS : 0;
      break;
    case Disposicion::Rgb8: fmt = SPNG_FMT_RGB8; break;
    case Disposicion::Rgba8:
      fmt = SPNG_FMT_RGBA8;
      banderas = hay_trns ? SPNG_DECODE_TRNS : 0;
      break;
    case Disposicion::Rgba16:
      fmt = hay_trns ? SPNG_FMT_RGBA16 : SPNG_FMT_PNG;
      banderas = hay_trns ? SPNG_DECODE_TRNS : 0;
      break;
    default: fmt = SPNG_FMT_PNG; break;  // Gris16, Rgb16: host-endian as stored
  }

  // Our own decoding of the image data where it takes the file (see
  // png_propio.hpp); libspng's, its plain twin, otherwise and for the
  // verdict on any file it refuses.
  const bool propio = con_propio && ihdr.interlace_method == 0;
  spng_plte plte{};
  if (indices && ihdr.color_type == SPNG_COLOR_TYPE_INDEXED && ihdr.bit_depth <= 8 &&
      spng_get_plte(ctx.get(), &plte) == 0) {
    // An index past PLTE is opaque black, past tRNS opaque: what the
    // expansion to RGB8 or RGBA8 gives it.
    ImagenDecodificada img;
    img.ancho = ihdr.width;
    img.alto = ihdr.height;
    img.disposicion = disposicion;
    img.paleta.assign(256, {0, 0, 0, 255});
    for (std::uint32_t i = 0; i < plte.n_entries && i < 256; ++i) {
      img.paleta[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue, 255};
    }
    if (hay_trns) {
      for (std::uint32_t i = 0; i < trns.n_type3_entries && i < 256; ++i) img.paleta[i][3] = trns.type3_alpha[i];
    }
    std::size_t empaquetado = 0;
    if (int r = spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &empaquetado)) return error_spng(r);
    const std::size_t n = std::size_t{ihdr.width} * ihdr.height;
    const std::size_t paso = (std::size_t{ihdr.width} * ihdr.bit_depth + 7) / 8;
    if (empaquetado != paso * ihdr.height) return error_formato(Formato::Png, "unexpected decoded size");
    // Not zeroed: a decode that succeeds has written the packed rows, and
    // spreading them writes every pixel. Packed rows of fewer than 8 bits
    // are zeroed: libspng puts an interlaced picture's pixels in place by
    // OR-ing them into the bytes it finds there.
    dimensionar_muestras(img.muestras, n);
    if (propio) {
      PlanPng plan{ihdr.width, ihdr.height, 1, ihdr.bit_depth,
                   ihdr.bit_depth < 8 ? PlanPng::Salida::Desempaquetar : PlanPng::Salida::Bytes};
      if (decodificar_png_propio(datos, plan, img.muestras.data())) return img;
    }
    if (ihdr.bit_depth < 8) std::memset(img.muestras.data(), 0, empaquetado);
    if (int r = spng_decode_image(ctx.get(), img.muestras.data(), empaquetado, SPNG_FMT_PNG, 0)) return error_spng(r);
    if (ihdr.bit_depth < 8) desempaquetar(img.muestras.data(), ihdr.width, ihdr.height, paso, ihdr.bit_depth);
    return img;
  }

  if (propio && !hay_trns && ihdr.color_type != SPNG_COLOR_TYPE_INDEXED &&
      (ihdr.bit_depth == 8 || (ihdr.bit_depth == 16 && ocho_bits))) {
    ImagenDecodificada img;
    img.ancho = ihdr.width;
    img.alto = ihdr.height;
    img.disposicion = a_ocho_bits(disposicion);
    const unsigned c = canales(img.disposicion);
    // Not zeroed: a decode that succeeds has written every row.
    dimensionar_muestras(img.muestras, std::size_t{ihdr.width} * ihdr.height * c);
    PlanPng plan{ihdr.width, ihdr.height, c, ihdr.bit_depth,
                 ihdr.bit_depth == 16 ? PlanPng::Salida::Reducidas : PlanPng::Salida::Bytes};
    if (decodificar_png_propio(datos, plan, img.muestras.data())) return img;
  }

  std::size_t largo = 0;
  if (int r = spng_decoded_image_size(ctx.get(), fmt, &largo)) return error_spng(r);
  if (largo != *bytes) return error_formato(Formato::Png, "unexpected decoded size");
  // An interlaced picture's rows come pass by pass: it is decoded whole at
  // 16 bits and read through the 16-bit layouts.
  if (ocho_bits && profundo && ihdr.interlace_method == 0) {
    return decodificar_por_filas(ctx.get(), ihdr, disposicion, fmt, banderas);
  }

  ImagenDecodificada img;
  img.ancho = ihdr.width;
  img.alto = ihdr.height;
  img.disposicion = disposicion;
  // Not zeroed: a decode that succeeds has written every row.
  dimensionar_muestras(img.muestras, largo);
  if (int r = spng_decode_image(ctx.get(), img.muestras.data(), largo, fmt, banderas)) return error_spng(r);
  return img;
}

}  // namespace

Resultado<ImagenDecodificada> decodificar_png(Datos datos, bool indices, bool ocho_bits) {
  return decodificar_png_con(datos, indices, ocho_bits, rapido::elegido() != rapido::Camino::Simple);
}

Resultado<ImagenDecodificada> decodificar_png_simple(Datos datos, bool indices, bool ocho_bits) {
  return decodificar_png_con(datos, indices, ocho_bits, false);
}

}  // namespace tipomorfo::imagen_interna
