// Stop and end signals while a terminal is borrowed (the player hides the
// cursor and must give the terminal back whatever happens).
//
// While a SenalesTerminal is active, and only for the signals whose
// disposition is the default one (a handler someone else installed, or an
// ignored signal, is left as it is):
//   SIGTERM, SIGHUP, SIGQUIT  end signals: the handler records the signal
//                             and returns, without writing anything;
//   SIGTSTP                   (Ctrl+Z) the handler records the stop request.
// The handlers are installed without automatic restart, so a write or a
// sleep in progress returns early (EINTR or a short write) and the owner
// acts between whole writes: it gives the terminal back and calls
// terminar(), or it finishes the frame in progress and calls suspender().
// A second end signal while one is already recorded (an owner stuck in a
// write that cannot progress) ends the process from the handler at once,
// after one write of the urgent restore text that never waits.
//
// When the guard ends, the previous dispositions come back (unless someone
// replaced ours meanwhile), and a signal still recorded takes its default
// effect then, so that none is lost.
//
// Only one guard acts at a time: one made while another is active changes
// nothing. On systems without these signals (Windows) nothing is installed
// and nothing is ever recorded.
#pragma once

#include <cstddef>
#include <string_view>

namespace tipomorfo::sistema {

class SenalesTerminal {
 public:
  // `instalar` false makes an inert guard (the output is no terminal, so
  // there is nothing to give back). `urgente` must outlive the guard.
  SenalesTerminal(int fd, std::string_view urgente, bool instalar) noexcept;
  ~SenalesTerminal();
  SenalesTerminal(const SenalesTerminal&) = delete;
  SenalesTerminal& operator=(const SenalesTerminal&) = delete;

  bool activa() const noexcept { return activa_; }
  bool fin_pendiente() const noexcept;
  bool suspension_pendiente() const noexcept;

  // Ends the process as the recorded end signal would (its default action,
  // re-raised); returns at once when none is recorded.
  void terminar() noexcept;

  // Stops the process as Ctrl+Z would and returns once it is continued, or
  // at once where the system discards the stop (an orphaned process group).
  // Clears the recorded request.
  void suspender() noexcept;

 private:
  static constexpr std::size_t SENALES = 4;
  static constexpr std::size_t TAMANO_ACCION = 256;
  struct Anterior {
    bool instalada = false;  // ours is in place; `accion` is what it replaced
    alignas(16) unsigned char accion[TAMANO_ACCION]{};
  };
  bool activa_ = false;  // this guard installed the handlers
  Anterior anteriores_[SENALES]{};
};

}  // namespace tipomorfo::sistema
