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

Resultado<std::size_t> Ventana::de_la_fuente(std::span<const Tramo> tramos) {
  std::size_t pedidos = 0, dados = 0;
  for (const Tramo& t : tramos) pedidos += t.n;
  if (tramos_ != nullptr) {
    Resultado<std::size_t> leidos = (*tramos_)(tramos);
    TM_PROBAR(leidos);
    dados = *leidos;
  } else {
    for (const Tramo& t : tramos) {
      Resultado<std::size_t> leidos = (*leer_)(t.destino, t.n);
      TM_PROBAR(leidos);
      dados += *leidos;
      if (*leidos < t.n) break;
    }
  }
  if (dados < pedidos) agotada_ = true;
  return dados;
}

Resultado<std::size_t> Ventana::copiar(std::span<const Tramo> tramos) {
  // What is here first, stretch by stretch.
  std::size_t total = 0, i = 0, dentro = 0;  // dentro: bytes of tramos[i] written
  while (i < tramos.size() && ini_ < fin_) {
    const std::size_t k = std::min(tramos[i].n - dentro, fin_ - ini_);
    std::memcpy(tramos[i].destino + dentro, datos_ + ini_, k);
    ini_ += k, dentro += k, total += k;
    if (dentro == tramos[i].n) ++i, dentro = 0;
  }
  if (i == tramos.size() || agotada_) return total;
  // The stretch the buffer ended inside has its end read on its own, the
  // stretches after it in one request.
  if (dentro > 0) {
    const Tramo cola{tramos[i].destino + dentro, tramos[i].n - dentro};
    Resultado<std::size_t> leidos = de_la_fuente({&cola, 1});
    TM_PROBAR(leidos);
    total += *leidos;
    if (agotada_) return total;
    ++i;
  }
  if (i == tramos.size()) return total;
  Resultado<std::size_t> leidos = de_la_fuente(tramos.subspan(i));
  TM_PROBAR(leidos);
  return total + *leidos;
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
