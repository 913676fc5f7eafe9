#include "core/imagen/lzw_gif.hpp"
#include "core/imagen/palabras.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace tipomorfo::imagen_interna {

namespace {

constexpr int BITS_MAXIMOS = 12;
constexpr unsigned CODIGOS = 1u << BITS_MAXIMOS;  // 4096
constexpr unsigned NINGUNO = CODIGOS;             // no previous code

// The code stream's bits, least significant first, sub-block after
// sub-block. The next sub-block is asked for only when a code needs a bit
// of it.
class Bits {
 public:
  explicit Bits(FuenteLzw& fuente) : fuente_(fuente) {}

  // The next `ancho`-bit code (ancho ≤ 12), or false with `fin` set.
  bool leer(int ancho, unsigned& codigo, FinLzw& fin) {
    while (n_ < ancho) {
      if (p_ == final_) {
        std::size_t k = 0;
        if (!fuente_.siguiente(p_, k)) {
          fin = FinLzw::Lectura;
          return false;
        }
        if (k == 0) {
          fin = FinLzw::SinDatos;
          return false;
        }
        final_ = p_ + k;
      }
      if (final_ - p_ >= 8) {
        // As many whole bytes as fit above the n_ bits held (n_ < 12).
        std::uint64_t v = palabra_le64(p_);
        const int bytes = (63 - n_) >> 3;
        v &= (std::uint64_t{1} << (bytes * 8)) - 1;
        acumulado_ |= v << n_;
        p_ += bytes;
        n_ += bytes * 8;
      } else {
        acumulado_ |= std::uint64_t{*p_++} << n_;
        n_ += 8;
      }
    }
    codigo = static_cast<unsigned>(acumulado_) & ((1u << ancho) - 1);
    acumulado_ >>= ancho;
    n_ -= ancho;
    return true;
  }

 private:
  FuenteLzw& fuente_;
  const std::uint8_t* p_ = nullptr;
  const std::uint8_t* final_ = nullptr;
  std::uint64_t acumulado_ = 0;
  int n_ = 0;
};

}  // namespace

FinLzw decodificar_lzw(int minimo, FuenteLzw& fuente, std::uint8_t* salida, std::uint64_t pixeles) {
  if (minimo < 1 || minimo > BITS_MAXIMOS - 1) return FinLzw::Ajeno;
  const unsigned limpiar = 1u << minimo;
  const unsigned fin_codigos = limpiar + 1;
  // A string's first occurrence in the output: its offset and length.
  std::array<std::uint32_t, CODIGOS> inicio;
  std::array<std::uint32_t, CODIGOS> largo;

  Bits bits(fuente);
  FinLzw fin = FinLzw::Completo;
  std::uint64_t pos = 0;
  int ancho = minimo + 1;
  unsigned tope = 1u << ancho;
  // One past the code the table defines next, counted per code read as
  // the library counts, up to one past the last code.
  unsigned cuenta = fin_codigos + 1;
  unsigned previo = NINGUNO;
  std::uint64_t pos_previo = 0;  // where the previous code's string starts
  bool lleno = false;            // the last code of the table is defined

  while (pos < pixeles) {
    unsigned codigo;
    if (!bits.leer(ancho, codigo, fin)) return fin;
    if (cuenta < CODIGOS + 1 && ++cuenta > tope && ancho < BITS_MAXIMOS) {
      tope <<= 1;
      ++ancho;
    }
    if (codigo == limpiar) {
      ancho = minimo + 1;
      tope = 1u << ancho;
      cuenta = fin_codigos + 1;
      previo = NINGUNO;
      lleno = false;
      continue;
    }
    if (codigo == fin_codigos) return FinLzw::FinAntes;
    if (lleno) {
      // Every code is defined and none is added until a clear code.
      std::uint64_t l = 1;
      if (codigo < limpiar) {
        salida[pos] = static_cast<std::uint8_t>(codigo);
      } else {
        l = largo[codigo];
        std::memcpy(salida + pos, salida + inicio[codigo], static_cast<std::size_t>(std::min(l, pixeles - pos)));
      }
      pos += l;
      continue;
    }
    const unsigned nuevo = cuenta - 2;  // the code this one defines

    std::uint64_t largo_codigo;
    if (codigo < limpiar) {
      salida[pos] = static_cast<std::uint8_t>(codigo);
      largo_codigo = 1;
    } else if (previo == NINGUNO) {
      return FinLzw::Defecto;
    } else if (codigo < nuevo) {
      // A string of the table: one copy from where it first appeared.
      largo_codigo = largo[codigo];
      const std::uint8_t* origen = salida + inicio[codigo];
      std::uint8_t* destino = salida + pos;
      if (largo_codigo <= 16 && pixeles - pos >= 16) {
        // Sixteen bytes loaded, then stored: the string's own bytes end
        // before pos, and what lands past it is written over by the codes
        // that follow (it is inside the output, which they fill).
        std::uint8_t tramo[16];
        std::memcpy(tramo, origen, 16);
        std::memcpy(destino, tramo, 16);
      } else {
        std::memcpy(destino, origen, static_cast<std::size_t>(std::min(largo_codigo, pixeles - pos)));
      }
    } else if (codigo == nuevo) {
      // The string being defined: the previous one and its own first index.
      const std::uint64_t l = largo_codigo = pos - pos_previo + 1;
      std::uint8_t* destino = salida + pos;
      const std::uint64_t cabe = std::min(l - 1, pixeles - pos);
      std::memcpy(destino, salida + pos_previo, static_cast<std::size_t>(cabe));
      if (pos + l - 1 < pixeles) destino[l - 1] = salida[pos_previo];
    } else {
      return FinLzw::Ajeno;
    }

    if (previo != NINGUNO) {
      lleno = nuevo == CODIGOS - 1;
      inicio[nuevo] = static_cast<std::uint32_t>(pos_previo);
      largo[nuevo] = static_cast<std::uint32_t>(pos - pos_previo + 1);
    }
    previo = codigo;
    pos_previo = pos;
    pos += largo_codigo;
  }
  return FinLzw::Completo;
}

}  // namespace tipomorfo::imagen_interna
