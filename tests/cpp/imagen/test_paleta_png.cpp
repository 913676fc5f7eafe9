// Palette PNGs kept as indices, expanded afterwards, against libspng's own
// expansion to RGB8 or RGBA8: bit depths, interlacing, a tRNS shorter than
// the palette and indices past it.
#include <gtest/gtest.h>

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "ayuda.hpp"
#include "escribir_png.hpp"
#include "core/imagen/formatos.hpp"

namespace tipomorfo {
namespace {

using prueba::Bytes;

// A palette PNG of random packed indices, written by libspng.
Bytes png_con_paleta(std::uint32_t w, std::uint32_t h, std::uint8_t bits, bool entrelazado, unsigned entradas,
                     unsigned con_alfa, std::mt19937& azar) {
  const prueba::Contexto ctx = prueba::codificador_png();
  spng_ihdr ihdr{};
  ihdr.width = w;
  ihdr.height = h;
  ihdr.bit_depth = bits;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  ihdr.interlace_method = entrelazado ? 1 : 0;
  spng_set_ihdr(ctx.get(), &ihdr);
  spng_plte plte{};
  // With fewer entries than the bit depth can index, the random samples below also name colours
  // the palette does not have.
  plte.n_entries = entradas;
  for (unsigned i = 0; i < entradas; ++i) {
    plte.entries[i] = {static_cast<std::uint8_t>(azar()), static_cast<std::uint8_t>(azar()),
                       static_cast<std::uint8_t>(azar()), 0};
  }
  spng_set_plte(ctx.get(), &plte);
  // With zero alphas no tRNS chunk is written at all, and that is what makes the test expect RGB8
  // instead of RGBA8. A tRNS shorter than the palette leaves the remaining entries opaque.
  if (con_alfa > 0) {
    spng_trns trns{};
    trns.n_type3_entries = con_alfa;
    for (unsigned i = 0; i < con_alfa; ++i) trns.type3_alpha[i] = static_cast<std::uint8_t>(azar());
    spng_set_trns(ctx.get(), &trns);
  }
  // Each row is rounded up to whole bytes before multiplying by the height: 13 pixels at 1 bit
  // take (13 + 7) / 8 = 2 bytes, so 7 rows take 14.
  Bytes crudo((std::size_t{w} * bits + 7) / 8 * h);
  for (auto& b : crudo) b = static_cast<std::uint8_t>(azar());
  // SPNG_FMT_PNG takes the samples as already packed at the header's bit depth, so the random
  // bytes go in as they are.
  return prueba::terminar_png(ctx.get(), crudo, SPNG_FMT_PNG);
}

TEST(PaletaPng, IndicesExpandidosIgualQueLaExpansionDeLibspng) {
  struct Caso {
    std::uint8_t bits;
    unsigned entradas, con_alfa;
  };
  // Fewer entries than the depth can index leave indices past the palette.
  const Caso casos[] = {{1, 2, 0}, {1, 1, 1}, {2, 3, 0}, {2, 4, 2}, {4, 5, 0},
                        {4, 16, 16}, {8, 256, 0}, {8, 100, 0}, {8, 200, 37}};
  // The fixed seed repeats the same pictures on every run. The generator is shared by all cases,
  // so adding or reordering one changes the pictures after it.
  std::mt19937 azar(7);
  for (const Caso& c : casos) {
    for (const bool entrelazado : {false, true}) {
      for (auto [w, h] : {std::pair{1u, 1u}, {3u, 1u}, {13u, 7u}, {70u, 33u}}) {
        const Bytes png = png_con_paleta(w, h, c.bits, entrelazado, c.entradas, c.con_alfa, azar);
        auto indices = imagen_interna::decodificar_png(png, true);
        const auto expandida = imagen_interna::decodificar_png(png, false);
        ASSERT_TRUE(indices.ok() && expandida.ok()) << prueba::texto_de(indices) << " " << prueba::texto_de(expandida);
        // The palette has 256 entries whatever the file's depth or palette size, so every one-byte
        // index has an entry, even one past the file's own palette.
        ASSERT_EQ(indices->paleta.size(), 256u);
        ASSERT_EQ(indices->muestras.size(), std::size_t{w} * h);
        // Before expansion the layout already names the format the pixels will have, while the
        // samples still hold one byte per pixel.
        EXPECT_EQ(indices->disposicion, c.con_alfa > 0 ? Disposicion::Rgba8 : Disposicion::Rgb8);
        // Expansion works in place, so the checks on the indexed form have to come before it.
        expandir_paleta(*indices);
        EXPECT_EQ(indices->disposicion, expandida->disposicion);
        EXPECT_EQ(prueba::muestras_de(*indices), prueba::muestras_de(*expandida))
            << int(c.bits) << " bits, " << c.entradas << " entries, " << w << "x" << h << " interlaced "
            << entrelazado;
      }
    }
  }
}

TEST(PaletaPng, TruncadoFallaIgualConIndices) {
  std::mt19937 azar(8);
  const Bytes png = png_con_paleta(40, 30, 8, false, 256, 0, azar);
  // The first cut falls halfway through the file. The closing IEND chunk takes 12 bytes, so
  // dropping 13 also takes the last byte of the chunk before it.
  for (std::size_t corte : {png.size() / 2, png.size() - 13}) {
    const Bytes corto(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(corte));
    EXPECT_EQ(prueba::texto_de(imagen_interna::decodificar_png(corto, true)),
              prueba::texto_de(imagen_interna::decodificar_png(corto, false)));
  }
}

}  // namespace
}  // namespace tipomorfo
