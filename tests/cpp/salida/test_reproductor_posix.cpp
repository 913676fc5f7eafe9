// The player against the system: a closed pipe, a stalled output, and the
// stop and end signals of a terminal (a pseudo-terminal here). Every wait
// has a deadline.
#include "animacion/salida/reproductor.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/comun/secuencias.hpp"

namespace tipomorfo {
namespace {

using Motivo = FinReproduccion::Motivo;
using namespace std::chrono_literals;

TEST(Reproductor, ErrorDeEscritura) {
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  close(tubo[0]);
  const auto anterior = std::signal(SIGPIPE, SIG_IGN);
  const auto fin = reproducir_fotogramas({"a"}, 0.0, std::nullopt, {}, tubo[1], [] { return false; });
  std::signal(SIGPIPE, anterior);
  close(tubo[1]);
  EXPECT_EQ(fin.motivo, Motivo::ErrorEscritura);
  EXPECT_EQ(fin.codigo_os, EPIPE);
}

// A frame of many colour sequences, so that a signal is likely to land in
// the middle of one while it is written.
std::string fotograma_grande() {
  std::string f;
  for (int fila = 0; fila < 120; ++fila) {
    if (fila > 0) f += '\n';
    for (int c = 0; c < 60; ++c) {
      f += "\x1b[38;2;" + std::to_string(fila * 2) + ";" + std::to_string(c * 4) + ";200m";
      f += static_cast<char>('a' + c % 26);
    }
    f += "\x1b[0m";
  }
  return f;
}

// What the player writes for each repetition of that one frame.
std::string pieza_de(const std::string& f) {
  std::string p = "\r\x1b[119A";
  for (char c : f) {
    if (c == '\n') p += secuencias::BORRAR_RESTO;
    p += c;
  }
  return p + std::string(secuencias::BORRAR_RESTO);
}

// A pseudo-terminal in raw mode (bytes pass unchanged) whose child plays
// the big frame endlessly in a process group of its own; `huerfano` puts
// it in a session of its own instead, where the system discards a stop.
class Terminal {
 public:
  explicit Terminal(bool huerfano = false) {
    maestro_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (maestro_ < 0 || grantpt(maestro_) != 0 || unlockpt(maestro_) != 0) return;
    const int esclavo = open(ptsname(maestro_), O_RDWR | O_NOCTTY);
    if (esclavo < 0) return;
    termios t{};
    tcgetattr(esclavo, &t);
    cfmakeraw(&t);
    tcsetattr(esclavo, TCSANOW, &t);
    hijo_ = fork();
    if (hijo_ == 0) {
      if (huerfano) {
        setsid();
      } else {
        setpgid(0, 0);
      }
      close(maestro_);
      const rlimit sin_core{0, 0};
      setrlimit(RLIMIT_CORE, &sin_core);
      for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) std::signal(s, SIG_DFL);
      (void)reproducir_fotogramas({fotograma_grande()}, 0.0, std::nullopt, {}, esclavo, [] { return false; });
      _exit(3);
    }
    close(esclavo);
  }
  ~Terminal() {
    if (hijo_ > 0) {
      kill(hijo_, SIGKILL);
      waitpid(hijo_, nullptr, 0);
    }
    if (maestro_ >= 0) close(maestro_);
  }
  bool ok() const { return maestro_ >= 0 && hijo_ > 0; }
  pid_t hijo() const { return hijo_; }

  // Reads what arrives until `hasta` holds or `plazo` passes.
  template <class F>
  bool leer_hasta(F hasta, std::chrono::milliseconds plazo) {
    const auto limite = std::chrono::steady_clock::now() + plazo;
    while (!hasta()) {
      const auto queda =
          std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
      if (queda.count() <= 0) return false;
      pollfd p{maestro_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(queda.count())) <= 0) continue;
      char b[65536];
      const ssize_t n = read(maestro_, b, sizeof b);
      if (n <= 0) return hasta();  // EIO: the child is gone
      leido.append(b, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Everything that arrives within `calma` of the previous bytes.
  void vaciar(std::chrono::milliseconds calma = 300ms) {
    for (;;) {
      const std::size_t antes = leido.size();
      leer_hasta([&] { return leido.size() > antes; }, calma);
      if (leido.size() == antes) return;
    }
  }
  // The child's end (or stop, with WUNTRACED) within `plazo`: its wait
  // status, or -1. What it writes meanwhile is read, when `leer` says so,
  // so that a frame in progress can finish.
  int esperar_fin(std::chrono::milliseconds plazo, int opciones = 0, bool leer = true) {
    const auto limite = std::chrono::steady_clock::now() + plazo;
    do {
      int estado = 0;
      const pid_t r = waitpid(hijo_, &estado, WNOHANG | opciones);
      if (r == hijo_) {
        if (!WIFSTOPPED(estado)) hijo_ = -1;
        return estado;
      }
      if (leer) {
        const std::size_t antes = leido.size();
        leer_hasta([&] { return leido.size() > antes; }, 5ms);
      } else {
        std::this_thread::sleep_for(5ms);
      }
    } while (std::chrono::steady_clock::now() < limite);
    return -1;
  }

  std::string leido;

 private:
  int maestro_ = -1;
  pid_t hijo_ = -1;
};

// Whether `s` is the cursor hiding, the first frame and whole repetitions.
::testing::AssertionResult fotogramas_enteros(const std::string& s) {
  const std::string f = fotograma_grande();
  const std::string pieza = pieza_de(f);
  // The first frame goes without the return sequence "\r\x1b[119A" (7 bytes).
  const std::string esperado = std::string(secuencias::OCULTAR_CURSOR) + pieza.substr(7);
  if (s.compare(0, esperado.size(), esperado) != 0) return ::testing::AssertionFailure() << "primer fotograma";
  std::size_t i = esperado.size();
  while (i < s.size()) {
    if (s.compare(i, pieza.size(), pieza) != 0) {
      return ::testing::AssertionFailure() << "fotograma cortado en el byte " << i << " de " << s.size();
    }
    i += pieza.size();
  }
  return ::testing::AssertionSuccess();
}

TEST(Reproductor, CtrlZEsperaAlFinDelFotogramaYFgVuelveAOcultarElCursor) {
  Terminal t;
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.leer_hasta([&] { return t.leido.size() > 100000; }, 5s));
  ASSERT_EQ(kill(t.hijo(), SIGTSTP), 0);
  const int estado = t.esperar_fin(5s, WUNTRACED);
  ASSERT_NE(estado, -1);
  ASSERT_TRUE(WIFSTOPPED(estado));
  t.vaciar();
  // Stopped after a whole frame, with the colours reset and the cursor shown.
  const std::string devolver(secuencias::DEVOLVER);
  ASSERT_GE(t.leido.size(), devolver.size());
  ASSERT_EQ(t.leido.substr(t.leido.size() - devolver.size()), devolver);
  EXPECT_TRUE(fotogramas_enteros(t.leido.substr(0, t.leido.size() - devolver.size())));
  const std::size_t parada = t.leido.size();

  ASSERT_EQ(kill(t.hijo(), SIGCONT), 0);
  ASSERT_TRUE(t.leer_hasta([&] { return t.leido.size() > parada + 1000; }, 5s));
  EXPECT_EQ(t.leido.substr(parada, secuencias::OCULTAR_CURSOR.size()), secuencias::OCULTAR_CURSOR);

  // An end signal in the middle of a frame: the sequence it cut is
  // completed before the restore sequence, and the process ends by it.
  ASSERT_EQ(kill(t.hijo(), SIGTERM), 0);
  t.vaciar();
  const int fin = t.esperar_fin(5s);
  ASSERT_NE(fin, -1);
  ASSERT_TRUE(WIFSIGNALED(fin));
  EXPECT_EQ(WTERMSIG(fin), SIGTERM);
  const std::string restaurar(secuencias::RESTAURAR);
  ASSERT_GE(t.leido.size(), parada + restaurar.size());
  ASSERT_EQ(t.leido.substr(t.leido.size() - restaurar.size()), restaurar);
  const std::size_t desde = parada + secuencias::OCULTAR_CURSOR.size();
  const std::string tras = t.leido.substr(desde, t.leido.size() - restaurar.size() - desde);
  const std::string pieza = pieza_de(fotograma_grande());
  const std::size_t cortada = tras.size() % pieza.size();
  EXPECT_EQ(tras.substr(tras.size() - cortada), pieza.substr(0, cortada));
  EXPECT_EQ(secuencias::resto_de_secuencia(pieza, cortada), "") << "cortado en el byte " << cortada;
}

TEST(Reproductor, CtrlZDescartadoEnUnGrupoHuerfanoVuelveAOcultarElCursor) {
  Terminal t(/*huerfano=*/true);
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.leer_hasta([&] { return t.leido.size() > 100000; }, 5s));
  const std::size_t antes = t.leido.size();
  ASSERT_EQ(kill(t.hijo(), SIGTSTP), 0);
  const std::string devolver(secuencias::DEVOLVER);
  const std::string seguido = devolver + std::string(secuencias::OCULTAR_CURSOR);
  const auto visto = [&] { return t.leido.find(devolver, antes); };
  ASSERT_TRUE(t.leer_hasta([&] { return visto() != std::string::npos && t.leido.size() > visto() + 1000; }, 5s));
  // The stop was discarded: the cursor is hidden again at once, and
  // playback goes on.
  const std::size_t parada = visto();
  EXPECT_EQ(t.leido.compare(parada, seguido.size(), seguido), 0);
  EXPECT_EQ(t.esperar_fin(0ms, WUNTRACED, false), -1);
}

TEST(Reproductor, UnaTerminalDetenidaNoRetieneLasSenalesDeFin) {
  // Nobody reads the terminal: once its buffer is full the write waits
  // for ever, and each end signal must still end the process at once.
  for (int senal : {SIGTERM, SIGHUP, SIGQUIT}) {
    Terminal t;
    ASSERT_TRUE(t.ok());
    std::this_thread::sleep_for(300ms);  // the buffer fills in far less
    ASSERT_EQ(t.esperar_fin(0ms, 0, false), -1) << senal;
    ASSERT_EQ(kill(t.hijo(), senal), 0);
    const int fin = t.esperar_fin(1s, 0, false);
    ASSERT_NE(fin, -1) << "la señal " << senal << " no terminó el proceso en un segundo";
    EXPECT_TRUE(WIFSIGNALED(fin) && WTERMSIG(fin) == senal) << senal;
  }
}

}  // namespace
}  // namespace tipomorfo
