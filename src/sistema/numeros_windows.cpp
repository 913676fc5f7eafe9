#include "sistema/numeros.hpp"

namespace tipomorfo::sistema {

// The C runtime has no strtof_l (and msvcrt's strtod does not always round
// correctly): the portable reading serves.
std::optional<float> leer_float(const std::string& texto) { return leer_float_portable(texto); }
std::optional<double> leer_double(const std::string& texto) { return leer_double_portable(texto); }

}  // namespace tipomorfo::sistema
