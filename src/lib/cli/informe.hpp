// The analysis report of the command `analizar`: size, capacity, runs, the
// template with each row's letter count beside it, the reference widths
// and, with a text, how it fits. Pure text building; it cannot fail.
#pragma once

#include <string>

#include "core/analisis/analisis.hpp"

namespace tipomorfo::cli {

// The report as UTF-8 lines joined by "\n", with no whitespace at its end
// (the caller prints it followed by one "\n"). Templates of any width are
// laid out the same way: the column of "│" is as wide as the widest line.
std::string informe_analisis(const Analisis& analisis);

}  // namespace tipomorfo::cli
