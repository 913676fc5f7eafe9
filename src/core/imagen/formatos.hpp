// Internal to picture input: the format table, the two ways of choosing a
// format (file name extension, leading signature) and the per-format
// decoders. Every decoder takes the whole encoded file in memory (BMP may
// also read it from a file as it goes) and checks the sample budget
// (LIMITE_MUESTRAS) from the header before it allocates the picture; what
// is left of the budget bounds its own working memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/comun/resultado.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo::imagen_interna {

enum class Formato : std::uint8_t {
  Png, Jpeg, Gif, WebP, Bmp,  // decoded
  Tiff, Tga, Dds, Ico, Hdr, OpenExr, Pnm, Farbfeld, Avif, Qoi,  // recognised only
};

using Datos = std::span<const std::uint8_t>;

// The name error texts use: "Png", "Jpeg", …, "OpenExr".
const char* nombre_formato(Formato f) noexcept;
bool tiene_decodificador(Formato f) noexcept;

// The extension of a native path's final component: nothing when the path
// has no final component, the component is "..", or its last dot is its
// first or last character. The bytes are returned as they are.
std::optional<std::string> extension_de_ruta(const std::string& ruta_nativa);

// Case-insensitive (ASCII) lookup; an extension that is not valid UTF-8
// matches nothing.
std::optional<Formato> formato_por_extension(std::string_view extension);

// The first signature of the table that the data starts with.
std::optional<Formato> formato_por_firma(Datos datos);

// `."ext"` as it appears in the unknown-extension message: the extension as
// a debug string (quotes, backslashes and control characters escaped; bytes
// that are not UTF-8 as \xNN) between a dot and backticks.
std::string pista_extension(std::string_view extension);

// Failure texts shared by the decoders.
ErrorDibujo error_formato(Formato f, std::string_view detalle = {});
ErrorDibujo error_limite();
ErrorDibujo error_fin_datos();

// Bytes needed by ancho × alto samples of the layout, or "Memory limit
// exceeded" when that is above LIMITE_MUESTRAS (exactly the limit passes).
Resultado<std::uint64_t> bytes_de_muestras(std::uint64_t ancho, std::uint64_t alto, Disposicion d);

// Width and height must both be positive.
std::optional<ErrorDibujo> comprobar_dimensiones(Formato f, std::uint64_t ancho, std::uint64_t alto);

// Palette pictures come out as indices (ImagenDecodificada::paleta) from
// the PNG, GIF and BMP decoders; `indices` false makes libspng expand them
// itself, the plain twin of indices + expandir_paleta. `ocho_bits` reduces
// a non-interlaced 16-bit picture to the matching 8-bit layout row by row as
// it is decoded, each sample as reducir_a_ocho_bits does; its plain twin is
// the 16-bit picture read through the 16-bit layouts.
//
// The image data of a non-interlaced picture is decoded by our own path
// (png_propio.hpp), libspng's being its plain twin (the plain path, and
// decodificar_png_simple); the two give the same pictures and the same
// failures, and a test and the fuzzer call each by name.
Resultado<ImagenDecodificada> decodificar_png(Datos datos, bool indices = true, bool ocho_bits = false);
Resultado<ImagenDecodificada> decodificar_png_simple(Datos datos, bool indices = true, bool ocho_bits = false);
// `muestras` native-endian 16-bit samples to the nearest 8-bit values
// (v / 257 rounded, never a tie), into `destino`.
void reducir_a_ocho_bits(const std::uint8_t* origen, std::size_t muestras, std::uint8_t* destino) noexcept;
// The same for big-endian samples, as the file holds them.
void reducir_a_ocho_bits_be(const std::uint8_t* origen, std::size_t muestras, std::uint8_t* destino) noexcept;
// One row of `ancho` indices of `bits` bits (1, 2 or 4), packed from the high
// bits down, spread to a byte each, from the last one back: `destino` may
// start where `fila` does.
void desempaquetar_fila(const std::uint8_t* fila, std::size_t ancho, unsigned bits, std::uint8_t* destino) noexcept;
Resultado<ImagenDecodificada> decodificar_jpeg(Datos datos);
// A frame that covers the whole screen is decoded by our own LZW decoder
// (lzw_gif.hpp), or by its plain twin, giflib's line decoder, on the plain
// path; the two give the same pixels and the same failures, and a test
// (and the fuzzer) calls each by name.
Resultado<ImagenDecodificada> decodificar_gif(Datos datos);
Resultado<ImagenDecodificada> decodificar_gif_simple(Datos datos);
Resultado<ImagenDecodificada> decodificar_gif_propio(Datos datos);
Resultado<ImagenDecodificada> decodificar_webp(Datos datos);
// Fills destino[0, n) from a file as far as the file goes: how many bytes it
// gave (fewer than n only at the file's end), or the read's error.
using LeerBytes = std::function<Resultado<std::size_t>(std::uint8_t* destino, std::size_t n)>;
// A stretch of memory the next bytes of a file go to.
struct Tramo {
  std::uint8_t* destino;
  std::size_t n;
};
// The same into stretches, filled in order (a vectored read): how many
// bytes in all, fewer than the stretches hold only at the file's end.
using LeerTramos = std::function<Resultado<std::size_t>(std::span<const Tramo> tramos)>;

// `bgr`: 32-bit pixels whose fields are blue, green, red and alpha bytes in
// that order come as the file holds them, each row copied whole into its
// place in the samples (ImagenDecodificada::bgr); other pixels, and every
// pixel on the plain path, come red first all the same.
Resultado<ImagenDecodificada> decodificar_bmp(Datos datos, bool bgr = false);
// The same from a file of `tamano` bytes (its size as the system reports
// it) read as the decode goes: pixel rows come a block of about `bloque`
// bytes at a time (whole rows, at least one) into one reused buffer and are
// converted from there, so the file is never held whole. Rows kept as the
// file holds them (`bgr`) are read straight into the samples instead,
// through `tramos` when given (rows of sixteen blocks at a time), else
// through `leer` a row at a time. Anything the in-memory decode reports for
// the same bytes is reported the same way; a failed read is the reader's
// error, and a file shorter than it said it was ends as a cut file does.
// 64 KiB: the block stays in the processor's cache between the read that
// fills it and the conversion, and measured faster than 256 KiB from
// 256×192 to 12 MP.
inline constexpr std::size_t BLOQUE_BMP = std::size_t{64} << 10;
Resultado<ImagenDecodificada> decodificar_bmp(const LeerBytes& leer, std::uint64_t tamano,
                                              std::size_t bloque = BLOQUE_BMP, bool bgr = false,
                                              const LeerTramos* tramos = nullptr);
// The plain twin of the per-depth row loops: one switch on the depth per
// pixel, for the test that holds them equal. Always red first.
Resultado<ImagenDecodificada> decodificar_bmp_simple(Datos datos);

}  // namespace tipomorfo::imagen_interna
