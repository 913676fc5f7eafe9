// Picture input: a picture named by path or given as encoded bytes, and
// its decoding into one of ten sample layouts. The format is chosen by the
// file name's extension for a path and by the leading signature for bytes.
// Decoded samples are limited to LIMITE_MUESTRAS bytes, checked from the
// header before any pixel is decoded; what is left of that allowance is
// the most a format decoder may use for its own working data.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <variant>
#include <vector>

#include "core/comun/bytes_sin_ceros.hpp"
#include "core/comun/resultado.hpp"

namespace tipomorfo {

inline constexpr std::uint64_t LIMITE_MUESTRAS = 536'870'912;  // 512 MiB

// The most of an encoded picture held in memory, from a file or as bytes:
// the sample budget and a margin for headers and metadata, more than any
// encoding of a picture within the budget needs. Longer input is refused
// with "Memory limit exceeded" (a link to /dev/zero named foto.png, or a
// sequence that claims to be endless, would otherwise be read on until
// memory ran out).
inline constexpr std::uint64_t LIMITE_ARCHIVO = LIMITE_MUESTRAS + (std::uint64_t{64} << 20);

// Where the picture comes from.
struct Imagen {
  struct Bytes {
    std::vector<std::uint8_t> datos;  // the whole encoded file
  };
  struct Ruta {
    std::filesystem::path ruta;
  };
  std::variant<Bytes, Ruta> fuente;
};

enum class Disposicion : std::uint8_t {
  Gris8,
  GrisAlfa8,
  Rgb8,
  Rgba8,
  Gris16,
  GrisAlfa16,
  Rgb16,
  Rgba16,
  RgbF32,
  RgbaF32,
};

unsigned canales(Disposicion d) noexcept;
unsigned bytes_por_muestra(Disposicion d) noexcept;  // 1, 2 or 4

// A decoded picture: ancho × alto × canales samples, row-major from the top
// row, channels interleaved. 16-bit samples are native-endian uint16_t and
// float samples native float, stored in `muestras` as raw bytes.
//
// A palette picture may instead be kept as indices (cargar_imagen with
// Paleta::Indices): `paleta` then holds 256 RGBA entries and `muestras` one
// index byte per pixel; `disposicion` (Rgb8 or Rgba8) is the layout the
// picture has once expanded. Entries the file's palette does not define
// hold what the decoder gives such an index (black, opaque unless it is the
// transparent index), so every byte is a valid index. `paleta` is empty for
// every other picture.
//
// `bgr`: the samples of an Rgba8 picture hold blue, green, red and alpha
// in that order, as a BMP file does. Only from cargar_imagen with
// Orden::Cualquiera, never with a palette; false for every other picture.
struct ImagenDecodificada {
  std::uint32_t ancho = 0;
  std::uint32_t alto = 0;
  Disposicion disposicion = Disposicion::Rgba8;
  bool bgr = false;
  BytesSinCeros muestras;
  std::vector<std::array<std::uint8_t, 4>> paleta;
};

// Swaps red and blue in the samples of an Rgba8 picture kept with `bgr`,
// which then becomes false (nothing to do for any other picture).
void a_orden_rgb(ImagenDecodificada& imagen) noexcept;

// Turns a picture kept as indices into its samples in `disposicion`
// (nothing to do for any other picture). The index buffer is released.
void expandir_paleta(ImagenDecodificada& imagen);

// What cargar_imagen gives for a palette picture: expanded samples (every
// caller that reads samples) or indices (the silhouette, which computes one
// distance per palette entry instead of one per pixel, and keeps the
// indices and palette as the picture's colours).
enum class Paleta : bool { Expandida, Indices };

// What cargar_imagen gives for a 16-bit PNG: its 16-bit samples (Completa),
// or, for a caller that reads every sample at 8 bits anyway (the
// silhouette), the same picture in the matching 8-bit layout, each sample
// rounded to the nearest 8-bit value (Ocho). An interlaced picture stays at
// 16 bits either way.
enum class Profundidad : bool { Completa, Ocho };

// The channel order of 8-bit RGBA samples from cargar_imagen: always red
// first (Rgb), or as the file holds them where that saves a conversion
// (Cualquiera: a 32-bit BMP's blue-first rows are then read straight into
// the samples, ImagenDecodificada::bgr), for a caller that reads them
// through extraer_silueta alone, whose mask and colours take either order.
// The plain path always gives red first.
enum class Orden : bool { Rgb, Cualquiera };

// Resizes a picture-sized byte buffer to `bytes` bytes WITHOUT zeroing the
// bytes it adds: for a buffer that is then written whole (by a decoder, or
// as a mask) before any byte is read. A buffer of 2 MiB or more is
// advised for huge pages before it is first touched.
void dimensionar_muestras(BytesSinCeros& muestras, std::size_t bytes);
// A picture kept as indices gets this too, for its indices alone: the mask
// and its table take their place, and expandir_paleta (the plain path, and
// callers asking for expanded samples) moves them to a larger buffer. Room
// for the expansion is not reserved: at 12 megapixels it would make the
// buffer 36 MiB, past what the allocator keeps for reuse, so every call
// would map fresh pages that the system clears as the decoder writes them.
// The same, with every byte zeroed: for a decoder that may leave some
// unwritten (they then read as 0).
void dimensionar_muestras_en_cero(BytesSinCeros& muestras, std::size_t bytes);

// Decodes the picture (first frame of animated files). Every failure is
// ErrorDibujo ImagenIlegible carrying the decoder's error; a decoded picture
// always has ancho > 0 and alto > 0.
//
// Layouts produced: PNG keeps grey, grey + alpha, RGB and RGBA at 8 or 16
// bits (palettes become RGB8, a tRNS chunk adds alpha); JPEG gives Gris8 or
// Rgb8 (CMYK converted); GIF always Rgba8 on the logical screen; WebP Rgba8
// when the file has alpha, else Rgb8; BMP Rgba8 only with an alpha bit
// field, else Rgb8. Nothing produces the float layouts.
//
// Input/output failures (ErrorImagen::es_entrada_salida): the file cannot
// be opened or read, or the data ends before the decoder has what it needs
// ("failed to fill whole buffer"), in a file or in bytes alike. Anything a
// decoder finds wrong in data it has is "Format error decoding {nombre}…".
//
// Opening or reading a path may wait (a named pipe with no writer yet).
// When such a wait is interrupted by a signal, `hay_que_parar` (when given)
// is asked whether to give up: if it says so the load ends with
// ErrorImagen::de_interrupcion(); otherwise the call is retried. Decoding
// itself is never interrupted.
Resultado<ImagenDecodificada> cargar_imagen(const Imagen& imagen,
                                            const std::function<bool()>& hay_que_parar = {},
                                            Paleta paleta = Paleta::Expandida,
                                            Profundidad profundidad = Profundidad::Completa,
                                            Orden orden = Orden::Rgb);

// The picture as the silhouette reads it: palette pictures as indices,
// 16-bit PNGs at 8 bits. What every drawing, analysis and animation loads;
// a drawing may take its channels in either order.
inline Resultado<ImagenDecodificada> cargar_para_silueta(const Imagen& imagen,
                                                         const std::function<bool()>& hay_que_parar = {},
                                                         Orden orden = Orden::Rgb) {
  return cargar_imagen(imagen, hay_que_parar, Paleta::Indices, Profundidad::Ocho, orden);
}

}  // namespace tipomorfo
