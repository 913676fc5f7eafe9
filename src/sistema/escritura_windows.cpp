#include "sistema/escritura.hpp"

#include <cerrno>
#include <climits>

#include <io.h>

namespace tipomorfo::sistema {

// The C runtime writes one buffer at a time; no signal interrupts it, so
// `parar` is never asked.
int escribir_piezas(int fd, std::span<const std::string_view> piezas, const std::function<bool()>&,
                    std::size_t* escritos) noexcept {
  std::size_t total = 0;
  int error = 0;
  if (piezas.size() > MAX_PIEZAS) error = EINVAL;
  for (std::size_t i = 0; error == 0 && i < piezas.size(); ++i) {
    std::string_view p = piezas[i];
    while (!p.empty()) {
      const unsigned int pedido = p.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX
                                                                              : static_cast<unsigned int>(p.size());
      const int r = ::_write(fd, p.data(), pedido);
      if (r < 0) {
        error = errno;
        break;
      }
      if (r == 0) {
        error = EIO;
        break;
      }
      p.remove_prefix(static_cast<std::size_t>(r));
      total += static_cast<std::size_t>(r);
    }
  }
  if (escritos != nullptr) *escritos = total;
  return error;
}

// A console or a file always takes the bytes; a full pipe would wait, which
// is why this is only used on the way out.
std::size_t intentar_escribir(int fd, std::string_view bytes) noexcept {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return 0;
  const int r = ::_write(fd, bytes.data(), static_cast<unsigned int>(bytes.size()));
  return r > 0 ? static_cast<std::size_t>(r) : 0;
}

}  // namespace tipomorfo::sistema
