#include "core/dibujo/dibujo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/figura/rejilla.hpp"

namespace tipomorfo {
namespace {

// A grey picture, white except for the black rectangles given as
// {x0, y0, x1, y1} (half-open).
struct Caja {
  std::uint32_t x0, y0, x1, y1;
};

ImagenDecodificada gris(std::uint32_t ancho, std::uint32_t alto, std::vector<Caja> negras) {
  ImagenDecodificada im;
  im.ancho = ancho;
  im.alto = alto;
  im.disposicion = Disposicion::Gris8;
  im.muestras.assign(std::size_t{ancho} * alto, 255);
  for (const Caja& c : negras)
    for (std::uint32_t y = c.y0; y < c.y1; ++y)
      for (std::uint32_t x = c.x0; x < c.x1; ++x) im.muestras[std::size_t{y} * ancho + x] = 0;
  return im;
}

Opciones opciones(Ancho ancho, float aspecto = 1.0f) {
  Opciones o;
  o.ancho = ancho;
  o.aspecto = aspecto;
  return o;
}

std::string error_de(const Resultado<std::string>& r) { return r.ok() ? "<ok: " + *r + ">" : r.error().texto(); }

// 10 × 10, cells of exactly one pixel at 10 columns and aspect 1.
const ImagenDecodificada CUADRO = gris(10, 10, {{2, 2, 8, 8}});

TEST(Dibujo, OrdenDeLasComprobaciones) {
  // Options are checked before the text, the text before the figure.
  EXPECT_EQ(error_de(dibujar_texto(CUADRO, "", opciones(Ancho::Fijo(0)))),
            "opción inválida: ancho debe ser > 0");
  EXPECT_EQ(error_de(dibujar_texto(gris(5, 5, {}), "", opciones(Ancho::Fijo(0)))),
            "opción inválida: ancho debe ser > 0");
  for (float aspecto : {-0.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(error_de(dibujar_texto(CUADRO, "", opciones(Ancho::Auto(), aspecto))),
              "opción inválida: aspecto debe ser > 0")
        << aspecto;
  }
  EXPECT_EQ(error_de(dibujar_texto(gris(5, 5, {}), " \n\t\n", opciones(Ancho::Auto()))),
            "el texto está vacío");
  const std::string sin_silueta = "no se encontró ninguna silueta en la imagen";
  EXPECT_EQ(error_de(dibujar_texto(gris(5, 5, {}), "abc", opciones(Ancho::Auto()))), sin_silueta);
  EXPECT_EQ(error_de(dibujar_texto(gris(5, 5, {}), "abc", opciones(Ancho::Fijo(7)))), sin_silueta);
}

TEST(Dibujo, AnchosEnormesSeRechazan) {
  // Refused before any grid is allocated, with an option error.
  auto r = dibujar_texto(CUADRO, "abc", opciones(Ancho::Fijo(1'000'000'000'000)));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().tipo(), TipoError::OpcionInvalida);
  // The smallest positive aspect passes the option check; its cells are so
  // flat that the grid is refused, with the fixed and the automatic width.
  for (Ancho ancho : {Ancho::Fijo(3), Ancho::Auto()}) {
    r = dibujar_texto(CUADRO, "abc", opciones(ancho, std::numeric_limits<float>::denorm_min()));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().tipo(), TipoError::OpcionInvalida);
    EXPECT_NE(r.error().mensaje(), "aspecto debe ser > 0");
  }
}

TEST(Dibujo, LetrasEnormesSeRechazan) {
  // One letter of 2 MB (a base and a million combining accents) repeated in
  // 400 × 200 figure cells would be gigabytes of text.
  std::string letra = "a";
  for (int i = 0; i < 1'000'000; ++i) letra += "\xCC\x81";
  auto r = dibujar_texto(gris(402, 402, {{1, 1, 401, 401}}), letra, opciones(Ancho::Fijo(402), 2.0f));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().texto(), "opción inválida: texto demasiado grande: el dibujo pasaría de 1073741824 bytes");
  // The same letter in a few cells is an ordinary drawing.
  r = dibujar_texto(gris(4, 4, {{1, 1, 3, 3}}), letra, opciones(Ancho::Fijo(4), 1.0f));
  ASSERT_TRUE(r.ok()) << r.error().texto();
  EXPECT_TRUE(*r == letra + "\n" + letra);  // not EXPECT_EQ: a failure would print megabytes
}

TEST(Dibujo, TextoFijo) {
  Opciones o = opciones(Ancho::Fijo(10));
  o.espacios = Espacios::Sin;
  EXPECT_EQ(*dibujar_texto(CUADRO, "ab", o), "ababab\nababab\nababab\nababab\nababab\nababab");
  o.desfase = 1;
  o.repetir = false;
  EXPECT_EQ(*dibujar_texto(CUADRO, "a bcdefgh", o), "bcdefg\nh\n\n\n\n");

  // A row without figure cells inside the figure's rows is an empty line;
  // the gap is reached from the border, so it is no hole.
  const auto barras = gris(10, 10, {{2, 2, 8, 3}, {3, 5, 6, 6}});
  EXPECT_EQ(*dibujar_texto(barras, "x", opciones(Ancho::Fijo(10))), "x x x\n\n\n x x");
}

TEST(Dibujo, Color) {
  ImagenDecodificada im;
  im.ancho = 4;
  im.alto = 4;
  im.disposicion = Disposicion::Rgb8;
  im.muestras.assign(4 * 4 * 3, 255);
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) {
      im.muestras[(y * 4 + x) * 3 + 1] = 0;
      im.muestras[(y * 4 + x) * 3 + 2] = x == 1 ? 0 : 255;  // red, then white-ish magenta
    }
  Opciones o = opciones(Ancho::Fijo(4));
  o.color = true;
  EXPECT_EQ(*dibujar_texto(im, "ab", o),
            "\x1b[38;2;255;0;0ma\x1b[38;2;255;0;255mb\x1b[0m\n"
            " \x1b[38;2;255;0;255ma\x1b[0m");
}

// The search whose probes stop once the text fits against the plain
// bisection, on pictures from a dot to a tall strip, with figures touching
// the border, hollow, scattered or absent, at flat and tall cells, for text
// lengths around the capacities the search meets (capacity equal to the
// letter count included).
TEST(Dibujo, AnchoAutomaticoIgualQueLaBiseccionSimple) {
  std::mt19937 azar(18);
  std::vector<ImagenDecodificada> imagenes = {
      gris(1, 1, {{0, 0, 1, 1}}),
      gris(64, 48, {{20, 10, 44, 40}}),
      gris(64, 48, {}),
      gris(40, 20, {{5, 5, 35, 15}}),
      gris(37, 120, {{0, 0, 37, 2}, {10, 110, 12, 120}}),
      gris(300, 7, {{0, 0, 300, 7}}),
      gris(120, 90, {{10, 10, 110, 80}, {30, 30, 90, 60}}),
      gris(200, 150, {{199, 149, 200, 150}, {0, 0, 1, 1}, {90, 60, 130, 100}}),
      // A row of 256 figure pixels among empty ones: its count wraps to 0.
      gris(256, 9, {{0, 4, 256, 5}}),
  };
  // Scattered dots and bars, so that neighbouring blocks hold unlike counts.
  std::vector<Caja> motas;
  for (int k = 0; k < 300; ++k) {
    const std::uint32_t x = azar() % 190, y = azar() % 140;
    motas.push_back({x, y, x + 1 + static_cast<std::uint32_t>(azar() % 9), y + 1 + static_cast<std::uint32_t>(azar() % 3)});
  }
  imagenes.push_back(gris(200, 150, motas));
  // Columns of figure one pixel wide, one in two: a block of an even width
  // is exactly half figure, at the bar for a figure cell.
  std::vector<Caja> rayas;
  for (std::uint32_t x = 0; x < 200; x += 2) rayas.push_back({x, 0, x + 1, 150});
  imagenes.push_back(gris(200, 150, rayas));
  for (const ImagenDecodificada& im : imagenes) {
    for (float aspecto : {0.8f, 2.0f, 5.5f}) {
      const Silueta s = *extraer_silueta(im, opciones(Ancho::Auto(), aspecto));
      // The same silhouette without the rows with figure that the hole
      // fill by runs leaves (the stripes' runs give up, and leave none):
      // the search finds them in the table.
      Silueta sin_filas = *extraer_silueta(im, opciones(Ancho::Auto(), aspecto));
      sin_filas.filas_figura.clear();
      std::vector<std::uint64_t> textos = {1, 7, 1000};
      for (std::uint64_t c : {std::uint64_t{3}, std::uint64_t{50}, std::uint64_t{333}, ANCHO_MAXIMO}) {
        const std::uint64_t n = capacidad(s, c);
        textos.insert(textos.end(), {n, n + 1});
      }
      for (int i = 0; i < 2; ++i) textos.push_back(azar() % (capacidad(s, ANCHO_MAXIMO) + 2));
      for (std::uint64_t n : textos) {
        const auto rapido = ancho_automatico(s, n);
        const auto simple = ancho_automatico_simple(s, n);
        ASSERT_EQ(rapido.ok(), simple.ok()) << im.ancho << "x" << im.alto << " " << aspecto << " " << n;
        const auto de_la_tabla = ancho_automatico(sin_filas, n);
        ASSERT_EQ(de_la_tabla.ok(), simple.ok()) << im.ancho << "x" << im.alto << " " << aspecto << " " << n;
        if (rapido.ok()) {
          EXPECT_EQ(*rapido, *simple) << im.ancho << "x" << im.alto << " " << aspecto << " " << n;
          EXPECT_EQ(*de_la_tabla, *simple) << im.ancho << "x" << im.alto << " " << aspecto << " " << n;
        } else {
          EXPECT_EQ(rapido.error(), simple.error()) << im.ancho << "x" << im.alto << " " << aspecto << " " << n;
        }
      }
      for (std::uint64_t c : {std::uint64_t{1}, std::uint64_t{17}, std::uint64_t{640}, ANCHO_MAXIMO}) {
        const std::uint64_t n = capacidad(s, c);
        const SondaCapacidad sonda(s);
        for (std::uint64_t tope : {std::uint64_t{0}, std::uint64_t{1}, n / 2, n, n + 1, ~std::uint64_t{0}})
          EXPECT_EQ(sonda.hasta(c, tope), std::min(n, tope)) << c << " " << tope;
      }
    }
  }
}

TEST(Dibujo, AnchoAutomatico) {
  // Capacities of this figure at 1, 2, … columns: 0 0 1 2 3 4 5 12 7 8 9 9
  // 19 …, so it shrinks at 9 columns: the search still answers with the
  // bisection's width.
  const auto im = gris(40, 20, {{5, 5, 35, 15}});
  const Opciones o = opciones(Ancho::Auto(), 2.0f);
  const Silueta s = *extraer_silueta(im, o);
  const std::uint64_t tope = capacidad(s, ANCHO_MAXIMO);
  for (std::uint64_t n : {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{12}, std::uint64_t{13},
                          std::uint64_t{97}, tope}) {
    auto w = ancho_automatico(s, n);
    ASSERT_TRUE(w.ok()) << n;
    EXPECT_GE(capacidad(s, *w), n) << n;
    if (*w > 1) {
      EXPECT_LT(capacidad(s, *w - 1), n) << n;
    }
  }
  EXPECT_EQ(*ancho_automatico(s, 7), 8u);
  EXPECT_EQ(ancho_automatico(s, tope + 1).error(), ErrorDibujo::no_cabe(tope + 1, tope));
  EXPECT_EQ(ancho_automatico(s, 0).error(), ErrorDibujo::texto_vacio());

  // The separator of "normal" mode is not counted: twelve letters take the
  // width for twelve, not thirteen.
  const std::uint64_t w12 = *ancho_automatico(s, 12);
  ASSERT_NE(w12, *ancho_automatico(s, 13));
  Opciones fijo = o;
  fijo.ancho = Ancho::Fijo(w12);
  EXPECT_EQ(*dibujar_texto(im, "abcdef ghijk", o), *dibujar_texto(im, "abcdef ghijk", fijo));
}

TEST(Dibujo, NoCabe) {
  // Three isolated black pixels: three cells at 1000 columns.
  const auto im = gris(1000, 3, {{10, 1, 11, 2}, {20, 1, 21, 2}, {30, 1, 31, 2}});
  EXPECT_EQ(error_de(dibujar_texto(im, "abcde", opciones(Ancho::Auto()))),
            "el texto tiene 5 letras y la silueta admite como mucho 3 (con 1000 columnas)");
}

}  // namespace
}  // namespace tipomorfo
