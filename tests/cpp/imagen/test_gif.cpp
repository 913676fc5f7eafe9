// GIF pixels the first frame does not paint: the logical screen outside a
// smaller frame is transparent black, and an index past the palette is
// opaque black. Neither is written by the decoder, so these bytes must come
// out as zeros rather than whatever the sample buffer held.
#include "ayuda.hpp"

namespace tipomorfo::prueba {
namespace {

// A 4×3 screen with one 2×1 frame at (1, 1): pixel indices 1 (white) and
// 3, past the two-colour global palette.
Bytes gif_marco_pequeno() {
  Bytes b = texto("GIF89a");
  u16(b, 4);
  u16(b, 3);
  b.insert(b.end(), {0x80, 0, 0, 10, 20, 30, 255, 255, 255});  // two-colour global palette
  b.push_back(0x2C);
  for (std::uint32_t v : {1, 1, 2, 1}) u16(b, v);
  b.push_back(0);
  // LZW, minimum code size 2, 3-bit codes from the least significant bit:
  // clear (4), 1, 3, end (5).
  b.insert(b.end(), {2, 2, 0xCC, 0x0A, 0, 0x3B});
  return b;
}

TEST(Gif, LoQueElCuadroNoPintaEsNegro) {
  const auto r = de_bytes(gif_marco_pequeno());
  ASSERT_TRUE(r.ok()) << texto_de(r);
  EXPECT_EQ(r->ancho, 4u);
  EXPECT_EQ(r->alto, 3u);
  EXPECT_EQ(r->disposicion, Disposicion::Rgba8);
  Bytes esperado(4 * 3 * 4, 0);
  const std::size_t blanco = (1 * 4 + 1) * 4, fuera_de_paleta = (1 * 4 + 2) * 4;
  for (int c = 0; c < 4; ++c) esperado[blanco + c] = 255;
  esperado[fuera_de_paleta + 3] = 255;
  EXPECT_EQ(muestras_de(*r), esperado);
}

}  // namespace
}  // namespace tipomorfo::prueba
