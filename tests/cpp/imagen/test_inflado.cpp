// Our zlib stream decoder against zlib itself: streams made by zlib's own
// encoder at every level and strategy, over data that takes each kind of
// block and code (stored, fixed, dynamic; literals, short and long
// distances, runs), read in pieces of every size and with the output taken
// a few bytes at a time through a sliding window; then the same streams
// damaged (cut short, bytes changed). Both must agree on whether a stream
// is whole and sound, and give the same bytes when it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/imagen/inflado.hpp"

#if defined(TM_CON_ZLIB)
#include <zlib.h>
#endif

namespace tipomorfo::imagen_interna {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Inflado {
  EstadoInflado estado = EstadoInflado::Sigue;
  Bytes salida;
  std::uint32_t adler = 0;
};

// The whole stream through a window of VENTANA + `paso` bytes, taking the
// output `paso` bytes at a time, the input split at `cortes`.
Inflado inflar_todo(const Bytes& z, const std::vector<std::size_t>& cortes, std::size_t paso) {
  std::vector<std::span<const std::uint8_t>> piezas;
  std::size_t desde = 0;
  for (std::size_t c : cortes) {
    c = std::min(c, z.size());
    if (c < desde) continue;
    piezas.emplace_back(z.data() + desde, c - desde);
    desde = c;
  }
  piezas.emplace_back(z.data() + desde, z.size() - desde);
  Inflador inflador(std::move(piezas));
  Bytes ventana(Inflador::VENTANA + paso + Inflador::MAXIMO_SIMBOLO + Inflador::HOLGURA);
  Inflado r;
  std::size_t hecho = 0;
  for (;;) {
    const std::size_t antes = hecho;
    r.estado = inflador.inflar(ventana.data(), hecho, hecho + paso);
    r.salida.insert(r.salida.end(), ventana.begin() + static_cast<std::ptrdiff_t>(antes),
                    ventana.begin() + static_cast<std::ptrdiff_t>(hecho));
    if (r.estado != EstadoInflado::Sigue) break;
    if (hecho > Inflador::VENTANA) {
      const std::size_t quitar = hecho - Inflador::VENTANA;
      std::memmove(ventana.data(), ventana.data() + quitar, Inflador::VENTANA);
      hecho = Inflador::VENTANA;
    }
  }
  EXPECT_EQ(inflador.total(), r.salida.size());
  if (r.estado == EstadoInflado::Fin) r.adler = inflador.adler_leido();
  return r;
}

// Data of every kind the encoder codes differently.
Bytes datos(int clase, std::size_t n, std::mt19937& azar) {
  Bytes d(n);
  switch (clase) {
    case 0:  // noise: stored blocks or literals only
      for (auto& b : d) b = static_cast<std::uint8_t>(azar());
      break;
    case 1:  // few symbols, skewed: long codes and subtables
      for (auto& b : d) {
        const unsigned r = azar() % 1000;
        b = static_cast<std::uint8_t>(r < 700 ? 0 : r < 900 ? 1 : r < 990 ? 2 + r % 7 : azar());
      }
      break;
    case 2:  // a period of 1 … 40 bytes: short distances and runs
    {
      const std::size_t periodo = 1 + azar() % 40;
      for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(i < periodo ? azar() : d[i - periodo]);
      break;
    }
    case 3:  // words: matches of every length and distance up to the window
    {
      const char* palabras[] = {"silueta ", "letra ", "tipografia ", "a ", "dibujo ", "z", "  ", "0123456789"};
      std::size_t i = 0;
      while (i < n) {
        if (azar() % 50 == 0 && i > 40000) {  // a long copy from far back
          const std::size_t de = i - 32768 + azar() % 100;
          for (std::size_t k = 0; k < 300 && i < n; ++k) d[i++] = d[de + k];
          continue;
        }
        for (const char* p = palabras[azar() % 8]; *p && i < n; ++p) d[i++] = static_cast<std::uint8_t>(*p);
      }
      break;
    }
    default:  // rows of a picture: long runs and copies one row up
      for (std::size_t i = 0; i < n; ++i) {
        d[i] = static_cast<std::uint8_t>(i < 999 ? (i / 50) : azar() % 16 == 0 ? azar() : d[i - 999]);
      }
  }
  return d;
}

#if defined(TM_CON_ZLIB)

Bytes comprimir(const Bytes& d, int nivel, int estrategia, int bits_ventana = 15) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, nivel, Z_DEFLATED, bits_ventana, 8, estrategia), Z_OK);
  Bytes salida(deflateBound(&z, d.size()) + 64);
  z.next_in = const_cast<Bytef*>(d.data());
  z.avail_in = static_cast<uInt>(d.size());
  z.next_out = salida.data();
  z.avail_out = static_cast<uInt>(salida.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  salida.resize(z.total_out);
  deflateEnd(&z);
  return salida;
}

// What zlib makes of a stream: its bytes, and whether it ended soundly
// (checksum included).
struct Referencia {
  bool sano = false;
  Bytes salida;
};

Referencia referencia(const Bytes& z, std::size_t tope) {
  z_stream s{};
  EXPECT_EQ(inflateInit(&s), Z_OK);
  Referencia r;
  r.salida.resize(tope);
  s.next_in = const_cast<Bytef*>(z.data());
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = r.salida.data();
  s.avail_out = static_cast<uInt>(tope);
  const int e = inflate(&s, Z_FINISH);
  r.sano = e == Z_STREAM_END;
  r.salida.resize(s.total_out);
  inflateEnd(&s);
  return r;
}

std::uint32_t adler_de(const Bytes& d) {
  return static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), d.data(), static_cast<uInt>(d.size())));
}

TEST(Inflado, IgualQueZlibEnCadaNivelEstrategiaYForma) {
  std::mt19937 azar(7);
  const int estrategias[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{70000}, std::size_t{200000}}) {
    for (int clase = 0; clase < 5; ++clase) {
      const Bytes d = datos(clase, n, azar);
      for (int nivel : {0, 1, 6, 9}) {
        for (int estrategia : estrategias) {
          if (nivel == 0 && estrategia != Z_DEFAULT_STRATEGY) continue;
          const Bytes z = comprimir(d, nivel, estrategia);
          // Whole; split into a few pieces anywhere; a byte a piece (small
          // streams). The output whole, or a few bytes at a time.
          std::vector<std::vector<std::size_t>> formas = {{}};
          std::vector<std::size_t> cortes;
          for (int k = 0; k < 5 && !z.empty(); ++k) cortes.push_back(azar() % z.size());
          std::sort(cortes.begin(), cortes.end());
          formas.push_back(cortes);
          if (z.size() < 4000) {
            std::vector<std::size_t> uno;
            for (std::size_t i = 1; i < z.size(); ++i) uno.push_back(i);
            formas.push_back(uno);
          }
          for (const auto& forma : formas) {
            for (std::size_t paso : {std::size_t{300000}, std::size_t{1}, std::size_t{777}}) {
              if (paso == 1 && n > 70000) continue;
              const Inflado r = inflar_todo(z, forma, paso);
              SCOPED_TRACE("n=" + std::to_string(n) + " clase=" + std::to_string(clase) + " nivel=" +
                           std::to_string(nivel) + " estrategia=" + std::to_string(estrategia) + " paso=" +
                           std::to_string(paso) + " piezas=" + std::to_string(forma.size() + 1));
              ASSERT_EQ(r.estado, EstadoInflado::Fin);
              ASSERT_TRUE(r.salida == d);
              ASSERT_EQ(r.adler, adler_de(d));
            }
          }
        }
      }
    }
  }
}

TEST(Inflado, VentanasMenoresYCabeceras) {
  std::mt19937 azar(11);
  const Bytes d = datos(3, 90000, azar);
  for (int bits : {9, 10, 12, 15}) {
    const Inflado r = inflar_todo(comprimir(d, 9, Z_DEFAULT_STRATEGY, bits), {}, 5000);
    ASSERT_EQ(r.estado, EstadoInflado::Fin) << bits;
    ASSERT_TRUE(r.salida == d);
  }
  // Headers zlib refuses: another method, a window over 32 KiB, a preset
  // dictionary, a bad check.
  Bytes z = comprimir(d, 6, Z_DEFAULT_STRATEGY);
  for (auto [cmf, flg] : {std::pair{0x77, 0x01}, std::pair{0x88, 0x1c}, std::pair{0x78, 0xbb}, std::pair{0x78, 0x9d}}) {
    Bytes m = z;
    m[0] = static_cast<std::uint8_t>(cmf);
    m[1] = static_cast<std::uint8_t>(flg);
    EXPECT_EQ(inflar_todo(m, {}, 1000).estado, EstadoInflado::Defecto) << cmf << " " << flg;
    EXPECT_FALSE(referencia(m, d.size() + 10).sano);
  }
}

// Every stream zlib calls sound we decode to the same bytes and checksum,
// and every stream it refuses we refuse or find short (a stream may also
// break off at a symbol boundary with the right bytes so far and no end).
void comparar_danada(const Bytes& m, std::size_t tope, const std::string& que) {
  const Referencia ref = referencia(m, tope);
  const Inflado r = inflar_todo(m, {m.size() / 3, m.size() / 2}, 4096);
  const bool sano = r.estado == EstadoInflado::Fin && r.adler == adler_de(r.salida);
  ASSERT_EQ(sano, ref.sano) << que;
  if (sano) {
    ASSERT_TRUE(r.salida == ref.salida) << que;
  }
}

TEST(Inflado, FlujosDanadosComoZlib) {
  std::mt19937 azar(3);
  std::vector<Bytes> flujos;
  for (int clase = 0; clase < 5; ++clase) {
    const Bytes d = datos(clase, 1500, azar);
    for (int nivel : {0, 1, 9}) flujos.push_back(comprimir(d, nivel, Z_DEFAULT_STRATEGY));
    flujos.push_back(comprimir(d, 6, Z_FIXED));
    flujos.push_back(comprimir(d, 6, Z_HUFFMAN_ONLY));
  }
  for (const Bytes& z : flujos) {
    for (std::size_t largo = 0; largo < z.size(); ++largo) {
      comparar_danada(Bytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(largo)), 4000, "cortado");
    }
    for (std::size_t i = 0; i < z.size(); ++i) {
      for (std::uint8_t x : {0x01, 0x10, 0x80, 0xff}) {
        Bytes m = z;
        m[i] ^= x;
        comparar_danada(m, 4000, "byte " + std::to_string(i) + " ^ " + std::to_string(x));
      }
    }
  }
  for (int vuelta = 0; vuelta < 20000; ++vuelta) {
    Bytes m = flujos[azar() % flujos.size()];
    for (int k = 1 + static_cast<int>(azar() % 4); k > 0; --k) m[2 + azar() % (m.size() - 2)] = static_cast<std::uint8_t>(azar());
    comparar_danada(m, 4000, "vuelta " + std::to_string(vuelta));
  }
}

#endif  // TM_CON_ZLIB

// Streams built by hand for what an encoder never writes: a distance past
// the output, lengths a code set may not have, a block type of 3.
struct Bits {
  Bits() : b({0x78, 0x01}) {}
  Bytes b;
  std::uint32_t acumulado = 0;
  int n = 0;
  Bits& poner(std::uint32_t v, int ancho) {
    acumulado |= v << n;
    n += ancho;
    for (; n >= 8; n -= 8, acumulado >>= 8) b.push_back(static_cast<std::uint8_t>(acumulado));
    return *this;
  }
  // A code written from its most significant bit.
  Bits& codigo(std::uint32_t c, int ancho) {
    for (int i = ancho - 1; i >= 0; --i) poner((c >> i) & 1, 1);
    return *this;
  }
  Bytes cerrar() {
    if (n > 0) b.push_back(static_cast<std::uint8_t>(acumulado));
    for (int i = 0; i < 4; ++i) b.push_back(0);
    return b;
  }
};

TEST(Inflado, ReglasDeZlibEnFlujosHechosAMano) {
  // Fixed codes: literal 'a' is 0x30 + 0x61 (8 bits), length code 257 is
  // 0000001 (7 bits), distance codes are 5 bits.
  const Bytes fuera = Bits().poner(1, 1).poner(1, 2).codigo(0x30 + 'a', 8).codigo(1, 7).codigo(1, 5).codigo(0, 7).cerrar();
  EXPECT_EQ(inflar_todo(fuera, {}, 100).estado, EstadoInflado::Defecto);  // distance 2 after one byte
  const Bytes tipo3 = Bits().poner(1, 1).poner(3, 2).cerrar();
  EXPECT_EQ(inflar_todo(tipo3, {}, 100).estado, EstadoInflado::Defecto);
  const Bytes dist30 = Bits().poner(1, 1).poner(1, 2).codigo(0x30 + 'a', 8).codigo(1, 7).codigo(30, 5).cerrar();
  EXPECT_EQ(inflar_todo(dist30, {}, 100).estado, EstadoInflado::Defecto);
  const Bytes lit286 = Bits().poner(1, 1).poner(1, 2).codigo(0xc0 + 6, 8).cerrar();
  EXPECT_EQ(inflar_todo(lit286, {}, 100).estado, EstadoInflado::Defecto);
  // A stored block whose length and complement disagree.
  Bytes guardado = {0x78, 0x01, 0x01, 0x05, 0x00, 0xfa, 0xfe, 'h', 'o', 'l', 'a', '!', 0, 0, 0, 0};
  EXPECT_EQ(inflar_todo(guardado, {}, 100).estado, EstadoInflado::Defecto);
  guardado[5] = 0xfa;
  guardado[6] = 0xff;
  const Inflado bien = inflar_todo(guardado, {3, 9}, 2);
  EXPECT_EQ(bien.estado, EstadoInflado::Fin);
  EXPECT_EQ(std::string(bien.salida.begin(), bien.salida.end()), "hola!");
  // No pieces at all, and a stream cut inside its header.
  EXPECT_EQ(inflar_todo({}, {}, 100).estado, EstadoInflado::SinDatos);
  EXPECT_EQ(inflar_todo({0x78}, {}, 100).estado, EstadoInflado::SinDatos);
}

TEST(Inflado, TerminarNoAdmiteMasSalida) {
  // "hola!" in a stored block, then an empty final stored block.
  const Bytes z = {0x78, 0x01, 0x00, 0x05, 0x00, 0xfa, 0xff, 'h', 'o', 'l', 'a', '!',
                   0x01, 0x00, 0x00, 0xff, 0xff, 0x05, 0xf0, 0x01, 0xc6};
  {
    Inflador inflador({std::span<const std::uint8_t>(z)});
    Bytes v(Inflador::VENTANA + 400);
    std::size_t hecho = 0;
    // Blocks that write nothing may be read on past the target.
    const EstadoInflado e = inflador.inflar(v.data(), hecho, 5);
    EXPECT_TRUE(e == EstadoInflado::Sigue || e == EstadoInflado::Fin);
    EXPECT_EQ(hecho, 5u);
    EXPECT_EQ(inflador.terminar(), EstadoInflado::Fin);
    EXPECT_EQ(inflador.adler_leido(), 0x05f001c6u);
  }
  {
    Inflador inflador({std::span<const std::uint8_t>(z)});
    Bytes v(Inflador::VENTANA + 400);
    std::size_t hecho = 0;
    EXPECT_EQ(inflador.inflar(v.data(), hecho, 3), EstadoInflado::Sigue);
    EXPECT_EQ(inflador.terminar(), EstadoInflado::Defecto);  // two bytes of the block were still to come
  }
}

}  // namespace
}  // namespace tipomorfo::imagen_interna
