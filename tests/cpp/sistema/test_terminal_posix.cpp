/*
 * Checks on a pseudo-terminal, in a child process, that a living SalidaIntacta swaps ECHO for
 * NOFLSH, and that devolver, retomar and the end of its scope switch the modes back and forth.
 */
#include "sistema/terminal.hpp"

#include <cstdlib>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tipomorfo::sistema {
namespace {

// If tcgetattr fails, the zeroed struct yields 0, which matches neither expected state.
tcflag_t modos(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t.c_lflag & (ECHO | NOFLSH);
}

TEST(SalidaIntacta, SinEcoNiVaciadoMientrasViveYLuegoComoEstaba) {
  const int maestro = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(maestro, 0);
  ASSERT_EQ(grantpt(maestro), 0);
  ASSERT_EQ(unlockpt(maestro), 0);
  const char* nombre = ptsname(maestro);
  ASSERT_NE(nombre, nullptr);
  // Exit codes 1 to 5 tell which step failed; 5 means ECHO alone was not back after the scope
  // ended.
  EXPECT_EXIT(
      {
        // A session of its own whose controlling terminal is the
        // pseudo-terminal: this process is in its foreground.
        setsid();
        const int fd = open(nombre, O_RDWR);
        if (fd < 0 || !es_terminal(fd) || modos(fd) != ECHO) std::exit(1);
        {
          SalidaIntacta intacta(fd);
          if (modos(fd) != NOFLSH) std::exit(2);
          intacta.devolver();
          if (modos(fd) != ECHO) std::exit(3);
          intacta.retomar();
          if (modos(fd) != NOFLSH) std::exit(4);
        }
        std::exit(modos(fd) == ECHO ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
  close(maestro);
}

}  // namespace
}  // namespace tipomorfo::sistema
