/*
 * Runs one list of number texts through the portable and the system readers, as float and as
 * double, and expects the same outcome from each pair.
 */
#include "sistema/numeros.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace tipomorfo::sistema {
namespace {

// Gives a text that compares more strictly than ==: 0 and -0 differ in their bytes, while NaN,
// which never equals itself, is reduced to its sign, so its payload does not count. An absent
// value matches only another absent one. On a little-endian machine 1.0f gives "0.0.128.63.".
template <class T>
std::string bits(std::optional<T> v) {
  if (!v) return "ausente";
  if (std::isnan(*v)) return std::signbit(*v) ? "-nan" : "nan";
  unsigned char b[sizeof(T)];
  std::memcpy(b, &*v, sizeof(T));
  std::string s;
  for (unsigned char c : b) s += std::to_string(c) + ".";
  return s;
}

TEST(Numeros, LaLecturaPortableIgualQueLaDelSistema) {
  // Texts of the number syntax only (the callers check it first): signs,
  // points, exponents, the limits of both types and beyond them.
  const char* textos[] = {
      "0", "-0", "+0", "1", "2.5", ".5", "5.", "-1e3", "1E+3", "1e-3", "0.1", "3.4028235e38", "3.4028236e38",
      "3.5e38", "1e39", "-1e39", "1.17549435e-38", "1e-45", "1.4e-45", "7e-46", "7.1e-46", "1e-46", "-1e-50",
      "1.7976931348623157e308", "1.8e308", "1e309", "-1e400", "4.9e-324", "2.5e-324", "2.4e-324", "1e-400",
      "0.0000000000000000000000000000000000000000000001", "123456789012345678901234567890", "00000.000001e6",
      "1e0000000000000000000000000000000000000000", "1e-99999999999999999999", "1e99999999999999999999",
      "inf", "-INF", "Infinity", "nan", "-NaN", "0e999999"};
  for (const char* t : textos) {
    EXPECT_EQ(bits(leer_float_portable(t)), bits(leer_float(t))) << t;
    EXPECT_EQ(bits(leer_double_portable(t)), bits(leer_double(t))) << t;
  }
}

}  // namespace
}  // namespace tipomorfo::sistema
