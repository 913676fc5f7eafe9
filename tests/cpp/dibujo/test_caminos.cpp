// Every drawing the same whichever fast path the processor takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/dibujo/dibujo.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo {
namespace {

using rapido::Camino;

// A noisy ring with a bar through it on a light background, in the given
// layout (8-bit grey, RGB or RGBA, transparent outside the ring when asked).
ImagenDecodificada anillo(std::uint32_t ancho, std::uint32_t alto, Disposicion disposicion, unsigned semilla) {
  std::mt19937 azar(semilla);
  ImagenDecodificada im;
  im.ancho = ancho;
  im.alto = alto;
  im.disposicion = disposicion;
  for (std::uint32_t y = 0; y < alto; ++y) {
    for (std::uint32_t x = 0; x < ancho; ++x) {
      const std::int64_t dx = std::int64_t{2} * x - ancho, dy = std::int64_t{2} * y - alto, d = dx * dx + dy * dy,
                         r = std::int64_t{ancho} * ancho;
      const bool figura = (d < r / 2 && d > r / 10) || (y > alto / 2 && y < alto / 2 + 3);
      // Distances spread over the whole scale, so that any path that is off
      // by one anywhere moves a pixel across the threshold.
      const int base = figura ? 20 + static_cast<int>((x * 7 + y * 3) % 110) : 120 + static_cast<int>((x * y) % 110);
      const auto canal = [&](int c) { return static_cast<std::uint8_t>(base + c * 7 + azar() % 24); };
      switch (disposicion) {
        case Disposicion::Gris8:
          im.muestras.push_back(canal(0));
          break;
        case Disposicion::Rgba8:
          im.muestras.insert(im.muestras.end(), {canal(0), canal(1), canal(2), static_cast<std::uint8_t>(figura ? 255 : 0)});
          break;
        default:
          im.muestras.insert(im.muestras.end(), {canal(0), canal(1), canal(2)});
      }
    }
  }
  return im;
}

TEST(Caminos, CadaCaminoDibujaLoMismo) {
  std::vector<Camino> caminos;
  for (Camino c : {Camino::Simple, Camino::Ssse3, Camino::Avx2, Camino::Avx512})
    if (rapido::disponible(c)) caminos.push_back(c);
  ASSERT_EQ(caminos.front(), Camino::Simple);

  const std::string texto = "la tipografía también es un dibujo ";
  int casos = 0;
  for (const auto& [w, h] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {23, 9}, {97, 61}, {640, 130}}) {
    for (Disposicion d : {Disposicion::Gris8, Disposicion::Rgb8, Disposicion::Rgba8}) {
      const ImagenDecodificada im = anillo(w, h, d, w + h);
      for (const bool color : {false, true}) {
        for (const bool huecos : {false, true}) {
          for (const std::optional<std::uint8_t> umbral : {std::optional<std::uint8_t>{}, {std::uint8_t{60}}}) {
            Opciones o;
            o.umbral = umbral;
            o.ancho = Ancho::Auto();
            o.color = color;
            o.huecos = huecos;
            std::string referencia;
            for (Camino c : caminos) {
              const rapido::CaminoForzado forzado(c);
              // Forced to AVX-512, the kernels with a path of their own
              // there take it and every other kernel its AVX2 one.
              ASSERT_EQ(rapido::elegido_con_avx512(), c);
              ASSERT_EQ(rapido::elegido(), c == Camino::Avx512 ? Camino::Avx2 : c);
              const auto dibujo = dibujar_texto(im, texto, o);
              const std::string obtenido = dibujo ? *dibujo : "error: " + dibujo.error().texto();
              if (c == Camino::Simple) {
                referencia = obtenido;
              } else {
                EXPECT_EQ(obtenido, referencia) << w << "x" << h << " camino " << static_cast<int>(c);
              }
            }
            ++casos;
          }
        }
      }
    }
  }
  EXPECT_EQ(casos, 96);
}

}  // namespace
}  // namespace tipomorfo
