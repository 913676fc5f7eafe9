#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "comun_pruebas.hpp"
#include "core/figura/pixeles.hpp"
#include "core/figura/rejilla.hpp"
#include "core/figura/mascara.hpp"
#include "core/figura/silueta.hpp"

namespace tipomorfo {
namespace {

using prueba::dibujo;
using prueba::filas_de;
using prueba::mascara_de;
using prueba::Pixel;
using prueba::rgba;
using Filas = std::vector<std::string>;

Silueta extraer(ImagenDecodificada im, const Opciones& op = {}) {
  auto r = extraer_silueta(std::move(im), op);
  EXPECT_TRUE(r.ok());
  return std::move(r).valor();
}

Opciones con_umbral(int t) {
  Opciones op;
  op.umbral = static_cast<std::uint8_t>(t);
  return op;
}

TEST(OpcionesMascara, AnchoCeroSeRechazaAntesDeMirarLaImagen) {
  ImagenDecodificada rota;  // samples missing: any pixel look would fail
  rota.ancho = 5;
  rota.alto = 5;
  Opciones op;
  op.ancho = Ancho::Fijo(0);
  op.aspecto = std::numeric_limits<float>::quiet_NaN();  // the width is checked first
  auto r = extraer_silueta(rota, op);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), ErrorDibujo::opcion_invalida("ancho debe ser > 0"));
}

TEST(OpcionesMascara, AspectoDebeSerPositivoYFinito) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float a : {0.0f, -0.0f, -1.0f, -inf, inf, std::numeric_limits<float>::quiet_NaN()}) {
    Opciones op;
    op.aspecto = a;
    auto r = extraer_silueta(dibujo({"#"}), op);
    ASSERT_FALSE(r.ok()) << a;
    EXPECT_EQ(r.error(), ErrorDibujo::opcion_invalida("aspecto debe ser > 0")) << a;
  }
  for (float a : {std::numeric_limits<float>::denorm_min(), 1e-30f, 2.0f, 1e30f}) {
    Opciones op;
    op.aspecto = a;
    op.ancho = Ancho::Auto();
    auto r = extraer_silueta(dibujo({"#"}), op);
    ASSERT_TRUE(r.ok()) << a;
    EXPECT_EQ(r->aspecto, a);
  }
}

TEST(Transparencia, UnAlfaBajo250CambiaDeRegla) {
  // Colour rule: only the black pixel differs from the white border.
  std::vector<Pixel> p(9, Pixel{255, 255, 255, 250});
  p[4] = Pixel{0, 0, 0, 250};
  EXPECT_EQ(filas_de(extraer(rgba(3, 3, p))), (Filas{"...", ".#.", "..."}));
  // One alpha of 249 anywhere: every pixel with alpha ≥ 128 is figure.
  p[8].a = 249;
  EXPECT_EQ(filas_de(extraer(rgba(3, 3, p))), (Filas{"###", "###", "###"}));
}

TEST(Transparencia, Alfa128EsFiguraY127FondoSinMirarElUmbral) {
  const std::vector<Pixel> p = {{0, 0, 0, 127}, {0, 0, 0, 128}, {255, 255, 255, 128}, {255, 255, 255, 0}};
  for (int t : {0, 255}) {
    Opciones op = con_umbral(t);
    op.huecos = true;
    EXPECT_EQ(filas_de(extraer(rgba(4, 1, p), op)), (Filas{".##."})) << t;
  }
}

TEST(Distancia, NegroSobreBlancoEs255) {
  EXPECT_EQ(mascara::distancia({0, 0, 0}, {255, 255, 255}), 255);
  EXPECT_EQ(mascara::distancia({255, 255, 254}, {255, 255, 255}), 1);  // 0.577 rounds up
  EXPECT_EQ(mascara::distancia({7, 7, 7}, {7, 7, 7}), 0);
  // The table agrees with the formula for every difference.
  const Rgb fondo{200, 13, 99};
  const mascara::TablaDistancias tabla(fondo);
  for (int v = 0; v < 256; ++v) {
    for (int w : {0, 31, 99, 200, 255}) {
      const Rgb c{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(255 - v)};
      ASSERT_EQ(tabla(c.r, c.g, c.b), mascara::distancia(c, fondo));
    }
  }
}

TEST(ColorDeFondo, EsLaMedianaSuperiorDelBorde) {
  // The border holds seven samples of 0 and seven of 200 (corners counted
  // twice): the upper median 200 is the background, so the inner pixels of
  // grey 200 are background even with umbral 0.
  std::vector<Pixel> p;
  for (const char* f : {"0000", "0222", "2222"}) {
    for (const char* c = f; *c; ++c) {
      const std::uint8_t g = *c == '0' ? 0 : 200;
      p.push_back({g, g, g});
    }
  }
  Opciones op = con_umbral(0);
  op.huecos = true;
  EXPECT_EQ(filas_de(extraer(rgba(4, 3, p), op)), (Filas{"####", "#...", "...."}));
}

TEST(Umbral, OtsuConUnaSolaClaseDa0YLosEmpatesGuardanElPrimero) {
  std::uint64_t h[256] = {};
  h[5] = 10;
  EXPECT_EQ(mascara::umbral_otsu(h, 10), 0);
  std::uint64_t empate[256] = {};
  empate[0] = 1;
  empate[2] = 1;  // m = 0 and m = 1 score the same
  EXPECT_EQ(mascara::umbral_otsu(empate, 2), 0);
  std::uint64_t dos[256] = {};
  dos[10] = 50;
  dos[60] = 30;
  dos[200] = 20;
  EXPECT_EQ(mascara::umbral_otsu(dos, 100), 60);
}

TEST(Umbral, AutomaticoFijoYExtremos) {
  // Black on white, automatic: the threshold is 0 and black is figure.
  const Filas figura = {".....", ".##..", ".....", "....."};
  EXPECT_EQ(filas_de(extraer(dibujo(figura))), figura);
  EXPECT_EQ(filas_de(extraer(dibujo(figura), con_umbral(254))), figura);
  EXPECT_EQ(filas_de(extraer(dibujo(figura), con_umbral(255))), (Filas{".....", ".....", ".....", "....."}));
  // One colour everywhere: empty mask.
  EXPECT_EQ(filas_de(extraer(dibujo({"...", "..."}))), (Filas{"...", "..."}));
  // Umbral 0: a barely different pixel (distance 1) is figure.
  std::vector<Pixel> p(9, Pixel{255, 255, 255});
  p[4] = Pixel{255, 255, 254};
  EXPECT_EQ(filas_de(extraer(rgba(3, 3, p), con_umbral(0))), (Filas{"...", ".#.", "..."}));
  EXPECT_EQ(filas_de(extraer(rgba(3, 3, p), con_umbral(1))), (Filas{"...", "...", "..."}));
}

TEST(Umbral, ElPercentilDelBordeLimitaAOtsu) {
  // Clean white border (p = 0, p + 10 = 10), a dark figure (distance 200)
  // with a faint patch (distance 30). Otsu alone would put the patch in the
  // background (its split is at 30); the border percentile keeps it.
  std::vector<Pixel> p;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool dentro = x >= 1 && x < 7 && y >= 1 && y < 7;
      const bool tenue = x >= 1 && x < 3 && y >= 1 && y < 3;
      const std::uint8_t v = !dentro ? 255 : tenue ? 225 : 55;
      p.push_back({v, v, v});
    }
  }
  ASSERT_EQ(mascara::distancia({225, 225, 225}, {255, 255, 255}), 30);
  Opciones op;
  op.huecos = true;
  const std::vector<std::uint8_t> m = mascara_de(extraer(rgba(8, 8, p), op));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool dentro = x >= 1 && x < 7 && y >= 1 && y < 7;
      EXPECT_EQ(m[y * 8 + x], dentro ? 1 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(filas_de(extraer(rgba(8, 8, p), con_umbral(30)))[1], "...####.");
}

TEST(Cierre, UneHuecosDe2rPeroNoDe2rMas1) {
  // Row: figure, gap, figure; radius 2 joins a gap of 4 but not one of 5.
  auto cerrar = [](const std::string& fila, std::uint64_t radio) {
    std::vector<std::uint8_t> m;
    for (char c : fila) m.push_back(c == '#');
    mascara::suavizar_mascara(m, m.size(), 1, radio);
    std::string r;
    for (auto v : m) r += v ? '#' : '.';
    return r;
  };
  EXPECT_EQ(cerrar(".....#....#.....", 2), ".....######.....");
  EXPECT_EQ(cerrar("....#.....#.....", 2), "....#.....#.....");
  // Within r of the edge the dilation reaches the edge, and the cut window
  // there has nothing outside the picture to erode it back.
  EXPECT_EQ(cerrar("..#.......", 2), "###.......");
  EXPECT_EQ(cerrar("#....#", std::numeric_limits<std::uint64_t>::max()), "######");
  EXPECT_EQ(cerrar("#.....", std::numeric_limits<std::uint64_t>::max()), "######");
  EXPECT_EQ(cerrar("......", std::numeric_limits<std::uint64_t>::max()), "......");
}

TEST(Cierre, NoQuitaFiguraEnLosBordes) {
  Opciones op;
  op.huecos = true;
  // Convex shapes at the edges and corners come out unchanged: the cut
  // windows hold no pixel from outside the picture.
  op.suavizar = 1;
  const Filas f = {"##.....", "##.....", ".......", ".......", "......#"};
  EXPECT_EQ(filas_de(extraer(dibujo(f), op)), f);
}

TEST(Huecos, AnilloRellenoHuecosEInvertir) {
  const Filas anillo = {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."};
  const Filas lleno = {".......", ".#####.", ".#####.", ".#####.", ".#####.", "......."};
  const Filas fuera = {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######"};
  Opciones op;
  EXPECT_EQ(filas_de(extraer(dibujo(anillo), op)), lleno);
  op.huecos = true;
  EXPECT_EQ(filas_de(extraer(dibujo(anillo), op)), anillo);
  op.invertir = true;
  EXPECT_EQ(filas_de(extraer(dibujo(anillo), op)),
            (Filas{"#######", "#.....#", "#.###.#", "#.###.#", "#.....#", "#######"}));
  op.huecos = false;
  EXPECT_EQ(filas_de(extraer(dibujo(anillo), op)), fuera);
}

TEST(Huecos, UnHuecoQueTocaElBordeNoSeRellena) {
  // The border's median is white even though the figure touches the edge.
  const Filas u = {".#.#...", ".#.#...", ".###...", "......."};
  EXPECT_EQ(filas_de(extraer(dibujo(u))), u);
  // A hole joined to the outside only diagonally is still a hole.
  const Filas diagonal = {"......", ".###..", ".#.#..", ".##.#.", "......"};
  EXPECT_EQ(filas_de(extraer(dibujo(diagonal))), (Filas{"......", ".###..", ".###..", ".##.#.", "......"}));
}

TEST(Huecos, PorTramosYPorInundacionIgualQueRellenarLaMascara) {
  // Rings, holes and a border notch over a grey ramp, and the same picture
  // drowned in noise (a run every few pixels: the runs give up and the
  // flood takes over), as grey levels, as palette indices and as RGB, with
  // and without colour: the hole fill equals the mask without it
  // (huecos) filled pixel by pixel, inverted on request.
  std::mt19937 azar(52);
  const std::uint32_t w = 97, h = 61;
  for (const bool ruido : {false, true}) {
    ImagenDecodificada gris;
    gris.ancho = w;
    gris.alto = h;
    gris.disposicion = Disposicion::Gris8;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const int dx = static_cast<int>(x % 32) - 16, dy = static_cast<int>(y % 30) - 15;
        const bool anillo = dx * dx + dy * dy < 120 && dx * dx + dy * dy > 30;
        const bool muesca = x < 9 && y > 20 && y < 25;
        bool figura = anillo || muesca || (x > 80 && y > 40);
        if (ruido && azar() % 3 == 0) figura = !figura;
        gris.muestras.push_back(static_cast<std::uint8_t>((figura ? 20 : 200) + x % 9));
      }
    }
    ImagenDecodificada indices = gris, rgb = gris;
    indices.disposicion = Disposicion::Rgb8;
    indices.paleta.resize(256);
    for (int v = 0; v < 256; ++v) {
      indices.paleta[v] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), 7, 255};
    }
    rgb.disposicion = Disposicion::Rgb8;
    rgb.muestras.clear();
    for (const std::uint8_t v : gris.muestras) rgb.muestras.insert(rgb.muestras.end(), {v, v, v});
    for (const ImagenDecodificada* im : {&gris, &indices, &rgb}) {
      for (const bool color : {false, true}) {
        Opciones op;
        op.color = color;
        op.huecos = true;
        const std::vector<std::uint8_t> sin_rellenar = mascara_de(extraer(*im, op));
        std::vector<std::uint8_t> rellena = sin_rellenar;
        mascara::rellenar_huecos(rellena, w, h);
        op.huecos = false;
        for (const bool invertir : {false, true}) {
          op.invertir = invertir;
          std::vector<std::uint8_t> esperada = rellena;
          for (auto& v : esperada) v = static_cast<std::uint8_t>(v ^ invertir);
          EXPECT_EQ(mascara_de(extraer(*im, op)), esperada)
              << "ruido " << ruido << " disposicion " << static_cast<int>(im->disposicion) << " paleta "
              << !im->paleta.empty() << " color " << color << " invertir " << invertir;
        }
      }
    }
  }
}

TEST(Conversion, Muestras16BitYFlotantes) {
  auto de16 = [](std::uint16_t v) {
    std::uint8_t b[2];
    std::memcpy(b, &v, 2);
    return pixeles::de16(b);
  };
  EXPECT_EQ(de16(0), 0);
  EXPECT_EQ(de16(128), 0);  // 0.498
  EXPECT_EQ(de16(129), 1);  // 0.502
  EXPECT_EQ(de16(32767), 127);
  EXPECT_EQ(de16(32768), 128);
  EXPECT_EQ(de16(65535), 255);
  for (int v = 0; v < 65536; ++v) {
    ASSERT_EQ(de16(static_cast<std::uint16_t>(v)), std::lround(v * 255.0 / 65535.0)) << v;
  }
  auto deF = [](float v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    return pixeles::deF32(b);
  };
  EXPECT_EQ(deF(-1.0f), 0);
  EXPECT_EQ(deF(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(deF(2.0f), 255);
  EXPECT_EQ(deF(std::numeric_limits<float>::infinity()), 255);
  EXPECT_EQ(deF(0.5f), 128);  // 127.5 rounds away from zero
  EXPECT_EQ(deF(0.498f), 127);
}

template <class T>
ImagenDecodificada de_muestras(Disposicion d, std::uint32_t ancho, std::uint32_t alto, const std::vector<T>& v) {
  ImagenDecodificada im;
  im.ancho = ancho;
  im.alto = alto;
  im.disposicion = d;
  im.muestras.resize(v.size() * sizeof(T));
  std::memcpy(im.muestras.data(), v.data(), im.muestras.size());
  return im;
}

TEST(Conversion, CadaDisposicionLlegaAlaMascara) {
  Opciones op;
  op.huecos = true;
  op.color = true;
  // Alpha just below and at 128 after scaling.
  auto s = extraer(de_muestras<std::uint16_t>(Disposicion::GrisAlfa16, 2, 1, {65535, 32767, 0, 32768}), op);
  EXPECT_EQ(filas_de(s), (Filas{".#"}));
  s = extraer(de_muestras<float>(Disposicion::RgbaF32, 2, 1, {1, 1, 1, 0.498f, 0, 0, 0, 0.5f}), op);
  EXPECT_EQ(filas_de(s), (Filas{".#"}));
  EXPECT_EQ(s.colores[0], (Rgb{255, 255, 255}));
  // Opaque layouts: a dark centre on a light border.
  s = extraer(de_muestras<std::uint8_t>(Disposicion::Gris8, 3, 1, {250, 10, 250}), op);
  EXPECT_EQ(filas_de(s), (Filas{".#."}));
  EXPECT_EQ(s.colores[1], (Rgb{10, 10, 10}));
  s = extraer(de_muestras<std::uint8_t>(Disposicion::GrisAlfa8, 3, 1, {250, 255, 10, 255, 250, 255}), op);
  EXPECT_EQ(filas_de(s), (Filas{".#."}));
  s = extraer(de_muestras<std::uint8_t>(Disposicion::Rgb8, 3, 1, {9, 9, 9, 200, 0, 0, 9, 9, 9}), op);
  EXPECT_EQ(s.colores[1], (Rgb{200, 0, 0}));
  EXPECT_EQ(filas_de(s), (Filas{".#."}));
  s = extraer(de_muestras<std::uint16_t>(Disposicion::Gris16, 3, 1, {65535, 0, 65535}), op);
  EXPECT_EQ(filas_de(s), (Filas{".#."}));
  s = extraer(de_muestras<std::uint16_t>(Disposicion::Rgb16, 2, 1, {0, 0, 0, 65535, 257, 128}), op);
  EXPECT_EQ(s.colores[1], (Rgb{255, 1, 0}));
  s = extraer(de_muestras<std::uint16_t>(Disposicion::Rgba16, 1, 1, {0, 65535, 129, 65535}), op);
  EXPECT_EQ(s.colores[0], (Rgb{0, 255, 1}));
  s = extraer(de_muestras<float>(Disposicion::RgbF32, 1, 1, {0.25f, -3, 7}), op);
  EXPECT_EQ(s.colores[0], (Rgb{64, 0, 255}));
}

TEST(Silueta, ColoresSoloCuandoSePidenYSumasSiempre) {
  Opciones op;
  const Silueta sin = extraer(dibujo({"...", ".#.", "..."}), op);
  EXPECT_TRUE(sin.colores.empty());
  ASSERT_EQ(sin.sumas.size(), 9u);
  EXPECT_EQ(sin.figura_en(0, 0, 3, 3), 1u);
  op.color = true;
  const Silueta con = extraer(dibujo({"...", ".#.", "..."}), op);
  ASSERT_EQ(con.colores.size(), 9u);
  EXPECT_EQ(con.colores[4], (Rgb{0, 0, 0}));
  EXPECT_EQ(con.colores[0], (Rgb{255, 255, 255}));
}

TEST(Silueta, ImagenSinPixelesDaMascaraVacia) {
  ImagenDecodificada vacia;
  vacia.ancho = 0;
  vacia.alto = 7;
  const Silueta s = extraer(vacia);
  EXPECT_TRUE(s.sumas.empty());
  EXPECT_EQ(capacidad(s, 3), 0u);
}

}  // namespace
}  // namespace tipomorfo
