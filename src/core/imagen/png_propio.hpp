// Our own decoding of a PNG's image data: the IDAT chunks found in the file
// (each one's CRC checked), their zlib stream inflated (inflado.hpp) into a
// window of about 200 KiB, and each row unfiltered straight into the
// samples as soon as it is whole, while it is still in the processor's
// cache. libspng has read and checked the header and every chunk before
// the image data, and stays the plain twin: this path takes only
// non-interlaced pictures whose samples are the file's own bytes (8-bit
// grey, grey + alpha, RGB, RGBA and palette indices), 16-bit ones reduced
// to 8 bits, and palette indices of fewer than 8 bits spread to a byte.
//
// It is stricter than libspng: it answers false, leaving the samples partly
// written, for anything but a clean file (a bad CRC in an IDAT chunk, a
// data stream that breaks a zlib rule, ends early, holds more than the
// picture or has a wrong Adler-32, an unknown filter type, a chunk running
// past the data). The caller then decodes the file again with libspng,
// whose verdict stands; so a picture from this path is always the one
// libspng gives, and a file this path refuses costs a second decode.
#pragma once

#include <cstdint>

#include "core/imagen/formatos.hpp"

namespace tipomorfo::imagen_interna {

struct PlanPng {
  enum class Salida : std::uint8_t {
    Bytes,         // the row's bytes are the samples (8 bits)
    Reducidas,     // 16-bit big-endian samples, each to its nearest 8-bit value
    Desempaquetar, // indices of 1, 2 or 4 bits, one byte each
  };
  std::uint32_t ancho = 0;
  std::uint32_t alto = 0;
  unsigned canales = 1;      // in the file: 1, 2, 3 or 4
  unsigned profundidad = 8;  // bits a sample in the file
  Salida salida = Salida::Bytes;
};

// Samples of ancho × alto × canales bytes (one a pixel when unpacking).
bool decodificar_png_propio(Datos datos, const PlanPng& plan, std::uint8_t* muestras);

}  // namespace tipomorfo::imagen_interna
