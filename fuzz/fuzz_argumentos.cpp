// Arbitrary argument lists -> the command-line reader. Arguments are
// separated by NUL bytes. Reading must always end in one of its three
// outcomes, and a failure always carries a message.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/cli/argumentos.hpp"

using namespace tipomorfo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  std::vector<std::string> argumentos;
  std::string_view resto(reinterpret_cast<const char*>(datos), largo);
  while (!resto.empty()) {
    const std::size_t fin = resto.find('\0');
    argumentos.emplace_back(resto.substr(0, fin));
    if (fin == std::string_view::npos) break;
    resto.remove_prefix(fin + 1);
  }
  const auto leidos = cli::leer_argumentos(argumentos);
  if (const auto* fallo = std::get_if<cli::Fallo>(&leidos); fallo && fallo->mensaje.empty()) {
    __builtin_trap();
  }
  return 0;
}
