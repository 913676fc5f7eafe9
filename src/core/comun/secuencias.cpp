#include "core/comun/secuencias.hpp"

namespace tipomorfo::secuencias {

namespace {

constexpr std::size_t MAS_LARGA = 32;  // "\x1b[38;2;255;255;255m" is 19

// The end of the sequence that starts with ESC at `i`: CSI parameters and
// intermediates up to its final byte, or ESC and one more byte.
std::size_t fin_de_secuencia(std::string_view t, std::size_t i) noexcept {
  if (i + 1 >= t.size()) return t.size();
  if (t[i + 1] != '[') return i + 2;
  for (std::size_t j = i + 2; j < t.size() && j < i + MAS_LARGA; ++j) {
    const auto c = static_cast<unsigned char>(t[j]);
    if (c >= 0x40 && c <= 0x7e) return j + 1;
    if (c < 0x20 || c > 0x3f) return j;  // malformed: ends before this byte
  }
  return i;  // not one of ours: leave it
}

}  // namespace

std::string_view resto_de_secuencia(std::string_view texto, std::size_t escritos) noexcept {
  if (escritos == 0 || escritos >= texto.size()) return {};
  const std::size_t desde = escritos > MAS_LARGA ? escritos - MAS_LARGA : 0;
  const std::size_t esc = texto.rfind('\x1b', escritos - 1);
  if (esc != std::string_view::npos && esc >= desde) {
    const std::size_t fin = fin_de_secuencia(texto, esc);
    if (fin > escritos) return texto.substr(escritos, fin - escritos);
  }
  // The continuation bytes of a UTF-8 character cut after its first byte.
  std::size_t fin = escritos;
  while (fin < texto.size() && fin < escritos + 3 && (static_cast<unsigned char>(texto[fin]) & 0xc0) == 0x80) ++fin;
  return texto.substr(escritos, fin - escritos);
}

}  // namespace tipomorfo::secuencias
