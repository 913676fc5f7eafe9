// The LZW code stream of a GIF image, decoded straight into its pixels.
//
// The stream comes as the file holds it: data sub-blocks pulled one at a
// time from a FuenteLzw, each only when a code needs its bits (so a stream
// that fails early never reads past what it used). The pixels go to one
// contiguous buffer in the order the stream gives them (file order: the
// caller puts interlaced rows in their places). Every code's string is
// kept as the offset and length of its first occurrence in that output, so
// a code is one copy from earlier output; the tables are fixed (4096
// entries) and nothing is stacked per pixel.
//
// The rules are those of the library's own line decoder, which stays the
// plain twin (gif.cpp): codes start one bit wider than the minimum code
// size and grow up to 12 bits; a full table keeps its codes, adding none,
// until a clear code (deferred clear); a table code before any string is
// damage; the end code before the last pixel, or the sub-blocks ending
// before it, is an early end; codes past the last pixel are not read. Two
// kinds of stream are answered Ajeno, for the caller to decode again with
// the library: a code past the next free one (damage the library turns
// into indices of its own), and a minimum code size outside 1 … 11. A test
// holds the two equal on a table of streams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tipomorfo::imagen_interna {

// Where the sub-blocks come from.
class FuenteLzw {
 public:
  // The next sub-block: false when the read failed; otherwise `datos` and
  // `n`, with n == 0 at the terminating empty block.
  virtual bool siguiente(const std::uint8_t*& datos, std::size_t& n) = 0;

 protected:
  ~FuenteLzw() = default;
};

enum class FinLzw : std::uint8_t {
  Completo,  // every pixel written; the rest of the stream is left unread
  Defecto,   // a code that names no string
  FinAntes,  // the end code before the last pixel
  SinDatos,  // the sub-blocks ended before the last pixel
  Lectura,   // the source failed
  Ajeno,     // a code this decoder leaves to the library (see below)
};

// Decodes `pixeles` indices into salida[0, pixeles) for a minimum code size
// of `minimo` (2 … 8 in well-formed files). On anything but Completo the
// output is partly written.
FinLzw decodificar_lzw(int minimo, FuenteLzw& fuente, std::uint8_t* salida, std::uint64_t pixeles);

}  // namespace tipomorfo::imagen_interna
