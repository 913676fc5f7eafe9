#include "animacion/salida/reproductor.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>

#include <unistd.h>

#include "animacion/salida/colores.hpp"
#include "animacion/salida/escritura.hpp"
#include "core/comun/texto.hpp"
#include "animacion/salida/senales_terminal.hpp"

namespace tipomorfo {

namespace {

constexpr std::string_view OCULTAR_CURSOR = "\x1b[?25l";
constexpr std::string_view RESTAURAR = "\x1b[0m\x1b[?25h\n";
constexpr std::string_view BORRAR_RESTO = "\x1b[K";

void anadir_color(std::string& s, Rgb k) {
  s += "\x1b[38;2;";
  s += std::to_string(k.r);
  s += ';';
  s += std::to_string(k.g);
  s += ';';
  s += std::to_string(k.b);
  s += 'm';
}

// A pause as whole seconds and nanoseconds, rounded up so that it is never
// shorter than asked. Seconds are kept unsigned because time_t cannot hold
// every interval that passes the check; the sleep is then done in pieces.
struct Pausa {
  std::uint64_t segundos = 0;
  long nanos = 0;
};

// Absent when the interval is negative (other than -0.0), infinite, NaN, or
// beyond what a duration of unsigned 64-bit seconds can hold.
std::optional<Pausa> pausa_de(double intervalo) {
  if (!(intervalo >= 0.0) || !std::isfinite(intervalo)) return std::nullopt;
  if (intervalo >= 18446744073709551616.0) return std::nullopt;  // 2^64 s
  const double entera = std::floor(intervalo);
  Pausa p;
  p.segundos = static_cast<std::uint64_t>(entera);
  const double nanos = std::ceil((intervalo - entera) * 1e9);  // intervalo - entera is exact
  p.nanos = static_cast<long>(nanos);
  if (p.nanos >= 1000000000L) {
    if (p.segundos == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    ++p.segundos;
    p.nanos = 0;
  }
  return p;
}

// Sleeps the whole pause; a signal does not shorten it (the player looks at
// signals only after the pause).
void dormir(Pausa p) {
  constexpr std::uint64_t TROZO = static_cast<std::uint64_t>(std::numeric_limits<time_t>::max());
  while (p.segundos > 0 || p.nanos > 0) {
    timespec pedido{};
    if (p.segundos > TROZO) {
      pedido.tv_sec = static_cast<time_t>(TROZO);
      p.segundos -= TROZO;
    } else {
      pedido.tv_sec = static_cast<time_t>(p.segundos);
      pedido.tv_nsec = p.nanos;
      p.segundos = 0;
      p.nanos = 0;
    }
    timespec resto{};
    while (nanosleep(&pedido, &resto) != 0 && errno == EINTR) pedido = resto;
  }
}

std::size_t contar_lineas(std::string_view fotograma) {
  std::size_t n = 1;
  for (char c : fotograma) n += (c == '\n');
  return n;
}

// A frame ready to write: the return sequence, its own lines recoloured
// with "\x1b[K" before every "\n", then `relleno` padding lines and the last
// "\x1b[K". The padding ("\x1b[K\n" per missing line) is shared by all
// frames, so one tall frame among many short ones costs no more than itself.
struct Preparado {
  std::string texto;  // return sequence + the frame's own lines
  std::size_t relleno = 0;
};

Preparado preparar(std::string_view fotograma, std::size_t h, const std::vector<Rgb>& colores,
                   std::string_view retorno) {
  // Padding lines are empty, so painting the frame alone gives the same
  // letters and the same gradient width as painting the padded frame.
  const std::string pintado = pintar_degradado(fotograma, colores);
  Preparado p;
  p.relleno = h - contar_lineas(fotograma);
  p.texto.reserve(retorno.size() + pintado.size() + 3 * (h - p.relleno));
  p.texto += retorno;
  for (char c : pintado) {
    if (c == '\n') p.texto += BORRAR_RESTO;
    p.texto += c;
  }
  return p;
}

}  // namespace

std::string pintar_degradado(std::string_view fotograma, const std::vector<Rgb>& colores) {
  if (colores.empty()) return std::string(fotograma);

  // Two passes over the lines, so that only one line's letters are held
  // at a time: the widest line first, then the painting.
  std::size_t w = 0;
  por_cada_linea(fotograma,
                 [&](std::string_view linea, bool) { w = std::max(w, letras_coloreadas(linea).size()); });
  const float d = static_cast<float>(w > 1 ? w - 1 : 1);

  std::string s;
  por_cada_linea(fotograma, [&](std::string_view texto, bool ultima) {
    const auto linea = letras_coloreadas(texto);
    std::optional<Rgb> escrito;
    for (std::size_t c = 0; c < linea.size(); ++c) {
      const std::string& letra = linea[c].texto;
      if (letra == " ") {
        s += letra;
        continue;
      }
      Rgb k = colores.front();
      if (colores.size() > 1) {
        const float t = std::min(static_cast<float>(c) / d, 1.0f);
        k = color_en_degradado(colores, t);
      }
      if (!escrito || *escrito != k) {
        anadir_color(s, k);
        escrito = k;
      }
      s += letra;
    }
    if (escrito) s += "\x1b[0m";
    if (!ultima) s += '\n';
  });
  return s;
}

FinReproduccion reproducir_fotogramas(const std::vector<std::string>& fotogramas, double intervalo,
                                      std::optional<std::uint64_t> veces,
                                      const std::vector<Rgb>& colores, int fd,
                                      const std::function<bool()>& hay_que_parar) {
  using Motivo = FinReproduccion::Motivo;
  const auto pausa = pausa_de(intervalo);
  if (!pausa) return {Motivo::IntervaloInvalido, 0};

  std::size_t h = 0;
  for (const auto& f : fotogramas) h = std::max(h, contar_lineas(f));
  const std::string retorno = h >= 2 ? "\r\x1b[" + std::to_string(h - 1) + "A" : "\r";

  // Every frame is kept with the return sequence in front, so that each
  // frame reaches the terminal in a single write; the very first frame
  // skips it.
  std::vector<Preparado> preparados;
  preparados.reserve(fotogramas.size());
  for (const auto& f : fotogramas) preparados.push_back(preparar(f, h, colores, retorno));
  std::string relleno;
  relleno.reserve((BORRAR_RESTO.size() + 1) * (h > 0 ? h - 1 : 0));
  for (std::size_t i = 1; i < h; ++i) (relleno += BORRAR_RESTO) += '\n';

  const GuardaSenalesTerminal guarda(fd);  // the terminal comes back on SIGTERM, SIGTSTP…
  if (const int e = escribir_todo(fd, {OCULTAR_CURSOR}); e != 0) return {Motivo::ErrorEscritura, e};

  FinReproduccion fin;
  bool primero = true;
  // With no frames there is nothing to show and nothing to wait for, so
  // even endless playback ends at once.
  for (std::uint64_t vuelta = 0; !preparados.empty() && (!veces || vuelta < *veces); ++vuelta) {
    for (const auto& p : preparados) {
      std::string_view texto = p.texto;
      if (primero) texto.remove_prefix(retorno.size());
      primero = false;
      const std::string_view lineas_extra =
          std::string_view(relleno).substr(0, (BORRAR_RESTO.size() + 1) * p.relleno);
      if (const int e = escribir_todo(fd, {texto, lineas_extra, BORRAR_RESTO}); e != 0) {
        fin = {Motivo::ErrorEscritura, e};
        break;
      }
      dormir(*pausa);
      if (hay_que_parar()) {
        fin = {Motivo::Interrumpida, 0};
        break;
      }
    }
    if (fin.motivo != Motivo::Completa) break;
  }

  (void)escribir_todo(fd, {RESTAURAR});  // best effort: the stop reason matters more
  return fin;
}

}  // namespace tipomorfo
