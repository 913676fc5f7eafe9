// PROVISIONAL (replaced by the kernels' branch).
#include "core/rapido/filtros_png.hpp"
#include <cstdlib>
#include <cstring>
namespace tipomorfo::rapido {
bool desfiltrar_fila_simple(std::uint8_t tipo, const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                            unsigned bpp, std::uint8_t* d) noexcept {
  if (tipo > 4) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const int a = i >= bpp ? d[i - bpp] : 0;
    const int b = arriba ? arriba[i] : 0;
    const int c = (arriba && i >= bpp) ? arriba[i - bpp] : 0;
    int pr = 0;
    switch (tipo) {
      case 0: pr = 0; break;
      case 1: pr = a; break;
      case 2: pr = b; break;
      case 3: pr = (a + b) >> 1; break;
      case 4: {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        pr = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      }
    }
    d[i] = static_cast<std::uint8_t>(f[i] + pr);
  }
  return true;
}
bool desfiltrar_fila(std::uint8_t tipo, const std::uint8_t* f, const std::uint8_t* arriba, std::size_t n,
                     unsigned bpp, std::uint8_t* d) noexcept {
  return desfiltrar_fila_simple(tipo, f, arriba, n, bpp, d);
}
}
