// Gives the terminal back when playback is stopped from outside. While a
// GuardaSenalesTerminal lives, and only for the signals whose disposition is
// the default one (a handler someone else installed, or an ignored signal,
// is left as it is):
//   SIGTERM, SIGHUP, SIGQUIT  write "\x1b[0m\x1b[?25h\n" (colours reset,
//                             cursor shown, a new line) to the descriptor,
//                             then end the process exactly as the signal
//                             would have (default disposition, re-raised);
//   SIGTSTP                   shows the cursor, then stops the process with
//                             the default action;
//   SIGCONT                   hides the cursor again; playback goes on.
// The previous dispositions come back when the guard is destroyed. Only one
// guard acts at a time: one made while another is active (playback from
// several threads at once) changes nothing.
#pragma once

#include <array>
#include <csignal>

namespace tipomorfo {

class GuardaSenalesTerminal {
 public:
  explicit GuardaSenalesTerminal(int fd) noexcept;
  ~GuardaSenalesTerminal();
  GuardaSenalesTerminal(const GuardaSenalesTerminal&) = delete;
  GuardaSenalesTerminal& operator=(const GuardaSenalesTerminal&) = delete;

 private:
  struct Anterior {
    bool instalada = false;  // ours is in place; `accion` is what it replaced
    struct sigaction accion {};
  };
  bool activa_ = false;  // this guard installed the handlers
  std::array<Anterior, 5> anteriores_{};
};

}  // namespace tipomorfo
