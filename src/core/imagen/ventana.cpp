#include "core/imagen/ventana.hpp"

#include <algorithm>
#include <cstring>

namespace tipomorfo::imagen_interna {

Resultado<Datos> Ventana::pedir(std::size_t n) {
  std::size_t hay = fin_ - ini_;
  if (hay < n && !agotada_) {
    // What is left moves to the front; the buffer grows to the request,
    // its new bytes unwritten until the read below fills them.
    if (ini_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + ini_, hay);
      ini_ = 0, fin_ = hay;
    }
    if (buffer_.size() < n) buffer_.resize(n);
    datos_ = buffer_.data();
    Resultado<std::size_t> leidos = (*leer_)(buffer_.data() + fin_, n - hay);
    TM_PROBAR(leidos);
    if (*leidos < n - hay) agotada_ = true;
    fin_ += *leidos;
    hay = fin_ - ini_;
  }
  return Datos(datos_ + ini_, std::min(n, hay));
}

Resultado<std::uint64_t> Ventana::saltar(std::uint64_t n) {
  constexpr std::size_t TRAMO = std::size_t{64} << 10;
  std::uint64_t saltados = 0;
  while (saltados < n) {
    // What is here, else a stretch read to be dropped.
    const std::uint64_t hasta = std::max<std::uint64_t>(disponibles(), TRAMO);
    Resultado<Datos> v = pedir(static_cast<std::size_t>(std::min(n - saltados, hasta)));
    TM_PROBAR(v);
    if (v->empty()) break;
    avanzar(v->size());
    saltados += v->size();
  }
  return saltados;
}

}  // namespace tipomorfo::imagen_interna
