#include "sistema/numeros.hpp"

#include <cstdlib>

#include <locale.h>

namespace tipomorfo::sistema {

namespace {

// The "C" locale for strtod_l, made per call: no state between calls.
class LocaleC {
 public:
  LocaleC() : loc_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {}
  ~LocaleC() {
    if (loc_ != static_cast<locale_t>(0)) freelocale(loc_);
  }
  LocaleC(const LocaleC&) = delete;
  LocaleC& operator=(const LocaleC&) = delete;
  bool ok() const noexcept { return loc_ != static_cast<locale_t>(0); }
  locale_t get() const noexcept { return loc_; }

 private:
  locale_t loc_;
};

template <class T>
std::optional<T> leer(const std::string& texto) {
  LocaleC c;
  if (!c.ok()) return std::nullopt;
  char* fin = nullptr;
  // Out-of-range magnitudes come back as infinity (overflow) or as the
  // correctly rounded subnormal or zero (underflow); ERANGE adds nothing.
  T valor;
  if constexpr (sizeof(T) == sizeof(float)) {
    valor = strtof_l(texto.c_str(), &fin, c.get());
  } else {
    valor = strtod_l(texto.c_str(), &fin, c.get());
  }
  if (fin != texto.c_str() + texto.size()) return std::nullopt;
  return valor;
}

}  // namespace

std::optional<float> leer_float(const std::string& texto) { return leer<float>(texto); }
std::optional<double> leer_double(const std::string& texto) { return leer<double>(texto); }

}  // namespace tipomorfo::sistema
