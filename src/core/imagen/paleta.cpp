// expandir_paleta: a picture kept as palette indices turned into the
// samples of its layout, one palette look-up a pixel, in the index buffer
// itself: from the last pixel backwards, pixel i's samples go to
// [i·nc, (i+1)·nc), at or after index i, so no index still to be read is
// overwritten. The buffer grows (once) to the samples' size first.
#include <cstring>

#include "core/imagen/imagen.hpp"

namespace tipomorfo {

void expandir_paleta(ImagenDecodificada& imagen) {
  if (imagen.paleta.empty()) return;
  const std::size_t n = std::size_t{imagen.ancho} * imagen.alto;
  const std::size_t nc = canales(imagen.disposicion);  // 3 or 4
  std::array<std::uint8_t, 4> tabla[256];
  for (std::size_t i = 0; i < 256; ++i) tabla[i] = imagen.paleta[i];
  if (imagen.muestras.capacity() < n * nc) {
    BytesSinCeros mayor;
    dimensionar_muestras(mayor, n * nc);  // the first n bytes are copied, the rest written below
    std::memcpy(mayor.data(), imagen.muestras.data(), n);
    imagen.muestras = std::move(mayor);
  } else {
    imagen.muestras.resize(n * nc);  // the bytes added are written below
  }
  std::uint8_t* p = imagen.muestras.data();
  if (nc == 4) {
    for (std::size_t i = n; i-- > 0;) {
      const auto& c = tabla[p[i]];
      std::memcpy(p + 4 * i, c.data(), 4);
    }
  } else {
    // Three bytes a pixel stored as one 4-byte word from the byte before
    // the pixel's own: that byte belongs to pixel i − 1, written after
    // this one, and lies past index i − 1, the last index still to be
    // read (3i − 1 > i − 1 for i ≥ 1). Pixel 0 is written on its own.
    std::uint8_t palabras[256][4];
    for (std::size_t v = 0; v < 256; ++v) {
      palabras[v][0] = 0, palabras[v][1] = tabla[v][0], palabras[v][2] = tabla[v][1], palabras[v][3] = tabla[v][2];
    }
    for (std::size_t i = n; i-- > 1;) std::memcpy(p + 3 * i - 1, palabras[p[i]], 4);
    const auto& c = tabla[p[0]];
    p[0] = c[0], p[1] = c[1], p[2] = c[2];
  }
  imagen.paleta.clear();
  imagen.paleta.shrink_to_fit();
}

}  // namespace tipomorfo
