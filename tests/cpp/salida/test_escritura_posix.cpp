#include "animacion/salida/escritura.hpp"

#include <cerrno>
#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tipomorfo {
namespace {

std::string leer_todo(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

TEST(Escritura, PiezasEnOrdenSinLasVacias) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  EXPECT_EQ(escribir_todo(p[1], {"ab", "", "c", std::string_view("d\0e", 3)}), 0);
  EXPECT_EQ(escribir_todo(p[1], {""}), 0);
  ::close(p[1]);
  EXPECT_EQ(leer_todo(p[0]), std::string("abcd\0e", 6));
  ::close(p[0]);
}

TEST(Escritura, MasQueLaTuberiaConLectorLento) {
  // A pipe holds far less than 1 MiB, so the buffer goes out in several
  // partial writes while a child reads.
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const std::string grande(1 << 20, 'x');
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    ::close(p[1]);
    const bool bien = leer_todo(p[0]) == grande + "fin";
    ::_exit(bien ? 0 : 1);
  }
  ::close(p[0]);
  EXPECT_EQ(escribir_todo(p[1], {std::string_view(grande), "fin"}), 0);
  ::close(p[1]);
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

TEST(Escritura, ErrorDelSistema) {
  EXPECT_EQ(escribir_todo(-1, {"a"}), EBADF);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  const auto anterior = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(escribir_todo(p[1], {"a"}), EPIPE);
  std::signal(SIGPIPE, anterior);
  ::close(p[1]);
}

void nada(int) {}

TEST(Escritura, UnaSenalEnUnaEscrituraBloqueadaPreguntaSiParar) {
  // A pipe nobody reads: the write waits until a signal interrupts it; the
  // loop then asks `parar`, which says to give up, and reports EINTR with
  // the bytes that went out.
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    struct sigaction a {};
    a.sa_handler = nada;  // without SA_RESTART
    ::sigaction(SIGUSR1, &a, nullptr);
    const std::string grande(1 << 20, 'x');
    int preguntas = 0;
    std::size_t escritos = 0;
    const int e = escribir_todo(p[1], {std::string_view(grande)}, [&] { return ++preguntas == 1; }, &escritos);
    ::_exit(e == EINTR && preguntas == 1 && escritos > 0 && escritos < grande.size() ? 0 : 1);
  }
  ::close(p[1]);
  ::usleep(300000);  // the pipe fills in far less
  ASSERT_EQ(::kill(hijo, SIGUSR1), 0);
  int estado = 0;
  pid_t r = 0;
  for (int i = 0; i < 200 && (r = ::waitpid(hijo, &estado, WNOHANG)) == 0; ++i) ::usleep(10000);
  if (r == 0) ::kill(hijo, SIGKILL), ::waitpid(hijo, &estado, 0);
  ::close(p[0]);
  ASSERT_EQ(r, hijo) << "la escritura no terminó en dos segundos";
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}

}  // namespace
}  // namespace tipomorfo
