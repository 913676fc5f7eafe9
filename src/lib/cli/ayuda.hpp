// The help text of -h/--help: 37 lines, no line break after the last one.
#pragma once

#include <string_view>

namespace tipomorfo::cli {

extern const std::string_view TEXTO_AYUDA;

}  // namespace tipomorfo::cli
