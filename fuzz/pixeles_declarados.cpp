/*
 * Matches the leading bytes against known signatures and hands the data to one reader per format,
 * which takes width and height from fixed offsets or, for JPEG, from the first frame header, and
 * multiplies them in 64 bits. A Lector carries the bytes and their length through the readers. Its
 * number functions check no bounds, so a reader must call hay first.
 */
#include "pixeles_declarados.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tipomorfo::fuzz {
namespace {

using Px = std::optional<std::uint64_t>;

struct Lector {
  const std::uint8_t* d;
  std::size_t n;
  bool empieza(std::size_t en, std::string_view s) const {
    return en + s.size() <= n && std::memcmp(d + en, s.data(), s.size()) == 0;
  }
  bool hay(std::size_t en, std::size_t cuantos) const { return en + cuantos <= n; }
  // Folds from the last byte down: 2C 01 gives 0x012C, that is 300.
  std::uint64_t le(std::size_t en, unsigned bytes) const {
    std::uint64_t v = 0;
    for (unsigned i = bytes; i-- > 0;) v = (v << 8) | d[en + i];
    return v;
  }
  std::uint64_t be(std::size_t en, unsigned bytes) const {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) v = (v << 8) | d[en + i];
    return v;
  }
};

Px png(const Lector& l) {
  if (!l.hay(16, 8)) return std::nullopt;
  return l.be(16, 4) * l.be(20, 4);
}

Px gif(const Lector& l) {
  if (!l.hay(6, 4)) return std::nullopt;
  return l.le(6, 2) * l.le(8, 2);
}

Px bmp(const Lector& l) {
  if (!l.hay(14, 4)) return std::nullopt;
  if (l.le(14, 4) == 12) {
    if (!l.hay(18, 4)) return std::nullopt;
    return l.le(18, 2) * l.le(20, 2);
  }
  if (!l.hay(18, 8)) return std::nullopt;
  const auto ancho = static_cast<std::int32_t>(l.le(18, 4));
  const auto alto = static_cast<std::int32_t>(l.le(22, 4));
  // A negative height is legal in a BMP and means rows stored top to bottom. llabs works in 64
  // bits, so even -2147483648 has an absolute value.
  return static_cast<std::uint64_t>(std::llabs(ancho)) * static_cast<std::uint64_t>(std::llabs(alto));
}

Px webp(const Lector& l) {
  if (l.empieza(12, "VP8X") && l.hay(24, 6)) return (l.le(24, 3) + 1) * (l.le(27, 3) + 1);
  if (l.empieza(12, "VP8L") && l.hay(21, 4)) {
    // Two 14-bit fields packed from the lowest bit, width then height, each stored minus one.
    const std::uint64_t bits = l.le(21, 4);
    return ((bits & 0x3fff) + 1) * (((bits >> 14) & 0x3fff) + 1);
  }
  if (l.empieza(12, "VP8 ") && l.hay(26, 4)) return (l.le(26, 2) & 0x3fff) * (l.le(28, 2) & 0x3fff);
  return std::nullopt;
}

// Walks the marker segments up to the first frame header (SOFn).
Px jpeg(const Lector& l) {
  std::size_t en = 2;
  while (l.hay(en, 4)) {
    if (l.d[en] != 0xff) return std::nullopt;
    const std::uint8_t marca = l.d[en + 1];
    if (marca == 0xff) {
      ++en;
      continue;
    }
    // C4, C8 and CC lie inside the range but do not start a frame header.
    const bool sof = marca >= 0xc0 && marca <= 0xcf && marca != 0xc4 && marca != 0xc8 && marca != 0xcc;
    if (sof) {
      if (!l.hay(en + 5, 4)) return std::nullopt;
      return l.be(en + 5, 2) * l.be(en + 7, 2);
    }
    if (marca == 0xd8 || (marca >= 0xd0 && marca <= 0xd7) || marca == 0x01) {
      en += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker's. Even a length of 0 moves en
    // forward by two, so the walk ends.
    en += 2 + l.be(en + 2, 2);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> pixeles_declarados(const std::uint8_t* datos, std::size_t largo) {
  const Lector l{datos, largo};
  if (l.empieza(0, "\x89PNG\r\n\x1a\n")) return png(l);
  if (l.empieza(0, "\xff\xd8\xff")) return jpeg(l);
  if (l.empieza(0, "GIF8")) return gif(l);
  if (l.empieza(0, "RIFF") && l.empieza(8, "WEBP")) return webp(l);
  if (l.empieza(0, "BM")) return bmp(l);
  return std::nullopt;
}

}  // namespace tipomorfo::fuzz
