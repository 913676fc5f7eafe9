#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "animacion/fotogramas/animacion.hpp"
#include "comun.hpp"
#include "core/dibujo/dibujo.hpp"

namespace tipomorfo {
namespace {

using prueba::imagen_con;
using prueba::lineas;

const std::string TEXTO = "abcdefghij";  // 10 letters; 11 entries with the separator

ImagenDecodificada figura() { return imagen_con(64, 48, prueba::disco(30, 25, 20)); }

Opciones opciones(std::uint64_t ancho = 24) {
  Opciones o;
  o.ancho = Ancho::Fijo(ancho);
  return o;
}

OpcionesAnimacion animacion(std::optional<std::uint64_t> fotogramas, std::uint64_t paso = 1,
                            float latido = 0.0f) {
  OpcionesAnimacion a;
  a.fotogramas = fotogramas;
  a.paso = paso;
  a.latido = latido;
  return a;
}

std::string mensaje(const Resultado<std::vector<std::string>>& r) {
  return r.ok() ? std::string("(sin error)") : r.error().texto();
}

TEST(FotogramasAutomaticos, BucleSinCostura) {
  struct Caso {
    std::uint64_t n, paso;
    float latido;
    std::uint64_t esperado;
  };
  const Caso casos[] = {
      {11, 1, 0.0f, 11}, {11, 11, 0.0f, 1}, {11, 4, 0.0f, 11}, {11, 22, 0.0f, 1},
      {12, 8, 0.0f, 3},  {300, 1, 0.0f, 240}, {300, 1, 0.4f, 240},
      {11, 0, 0.0f, 1},  {11, 0, 0.2f, 24},  {1, 0, 1e-30f, 24},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(fotogramas_automaticos(c.n, c.paso, c.latido), c.esperado)
        << "n " << c.n << " paso " << c.paso << " latido " << c.latido;
}

TEST(EscalaLatido, SinLatidoSiempreUnoYConLatidoDosPulsos) {
  for (std::uint64_t n : {1u, 7u, 24u, 240u})
    for (std::uint64_t j = 0; j < n; ++j) ASSERT_EQ(escala_latido(j, n, 0.0f), 1.0f);
  // 1/10 is exactly the first beat's centre: full size.
  EXPECT_EQ(escala_latido(1, 10, 0.5f), 1.0f);
  // Between beats the figure rests at 1 − latido.
  EXPECT_FLOAT_EQ(escala_latido(7, 10, 0.2f), 0.8f);
  // The second beat is weaker than the first.
  const float segundo = escala_latido(32, 100, 0.5f);
  EXPECT_GT(segundo, 0.7f);
  EXPECT_LT(segundo, 0.9f);
}

TEST(AnimarTexto, LatidoFueraDeRango) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float latido : {1.0f, -0.001f, nan, std::numeric_limits<float>::infinity()}) {
    // Checked before fotogramas and before the picture's own option checks.
    const auto r = animar_texto(figura(), TEXTO, opciones(0), animacion(0, 1, latido));
    EXPECT_EQ(mensaje(r), "opción inválida: latido debe estar entre 0 y 1") << latido;
  }
  for (float latido : {0.0f, 0.999f}) {
    const auto r = animar_texto(figura(), TEXTO, opciones(), animacion(3, 1, latido));
    ASSERT_TRUE(r.ok()) << mensaje(r);
    EXPECT_EQ(r->size(), 3u);
  }
}

TEST(AnimarTexto, FotogramasCeroAntesQueLaImagen) {
  const auto r = animar_texto(figura(), TEXTO, opciones(0), animacion(0));
  EXPECT_EQ(mensaje(r), "opción inválida: fotogramas debe ser > 0");
}

TEST(AnimarTexto, DemasiadosFotogramasSeRechazanSinReservar) {
  const std::string esperado =
      "opción inválida: demasiados fotogramas: la animación pasaría de 67108864 celdas";
  for (std::uint64_t n : {std::uint64_t{1'000'000'000'000}, std::numeric_limits<std::uint64_t>::max()}) {
    const auto r = animar_texto(figura(), TEXTO, opciones(), animacion(n, 1, 0.3f));
    EXPECT_EQ(mensaje(r), esperado);
  }
  // A one-cell frame still costs a grid, a text and a list entry: it counts
  // as 64 cells, so a million frames of it is as far as it goes.
  EXPECT_EQ(mensaje(animar_texto(figura(), TEXTO, opciones(1), animacion((1 << 20) + 1))),
            esperado);
  // The text and width failures come first.
  EXPECT_EQ(mensaje(animar_texto(figura(), " ", opciones(), animacion(1'000'000'000'000))),
            "el texto está vacío");
  // A width whose single grid is already too large is refused as in a drawing.
  const auto ancho = animar_texto(figura(), TEXTO, opciones(1'000'000'000), animacion(1));
  ASSERT_FALSE(ancho.ok());
  EXPECT_EQ(ancho.error().tipo(), TipoError::OpcionInvalida);
}

// One letter may be any number of bytes: a frame full of a hostile cluster
// is refused before its text is written.
TEST(AnimarTexto, LetrasEnormesSeRechazanAntesDeEscribir) {
  std::string letra = "a";
  for (int i = 0; i < 500'000; ++i) letra += "\xcc\x81";  // combining acute accents
  const auto r = animar_texto(figura(), letra, opciones(), animacion(16));
  EXPECT_EQ(mensaje(r),
            "opción inválida: texto demasiado grande: la animación pasaría de 1073741824 bytes");
  // The same letter in a single small frame is fine.
  const auto uno = animar_texto(figura(), letra, opciones(3), animacion(1));
  EXPECT_TRUE(uno.ok()) << mensaje(uno);
}

TEST(AnimarTexto, NumeroAutomaticoDeFotogramas) {
  const auto r = animar_texto(figura(), TEXTO, opciones(), animacion(std::nullopt, 4));
  ASSERT_TRUE(r.ok()) << mensaje(r);
  EXPECT_EQ(r->size(), 11u);
  const auto quieto = animar_texto(figura(), TEXTO, opciones(), animacion(std::nullopt, 0, 0.2f));
  ASSERT_TRUE(quieto.ok()) << mensaje(quieto);
  EXPECT_EQ(quieto->size(), 24u);
}

TEST(AnimarTexto, QuietoSinLatidoEsElDibujo) {
  for (bool color : {false, true}) {
    Opciones o = opciones();
    o.color = color;
    o.desfase = 3;
    const auto r = animar_texto(figura(), TEXTO, o, animacion(std::nullopt, 0, 0.0f));
    ASSERT_TRUE(r.ok()) << mensaje(r);
    ASSERT_EQ(r->size(), 1u);
    const auto dibujo = dibujar_texto(figura(), TEXTO, o);
    ASSERT_TRUE(dibujo.ok());
    EXPECT_EQ((*r)[0], *dibujo);
  }
  Opciones o = opciones();
  o.ancho = Ancho::Auto();
  const auto r = animar_texto(figura(), TEXTO, o, animacion(std::nullopt, 0));
  ASSERT_TRUE(r.ok()) << mensaje(r);
  EXPECT_EQ((*r)[0], *dibujar_texto(figura(), TEXTO, o));
}

// Without heartbeat every frame has the drawing's grid, so frame j is the
// drawing started at its own offset.
TEST(AnimarTexto, DesfasesPorFotograma) {
  Opciones o = opciones();
  o.desfase = 2;
  const auto r = animar_texto(figura(), TEXTO, o, animacion(5, 3));
  ASSERT_TRUE(r.ok()) << mensaje(r);
  ASSERT_EQ(r->size(), 5u);
  const std::uint64_t desfases[] = {2, 5, 8, 11, 14};
  for (std::size_t j = 0; j < 5; ++j) {
    Opciones d = opciones();
    d.desfase = desfases[j];
    EXPECT_EQ((*r)[j], *dibujar_texto(figura(), TEXTO, d)) << "fotograma " << j;
  }
  // Offsets wrap around at 2^64.
  o.desfase = std::numeric_limits<std::uint64_t>::max();
  const auto vuelta = animar_texto(figura(), TEXTO, o, animacion(2, 1));
  ASSERT_TRUE(vuelta.ok()) << mensaje(vuelta);
  EXPECT_EQ((*vuelta)[1], *dibujar_texto(figura(), TEXTO, opciones()));
}

// Frames at one scale share one colour grid: in colour, without heartbeat,
// frame j is still the coloured drawing at its own offset, and with
// heartbeat two frames at the same scale and offset are the same text.
TEST(AnimarTexto, ColoresCompartidosPorEscala) {
  Opciones o = opciones();
  o.color = true;
  const auto r = animar_texto(figura(), TEXTO, o, animacion(4, 3));
  ASSERT_TRUE(r.ok()) << mensaje(r);
  for (std::size_t j = 0; j < 4; ++j) {
    Opciones d = o;
    d.desfase = 3 * j;
    EXPECT_EQ((*r)[j], *dibujar_texto(figura(), TEXTO, d)) << "fotograma " << j;
  }
  const std::uint64_t n = 8;
  const auto latido = animar_texto(figura(), TEXTO, o, animacion(n, 0, 0.3f));
  ASSERT_TRUE(latido.ok()) << mensaje(latido);
  int pares = 0;
  for (std::uint64_t j = 0; j < n; ++j) {
    for (std::uint64_t k = j + 1; k < n; ++k) {
      if (escala_latido(j, n, 0.3f) != escala_latido(k, n, 0.3f)) continue;
      EXPECT_EQ((*latido)[j], (*latido)[k]) << j << " " << k;
      ++pares;
    }
  }
  EXPECT_GT(pares, 0);
}

TEST(AnimarTexto, ConLatidoTodosLosFotogramasTienenLasMismasFilas) {
  const auto r = animar_texto(figura(), TEXTO, opciones(), animacion(24, 0, 0.6f));
  ASSERT_TRUE(r.ok()) << mensaje(r);
  ASSERT_EQ(r->size(), 24u);
  const std::uint64_t filas = lineas((*r)[0]);
  bool cambia = false;
  for (const std::string& f : *r) {
    EXPECT_EQ(lineas(f), filas);
    cambia = cambia || f != (*r)[0];
  }
  EXPECT_TRUE(cambia);  // the figure does pulse
}

TEST(AnimarTexto, ColorSoloCuandoSePide) {
  for (bool color : {false, true}) {
    Opciones o = opciones();
    o.color = color;
    const auto r = animar_texto(figura(), TEXTO, o, animacion(8, 1, 0.4f));
    ASSERT_TRUE(r.ok()) << mensaje(r);
    for (const std::string& f : *r) {
      EXPECT_EQ(f.find("\x1b[38;2;") != std::string::npos, color);
      EXPECT_EQ(f.find('\x1b') != std::string::npos, color);
    }
  }
}

TEST(AnimarTexto, SinFigura) {
  const auto vacia = imagen_con(16, 16, [](auto, auto) { return false; });
  EXPECT_EQ(mensaje(animar_texto(vacia, TEXTO, opciones(), animacion(4, 1, 0.3f))),
            "no se encontró ninguna silueta en la imagen");
}

}  // namespace
}  // namespace tipomorfo
