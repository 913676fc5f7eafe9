// The arithmetic of a cell colour, shared by every pass that averages
// pixels: 8-bit values to linear light through one table, sums in single
// precision, the mean back to 8 bits. A pass that adds a cell's figure
// pixels row by row, left to right, with these gets the same colour as any
// other pass doing the same.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/comun/rgb.hpp"
#include "core/figura/colores_pixeles.hpp"
#include "core/figura/pixeles.hpp"

namespace tipomorfo::lineal {

// valor[1][c] = (c / 255)^2.2; valor[0][c] = 0, what a background pixel adds.
struct Tabla {
  float valor[2][256];
  Tabla() {
    for (int c = 0; c < 256; ++c) {
      valor[0][c] = 0.0f;
      valor[1][c] = std::pow(static_cast<float>(c) / 255.0f, 2.2f);
    }
  }
};

// A cell's running sums and the number of pixels added.
struct Suma {
  float rojo = 0.0f, verde = 0.0f, azul = 0.0f;
  std::uint64_t usados = 0;
};

// What one pixel adds to a cell's sums, read from samples in layout L: the
// linear values of its three channels, from row `figura` of the table (0
// for a background pixel, which adds +0.0, 1 for a figure pixel). A pass
// opens an Acumulador from a cell's Suma, adds a segment's pixels to it
// and closes it back into the Suma.
// A grey layout's three channels are one value: only red is added, and
// stands for all three (media_gris).
template <class L>
struct PorMuestras {
  static constexpr std::size_t paso = L::paso;
  static constexpr bool un_canal = pixeles::un_canal<L>;
  struct Acumulador {
    float r, g, b;
  };
  const Tabla* tabla;
  static Acumulador abrir(const Suma& s) noexcept { return {s.rojo, s.verde, s.azul}; }
  static void cerrar(const Acumulador& a, Suma& s) noexcept { s.rojo = a.r, s.verde = a.g, s.azul = a.b; }
  void sumar(const std::uint8_t* p, unsigned figura, Acumulador& a) const noexcept {
    const pixeles::Rgba c = L::leer(p);
    const float* lin = tabla->valor[figura];
    a.r += lin[c.r];
    if constexpr (!un_canal) {
      a.g += lin[c.g];
      a.b += lin[c.b];
    }
  }
};

// The same for palette indices, one byte a pixel: each entry's three
// linear values are looked up once per pass (lin[paleta[i].r], …), so an
// index adds exactly the floats its expanded colour would, in the same
// order, and the sums are the same to the bit. The three sums are the
// first lanes of one vector and an entry is added with one vector
// addition: each lane is the same single-precision addition as a scalar
// one (the fourth lane adds zeros).
struct PorIndices {
  static constexpr std::size_t paso = 1;
  static constexpr bool un_canal = false;
  typedef float Acumulador __attribute__((vector_size(16)));
  Acumulador valor[2][256];
  PorIndices(const Tabla& tabla, const ColoresPixeles::Entrada* paleta) noexcept {
    for (int f = 0; f < 2; ++f) {
      for (int i = 0; i < 256; ++i) {
        const auto& e = paleta[i];
        valor[f][i] = Acumulador{tabla.valor[f][e[0]], tabla.valor[f][e[1]], tabla.valor[f][e[2]], 0.0f};
      }
    }
  }
  static Acumulador abrir(const Suma& s) noexcept { return Acumulador{s.rojo, s.verde, s.azul, 0.0f}; }
  static void cerrar(const Acumulador& a, Suma& s) noexcept { s.rojo = a[0], s.verde = a[1], s.azul = a[2]; }
  void sumar(const std::uint8_t* p, unsigned figura, Acumulador& a) const noexcept { a += valor[figura][*p]; }

  // The same entry by its offset in bytes into `valor`, desplazamiento(f,
  // i): one load with no scaling of the index.
  static constexpr std::uint16_t desplazamiento(unsigned figura, std::uint8_t indice) noexcept {
    return static_cast<std::uint16_t>((figura << 12) | (unsigned{indice} << 4));
  }
  static_assert(sizeof(Acumulador) == 16, "an entry is 16 bytes, a row of entries 4096");
  const Acumulador& por_desplazamiento(std::uint16_t d) const noexcept {
    return *reinterpret_cast<const Acumulador*>(reinterpret_cast<const unsigned char*>(valor) + d);
  }
};

// Calls f(fuente) with what a pixel of `colores` adds: PorIndices for a
// palette's indices, PorMuestras of the samples' reader otherwise.
template <class F>
void con_fuente(const ColoresPixeles& colores, const Tabla& tabla, F&& f) {
  if (colores.indexada()) {
    const PorIndices por_indices(tabla, colores.paleta());
    f(por_indices);
    return;
  }
  colores.con_lector([&](auto lector) { f(PorMuestras<decltype(lector)>{&tabla}); });
}

inline std::uint8_t codificar(float suma, float divisor) {
  const float v = std::round(std::pow(suma / divisor, 0.45454544f) * 255.0f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

// Natural logarithm and exponential in double precision for constant
// evaluation (the library's are not constexpr), within a few units in the
// last place: enough for the thresholds below, whose margin is a
// hundred-thousandth.
namespace constante {
inline constexpr double LN2 = 0.69314718055994530942;
constexpr double ln(double x) noexcept {  // x > 0
  int e = 0;
  while (x >= 2.0) x *= 0.5, ++e;  // exact
  while (x < 1.0) x *= 2.0, --e;
  // x in [1, 2): ln x = 2 atanh(z), z = (x − 1) / (x + 1) ≤ 1/3.
  const double z = (x - 1.0) / (x + 1.0);
  double termino = z, suma = 0.0;
  for (int n = 1; n < 64; n += 2, termino *= z * z) suma += termino / n;
  return 2.0 * suma + e * LN2;
}
constexpr double exp(double y) noexcept {  // |y| < 700
  const int n = static_cast<int>(y / LN2 + (y < 0.0 ? -0.5 : 0.5));
  const double r = y - n * LN2;  // |r| ≤ ln 2 / 2
  double termino = 1.0, suma = 1.0;
  for (int k = 1; k < 28; ++k) suma += termino *= r / k;
  for (int k = 0; k < n; ++k) suma *= 2.0;  // exact
  for (int k = 0; k > n; --k) suma *= 0.5;
  return suma;
}
}  // namespace constante

// codificar without a power per value, for passes that encode many means.
// The quotient q = suma / divisor is computed as there, and the byte is the
// number of thresholds at or below it, threshold k being where the power
// times 255 reaches k − ½ (estimated in double precision). The float
// exponent's result is within a few units in the last place of the exact
// power, so a quotient farther than a hundred-thousandth from every
// threshold gets the byte codificar gives; one nearer, and any quotient
// out of the table's range other than 0, goes through codificar itself.
// The thresholds are found from a table indexed by the quotient's leading
// bits (exponent and 8 bits of mantissa): neighbouring thresholds are at
// least 0.8 % apart and a bucket is at most 0.4 % wide, so a bucket holds
// at most one. Every comparison is made in single precision against
// bounds rounded outwards (the smallest float at or above a threshold, the
// near band widened to whole floats), so a quotient compares as it would
// with the double values. The tables are built at compile time
// (CODIFICADOR); a pass takes that one.
class Codificador {
 public:
  constexpr Codificador() noexcept {
    const double exponente = 1.0 / static_cast<double>(0.45454544f);
    double umbral[257] = {};
    for (int k = 1; k < 256; ++k) umbral[k] = constante::exp(exponente * constante::ln((k - 0.5) / 255.0));
    umbral[256] = 1e30;
    for (int k = 0; k < 257; ++k) {
      desde_[k] = arriba(umbral[k]);
      cerca_desde_[k] = abajo(umbral[k] - umbral[k] * 1e-5);
      cerca_hasta_[k] = arriba(umbral[k] + umbral[k] * 1e-5);
    }
    int k = 0;
    for (std::uint32_t j = 0; j < CUBOS; ++j) {
      const double inicio = de_bits(BITS_MINIMO + (j << DESPLAZAMIENTO));
      while (k < 255 && umbral[k + 1] <= inicio) ++k;
      base_[j] = static_cast<std::uint8_t>(k);
    }
  }

  std::uint8_t operator()(float suma, float divisor) const noexcept {
    const float q = suma / divisor;
    if (q == 0.0f) return 0;
    const std::uint32_t bits = a_bits(q);
    if (bits < BITS_MINIMO || bits >= BITS_MAXIMO) return codificar(suma, divisor);
    const unsigned base = base_[(bits - BITS_MINIMO) >> DESPLAZAMIENTO];
    // Threshold k is at or below q and k + 1 above it, so q is near k
    // when it is not past its band and near k + 1 when it reaches its.
    const unsigned k = base + (q >= desde_[base + 1]);
    if (!(q > cerca_hasta_[k]) || q >= cerca_desde_[k + 1]) return codificar(suma, divisor);
    return static_cast<std::uint8_t>(k);
  }

 private:
  // Quotients from 2^-21 (below the first threshold, about 1.1e-6) up to 2.
  static constexpr std::uint32_t BITS_MINIMO = (127u - 21u) << 23;
  static constexpr std::uint32_t BITS_MAXIMO = (127u + 1u) << 23;
  static constexpr unsigned DESPLAZAMIENTO = 15;
  static constexpr std::uint32_t CUBOS = (BITS_MAXIMO - BITS_MINIMO) >> DESPLAZAMIENTO;

  static constexpr std::uint32_t a_bits(float v) noexcept { return std::bit_cast<std::uint32_t>(v); }
  static constexpr float de_bits(std::uint32_t b) noexcept { return std::bit_cast<float>(b); }
  // The smallest float at or above v and the largest at or below it, for
  // 0 ≤ v < 2^100.
  static constexpr float arriba(double v) noexcept {
    float f = static_cast<float>(v);
    while (f < v) f = de_bits(a_bits(f) + 1);
    return f;
  }
  static constexpr float abajo(double v) noexcept {
    float f = static_cast<float>(v);
    while (f > v) f = de_bits(a_bits(f) - 1);
    return f;
  }

  float desde_[257] = {};        // thresholds rounded up; [0] = 0 and [256], past any quotient, bound the search
  float cerca_desde_[257] = {};  // the band within a hundred-thousandth of each
  float cerca_hasta_[257] = {};
  std::uint8_t base_[CUBOS] = {};  // thresholds at or below each bucket's start
};

inline constexpr Codificador CODIFICADOR{};

// The mean colour of a sum of at least one pixel.
inline Rgb media(const Suma& s) {
  const float divisor = static_cast<float>(s.usados);
  return Rgb{codificar(s.rojo, divisor), codificar(s.verde, divisor), codificar(s.azul, divisor)};
}
inline Rgb media(const Suma& s, const Codificador& c) {
  const float divisor = static_cast<float>(s.usados);
  return Rgb{c(s.rojo, divisor), c(s.verde, divisor), c(s.azul, divisor)};
}

// The same for a sum whose three channels are equal: red alone is added
// and encoded, and stands for all three.
inline Rgb media_gris(const Suma& s) {
  const std::uint8_t v = codificar(s.rojo, static_cast<float>(s.usados));
  return Rgb{v, v, v};
}
inline Rgb media_gris(const Suma& s, const Codificador& c) {
  const std::uint8_t v = c(s.rojo, static_cast<float>(s.usados));
  return Rgb{v, v, v};
}

}  // namespace tipomorfo::lineal
