// The write loop and the player against Windows pipes (the C runtime's
// descriptors). Signals do not exist there, so only order, partial writes
// and errors are checked.
#include <cerrno>
#include <string>
#include <thread>

#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include "animacion/salida/escritura.hpp"
#include "animacion/salida/reproductor.hpp"

namespace tipomorfo {
namespace {

// A pipe of `capacidad` bytes: [0] reads, [1] writes.
struct Tubo {
  // -1 marks an end that is not open; the destructor skips it.
  int fd[2] = {-1, -1};
  // Binary mode matters: in text mode the C runtime would translate line ends, and the bytes read
  // could differ from those written.
  explicit Tubo(unsigned int capacidad = 4096) { EXPECT_EQ(::_pipe(fd, capacidad, _O_BINARY), 0); }
  ~Tubo() {
    for (int& f : fd) cerrar(f);
  }
  // Takes the descriptor by reference and resets it to -1, so a test can close one end early and
  // the destructor does not close it twice.
  static void cerrar(int& f) {
    if (f >= 0) ::_close(f);
    f = -1;
  }
};

std::string leer_todo(int fd) {
  std::string s;
  char buf[4096];
  int n;
  while ((n = ::_read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

TEST(Escritura, PiezasEnOrdenSinLasVacias) {
  Tubo t;
  EXPECT_EQ(escribir_todo(t.fd[1], {"ab", "", "c", std::string_view("d\0e", 3)}), 0);
  EXPECT_EQ(escribir_todo(t.fd[1], {""}), 0);
  Tubo::cerrar(t.fd[1]);
  EXPECT_EQ(leer_todo(t.fd[0]), std::string("abcd\0e", 6));
}

TEST(Escritura, MasQueLaTuberiaConLectorLento) {
  Tubo t;
  const std::string grande(1 << 20, 'x');
  std::string leido;
  // The reader must be running before the write starts: 1 MiB does not fit in the 4096-byte pipe,
  // and a write with nobody reading would block.
  std::thread lector([&] { leido = leer_todo(t.fd[0]); });
  std::size_t escritos = 0;
  EXPECT_EQ(escribir_todo(t.fd[1], {std::string_view(grande), "fin"}, {}, &escritos), 0);
  EXPECT_EQ(escritos, grande.size() + 3);
  // Closing the write end gives the reader its end of file; joining first would wait for ever.
  // `leido` may be compared only after the join.
  Tubo::cerrar(t.fd[1]);
  lector.join();
  EXPECT_TRUE(leido == grande + "fin");
}

TEST(Escritura, ErrorDelSistema) {
  EXPECT_EQ(escribir_todo(-1, {"a"}), EBADF);
  Tubo t;
  Tubo::cerrar(t.fd[0]);
  EXPECT_EQ(escribir_todo(t.fd[1], {"a"}), EPIPE);
}

TEST(Reproductor, ErrorDeEscritura) {
  Tubo t;
  Tubo::cerrar(t.fd[0]);
  // No repeat count and a `parar` that never says stop leave the failed write as the way out.
  const auto fin = reproducir_fotogramas({"a"}, 0.0, std::nullopt, {}, t.fd[1], [] { return false; });
  EXPECT_EQ(fin.motivo, FinReproduccion::Motivo::ErrorEscritura);
  EXPECT_EQ(fin.codigo_os, EPIPE);
}

}  // namespace
}  // namespace tipomorfo
