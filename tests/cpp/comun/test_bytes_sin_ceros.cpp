// BytesSinCeros: growth by size alone leaves bytes unwritten, and in the
// test builds (TM_VENENO) fills them with the poison stripes, so that a
// byte read before it was written shows in a result; a growth given a value
// writes that value.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/comun/bytes_sin_ceros.hpp"

namespace tipomorfo {
namespace {

TEST(BytesSinCeros, ElVenenoLlenaSoloLoQueNadieEscribe) {
#if defined(TM_VENENO)
  BytesSinCeros b;
  b.resize(256);
  // 64-byte stripes of 0xFF and 0x00 by address: both in any 256 bytes.
  EXPECT_EQ(std::count(b.begin(), b.end(), 0xFF) + std::count(b.begin(), b.end(), 0x00), 256);
  EXPECT_GE(std::count(b.begin(), b.end(), 0xFF), 64);
  EXPECT_GE(std::count(b.begin(), b.end(), 0x00), 64);
  BytesSinCeros c(300);
  EXPECT_GE(std::count(c.begin(), c.end(), 0xFF), 64);
#else
  GTEST_SKIP() << "compilado sin TM_VENENO";
#endif
  BytesSinCeros v(100, 7);
  v.resize(200, 9);
  v.push_back(5);
  EXPECT_TRUE(std::all_of(v.begin(), v.begin() + 100, [](auto x) { return x == 7; }));
  EXPECT_TRUE(std::all_of(v.begin() + 100, v.begin() + 200, [](auto x) { return x == 9; }));
  EXPECT_EQ(v.back(), 5);
}

}  // namespace
}  // namespace tipomorfo

namespace tipomorfo {
namespace {

// Past the C allocator's own mapping threshold a buffer comes from the
// memory policy, aligned to a huge page; growing from one side of that
// size to the other keeps the bytes, and so does moving.
TEST(BytesSinCeros, LosBloquesGrandesVanAlineadosYConservanLosBytes) {
  const std::size_t grande = AsignadorSinCeros<std::uint8_t>::BLOQUE_PROPIO + 1;
  BytesSinCeros b(1000, 3);
  b.resize(grande, 4);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % sistema::PAGINA_GRANDE, 0u);
  EXPECT_EQ(b[999], 3);
  EXPECT_EQ(b[1000], 4);
  EXPECT_EQ(b[grande - 1], 4);
  BytesSinCeros c = std::move(b);
  EXPECT_EQ(c[0], 3);
  c.resize(10);
  c.shrink_to_fit();
  EXPECT_EQ(c[9], 3);
  BytesSinCeros d(c);
  EXPECT_EQ(d.size(), 10u);
}

}  // namespace
}  // namespace tipomorfo
