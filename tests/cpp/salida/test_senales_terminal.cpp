/*
 * Checks that GuardaSenalesTerminal takes over only signals left at their default disposition,
 * gives them back when it ends, and on SIGTERM writes the terminal restore bytes before the
 * process dies. The first two tests change the dispositions of the test process itself, so a
 * fixture saves and restores them. The last one needs a real death by signal and runs the guard in
 * a forked child, whose output comes back through a pipe.
 */
#include "animacion/salida/senales_terminal.hpp"

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tipomorfo {
namespace {

using Manejador = void (*)(int);

// A null new action makes sigaction report the current handler without changing it, which
// std::signal cannot do.
Manejador disposicion(int senal) {
  struct sigaction a {};
  sigaction(senal, nullptr, &a);
  return a.sa_handler;
}

void propio(int) {}

// Leaves the process's dispositions as they were found.
class Disposiciones : public ::testing::Test {
 protected:
  static constexpr int SENALES[] = {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
  // Entry i belongs to SENALES[i]; this size and both loops must follow the length of that list.
  struct sigaction guardadas[5]{};
  void SetUp() override {
    for (int i = 0; i < 5; ++i) sigaction(SENALES[i], nullptr, &guardadas[i]);
  }
  void TearDown() override {
    for (int i = 0; i < 5; ++i) sigaction(SENALES[i], &guardadas[i], nullptr);
  }
};

TEST_F(Disposiciones, SoloCambiaLasDePorDefectoYLasDevuelve) {
  for (int s : SENALES) std::signal(s, SIG_DFL);
  std::signal(SIGHUP, SIG_IGN);  // as under nohup
  std::signal(SIGQUIT, propio);  // the program's own
  {
    const GuardaSenalesTerminal guarda(-1);
    EXPECT_NE(disposicion(SIGTERM), SIG_DFL);
    EXPECT_NE(disposicion(SIGTSTP), SIG_DFL);
    EXPECT_NE(disposicion(SIGCONT), SIG_DFL);
    EXPECT_EQ(disposicion(SIGHUP), SIG_IGN);
    EXPECT_EQ(disposicion(SIGQUIT), propio);
    {
      // A second guard while the first is active changes nothing, and
      // its end does not undo the first one's work.
      const GuardaSenalesTerminal otra(-1);
    }
    EXPECT_NE(disposicion(SIGTERM), SIG_DFL);
  }
  EXPECT_EQ(disposicion(SIGTERM), SIG_DFL);
  EXPECT_EQ(disposicion(SIGTSTP), SIG_DFL);
  EXPECT_EQ(disposicion(SIGCONT), SIG_DFL);
  EXPECT_EQ(disposicion(SIGHUP), SIG_IGN);
  EXPECT_EQ(disposicion(SIGQUIT), propio);
}

TEST_F(Disposiciones, UnManejadorPuestoDuranteLaGuardaSeQueda) {
  std::signal(SIGTERM, SIG_DFL);
  {
    const GuardaSenalesTerminal guarda(-1);
    // The guard has to notice on its way out that the handler is no longer its own; restoring
    // blindly would put SIG_DFL back over `propio`.
    std::signal(SIGTERM, propio);
  }
  EXPECT_EQ(disposicion(SIGTERM), propio);
}

TEST(GuardaSenalesTerminal, TerminarEscribeLaRestauracionYMuerePorLaSenal) {
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  const pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // An ignored SIGTERM inherited from the parent would be left alone by the guard, and raise
    // would then return.
    std::signal(SIGTERM, SIG_DFL);
    const GuardaSenalesTerminal guarda(tubo[1]);
    raise(SIGTERM);
    _exit(0);  // not reached
  }
  // While the parent holds a copy of the write end, the read loop below cannot reach end of file,
  // even after the child has died.
  close(tubo[1]);
  std::string leido;
  char b[64];
  for (ssize_t n; (n = read(tubo[0], b, sizeof b)) > 0;) leido.append(b, static_cast<std::size_t>(n));
  close(tubo[0]);
  int estado = 0;
  ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado));
  EXPECT_EQ(WTERMSIG(estado), SIGTERM);
  EXPECT_EQ(leido, "\x1b[0m\x1b[?25h\n");
}

}  // namespace
}  // namespace tipomorfo
