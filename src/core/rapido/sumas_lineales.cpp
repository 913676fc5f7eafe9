// Linear-light sums of blocks of cells: the plain loop and the AVX-512 path.
//
// The vector path's lanes: lane q < 15 holds channel q mod 3 of cell q / 3
// (lane 15 is unused). A step x of the sums adds pixel x of each cell's
// segment (lanes whose cell is narrower add nothing), so a lane adds its
// cell's values in the plain loop's order. Four steps come from one 64-byte
// permute of the row: byte k = 16l + 4m + i holds step 4v + m of lane
// 4l + i, the order in which interleaving four byte planes (bytes, then
// words) hands the floats of step m to vector m. A byte's table value is
// looked up plane by plane, each plane's 256 bytes four registers, picked
// by two permutes of 128 bytes and the index's top bit.
#include "core/rapido/sumas_lineales.hpp"

#include <cstring>

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::sumas_lineales {

Preparacion::Preparacion(const float* tabla, unsigned paso, const std::uint8_t (&canal)[3]) noexcept {
  for (int v = 0; v < 256; ++v) {
    std::uint32_t bits;
    std::memcpy(&bits, &tabla[v], sizeof bits);
    for (int p = 0; p < 4; ++p) plano[p][v] = static_cast<std::uint8_t>(bits >> (8 * p));
  }
  for (unsigned v = 0; v < 2; ++v) {
    for (unsigned k = 0; k < 64; ++k) {
      const unsigned q = 4 * (k / 16) + k % 4;
      const unsigned x = 4 * v + (k % 16) / 4;
      base[v][k] = q < 15 ? static_cast<std::uint8_t>(x * paso + canal[q % 3]) : 0;
      celda[v][k] = q < 15 ? static_cast<std::uint8_t>(q / 3) : 0;
    }
  }
}

void sumar_simple(const Banda& banda, const Bloque* bloques, std::size_t n, const float* tabla,
                  float* sumas) noexcept {
  for (std::size_t k = 0; k < n; ++k, sumas += 3 * CELDAS) {
    const Bloque& b = bloques[k];
    for (unsigned j = 0; j < b.celdas; ++j) {
      for (unsigned c = 0; c < 3; ++c) {
        float s = sumas[3 * j + c];
        const std::uint8_t* fila = b.inicio + b.desde[j] + banda.canal[c];
        for (std::size_t y = 0; y < banda.filas; ++y, fila += banda.paso_fila) {
          for (unsigned x = 0; x < b.ancho[j]; ++x) s += tabla[fila[x * banda.paso]];
        }
        sumas[3 * j + c] = s;
      }
    }
  }
}

#if TM_X86
namespace {

#define TM_OBJETIVO __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// One plane of the table values of 64 bytes c, from its four registers.
TM_OBJETIVO inline __m512i plano_de(const __m512i* t, __m512i c, __mmask64 alto) noexcept {
  const __m512i bajo = _mm512_permutex2var_epi8(t[0], c, t[1]);
  const __m512i arriba = _mm512_permutex2var_epi8(t[2], c, t[3]);
  return _mm512_mask_blend_epi8(alto, bajo, arriba);
}

// What a block's rows need: its permutes' row bytes, the lanes each step
// adds to, the row bytes it loads, and its sums.
struct Preparado {
  __m512i indice[2];
  __mmask16 suma_en[PIXELES_MAXIMOS];
  unsigned pasos;
  __mmask64 primeros, segundos;
  __m512 s;
};

TM_OBJETIVO inline Preparado preparar(const Banda& banda, const Bloque& b, const Preparacion& p,
                                     const float* sumas) noexcept {
  Preparado r;
  unsigned pasos = 0, bytes = 0;
  for (unsigned j = 0; j < b.celdas; ++j) {
    if (b.ancho[j] > pasos) pasos = b.ancho[j];
    const unsigned fin = b.desde[j] + b.ancho[j] * banda.paso;
    if (fin > bytes) bytes = fin;
  }
  r.pasos = pasos;
  // Each cell's first byte and width, read straight from the block (bytes
  // copied to the stack one by one and read back as a vector would wait
  // for the stores), none past its cells.
  const __mmask64 celdas = (__mmask64{1} << b.celdas) - 1;
  const __m512i desde_celda = _mm512_maskz_loadu_epi8(celdas, b.desde);
  const __m512i ancho = _mm512_maskz_loadu_epi8(celdas, b.ancho);
  for (unsigned v = 0; v < 2; ++v) {
    const __m512i celda = _mm512_load_si512(p.celda[v]);
    const __m512i de_la_celda = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, celda, desde_celda);
    r.indice[v] = _mm512_add_epi8(_mm512_load_si512(p.base[v]), de_la_celda);
  }
  // The lanes that add at step x: those of a cell at least x + 1 wide.
  // Lane q's width in its first byte, the others zero (lane 15 too).
  const __m512i de_carril = _mm512_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0);
  const __m512i ancho_de_carril = _mm512_maskz_permutexvar_epi8(0x0111111111111111ull, de_carril, ancho);
  for (unsigned x = 0; x < PIXELES_MAXIMOS; ++x) {
    r.suma_en[x] = _mm512_cmpgt_epi32_mask(ancho_de_carril, _mm512_set1_epi32(static_cast<int>(x)));
  }
  // The row's bytes the segments take, never one past them.
  r.primeros = bytes >= 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1;
  r.segundos = bytes <= 64 ? 0 : bytes >= 128 ? ~__mmask64{0} : (__mmask64{1} << (bytes - 64)) - 1;
  r.s = _mm512_maskz_loadu_ps(0x7FFF, sumas);
  return r;
}

// One row of a block: its segments' bytes permuted, looked up and added.
TM_OBJETIVO inline void sumar_fila(const std::uint8_t* fila, Preparado& r, const __m512i (&t)[4][4]) noexcept {
  const __m512i a = _mm512_maskz_loadu_epi8(r.primeros, fila);
  const __m512i e = _mm512_maskz_loadu_epi8(r.segundos, fila + 64);
  for (unsigned v = 0; v < 2 && 4 * v < r.pasos; ++v) {
    const __m512i c = _mm512_permutex2var_epi8(a, r.indice[v], e);
    const __mmask64 alto = _mm512_movepi8_mask(c);
    const __m512i p0 = plano_de(t[0], c, alto);
    const __m512i p1 = plano_de(t[1], c, alto);
    const __m512i p2 = plano_de(t[2], c, alto);
    const __m512i p3 = plano_de(t[3], c, alto);
    const __m512i bajos = _mm512_unpacklo_epi8(p0, p1), altos = _mm512_unpackhi_epi8(p0, p1);
    const __m512i bajos2 = _mm512_unpacklo_epi8(p2, p3), altos2 = _mm512_unpackhi_epi8(p2, p3);
    const __m512 de_paso[4] = {
        _mm512_castsi512_ps(_mm512_unpacklo_epi16(bajos, bajos2)),
        _mm512_castsi512_ps(_mm512_unpackhi_epi16(bajos, bajos2)),
        _mm512_castsi512_ps(_mm512_unpacklo_epi16(altos, altos2)),
        _mm512_castsi512_ps(_mm512_unpackhi_epi16(altos, altos2)),
    };
    for (unsigned m = 0; m < 4; ++m) {
      const unsigned x = 4 * v + m;
      if (x < r.pasos) r.s = _mm512_mask_add_ps(r.s, r.suma_en[x], r.s, de_paso[m]);
    }
  }
}

// Block by block: a block's sums are one chain of additions (several
// blocks' chains at once measured no faster, the permutes being the
// bound).
TM_OBJETIVO void sumar_avx512(const Banda& banda, const Bloque* bloques, std::size_t n, const Preparacion& p,
                              float* sumas) noexcept {
  __m512i t[4][4];
  for (int q = 0; q < 4; ++q) {
    for (int r = 0; r < 4; ++r) t[q][r] = _mm512_load_si512(p.plano[q] + 64 * r);
  }
  for (std::size_t k = 0; k < n; ++k, sumas += 3 * CELDAS) {
    Preparado r = preparar(banda, bloques[k], p, sumas);
    const std::uint8_t* fila = bloques[k].inicio;
    for (std::size_t y = 0; y < banda.filas; ++y, fila += banda.paso_fila) sumar_fila(fila, r, t);
    _mm512_mask_storeu_ps(sumas, 0x7FFF, r.s);
  }
}

#undef TM_OBJETIVO

}  // namespace
#endif

bool con_vectorial(rapido::Camino camino) noexcept {
  return TM_X86 && camino == rapido::Camino::Avx512 && rapido::disponible(camino) && rapido::con_bits_avx512();
}

bool sumar_vectorial(rapido::Camino camino, const Banda& banda, const Bloque* bloques, std::size_t n,
                     const Preparacion& p, float* sumas) noexcept {
  if (!con_vectorial(camino)) return false;
#if TM_X86
  sumar_avx512(banda, bloques, n, p, sumas);
#else
  (void)banda, (void)bloques, (void)n, (void)p, (void)sumas;
#endif
  return true;
}

}  // namespace tipomorfo::sumas_lineales
