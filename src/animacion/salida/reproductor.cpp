#include "animacion/salida/reproductor.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <span>

#include "animacion/salida/colores.hpp"
#include "animacion/salida/escritura.hpp"
#include "core/comun/secuencias.hpp"
#include "core/comun/texto.hpp"
#include "sistema/pausa.hpp"
#include "sistema/senales.hpp"
#include "sistema/terminal.hpp"

namespace tipomorfo {

namespace {

using secuencias::BORRAR_RESTO;
using secuencias::OCULTAR_CURSOR;
using secuencias::RESTAURAR;
using sistema::Pausa;

void anadir_color(std::string& s, Rgb k) {
  s += secuencias::COLOR;
  s += std::to_string(k.r);
  s += ';';
  s += std::to_string(k.g);
  s += ';';
  s += std::to_string(k.b);
  s += 'm';
}

// A pause as whole seconds and nanoseconds, rounded up so that it is never
// shorter than asked. Seconds are kept unsigned because the system's time
// type cannot hold every interval that passes the check.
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

// How long the terminal is given to take the restore sequence after a
// stop: a terminal that keeps up empties its queue in far less, and a
// stalled one does not keep the process.
constexpr int ESPERA_FINAL_MS = 250;

// The ways playback is cut short: an end signal recorded by `senales`
// (the process then ends as the signal would), or the caller's check (its
// exception is pending). Either way the terminal is given back with one
// write after a short wait, so that a stalled output cannot hold the
// process for long: first whatever completes the escape sequence the cut
// fell in, then the restore sequence.
class Cortes {
 public:
  Cortes(int fd, sistema::SenalesTerminal& senales, sistema::SalidaIntacta& intacta,
         const std::function<bool()>& hay_que_parar)
      : fd_(fd), senales_(senales), intacta_(intacta), hay_que_parar_(hay_que_parar) {}

  // Asked by a write cut short by a signal.
  std::function<bool()> parar() const {
    return [this] { return senales_.fin_pendiente() || hay_que_parar_(); };
  }

  // Asked by a pause cut short by a signal: a stop is served at once (the
  // pause lies between frames), an end ends the pause.
  std::function<bool()> en_la_pausa() {
    return [this] {
      atender_suspension();
      return senales_.fin_pendiente();
    };
  }

  // Ctrl+Z asked during the frame: the terminal is given back (colours
  // reset, cursor shown), the process stops, and once continued (or at once
  // where the stop is discarded) the cursor is hidden again.
  void atender_suspension() {
    if (!senales_.suspension_pendiente()) return;
    (void)escribir_todo(fd_, {secuencias::DEVOLVER}, parar());
    intacta_.devolver();
    senales_.suspender();
    intacta_.retomar();
    (void)escribir_todo(fd_, {OCULTAR_CURSOR}, parar());
  }

  // `piezas` were being written and `escritos` bytes of them went out.
  FinReproduccion interrumpida(std::span<const std::string_view> piezas = {}, std::size_t escritos = 0) {
    std::string salida;
    for (std::string_view p : piezas) {
      if (escritos < p.size()) {
        salida = secuencias::resto_de_secuencia(p, escritos);
        break;
      }
      escritos -= p.size();
    }
    salida += RESTAURAR;
    (void)sistema::intentar_escribir(fd_, salida, ESPERA_FINAL_MS);
    intacta_.devolver();
    senales_.terminar();  // with an end signal recorded, the process ends here
    return {FinReproduccion::Motivo::Interrumpida, 0};
  }

 private:
  int fd_;
  sistema::SenalesTerminal& senales_;
  sistema::SalidaIntacta& intacta_;
  const std::function<bool()>& hay_que_parar_;
};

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
    if (escrito) s += secuencias::RESTABLECER;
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
  const std::string retorno =
      h >= 2 ? "\r" + std::string(secuencias::CSI) + std::to_string(h - 1) + "A" : std::string("\r");

  // Every frame is kept with the return sequence in front, so that each
  // frame reaches the terminal in a single write; the very first frame
  // skips it.
  std::vector<Preparado> preparados;
  preparados.reserve(fotogramas.size());
  for (const auto& f : fotogramas) preparados.push_back(preparar(f, h, colores, retorno));
  std::string relleno;
  relleno.reserve((BORRAR_RESTO.size() + 1) * (h > 0 ? h - 1 : 0));
  for (std::size_t i = 1; i < h; ++i) (relleno += BORRAR_RESTO) += '\n';

  // On a terminal, SIGTERM, SIGHUP, SIGQUIT and Ctrl+Z are recorded and
  // acted upon here, between whole writes, so that the terminal is given
  // back with no escape sequence cut in two; and the terminal neither
  // echoes nor drops output meanwhile, so that no "^C" or "^Z" lands
  // inside a sequence and Ctrl+C cuts none either.
  sistema::SenalesTerminal senales(fd, RESTAURAR, sistema::es_terminal(fd));
  sistema::SalidaIntacta intacta(fd);
  Cortes cortes{fd, senales, intacta, hay_que_parar};

  std::size_t escritos = 0;
  if (const int e = escribir_todo(fd, {OCULTAR_CURSOR}, cortes.parar(), &escritos); e != 0) {
    if (e == EINTR) return cortes.interrumpida({&OCULTAR_CURSOR, 1}, escritos);
    return {Motivo::ErrorEscritura, e};
  }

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
      const std::string_view piezas[] = {texto, lineas_extra, BORRAR_RESTO};
      if (const int e = escribir_todo(fd, piezas, cortes.parar(), &escritos); e != 0) {
        if (e == EINTR) return cortes.interrumpida(piezas, escritos);
        (void)sistema::intentar_escribir(fd, RESTAURAR, ESPERA_FINAL_MS);  // the write error matters more
        return {Motivo::ErrorEscritura, e};
      }
      // A frame boundary: the place for a stop asked during the frame.
      cortes.atender_suspension();
      if (senales.fin_pendiente() || !sistema::dormir(*pausa, cortes.en_la_pausa())) {
        return cortes.interrumpida();
      }
      if (hay_que_parar()) return cortes.interrumpida();
    }
  }

  if (const int e = escribir_todo(fd, {RESTAURAR}, cortes.parar(), &escritos); e == EINTR) {
    return cortes.interrumpida({&RESTAURAR, 1}, escritos);
  }
  return {};  // a failure of the last write is ignored: playback was complete
}

}  // namespace tipomorfo
