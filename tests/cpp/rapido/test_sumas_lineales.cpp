// Block sums of the cell colours: every path against the plain twin, bit
// for bit, and the plain twin against the sums written out one by one:
// 3- and 4-byte pixels in both channel orders, blocks of one to five
// cells of one to eight pixels up to the last byte they may span (the row
// ending there, so that a load past it would fault under the sanitizers),
// one to twenty rows, sums that start from any value, and a table of any
// floats (the lanes must not mix bytes of different values); whatever a
// block holds past its cells is never read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/rapido/caminos.hpp"
#include "core/rapido/sumas_lineales.hpp"

namespace tipomorfo {
namespace {

namespace sl = sumas_lineales;

std::vector<std::uint32_t> bits_de(const std::vector<float>& v) {
  std::vector<std::uint32_t> r(v.size());
  std::memcpy(r.data(), v.data(), v.size() * sizeof(float));
  return r;
}

TEST(SumasLineales, CaminosIgualQueElSimple) {
  std::mt19937 azar(21);
  std::vector<float> tabla(256);
  for (auto& v : tabla) v = std::uniform_real_distribution<float>(0.0f, 1.0f)(azar);
  tabla[0] = 0.0f;
  tabla[255] = 1.0f;
  const std::uint8_t rgb[3] = {0, 1, 2}, bgr[3] = {2, 1, 0};
  for (const unsigned paso : {3u, 4u}) {
    for (const auto* canal : {&rgb, &bgr}) {
      const sl::Preparacion preparacion(tabla.data(), paso, *canal);
      for (int caso = 0; caso < 300; ++caso) {
        sl::Banda banda;
        banda.paso = paso;
        std::memcpy(banda.canal, *canal, 3);
        banda.filas = 1 + azar() % 20;
        // Blocks whose cells touch, leave gaps, or reach the last byte.
        const std::size_t n = 1 + azar() % 6;
        std::vector<sl::Bloque> bloques(n);
        std::size_t bytes_fila = 0;
        std::vector<std::size_t> comienzo(n);
        for (std::size_t k = 0; k < n; ++k) {
          sl::Bloque& b = bloques[k];
          b.celdas = 1 + azar() % sl::CELDAS;
          unsigned x = azar() % 3;
          unsigned celdas = 0;
          for (unsigned j = 0; j < b.celdas; ++j) {
            const unsigned ancho = 1 + azar() % sl::PIXELES_MAXIMOS;
            if ((x + ancho) * paso > sl::BYTES_MAXIMOS) break;
            b.desde[j] = static_cast<std::uint8_t>(x * paso);
            b.ancho[j] = static_cast<std::uint8_t>(ancho);
            x += ancho + (azar() % 4 == 0);
            ++celdas;
          }
          if (celdas == 0) {
            b.desde[0] = 0, b.ancho[0] = 1, celdas = 1;
          }
          b.celdas = celdas;
          // What lies past the block's cells is not read.
          for (unsigned j = celdas; j < sl::CELDAS; ++j) b.desde[j] = 200, b.ancho[j] = 7;
          std::size_t fin = 0;
          for (unsigned j = 0; j < b.celdas; ++j) fin = std::max<std::size_t>(fin, b.desde[j] + b.ancho[j] * paso);
          comienzo[k] = bytes_fila;
          bytes_fila += fin;
        }
        banda.paso_fila = bytes_fila + azar() % 2 * paso;
        // The last row ends where the last block's bytes do.
        std::vector<std::uint8_t> muestras((banda.filas - 1) * banda.paso_fila + bytes_fila);
        for (auto& v : muestras) v = static_cast<std::uint8_t>(azar());
        for (std::size_t k = 0; k < n; ++k) bloques[k].inicio = muestras.data() + comienzo[k];
        std::vector<float> iniciales(3 * sl::CELDAS * n);
        for (auto& v : iniciales) v = azar() % 3 == 0 ? 0.0f : std::uniform_real_distribution<float>(0.0f, 50.0f)(azar);

        // The plain twin against the sums written out.
        std::vector<float> simple = iniciales;
        sl::sumar_simple(banda, bloques.data(), n, tabla.data(), simple.data());
        std::vector<float> esperadas = iniciales;
        for (std::size_t k = 0; k < n; ++k) {
          const sl::Bloque& b = bloques[k];
          for (std::size_t y = 0; y < banda.filas; ++y) {
            for (unsigned j = 0; j < b.celdas; ++j) {
              for (unsigned x = 0; x < b.ancho[j]; ++x) {
                const std::uint8_t* p = b.inicio + y * banda.paso_fila + b.desde[j] + x * paso;
                for (unsigned c = 0; c < 3; ++c) esperadas[3 * sl::CELDAS * k + 3 * j + c] += tabla[p[banda.canal[c]]];
              }
            }
          }
        }
        const std::string nombre = "paso " + std::to_string(paso) + " caso " + std::to_string(caso);
        ASSERT_EQ(bits_de(simple), bits_de(esperadas)) << nombre;

        for (auto camino :
             {rapido::Camino::Simple, rapido::Camino::Ssse3, rapido::Camino::Avx2, rapido::Camino::Avx512}) {
          std::vector<float> rapida = iniciales;
          const bool hay = sl::sumar_vectorial(camino, banda, bloques.data(), n, preparacion, rapida.data());
          EXPECT_EQ(hay, sl::con_vectorial(camino)) << nombre;
          if (!hay) {
            EXPECT_EQ(bits_de(rapida), bits_de(iniciales)) << nombre;
            continue;
          }
          EXPECT_EQ(bits_de(rapida), bits_de(simple)) << nombre << " camino " << int(camino);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tipomorfo
