// Byte histogram: the plain count, the AVX2 block count and the AVX-512
// count by windows of neighbouring values. Grey levels, palette indices and
// the distances of a picture to its background repeat the byte before them
// for most of their bytes (seven in eight or more on the pictures
// measured), so a block of 64 bytes is mostly one value, a few neighbouring
// values or a few runs, each counted with a few vector comparisons or one
// addition a run instead of 64 increments. A palette picture's runs mostly
// span blocks (more than half its blocks hold no start of a run): a run
// then costs one addition whatever its length.
#include "core/rapido/histograma.hpp"

#if TM_X86
#include <immintrin.h>
#endif

namespace tipomorfo::mascara {

namespace {

// Whether the 16 bytes from p are all equal.
inline bool dieciseis_iguales(const std::uint8_t* p) noexcept {
  std::uint64_t a, b;
  __builtin_memcpy(&a, p, 8);
  __builtin_memcpy(&b, p + 8, 8);
  const std::uint64_t primero = std::uint64_t{p[0]} * 0x0101010101010101u;
  return ((a ^ primero) | (b ^ primero)) == 0;
}

// Byte by byte into the parts, sixteen equal bytes with one addition.
inline void contar_partes(std::uint64_t (*partes)[256], std::size_t num_partes, const std::uint8_t* d,
                          std::size_t n) noexcept {
  std::size_t j = 0;
  for (; j + 16 <= n; j += 16) {
    if (dieciseis_iguales(d + j)) {
      partes[0][d[j]] += 16;
      continue;
    }
    for (std::size_t q = 0; q < 16; ++q) ++partes[q % num_partes][d[j + q]];
  }
  for (; j < n; ++j) ++partes[0][d[j]];
}

#if TM_X86
// The smallest of the 32 bytes of v, in every byte.
__attribute__((target("avx2"))) inline __m256i menor_byte(__m256i v) noexcept {
  __m128i m = _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 8));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 4));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 2));
  m = _mm_min_epu8(m, _mm_srli_si128(m, 1));
  return _mm256_broadcastb_epi8(m);
}

// Byte i of the result is byte i − 1 of v, byte 0 a zero: the high half
// takes the low half's last byte.
__attribute__((target("avx2"))) inline __m256i un_byte_arriba(__m256i v) noexcept {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// The 64-byte block from d + k into a0 and a1, and the bits of its bytes
// equal to the byte before them. The first block of all (k = 0) has no
// byte before it: its bytes moved up by one instead, so that byte 0 is
// compared with a zero.
__attribute__((target("avx2"))) inline std::uint64_t cargar_bloque(const std::uint8_t* d, std::size_t k, __m256i& a0,
                                                                 __m256i& a1) noexcept {
  a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
  a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k + 32));
  const __m256i p0 = k == 0 ? un_byte_arriba(a0) : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k - 1));
  const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k + 31));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a0, p0))) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a1, p1)))} << 32;
}

// One step of the stream of runs over the block from `base`: the run under
// way ends at the block's next start (its end when no start is left) and
// adds its length to its value; the next run starts there.
__attribute__((target("bmi"))) inline void paso_de_tramos(std::uint64_t* h, const std::uint8_t* d, std::size_t base,
                                                          std::uint64_t& quedan, std::size_t& desde,
                                                          std::uint8_t& valor) noexcept {
  const std::size_t hasta = base + static_cast<std::size_t>(__builtin_ia32_tzcnt_u64(quedan));
  quedan &= quedan - 1;
  h[valor] += hasta - desde;
  desde = hasta;
  valor = d[hasta];
}

// One block of 64 bytes counted by itself, by what it holds, `iguales`
// telling which bytes repeat the byte before them:
// - a block of one run (a third of the blocks of a photo) is one addition;
// - a block of more than 24 runs (noise, a dithered picture) is counted
//   byte by byte;
// - a block within seven values takes six comparisons and counts;
// - any other is counted run by run: each run adds its length to its value.
//   The first eight runs are counted without a branch (once the starts run
//   out, the trailing zero count is 64 and each further step adds nothing),
//   the rest in a loop.
// Steps in a row add into parts of their own, so that runs of two
// alternating values do not wait on each other's sums.
__attribute__((target("avx2,popcnt"))) inline void contar_bloque(std::uint64_t (*partes)[256], std::size_t num_partes,
                                                               const std::uint8_t* b, __m256i a0, __m256i a1,
                                                               std::uint64_t iguales, unsigned& turno) noexcept {
  constexpr int MAS_TRAMOS = 24;
  const __m256i seis = _mm256_set1_epi8(6);
  const __m256i ultimo = _mm256_set1_epi8(static_cast<char>(255 - 6));
  // Starts of the runs after the first (which starts at 0).
  std::uint64_t inicios = ~iguales & ~std::uint64_t{1};
  if (inicios == 0) {
    partes[turno ^= 1][b[0]] += 64;
    return;
  }
  if (__builtin_popcountll(inicios) >= MAS_TRAMOS) {
    contar_partes(partes, num_partes, b, 64);
    return;
  }
  // All 64 in the seven values from the block's smallest (or from 249,
  // so that the seven stay below 256): six comparisons, the seventh
  // value's count being what is left of 64.
  const __m256i menor = _mm256_min_epu8(menor_byte(_mm256_min_epu8(a0, a1)), ultimo);
  const __m256i rel0 = _mm256_sub_epi8(a0, menor), rel1 = _mm256_sub_epi8(a1, menor);
  const __m256i fuera = _mm256_subs_epu8(_mm256_max_epu8(rel0, rel1), seis);
  if (_mm256_testz_si256(fuera, fuera)) {
    const unsigned desde = static_cast<std::uint8_t>(_mm256_cvtsi256_si32(menor));
    std::uint64_t resto = 64;
    for (int k = 0; k < 6; ++k) {
      const __m256i valor = _mm256_set1_epi8(static_cast<char>(k));
      const std::uint64_t bits =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(rel0, valor))) |
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(rel1, valor)))} << 32;
      const auto cuenta = static_cast<std::uint64_t>(__builtin_popcountll(bits));
      partes[2 + (k & 1)][desde + k] += cuenta;
      resto -= cuenta;
    }
    partes[4][desde + 6] += resto;
    return;
  }
  std::uint64_t desde = 0;
  std::uint8_t valor = b[0];
  auto tramo = [&](std::uint64_t* h) {
    const std::uint64_t hasta = inicios != 0 ? static_cast<std::uint64_t>(__builtin_ctzll(inicios)) : 64;
    inicios &= inicios - 1;
    h[valor] += hasta - desde;
    desde = hasta;
    valor = b[hasta & 63];
  };
  tramo(partes[0]), tramo(partes[1]), tramo(partes[2]), tramo(partes[3]);
  tramo(partes[4]), tramo(partes[5]), tramo(partes[6]), tramo(partes[7]);
  while (inicios != 0) tramo(partes[0]);
  partes[1][valor] += 64 - desde;
}

// Stretches of 16 blocks (1024 bytes) are counted one of two ways, chosen
// by the number of runs of the stretch before (neighbouring stretches are
// alike), so that the choice is made once every 16 blocks and not once a
// block, where the mix of kinds of a picture (half its blocks one run, the
// rest anything up to noise) defeats the processor's guesses:
// - after a stretch of 24 runs a block or fewer (a palette picture, a
//   grey photo), one stream of runs, each run adding its length to its
//   value once whatever the blocks it spans. A block without a start adds
//   nothing (the run under way goes on through it); any other takes four
//   steps without a branch (a step past the block's last start ends the
//   run under way at the block's end, where the next block with a start
//   goes on with it: adding nothing once more), and a loop for any further
//   starts. On the bench's pictures this beats counting blocks by their
//   kind, seven neighbouring values included (grey JPEG 0.39 -> 0.36 ms at
//   3 MP);
// - after any other (noise), its blocks counted each by itself
//   (contar_bloque).
// The run under way when a stretch starts is carried from the one before
// it: its start (desde) and its value. The stretch loop leaves a byte
// behind it, so that the byte just past a block is always there to read.
constexpr std::size_t BLOQUES = 16, TRAMO = 64 * BLOQUES;

// The stretch from d + j counted as one stream of runs, the run under way
// (desde, valor) carried in and out; returns the stretch's runs.
__attribute__((target("avx2,popcnt,bmi"), always_inline)) inline unsigned tramo_de_tramos(
    std::uint64_t (*partes)[256], const std::uint8_t* d, std::size_t j, std::size_t& desde,
    std::uint8_t& valor) noexcept {
  // The starts first, then the steps: a step loop that ends after a
  // wrong guess then has the next block's starts at hand. Blocks
  // without a start (the run under way goes on through them) are left
  // out of the steps.
  unsigned tramos = 0;
  std::uint64_t inicios[BLOQUES];
  std::uint32_t bases[BLOQUES];
  std::size_t con_inicios = 0;
  for (std::size_t k = 0; k < BLOQUES; ++k) {
    __m256i a0, a1;
    const std::uint64_t estos = ~cargar_bloque(d, j + 64 * k, a0, a1);
    tramos += static_cast<unsigned>(__builtin_popcountll(estos));
    inicios[con_inicios] = estos;
    bases[con_inicios] = static_cast<std::uint32_t>(64 * k);
    con_inicios += estos != 0;
  }
  for (std::size_t k = 0; k < con_inicios; ++k) {
    const std::size_t base = j + bases[k];
    std::uint64_t quedan = inicios[k];
    paso_de_tramos(partes[4], d, base, quedan, desde, valor);
    paso_de_tramos(partes[5], d, base, quedan, desde, valor);
    paso_de_tramos(partes[6], d, base, quedan, desde, valor);
    paso_de_tramos(partes[7], d, base, quedan, desde, valor);
    while (quedan != 0) paso_de_tramos(partes[4], d, base, quedan, desde, valor);
  }
  return tramos;
}

// Past 24 runs a block (noise), each block counted by its kind.
__attribute__((target("avx2,popcnt,bmi"))) void contar_avx2(std::uint64_t (*partes)[256], std::size_t num_partes,
                                                          const std::uint8_t* d, std::size_t n) noexcept {
  // Runs a block, on average over a stretch, up to which the next stretch
  // is one stream (past it, noise or close to it, each block by its kind).
  constexpr unsigned TRAMOS_POR_BLOQUE = 24;
  unsigned turno = 0;
  std::size_t desde = 0;                      // start of the run under way
  std::uint8_t valor = n > 0 ? d[0] : 0;      // and its value
  std::size_t j = 0;
  // Runs of the stretch before, which chooses the way of the next one.
  unsigned tramos = 0;
  for (; j + TRAMO < n; j += TRAMO) {
    if (tramos <= TRAMOS_POR_BLOQUE * BLOQUES) {
      tramos = tramo_de_tramos(partes, d, j, desde, valor);
      continue;
    }
    // The run under way ends where the stretch starts; the stretch counts
    // all its own bytes, and the run under way after it is its last byte's.
    partes[0][valor] += j - desde;
    tramos = 0;
    for (std::size_t base = j; base < j + TRAMO; base += 64) {
      __m256i a0, a1;
      const std::uint64_t iguales = cargar_bloque(d, base, a0, a1);
      tramos += static_cast<unsigned>(__builtin_popcountll(~iguales));
      contar_bloque(partes, num_partes, d + base, a0, a1, iguales, turno);
    }
    desde = j + TRAMO;
    valor = d[j + TRAMO - 1];
  }
  // The run under way ends here; the blocks left are counted each by
  // itself, the bytes after them one by one.
  partes[0][valor] += j - desde;
  for (; j + 64 <= n; j += 64) {
    __m256i a0, a1;
    const std::uint64_t iguales = cargar_bloque(d, j, a0, a1);
    contar_bloque(partes, num_partes, d + j, a0, a1, iguales, turno);
  }
  _mm256_zeroupper();
  contar_partes(partes, num_partes, d + n / 64 * 64, n % 64);
}

// The AVX-512 count, block by block and mostly without a branch. A block
// whose 64 bytes lie in a window of 24 values (three groups of eight, the
// first a multiple of eight, placed from the block's middle byte, byte 32,
// so that at least eight values either side of it are in; 89 % of the
// blocks of the bench's grey photo span 15 values or fewer) is counted
// whatever its runs:
// - each byte becomes, for each group, one bit among eight (a look-up of
//   its value in the window, zero for the other groups);
// - the eight bytes of each 8-byte group are transposed as an 8x8 matrix of
//   bits (GF2P8AFFINEQB against the identity, rows reversed, which does not
//   change a count): byte k of each quadword then holds which of its bytes
//   are value k of the group;
// - the bytes are gathered so that each quadword holds value k's byte of
//   every quadword (VPERMB), and its population count (VPOPCNTQ) is value
//   k's count in the block, added as eight 64-bit counts at once to the
//   eight values of the group.
// The three additions go into the parts in turns of four, so that blocks in
// a row of the same values do not wait on each other's sums. The bytes of a
// block outside its window (values far apart: edges, a palette's indices,
// noise; 4 % of the bytes of the bench's grey photo) are set aside, packed
// (VPCOMPRESSB), and counted one at a time once the stretch is done, so that
// no block takes a branch of its own. Alone this cuts the count of the
// bench's 3 MP grey photo from 0.41 to 0.25 ms but slows its palette
// picture (0.16 to 0.21 ms: indices far apart fill few windows), so
// stretches of few runs (up to TRAMOS_EN_VENTANAS a block on the stretch
// before) are still one stream of runs, as contar_avx2 counts them (now by
// its AVX-512 twin, apuntar_inicios and recorrer_inicios): 3 MP
// grey 0.42 -> 0.34 ms, palette unchanged (0.16). Measured and left: the
// blocks outside one window counted byte by byte (grey 0.36, palette 0.51:
// equal bytes wait on each other's increments) or run by run (palette
// 0.30, mispredicted); the choice of a stretch's way also by its blocks
// outside one window or without a start (no better on both pictures).
// The bytes outside the window were first counted by up to two more windows
// around the first byte left, then one at a time from their mask; each
// block's extra windows and mask loop cost it mispredicted branches, and
// packing them aside instead cut the count of the grey photo from 0.32 to
// 0.21 ms at 3 MP (distances of the RGB photos alike, 0.30 to 0.20), at
// which the stream of runs pays only up to four runs a block (6: 0.22 ms;
// 12 MP 1.17 -> 1.00 ms with both; palette pictures unchanged). Measured
// and left: windows of 16 or 32 values instead of 24 (no faster), the
// packed bytes' share of a stretch also choosing its way (grey slower).
// The window placed from the middle byte instead of the first leaves a third
// fewer bytes outside it (a block across an edge mostly has its middle byte
// on its larger side): grey 0.22 -> 0.20 ms at 3 MP, 1.15 -> 0.98 at 12 MP,
// palette pictures and RGB distances no slower.
constexpr unsigned VENTANA = 24;
// Runs a block up to which a stretch is one stream of runs.
constexpr unsigned TRAMOS_EN_VENTANAS = 4;

// The AVX-512 twin of tramo_de_tramos, in two steps. Each block is one
// load, one at the byte before and one comparison; the starts of the runs
// are packed into one list of their places (VPCOMPRESSB of the block's byte
// numbers, widened to 16 bits), across the stretches of a row counted this
// way, and the runs are then walked in one loop of four steps a turn, with
// no branch of their own: its one exit is once a list, where the AVX2
// stream takes a loop a block and mispredicts its exits. 12 MP, the count
// alone (contar_avx512, 64 KB calls): palette picture 0.63-0.72 ->
// 0.44-0.58 ms (uneven from one process to the next), grey photo
// 1.01-1.06 -> 0.67-0.77 (its stretches of few runs); 3 MP 0.16-0.17 ->
// 0.14-0.15 and 0.21-0.23 -> 0.19. Measured and left: the list walked after each stretch (a
// mispredicted exit a stretch: palette 0.65-0.78, no faster, grey
// 0.86-0.97); only the blocks with a start packed, from a list of them (a
// mispredicted exit more: palette 0.80-0.83, grey 1.01-1.04); the places
// as two lists of bytes, the block's number and the byte's (palette
// 0.64-1.10, uneven); lists of 256 or 4096 starts instead of 1024 (no
// different); the places packed as words by two VPCOMPRESSW a block
// instead of bytes widened (palette 0.46 -> 0.60, grey 0.68 -> 0.79), or
// as two halves of 32 bytes (0.71, 0.85); the walk eight steps a turn (no
// faster); a stretch's blocks with a start listed first and only the first
// four or eight of them packed without a branch (palette 0.50-0.60, grey
// 0.76-0.79); a prefetch 8 KB ahead of each block (data in memory rather
// than in the caches: palette 0.58-0.68 -> 0.48-0.59, but hot data 5-10 %
// slower; in the module's own count no different beyond its noise).
struct Inicios {
  // Places, from `origen`, of the starts not yet walked. Walked once there
  // are INICIOS_MAX or more, or before a stretch that could hold a place
  // past 16 bits; a stretch adds at most TRAMO, each block writing 64 from
  // the list's end, and the walk pads three past the last. Left unzeroed:
  // only the first `cuantos` and the padding are ever read, each written
  // before (a block's store starts past the places of the blocks before).
  static constexpr std::size_t INICIOS_MAX = 1024;
  alignas(64) std::uint16_t lugares[INICIOS_MAX + TRAMO + 64];
  std::size_t cuantos = 0;
  std::size_t origen = 0;
};

// The byte numbers of a block, and the look-ups that widen the low and the
// high half of a vector of bytes to words.
struct Numeros {
  __m512i numero, baja, alta;
};

__attribute__((target("avx512f,avx512bw"))) inline Numeros numeros_de_bloque() noexcept {
  alignas(64) std::uint8_t t[3][64] = {};
  for (unsigned i = 0; i < 64; ++i) t[0][i] = static_cast<std::uint8_t>(i);
  for (unsigned i = 0; i < 32; ++i) {
    t[1][2 * i] = static_cast<std::uint8_t>(i);
    t[2][2 * i] = static_cast<std::uint8_t>(32 + i);
  }
  return {_mm512_load_si512(t[0]), _mm512_load_si512(t[1]), _mm512_load_si512(t[2])};
}

// The starts of the stretch from d + j into the list (the byte 0 of d, which
// has no byte before it, against the stretch's byte 63: a start there, if
// any, ends the run under way where it starts, adding nothing); returns the
// stretch's starts.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt"), always_inline)) inline unsigned apuntar_inicios(
    Inicios& inicios, const Numeros& numeros, const std::uint8_t* d, std::size_t j) noexcept {
  const __m512i numero = numeros.numero, baja = numeros.baja, alta = numeros.alta;
  constexpr std::uint64_t PARES = 0x5555555555555555u;
  if (inicios.cuantos == 0) inicios.origen = j;
  const std::size_t antes_de = inicios.cuantos;
  std::uint16_t* const lugares = inicios.lugares;
  std::size_t cuantos = antes_de;
  const std::size_t desde_origen = j - inicios.origen;
  auto apuntar = [&](std::uint64_t estos, std::size_t k) __attribute__((target(
                     "avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt"), always_inline)) {
    const __m512i en_bloque = _mm512_maskz_compress_epi8(estos, numero);
    const __m512i base = _mm512_set1_epi16(static_cast<short>(desde_origen + 64 * k));
    _mm512_storeu_si512(lugares + cuantos,
                        _mm512_add_epi16(_mm512_maskz_permutexvar_epi8(PARES, baja, en_bloque), base));
    _mm512_storeu_si512(lugares + cuantos + 32,
                        _mm512_add_epi16(_mm512_maskz_permutexvar_epi8(PARES, alta, en_bloque), base));
    cuantos += static_cast<std::size_t>(__builtin_popcountll(estos));
  };
  const __m512i primero = _mm512_loadu_si512(d + j);
  const __m512i antes =
      j == 0 ? _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, _mm512_sub_epi8(numero, _mm512_set1_epi8(1)), primero)
             : _mm512_loadu_si512(d + j - 1);
  apuntar(_mm512_cmpneq_epi8_mask(primero, antes), 0);
  for (std::size_t k = 1; k < BLOQUES; ++k) {
    apuntar(_mm512_cmpneq_epi8_mask(_mm512_loadu_si512(d + j + 64 * k), _mm512_loadu_si512(d + j + 64 * k - 1)), k);
  }
  inicios.cuantos = cuantos;
  return static_cast<unsigned>(cuantos - antes_de);
}

// The runs of the list walked, the run under way (desde, valor) carried in
// and out, and the list emptied. The list is padded with its last start
// thrice: a step to where the run under way starts adds nothing.
__attribute__((target("bmi"))) inline void recorrer_inicios(std::uint64_t (*partes)[256], const std::uint8_t* d,
                                                           Inicios& inicios, std::size_t& desde,
                                                           std::uint8_t& valor) noexcept {
  const std::size_t cuantos = inicios.cuantos;
  if (cuantos == 0) return;
  std::uint16_t* const lugares = inicios.lugares;
  lugares[cuantos] = lugares[cuantos + 1] = lugares[cuantos + 2] = lugares[cuantos - 1];
  const std::uint8_t* const o = d + inicios.origen;
  std::size_t desde_o = desde - inicios.origen;  // modulo 2^64 when the run began before the origin
  auto paso = [&](std::uint64_t* h, std::size_t lugar) {
    h[valor] += lugar - desde_o;
    desde_o = lugar;
    valor = o[lugar];
  };
  for (std::size_t i = 0; i < cuantos; i += 4) {
    paso(partes[4], lugares[i]);
    paso(partes[5], lugares[i + 1]);
    paso(partes[6], lugares[i + 2]);
    paso(partes[7], lugares[i + 3]);
  }
  desde = inicios.origen + desde_o;
  inicios.cuantos = 0;
}

// Byte i of group g's look-up: the bit of value 8g + i mod 8 where i is in
// the group, zero elsewhere.
__attribute__((target("avx512f,avx512bw"))) inline __m512i bits_del_grupo(unsigned g) noexcept {
  alignas(64) std::uint8_t t[64] = {};
  for (unsigned i = 8 * g; i < 8 * g + 8; ++i) t[i] = static_cast<std::uint8_t>(1u << (i & 7));
  return _mm512_load_si512(t);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,gfni,avx512vpopcntdq,popcnt,bmi"))) void contar_avx512(
    std::uint64_t (*partes)[256], std::size_t num_partes, const std::uint8_t* d, std::size_t n) noexcept {
  const __m512i grupo0 = bits_del_grupo(0), grupo1 = bits_del_grupo(1), grupo2 = bits_del_grupo(2);
  // Rows of the identity, for the transposition.
  const __m512i identidad = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ull));
  // Byte 8k + q of the gathering is byte 8q + k.
  alignas(64) std::uint8_t reunir[64];
  for (unsigned i = 0; i < 64; ++i) {
    reunir[i] = static_cast<std::uint8_t>((i & 7) * 8 + i / 8);
  }
  const __m512i reunion = _mm512_load_si512(reunir);
  const __m512i ventana = _mm512_set1_epi8(static_cast<char>(VENTANA));
  unsigned turno = 0;
  // The bytes of the blocks counted by windows left outside them, packed;
  // only the first `num_sueltos` are ever read, each written before. They
  // are counted after each stretch and after the blocks past the last
  // (at most a stretch's), at most 64 a block: each block's 64-byte
  // store, at most 960 bytes in, stays within the buffer.
  std::uint8_t sueltos[TRAMO];
  std::size_t num_sueltos = 0;
  // The bytes of `cuales` in the window from `desde` (a multiple of eight,
  // at most 256 − VENTANA) counted into the next part; `rel` their values
  // less `desde`. A byte outside `cuales` adds nothing (its bits are zero).
  auto contar_ventana = [&](__m512i rel, std::uint64_t cuales, unsigned desde) __attribute__((target(
                            "avx512f,avx512bw,avx512vbmi,gfni,avx512vpopcntdq"))) {
    std::uint64_t* h = partes[turno] + desde;
    turno = (turno + 1) & 3;
    auto grupo = [&](__m512i bits, std::uint64_t* hg) __attribute__((target(
                     "avx512f,avx512bw,avx512vbmi,gfni,avx512vpopcntdq"))) {
      const __m512i uno = _mm512_maskz_permutexvar_epi8(cuales, rel, bits);
      const __m512i traspuesta = _mm512_gf2p8affine_epi64_epi8(identidad, uno, 0);
      // (Masked by all ones: the unmasked form warns of an undefined source.)
      const __m512i cuentas = _mm512_popcnt_epi64(_mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, reunion, traspuesta));
      _mm512_storeu_si512(hg, _mm512_add_epi64(_mm512_loadu_si512(hg), cuentas));
    };
    grupo(grupo0, h);
    grupo(grupo1, h + 8);
    grupo(grupo2, h + 16);
  };
  // The window from a multiple of eight around `v`.
  auto ventana_de = [](unsigned v) {
    const unsigned primero = v & ~7u;
    return primero < 8 ? 0 : primero > 256 - VENTANA + 8 ? 256 - VENTANA : primero - 8;
  };
  // A block by its window, the bytes outside it set aside.
  auto contar_bloque512 = [&](std::size_t j) __attribute__((target(
                              "avx512f,avx512bw,avx512vbmi,avx512vbmi2,gfni,avx512vpopcntdq,popcnt,bmi"),
                                                            always_inline)) {
    const __m512i a = _mm512_loadu_si512(d + j);
    const unsigned desde = ventana_de(d[j + 32]);
    const __m512i rel = _mm512_sub_epi8(a, _mm512_set1_epi8(static_cast<char>(desde)));
    const std::uint64_t cuales = _mm512_cmplt_epu8_mask(rel, ventana);
    contar_ventana(rel, cuales, desde);
    _mm512_storeu_si512(sueltos + num_sueltos, _mm512_maskz_compress_epi8(~cuales, a));
    num_sueltos += static_cast<std::size_t>(__builtin_popcountll(~cuales));
  };
  // The bytes set aside, one at a time, into parts of their own.
  auto contar_sueltos = [&] {
    contar_partes(partes + 4, 4, sueltos, num_sueltos);
    num_sueltos = 0;
  };
  // The stretches as contar_avx2's, those of more than TRAMOS_EN_VENTANAS
  // runs a block by their blocks' windows.
  std::size_t desde_tramo = 0;
  std::uint8_t valor = n > 0 ? d[0] : 0;
  std::size_t j = 0;
  unsigned tramos = 0;
  Inicios inicios;
  const Numeros numeros = numeros_de_bloque();
  for (; j + TRAMO < n; j += TRAMO) {
    if (tramos <= TRAMOS_EN_VENTANAS * BLOQUES) {
      tramos = apuntar_inicios(inicios, numeros, d, j);
      if (inicios.cuantos >= Inicios::INICIOS_MAX || j + 2 * TRAMO - inicios.origen > 65536) {
        recorrer_inicios(partes, d, inicios, desde_tramo, valor);
      }
      continue;
    }
    recorrer_inicios(partes, d, inicios, desde_tramo, valor);
    partes[0][valor] += j - desde_tramo;
    tramos = 0;
    // The next stretch's way is chosen by the runs of this one's last
    // quarter, times four (the bytes just before it; all 16 blocks' runs
    // cost more than they choose better: grey 0.21 -> 0.19 ms at 3 MP,
    // 1.04 -> 1.00 at 12 MP, palette pictures no slower). That quarter
    // starts 768 bytes in, so the byte before each of its blocks is there.
    for (std::size_t base = j; base < j + TRAMO / 4 * 3; base += 64) contar_bloque512(base);
    for (std::size_t base = j + TRAMO / 4 * 3; base < j + TRAMO; base += 64) {
      const __m512i a = _mm512_loadu_si512(d + base), antes = _mm512_loadu_si512(d + base - 1);
      tramos += 4 * static_cast<unsigned>(__builtin_popcountll(~_mm512_cmpeq_epi8_mask(a, antes)));
      contar_bloque512(base);
    }
    contar_sueltos();
    desde_tramo = j + TRAMO;
    valor = d[j + TRAMO - 1];
  }
  recorrer_inicios(partes, d, inicios, desde_tramo, valor);
  partes[0][valor] += j - desde_tramo;
  for (; j + 64 <= n; j += 64) contar_bloque512(j);
  contar_sueltos();
  _mm256_zeroupper();
  contar_partes(partes, num_partes, d + n / 64 * 64, n % 64);
}
#endif

}  // namespace

void HistogramaBytes::contar_simple(const std::uint8_t* d, std::size_t n) noexcept {
  contar_partes(partes_, PARTES, d, n);
}

bool HistogramaBytes::contar_vectorial(CaminoVectorial camino, const std::uint8_t* d, std::size_t n) noexcept {
#if TM_X86
  static_assert(PARTES >= 8, "the count by runs adds into eight parts");
  if (camino == CaminoVectorial::Avx2 && rapido::disponible(camino)) {
    contar_avx2(partes_, PARTES, d, n);
    return true;
  }
  if (camino == CaminoVectorial::Avx512 && rapido::disponible(camino) && rapido::con_bits_avx512() &&
      rapido::con_compresion_avx512()) {
    contar_avx512(partes_, PARTES, d, n);
    return true;
  }
#else
  (void)d, (void)n;
#endif
  (void)camino;
  return false;
}

void HistogramaBytes::contar(const std::uint8_t* d, std::size_t n) noexcept {
  const CaminoVectorial camino = rapido::elegido_con_avx512();
  if (contar_vectorial(camino, d, n)) return;
  if (camino != CaminoVectorial::Avx2 && contar_vectorial(CaminoVectorial::Avx2, d, n)) return;
  contar_simple(d, n);
}

void HistogramaBytes::total(std::uint64_t (&histograma)[256]) const noexcept {
  for (int v = 0; v < 256; ++v) {
    histograma[v] = 0;
    for (std::size_t q = 0; q < PARTES; ++q) histograma[v] += partes_[q][v];
  }
}

}  // namespace tipomorfo::mascara
