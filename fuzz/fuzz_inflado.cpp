// A zlib stream decoded by our inflater and by zlib itself. The first two
// bytes choose how the stream is split into pieces and how many output
// bytes each call may take (through a sliding window, as the PNG decoder
// does); both decoders must agree on whether the stream is whole and sound
// (its Adler-32 included), and give the same bytes when it is.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/imagen/inflado.hpp"

using namespace tipomorfo::imagen_interna;

namespace {
// Output beyond this is not compared (a tiny stream may expand a
// thousandfold).
constexpr std::size_t TOPE = std::size_t{1} << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  if (largo < 2) return 0;
  const std::size_t pieza = 1 + datos[0] % 64;
  const std::size_t paso = 1 + std::size_t{datos[1]} * 131;
  const std::uint8_t* z = datos + 2;
  const std::size_t n = largo - 2;

  std::vector<std::uint8_t> suya(TOPE);
  z_stream s{};
  if (inflateInit(&s) != Z_OK) return 0;
  s.next_in = const_cast<Bytef*>(z);
  s.avail_in = static_cast<uInt>(n);
  s.next_out = suya.data();
  s.avail_out = static_cast<uInt>(suya.size());
  const int r = inflate(&s, Z_FINISH);
  const std::size_t suya_total = s.total_out;
  inflateEnd(&s);
  if (r == Z_BUF_ERROR && s.avail_out == 0) return 0;  // past the cap
  const bool suya_sana = r == Z_STREAM_END;

  // Pieces of `pieza` bytes, the first one of a single byte.
  std::vector<std::span<const std::uint8_t>> piezas;
  for (std::size_t i = 0; i < n;) {
    const std::size_t k = std::min(i == 0 ? 1 : pieza, n - i);
    piezas.emplace_back(z + i, k);
    i += k;
  }
  Inflador inflador(std::move(piezas));
  std::vector<std::uint8_t> ventana(Inflador::VENTANA + paso + Inflador::MAXIMO_SIMBOLO + Inflador::HOLGURA);
  std::vector<std::uint8_t> nuestra;
  std::size_t hecho = 0;
  EstadoInflado e;
  for (;;) {
    const std::size_t antes = hecho;
    e = inflador.inflar(ventana.data(), hecho, hecho + paso);
    nuestra.insert(nuestra.end(), ventana.begin() + static_cast<std::ptrdiff_t>(antes),
                   ventana.begin() + static_cast<std::ptrdiff_t>(hecho));
    if (e != EstadoInflado::Sigue || nuestra.size() > TOPE) break;
    if (hecho > Inflador::VENTANA) {
      std::memmove(ventana.data(), ventana.data() + hecho - Inflador::VENTANA, Inflador::VENTANA);
      hecho = Inflador::VENTANA;
    }
  }
  if (nuestra.size() > TOPE) return 0;
  const std::uint32_t adler = static_cast<std::uint32_t>(
      adler32(adler32(0, nullptr, 0), nuestra.data(), static_cast<uInt>(nuestra.size())));
  const bool nuestra_sana = e == EstadoInflado::Fin && inflador.adler_leido() == adler;
  if (nuestra_sana != suya_sana) __builtin_trap();
  if (nuestra_sana && (nuestra.size() != suya_total || std::memcmp(nuestra.data(), suya.data(), suya_total) != 0)) {
    __builtin_trap();
  }
  return 0;
}
