// Reading decimal numbers the same way whatever locale the process runs in
// (a Python program may set one with a decimal comma): the "C" rules.
//
// The text must already have the syntax of a real number (sign, digits,
// one point, exponent; or inf, infinity, nan): absent when it is not read
// completely. Overflow gives ±infinity, underflow the correctly rounded
// subnormal or zero.
#pragma once

#include <optional>
#include <string>

namespace tipomorfo::sistema {

std::optional<float> leer_float(const std::string& texto);
std::optional<double> leer_double(const std::string& texto);

}  // namespace tipomorfo::sistema
