// Frame count of a seamless loop and the heartbeat's zoom factor per frame.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animacion/fotogramas/animacion.hpp"

namespace tipomorfo {

namespace {

std::uint64_t mcd(std::uint64_t a, std::uint64_t b) noexcept {
  while (b != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

std::uint64_t fotogramas_automaticos(std::uint64_t n, std::uint64_t paso, float latido) {
  if (paso == 0) return latido > 0.0f ? FOTOGRAMAS_LATIDO : 1;
  // After n / gcd(n, paso) frames the offset has advanced by a whole number
  // of letter sequences, so the frame after the last repeats the first.
  // n is never 0 for real letters; gcd(0, paso) = paso keeps this total.
  const std::uint64_t g = mcd(n, paso);
  return std::min(n / g, FOTOGRAMAS_MAXIMOS);
}

float escala_latido(std::uint64_t j, std::uint64_t n, float latido) {
  const float x = static_cast<float>(j) / static_cast<float>(n);
  const float da = (x - 0.1f) / 0.06f;
  const float a = std::exp(-(da * da));
  const float db = (x - 0.32f) / 0.07f;
  const float b = 0.6f * std::exp(-(db * db));
  float m = std::fmax(a, b);
  if (std::isnan(m)) m = a;
  return 1.0f - (1.0f - m) * latido;
}

}  // namespace tipomorfo
