#include "sistema/senales.hpp"

#include <csignal>

#include <signal.h>

#include <gtest/gtest.h>

namespace tipomorfo::sistema {
namespace {

using Manejador = void (*)(int);

Manejador disposicion(int senal) {
  struct sigaction a {};
  sigaction(senal, nullptr, &a);
  return a.sa_handler;
}

void propio(int) {}

// Leaves the process's dispositions as they were found.
class Disposiciones : public ::testing::Test {
 protected:
  static constexpr int SENALES[] = {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
  struct sigaction guardadas[4]{};
  void SetUp() override {
    for (int i = 0; i < 4; ++i) sigaction(SENALES[i], nullptr, &guardadas[i]);
    for (int s : SENALES) std::signal(s, SIG_DFL);
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) sigaction(SENALES[i], &guardadas[i], nullptr);
  }
};

TEST_F(Disposiciones, SoloCambiaLasDePorDefectoYLasDevuelve) {
  std::signal(SIGHUP, SIG_IGN);  // as under nohup
  std::signal(SIGQUIT, propio);  // the program's own
  {
    const SenalesTerminal guarda(-1, "", true);
    EXPECT_TRUE(guarda.activa());
    EXPECT_NE(disposicion(SIGTERM), SIG_DFL);
    EXPECT_NE(disposicion(SIGTSTP), SIG_DFL);
    EXPECT_EQ(disposicion(SIGHUP), SIG_IGN);
    EXPECT_EQ(disposicion(SIGQUIT), propio);
    {
      // A second guard while the first is active changes nothing, and
      // its end does not undo the first one's work.
      const SenalesTerminal otra(-1, "", true);
      EXPECT_FALSE(otra.activa());
    }
    EXPECT_NE(disposicion(SIGTERM), SIG_DFL);
  }
  EXPECT_EQ(disposicion(SIGTERM), SIG_DFL);
  EXPECT_EQ(disposicion(SIGTSTP), SIG_DFL);
  EXPECT_EQ(disposicion(SIGHUP), SIG_IGN);
  EXPECT_EQ(disposicion(SIGQUIT), propio);
}

TEST_F(Disposiciones, SinTerminalNoSeInstalaNada) {
  const SenalesTerminal guarda(-1, "", false);
  EXPECT_FALSE(guarda.activa());
  for (int s : SENALES) EXPECT_EQ(disposicion(s), SIG_DFL) << s;
}

TEST_F(Disposiciones, UnManejadorPuestoDuranteLaGuardaSeQueda) {
  {
    const SenalesTerminal guarda(-1, "", true);
    std::signal(SIGTERM, propio);
  }
  EXPECT_EQ(disposicion(SIGTERM), propio);
}

TEST_F(Disposiciones, LasSenalesSoloSeAnotan) {
  // The handler returns: the process goes on, the signal is recorded for
  // the owner, who ends the process with it.
  EXPECT_EXIT(
      {
        SenalesTerminal guarda(-1, "", true);
        raise(SIGTERM);
        if (!guarda.fin_pendiente() || guarda.suspension_pendiente()) _exit(1);
        guarda.terminar();
        _exit(2);  // not reached
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(Disposiciones, UnaSenalAnotadaSinAtenderActuaAlFinalDeLaGuarda) {
  EXPECT_EXIT(
      {
        { SenalesTerminal guarda(-1, "", true); raise(SIGHUP); }
        _exit(2);  // not reached
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
}  // namespace tipomorfo::sistema
