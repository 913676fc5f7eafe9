#include "core/imagen/png_propio.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "core/comun/bytes_sin_ceros.hpp"
#include "core/imagen/inflado.hpp"
#include "core/rapido/filtros_png.hpp"
#include "core/rapido/sumas_de_control.hpp"

namespace tipomorfo::imagen_interna {

namespace {

std::uint32_t leer32(const std::uint8_t* p) noexcept {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The data of the first run of IDAT chunks, each chunk's CRC checked; false
// when there is none or a chunk of it (or before it) runs past the data.
bool piezas_idat(Datos datos, std::vector<std::span<const std::uint8_t>>& piezas) {
  std::size_t i = 8;
  bool en_idat = false;
  while (datos.size() - i >= 12) {
    const std::uint32_t largo = leer32(datos.data() + i);
    if (largo > 0x7fffffffu || datos.size() - i - 12 < largo) return false;
    const std::uint8_t* tipo = datos.data() + i + 4;
    if (std::memcmp(tipo, "IDAT", 4) == 0) {
      const std::uint32_t crc = rapido::crc32(0, tipo, std::size_t{largo} + 4);
      if (crc != leer32(tipo + 4 + largo)) return false;
      piezas.emplace_back(tipo + 4, largo);
      en_idat = true;
    } else if (en_idat || std::memcmp(tipo, "IEND", 4) == 0) {
      break;
    }
    i += std::size_t{12} + largo;
  }
  return en_idat;
}

}  // namespace

bool decodificar_png_propio(Datos datos, const PlanPng& plan, std::uint8_t* muestras) {
  std::vector<std::span<const std::uint8_t>> piezas;
  if (!piezas_idat(datos, piezas)) return false;

  const std::size_t ancho = plan.ancho;
  const std::size_t bits_fila = ancho * plan.canales * plan.profundidad;
  const std::size_t bytes_fila = (bits_fila + 7) / 8;
  const std::size_t fila = bytes_fila + 1;  // with its filter type
  const unsigned bpp = std::max(1u, plan.canales * plan.profundidad / 8);
  const std::uint64_t total = std::uint64_t{fila} * plan.alto;
  const std::size_t por_fila_salida = plan.salida == PlanPng::Salida::Bytes ? bytes_fila
                                      : plan.salida == PlanPng::Salida::Reducidas ? ancho * plan.canales
                                                                                  : ancho;

  // The window: the last 32 KiB of output that distances may reach, the
  // row not yet whole, and room for a step of at least 128 KiB (a whole
  // picture that fits needs no more).
  const std::size_t paso = std::max<std::size_t>(fila, std::size_t{128} << 10);
  const std::uint64_t util_maxima = Inflador::VENTANA + fila + paso;
  const std::size_t util = static_cast<std::size_t>(std::min<std::uint64_t>(util_maxima, total));
  // Not zeroed: the inflater reads back only what it has written.
  BytesSinCeros ventana;
  dimensionar_muestras(ventana, util + Inflador::MAXIMO_SIMBOLO + Inflador::HOLGURA);
  std::uint8_t* v = ventana.data();

  // Rows that are not the samples themselves are unfiltered into two
  // alternating rows.
  BytesSinCeros filas;
  std::uint8_t* actual = nullptr;
  std::uint8_t* anterior = nullptr;
  if (plan.salida != PlanPng::Salida::Bytes) {
    dimensionar_muestras(filas, 2 * bytes_fila);
    actual = filas.data();
    anterior = filas.data() + bytes_fila;
  }

  Inflador inflador(std::move(piezas));
  std::size_t hecho = 0;
  std::size_t inicio_fila = 0;
  std::uint32_t y = 0;
  std::uint32_t adler = 1;
  EstadoInflado estado = EstadoInflado::Sigue;
  while (y < plan.alto) {
    const std::uint64_t falta = total - inflador.total();
    const std::size_t objetivo = hecho + static_cast<std::size_t>(std::min<std::uint64_t>(util - hecho, falta));
    estado = inflador.inflar(v, hecho, objetivo);
    if (estado == EstadoInflado::Defecto || estado == EstadoInflado::SinDatos) return false;
    for (; y < plan.alto && hecho - inicio_fila >= fila; ++y, inicio_fila += fila) {
      const std::uint8_t* f = v + inicio_fila;
      adler = rapido::adler32(adler, f, fila);
      if (plan.salida == PlanPng::Salida::Bytes) {
        std::uint8_t* destino = muestras + std::size_t{y} * bytes_fila;
        if (!rapido::desfiltrar_fila(f[0], f + 1, y == 0 ? nullptr : destino - bytes_fila, bytes_fila, bpp,
                                     destino)) {
          return false;
        }
        continue;
      }
      if (!rapido::desfiltrar_fila(f[0], f + 1, y == 0 ? nullptr : anterior, bytes_fila, bpp, actual)) return false;
      std::uint8_t* destino = muestras + std::size_t{y} * por_fila_salida;
      if (plan.salida == PlanPng::Salida::Reducidas) {
        reducir_a_ocho_bits_be(actual, por_fila_salida, destino);
      } else {
        desempaquetar_fila(actual, ancho, plan.profundidad, destino);
      }
      std::swap(actual, anterior);
    }
    if (y == plan.alto) break;
    if (estado == EstadoInflado::Fin) return false;  // the stream ended first
    // Down to the window and the row not yet whole.
    const std::size_t desde = std::min(inicio_fila, hecho - std::min(hecho, Inflador::VENTANA));
    std::memmove(v, v + desde, hecho - desde);
    hecho -= desde;
    inicio_fila -= desde;
  }
  // Exactly the picture's bytes, then the stream's end and its checksum.
  if (hecho != inicio_fila || inflador.total() != total) return false;
  if (estado != EstadoInflado::Fin) estado = inflador.terminar();
  return estado == EstadoInflado::Fin && inflador.adler_leido() == adler;
}

}  // namespace tipomorfo::imagen_interna
