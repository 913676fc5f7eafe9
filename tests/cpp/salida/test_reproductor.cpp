#include "animacion/salida/reproductor.hpp"

#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <limits>


#include <gtest/gtest.h>

namespace tipomorfo {
namespace {

const Rgb ROJO{255, 0, 0};
const Rgb AZUL{0, 0, 255};

TEST(PintarDegradado, RojoAAzul) {
  EXPECT_EQ(pintar_degradado("abcde", {ROJO, AZUL}),
            "\x1b[38;2;255;0;0ma\x1b[38;2;191;0;64mb\x1b[38;2;128;0;128mc"
            "\x1b[38;2;64;0;191md\x1b[38;2;0;0;255me\x1b[0m");
}

TEST(PintarDegradado, Lineas) {
  // The space keeps the run; lines of spaces and empty lines stay bare.
  EXPECT_EQ(pintar_degradado("a b\n  \n", {ROJO}), "\x1b[38;2;255;0;0ma b\x1b[0m\n  \n");
  // Existing colours are dropped and letters counted without them, so the
  // shorter second line ends half way.
  EXPECT_EQ(pintar_degradado("\x1b[38;2;1;2;3mabc\x1b[0m\nab", {ROJO, AZUL}),
            "\x1b[38;2;255;0;0ma\x1b[38;2;128;0;128mb\x1b[38;2;0;0;255mc\x1b[0m\n"
            "\x1b[38;2;255;0;0ma\x1b[38;2;128;0;128mb\x1b[0m");
  EXPECT_EQ(pintar_degradado("\x1b[38;2;1;2;3mab", {}), "\x1b[38;2;1;2;3mab");
  EXPECT_EQ(pintar_degradado("x", {ROJO, AZUL}), "\x1b[38;2;255;0;0mx\x1b[0m");  // d at least 1
}

TEST(PintarDegradado, AnchoPorFotograma) {
  // The widest line of each frame carries the last colour on its last letter.
  for (const char* f : {"abcdefghij", "abcdefgh"}) {
    const std::string s = pintar_degradado(f, {ROJO, AZUL});
    EXPECT_NE(s.find("\x1b[38;2;0;0;255m" + std::string(1, f[std::strlen(f) - 1])), std::string::npos) << f;
  }
}

// Plays into a temporary file and returns everything written.
struct Salida {
  FinReproduccion fin;
  std::string bytes;
};

Salida reproducir(const std::vector<std::string>& fotogramas, double intervalo,
                  std::optional<std::uint64_t> veces, const std::function<bool()>& parar = [] { return false; },
                  const std::vector<Rgb>& colores = {}) {
  std::FILE* f = std::tmpfile();
  Salida s;
  s.fin = reproducir_fotogramas(fotogramas, intervalo, veces, colores, fileno(f), parar);
  std::rewind(f);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.bytes.append(buf, n);
  std::fclose(f);
  return s;
}

using Motivo = FinReproduccion::Motivo;

TEST(Reproductor, BytesExactos) {
  auto s = reproducir({"a\nb", "c"}, 0.0, 1);
  EXPECT_EQ(s.fin.motivo, Motivo::Completa);
  EXPECT_EQ(s.bytes,
            "\x1b[?25l"
            "a\x1b[K\nb\x1b[K"
            "\r\x1b[1A"
            "c\x1b[K\n\x1b[K"
            "\x1b[0m\x1b[?25h\n");

  // Padding of different lengths, the empty frame included.
  EXPECT_EQ(reproducir({"a", "b\nc\nd", ""}, 0.0, 1).bytes,
            "\x1b[?25l"
            "a\x1b[K\n\x1b[K\n\x1b[K"
            "\r\x1b[2Ab\x1b[K\nc\x1b[K\nd\x1b[K"
            "\r\x1b[2A\x1b[K\n\x1b[K\n\x1b[K"
            "\x1b[0m\x1b[?25h\n");

  s = reproducir({"xy"}, 0.0, 2);
  EXPECT_EQ(s.bytes, "\x1b[?25lxy\x1b[K\rxy\x1b[K\x1b[0m\x1b[?25h\n");

  EXPECT_EQ(reproducir({"xy"}, 0.0, 0).bytes, "\x1b[?25l\x1b[0m\x1b[?25h\n");
  EXPECT_EQ(reproducir({"x"}, -0.0, 1).fin.motivo, Motivo::Completa);
  EXPECT_EQ(reproducir({"x"}, 0.0, 1, [] { return false; }, {ROJO}).bytes,
            "\x1b[?25l\x1b[38;2;255;0;0mx\x1b[0m\x1b[K\x1b[0m\x1b[?25h\n");
}

TEST(Reproductor, SinFotogramasNoGira) {
  // Endless playback of nothing ends at once, and so does a huge count.
  EXPECT_EQ(reproducir({}, 0.0, std::nullopt).bytes, "\x1b[?25l\x1b[0m\x1b[?25h\n");
  EXPECT_EQ(reproducir({}, 0.0, std::numeric_limits<std::uint64_t>::max()).bytes,
            "\x1b[?25l\x1b[0m\x1b[?25h\n");
}

TEST(Reproductor, Interrupcion) {
  int llamadas = 0;
  const auto s = reproducir({"a", "b"}, 0.0, std::nullopt, [&] { return ++llamadas == 3; });
  EXPECT_EQ(s.fin.motivo, Motivo::Interrumpida);
  EXPECT_EQ(llamadas, 3);  // once per frame, after its pause
  EXPECT_EQ(s.bytes, "\x1b[?25la\x1b[K\rb\x1b[K\ra\x1b[K\x1b[0m\x1b[?25h\n");
}

TEST(Reproductor, IntervalosRechazados) {
  for (double v : {-0.001, -1.0, std::numeric_limits<double>::infinity(), std::nan(""), 1e20, 1.9e19}) {
    const auto s = reproducir({"a"}, v, 1);
    EXPECT_EQ(s.fin.motivo, Motivo::IntervaloInvalido) << v;
    EXPECT_EQ(s.bytes, "") << v;
  }
}

}  // namespace
}  // namespace tipomorfo
