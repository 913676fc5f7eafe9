// Our PNG image-data path against libspng's (its plain twin): pictures of
// every colour type and depth, each filter forced on every row or chosen
// row by row, several compression levels and strategies, rows of widths
// around the vector lengths; then files damaged anywhere (cut, bytes
// changed, chunks split or reordered). Both paths must give the same
// picture or the same failure, word for word.
#include <gtest/gtest.h>

#include <spng.h>

#include <cstring>
#include <random>
#include <string>

#include "ayuda.hpp"
#include "escribir_png.hpp"
#include "core/imagen/formatos.hpp"
#include "core/imagen/png_propio.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo {
namespace {

using prueba::Bytes;
using prueba::resumen;

struct Png {
  std::uint8_t tipo, bits;
  std::uint32_t ancho, alto;
  int filtros = SPNG_FILTER_CHOICE_ALL;
  int nivel = 6;
  int estrategia = 0;  // zlib's strategies: default, filtered, huffman only, RLE, fixed
  bool trns = false;
  bool entrelazado = false;
  int clase = 0;  // 0 noise, 1 smooth gradients with few values (long matches)
};

Bytes png(const Png& p, std::mt19937& azar) {
  const prueba::Contexto ctx = prueba::codificador_png();
  spng_ihdr ihdr{};
  ihdr.width = p.ancho;
  ihdr.height = p.alto;
  ihdr.bit_depth = p.bits;
  ihdr.color_type = p.tipo;
  ihdr.interlace_method = p.entrelazado ? 1 : 0;
  spng_set_ihdr(ctx.get(), &ihdr);
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, p.filtros);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, p.nivel);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, p.estrategia);
  if (p.tipo == SPNG_COLOR_TYPE_INDEXED) {
    spng_plte plte{};
    plte.n_entries = 1u << std::min<unsigned>(p.bits, 8);
    for (unsigned i = 0; i < plte.n_entries; ++i) {
      plte.entries[i] = {static_cast<std::uint8_t>(azar()), static_cast<std::uint8_t>(azar()),
                         static_cast<std::uint8_t>(azar()), 0};
    }
    spng_set_plte(ctx.get(), &plte);
  }
  if (p.trns) {
    spng_trns trns{};
    trns.gray = 3;
    trns.red = 1;
    trns.green = 2;
    trns.blue = 3;
    trns.n_type3_entries = 2;
    trns.type3_alpha[0] = 0;
    trns.type3_alpha[1] = 128;
    spng_set_trns(ctx.get(), &trns);
  }
  const unsigned canales = p.tipo == 2 ? 3 : p.tipo == 4 ? 2 : p.tipo == 6 ? 4 : 1;
  const std::size_t por_fila = (std::size_t{p.ancho} * canales * p.bits + 7) / 8;
  Bytes crudo(por_fila * p.alto);
  for (std::size_t i = 0; i < crudo.size(); ++i) {
    crudo[i] = p.clase == 0 ? static_cast<std::uint8_t>(azar())
                            : static_cast<std::uint8_t>((i % por_fila) / 7 + (i / por_fila) / 3 + (azar() % 9 == 0));
  }
  return prueba::terminar_png(ctx.get(), crudo, SPNG_FMT_PNG);
}

// The file decoded both ways: by the default path and by the plain one.
void comparar(const Bytes& archivo, const std::string& que) {
  for (bool ocho_bits : {false, true}) {
    std::string propio, simple;
    propio = resumen(imagen_interna::decodificar_png(archivo, true, ocho_bits));
    {
      const rapido::CaminoForzado forzado(rapido::Camino::Simple);
      simple = resumen(imagen_interna::decodificar_png(archivo, true, ocho_bits));
    }
    ASSERT_TRUE(propio == simple) << que << " ocho_bits=" << ocho_bits << "\n  propio: " << propio.substr(0, 80)
                                  << "\n  simple: " << simple.substr(0, 80);
  }
}

// A clean file is decoded by our path itself, not handed back to libspng
// (which would hide a fault of ours behind libspng's right answer), to the
// samples libspng gives.
void propio_acepta(const Bytes& archivo, const Png& p, const std::string& que) {
  const unsigned canales = p.tipo == 2 ? 3 : p.tipo == 4 ? 2 : p.tipo == 6 ? 4 : 1;
  const imagen_interna::PlanPng plan{p.ancho, p.alto, canales, p.bits,
                                     p.bits == 16 ? imagen_interna::PlanPng::Salida::Reducidas
                                     : p.bits < 8 ? imagen_interna::PlanPng::Salida::Desempaquetar
                                                  : imagen_interna::PlanPng::Salida::Bytes};
  std::vector<std::uint8_t> muestras(std::size_t{p.ancho} * p.alto * canales);
  ASSERT_TRUE(imagen_interna::decodificar_png_propio(archivo, plan, muestras.data())) << que;
  const auto libspng = imagen_interna::decodificar_png_simple(archivo, true, true);
  ASSERT_TRUE(libspng.ok());
  ASSERT_TRUE(prueba::muestras_de(*libspng) == muestras) << que;
}

TEST(PngPropio, IgualQueLibspngEnCadaTipoProfundidadYFiltro) {
  struct Tipo {
    std::uint8_t tipo, bits;
  };
  const Tipo tipos[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
                        {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  const int filtros[] = {SPNG_FILTER_CHOICE_NONE, SPNG_FILTER_CHOICE_SUB,   SPNG_FILTER_CHOICE_UP,
                         SPNG_FILTER_CHOICE_AVG,  SPNG_FILTER_CHOICE_PAETH, SPNG_FILTER_CHOICE_ALL};
  std::mt19937 azar(5);
  for (const Tipo& t : tipos) {
    for (int f : filtros) {
      for (auto [w, h] : {std::pair{1u, 1u}, {2u, 3u}, {15u, 4u}, {33u, 9u}, {67u, 20u}, {300u, 41u}}) {
        for (int clase : {0, 1}) {
          Png p{t.tipo, t.bits, w, h, f};
          p.clase = clase;
          const Bytes archivo = png(p, azar);
          const std::string que = "tipo " + std::to_string(t.tipo) + " bits " + std::to_string(t.bits) + " filtros " +
                                  std::to_string(f) + " " + std::to_string(w) + "x" + std::to_string(h);
          comparar(archivo, que);
          if (t.tipo != 0 || t.bits >= 8) propio_acepta(archivo, p, que);
        }
      }
    }
  }
}

TEST(PngPropio, IgualQueLibspngConTrnsEntrelazadoYCadaCompresion) {
  std::mt19937 azar(6);
  for (std::uint8_t tipo : {0, 2, 3}) {
    Png p{tipo, 8, 40, 30};
    p.trns = true;
    comparar(png(p, azar), "trns " + std::to_string(tipo));
    p.trns = false;
    p.entrelazado = true;
    comparar(png(p, azar), "entrelazado " + std::to_string(tipo));
  }
  // Every level and strategy, on a picture big enough to fill the window
  // several times (rows of 1,800 to 14,400 bytes).
  for (int nivel : {0, 1, 9}) {
    for (int estrategia : {0, 1, 2, 3, 4}) {
      for (auto [tipo, bits] : {std::pair<std::uint8_t, std::uint8_t>{2, 8}, {6, 16}, {3, 8}}) {
        Png p{tipo, bits, 600, 90, SPNG_FILTER_CHOICE_ALL, nivel, estrategia};
        p.clase = 1;
        const Bytes archivo = png(p, azar);
        const std::string que = "nivel " + std::to_string(nivel) + " estrategia " + std::to_string(estrategia);
        comparar(archivo, que);
        propio_acepta(archivo, p, que);
      }
    }
  }
}

// The data length of the chunk whose length field is at i.
std::size_t largo_del_trozo(const Bytes& b, std::size_t i) {
  return (std::size_t{b[i]} << 24) | (std::size_t{b[i + 1]} << 16) | (std::size_t{b[i + 2]} << 8) | b[i + 3];
}

// The offset of the first IDAT chunk's length field.
std::size_t primer_idat(const Bytes& b) {
  std::size_t i = 8;
  while (i + 8 <= b.size() && std::memcmp(b.data() + i + 4, "IDAT", 4) != 0) {
    i += 12 + largo_del_trozo(b, i);
  }
  return i;
}

void poner32(Bytes& b, std::size_t i, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[i + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

// An IDAT chunk of `datos` with its CRC.
Bytes trozo_idat(const std::uint8_t* datos, std::size_t n) {
  Bytes t(12 + n);
  poner32(t, 0, static_cast<std::uint32_t>(n));
  std::memcpy(t.data() + 4, "IDAT", 4);
  if (n > 0) std::memcpy(t.data() + 8, datos, n);
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 4; i < 8 + n; ++i) {
    c ^= t[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  poner32(t, 8 + n, ~c);
  return t;
}

TEST(PngPropio, ArchivosDanadosComoLibspng) {
  std::mt19937 azar(9);
  std::vector<Bytes> archivos;
  for (auto [tipo, bits] : {std::pair<std::uint8_t, std::uint8_t>{2, 8}, {6, 16}, {3, 4}, {0, 8}}) {
    Png p{tipo, bits, 23, 11};
    p.clase = 1;
    archivos.push_back(png(p, azar));
  }
  for (const Bytes& a : archivos) {
    for (std::size_t largo = 0; largo < a.size(); ++largo) {
      comparar(Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(largo)), "cortado a " + std::to_string(largo));
    }
    for (std::size_t i = 8; i < a.size(); ++i) {
      for (std::uint8_t x : {0x01, 0x80, 0xff}) {
        Bytes m = a;
        m[i] ^= x;
        comparar(m, "byte " + std::to_string(i) + " ^ " + std::to_string(x));
      }
    }
  }
  // Damage inside the zlib stream that the chunk's CRC does not show (the
  // CRC made right again): codes, lengths, distances, the checksum.
  for (const Bytes& a : archivos) {
    const std::size_t i = primer_idat(a);
    const std::size_t n = largo_del_trozo(a, i);
    for (std::size_t k = 0; k < n; ++k) {
      for (std::uint8_t x : {0x01, 0x10, 0xff}) {
        Bytes datos(a.begin() + static_cast<std::ptrdiff_t>(i + 8), a.begin() + static_cast<std::ptrdiff_t>(i + 8 + n));
        datos[k] ^= x;
        const Bytes t = trozo_idat(datos.data(), n);
        Bytes m = a;
        std::copy(t.begin(), t.end(), m.begin() + static_cast<std::ptrdiff_t>(i));
        comparar(m, "flujo byte " + std::to_string(k) + " ^ " + std::to_string(x));
      }
    }
  }
  // The image data split into IDAT chunks of 1 … 7 bytes, one of them
  // empty, and an IDAT run broken by another chunk.
  for (const Bytes& a : archivos) {
    const std::size_t i = primer_idat(a);
    const std::size_t n = largo_del_trozo(a, i);
    const Bytes datos(a.begin() + static_cast<std::ptrdiff_t>(i + 8), a.begin() + static_cast<std::ptrdiff_t>(i + 8 + n));
    Bytes partido(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t d = 0, k = 1; d < n; d += k, k = k % 7 + 1) {
      const Bytes t = trozo_idat(datos.data() + d, std::min(k, n - d));
      partido.insert(partido.end(), t.begin(), t.end());
      if (d == 0) {
        const Bytes vacio = trozo_idat(nullptr, 0);
        partido.insert(partido.end(), vacio.begin(), vacio.end());
      }
    }
    partido.insert(partido.end(), a.begin() + static_cast<std::ptrdiff_t>(i + 12 + n), a.end());
    comparar(partido, "partido");
    ASSERT_EQ(resumen(imagen_interna::decodificar_png(partido)), resumen(imagen_interna::decodificar_png(a)));
    // A tEXt chunk in the middle of the IDAT run.
    Bytes roto(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(i));
    const Bytes t1 = trozo_idat(datos.data(), n / 2), t2 = trozo_idat(datos.data() + n / 2, n - n / 2);
    Bytes texto = t1;
    std::memcpy(texto.data() + 4, "tEXt", 4);
    roto.insert(roto.end(), t1.begin(), t1.end());
    roto.insert(roto.end(), texto.begin(), texto.end());
    roto.insert(roto.end(), t2.begin(), t2.end());
    roto.insert(roto.end(), a.begin() + static_cast<std::ptrdiff_t>(i + 12 + n), a.end());
    comparar(roto, "roto");
  }
}

}  // namespace
}  // namespace tipomorfo
