// The arithmetic of a cell colour, shared by every pass that averages
// pixels: 8-bit values to linear light through one table, sums in single
// precision, the mean back to 8 bits. A pass that adds a cell's figure
// pixels row by row, left to right, with these gets the same colour as any
// other pass doing the same.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
};

// Calls f(fuente) with what a pixel of `colores` adds: PorIndices for a
// palette's indices, PorMuestras of the samples' layout otherwise.
template <class F>
void con_fuente(const ColoresPixeles& colores, const Tabla& tabla, F&& f) {
  if (colores.indexada()) {
    const PorIndices por_indices(tabla, colores.paleta());
    f(por_indices);
    return;
  }
  pixeles::con_lector(colores.disposicion(), [&](auto lector) {
    f(PorMuestras<decltype(lector)>{&tabla});
  });
}

inline std::uint8_t codificar(float suma, float divisor) {
  const float v = std::round(std::pow(suma / divisor, 0.45454544f) * 255.0f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v);
}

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
// at most one.
class Codificador {
 public:
  Codificador() noexcept {
    const double exponente = 1.0 / static_cast<double>(0.45454544f);
    umbral_[0] = 0.0;
    for (int k = 1; k < 256; ++k) umbral_[k] = std::pow((k - 0.5) / 255.0, exponente);
    umbral_[256] = 1e30;
    int k = 0;
    for (std::uint32_t j = 0; j < CUBOS; ++j) {
      const double inicio = de_bits(BITS_MINIMO + (j << DESPLAZAMIENTO));
      while (k < 255 && umbral_[k + 1] <= inicio) ++k;
      base_[j] = static_cast<std::uint8_t>(k);
    }
  }

  std::uint8_t operator()(float suma, float divisor) const noexcept {
    const float q = suma / divisor;
    if (q == 0.0f) return 0;
    const std::uint32_t bits = a_bits(q);
    if (bits < BITS_MINIMO || bits >= BITS_MAXIMO) return codificar(suma, divisor);
    const unsigned base = base_[(bits - BITS_MINIMO) >> DESPLAZAMIENTO];
    const unsigned k = base + (q >= umbral_[base + 1]);
    if (cerca(q, umbral_[k]) || cerca(q, umbral_[k + 1])) return codificar(suma, divisor);
    return static_cast<std::uint8_t>(k);
  }

 private:
  // Quotients from 2^-21 (below the first threshold, about 1.1e-6) up to 2.
  static constexpr std::uint32_t BITS_MINIMO = (127u - 21u) << 23;
  static constexpr std::uint32_t BITS_MAXIMO = (127u + 1u) << 23;
  static constexpr unsigned DESPLAZAMIENTO = 15;
  static constexpr std::uint32_t CUBOS = (BITS_MAXIMO - BITS_MINIMO) >> DESPLAZAMIENTO;

  static std::uint32_t a_bits(float v) noexcept {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }
  static double de_bits(std::uint32_t b) noexcept {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  }
  static bool cerca(double q, double umbral) noexcept { return std::fabs(q - umbral) <= umbral * 1e-5; }

  double umbral_[257];  // [0] = 0 and [256], past any quotient, bound the search
  std::uint8_t base_[CUBOS];  // thresholds at or below each bucket's start
};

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
