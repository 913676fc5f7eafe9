#include "sistema/numeros.hpp"

#include <charconv>
#include <limits>

namespace tipomorfo::sistema {

namespace {

// Whether the decimal text's magnitude lies above 1 (so that a value out of
// range overflowed) or below (it underflowed): the position of its first
// non-zero digit against the point, moved by the exponent.
bool es_grande(std::string_view t) {
  std::size_t i = 0;
  long long posicion = 0;  // of the first non-zero digit, 0 = units
  bool visto = false, punto = false;
  long long antes = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.') {
      punto = true;
    } else if (c >= '0' && c <= '9') {
      if (!visto && c != '0') {
        visto = true;
        posicion = punto ? -(antes + 1) : 0;
      }
      if (punto && !visto) ++antes;
      if (!punto && visto) ++posicion;
    } else {
      break;
    }
  }
  long long exponente = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
    for (; i < t.size() && exponente < 100000000; ++i) exponente = exponente * 10 + (t[i] - '0');
    if (negativo) exponente = -exponente;
  }
  return posicion + exponente > 0;
}

// The C library of this system has no strtof_l; std::from_chars reads by
// the "C" rules whatever the locale and rounds correctly, but leaves values
// out of range to its caller.
template <class T>
std::optional<T> leer(const std::string& texto) {
  std::string_view t = texto;
  bool negativo = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negativo = t.front() == '-';
    t.remove_prefix(1);
  }
  T valor{};
  const auto [fin, error] = std::from_chars(t.data(), t.data() + t.size(), valor);
  if (fin != t.data() + t.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    valor = es_grande(t) ? std::numeric_limits<T>::infinity() : T{0};
  } else if (error != std::errc{}) {
    return std::nullopt;
  }
  return negativo ? -valor : valor;
}

}  // namespace

std::optional<float> leer_float(const std::string& texto) { return leer<float>(texto); }
std::optional<double> leer_double(const std::string& texto) { return leer<double>(texto); }

}  // namespace tipomorfo::sistema
