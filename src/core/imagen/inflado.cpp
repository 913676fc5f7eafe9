// The zlib stream decoder. Codes are looked up in tables indexed by the next
// bits of the stream (a primary table of 2^raiz entries and, for longer
// codes, subtables reached through a link entry), built for each block from
// its code lengths. A 64-bit bit buffer is refilled eight bytes at a time
// while the current piece has eight bytes left (the bits above the count
// then hold the bytes that follow, the same ones the next refill brings);
// near a piece's end, and for every header, bytes come one at a time.
#include "core/imagen/inflado.hpp"

#include "core/imagen/palabras.hpp"

#include <algorithm>
#include <cstring>

namespace tipomorfo::imagen_interna {

namespace {

// An entry: bits 12–16 the bits of its code, 0–4 those and a length's or
// distance's extra bits together (what the fast loop takes at once, so
// that the next code's look-up waits on one shift), 5–7 the kind, 8–11 the
// extra bits of a length or distance (a link: its subtable's index bits),
// 17–31 the value (literal, base, or subtable offset).
enum Tipo : std::uint32_t { LITERAL = 0, LONGITUD = 1, FIN_BLOQUE = 2, ENLACE = 3, INVALIDO = 4 };

constexpr std::uint32_t entrada(unsigned bits, Tipo tipo, unsigned extra, unsigned valor) {
  const unsigned con_extra = tipo == LONGITUD ? bits + extra : bits;
  return con_extra | (std::uint32_t{tipo} << 5) | (extra << 8) | (bits << 12) | (valor << 17);
}
constexpr unsigned bits_con_extra(std::uint32_t e) { return e & 31; }
constexpr unsigned bits_de(std::uint32_t e) { return (e >> 12) & 31; }
constexpr unsigned tipo_de(std::uint32_t e) { return (e >> 5) & 7; }
constexpr unsigned extra_de(std::uint32_t e) { return (e >> 8) & 15; }
constexpr unsigned valor_de(std::uint32_t e) { return e >> 17; }

constexpr std::uint16_t BASE_LONGITUD[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t EXTRA_LONGITUD[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t BASE_DISTANCIA[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                              33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                              1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr std::uint8_t EXTRA_DISTANCIA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code-length code's lengths.
constexpr std::uint8_t ORDEN_LONGITUDES[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum class Alfabeto { Longitudes, Literales, Distancias };

constexpr unsigned RAIZ_LITERALES = 10;
constexpr unsigned RAIZ_DISTANCIAS = 8;
constexpr unsigned RAIZ_LONGITUDES = 7;
// A subtable per primary entry that long codes share, at most one per
// long code, each of at most 2^(15 − raiz) entries.
constexpr std::size_t TAM_LITERALES = (std::size_t{1} << RAIZ_LITERALES) + 288 * (std::size_t{1} << (15 - RAIZ_LITERALES));
constexpr std::size_t TAM_DISTANCIAS = (std::size_t{1} << RAIZ_DISTANCIAS) + 32 * (std::size_t{1} << (15 - RAIZ_DISTANCIAS));
constexpr std::size_t TAM_LONGITUDES = std::size_t{1} << RAIZ_LONGITUDES;

std::uint32_t entrada_de(Alfabeto alfabeto, unsigned simbolo, unsigned bits) {
  switch (alfabeto) {
    case Alfabeto::Longitudes: return entrada(bits, LITERAL, 0, simbolo);
    case Alfabeto::Literales:
      if (simbolo < 256) return entrada(bits, LITERAL, 0, simbolo);
      if (simbolo == 256) return entrada(bits, FIN_BLOQUE, 0, 0);
      if (simbolo < 286) return entrada(bits, LONGITUD, EXTRA_LONGITUD[simbolo - 257], BASE_LONGITUD[simbolo - 257]);
      return entrada(bits, INVALIDO, 0, 0);
    case Alfabeto::Distancias:
      if (simbolo < 30) return entrada(bits, LONGITUD, EXTRA_DISTANCIA[simbolo], BASE_DISTANCIA[simbolo]);
      return entrada(bits, INVALIDO, 0, 0);
  }
  return entrada(bits, INVALIDO, 0, 0);
}

unsigned invertir_bits(unsigned codigo, unsigned longitud) {
  unsigned r = 0;
  for (unsigned i = 0; i < longitud; ++i) {
    r = (r << 1) | (codigo & 1);
    codigo >>= 1;
  }
  return r;
}

// The table of a canonical code from its lengths (0: symbol unused), or
// false for a set zlib refuses: over-subscribed, or incomplete unless it is
// a single one-bit code (literals and distances) or empty (distances; an
// empty literal set has no end-of-block code and is refused before this).
bool construir_tabla(const std::uint8_t* longitudes, unsigned num, Alfabeto alfabeto, unsigned raiz,
                     std::uint32_t* tabla, std::size_t capacidad) {
  unsigned cuenta[16] = {};
  unsigned maximo = 0;
  for (unsigned s = 0; s < num; ++s) {
    ++cuenta[longitudes[s]];
    maximo = std::max<unsigned>(maximo, longitudes[s]);
  }
  cuenta[0] = 0;
  const std::size_t primaria = std::size_t{1} << raiz;
  std::fill(tabla, tabla + primaria, entrada(1, INVALIDO, 0, 0));
  if (maximo == 0) return alfabeto == Alfabeto::Distancias;
  int libres = 1;
  for (unsigned l = 1; l <= 15; ++l) {
    libres = libres * 2 - static_cast<int>(cuenta[l]);
    if (libres < 0) return false;
  }
  if (libres > 0 && (alfabeto == Alfabeto::Longitudes || maximo != 1)) return false;

  unsigned siguiente[16] = {};
  unsigned codigo = 0;
  for (unsigned l = 1; l <= 15; ++l) {
    codigo = (codigo + cuenta[l - 1]) << 1;
    siguiente[l] = codigo;
  }
  // Codes longer than the root: the widest of each primary entry's codes
  // sizes its subtable.
  std::uint8_t ancho_sub[1u << 10] = {};
  std::uint16_t inicio_sub[1u << 10] = {};
  unsigned invertidos[288];
  for (unsigned s = 0; s < num; ++s) {
    const unsigned l = longitudes[s];
    if (l == 0) continue;
    invertidos[s] = invertir_bits(siguiente[l]++, l);
    if (l > raiz) {
      const unsigned prefijo = invertidos[s] & (primaria - 1);
      ancho_sub[prefijo] = static_cast<std::uint8_t>(std::max<unsigned>(ancho_sub[prefijo], l - raiz));
    }
  }
  std::size_t libre = primaria;
  for (std::size_t prefijo = 0; prefijo < primaria; ++prefijo) {
    if (ancho_sub[prefijo] == 0) continue;
    const std::size_t tam = std::size_t{1} << ancho_sub[prefijo];
    if (libre + tam > capacidad) return false;
    std::fill(tabla + libre, tabla + libre + tam, entrada(1, INVALIDO, 0, 0));
    inicio_sub[prefijo] = static_cast<std::uint16_t>(libre);
    tabla[prefijo] = entrada(raiz, ENLACE, ancho_sub[prefijo], static_cast<unsigned>(libre));
    libre += tam;
  }
  for (unsigned s = 0; s < num; ++s) {
    const unsigned l = longitudes[s];
    if (l == 0) continue;
    const unsigned inv = invertidos[s];
    if (l <= raiz) {
      const std::uint32_t e = entrada_de(alfabeto, s, l);
      for (std::size_t i = inv; i < primaria; i += std::size_t{1} << l) tabla[i] = e;
    } else {
      const unsigned prefijo = inv & (primaria - 1);
      const std::uint32_t e = entrada_de(alfabeto, s, l - raiz);
      std::uint32_t* sub = tabla + inicio_sub[prefijo];
      const std::size_t tam = std::size_t{1} << ancho_sub[prefijo];
      for (std::size_t j = inv >> raiz; j < tam; j += std::size_t{1} << (l - raiz)) sub[j] = e;
    }
  }
  return true;
}

// Copies a match of `longitud` bytes from `distancia` back; may write up
// to 127 bytes past the match (Inflador::HOLGURA).
inline void copiar_coincidencia(std::uint8_t* o, std::size_t distancia, std::size_t longitud) noexcept {
  const std::uint8_t* s = o - distancia;
  std::uint8_t* const fin = o + longitud;
  if (distancia >= 32) {
    // The row above in a picture, mostly: 128 bytes a step from 128 back,
    // 64 from 32, as copies of 32 (each reads at most up to the last byte
    // of the one before it). Most matches of a palette picture take one
    // step: at 3 MP half of them are shorter than 32 bytes, a tenth 256
    // or longer, and the wider steps cut its inflation by a tenth.
    if (distancia >= 128) {
      do {
        std::memcpy(o, s, 32);
        std::memcpy(o + 32, s + 32, 32);
        std::memcpy(o + 64, s + 64, 32);
        std::memcpy(o + 96, s + 96, 32);
        o += 128;
        s += 128;
      } while (o < fin);
      return;
    }
    do {
      std::memcpy(o, s, 32);
      std::memcpy(o + 32, s + 32, 32);
      o += 64;
      s += 64;
    } while (o < fin);
  } else if (distancia >= 16) {
    do {
      std::memcpy(o, s, 16);
      o += 16;
      s += 16;
    } while (o < fin);
  } else if (distancia == 1) {
    std::memset(o, *s, longitud);
  } else if (distancia >= 8) {
    do {
      std::memcpy(o, s, 8);
      o += 8;
      s += 8;
    } while (o < fin);
  } else {
    // 2 … 7 back: each eight-byte copy gets its first `distancia` bytes
    // right (the rest is written again by the next one, or lies past the
    // match), and reads only bytes already right.
    do {
      std::uint64_t w;
      std::memcpy(&w, s, 8);
      std::memcpy(o, &w, 8);
      o += distancia;
      s += distancia;
    } while (o < fin);
  }
}

// The entry of the code that the low bits of `bits` start, a long code's
// root bits taken; its own bits are left for the caller. `cuenta` must hold
// the code whole.
inline std::uint32_t entrada_sin_tomar(const std::uint32_t* tabla, unsigned raiz, std::uint64_t& bits,
                                       unsigned& cuenta) noexcept {
  std::uint32_t e = tabla[bits & ((std::uint64_t{1} << raiz) - 1)];
  if (tipo_de(e) == ENLACE) {
    bits >>= raiz;
    cuenta -= raiz;
    e = tabla[valor_de(e) + (bits & ((1u << extra_de(e)) - 1))];
  }
  return e;
}

// The same entry with its own bits taken as well.
inline std::uint32_t siguiente_entrada(const std::uint32_t* tabla, unsigned raiz, std::uint64_t& bits,
                                       unsigned& cuenta) noexcept {
  const std::uint32_t e = entrada_sin_tomar(tabla, raiz, bits, cuenta);
  bits >>= bits_de(e);
  cuenta -= bits_de(e);
  return e;
}

// Takes an entry's code bits and, for a length, its extra bits (a literal
// and the end of a block have none); `cuenta` must hold them.
inline void tomar_entrada(std::uint32_t e, std::uint64_t& bits, unsigned& cuenta) noexcept {
  bits >>= bits_con_extra(e);
  cuenta -= bits_con_extra(e);
}

// A length's or distance's base plus its extra bits, its code and extra
// bits taken at once; `cuenta` must hold both.
inline std::size_t tomar_con_extra(std::uint32_t e, std::uint64_t& bits, unsigned& cuenta) noexcept {
  const std::size_t v = valor_de(e) + ((bits >> bits_de(e)) & ((1u << extra_de(e)) - 1));
  tomar_entrada(e, bits, cuenta);
  return v;
}

// A length's or distance's base plus its extra bits, taken.
inline std::size_t con_extra(std::uint32_t e, std::uint64_t& bits, unsigned& cuenta) noexcept {
  const std::size_t v = valor_de(e) + (bits & ((1u << extra_de(e)) - 1));
  bits >>= extra_de(e);
  cuenta -= extra_de(e);
  return v;
}

enum class Paso : std::uint8_t { Sigue, Defecto, SinDatos };

}  // namespace

struct Inflador::Estado {
  enum class Fase : std::uint8_t { Cabecera, Bloque, Guardado, Codigos, Hecho, Roto, Falta };

  std::vector<std::span<const std::uint8_t>> piezas;
  std::size_t pieza = 0;
  const std::uint8_t* p = nullptr;
  const std::uint8_t* fin = nullptr;
  std::uint64_t bits = 0;  // bits above `n` are zero outside the fast loop
  unsigned n = 0;
  Fase fase = Fase::Cabecera;
  bool ultimo = false;
  std::uint32_t resta_guardado = 0;
  std::uint64_t total = 0;
  std::uint32_t adler = 0;
  bool fijas = false;  // the tables hold the fixed codes
  std::uint32_t literales[TAM_LITERALES];
  std::uint32_t distancias[TAM_DISTANCIAS];

  // Makes n ≥ k (k ≤ 56), a byte at a time across pieces.
  bool llenar(unsigned k) noexcept {
    while (n < k) {
      while (p == fin) {
        if (pieza + 1 >= piezas.size()) return false;
        ++pieza;
        p = piezas[pieza].data();
        fin = p + piezas[pieza].size();
      }
      bits |= std::uint64_t{*p++} << n;
      n += 8;
    }
    return true;
  }
  std::uint32_t tomar(unsigned k) noexcept {
    const std::uint32_t v = static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << k) - 1));
    bits >>= k;
    n -= k;
    return v;
  }
  void alinear() noexcept { tomar(n & 7); }

  // The next symbol of a table, with the bits it takes.
  Paso simbolo(const std::uint32_t* tabla, unsigned raiz, std::uint32_t& e) noexcept {
    if (!llenar(15)) {
      // Near the end of the data a short code may still be there whole.
      e = tabla[bits & ((1u << raiz) - 1)];
      if (tipo_de(e) == ENLACE || bits_de(e) > n) return Paso::SinDatos;
      tomar(bits_de(e));
      return tipo_de(e) == INVALIDO ? Paso::Defecto : Paso::Sigue;
    }
    e = siguiente_entrada(tabla, raiz, bits, n);
    return tipo_de(e) == INVALIDO ? Paso::Defecto : Paso::Sigue;
  }

  Paso cabecera() noexcept {
    if (!llenar(16)) return Paso::SinDatos;
    const std::uint32_t cmf = tomar(8);
    const std::uint32_t flg = tomar(8);
    if ((cmf * 256 + flg) % 31 != 0 || (cmf & 15) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0) return Paso::Defecto;
    fase = Fase::Bloque;
    return Paso::Sigue;
  }

  // The fixed codes, built once for a run of fixed blocks.
  Paso tablas_fijas() noexcept {
    if (fijas) return Paso::Sigue;
    fijas = true;
    std::uint8_t l[288];
    std::fill(l, l + 144, 8);
    std::fill(l + 144, l + 256, 9);
    std::fill(l + 256, l + 280, 7);
    std::fill(l + 280, l + 288, 8);
    construir_tabla(l, 288, Alfabeto::Literales, RAIZ_LITERALES, literales, TAM_LITERALES);
    std::fill(l, l + 32, 5);
    construir_tabla(l, 32, Alfabeto::Distancias, RAIZ_DISTANCIAS, distancias, TAM_DISTANCIAS);
    return Paso::Sigue;
  }

  Paso tablas_dinamicas() noexcept {
    fijas = false;
    if (!llenar(14)) return Paso::SinDatos;
    const unsigned num_literales = tomar(5) + 257;
    const unsigned num_distancias = tomar(5) + 1;
    const unsigned num_longitudes = tomar(4) + 4;
    if (num_literales > 286 || num_distancias > 30) return Paso::Defecto;
    std::uint8_t de_longitudes[19] = {};
    for (unsigned i = 0; i < num_longitudes; ++i) {
      if (!llenar(3)) return Paso::SinDatos;
      de_longitudes[ORDEN_LONGITUDES[i]] = static_cast<std::uint8_t>(tomar(3));
    }
    std::uint32_t tabla_longitudes[TAM_LONGITUDES];
    if (!construir_tabla(de_longitudes, 19, Alfabeto::Longitudes, RAIZ_LONGITUDES, tabla_longitudes, TAM_LONGITUDES)) {
      return Paso::Defecto;
    }
    std::uint8_t l[286 + 30] = {};
    const unsigned total_longitudes = num_literales + num_distancias;
    for (unsigned i = 0; i < total_longitudes;) {
      std::uint32_t e;
      if (Paso r = simbolo(tabla_longitudes, RAIZ_LONGITUDES, e); r != Paso::Sigue) return r;
      const unsigned s = valor_de(e);
      if (s < 16) {
        l[i++] = static_cast<std::uint8_t>(s);
        continue;
      }
      unsigned repetir;
      std::uint8_t valor = 0;
      if (s == 16) {
        if (i == 0) return Paso::Defecto;
        valor = l[i - 1];
        if (!llenar(2)) return Paso::SinDatos;
        repetir = 3 + tomar(2);
      } else if (s == 17) {
        if (!llenar(3)) return Paso::SinDatos;
        repetir = 3 + tomar(3);
      } else {
        if (!llenar(7)) return Paso::SinDatos;
        repetir = 11 + tomar(7);
      }
      if (i + repetir > total_longitudes) return Paso::Defecto;
      std::fill(l + i, l + i + repetir, valor);
      i += repetir;
    }
    if (l[256] == 0) return Paso::Defecto;
    if (!construir_tabla(l, num_literales, Alfabeto::Literales, RAIZ_LITERALES, literales, TAM_LITERALES) ||
        !construir_tabla(l + num_literales, num_distancias, Alfabeto::Distancias, RAIZ_DISTANCIAS, distancias,
                         TAM_DISTANCIAS)) {
      return Paso::Defecto;
    }
    return Paso::Sigue;
  }

  // A block's header; after the final block, the Adler-32.
  Paso empezar_bloque() noexcept {
    if (ultimo) {
      alinear();
      if (!llenar(32)) return Paso::SinDatos;
      std::uint32_t a = 0;
      for (int i = 0; i < 4; ++i) a = (a << 8) | tomar(8);
      adler = a;
      fase = Fase::Hecho;
      return Paso::Sigue;
    }
    if (!llenar(3)) return Paso::SinDatos;
    ultimo = tomar(1) != 0;
    switch (tomar(2)) {
      case 0: {
        alinear();
        if (!llenar(32)) return Paso::SinDatos;
        const std::uint32_t largo = tomar(16);
        const std::uint32_t complemento = tomar(16);
        if ((largo ^ 0xffffu) != complemento) return Paso::Defecto;
        resta_guardado = largo;
        fase = Fase::Guardado;
        return Paso::Sigue;
      }
      case 1: fase = Fase::Codigos; return tablas_fijas();
      case 2: fase = Fase::Codigos; return tablas_dinamicas();
      default: return Paso::Defecto;
    }
  }

  // Up to `k` bytes of a stored block into o: first what the bit buffer
  // holds (whole bytes once aligned), then straight from the pieces.
  Paso copiar_guardado(std::uint8_t* o, std::size_t k) noexcept {
    std::size_t i = 0;
    while (i < k && n >= 8) o[i++] = static_cast<std::uint8_t>(tomar(8));
    while (i < k) {
      while (p == fin) {
        if (pieza + 1 >= piezas.size()) return Paso::SinDatos;
        ++pieza;
        p = piezas[pieza].data();
        fin = p + piezas[pieza].size();
      }
      const std::size_t t = std::min<std::size_t>(k - i, static_cast<std::size_t>(fin - p));
      std::memcpy(o + i, p, t);
      p += t;
      i += t;
    }
    return Paso::Sigue;
  }

  // Symbols of a Huffman block into salida from `hecho` until the block
  // ends or hecho ≥ objetivo. A distance may reach back to salida[0] (the
  // caller keeps the window there), never further.
  Paso codigos(std::uint8_t* salida, std::size_t& hecho, std::size_t objetivo) noexcept {
    std::size_t h = hecho;
    Paso r = Paso::Sigue;
    for (;;) {
      // The fast loop: every symbol with one refill, which leaves at least
      // 56 bits (a length, its extra bits, a distance and its extra bits
      // take at most 48). The bit buffer lives in locals, which the
      // output's byte stores cannot alias.
      std::uint64_t buf = this->bits;
      unsigned cuenta = this->n;
      const std::uint8_t* q = this->p;
      const std::uint8_t* const tope = this->fin;
      auto guardar = [&] {
        this->bits = buf & ((std::uint64_t{1} << cuenta) - 1);
        this->n = cuenta;
        this->p = q;
      };
      // Ends the call with `r`, the bit buffer handed back.
      auto salir = [&](Paso resultado) {
        guardar();
        hecho = h;
        return resultado;
      };
      while (h < objetivo && tope - q >= 8) {
        buf |= palabra_le64(q) << cuenta;
        q += (63 - cuenta) >> 3;
        cuenta |= 56;
        std::uint32_t e = entrada_sin_tomar(literales, RAIZ_LITERALES, buf, cuenta);
        const unsigned tipo = tipo_de(e);
        if (tipo == LITERAL) {
          tomar_entrada(e, buf, cuenta);
          salida[h++] = static_cast<std::uint8_t>(valor_de(e));
          continue;
        }
        if (tipo == FIN_BLOQUE) {
          tomar_entrada(e, buf, cuenta);
          fase = Fase::Bloque;
          return salir(Paso::Sigue);
        }
        if (tipo != LONGITUD) return salir(Paso::Defecto);
        const std::size_t longitud = tomar_con_extra(e, buf, cuenta);
        e = entrada_sin_tomar(distancias, RAIZ_DISTANCIAS, buf, cuenta);
        if (tipo_de(e) != LONGITUD) return salir(Paso::Defecto);
        const std::size_t distancia = tomar_con_extra(e, buf, cuenta);
        if (distancia > h) return salir(Paso::Defecto);
        copiar_coincidencia(salida + h, distancia, longitud);
        h += longitud;
      }
      // The bits above the count go: from here bytes come one at a time.
      guardar();
      if (h >= objetivo) break;
      // Near a piece's end: one symbol a byte at a time, then back.
      std::uint32_t e;
      if (r = simbolo(literales, RAIZ_LITERALES, e); r != Paso::Sigue) break;
      const unsigned tipo = tipo_de(e);
      if (tipo == LITERAL) {
        salida[h++] = static_cast<std::uint8_t>(valor_de(e));
        continue;
      }
      if (tipo == FIN_BLOQUE) {
        fase = Fase::Bloque;
        break;
      }
      if (!llenar(5)) {
        r = Paso::SinDatos;
        break;
      }
      const std::size_t longitud = con_extra(e, bits, n);
      if (r = simbolo(distancias, RAIZ_DISTANCIAS, e); r != Paso::Sigue) break;
      if (!llenar(13)) {
        r = Paso::SinDatos;
        break;
      }
      const std::size_t distancia = con_extra(e, bits, n);
      if (distancia > h) {
        r = Paso::Defecto;
        break;
      }
      copiar_coincidencia(salida + h, distancia, longitud);
      h += longitud;
    }
    hecho = h;
    return r;
  }
};

Inflador::Inflador(std::vector<std::span<const std::uint8_t>> piezas) : e_(std::make_unique<Estado>()) {
  e_->piezas = std::move(piezas);
  if (e_->piezas.empty()) e_->piezas.emplace_back();
  e_->p = e_->piezas[0].data();
  e_->fin = e_->p + e_->piezas[0].size();
}

Inflador::~Inflador() = default;

EstadoInflado Inflador::inflar(std::uint8_t* salida, std::size_t& hecho, std::size_t objetivo) {
  Estado& e = *e_;
  using Fase = Estado::Fase;
  const std::size_t inicio = hecho;
  const std::uint64_t origen = e.total - inicio;
  auto parar = [&](Paso r) {
    e.fase = r == Paso::Defecto ? Fase::Roto : Fase::Falta;
    return r == Paso::Defecto ? EstadoInflado::Defecto : EstadoInflado::SinDatos;
  };
  EstadoInflado salida_estado = EstadoInflado::Sigue;
  for (bool seguir = true; seguir;) {
    Paso r = Paso::Sigue;
    switch (e.fase) {
      case Fase::Cabecera: r = e.cabecera(); break;
      case Fase::Bloque: r = e.empezar_bloque(); break;
      case Fase::Guardado: {
        if (e.resta_guardado == 0) {
          e.fase = Fase::Bloque;
          break;
        }
        if (hecho >= objetivo) {
          seguir = false;
          break;
        }
        const std::size_t k = std::min<std::size_t>(e.resta_guardado, objetivo - hecho);
        r = e.copiar_guardado(salida + hecho, k);
        if (r == Paso::Sigue) {
          hecho += k;
          e.resta_guardado -= static_cast<std::uint32_t>(k);
        }
        break;
      }
      case Fase::Codigos:
        if (hecho >= objetivo) {
          seguir = false;
          break;
        }
        r = e.codigos(salida, hecho, objetivo);
        break;
      case Fase::Hecho: salida_estado = EstadoInflado::Fin; seguir = false; break;
      case Fase::Roto: salida_estado = EstadoInflado::Defecto; seguir = false; break;
      case Fase::Falta: salida_estado = EstadoInflado::SinDatos; seguir = false; break;
    }
    if (r != Paso::Sigue) {
      salida_estado = parar(r);
      seguir = false;
    }
  }
  e.total = origen + hecho;
  return salida_estado;
}

EstadoInflado Inflador::terminar() {
  Estado& e = *e_;
  using Fase = Estado::Fase;
  for (;;) {
    Paso r = Paso::Sigue;
    switch (e.fase) {
      case Fase::Cabecera: r = e.cabecera(); break;
      case Fase::Bloque: r = e.empezar_bloque(); break;
      case Fase::Guardado:
        if (e.resta_guardado != 0) r = Paso::Defecto;
        else e.fase = Fase::Bloque;
        break;
      case Fase::Codigos: {
        std::uint32_t s;
        r = e.simbolo(e.literales, RAIZ_LITERALES, s);
        if (r == Paso::Sigue) {
          if (tipo_de(s) == FIN_BLOQUE) e.fase = Fase::Bloque;
          else r = Paso::Defecto;
        }
        break;
      }
      case Fase::Hecho: return EstadoInflado::Fin;
      case Fase::Roto: return EstadoInflado::Defecto;
      case Fase::Falta: return EstadoInflado::SinDatos;
    }
    if (r == Paso::Defecto) {
      e.fase = Fase::Roto;
      return EstadoInflado::Defecto;
    }
    if (r == Paso::SinDatos) {
      e.fase = Fase::Falta;
      return EstadoInflado::SinDatos;
    }
  }
}

std::uint32_t Inflador::adler_leido() const noexcept { return e_->adler; }

std::uint64_t Inflador::total() const noexcept { return e_->total; }

}  // namespace tipomorfo::imagen_interna
