// The 512 MiB sample budget is checked from the header, before any pixel
// buffer exists: headers claiming huge pictures fail at once with "Memory
// limit exceeded", whatever little data follows them.
#include "ayuda.hpp"

namespace tipomorfo::prueba {
namespace {

const std::string LIMITE = "Memory limit exceeded";
const std::string FIN = "failed to fill whole buffer";

std::uint32_t crc32(const Bytes& b, std::size_t desde) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = desde; i < b.size(); ++i) {
    c ^= b[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

Bytes png(std::uint32_t ancho, std::uint32_t alto, std::uint8_t profundidad, std::uint8_t tipo) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  u32be(b, 13);
  const std::size_t inicio = b.size();
  for (char c : std::string("IHDR")) b.push_back(static_cast<std::uint8_t>(c));
  u32be(b, ancho);
  u32be(b, alto);
  b.insert(b.end(), {profundidad, tipo, 0, 0, 0});
  u32be(b, crc32(b, inicio));
  return b;
}

// A 32-bit BMP with an alpha mask (RGBA8, 4 bytes a pixel) and no pixels.
Bytes bmp_rgba(std::int32_t ancho, std::int32_t alto) {
  Bytes b = texto("BM");
  u32(b, 0);
  u32(b, 0);
  u32(b, 14 + 40 + 16);
  for (std::uint32_t v : {40u, static_cast<std::uint32_t>(ancho), static_cast<std::uint32_t>(alto)}) u32(b, v);
  u16(b, 1);
  u16(b, 32);
  u32(b, 6);  // BI_ALPHABITFIELDS
  for (int i = 0; i < 5; ++i) u32(b, 0);
  for (std::uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) u32(b, m);
  return b;
}

Bytes gif(std::uint16_t pantalla_ancho, std::uint16_t pantalla_alto) {
  Bytes b = texto("GIF89a");
  u16(b, pantalla_ancho);
  u16(b, pantalla_alto);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two-colour global palette
  b.push_back(0x2C);
  for (int i = 0; i < 2; ++i) u16(b, 0);
  u16(b, 1);
  u16(b, 1);
  b.push_back(0);
  b.insert(b.end(), {2, 2, 0x4C, 0x01, 0, 0x3B});
  return b;
}

Bytes jpeg(std::uint8_t sof, std::uint16_t ancho, std::uint16_t alto) {
  Bytes b = {0xFF, 0xD8, 0xFF, sof, 0, 17, 8};
  b.insert(b.end(), {static_cast<std::uint8_t>(alto >> 8), static_cast<std::uint8_t>(alto),
                     static_cast<std::uint8_t>(ancho >> 8), static_cast<std::uint8_t>(ancho), 3});
  for (std::uint8_t c = 1; c <= 3; ++c) b.insert(b.end(), {c, 0x11, 0});
  b.insert(b.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0, 0, 0, 0xFF, 0xD9});
  return b;
}

Bytes webp_animado(std::uint32_t ancho, std::uint32_t alto) {
  Bytes b = texto("RIFF");
  u32(b, 4 + 8 + 10);
  for (char c : std::string("WEBPVP8X")) b.push_back(static_cast<std::uint8_t>(c));
  u32(b, 10);
  b.insert(b.end(), {0x12, 0, 0, 0});  // animation and alpha
  for (std::uint32_t v : {ancho - 1, alto - 1}) {
    b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v >> 16)});
  }
  return b;
}

TEST(Limite, CabecerasDeImagenesEnormesFallanAntesDeDecodificar) {
  const std::pair<const char*, Bytes> casos[] = {
      {"PNG 100000 x 100000 RGBA8", png(100000, 100000, 8, 6)},
      {"PNG 2^31-1 x 2^31-1 grey 1 bit", png(0x7FFFFFFF, 0x7FFFFFFF, 1, 0)},
      {"PNG 16384 x 16385 grey 16 bit", png(16384, 16385, 16, 0)},
      {"BMP 100000 x 100000", bmp_rgba(100000, 100000)},
      {"BMP 2^31-1 x -(2^31-1)", bmp_rgba(0x7FFFFFFF, -0x7FFFFFFF)},
      {"GIF 65535 x 65535 screen", gif(65535, 65535)},
      {"JPEG 65500 x 65500", jpeg(0xC0, 65500, 65500)},
      {"WebP 16383 x 16383 canvas", webp_animado(16383, 16383)},
  };
  for (const auto& [nombre, datos] : casos) {
    const auto r = de_bytes(datos);
    ASSERT_FALSE(r.ok()) << nombre;
    EXPECT_EQ(r.error().imagen().texto, LIMITE) << nombre;
    EXPECT_FALSE(r.error().imagen().es_entrada_salida) << nombre;
  }
}

TEST(Limite, ExactamenteElLimitePasa) {
  // 16384 × 8192 × 4 bytes = 536,870,912: within the budget, so the decoder
  // goes on and finds that the pixels are missing (before allocating them).
  EXPECT_EQ(texto_de(de_bytes(bmp_rgba(16384, 8192))), FIN);
  EXPECT_EQ(texto_de(de_bytes(bmp_rgba(16384, -8192))), FIN);
  EXPECT_EQ(texto_de(de_bytes(bmp_rgba(16384, 8193))), LIMITE);
  EXPECT_EQ(texto_de(de_bytes(bmp_rgba(16385, 8192))), LIMITE);
  // 16384 × 16384 × 2 bytes, likewise: the PNG ends after its header.
  EXPECT_EQ(texto_de(de_bytes(png(16384, 16384, 16, 0))), FIN);
}

TEST(Limite, ElTrabajoDelDecodificadorCuentaContraLoQueQueda) {
  // 8000 × 8000 RGB is 192 MB of samples, but a progressive file keeps
  // 2 bytes of coefficients per sample besides: 576 MB in all.
  EXPECT_EQ(texto_de(de_bytes(jpeg(0xC2, 8000, 8000))), LIMITE);
  // An animated WebP canvas needs two more RGBA canvases and a frame:
  // 8000 × 8000 × 4 alone fits, with them it does not.
  EXPECT_EQ(texto_de(de_bytes(webp_animado(8000, 8000))), LIMITE);
}

TEST(Limite, BytesMasLargosQueUnArchivoPermitido) {
  // The bound a file read has holds for bytes too: a valid tiny picture
  // followed by more than the most an encoded picture may hold is refused
  // before any decoding, like a file of that size.
  Bytes datos = PNG_DIMINUTO;
  datos.resize(LIMITE_ARCHIVO + 1);
  EXPECT_EQ(texto_de(de_bytes(std::move(datos))), LIMITE);
  datos = PNG_DIMINUTO;
  datos.resize(LIMITE_ARCHIVO);
  EXPECT_TRUE(de_bytes(std::move(datos)).ok());
}

}  // namespace
}  // namespace tipomorfo::prueba
