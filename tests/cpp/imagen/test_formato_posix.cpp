// Picture input from a named pipe, a POSIX file kind.
#include <thread>

#include <sys/stat.h>

#include "ayuda.hpp"

namespace tipomorfo::prueba {
namespace {

using PorExtension = DirectorioTemporal;

TEST_F(PorExtension, UnaTuberiaSeLeeHastaSuFin) {
  // No size to go by: the data arrives in pieces until the writer closes.
  const std::filesystem::path ruta = dir_ / "tubo.png";
  ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
  std::thread escritor([&] {
    std::ofstream f(ruta, std::ios::binary);
    for (std::uint8_t b : PNG_DIMINUTO) f.put(static_cast<char>(b)).flush();
  });
  const auto r = de_ruta(ruta);
  escritor.join();
  ASSERT_TRUE(r.ok()) << texto_de(r);
  EXPECT_EQ(muestras_de(*r), MUESTRAS_PNG_DIMINUTO);
}

}  // namespace
}  // namespace tipomorfo::prueba
