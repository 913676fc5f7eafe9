// Helpers shared by the picture input tests: a scratch directory, a tiny
// PNG, little-endian writers and shortcuts for decoding and reading errors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/imagen/imagen.hpp"
#include "sistema/archivo.hpp"

namespace tipomorfo::prueba {

using Bytes = std::vector<std::uint8_t>;

// 2×1 RGBA8: opaque red, then blue at alpha 128.
inline const Bytes PNG_DIMINUTO = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00,
    0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x9f, 0x81, 0xe1,
    0x7f, 0x03, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x0b, 0xcb, 0x2e, 0xb1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
    0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
inline const Bytes MUESTRAS_PNG_DIMINUTO = {255, 0, 0, 255, 0, 0, 255, 128};

// A decoded picture's samples as plain bytes, to compare with expected ones.
inline Bytes muestras_de(const ImagenDecodificada& imagen) {
  return Bytes(imagen.muestras.begin(), imagen.muestras.end());
}

inline void u16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void u32(Bytes& b, std::uint32_t v) {
  u16(b, v & 0xFFFF);
  u16(b, v >> 16);
}
inline void u32be(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
inline Bytes texto(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Resultado<ImagenDecodificada> de_bytes(Bytes datos) {
  return cargar_imagen(Imagen{Imagen::Bytes{std::move(datos)}});
}
inline Resultado<ImagenDecodificada> de_ruta(const std::filesystem::path& ruta) {
  return cargar_imagen(Imagen{Imagen::Ruta{ruta}});
}

// The decoder error's text, or "ok" when the picture decoded.
template <class R>
std::string texto_de(const R& r) {
  return r.ok() ? std::string("ok") : r.error().imagen().texto;
}

// The decoder error's text, or the picture (size, layout, samples,
// palette): what two ways of decoding the same file must give alike.
inline std::string resumen(const Resultado<ImagenDecodificada>& r) {
  if (!r.ok()) return texto_de(r);
  std::string t = std::to_string(r->ancho) + "x" + std::to_string(r->alto) + " " +
                  std::to_string(static_cast<int>(r->disposicion)) + " " +
                  std::string(r->muestras.begin(), r->muestras.end());
  for (const auto& c : r->paleta) t.append(c.begin(), c.end());
  return t;
}

class DirectorioTemporal : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nombre = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : nombre) c = c == '/' ? '_' : c;
    dir_ = std::filesystem::temp_directory_path() / ("tm-imagen-" + std::to_string(std::random_device{}()) + "-" + nombre);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // `nombre` as the command line and the module pass names: bytes, UTF-8
  // on Windows.
  std::filesystem::path escribir(const std::string& nombre, const Bytes& datos) {
    const std::filesystem::path ruta = dir_ / sistema::ruta_nativa(nombre);
    std::ofstream f(ruta, std::ios::binary);
    f.write(reinterpret_cast<const char*>(datos.data()), static_cast<std::streamsize>(datos.size()));
    return ruta;
  }

  std::filesystem::path dir_;
};

}  // namespace tipomorfo::prueba
