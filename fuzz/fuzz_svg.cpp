// Arbitrary frames -> escribir_svg; every document must be well-formed XML.
// Frames are separated by NUL bytes; the first bytes choose the options.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "animacion/salida/svg.hpp"
#include "xml_bien_formado.hpp"

using namespace tipomorfo;

// The first three bytes set the options and the rest is frame text, so shorter inputs are dropped.
// Options share bytes, yet each stays in a range that escribir_svg has to accept: intervalo, for
// example, runs from 0.01 to 2.56.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  if (largo < 3) return 0;
  OpcionesSvg o;
  o.intervalo = 0.01f + static_cast<float>(datos[0]) / 100.0f;
  // One to four colours; i * 70 reaches 210 at most, so it fits a byte.
  for (unsigned i = 0; i < 1 + datos[1] % 4; ++i) {
    o.colores.push_back(Rgb{static_cast<std::uint8_t>(i * 70), datos[1], datos[2]});
  }
  if (datos[2] & 1) o.fondo = Rgb{datos[2], datos[1], datos[0]};
  o.tamano = 4.0f + static_cast<float>(datos[2] % 32);
  o.aspecto = 0.5f + static_cast<float>(datos[0] % 8) / 2.0f;

  std::vector<std::string> fotogramas;
  std::string_view resto(reinterpret_cast<const char*>(datos + 3), largo - 3);
  // The frame is stored before the exit test, so the list is never empty: no text gives one empty
  // frame, and "a" plus a NUL gives "a" and "".
  while (true) {
    const std::size_t fin = resto.find('\0');
    fotogramas.emplace_back(resto.substr(0, fin));
    if (fin == std::string_view::npos) break;
    resto.remove_prefix(fin + 1);
  }
  auto documento = escribir_svg(fotogramas, o);
  if (!documento) __builtin_trap();  // every option above is valid
  const std::string problema = fuzz::problema_xml(*documento);
  if (!problema.empty()) {
    std::fprintf(stderr, "documento mal formado: %s\n", problema.c_str());
    __builtin_trap();
  }
  return 0;
}
