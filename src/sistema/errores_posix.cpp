#include "sistema/errores.hpp"

#include <cstring>

namespace tipomorfo::sistema {

namespace {

// strerror_r comes in two forms: the XSI one returns 0 and fills the
// buffer, the GNU one returns the text (perhaps a static one, perhaps the
// buffer). Overloading on the result takes whichever the C library has.
[[maybe_unused]] const char* texto_de(int resultado, const char* buf) { return resultado == 0 ? buf : nullptr; }
[[maybe_unused]] const char* texto_de(const char* resultado, const char*) { return resultado; }

}  // namespace

std::string texto_de_error(int codigo) {
  char buf[256] = "";
  const char* texto = texto_de(strerror_r(codigo, buf, sizeof buf), buf);
  if (texto == nullptr || *texto == '\0') return "Unknown error " + std::to_string(codigo);
  return texto;
}

}  // namespace tipomorfo::sistema
