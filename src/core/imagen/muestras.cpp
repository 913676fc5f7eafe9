// The sample buffer of a decoded picture. A picture-sized buffer is fresh
// memory, touched page by page as the decoder writes it (or as it is
// zeroed, for a decoder that may leave bytes unwritten); it is advised
// for huge pages before the first touch (sistema/memoria.hpp).
#include "core/imagen/imagen.hpp"
#include "sistema/memoria.hpp"

namespace tipomorfo {

namespace {

// Gives `muestras` room for `bytes` bytes, advised for huge pages when the
// buffer is picture-sized and fresh; size and contents are unchanged
// unless the buffer has to be replaced (then it is left empty).
void reservar_muestras(BytesSinCeros& muestras, std::size_t bytes) {
  if (bytes >= sistema::BLOQUE_GRANDE && muestras.capacity() < bytes) {
    BytesSinCeros().swap(muestras);
    muestras.reserve(bytes);
    sistema::aconsejar_paginas_grandes(muestras.data(), bytes);
  }
}

}  // namespace

void dimensionar_muestras(BytesSinCeros& muestras, std::size_t bytes) {
  reservar_muestras(muestras, bytes);
  muestras.resize(bytes);  // new bytes left unwritten
}

void dimensionar_muestras_en_cero(BytesSinCeros& muestras, std::size_t bytes) {
  reservar_muestras(muestras, bytes);
  muestras.assign(bytes, 0);
}

}  // namespace tipomorfo
