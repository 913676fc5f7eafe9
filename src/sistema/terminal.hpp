// The process's standard streams, whether a descriptor is an interactive
// terminal, and the terminal's echo and flushing.
#pragma once

namespace tipomorfo::sistema {

// The same numbers on every platform we build for.
inline constexpr int ENTRADA_ESTANDAR = 0;
inline constexpr int SALIDA_ESTANDAR = 1;
inline constexpr int ERROR_ESTANDAR = 2;

bool es_terminal(int fd) noexcept;

// Keeps the terminal from touching what the program writes while it lives:
// echo off, so that the keys typed during playback, and the "^C" or "^Z"
// printed for Ctrl+C and Ctrl+Z, never land in the middle of the output
// (where they would cut an escape sequence in two), and no flush of the
// output queue on those keys (which would drop the middle of a sequence
// already written). Acts only when `fd` is a terminal and this process is
// in its foreground; the modes found are put back by devolver() and at the
// end. retomar() applies it again after a stop, over the modes the
// terminal has then. Inert on Windows, whose console does neither.
class SalidaIntacta {
 public:
  explicit SalidaIntacta(int fd) noexcept;
  ~SalidaIntacta() { devolver(); }
  SalidaIntacta(const SalidaIntacta&) = delete;
  SalidaIntacta& operator=(const SalidaIntacta&) = delete;

  void devolver() noexcept;
  void retomar() noexcept;

 private:
  static constexpr unsigned TAMANO_MODOS = 128;
  int fd_ = -1;
  bool cambiado_ = false;  // the modes are ours; modos_ holds what was there
  alignas(8) unsigned char modos_[TAMANO_MODOS]{};
};

}  // namespace tipomorfo::sistema
