#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "animacion/fotogramas/animacion.hpp"
#include "animacion/fotogramas/colores_escalados.hpp"
#include "animacion/fotogramas/escala.hpp"
#include "comun.hpp"
#include "core/dibujo/letras.hpp"
#include "core/dibujo/relleno.hpp"
#include "core/figura/rejilla.hpp"

namespace tipomorfo {
namespace {

using prueba::silueta_con;

// How a silhouette keeps its colours: samples in a layout, or palette
// indices (whose zoomed copy keeps them when the palette has a black entry,
// and holds the expanded layout otherwise).
struct Forma {
  Disposicion disposicion;
  enum { Muestras, IndicesConNegro, IndicesSinNegro } tipo = Muestras;
};

// A silhouette of the figure with random colours in `forma`.
Silueta en_color(std::uint64_t ancho, std::uint64_t alto, float aspecto, const prueba::Pixel& figura,
                 Forma forma, std::mt19937& azar) {
  Silueta s = silueta_con(ancho, alto, aspecto, figura);
  const Disposicion disposicion = forma.disposicion;
  if (forma.tipo == Forma::Muestras) {
    const std::size_t bytes = std::size_t{canales(disposicion)} * bytes_por_muestra(disposicion) * ancho * alto;
    BytesSinCeros muestras(bytes, 0);
    for (auto& b : muestras) b = static_cast<std::uint8_t>(azar());
    s.colores = ColoresPixeles(std::move(muestras), disposicion, ancho * alto);
  } else {
    std::vector<ColoresPixeles::Entrada> paleta(256);
    for (auto& e : paleta) {
      e = {std::uint8_t(1 + azar() % 255), std::uint8_t(azar()), std::uint8_t(azar()), std::uint8_t(azar())};
    }
    if (forma.tipo == Forma::IndicesConNegro) paleta[200] = {0, 0, 0, 0};
    BytesSinCeros indices(ancho * alto, 0);
    for (auto& b : indices) b = static_cast<std::uint8_t>(azar());
    s.colores = ColoresPixeles(std::move(indices), std::move(paleta), disposicion, ancho * alto);
  }
  return s;
}

// Every frame's colours read through the zoom maps must be those of the
// zoomed copy, averaged by the plain twin: heartbeats of several
// strengths and frame counts (scales that repeat, scales close enough to
// give the same grid), odd sizes, grey layouts, alpha and 16-bit samples,
// two aspects, palette indices, all cells or figure cells.
TEST(ColoresEscalados, IgualesQueLosDeLaCopiaEscalada) {
  std::mt19937 azar(7);
  struct Caso {
    const char* nombre;
    std::uint64_t ancho, alto;
    prueba::Pixel figura;
  };
  const std::vector<Caso> casos = {
      {"disco", 67, 45, prueba::disco(30, 25, 19)},
      {"anillo", 121, 97,
       [](auto x, auto y) {
         const double d = std::hypot(x - 60.0, y - 50.0);
         return d > 15 && d < 44;
       }},
      {"ajedrez", 31, 29, [](auto x, auto y) { return (x + y) % 2 == 0; }},
      {"borde", 40, 33, [](auto x, auto y) { return x == 0 || y == 32 || x == 39; }},
      {"lleno", 9, 7, [](auto, auto) { return true; }},
      {"punto", 1, 1, [](auto, auto) { return true; }},
  };
  const Forma formas[] = {{Disposicion::Rgb8},
                          {Disposicion::Rgba8},
                          {Disposicion::Gris8},
                          {Disposicion::GrisAlfa16},
                          {Disposicion::Rgba16},
                          {Disposicion::Rgb8, Forma::IndicesConNegro},
                          {Disposicion::Rgba8, Forma::IndicesSinNegro}};
  std::vector<float> factores;
  for (float latido : {0.05f, 0.3f, 0.97f})
    for (std::uint64_t n : {7u, 10u})
      for (std::uint64_t j = 0; j < n; ++j) factores.push_back(escala_latido(j, n, latido));
  // Beyond the heartbeat: enlarging, and a factor whose map is not ordered.
  for (float f : {0.999f, 0.9995f, 1.7f, -0.5f}) factores.push_back(f);
  std::sort(factores.begin(), factores.end());
  factores.erase(std::unique(factores.begin(), factores.end()), factores.end());

  int caminos[2] = {};  // silhouettes read row by row, by prepared runs
  for (const Caso& caso : casos) {
    for (const Forma d : formas) {
      for (const float aspecto : {0.6f, 2.0f}) {
        const Silueta s = en_color(caso.ancho, caso.alto, aspecto, caso.figura, d, azar);
        const RejillasEscaladas escaladas(s);
        ++caminos[escaladas.con_tramos()];
        for (const float f : factores) {
          // The zoomed copy the plain twin builds, made once for every
          // column count.
          const Silueta z = escalar_silueta(s, f);
          for (const std::uint64_t c : {std::uint64_t{3}, std::uint64_t{16}, caso.ancho + 2}) {
            const Rejilla rejilla = escaladas.en(f, c);
            // The grid too.
            ASSERT_EQ(rejilla.celdas, rejilla_en(z, c).celdas);
            for (const Rejilla* solo : {static_cast<const Rejilla*>(nullptr), &rejilla}) {
              SCOPED_TRACE(std::string(caso.nombre) + " disposición " + std::to_string(int(d.disposicion)) +
                           " forma " + std::to_string(int(d.tipo)) + " aspecto " + std::to_string(aspecto) +
                           " columnas " + std::to_string(c) +
                           " factor " + std::to_string(f) + (solo ? " figura" : " todas"));
              const ColoresRejilla esperada = colores_de_celdas_simple(z, c, solo);
              const ColoresRejilla obtenida = colores_escalados(escaladas, f, c, solo);
              ASSERT_EQ(obtenida.num_filas, esperada.num_filas);
              ASSERT_EQ(obtenida.columnas, esperada.columnas);
              ASSERT_EQ(obtenida.celdas, esperada.celdas);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(caminos[0], 0);
  EXPECT_GT(caminos[1], 0);
}

// The whole animation in colour with a heartbeat against frames composed
// from the zoomed copies, every cell averaged, the mask kept.
TEST(ColoresEscalados, AnimacionIgualQueConLasCopiasEscaladas) {
  const ImagenDecodificada imagen = prueba::imagen_con(75, 53, prueba::disco(35, 27, 22));
  Opciones o;
  o.ancho = Ancho::Fijo(21);
  o.color = true;
  const std::string texto = "abcdefghij";
  const auto silueta = extraer_silueta(imagen, o);
  ASSERT_TRUE(silueta.ok());
  auto letras = preparar_letras(texto, o.espacios, o.repetir);
  ASSERT_TRUE(letras.ok());
  for (float latido : {0.3f, 0.8f}) {
    const std::uint64_t n = 12;
    OpcionesAnimacion a;
    a.fotogramas = n;
    a.latido = latido;
    const auto r = animar_texto(imagen, texto, o, a);
    ASSERT_TRUE(r.ok());
    std::vector<Rejilla> rejillas;
    std::vector<ColoresRejilla> colores;
    std::vector<std::uint64_t> desfases;
    for (std::uint64_t j = 0; j < n; ++j) {
      const float f = escala_latido(j, n, latido);
      const Silueta z = escalar_silueta(*silueta, f);
      rejillas.push_back(rejilla_en(z, 21));
      colores.push_back(colores_de_celdas_simple(z, 21));
      desfases.push_back(j);
    }
    preparar_para(*letras, rejillas, desfases);
    const auto esperados = rellenar(rejillas, colores, *letras, desfases);
    ASSERT_TRUE(esperados.ok());
    EXPECT_EQ(*r, *esperados) << "latido " << latido;
  }
}

}  // namespace
}  // namespace tipomorfo
