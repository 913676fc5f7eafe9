// Adler-32 and CRC-32: known answers, every path against the plain twin on
// every length up to 300 and at many offsets, on long runs of 0xFF bytes
// (the largest sums, where a deferred modulo overflows first) and around the
// 5552-byte blocks, and the continuation of one value over pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/rapido/caminos.hpp"
#include "core/rapido/sumas_de_control.hpp"

namespace tipomorfo {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr rapido::Camino CAMINOS[] = {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2,
                                       rapido::Camino::Avx512};

const std::uint8_t* bytes_de(const char* texto) { return reinterpret_cast<const std::uint8_t*>(texto); }

Bytes al_azar(std::size_t n, std::mt19937& azar) {
  Bytes r(n);
  for (auto& v : r) v = static_cast<std::uint8_t>(azar());
  return r;
}

// Values to continue from: the empty stream's, the largest sums below the
// modulus, and any.
constexpr std::uint32_t PREVIOS_ADLER[] = {1, 0xFFF0FFF0u, 0x12345678u};

TEST(SumasDeControl, RespuestasConocidas) {
  struct Conocida {
    const char* texto;
    std::uint32_t adler, crc;
  };
  const Conocida conocidas[] = {
      {"", 1, 0},
      {"a", 0x00620062u, 0xE8B7BE43u},
      {"123456789", 0x091E01DEu, 0xCBF43926u},
      {"Wikipedia", 0x11E60398u, 0xADAAC02Eu},
  };
  for (const Conocida& k : conocidas) {
    const std::size_t n = std::strlen(k.texto);
    EXPECT_EQ(rapido::adler32_simple(1, bytes_de(k.texto), n), k.adler) << k.texto;
    EXPECT_EQ(rapido::crc32_simple(0, bytes_de(k.texto), n), k.crc) << k.texto;
    for (const auto camino : CAMINOS) {
      const rapido::CaminoForzado forzado(camino);
      EXPECT_EQ(rapido::adler32(1, bytes_de(k.texto), n), k.adler) << k.texto;
      EXPECT_EQ(rapido::crc32(0, bytes_de(k.texto), n), k.crc) << k.texto;
    }
  }
}

// Both checksums of p[0, n), CRC-32 continuing `previo_crc` and Adler-32
// every value of PREVIOS_ADLER on every path, against their plain twins.
void igual_que_la_simple(const std::uint8_t* p, std::size_t n, std::uint32_t previo_crc, std::size_t desde) {
  const std::uint32_t crc = rapido::crc32_simple(previo_crc, p, n);
  for (const auto camino : CAMINOS) {
    const rapido::CaminoForzado forzado(camino);
    ASSERT_EQ(rapido::crc32(previo_crc, p, n), crc) << n << " " << desde << " camino " << static_cast<int>(camino);
  }
  for (const std::uint32_t previo : PREVIOS_ADLER) {
    const std::uint32_t adler = rapido::adler32_simple(previo, p, n);
    for (const auto camino : CAMINOS) {
      const rapido::CaminoForzado forzado(camino);
      ASSERT_EQ(rapido::adler32(previo, p, n), adler)
          << n << " " << desde << " " << previo << " camino " << static_cast<int>(camino);
    }
  }
}

TEST(SumasDeControl, CadaLargoYDesplazamientoIgualQueLaSimple) {
  std::mt19937 azar(3);
  const Bytes datos = al_azar(300 + 64, azar), unos(300 + 64, 0xFF);
  for (const Bytes* d : {&datos, &unos}) {
    for (std::size_t desde = 0; desde < 64; desde += 7) {
      for (std::size_t n = 0; n <= 300; ++n) {
        ASSERT_NO_FATAL_FAILURE(igual_que_la_simple(d->data() + desde, n, 0x9ABCDEF0u, desde));
      }
    }
  }
}

TEST(SumasDeControl, LargosGrandesIgualQueLaSimple) {
  // 1 MiB of 0xFF, and lengths around one and two 5552-byte blocks and
  // around the vector steps inside them, of 0xFF and of random bytes.
  std::mt19937 azar(5);
  const std::size_t MIB = std::size_t{1} << 20;
  const Bytes unos(MIB + 32, 0xFF), datos = al_azar(MIB + 32, azar);
  std::vector<std::size_t> largos = {MIB, MIB - 1, 100003};
  for (std::size_t bloque : {5552u, 2u * 5552u}) {
    for (std::size_t cerca : {0u, 1u, 31u, 32u, 33u, 63u, 64u, 65u}) {
      largos.push_back(bloque + cerca);
      largos.push_back(bloque - cerca);
    }
  }
  for (const Bytes* d : {&unos, &datos}) {
    for (std::size_t n : largos) {
      for (std::size_t desde : {0u, 3u, 17u}) {
        ASSERT_NO_FATAL_FAILURE(igual_que_la_simple(d->data() + desde, n, 0, desde));
      }
    }
  }
}

TEST(SumasDeControl, ContinuarEsSumarLoJunto) {
  std::mt19937 azar(9);
  const Bytes datos = al_azar(3 * 5552 + 100, azar);
  const std::uint8_t* p = datos.data();
  const std::size_t n = datos.size();
  const std::uint32_t adler = rapido::adler32_simple(1, p, n), crc = rapido::crc32_simple(0, p, n);
  for (std::size_t corte : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5551}, std::size_t{5552},
                            std::size_t{5553}, std::size_t{9000}, n - 1, n}) {
    EXPECT_EQ(rapido::adler32_simple(rapido::adler32_simple(1, p, corte), p + corte, n - corte), adler) << corte;
    EXPECT_EQ(rapido::crc32_simple(rapido::crc32_simple(0, p, corte), p + corte, n - corte), crc) << corte;
    for (const auto camino : CAMINOS) {
      const rapido::CaminoForzado forzado(camino);
      EXPECT_EQ(rapido::crc32(rapido::crc32(0, p, corte), p + corte, n - corte), crc)
          << corte << " camino " << static_cast<int>(camino);
      EXPECT_EQ(rapido::adler32(rapido::adler32(1, p, corte), p + corte, n - corte), adler)
          << corte << " camino " << static_cast<int>(camino);
    }
  }
}

}  // namespace
}  // namespace tipomorfo
