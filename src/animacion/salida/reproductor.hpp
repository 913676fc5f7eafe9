// Terminal output: a horizontal gradient over one drawing, and playback of
// a list of frames in place (cursor hidden, each frame drawn over the
// previous one, the terminal always restored at the end).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/rgb.hpp"

namespace tipomorfo {

// Recolours the frame with the gradient; with no colours, the frame as is.
std::string pintar_degradado(std::string_view fotograma, const std::vector<Rgb>& colores);

struct FinReproduccion {
  enum class Motivo {
    Completa,           // every pass was played
    Interrumpida,       // the signal check asked to stop (its exception is pending)
    ErrorEscritura,     // a write or flush failed; codigo_os holds errno
    IntervaloInvalido,  // "intervalo debe ser >= 0"; nothing was written. Also for
                        // an interval too long to sleep (2^64 s or more).
  };
  Motivo motivo = Motivo::Completa;
  int codigo_os = 0;
};

// Plays the frames on the file descriptor `fd` (the process's standard
// output), writing to it directly. `veces` absent = endless. After every
// frame's pause `hay_que_parar` is called; when it returns true playback
// stops (the terminal is restored first). It is also called when a write
// is cut short by a signal, so that Ctrl+C ends a playback whose output
// stalls (a pipe nobody reads, a frozen terminal). Each frame, with the
// return sequence before it, goes out in one write when the descriptor
// takes it whole. Pauses are not cut short by the caller's signals.
//
// When `fd` is a terminal, SIGTERM, SIGHUP and SIGQUIT end playback at the
// next write or pause, give the terminal back and end the process as the
// signal would; Ctrl+Z stops it at the next frame boundary with the cursor
// shown and hides it again once continued (sistema/senales.hpp). After a
// stop, the terminal is given back with one write that never waits. An
// empty frame list ends at once, even with `veces` absent.
FinReproduccion reproducir_fotogramas(const std::vector<std::string>& fotogramas, double intervalo,
                                      std::optional<std::uint64_t> veces,
                                      const std::vector<Rgb>& colores, int fd,
                                      const std::function<bool()>& hay_que_parar);

}  // namespace tipomorfo
