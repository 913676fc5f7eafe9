// Reading a decoded picture pixel by pixel as 8-bit RGBA, whatever its
// layout. The conversion is done on the fly so that no RGBA copy of the
// picture is ever held: a 12-megapixel photo would need 48 MB more.
// Internal to the figure component.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/imagen/imagen.hpp"

namespace tipomorfo::pixeles {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// 16-bit sample to the nearest 8-bit value: v / 257 rounded. v / 257 is
// never exactly halfway between two integers, so no tie rule is needed.
inline std::uint8_t de16(const std::uint8_t* p) noexcept {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<std::uint8_t>((std::uint32_t{v} + 128) / 257);
}

// Float sample clamped to [0, 1], scaled to 0-255 and rounded, all in
// single precision. NaN counts as 0, like every saturating conversion here.
inline std::uint8_t deF32(const std::uint8_t* p) noexcept {
  float v;
  std::memcpy(&v, p, sizeof v);
  if (!(v > 0.0f)) return 0;
  if (v > 1.0f) v = 1.0f;
  return static_cast<std::uint8_t>(std::round(v * 255.0f));
}

// One reader per layout: `paso` bytes per pixel, `leer` at the pixel's
// first byte, `alfa` true when the layout carries transparency.
struct Gris8 {
  static constexpr std::size_t paso = 1;
  static constexpr bool alfa = false;
  static Rgba leer(const std::uint8_t* p) noexcept { return {p[0], p[0], p[0], 255}; }
};
struct GrisAlfa8 {
  static constexpr std::size_t paso = 2;
  static constexpr bool alfa = true;
  static Rgba leer(const std::uint8_t* p) noexcept { return {p[0], p[0], p[0], p[1]}; }
};
struct Rgb8 {
  static constexpr std::size_t paso = 3;
  static constexpr bool alfa = false;
  static Rgba leer(const std::uint8_t* p) noexcept { return {p[0], p[1], p[2], 255}; }
};
struct Rgba8 {
  static constexpr std::size_t paso = 4;
  static constexpr bool alfa = true;
  static Rgba leer(const std::uint8_t* p) noexcept { return {p[0], p[1], p[2], p[3]}; }
};
struct Gris16 {
  static constexpr std::size_t paso = 2;
  static constexpr bool alfa = false;
  static Rgba leer(const std::uint8_t* p) noexcept {
    const std::uint8_t g = de16(p);
    return {g, g, g, 255};
  }
};
struct GrisAlfa16 {
  static constexpr std::size_t paso = 4;
  static constexpr bool alfa = true;
  static Rgba leer(const std::uint8_t* p) noexcept {
    const std::uint8_t g = de16(p);
    return {g, g, g, de16(p + 2)};
  }
};
struct Rgb16 {
  static constexpr std::size_t paso = 6;
  static constexpr bool alfa = false;
  static Rgba leer(const std::uint8_t* p) noexcept { return {de16(p), de16(p + 2), de16(p + 4), 255}; }
};
struct Rgba16 {
  static constexpr std::size_t paso = 8;
  static constexpr bool alfa = true;
  static Rgba leer(const std::uint8_t* p) noexcept {
    return {de16(p), de16(p + 2), de16(p + 4), de16(p + 6)};
  }
};
struct RgbF32 {
  static constexpr std::size_t paso = 12;
  static constexpr bool alfa = false;
  static Rgba leer(const std::uint8_t* p) noexcept { return {deF32(p), deF32(p + 4), deF32(p + 8), 255}; }
};
struct RgbaF32 {
  static constexpr std::size_t paso = 16;
  static constexpr bool alfa = true;
  static Rgba leer(const std::uint8_t* p) noexcept {
    return {deF32(p), deF32(p + 4), deF32(p + 8), deF32(p + 12)};
  }
};

// 8-bit RGBA kept blue first (ImagenDecodificada::bgr). Not a layout of
// its own: the reader for the mask of such a picture.
struct Bgra8 {
  static constexpr std::size_t paso = 4;
  static constexpr bool alfa = true;
  static Rgba leer(const std::uint8_t* p) noexcept { return {p[2], p[1], p[0], p[3]}; }
};

// Readers whose three channels are one sample: a sum of red values, taken
// in some order, is also the sum of the green and of the blue ones.
template <class L>
inline constexpr bool un_canal = std::is_same_v<L, Gris8> || std::is_same_v<L, GrisAlfa8> ||
                                 std::is_same_v<L, Gris16> || std::is_same_v<L, GrisAlfa16>;

// Palette indices, one byte a pixel, read through the picture's 256-entry
// palette (ImagenDecodificada::paleta). Not one of the layouts: a reader
// with state, for the mask of a picture kept as indices.
struct Indice8 {
  static constexpr std::size_t paso = 1;
  static constexpr bool alfa = true;
  const std::array<std::uint8_t, 4>* paleta;
  Rgba leer(const std::uint8_t* p) const noexcept {
    const auto& c = paleta[*p];
    return {c[0], c[1], c[2], c[3]};
  }
};

// Calls f(Lector{}) with the reader of layout d, so that the per-pixel loop
// is compiled once per layout without a branch inside it.
template <class F>
decltype(auto) con_lector(Disposicion d, F&& f) {
  switch (d) {
    case Disposicion::Gris8: return f(Gris8{});
    case Disposicion::GrisAlfa8: return f(GrisAlfa8{});
    case Disposicion::Rgb8: return f(Rgb8{});
    case Disposicion::Rgba8: return f(Rgba8{});
    case Disposicion::Gris16: return f(Gris16{});
    case Disposicion::GrisAlfa16: return f(GrisAlfa16{});
    case Disposicion::Rgb16: return f(Rgb16{});
    case Disposicion::Rgba16: return f(Rgba16{});
    case Disposicion::RgbF32: return f(RgbF32{});
    case Disposicion::RgbaF32: break;
  }
  return f(RgbaF32{});
}

}  // namespace tipomorfo::pixeles
