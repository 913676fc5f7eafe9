// Our BMP decoder, on files built byte by byte: every bit depth, both row
// orders, the header variants, RLE and bit fields, and the malformed cases.
#include "ayuda.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <tuple>

#include "core/imagen/formatos.hpp"
#include "core/rapido/caminos.hpp"
#include "core/rapido/reordenar.hpp"

namespace tipomorfo::prueba {
namespace {

struct Bmp {
  std::uint32_t cabecera = 40;  // 12, 40, 52, 56, 108, 124
  std::int32_t ancho = 1;
  std::int32_t alto = 1;
  std::uint16_t bpp = 24;
  std::uint32_t compresion = 0;
  std::uint32_t colores_usados = 0;
  std::vector<std::uint32_t> mascaras;  // in the header from 52 on, after a 40-byte one otherwise
  Bytes paleta;                         // entries as stored (3 or 4 bytes each)
  Bytes pixeles;

  Bytes construir() const {
    Bytes dib;
    u32(dib, cabecera);
    if (cabecera == 12) {
      u16(dib, static_cast<std::uint32_t>(ancho));
      u16(dib, static_cast<std::uint32_t>(alto));
      u16(dib, 1);
      u16(dib, bpp);
    } else {
      u32(dib, static_cast<std::uint32_t>(ancho));
      u32(dib, static_cast<std::uint32_t>(alto));
      u16(dib, 1);
      u16(dib, bpp);
      u32(dib, compresion);
      u32(dib, static_cast<std::uint32_t>(pixeles.size()));
      u32(dib, 2835);
      u32(dib, 2835);
      u32(dib, colores_usados);
      u32(dib, 0);
      std::size_t en_cabecera = cabecera > 40 ? std::min<std::size_t>((cabecera - 40) / 4, 4) : 0;
      for (std::size_t i = 0; i < en_cabecera; ++i) u32(dib, i < mascaras.size() ? mascaras[i] : 0);
      dib.resize(cabecera, 0);  // colour space fields of V4/V5
      if (cabecera == 40) {
        for (std::uint32_t m : mascaras) u32(dib, m);
      }
    }
    dib.insert(dib.end(), paleta.begin(), paleta.end());
    Bytes archivo = texto("BM");
    u32(archivo, static_cast<std::uint32_t>(14 + dib.size() + pixeles.size()));
    u32(archivo, 0);
    u32(archivo, static_cast<std::uint32_t>(14 + dib.size()));
    archivo.insert(archivo.end(), dib.begin(), dib.end());
    archivo.insert(archivo.end(), pixeles.begin(), pixeles.end());
    return archivo;
  }
};

// Four colours, BGRx: black, red, green, blue.
const Bytes PALETA4 = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
const Bytes NEGRO = {0, 0, 0}, ROJO = {255, 0, 0}, VERDE = {0, 255, 0}, AZUL = {0, 0, 255};

Bytes unir(std::initializer_list<Bytes> partes) {
  Bytes r;
  for (const Bytes& p : partes) r.insert(r.end(), p.begin(), p.end());
  return r;
}

struct Caso {
  const char* nombre;
  Bmp bmp;
  std::uint32_t ancho, alto;
  Disposicion disposicion;
  Bytes muestras;
};

Bmp con(Bmp b, auto&& cambio) {
  cambio(b);
  return b;
}

const Caso CASOS[] = {
    {"1 bit, bottom-up, rows padded to 4 bytes",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 3, b.alto = 2, b.bpp = 1, b.paleta = PALETA4, b.colores_usados = 2;
       b.pixeles = {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0};
     }),
     3, 2, Disposicion::Rgb8, unir({ROJO, NEGRO, ROJO, NEGRO, ROJO, NEGRO})},
    {"2 bit",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 4, b.bpp = 2, b.paleta = PALETA4;
       b.pixeles = {0b00011011, 0, 0, 0};
     }),
     4, 1, Disposicion::Rgb8, unir({NEGRO, ROJO, VERDE, AZUL})},
    {"4 bit, index past the palette is black",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 3, b.bpp = 4, b.paleta = PALETA4, b.colores_usados = 4;
       b.pixeles = {0x32, 0x90, 0, 0};
     }),
     3, 1, Disposicion::Rgb8, unir({AZUL, VERDE, NEGRO})},
    {"8 bit, top-down",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 2, b.alto = -2, b.bpp = 8, b.paleta = PALETA4, b.colores_usados = 4;
       b.pixeles = {1, 2, 0, 0, 3, 0, 0, 0};
     }),
     2, 2, Disposicion::Rgb8, unir({ROJO, VERDE, AZUL, NEGRO})},
    {"16 bit, 5-5-5 by default",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 2, b.bpp = 16;
       b.pixeles = {0x00, 0x7C, 0x10, 0x42};  // red; (16,16,16)
     }),
     2, 1, Disposicion::Rgb8, Bytes{255, 0, 0, 132, 132, 132}},
    {"16 bit, 5-6-5 bit fields after an info header",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 2, b.bpp = 16, b.compresion = 3, b.mascaras = {0xF800, 0x07E0, 0x001F};
       b.pixeles = {0xE0, 0x07, 0x1F, 0x00};  // green; blue
     }),
     2, 1, Disposicion::Rgb8, unir({VERDE, AZUL})},
    {"24 bit BGR, bottom-up",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 1, b.alto = 2, b.bpp = 24;
       b.pixeles = {3, 2, 1, 0, 6, 5, 4, 0};
     }),
     1, 2, Disposicion::Rgb8, Bytes{4, 5, 6, 1, 2, 3}},
    {"32 bit without bit fields: the fourth byte is padding",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 2, b.bpp = 32;
       b.pixeles = {3, 2, 1, 0, 6, 5, 4, 99};
     }),
     2, 1, Disposicion::Rgb8, Bytes{1, 2, 3, 4, 5, 6}},
    {"32 bit, V5 header with an alpha mask",
     con(Bmp{}, [](Bmp& b) {
       b.cabecera = 124, b.ancho = 2, b.alto = -1, b.bpp = 32, b.compresion = 3;
       b.mascaras = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
       b.pixeles = {3, 2, 1, 128, 6, 5, 4, 0};
     }),
     2, 1, Disposicion::Rgba8, Bytes{1, 2, 3, 128, 4, 5, 6, 0}},
    {"32 bit, V4 header, unusual masks (10-bit channels, 2-bit alpha)",
     con(Bmp{}, [](Bmp& b) {
       b.cabecera = 108, b.bpp = 32, b.compresion = 3;
       b.mascaras = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
       b.pixeles = {0xFF, 0x03, 0xF0, 0x7F};  // r = 0x3FF, g = 0, b = 0x3FF, a = 1
     }),
     1, 1, Disposicion::Rgba8, Bytes{255, 0, 255, 85}},
    {"32 bit, alpha bit fields after an info header",
     con(Bmp{}, [](Bmp& b) {
       b.bpp = 32, b.compresion = 6, b.mascaras = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
       b.pixeles = {1, 2, 3, 4};
     }),
     1, 1, Disposicion::Rgba8, Bytes{1, 2, 3, 4}},
    {"V3 header (56 bytes) with bit fields but no alpha mask",
     con(Bmp{}, [](Bmp& b) {
       b.cabecera = 56, b.bpp = 32, b.compresion = 3, b.mascaras = {0xFF0000, 0xFF00, 0xFF, 0};
       b.pixeles = {3, 2, 1, 0};
     }),
     1, 1, Disposicion::Rgb8, Bytes{1, 2, 3}},
    {"core header, 8-bit palette of 3-byte entries",
     con(Bmp{}, [](Bmp& b) {
       b.cabecera = 12, b.ancho = 2, b.bpp = 8;
       b.paleta = Bytes(256 * 3, 0);
       b.paleta[3 * 7 + 0] = 9;  // blue of entry 7
       b.pixeles = {7, 0, 0, 0};
     }),
     2, 1, Disposicion::Rgb8, Bytes{0, 0, 9, 0, 0, 0}},
    {"core header, 24 bit",
     con(Bmp{}, [](Bmp& b) {
       b.cabecera = 12, b.bpp = 24;
       b.pixeles = {3, 2, 1, 0};
     }),
     1, 1, Disposicion::Rgb8, Bytes{1, 2, 3}},
    {"RLE8: runs, literals, delta, end of line, end of bitmap; skipped pixels take entry 0",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 4, b.alto = 3, b.bpp = 8, b.compresion = 1, b.paleta = PALETA4, b.colores_usados = 4;
       b.pixeles = {
           3, 1, 0, 0,           // bottom row: red red red, end of line
           0, 3, 2, 3, 1, 0,     // middle row: literal green blue red (+1 pad byte)
           1, 2,                 // ... and one green
           0, 2, 1, 0,           // delta: one to the right, same row (x = 5 goes nowhere)
           0, 0,                 // end of line
           0, 2, 2, 0,           // top row: skip two
           2, 3, 0, 1};          // blue blue, end of bitmap
     }),
     4, 3, Disposicion::Rgb8,
     unir({NEGRO, NEGRO, AZUL, AZUL, VERDE, AZUL, ROJO, VERDE, ROJO, ROJO, ROJO, NEGRO})},
    {"RLE4: runs alternate two indices, literals are nibbles",
     con(Bmp{}, [](Bmp& b) {
       b.ancho = 6, b.bpp = 4, b.compresion = 2, b.paleta = PALETA4, b.colores_usados = 4;
       b.pixeles = {3, 0x12, 0, 3, 0x30, 0x10, 0, 1};  // red green red, literal blue black red, end
     }),
     6, 1, Disposicion::Rgb8, unir({ROJO, VERDE, ROJO, AZUL, NEGRO, ROJO})},
};

TEST(Bmp, Variantes) {
  for (const Caso& c : CASOS) {
    const auto r = de_bytes(c.bmp.construir());
    ASSERT_TRUE(r.ok()) << c.nombre << ": " << texto_de(r);
    EXPECT_EQ(r->ancho, c.ancho) << c.nombre;
    EXPECT_EQ(r->alto, c.alto) << c.nombre;
    EXPECT_EQ(r->disposicion, c.disposicion) << c.nombre;
    EXPECT_EQ(muestras_de(*r), c.muestras) << c.nombre;
  }
}

// Reads `archivo` as a file would be read, a request at a time; a read
// that reaches byte `falla_en` fails with EIO instead, and `pedido` records
// how far the decoder asked to read.
struct ArchivoSimulado {
  const Bytes& archivo;
  std::size_t falla_en = SIZE_MAX;
  std::size_t leido = 0, pedido = 0;

  imagen_interna::LeerBytes lector() {
    return [this](std::uint8_t* destino, std::size_t n) -> Resultado<std::size_t> {
      pedido = std::max(pedido, leido + n);
      if (leido + n > falla_en) return ErrorDibujo::imagen_ilegible(ErrorImagen::de_sistema(EIO));
      const std::size_t k = std::min(n, archivo.size() - leido);
      if (k > 0) std::memcpy(destino, archivo.data() + leido, k);
      leido += k;
      return k;
    };
  }
};

// `archivo` read a block of about `bloque` bytes at a time, as from a file
// that claims `tamano` bytes.
Resultado<ImagenDecodificada> por_bloques(const Bytes& archivo, std::size_t bloque, std::size_t tamano) {
  ArchivoSimulado simulado{archivo};
  const imagen_interna::LeerBytes leer = simulado.lector();
  return imagen_interna::decodificar_bmp(leer, tamano, bloque);
}

// The per-depth loops (on every vector path the processor has) and the
// blocks read from a file against the per-pixel switch on the whole file in
// memory, on random pixels of every depth and field layout, widths that
// give every row padding and cross the vector steps, and both row orders,
// palettes shorter than their indices included.
TEST(Bmp, CadaProfundidadIgualQueLaConversionSimple) {
  std::mt19937 azar(20);
  struct Forma {
    std::uint16_t bpp;
    std::uint32_t compresion;
    std::vector<std::uint32_t> mascaras;
    std::uint32_t cabecera;
  };
  const std::vector<Forma> formas = {
      {1, 0, {}, 40},  {2, 0, {}, 40},  {4, 0, {}, 40},  {8, 0, {}, 40},  {8, 0, {}, 12}, {24, 0, {}, 40},
      {16, 0, {}, 40}, {32, 0, {}, 40}, {16, 3, {0xF800, 0x07E0, 0x001F}, 40},
      {32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}, 40},
      {32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 56},
      {32, 3, {0x000000FF, 0xFF000000, 0x00FF0000, 0x0000FF00}, 56},
      {32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 40},
      {16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 56},
  };
  for (const Forma& f : formas) {
    for (std::int32_t ancho : {1, 2, 3, 4, 7, 15, 16, 17, 33, 1000}) {
      for (std::int32_t alto : {1, 5, -4}) {
        Bmp b;
        b.cabecera = f.cabecera;
        b.ancho = ancho;
        b.alto = f.cabecera == 12 ? std::abs(alto) : alto;
        b.bpp = f.bpp;
        b.compresion = f.compresion;
        b.mascaras = f.mascaras;
        if (f.bpp <= 8) {
          const std::size_t entradas = (std::size_t{1} << f.bpp) - (f.bpp == 8 ? 56 : 0);  // some indices past it
          b.colores_usados = f.cabecera == 12 ? 0 : static_cast<std::uint32_t>(entradas);
          const std::size_t n = f.cabecera == 12 ? (std::size_t{1} << f.bpp) : entradas;
          for (std::size_t i = 0; i < n * (f.cabecera == 12 ? 3 : 4); ++i) b.paleta.push_back(static_cast<std::uint8_t>(azar()));
        }
        const std::size_t fila = (static_cast<std::size_t>(ancho) * f.bpp + 31) / 32 * 4;
        for (std::size_t i = 0; i < fila * static_cast<std::size_t>(std::abs(alto)); ++i)
          b.pixeles.push_back(static_cast<std::uint8_t>(azar()));
        const Bytes archivo = b.construir();
        const std::string caso = std::to_string(f.bpp) + " " + std::to_string(f.mascaras.size()) + " " +
                                 std::to_string(ancho) + "x" + std::to_string(alto);
        const auto simple = imagen_interna::decodificar_bmp_simple(archivo);
        ASSERT_TRUE(simple.ok()) << caso << ": " << texto_de(simple);
        for (auto camino : {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2}) {
          if (!rapido::disponible(camino)) continue;
          rapido::CaminoForzado forzado(camino);
          EXPECT_EQ(resumen(imagen_interna::decodificar_bmp(archivo)), resumen(simple))
              << caso << " path " << static_cast<int>(camino);
        }
        // One row a block, a few rows, the whole file at once.
        for (std::size_t bloque : {std::size_t{1}, 3 * fila + 1, archivo.size()}) {
          EXPECT_EQ(resumen(por_bloques(archivo, bloque, archivo.size())), resumen(simple)) << caso << " " << bloque;
        }
      }
    }
  }
}

// Read from a file a block at a time, every file gives what the same bytes
// give in memory: whole, cut at every length (measured cut, or cut after
// it was measured), and with a read that fails at every offset (the read's
// error once the decoder asks that far, the whole file's result if it never
// does). Files: every variant above (RLE included) and pixels that start
// past the first block, after a gap.
TEST(Bmp, LeidoPorBloquesComoEnMemoria) {
  std::vector<Bytes> archivos;
  for (const Caso& c : CASOS) archivos.push_back(c.bmp.construir());
  archivos.push_back(con(Bmp{}, [](Bmp& b) {
                       b.ancho = 3, b.alto = 4, b.paleta = Bytes(2500, 7);  // no palette at 24 bits: a gap
                       for (int i = 0; i < 48; ++i) b.pixeles.push_back(static_cast<std::uint8_t>(i * 5));
                     }).construir());
  const std::string EIO_TEXTO = ErrorImagen::de_sistema(EIO).texto;
  for (const Bytes& archivo : archivos) {
    const std::string entero = resumen(imagen_interna::decodificar_bmp(archivo));
    for (std::size_t largo = 0; largo <= archivo.size(); ++largo) {
      const Bytes cortado(archivo.begin(), archivo.begin() + static_cast<std::ptrdiff_t>(largo));
      const std::string esperado = resumen(imagen_interna::decodificar_bmp(cortado));
      for (std::size_t bloque : {std::size_t{1}, std::size_t{64}, imagen_interna::BLOQUE_BMP}) {
        ASSERT_EQ(resumen(por_bloques(cortado, bloque, largo)), esperado) << largo << " " << bloque;
        ASSERT_EQ(resumen(por_bloques(cortado, bloque, archivo.size())), esperado) << largo << " " << bloque;
        ArchivoSimulado falla{archivo, largo};
        const imagen_interna::LeerBytes leer = falla.lector();
        const auto r = imagen_interna::decodificar_bmp(leer, archivo.size(), bloque);
        ASSERT_EQ(resumen(r), falla.pedido > largo ? EIO_TEXTO : entero) << largo << " " << bloque;
      }
    }
  }
}

// The vector paths against the plain loops on every count of pixels up to
// past a few vector steps: same bytes, and none written past the n pixels.
TEST(Bmp, ReordenarIgualQueLosBuclesSimples) {
  std::mt19937 azar(21);
  const std::uint8_t ordenes[][4] = {{2, 1, 0, 3}, {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}};
  for (auto camino : {rapido::Camino::Ssse3, rapido::Camino::Avx2}) {
    if (!rapido::disponible(camino)) continue;
    for (std::size_t n = 0; n <= 70; n += (n < 40 ? 1 : 15)) {
      Bytes origen(4 * n);
      for (auto& v : origen) v = static_cast<std::uint8_t>(azar());
      const std::size_t GUARDA = 40;
      Bytes vectorial(3 * n + GUARDA, 0xA5), simple(3 * n + GUARDA, 0xA5);
      ASSERT_TRUE(reordenar::invertir_3_vectorial(camino, origen.data(), n, vectorial.data()));
      reordenar::invertir_3_simple(origen.data(), n, simple.data());
      EXPECT_EQ(vectorial, simple) << "3 bytes, " << n << " pixels, path " << static_cast<int>(camino);
      for (const auto& orden : ordenes) {
        for (unsigned salida : {3u, 4u}) {
          Bytes v(salida * n + GUARDA, 0xA5), s(salida * n + GUARDA, 0xA5);
          ASSERT_TRUE(reordenar::elegir_de_4_vectorial(camino, origen.data(), n, orden, salida, v.data()));
          reordenar::elegir_de_4_simple(origen.data(), n, orden, salida, s.data());
          EXPECT_EQ(v, s) << "4 to " << salida << " bytes, " << n << " pixels, path " << static_cast<int>(camino);
        }
      }
    }
  }
}

// A caller that takes blue-first samples gets, for 32-bit BGRA files only,
// the rows as the file holds them: after swapping red and blue, the very
// picture the red-first decode gives, from memory and from a file read a
// block at a time (vectored or a stretch at a time, the header's first
// block ending mid-row), whole, cut, and with a read that fails at every
// offset. Every other layout, and the plain path, stays red first.
TEST(Bmp, AzulPrimeroComoRojoPrimero) {
  std::mt19937 azar(25);
  struct Forma {
    std::uint16_t bpp;
    std::uint32_t compresion;
    std::vector<std::uint32_t> mascaras;
    std::uint32_t cabecera;
    bool azul_primero;
  };
  const std::vector<Forma> formas = {
      {32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 108, true},
      {32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 40, true},
      {32, 0, {}, 40, false},
      {32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, 56, false},
      {24, 0, {}, 40, false},
  };
  const std::string EIO_TEXTO = ErrorImagen::de_sistema(EIO).texto;
  for (const Forma& f : formas) {
    for (auto [ancho, alto] : {std::tuple{1, 1}, {7, 5}, {300, -4}, {1000, 3}}) {
      Bmp b;
      b.cabecera = f.cabecera, b.ancho = ancho, b.alto = alto, b.bpp = f.bpp;
      b.compresion = f.compresion, b.mascaras = f.mascaras;
      const std::size_t fila = (static_cast<std::size_t>(ancho) * f.bpp + 31) / 32 * 4;
      for (std::size_t i = 0; i < fila * static_cast<std::size_t>(std::abs(alto)); ++i)
        b.pixeles.push_back(static_cast<std::uint8_t>(azar()));
      const Bytes archivo = b.construir();
      const std::string caso = std::to_string(f.bpp) + " " + std::to_string(f.cabecera) + " " +
                               std::to_string(ancho) + "x" + std::to_string(alto);
      const std::string rojo = resumen(imagen_interna::decodificar_bmp(archivo));
      auto comprobar = [&](Resultado<ImagenDecodificada> r, bool esperado, const std::string& como) {
        ASSERT_TRUE(r.ok()) << caso << " " << como << ": " << texto_de(r);
        EXPECT_EQ(r->bgr, esperado) << caso << " " << como;
        a_orden_rgb(*r);
        EXPECT_EQ(resumen(r), rojo) << caso << " " << como;
      };
      for (auto camino : {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2}) {
        if (!rapido::disponible(camino)) continue;
        rapido::CaminoForzado forzado(camino);
        const bool esperado = f.azul_primero && camino != rapido::Camino::Simple;
        comprobar(imagen_interna::decodificar_bmp(archivo, true), esperado, "memory");
        for (std::size_t bloque : {std::size_t{1}, 3 * fila + 1, archivo.size()}) {
          for (const bool vectorial : {false, true}) {
            ArchivoSimulado simulado{archivo};
            const imagen_interna::LeerBytes leer = simulado.lector();
            // Stretches filled in order, as far as the file goes.
            const imagen_interna::LeerTramos tramos = [&](std::span<const imagen_interna::Tramo> t) {
              std::size_t dados = 0;
              for (const auto& tramo : t) {
                Resultado<std::size_t> r = leer(tramo.destino, tramo.n);
                if (!r) return r;
                dados += *r;
                if (*r < tramo.n) break;
              }
              return Resultado<std::size_t>(dados);
            };
            comprobar(imagen_interna::decodificar_bmp(leer, archivo.size(), bloque, true, vectorial ? &tramos : nullptr),
                      esperado, "block " + std::to_string(bloque) + (vectorial ? " vectored" : ""));
          }
        }
      }
      if (archivo.size() > 2000) continue;  // the cuts of the small files are enough
      for (std::size_t largo = 0; largo < archivo.size(); ++largo) {
        const Bytes cortado(archivo.begin(), archivo.begin() + static_cast<std::ptrdiff_t>(largo));
        const std::string esperado = resumen(imagen_interna::decodificar_bmp(cortado));
        ASSERT_EQ(resumen(imagen_interna::decodificar_bmp(cortado, true)), esperado) << caso << " " << largo;
        for (std::size_t bloque : {std::size_t{1}, std::size_t{64}}) {
          ArchivoSimulado cortado_simulado{cortado};
          const imagen_interna::LeerBytes leer_cortado = cortado_simulado.lector();
          ASSERT_EQ(resumen(imagen_interna::decodificar_bmp(leer_cortado, archivo.size(), bloque, true)), esperado)
              << caso << " " << largo << " " << bloque;
          ArchivoSimulado falla{archivo, largo};
          const imagen_interna::LeerBytes leer = falla.lector();
          auto r = imagen_interna::decodificar_bmp(leer, archivo.size(), bloque, true);
          if (r.ok()) a_orden_rgb(*r);
          ASSERT_EQ(resumen(r), falla.pedido > largo ? EIO_TEXTO : rojo) << caso << " " << largo << " " << bloque;
        }
      }
    }
  }
}

TEST(Bmp, LaUltimaFilaPuedeNoTenerRelleno) {
  Bmp b;
  b.ancho = 1, b.alto = 2;
  b.pixeles = {3, 2, 1, 0, 6, 5, 4};
  const auto r = de_bytes(b.construir());
  ASSERT_TRUE(r.ok()) << texto_de(r);
  EXPECT_EQ(muestras_de(*r), (Bytes{4, 5, 6, 1, 2, 3}));
}

TEST(Bmp, Rechazos) {
  const std::string FIN = "failed to fill whole buffer";
  auto error = [](std::string d) { return "Format error decoding Bmp: " + d; };
  struct Rechazo {
    Bytes datos;
    std::string esperado;
  };
  auto bmp = [](auto&& cambio) { return con(Bmp{}, cambio).construir(); };
  auto sin = [](Bytes b, std::size_t quitar) {
    b.erase(b.end() - static_cast<std::ptrdiff_t>(quitar), b.end());  // only ever shrinks
    return b;
  };
  const Rechazo casos[] = {
      {texto("BM"), FIN},
      {sin(bmp([](Bmp& b) { b.pixeles = {1, 2, 3, 0}; }), 2), FIN},
      {sin(bmp([](Bmp& b) { b.ancho = 2, b.alto = 2, b.pixeles = Bytes(16, 0); }), 9), FIN},
      {sin(bmp([](Bmp& b) { b.bpp = 8, b.paleta = PALETA4, b.pixeles = {1, 0, 0, 0}; }), 10), FIN},
      {bmp([](Bmp& b) { b.bpp = 8, b.compresion = 1, b.paleta = PALETA4, b.pixeles = {1, 1, 0}; }), FIN},
      {bmp([](Bmp& b) { b.bpp = 8, b.compresion = 1, b.paleta = PALETA4, b.pixeles = {0, 5, 1, 1}; }), FIN},
      {bmp([](Bmp& b) { b.ancho = 0; }), error("image has zero width or height")},
      {bmp([](Bmp& b) { b.alto = 0; }), error("image has zero width or height")},
      {bmp([](Bmp& b) { b.ancho = -1; }), error("negative width")},
      {bmp([](Bmp& b) { b.bpp = 7; }), error("invalid bit count 7")},
      {bmp([](Bmp& b) { b.compresion = 9; }), error("unknown compression method 9")},
      {bmp([](Bmp& b) { b.compresion = 4; }), error("embedded JPEG or PNG data is not supported")},
      {bmp([](Bmp& b) { b.cabecera = 64; }), error("unsupported header size 64")},
      {bmp([](Bmp& b) { b.bpp = 8, b.compresion = 2; }), error("bit count does not match RLE compression")},
      {bmp([](Bmp& b) { b.bpp = 8, b.alto = -1, b.compresion = 1; }),
       error("top-down bitmaps cannot be RLE compressed")},
      {bmp([](Bmp& b) { b.bpp = 24, b.compresion = 3, b.mascaras = {0xFF, 0xFF00, 0xFF0000}; }),
       error("bit fields need 16 or 32 bits per pixel")},
      {bmp([](Bmp& b) { b.bpp = 32, b.compresion = 3, b.mascaras = {0xF0F, 0xF000, 0xFF0000}; }),
       error("bit field mask is not contiguous")},
      {bmp([](Bmp& b) { b.bpp = 32, b.compresion = 3, b.mascaras = {0xFF, 0, 0xFF0000}; }),
       error("bit field mask is empty")},
      {bmp([](Bmp& b) { b.bpp = 32, b.compresion = 3, b.mascaras = {0xFF, 0x1F0, 0xFF0000}; }),
       error("bit field masks overlap")},
      {bmp([](Bmp& b) { b.bpp = 16, b.compresion = 3, b.mascaras = {0xFF, 0xFF00, 0xFF0000}; }),
       error("bit field mask wider than the pixel")},
  };
  for (const Rechazo& c : casos) {
    const auto r = de_bytes(c.datos);
    ASSERT_FALSE(r.ok()) << c.esperado;
    EXPECT_EQ(r.error().imagen().texto, c.esperado);
    EXPECT_EQ(r.error().imagen().es_entrada_salida, c.esperado == FIN) << c.esperado;
  }
}

class BmpDeArchivo : public DirectorioTemporal {};

TEST_F(BmpDeArchivo, LeidoPorBloquesIgualQueDesdeBytes) {
  // From a path the file is read a block of rows at a time as it is
  // converted (many blocks here); the samples must not change for it, nor
  // the error for a cut file.
  std::mt19937 azar(24);
  for (auto [bpp, ancho, alto] : {std::tuple{24, 1301, 1003}, {32, 900, -1100}, {8, 2051, 1200}, {-32, 700, 900}}) {
    Bmp b;
    // -32: 32 bits with an alpha field, blue, green, red and alpha bytes.
    if (bpp == -32) b.cabecera = 108, b.compresion = 3, b.mascaras = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, bpp = 32;
    b.ancho = ancho, b.alto = alto, b.bpp = static_cast<std::uint16_t>(bpp);
    if (bpp == 8) {
      for (int i = 0; i < 256 * 4; ++i) b.paleta.push_back(static_cast<std::uint8_t>(azar()));
    }
    const std::size_t fila = (static_cast<std::size_t>(ancho) * bpp + 31) / 32 * 4;
    b.pixeles.resize(fila * static_cast<std::size_t>(std::abs(alto)));
    for (auto& p : b.pixeles) p = static_cast<std::uint8_t>(azar());
    const Bytes archivo = b.construir();
    const auto de_memoria = de_bytes(archivo);
    const auto de_disco = de_ruta(escribir("grande.bmp", archivo));
    ASSERT_TRUE(de_memoria.ok() && de_disco.ok()) << texto_de(de_disco);
    EXPECT_EQ(muestras_de(*de_disco), muestras_de(*de_memoria)) << bpp;
    const Bytes corto(archivo.begin(), archivo.end() - static_cast<std::ptrdiff_t>(fila));
    EXPECT_EQ(texto_de(de_ruta(escribir("corto.bmp", corto))), texto_de(de_bytes(corto)));
    // Blue first, the rows read straight into the samples where they can be.
    auto azul = cargar_imagen(Imagen{Imagen::Ruta{escribir("grande.bmp", archivo)}}, {}, Paleta::Expandida,
                              Profundidad::Completa, Orden::Cualquiera);
    ASSERT_TRUE(azul.ok()) << texto_de(azul);
    a_orden_rgb(*azul);
    EXPECT_EQ(muestras_de(*azul), muestras_de(*de_memoria)) << bpp;
    EXPECT_EQ(texto_de(cargar_imagen(Imagen{Imagen::Ruta{escribir("corto.bmp", corto)}}, {}, Paleta::Expandida,
                                     Profundidad::Completa, Orden::Cualquiera)),
              texto_de(de_bytes(corto)));
  }
}

}  // namespace
}  // namespace tipomorfo::prueba
