// A zlib stream (a deflate stream behind a two-byte header, an Adler-32
// behind it) decoded piece by piece into the caller's window.
//
// The compressed bytes come as a list of pieces (a PNG's IDAT chunks,
// which split the stream anywhere), read in order and never copied. The
// output goes to one buffer the caller owns and slides: each call decodes
// from `hecho` up to at least `objetivo` (the last symbol may write up to
// MAXIMO_SIMBOLO bytes further, and copies may scribble up to HOLGURA
// bytes past that, never read back), and the caller must keep the last
// VENTANA bytes of output (or all of it, while there is less) in front of
// `hecho` whenever it moves the bytes down.
//
// The rules are zlib's: header check (method 8, window of at most 32 KiB,
// no preset dictionary), stored blocks with their complemented length,
// the fixed codes, dynamic code sets that are neither over-subscribed nor
// incomplete (but a lone code of one bit, and no distance codes at all),
// an end-of-block code present, repeats within the code lengths, codes
// 286 / 287 and distances 30 / 31 refused, and no distance past the output
// so far. Anything else is Defecto; running out of pieces is SinDatos.
// Nothing is read past the stream's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tipomorfo::imagen_interna {

enum class EstadoInflado : std::uint8_t {
  Sigue,    // reached `objetivo`; the stream goes on
  Fin,      // the final block ended and the Adler-32 was read (adler_leido())
  Defecto,  // the stream breaks a rule
  SinDatos, // the pieces ended inside the stream
};

class Inflador {
 public:
  static constexpr std::size_t VENTANA = std::size_t{1} << 15;
  static constexpr std::size_t MAXIMO_SIMBOLO = 258;
  static constexpr std::size_t HOLGURA = 128;

  explicit Inflador(std::vector<std::span<const std::uint8_t>> piezas);
  ~Inflador();
  Inflador(const Inflador&) = delete;
  Inflador& operator=(const Inflador&) = delete;

  // Decodes into salida[hecho, …) until hecho ≥ objetivo or the stream
  // ends; `hecho` is updated. Block headers and blocks that write nothing
  // may be read past the target (so a stream may end, Fin, in the same
  // call). The buffer must hold objetivo + MAXIMO_SIMBOLO + HOLGURA bytes.
  // After Fin, Defecto or SinDatos every further call answers the same.
  EstadoInflado inflar(std::uint8_t* salida, std::size_t& hecho, std::size_t objetivo);

  // Once the output is all there: reads on, allowing no further output
  // byte, to the stream's end. Fin when only block ends and empty blocks
  // were left; Defecto when anything would still have been written.
  EstadoInflado terminar();

  // The stream's own Adler-32 (after Fin).
  std::uint32_t adler_leido() const noexcept;

  // Bytes written by every call so far.
  std::uint64_t total() const noexcept;

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

}  // namespace tipomorfo::imagen_interna
