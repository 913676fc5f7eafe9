#include "sistema/errores.hpp"

#include <cstring>

namespace tipomorfo::sistema {

std::string texto_de_error(int codigo) {
  char buf[256] = "";
  // The C runtime words every errno it has no text for as a bare
  // "Unknown error", without the number.
  if (strerror_s(buf, sizeof buf, codigo) != 0 || buf[0] == '\0' || std::strcmp(buf, "Unknown error") == 0) {
    return "Unknown error " + std::to_string(codigo);
  }
  return buf;
}

}  // namespace tipomorfo::sistema
