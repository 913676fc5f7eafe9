// The system's own wording for an errno value ("No such file or
// directory"), taken in a thread-safe way; "Unknown error N" when the
// system has none.
#pragma once

#include <string>

namespace tipomorfo::sistema {

std::string texto_de_error(int codigo);

}  // namespace tipomorfo::sistema
