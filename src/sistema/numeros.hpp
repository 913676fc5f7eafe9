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

// The same readings through std::from_chars, which follows the "C" rules
// whatever the locale and rounds correctly, with the values out of range
// settled here: for a C library without strtof_l (Windows). A test holds
// them equal to the system's readings.
std::optional<float> leer_float_portable(const std::string& texto);
std::optional<double> leer_double_portable(const std::string& texto);

}  // namespace tipomorfo::sistema
