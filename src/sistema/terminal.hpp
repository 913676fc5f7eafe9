// The process's standard streams, and whether a descriptor is an
// interactive terminal.
#pragma once

namespace tipomorfo::sistema {

// The same numbers on every platform we build for.
inline constexpr int ENTRADA_ESTANDAR = 0;
inline constexpr int SALIDA_ESTANDAR = 1;
inline constexpr int ERROR_ESTANDAR = 2;

bool es_terminal(int fd) noexcept;

}  // namespace tipomorfo::sistema
