// Colour statistics of the figure mask: order statistics from histograms,
// the colour distance and the automatic threshold.
#include <algorithm>
#include <cmath>

#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"
#include "core/rapido/nucleos.hpp"

namespace tipomorfo::mascara {

std::uint8_t elemento_ordenado(const std::uint64_t (&histograma)[256], std::uint64_t indice) noexcept {
  std::uint64_t vistos = 0;
  for (unsigned v = 0; v < 256; ++v) {
    vistos += histograma[v];
    if (vistos > indice) return static_cast<std::uint8_t>(v);
  }
  return 255;
}

std::uint8_t distancia(Rgb color, Rgb fondo) noexcept {
  const float dr = static_cast<float>(color.r) - static_cast<float>(fondo.r);
  const float dg = static_cast<float>(color.g) - static_cast<float>(fondo.g);
  const float db = static_cast<float>(color.b) - static_cast<float>(fondo.b);
  return distancia_de_suma(dr * dr + dg * dg + db * db);
}

TablaDistancias::TablaDistancias(Rgb fondo) : por_suma_(3 * 255 * 255 + 1) {
  const std::uint8_t base[3] = {fondo.r, fondo.g, fondo.b};
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      const int d = v - base[c];
      cuadrados_[c][v] = static_cast<std::uint32_t>(d * d);
    }
  }
  // Every sum below 2^24 converts to float exactly, so the entry equals the
  // formula applied to the float sum of the squared differences. The
  // formula never decreases as the sum grows (square root, multiplication
  // and division by positive constants, rounding and clamping all keep
  // order), so the table is 256 runs of equal values. The run of value k
  // starts near ((k − ½) × 441.7 / 255)², where the unrounded distance
  // reaches k − ½; from there a step or two with the formula itself finds
  // its exact start, and the runs are filled, instead of evaluating all
  // 195076 entries.
  const std::size_t n = por_suma_.size();
  auto valor = [](std::size_t s) { return distancia_de_suma(static_cast<float>(s)); };
  // The first sum whose value is at least k (n when there is none).
  auto inicio = [&](unsigned k) -> std::size_t {
    if (k == 0) return 0;
    const double x = (k - 0.5) * 441.7 / 255.0;
    std::size_t e = std::min(n, static_cast<std::size_t>(std::ceil(x * x)));
    while (e > 0 && valor(e - 1) >= k) --e;
    while (e < n && valor(e) < k) ++e;
    return e;
  };
  std::size_t desde = 0;
  for (unsigned k = 0; k < 256; ++k) {
    const std::size_t hasta = k == 255 ? n : std::max(desde, inicio(k + 1));
    std::fill(por_suma_.begin() + static_cast<std::ptrdiff_t>(desde), por_suma_.begin() + static_cast<std::ptrdiff_t>(hasta),
              static_cast<std::uint8_t>(k));
    desde = hasta;
  }
}

std::uint8_t TablaDistancias::por_formula(std::size_t suma) noexcept {
  return distancia_de_suma(static_cast<float>(suma));
}

std::uint8_t umbral_otsu(const std::uint64_t (&histograma)[256], std::uint64_t total_pixeles) {
  const double n = static_cast<double>(total_pixeles);
  double total = 0.0;
  for (int m = 0; m < 256; ++m) total += static_cast<double>(m) * static_cast<double>(histograma[m]);
  double w_b = 0.0;
  double sum_b = 0.0;
  double mejor = -1.0;
  std::uint8_t umbral = 0;
  for (int m = 0; m < 256; ++m) {
    const double h = static_cast<double>(histograma[m]);
    w_b += h;
    if (w_b == 0.0) continue;
    const double w_f = n - w_b;
    if (w_f == 0.0) break;
    sum_b += static_cast<double>(m) * h;
    const double m_b = sum_b / w_b;
    const double m_f = (total - sum_b) / w_f;
    const double diferencia = m_b - m_f;
    const double puntuacion = diferencia * diferencia * (w_f * w_b);
    if (puntuacion > mejor) {
      mejor = puntuacion;
      umbral = static_cast<std::uint8_t>(m);
    }
  }
  return umbral;
}

}  // namespace tipomorfo::mascara
