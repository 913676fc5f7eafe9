// The mask of a picture whose pixels are one of 256 values (palette
// indices, grey levels): m[i] = figura[v[i]], every entry 0 or 1. The plain
// loop is one load from the table a pixel.
//
// The distance of a grey level to a colour grows on both sides of the level
// nearest to it, so above a threshold the figure of a grey picture is every
// level outside one range: 0s on one cyclic run of values, 1s on the rest.
// Such a table is one subtraction and one comparison a byte, which the
// compiler spreads over the baseline's 16-byte registers; the AVX2 path
// does the same 32 bytes a step.
//
// Any other table (a palette's) is kept as 256 bits in two byte shuffles:
// for v = 16h + l, byte l of the low table holds the entries 16h + l for
// h < 8 (bit h), the high table those for h ≥ 8 (bit h − 8); a third shuffle
// of h gives the bit to test. A shuffle reads a zero where its index byte
// has the top bit set, so v & 0x8F picks the low table only for v < 128 and
// (v ^ 0x80) & 0x8F the high one only for v ≥ 128. The SSSE3 path takes 16
// pixels a step, the AVX2 path 32; rapido::elegido() names the one taken.
//
// The runs of a mask row straight from its values (tramos_de_ceros) also
// have an AVX-512 path, where the processor has VBMI: 64 values a step
// looked up in the table itself, any table, in two byte permutes.
#include <cstring>

#include "core/rapido/cambios_de_bits.hpp"
#include "core/rapido/nucleos.hpp"

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::mascara {

namespace {

// m[i] = ((v[i] − desde) mod 256) ≥ ceros. Two loops, so that the one that
// works in place reads and writes through a single pointer.
void por_comparacion(const std::uint8_t* v, std::size_t n, std::uint8_t desde, std::uint8_t ceros,
                     std::uint8_t* m) noexcept {
  if (m == v) {
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(m[i] - desde) >= ceros;
  } else {
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<std::uint8_t>(v[i] - desde) >= ceros;
  }
}

}  // namespace

void figura_por_valor_simple(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                             std::uint8_t* m) noexcept {
  for (std::size_t i = 0; i < n; ++i) m[i] = figura[v[i]];
}

#if TM_X86
namespace {

// por_comparacion 32 bytes a step: x ≥ ceros (unsigned) is max(x, ceros) == x.
__attribute__((target("avx2"))) void por_comparacion_avx2(const std::uint8_t* v, std::size_t n,
                                                          std::uint8_t desde, std::uint8_t ceros,
                                                          std::uint8_t* m) noexcept {
  const __m256i d = _mm256_set1_epi8(static_cast<char>(desde)), c = _mm256_set1_epi8(static_cast<char>(ceros)),
                uno = _mm256_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i)), d);
    const __m256i si = _mm256_cmpeq_epi8(_mm256_max_epu8(x, c), x);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + i), _mm256_and_si256(si, uno));
  }
  _mm256_zeroupper();
  por_comparacion(v + i, n - i, desde, ceros, m + i);
}

// The two 16-byte bit tables: bajo[l] bit h = figura[16h + l] (h < 8),
// alto[l] bit h − 8 (h ≥ 8).
struct TablasDeBits {
  alignas(16) std::uint8_t bajo[16] = {};
  alignas(16) std::uint8_t alto[16] = {};
  TablasDeBits() = default;
  explicit TablasDeBits(const std::uint8_t (&figura)[256]) noexcept {
    for (int v = 0; v < 256; ++v) {
      if (figura[v] == 0) continue;
      const int h = v >> 4, l = v & 15;
      if (h < 8) {
        bajo[l] = static_cast<std::uint8_t>(bajo[l] | (1u << h));
      } else {
        alto[l] = static_cast<std::uint8_t>(alto[l] | (1u << (h - 8)));
      }
    }
  }
};

// Figure bytes (0 or 1) of 16 values.
__attribute__((target("ssse3"))) inline __m128i dieciseis(__m128i x, __m128i bajo, __m128i alto, __m128i bits,
                                                          __m128i nibble, __m128i elegir, __m128i uno) noexcept {
  const __m128i en_bajo = _mm_shuffle_epi8(bajo, _mm_and_si128(x, elegir));
  const __m128i en_alto = _mm_shuffle_epi8(alto, _mm_and_si128(_mm_xor_si128(x, _mm_set1_epi8(-128)), elegir));
  const __m128i bit = _mm_shuffle_epi8(bits, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
  const __m128i cero = _mm_cmpeq_epi8(_mm_and_si128(_mm_or_si128(en_bajo, en_alto), bit), _mm_setzero_si128());
  return _mm_andnot_si128(cero, uno);
}

__attribute__((target("ssse3"))) void figura_ssse3(const std::uint8_t* v, std::size_t n, const TablasDeBits& t,
                                                   std::uint8_t* m) noexcept {
  const __m128i bajo = _mm_load_si128(reinterpret_cast<const __m128i*>(t.bajo));
  const __m128i alto = _mm_load_si128(reinterpret_cast<const __m128i*>(t.alto));
  const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i nibble = _mm_set1_epi8(0x0F), elegir = _mm_set1_epi8(static_cast<char>(0x8F)),
                uno = _mm_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(m + i), dieciseis(x, bajo, alto, bits, nibble, elegir, uno));
  }
  for (; i < n; ++i) {
    const std::uint8_t x = v[i];
    const std::uint8_t fila = x < 128 ? t.bajo[x & 15] : t.alto[x & 15];
    m[i] = (fila >> ((x >> 4) & 7)) & 1;
  }
}

__attribute__((target("avx2"))) void figura_avx2(const std::uint8_t* v, std::size_t n, const TablasDeBits& t,
                                                 std::uint8_t* m) noexcept {
  const __m256i bajo = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.bajo)));
  const __m256i alto = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.alto)));
  const __m256i bits = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128));
  const __m256i nibble = _mm256_set1_epi8(0x0F), elegir = _mm256_set1_epi8(static_cast<char>(0x8F)),
                signo = _mm256_set1_epi8(-128), uno = _mm256_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
    const __m256i en_bajo = _mm256_shuffle_epi8(bajo, _mm256_and_si256(x, elegir));
    const __m256i en_alto = _mm256_shuffle_epi8(alto, _mm256_and_si256(_mm256_xor_si256(x, signo), elegir));
    const __m256i bit = _mm256_shuffle_epi8(bits, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    const __m256i cero =
        _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_or_si256(en_bajo, en_alto), bit), _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + i), _mm256_andnot_si256(cero, uno));
  }
  // The compiler leaves out the vzeroupper before this tail call, and code
  // run after it with the upper halves dirty pays for every SSE instruction
  // (the colour averaging's powf ran five times slower).
  _mm256_zeroupper();
  figura_ssse3(v + i, n - i, t, m + i);
}

}  // namespace
#endif

bool figura_por_valor_vectorial(CaminoVectorial camino, const std::uint8_t* v, std::size_t n,
                                const std::uint8_t (&figura)[256], std::uint8_t* m) noexcept {
#if TM_X86
  if (camino == CaminoVectorial::Simple || !rapido::disponible(camino)) return false;
  for (int k = 0; k < 256; ++k) {
    if (figura[k] > 1) return false;
  }
  const TablasDeBits tablas(figura);
  if (camino == CaminoVectorial::Avx2) {
    figura_avx2(v, n, tablas, m);
  } else {
    figura_ssse3(v, n, tablas, m);
  }
  return true;
#else
  (void)camino, (void)v, (void)n, (void)figura, (void)m;
  return false;
#endif
}

FiguraPorValor::FiguraPorValor(const std::uint8_t (&figura)[256]) noexcept
    : camino_(rapido::elegido()),
      con_avx512_(rapido::elegido_con_avx512() == rapido::Camino::Avx512 && rapido::con_bits_avx512()) {
  std::memcpy(figura_, figura, 256);
  if (camino_ == rapido::Camino::Simple) return;  // forma_ stays Tabla: the plain loop
  // The values where the table changes, going round from 255 to 0. A
  // table with any other entry than 0 and 1 is the plain loop's.
  unsigned cambios = 0, ceros = 0, desde = 0;
  for (unsigned x = 0; x < 256; ++x) {
    if (figura[x] > 1) return;
    ceros += figura[x] == 0;
    if (figura[x] != figura[(x + 255) & 255]) {
      ++cambios;
      if (figura[x] == 0) desde = x;  // a run of 0s starts here
    }
  }
  desde_ = static_cast<std::uint8_t>(desde);
  ceros_ = static_cast<std::uint8_t>(ceros);
  if (cambios == 0) {
    forma_ = Forma::Constante;
  } else if (cambios == 2) {
    forma_ = Forma::Comparacion;
  } else {
    forma_ = Forma::Bits;
#if TM_X86
    if (rapido::disponible(camino_)) {
      const TablasDeBits t(figura);
      std::memcpy(bajo_, t.bajo, 16);
      std::memcpy(alto_, t.alto, 16);
      return;
    }
#endif
    forma_ = Forma::Tabla;
  }
}

void FiguraPorValor::aplicar(const std::uint8_t* v, std::size_t n, std::uint8_t* m) const noexcept {
  switch (forma_) {
    case Forma::Constante:
      // One answer for every value; no bytes may come with no buffer at all.
      if (n > 0) std::memset(m, figura_[0], n);
      return;
    case Forma::Comparacion:
#if TM_X86
      if (camino_ == rapido::Camino::Avx2) return por_comparacion_avx2(v, n, desde_, ceros_, m);
#endif
      return por_comparacion(v, n, desde_, ceros_, m);
    case Forma::Bits: {
#if TM_X86
      TablasDeBits t;
      std::memcpy(t.bajo, bajo_, 16);
      std::memcpy(t.alto, alto_, 16);
      if (camino_ == rapido::Camino::Avx2) return figura_avx2(v, n, t, m);
      return figura_ssse3(v, n, t, m);
#else
      break;
#endif
    }
    case Forma::Tabla:
      break;
  }
  figura_por_valor_simple(v, n, figura_, m);
}

void figura_por_valor(const std::uint8_t* v, std::size_t n, const std::uint8_t (&figura)[256],
                      std::uint8_t* m) noexcept {
  FiguraPorValor(figura).aplicar(v, n, m);
}

#if TM_X86
namespace {

// The background bits (entry 0) of the 64 values from v, by a comparison
// or by the bit tables, as the AVX2 loops of aplicar find them.
struct FondoPorComparacion {
  __m256i d, c;
  __attribute__((target("avx2"))) std::uint32_t fondo(const std::uint8_t* v) const noexcept {
    const __m256i x = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)), d);
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(x, c), x)));
  }
};
struct FondoPorBits {
  __m256i bajo, alto, bits, nibble, elegir, signo;
  __attribute__((target("avx2"))) std::uint32_t fondo(const std::uint8_t* v) const noexcept {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    const __m256i en_bajo = _mm256_shuffle_epi8(bajo, _mm256_and_si256(x, elegir));
    const __m256i en_alto = _mm256_shuffle_epi8(alto, _mm256_and_si256(_mm256_xor_si256(x, signo), elegir));
    const __m256i bit = _mm256_shuffle_epi8(bits, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_or_si256(en_bajo, en_alto), bit), _mm256_setzero_si256())));
  }
};

__attribute__((target("avx2,bmi"))) std::size_t cambios_por_comparacion_avx2(std::uint8_t desde, std::uint8_t ceros,
                                                                             const std::uint8_t* v, std::size_t n,
                                                                             std::uint32_t* pares, std::size_t* fin,
                                                                             bool* antes) noexcept {
  const FondoPorComparacion f{_mm256_set1_epi8(static_cast<char>(desde)), _mm256_set1_epi8(static_cast<char>(ceros))};
  return cambios::pasos_avx2(f, v, n, pares, fin, antes);
}

__attribute__((target("avx2,bmi"))) std::size_t cambios_por_bits_avx2(const std::uint8_t* bajo, const std::uint8_t* alto,
                                                                      const std::uint8_t* v, std::size_t n,
                                                                      std::uint32_t* pares, std::size_t* fin,
                                                                      bool* antes) noexcept {
  const FondoPorBits f{
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bajo))),
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(alto))),
      _mm256_broadcastsi128_si256(_mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128)),
      _mm256_set1_epi8(0x0F), _mm256_set1_epi8(static_cast<char>(0x8F)), _mm256_set1_epi8(-128)};
  return cambios::pasos_avx2(f, v, n, pares, fin, antes);
}

// The same 64 values a step on the AVX-512 path with VBMI: the background
// bits of a step straight from the table, one byte of it a value, by two
// look-ups of 128 bytes (the values below 128 and from 128 on), or by one
// subtraction and one comparison for a cyclic run of 0s. The step past the
// last whole one reads only the values left (a masked load), so the row's
// end needs no loop of its own. Returns the places written, the end of the
// row's last run included.
struct FondoPorTabla512 {
  __m512i t0, t1, t2, t3;
  __attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::uint64_t fondo(__m512i x) const noexcept {
    const __m512i bajo = _mm512_permutex2var_epi8(t0, x, t1);
    const __m512i alto = _mm512_permutex2var_epi8(t2, x, t3);
    const __m512i f = _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), bajo, alto);
    return _mm512_testn_epi8_mask(f, f);
  }
};
struct FondoPorComparacion512 {
  __m512i d, c;
  __attribute__((target("avx512f,avx512bw"))) std::uint64_t fondo(__m512i x) const noexcept {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(x, d), c);
  }
};

template <class F>
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi"))) std::size_t cambios_avx512(const F& f,
                                                                                    const std::uint8_t* v,
                                                                                    std::size_t n,
                                                                                    std::uint32_t* pares) noexcept {
  std::uint64_t previo = 0;
  std::size_t k = 0, x = 0;
  for (; x + 64 <= n; x += 64) {
    const std::uint64_t fondo = f.fondo(_mm512_loadu_si512(v + x));
    k = cambios::anotar(fondo ^ ((fondo << 1) | previo), x, pares, k);
    previo = fondo >> 63;
  }
  if (x < n) {
    const std::size_t quedan = n - x;  // 1 to 63
    const std::uint64_t validos = (std::uint64_t{1} << quedan) - 1;
    const std::uint64_t fondo = f.fondo(_mm512_maskz_loadu_epi8(validos, v + x)) & validos;
    k = cambios::anotar((fondo ^ ((fondo << 1) | previo)) & validos, x, pares, k);
    previo = (fondo >> (quedan - 1)) & 1;
  }
  _mm256_zeroupper();
  if (previo != 0) pares[k++] = static_cast<std::uint32_t>(n);
  return k;
}

__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi"))) std::size_t cambios_por_tabla_avx512(
    const std::uint8_t* figura, const std::uint8_t* v, std::size_t n, std::uint32_t* pares) noexcept {
  const FondoPorTabla512 f{_mm512_loadu_si512(figura), _mm512_loadu_si512(figura + 64),
                           _mm512_loadu_si512(figura + 128), _mm512_loadu_si512(figura + 192)};
  return cambios_avx512(f, v, n, pares);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi"))) std::size_t cambios_por_comparacion_avx512(
    std::uint8_t desde, std::uint8_t ceros, const std::uint8_t* v, std::size_t n, std::uint32_t* pares) noexcept {
  const FondoPorComparacion512 f{_mm512_set1_epi8(static_cast<char>(desde)),
                                 _mm512_set1_epi8(static_cast<char>(ceros))};
  return cambios_avx512(f, v, n, pares);
}

}  // namespace
#endif

std::size_t FiguraPorValor::tramos_de_ceros(const std::uint8_t* v, std::size_t n, std::uint8_t* hueco,
                                            std::uint32_t* pares) const noexcept {
  std::size_t k = 0, x = 0;
  bool antes = false;
#if TM_X86
  if (con_avx512_) {
    if (forma_ == Forma::Comparacion) return cambios_por_comparacion_avx512(desde_, ceros_, v, n, pares);
    return cambios_por_tabla_avx512(figura_, v, n, pares);
  }
  if (camino_ == rapido::Camino::Avx2 && (forma_ == Forma::Comparacion || forma_ == Forma::Bits)) {
    k = forma_ == Forma::Comparacion ? cambios_por_comparacion_avx2(desde_, ceros_, v, n, pares, &x, &antes)
                                     : cambios_por_bits_avx2(bajo_, alto_, v, n, pares, &x, &antes);
    // The values after the last step through the mask, in the room given.
    aplicar(v + x, n - x, hueco);
    return cambios_de_ceros(hueco, n - x, x, antes, pares, k);
  }
#endif
  (void)k, (void)x, (void)antes;
  aplicar(v, n, hueco);
  return mascara::tramos_de_ceros(hueco, n, pares);
}

}  // namespace tipomorfo::mascara
