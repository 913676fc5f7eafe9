// The whole analysis on small transparent pictures: order of the checks,
// the reference widths and how a text is counted and placed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/analisis/analisis.hpp"
#include "core/dibujo/dibujo.hpp"

namespace tipomorfo {
namespace {

// An RGBA picture whose figure is where `figura(x, y)` holds (alpha 255),
// the rest fully transparent, so the transparency rule decides the mask.
ImagenDecodificada imagen(std::uint32_t ancho, std::uint32_t alto,
                          const std::function<bool(std::uint32_t, std::uint32_t)>& figura) {
  ImagenDecodificada im;
  im.ancho = ancho;
  im.alto = alto;
  im.disposicion = Disposicion::Rgba8;
  im.muestras.reserve(std::size_t{ancho} * alto * 4);
  for (std::uint32_t y = 0; y < alto; ++y) {
    for (std::uint32_t x = 0; x < ancho; ++x) {
      im.muestras.insert(im.muestras.end(), {0, 0, 0, static_cast<std::uint8_t>(figura(x, y) ? 255 : 0)});
    }
  }
  return im;
}

// 120 × 120 pixels, a vertical bar two pixels wide at x = 3 and 4. At 30
// columns each cell is 4 × 8 pixels and the bar straddles two cells with a
// quarter of each: no figure cell. From 40 columns on it shows.
ImagenDecodificada barra_fina() {
  return imagen(120, 120, [](std::uint32_t x, std::uint32_t) { return x == 3 || x == 4; });
}

// 40 × 40 pixels with a 20 × 20 square in the middle.
ImagenDecodificada cuadrado() {
  return imagen(40, 40, [](std::uint32_t x, std::uint32_t y) { return x >= 10 && x < 30 && y >= 10 && y < 30; });
}

Opciones con_ancho(Ancho ancho) {
  Opciones o;
  o.ancho = ancho;
  return o;
}

Silueta silueta_de(ImagenDecodificada im) {
  auto s = extraer_silueta(std::move(im), Opciones{});
  EXPECT_TRUE(s.ok());
  return std::move(s).valor();
}

TEST(AnalizarSilueta, SinTextoDescribeElAnchoFijo) {
  auto a = analizar_silueta(cuadrado(), std::nullopt, con_ancho(Ancho::Fijo(60)));
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->ancho, 60u);
  EXPECT_FALSE(a->texto_letras.has_value());
  EXPECT_FALSE(a->ancho_recomendado.has_value());
  EXPECT_EQ(a->letras_por_ancho.size(), OTROS_ANCHOS.size());
  // The analysed width is one of the seven, and both views agree on it.
  EXPECT_EQ(a->letras_por_ancho[3].ancho, 60u);
  EXPECT_EQ(a->letras_por_ancho[3].filas, a->filas);
  EXPECT_EQ(a->letras_por_ancho[3].letras, a->letras);
  EXPECT_EQ(a->letras, capacidad(silueta_de(cuadrado()), 60));
}

TEST(AnalizarSilueta, ErroresEnOrden) {
  // No text with auto width needs a text ...
  auto sin_texto = analizar_silueta(cuadrado(), std::nullopt, con_ancho(Ancho::Auto()));
  ASSERT_FALSE(sin_texto.ok());
  EXPECT_EQ(sin_texto.error(), ErrorDibujo::opcion_invalida("ancho=\"auto\" necesita un texto"));
  // ... but the silhouette's own checks come first.
  Opciones o = con_ancho(Ancho::Auto());
  o.aspecto = 0.0f;
  auto aspecto = analizar_silueta(cuadrado(), std::nullopt, o);
  ASSERT_FALSE(aspecto.ok());
  EXPECT_EQ(aspecto.error(), ErrorDibujo::opcion_invalida("aspecto debe ser > 0"));
  auto cero = analizar_silueta(cuadrado(), std::string_view(""), con_ancho(Ancho::Fijo(0)));
  ASSERT_FALSE(cero.ok());
  EXPECT_EQ(cero.error(), ErrorDibujo::opcion_invalida("ancho debe ser > 0"));
  // An empty mask fails at the analysed width.
  auto vacia = analizar_silueta(imagen(8, 8, [](auto, auto) { return false; }), std::nullopt,
                                con_ancho(Ancho::Fijo(10)));
  ASSERT_FALSE(vacia.ok());
  EXPECT_EQ(vacia.error().tipo(), TipoError::SinSilueta);
}

TEST(AnalizarSilueta, AnchoEnormeSeRechazaSinAgotarLaMemoria) {
  auto a = analizar_silueta(cuadrado(), std::nullopt, con_ancho(Ancho::Fijo(std::uint64_t{1} << 40)));
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error().tipo(), TipoError::OpcionInvalida);
}

TEST(AnalizarSilueta, RejillaDeReferenciaDesmesuradaEsUnErrorNoUnaOmision) {
  // A tiny aspect makes cells flat: at 1 column a 2 × 2 picture gives a
  // million rows, at 30 columns some 900 million cells. That width cannot
  // be described, and leaving it out silently would misreport the figure.
  Opciones o = con_ancho(Ancho::Fijo(1));
  o.aspecto = 1e-6f;
  auto a = analizar_silueta(imagen(2, 2, [](std::uint32_t x, auto) { return x == 0; }), std::nullopt, o);
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error().tipo(), TipoError::OpcionInvalida);
}

TEST(AnalizarSilueta, AnchoDeReferenciaSinFiguraSeOmite) {
  auto a = analizar_silueta(barra_fina(), std::nullopt, con_ancho(Ancho::Fijo(60)));
  ASSERT_TRUE(a.ok());
  std::vector<std::uint64_t> anchos;
  for (const auto& r : a->letras_por_ancho) anchos.push_back(r.ancho);
  EXPECT_EQ(anchos, (std::vector<std::uint64_t>{40, 50, 60, 80, 100, 120}));
  // 40 columns: cells of 3 × 6 pixels, 20 rows, one cell per row covers
  // two thirds of the bar. 60 columns: cells of 2 × 4, both halves of the
  // bar reach half a cell, 30 rows of two.
  EXPECT_EQ(a->letras_por_ancho[0].filas, 20u);
  EXPECT_EQ(a->letras_por_ancho[0].letras, 20u);
  EXPECT_EQ(a->letras_por_ancho[2].filas, 30u);
  EXPECT_EQ(a->letras_por_ancho[2].letras, 60u);
}

TEST(AnalizarSilueta, TextoConAnchoFijoConservaElErrorDeLaBusqueda) {
  const Silueta s = silueta_de(cuadrado());
  const std::uint64_t tope = capacidad(s, ANCHO_MAXIMO);
  const std::string largo(tope + 1, 'a');

  auto fijo = analizar_silueta(cuadrado(), std::string_view(largo), con_ancho(Ancho::Fijo(60)));
  ASSERT_TRUE(fijo.ok());
  EXPECT_EQ(fijo->ancho, 60u);
  EXPECT_EQ(fijo->texto_letras, tope + 1);
  ASSERT_TRUE(fijo->ancho_recomendado.has_value());
  ASSERT_FALSE(fijo->ancho_recomendado->ok());
  EXPECT_EQ(fijo->ancho_recomendado->error(), ErrorDibujo::no_cabe(tope + 1, tope));
  EXPECT_LT(fijo->sobran(), 0);
  EXPECT_EQ(fijo->sobran(), static_cast<std::int64_t>(fijo->letras) - static_cast<std::int64_t>(tope + 1));

  auto automatico = analizar_silueta(cuadrado(), std::string_view(largo), con_ancho(Ancho::Auto()));
  ASSERT_FALSE(automatico.ok());
  EXPECT_EQ(automatico.error(), ErrorDibujo::no_cabe(tope + 1, tope));
}

TEST(AnalizarSilueta, AnchoAutomaticoAnalizaElAnchoRecomendado) {
  const std::string_view texto = "hola mundo";  // 10 letters in normal mode
  auto a = analizar_silueta(cuadrado(), texto, con_ancho(Ancho::Auto()));
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->texto_letras, 10u);
  ASSERT_TRUE(a->ancho_recomendado.has_value() && a->ancho_recomendado->ok());
  EXPECT_EQ(a->ancho, a->ancho_recomendado->valor());
  EXPECT_EQ(a->ancho, ancho_automatico(silueta_de(cuadrado()), 10).valor());
  EXPECT_GE(a->letras, 10u);
  EXPECT_EQ(a->sobran(), static_cast<std::int64_t>(a->letras) - 10);
}

TEST(AnalizarSilueta, CuentaDeLetrasSegunElModoDeEspacios) {
  struct Caso {
    std::string_view texto;
    Espacios espacios;
    std::uint64_t letras;
  };
  const Caso casos[] = {
      {"   ", Espacios::Normal, 0},
      {"", Espacios::Normal, 0},
      {"   ", Espacios::Todos, 3},
      {"  a \t b\n", Espacios::Normal, 3},
      {"  a \t b\n", Espacios::Sin, 2},
      {"  a \t b\n", Espacios::Todos, 7},
      {"e\xCC\x81", Espacios::Normal, 1},  // e + combining acute: one letter
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.texto));
    Opciones o = con_ancho(Ancho::Fijo(60));
    o.espacios = c.espacios;
    auto a = analizar_silueta(cuadrado(), c.texto, o);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a->texto_letras, c.letras);
    ASSERT_TRUE(a->ancho_recomendado.has_value());
    if (c.letras == 0) {
      // A blank text is no failure at a fixed width: the search's answer
      // is kept, and every cell is left over.
      ASSERT_FALSE(a->ancho_recomendado->ok());
      EXPECT_EQ(a->ancho_recomendado->error().tipo(), TipoError::TextoVacio);
      EXPECT_EQ(a->sobran(), static_cast<std::int64_t>(a->letras));
    } else {
      EXPECT_TRUE(a->ancho_recomendado->ok());
    }
  }
  // The same blank text with the automatic width fails with that error.
  auto a = analizar_silueta(cuadrado(), std::string_view("   "), con_ancho(Ancho::Auto()));
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error().tipo(), TipoError::TextoVacio);
}

TEST(AnalizarSilueta, InvertirCuentaElFondo) {
  Opciones o = con_ancho(Ancho::Fijo(40));
  auto normal = analizar_silueta(cuadrado(), std::nullopt, o);
  o.invertir = true;
  auto invertido = analizar_silueta(cuadrado(), std::nullopt, o);
  ASSERT_TRUE(normal.ok() && invertido.ok());
  // 40 columns over 40 pixels, aspect 2: 20 rows of 40 cells.
  EXPECT_EQ(normal->letras + invertido->letras, 800u);
}

TEST(AnalizarEn, RejillaDeLaSiluetaCeldaAPixel) {
  // Aspect 1 at as many columns as pixels: one cell per pixel, so the grid
  // is the mask itself.
  Opciones o;
  o.aspecto = 1.0f;
  auto s = extraer_silueta(imagen(6, 4, [](std::uint32_t x, std::uint32_t y) {
                             return (y == 1 && x >= 4) || (y == 2 && x == 5);
                           }),
                           o);
  ASSERT_TRUE(s.ok());
  auto a = analizar_en(s.valor(), 6);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->filas, 2u);
  EXPECT_EQ(a->letras_por_fila, (std::vector<std::uint64_t>{2, 1}));
  EXPECT_EQ(a->plantilla, "##\n #");
}

}  // namespace
}  // namespace tipomorfo
