// Small numeric helpers shared by the front-ends and the output side:
// the nearest float to a double, and numbers appended as text.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

namespace tipomorfo {

// Nearest float to a double, ties to even; magnitudes from halfway between
// the largest float and 2^128 on become ±inf (a plain cast is undefined
// there). NaN stays NaN.
float a_float(double d) noexcept;

// Appends the text std::to_chars gives for (valor, formato...). The text is
// made in a local buffer large enough for every number the callers write;
// should one ever not fit, a larger buffer is used, so the result is never
// cut or left unchecked.
template <class T, class... Formato>
void anadir_numero(std::string& s, T valor, Formato... formato) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, valor, formato...);
  if (r.ec == std::errc{}) {
    s.append(buf, r.ptr);
    return;
  }
  std::string grande(2 * sizeof buf, '\0');
  for (;;) {
    const auto g = std::to_chars(grande.data(), grande.data() + grande.size(), valor, formato...);
    if (g.ec == std::errc{}) {
      s.append(grande.data(), g.ptr);
      return;
    }
    grande.resize(2 * grande.size());
  }
}

}  // namespace tipomorfo
