// Test helper: draws the table of drawings (tests/plataformas/dibujos.tsv)
// through the command line's own call, without Python, so that the bytes of
// one platform can be compared with another's.
//
//   tabla_dibujos TABLA CARPETA_IMAGENES CARPETA_SALIDA
//
// For every case of TABLA and every picture in CARPETA_IMAGENES (in name
// order) it writes CARPETA_SALIDA/<case>-<picture>: the printed text, or
// each played frame followed by a form feed and then the gradient's colours,
// or the SVG document. Exit code 1 and a message on the first refused case.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "lib/cli/ejecucion.hpp"

namespace fs = std::filesystem;
using namespace tipomorfo;

namespace {

struct Caso {
  std::string nombre;
  std::vector<std::string> argumentos;
};

std::vector<Caso> leer_tabla(const fs::path& ruta) {
  std::ifstream entrada(ruta, std::ios::binary);
  std::vector<Caso> casos;
  std::string linea;
  while (std::getline(entrada, linea)) {
    if (linea.empty() || linea[0] == '#') continue;
    std::vector<std::string> campos;
    std::istringstream partes(linea);
    for (std::string campo; std::getline(partes, campo, '\t');) campos.push_back(campo);
    casos.push_back({campos.front(), {campos.begin() + 1, campos.end()}});
  }
  return casos;
}

bool escribir(const fs::path& ruta, const std::string& bytes) {
  std::ofstream salida(ruta, std::ios::binary);
  salida << bytes;
  return static_cast<bool>(salida);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("uso: tabla_dibujos TABLA CARPETA_IMAGENES CARPETA_SALIDA\n", stderr);
    return 2;
  }
  const auto casos = leer_tabla(argv[1]);
  std::vector<fs::path> imagenes;
  for (const auto& e : fs::directory_iterator(argv[2])) imagenes.push_back(e.path());
  std::sort(imagenes.begin(), imagenes.end());
  const fs::path carpeta = argv[3];
  if (casos.empty() || imagenes.empty()) {
    std::fputs("tabla_dibujos: la tabla o la carpeta de imágenes está vacía\n", stderr);
    return 1;
  }

  for (const auto& caso : casos) {
    for (const auto& imagen : imagenes) {
      const fs::path destino = carpeta / (caso.nombre + "-" + imagen.filename().string());
      std::vector<std::string> argumentos;
      bool svg = false;
      for (const auto& a : caso.argumentos) {
        if (a == "{imagen}") {
          argumentos.push_back(imagen.generic_string());
        } else if (a == "{svg}") {
          argumentos.push_back(destino.generic_string());
          svg = true;
        } else {
          argumentos.push_back(a);
        }
      }
      cli::Entorno entorno;
      entorno.hay_que_parar = [] { return false; };
      const auto desenlace = cli::ejecutar(argumentos, entorno);
      std::string bytes;
      if (const auto* r = std::get_if<cli::Reproducir>(&desenlace)) {
        for (const auto& f : r->fotogramas) bytes += f + "\f";
        for (const auto& c : r->colores) bytes += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "\n";
      } else if (std::holds_alternative<cli::Imprimir>(desenlace)) {
        const auto m = cli::mostrar(desenlace);
        bytes = m.bytes;
      } else {
        const auto m = cli::mostrar(desenlace);
        std::fprintf(stderr, "tabla_dibujos: %s %s: %s\n", caso.nombre.c_str(),
                     imagen.filename().string().c_str(), m.bytes.c_str());
        return 1;
      }
      if (!svg && !escribir(destino, bytes)) {
        std::fprintf(stderr, "tabla_dibujos: no se pudo escribir %s\n", destino.string().c_str());
        return 1;
      }
    }
  }
  return 0;
}
