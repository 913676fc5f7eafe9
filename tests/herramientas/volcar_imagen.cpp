// Test helper: decodes one picture with cargar_imagen and writes what came
// out, so that Python tests can compare it with a reference decoder.
//
//   volcar_imagen RUTA      decode the file at RUTA (Imagen::Ruta)
//   volcar_imagen -         decode standard input as bytes (Imagen::Bytes)
//
// On success standard output holds one text line "ANCHO ALTO DISPOSICION"
// followed by the raw samples (16-bit ones native-endian). On failure the
// exit code is 1 and standard error holds "io" or "formato", a tab and the
// decoder's error text.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <vector>

#include "core/imagen/imagen.hpp"

namespace {

const char* nombre(tipomorfo::Disposicion d) {
  using tipomorfo::Disposicion;
  switch (d) {
    case Disposicion::Gris8: return "Gris8";
    case Disposicion::GrisAlfa8: return "GrisAlfa8";
    case Disposicion::Rgb8: return "Rgb8";
    case Disposicion::Rgba8: return "Rgba8";
    case Disposicion::Gris16: return "Gris16";
    case Disposicion::GrisAlfa16: return "GrisAlfa16";
    case Disposicion::Rgb16: return "Rgb16";
    case Disposicion::Rgba16: return "Rgba16";
    case Disposicion::RgbF32: return "RgbF32";
    case Disposicion::RgbaF32: return "RgbaF32";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("uso: volcar_imagen RUTA|-\n", stderr);
    return 2;
  }
  tipomorfo::Imagen imagen;
  if (std::string(argv[1]) == "-") {
    std::vector<std::uint8_t> datos((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    imagen.fuente = tipomorfo::Imagen::Bytes{std::move(datos)};
  } else {
    imagen.fuente = tipomorfo::Imagen::Ruta{argv[1]};
  }
  const auto r = tipomorfo::cargar_imagen(imagen);
  if (!r.ok()) {
    const auto& e = r.error().imagen();
    std::fprintf(stderr, "%s\t%s\n", e.es_entrada_salida ? "io" : "formato", e.texto.c_str());
    return 1;
  }
  std::printf("%u %u %s\n", r->ancho, r->alto, nombre(r->disposicion));
  std::fwrite(r->muestras.data(), 1, r->muestras.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
