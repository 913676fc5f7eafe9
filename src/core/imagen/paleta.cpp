// expandir_paleta: a picture kept as palette indices turned into the
// samples of its layout, one palette look-up a pixel.
#include <cstring>

#include "core/imagen/imagen.hpp"

namespace tipomorfo {

void expandir_paleta(ImagenDecodificada& imagen) {
  if (imagen.paleta.empty()) return;
  const std::size_t n = std::size_t{imagen.ancho} * imagen.alto;
  const std::size_t nc = canales(imagen.disposicion);  // 3 or 4
  std::array<std::uint8_t, 4> tabla[256];
  for (std::size_t i = 0; i < 256; ++i) tabla[i] = imagen.paleta[i];
  BytesSinCeros muestras;
  dimensionar_muestras(muestras, n * nc);  // not zeroed: every pixel is written below
  const std::uint8_t* indice = imagen.muestras.data();
  std::uint8_t* p = muestras.data();
  if (nc == 4) {
    for (std::size_t i = 0; i < n; ++i, p += 4) std::memcpy(p, tabla[indice[i]].data(), 4);
  } else {
    for (std::size_t i = 0; i < n; ++i, p += 3) {
      const auto& c = tabla[indice[i]];
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
  }
  imagen.muestras = std::move(muestras);
  imagen.paleta.clear();
  imagen.paleta.shrink_to_fit();
}

}  // namespace tipomorfo
