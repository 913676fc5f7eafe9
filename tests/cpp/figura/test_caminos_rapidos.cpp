// Every fast path of the figure component against its plain twin.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/figura/silueta.hpp"

namespace tipomorfo {
namespace {

TEST(CaminosRapidos, FilaDeSumasIgualQueLaSimple) {
  std::mt19937 azar(11);
  for (std::size_t ancho : {0, 1, 7, 8, 9, 15, 16, 17, 63, 1000, 4099}) {
    std::vector<std::uint8_t> fila(ancho);
    for (auto& v : fila) v = azar() % 2;
    // Row above near the wrap-around, so that carries cross 2^16.
    std::vector<std::uint16_t> arriba(ancho);
    for (auto& v : arriba) v = static_cast<std::uint16_t>(65530 + azar() % 12);
    for (const std::uint16_t* a : std::vector<const std::uint16_t*>{nullptr, arriba.data()}) {
      std::vector<std::uint16_t> rapida(ancho, 1), simple(ancho, 2);
      mascara::sumar_fila(fila.data(), a, rapida.data(), ancho);
      mascara::sumar_fila_simple(fila.data(), a, simple.data(), ancho);
      ASSERT_EQ(rapida, simple) << ancho;
    }
  }
}

}  // namespace
}  // namespace tipomorfo
