// JPEG decoding that did not finish: a file whose decompression meets a
// warning and later a fatal error is refused, whatever the heap held before
// (the sample buffer is not zeroed); so is a progressive file with a
// warning, while warnings alone in a sequential file give the whole picture.
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ayuda.hpp"

namespace tipomorfo::prueba {
namespace {

constexpr int ANCHO = 64, ALTO = 48;

// A dark ring on white, as a progressive JPEG (several scans) or a
// sequential one.
Bytes jpeg_anillo(bool progresivo = true) {
  std::vector<std::uint8_t> px(std::size_t{ANCHO} * ALTO * 3, 255);
  for (int y = 0; y < ALTO; ++y) {
    for (int x = 0; x < ANCHO; ++x) {
      const int dx = x - ANCHO / 2, dy = y - ALTO / 2, r2 = dx * dx + dy * dy;
      if (r2 < 20 * 20 && r2 > 8 * 8) {
        std::uint8_t* p = &px[(std::size_t(y) * ANCHO + x) * 3];
        p[0] = 180, p[1] = 20, p[2] = 40;
      }
    }
  }
  tjhandle h = tjInitCompress();
  unsigned char* salida = nullptr;
  unsigned long largo = 0;
  const int r = tjCompress2(h, px.data(), ANCHO, 0, ALTO, TJPF_RGB, &salida, &largo, TJSAMP_420, 90,
                            progresivo ? TJFLAG_PROGRESSIVE : 0);
  Bytes jpeg;
  if (r == 0) jpeg.assign(salida, salida + largo);
  tjFree(salida);
  tjDestroy(h);
  return jpeg;
}

// Where each start-of-scan marker (FF DA) begins: segments are skipped by
// their length, entropy-coded data byte by byte up to the next marker.
std::vector<std::size_t> barridos(const Bytes& j) {
  std::vector<std::size_t> sos;
  std::size_t p = 2;
  while (p + 4 <= j.size()) {
    if (j[p] != 0xFF) {
      ++p;  // entropy-coded data
      continue;
    }
    const std::uint8_t m = j[p + 1];
    if (m == 0x00 || m == 0xFF || (m >= 0xD0 && m <= 0xD7)) {
      p += m == 0xFF ? 1 : 2;
      continue;
    }
    if (m == 0xD9) break;
    if (m == 0xDA) sos.push_back(p);
    p += 2 + ((std::size_t{j[p + 2]} << 8) | j[p + 3]);
  }
  return sos;
}

// Three stray bytes before the second scan (a warning), and in the third
// scan's header a component id the frame does not have (a fatal error).
Bytes danar(Bytes j, bool avisar, bool romper) {
  const std::vector<std::size_t> sos = barridos(j);
  EXPECT_GE(sos.size(), 3u);
  if (sos.size() < 3) return j;
  if (romper) j[sos[2] + 5] = 0x7F;  // FF DA, length (2), Ns, then the first Cs
  if (avisar) j.insert(j.begin() + static_cast<std::ptrdiff_t>(sos[1]), {0x01, 0x02, 0x03});
  return j;
}

TEST(JpegDanado, AvisoYLuegoErrorSeRechazaConCualquierMontonPrevio) {
  const Bytes intacto = jpeg_anillo();
  ASSERT_FALSE(intacto.empty());
  const Bytes danado = danar(intacto, true, true);
  // The heap states: fresh, after blocks of the picture's size filled with
  // different bytes were freed, after the intact picture was decoded.
  const std::size_t bytes = std::size_t{ANCHO} * ALTO * 3;
  for (int relleno : {-1, 0x00, 0xFF, 0x5A}) {
    if (relleno >= 0) {
      auto bloque = std::make_unique<std::uint8_t[]>(bytes);
      std::fill_n(bloque.get(), bytes, static_cast<std::uint8_t>(relleno));
      volatile std::uint8_t tocado = bloque[bytes - 1];
      (void)tocado;
    }
    const auto r = de_bytes(danado);
    ASSERT_FALSE(r.ok()) << "relleno " << relleno;
    EXPECT_EQ(r.error().imagen().texto.rfind("Format error decoding Jpeg: ", 0), 0u) << texto_de(r);
    ASSERT_TRUE(de_bytes(intacto).ok());
  }
}

TEST(JpegDanado, SoloElErrorSeRechazaYUnAvisoEnUnProgresivoTambien) {
  const Bytes intacto = jpeg_anillo();
  ASSERT_TRUE(de_bytes(intacto).ok());
  const auto roto = de_bytes(danar(intacto, false, true));
  ASSERT_FALSE(roto.ok());
  EXPECT_NE(texto_de(roto).find("component"), std::string::npos) << texto_de(roto);
  // Incomplete progressive coefficients are smoothed by the library from
  // working memory it never wrote: refused.
  const auto avisado = de_bytes(danar(intacto, true, false));
  ASSERT_FALSE(avisado.ok());
  EXPECT_NE(texto_de(avisado).find("extraneous bytes"), std::string::npos) << texto_de(avisado);
}

// A sequential file, before its end-of-image marker: three stray bytes (a
// warning, met after the last row) and a table with an index libjpeg does
// not have (a fatal error).
Bytes secuencial_danado(bool avisar, bool romper) {
  Bytes j = jpeg_anillo(false);
  Bytes cola;
  if (avisar) cola = {0x01, 0x02, 0x03};
  if (romper) {
    const Bytes dqt = {0xFF, 0xDB, 0x00, 0x43, 0x0F};
    cola.insert(cola.end(), dqt.begin(), dqt.end());
    cola.insert(cola.end(), 64, 1);
  }
  j.insert(j.end() - 2, cola.begin(), cola.end());
  return j;
}

TEST(JpegDanado, SecuencialAvisoYLuegoErrorSeRechazaYSoloElAvisoDaLaImagenEntera) {
  const auto referencia = de_bytes(jpeg_anillo(false));
  ASSERT_TRUE(referencia.ok()) << texto_de(referencia);
  for (bool avisar : {false, true}) {
    const auto r = de_bytes(secuencial_danado(avisar, true));
    ASSERT_FALSE(r.ok()) << avisar;
    EXPECT_NE(texto_de(r).find("DQT"), std::string::npos) << texto_de(r);
  }
  // The stray bytes come after the last row: the picture is the same.
  const auto avisado = de_bytes(secuencial_danado(true, false));
  ASSERT_TRUE(avisado.ok()) << texto_de(avisado);
  EXPECT_EQ(muestras_de(avisado.valor()), muestras_de(referencia.valor()));
}

}  // namespace
}  // namespace tipomorfo::prueba
