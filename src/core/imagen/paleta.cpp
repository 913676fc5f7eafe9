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
    for (std::size_t i = n; i-- > 0;) {
      const auto& c = tabla[p[i]];
      p[3 * i] = c[0], p[3 * i + 1] = c[1], p[3 * i + 2] = c[2];
    }
  }
  imagen.paleta.clear();
  imagen.paleta.shrink_to_fit();
}

}  // namespace tipomorfo
