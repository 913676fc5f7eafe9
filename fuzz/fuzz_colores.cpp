// Arbitrary lines -> letras_coloreadas and pintar_degradado; also the colour
// text parsers. The first byte picks how many gradient colours to use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animacion/salida/colores.hpp"
#include "animacion/salida/reproductor.hpp"

using namespace tipomorfo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  if (largo < 1) return 0;
  const std::string_view texto(reinterpret_cast<const char*>(datos + 1), largo - 1);
  std::vector<Rgb> colores;
  for (unsigned i = 0; i < datos[0] % 5; ++i) {
    colores.push_back(Rgb{static_cast<std::uint8_t>(i * 60), static_cast<std::uint8_t>(255 - i * 50),
                          static_cast<std::uint8_t>(datos[0])});
  }
  std::size_t letras = 0;
  std::string_view resto = texto;
  while (true) {
    const std::size_t fin = resto.find('\n');
    letras += letras_coloreadas(resto.substr(0, fin)).size();
    if (fin == std::string_view::npos) break;
    resto.remove_prefix(fin + 1);
  }
  // Every letter takes at least one byte of the line.
  if (letras > texto.size()) __builtin_trap();
  const std::string pintado = pintar_degradado(texto, colores);
  if (colores.empty() && pintado != texto) __builtin_trap();
  (void)leer_color(texto);
  (void)leer_colores_con_comas(texto);
  return 0;
}
