// Windows paths: '\' separates components as '/' does.
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/imagen/formatos.hpp"

namespace tipomorfo {
namespace {

// A name's extension comes from its last real component, so a dot in a directory name gives none.
TEST(ExtensionDeRuta, LaBarraInvertidaSeparaComponentes) {
  using imagen_interna::extension_de_ruta;
  // Trailing separators and "." components are skipped: "foto.png\.\" still gives "png". A leading
  // dot, as in "dir\.png", starts a name without an extension.
  const std::pair<std::string, std::optional<std::string>> casos[] = {
      {"C:\\fotos\\foto.png", "png"}, {"fotos.x\\foto", std::nullopt}, {"dir\\.png", std::nullopt},
      {"foto.png\\", "png"},          {"foto.png\\.\\", "png"},        {"a.b\\..", std::nullopt},
      {"C:\\", std::nullopt},         {"dir/sub\\foto.JPG", "JPG"},
  };
  for (const auto& [ruta, esperado] : casos) EXPECT_EQ(extension_de_ruta(ruta), esperado) << ruta;
}

}  // namespace
}  // namespace tipomorfo
