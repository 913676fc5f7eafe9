// Ventana: an encoded file's bytes read front to back by a decoder, whether
// the whole file is already in memory or comes from a file read as the
// decoder goes. The decoder asks for the next n bytes (pedir), reads them
// in place and moves past them (avanzar). From memory nothing is copied.
// From a source, each request reads what the buffer lacks for it, exactly
// that much, into one buffer that is reused and grows to the largest
// request: memory holds a request, never the file.
//
// The buffer is not zeroed: a view never reaches past the bytes the source
// gave, so every byte a decoder sees came from the file.
//
// A decoder that wants the next bytes somewhere of its own (rows that need
// no conversion) has them copied there (copiar): what the buffer holds
// first, the rest read from the source straight into place.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/comun/bytes_sin_ceros.hpp"
#include "core/imagen/formatos.hpp"

namespace tipomorfo::imagen_interna {

class Ventana {
 public:
  // The whole file, in memory.
  explicit Ventana(Datos todo) noexcept : datos_(todo.data()), fin_(todo.size()), agotada_(true) {}
  // A source read on demand; `leer` (and `tramos`, its vectored form, when
  // given) must outlive the window.
  explicit Ventana(const LeerBytes& leer, const LeerTramos* tramos = nullptr) noexcept
      : leer_(&leer), tramos_(tramos) {}
  Ventana(const Ventana&) = delete;
  Ventana& operator=(const Ventana&) = delete;

  // The next min(n, what the file still has) bytes from the current
  // position; fewer than n only when the file ends first. A failed read is
  // the source's error. The view lasts until the next call.
  Resultado<Datos> pedir(std::size_t n);
  // Moves past n bytes of the last view (n at most its size).
  void avanzar(std::size_t n) noexcept { ini_ += n; }
  // Moves past n bytes, read and dropped where not yet read: how many
  // there were (fewer than n when the file ends first).
  Resultado<std::uint64_t> saltar(std::uint64_t n);
  // Bytes after the position that a request for no more than them finds
  // without reading.
  std::size_t disponibles() const noexcept { return fin_ - ini_; }
  // Fills the stretches, in order, with the next bytes and moves past them:
  // how many there were, fewer than the stretches hold only when the file
  // ends first. A failed read is the source's error.
  Resultado<std::size_t> copiar(std::span<const Tramo> tramos);

 private:
  // Straight from the source into the stretches: how many bytes it gave.
  Resultado<std::size_t> de_la_fuente(std::span<const Tramo> tramos);

  const LeerBytes* leer_ = nullptr;
  const LeerTramos* tramos_ = nullptr;
  BytesSinCeros buffer_;
  const std::uint8_t* datos_ = nullptr;  // the file or buffer_: [ini_, fin_) came from the file
  std::size_t ini_ = 0, fin_ = 0;
  bool agotada_ = false;  // the source has given its last byte
};

}  // namespace tipomorfo::imagen_interna
