// 16-bit PNGs loaded at 8 bits (reduced row by row as they are decoded)
// against the same pictures loaded at 16 bits and read through the 16-bit
// layouts, as the silhouette reads them: every colour type, tRNS, sample
// values around each rounding step, interlacing, and truncated files.
#include <gtest/gtest.h>

#include <spng.h>

#include <cstring>
#include <random>
#include <vector>

#include "../imagen/escribir_png.hpp"
#include "core/figura/pixeles.hpp"
#include "core/imagen/formatos.hpp"
#include "core/imagen/imagen.hpp"

namespace tipomorfo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 16-bit PNG written by libspng. Samples are random, half of them within
// 2 of a value where v / 257 rounds up (257 k + 128), and the first ones
// the extremes.
Bytes png_16_bits(std::uint32_t w, std::uint32_t h, std::uint8_t tipo, bool entrelazado, bool con_trns,
                  std::mt19937& azar) {
  const prueba::Contexto ctx = prueba::codificador_png();
  spng_ihdr ihdr{};
  ihdr.width = w;
  ihdr.height = h;
  ihdr.bit_depth = 16;
  ihdr.color_type = tipo;
  ihdr.interlace_method = entrelazado ? 1 : 0;
  spng_set_ihdr(ctx.get(), &ihdr);
  const unsigned canales = tipo == SPNG_COLOR_TYPE_GRAYSCALE         ? 1
                           : tipo == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                           : tipo == SPNG_COLOR_TYPE_TRUECOLOR       ? 3
                                                                     : 4;
  std::vector<std::uint16_t> valores(std::size_t{w} * h * canales);
  for (std::size_t i = 0; i < valores.size(); ++i) {
    const std::uint32_t k = azar() % 255;
    valores[i] = i == 0 ? 0 : i == 1 ? 65535 : azar() % 2 ? static_cast<std::uint16_t>(azar())
                                                           : static_cast<std::uint16_t>(257 * k + 126 + azar() % 5);
  }
  if (con_trns) {
    spng_trns trns{};
    trns.gray = valores[2 % valores.size()];
    trns.red = valores[0];
    trns.green = valores[1 % valores.size()];
    trns.blue = valores[2 % valores.size()];
    spng_set_trns(ctx.get(), &trns);
  }
  Bytes crudo;  // big-endian, as stored
  for (std::uint16_t v : valores) {
    crudo.push_back(static_cast<std::uint8_t>(v >> 8));
    crudo.push_back(static_cast<std::uint8_t>(v));
  }
  return prueba::terminar_png(ctx.get(), crudo, SPNG_FMT_RAW);
}

Resultado<ImagenDecodificada> cargar(const Bytes& png, Profundidad profundidad) {
  return cargar_imagen(Imagen{Imagen::Bytes{png}}, {}, Paleta::Indices, profundidad);
}

// Every pixel as the silhouette reads it.
std::vector<std::array<std::uint8_t, 4>> pixeles_de(const ImagenDecodificada& img) {
  std::vector<std::array<std::uint8_t, 4>> px;
  pixeles::con_lector(img.disposicion, [&](auto lector) {
    using L = decltype(lector);
    for (std::size_t i = 0; i < std::size_t{img.ancho} * img.alto; ++i) {
      const pixeles::Rgba c = L::leer(img.muestras.data() + i * L::paso);
      px.push_back({c.r, c.g, c.b, c.a});
    }
  });
  return px;
}

TEST(ProfundidadPng, OchoBitsSeLeeIgualQueDieciseis) {
  struct Caso {
    std::uint8_t tipo;
    bool trns, entrelazado;
    Disposicion ocho;
  };
  const Caso casos[] = {
      {SPNG_COLOR_TYPE_GRAYSCALE, false, false, Disposicion::Gris8},
      {SPNG_COLOR_TYPE_GRAYSCALE, true, false, Disposicion::GrisAlfa8},
      {SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, false, false, Disposicion::GrisAlfa8},
      {SPNG_COLOR_TYPE_TRUECOLOR, false, false, Disposicion::Rgb8},
      {SPNG_COLOR_TYPE_TRUECOLOR, true, false, Disposicion::Rgba8},
      {SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, false, false, Disposicion::Rgba8},
      {SPNG_COLOR_TYPE_TRUECOLOR, false, true, Disposicion::Rgb16},  // interlaced: stays at 16 bits
  };
  std::mt19937 azar(18);
  for (const Caso& c : casos) {
    for (auto [w, h] : {std::pair{1u, 1u}, std::pair{37u, 5u}, std::pair{3u, 64u}}) {
      SCOPED_TRACE(testing::Message() << "tipo " << int{c.tipo} << " trns " << c.trns << " entrelazado "
                                      << c.entrelazado << " " << w << "x" << h);
      const Bytes png = png_16_bits(w, h, c.tipo, c.entrelazado, c.trns, azar);
      auto completa = cargar(png, Profundidad::Completa);
      auto ocho = cargar(png, Profundidad::Ocho);
      ASSERT_TRUE(completa.ok());
      ASSERT_TRUE(ocho.ok());
      EXPECT_EQ(ocho->disposicion, c.ocho);
      EXPECT_EQ(ocho->ancho, w);
      EXPECT_EQ(ocho->alto, h);
      EXPECT_EQ(ocho->muestras.size(), std::size_t{w} * h * canales(c.ocho) * bytes_por_muestra(c.ocho));
      EXPECT_EQ(pixeles_de(*ocho), pixeles_de(*completa));
    }
  }
}

TEST(ProfundidadPng, ReduccionIgualQueLaDeCadaMuestra) {
  // Every 16-bit value at once (the loop's vector steps and its tail),
  // against the reader of one 16-bit sample.
  std::vector<std::uint8_t> origen(2 * 65536 + 2 * 7), destino(65536 + 7);
  for (std::uint32_t v = 0; v < 65536 + 7; ++v) {
    const auto muestra = static_cast<std::uint16_t>(v);
    std::memcpy(origen.data() + 2 * v, &muestra, 2);
  }
  imagen_interna::reducir_a_ocho_bits(origen.data(), destino.size(), destino.data());
  for (std::size_t i = 0; i < destino.size(); ++i) ASSERT_EQ(destino[i], pixeles::de16(origen.data() + 2 * i)) << i;
}

TEST(ProfundidadPng, TruncadoFallaIgualAOchoBits) {
  std::mt19937 azar(7);
  const Bytes png = png_16_bits(40, 30, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, false, false, azar);
  for (std::size_t corte : {png.size() / 3, png.size() / 2, png.size() - 20}) {
    SCOPED_TRACE(corte);
    const Bytes corto(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(corte));
    auto completa = cargar(corto, Profundidad::Completa);
    auto ocho = cargar(corto, Profundidad::Ocho);
    ASSERT_FALSE(completa.ok());
    ASSERT_FALSE(ocho.ok());
    EXPECT_EQ(ocho.error().imagen().es_entrada_salida, completa.error().imagen().es_entrada_salida);
    EXPECT_EQ(ocho.error().mensaje(), completa.error().mensaje());
  }
}

}  // namespace
}  // namespace tipomorfo
