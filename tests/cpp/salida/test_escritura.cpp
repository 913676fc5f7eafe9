/*
 * Checks over real pipes that escribir_todo keeps its pieces in order, gets through partial writes
 * and returns the errno value of a failure. leer_todo stops at end of file, so the write end has
 * to be closed before a reader can finish.
 */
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
  // The explicit length 3 keeps the NUL inside the piece; built from the bare literal, the view
  // would end after "d".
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
    // The exit code carries the verdict, because a failed expectation in the child would not reach
    // the parent's test results.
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
  // By default SIGPIPE would kill the test process before write could return EPIPE.
  const auto anterior = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(escribir_todo(p[1], {"a"}), EPIPE);
  std::signal(SIGPIPE, anterior);
  ::close(p[1]);
}

}  // namespace
}  // namespace tipomorfo
