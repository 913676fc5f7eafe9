// The analysis report, compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "lib/cli/informe.hpp"

namespace tipomorfo::cli {
namespace {

// A small analysis: three rows of lengths 3, 7 and 5.
Analisis base() {
  Analisis a;
  a.ancho = 60;
  a.filas = 3;
  a.letras = 13;
  // The counts add up to letras, 3 + 7 + 3 = 13, and match the # in each line of plantilla: the
  // last one spans five columns but holds three letters.
  a.letras_por_fila = {3, 7, 3};
  a.tramos = 4;
  a.tramo_min = 1;
  a.tramo_max = 7;
  a.plantilla = "###\n#######\n# # #";
  return a;
}

// Words are letters divided by six, rounded down, so 13 gives 2. Template lines are padded to the
// widest, seven columns here, to keep the bars aligned. The text ends without a newline, so
// whatever follows must bring its own.
const std::string cabecera_base =
    "Silueta a 60 columnas × 3 filas\n"
    "Caben 13 letras (los espacios cuentan) ≈ 2 palabras\n"
    "Tramos: 4 (de 1 a 7 letras); cada hueco entre tramos puede partir una palabra\n"
    "\n"
    "Plantilla (letras por fila a la derecha):\n"
    "  ###      │   3\n"
    "  #######  │   7\n"
    "  # # #    │   3\n"
    "\n"
    "Otros anchos:\n"
    "  ancho  filas  letras  ≈palabras";

TEST(InformeAnalisis, SinTextoNiOtrosAnchosTerminaEnLaCabeceraDeLaTabla) {
  EXPECT_EQ(informe_analisis(base()), cabecera_base);
}

// Numbers are right-aligned under their headings, and one too wide for its column pushes the rest
// of the row along instead of being cut, as 100000 does in a column of five. Each row starts with
// the newline, so none trails.
TEST(InformeAnalisis, LineasDeLaTablaDeOtrosAnchos) {
  Analisis a = base();
  a.letras_por_ancho = {{30, 2, 5}, {120, 57, 3456}, {100000, 123456, 1234567}};
  EXPECT_EQ(informe_analisis(a), cabecera_base +
                                     "\n"
                                     "     30      2       5          0\n"
                                     "    120     57    3456        576\n"
                                     "  100000  123456  1234567     205761");
}

TEST(InformeAnalisis, CuentaLargaYFilaVaciaDeLaPlantilla) {
  Analisis a = base();
  a.letras = 5;
  // A count of 1234 outgrows the three places kept for it, and the empty row still gets four
  // spaces before its bar.
  a.letras_por_fila = {1234, 0, 1};
  a.plantilla = "####\n\n#";
  const std::string informe = informe_analisis(a);
  EXPECT_NE(informe.find("≈ 0 palabras\n"), std::string::npos);
  EXPECT_NE(informe.find("\n"
                         "  ####  │ 1234\n"
                         "        │   0\n"
                         "  #     │   1\n"),
            std::string::npos);
}

TEST(InformeAnalisis, FrasesDelTexto) {
  struct Caso {
    const char* nombre;
    std::uint64_t texto_letras;
    // Either the advised width or the error whose text the report prints in its place.
    Resultado<std::uint64_t> recomendado;
    std::string final;
  };
  const Caso casos[] = {
      {"exacto", 13, std::uint64_t{42},
       "\n\nTu texto: 13 letras. Cabe completo desde 42 columnas (-w auto). A 60 columnas cabe exacto."},
      {"faltan", 20, std::uint64_t{75},
       "\n\nTu texto: 20 letras. Cabe completo desde 75 columnas (-w auto). A 60 columnas faltan 7 letras."},
      {"no cabe", 5000, ErrorDibujo::no_cabe(5000, 4321),
       "\n\nTu texto: 5000 letras. el texto tiene 5000 letras y la silueta admite como mucho 4321 (con "
       "1000 columnas). A 60 columnas faltan 4987 letras."},
      {"solo espacios", 0, ErrorDibujo::texto_vacio(),
       "\n\nTu texto: 0 letras. el texto está vacío. A 60 columnas sobran 13 letras."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Analisis a = base();
    // The last sentence compares these letters with the 13 that fit: 20 lack 7, 0 leave 13 over.
    // With both fields unset, as base() leaves them, the report has no such paragraph.
    a.texto_letras = c.texto_letras;
    a.ancho_recomendado = c.recomendado;
    EXPECT_EQ(informe_analisis(a), cabecera_base + c.final);
  }
}

TEST(InformeAnalisis, PlantillaMasAnchaQue65535Columnas) {
  // Laid out like any other: filled to the widest line, "│" after it.
  Analisis a = base();
  a.filas = 2;
  a.letras_por_fila = {70000, 1};
  a.plantilla = std::string(70000, '#') + "\n#";
  const std::string informe = informe_analisis(a);
  EXPECT_NE(informe.find("  " + std::string(70000, '#') + "  │ 70000\n"), std::string::npos);
  // One letter and 69999 spaces make up the 70000 columns; a width kept in 16 bits would wrap to
  // 4464.
  EXPECT_NE(informe.find("\n  #" + std::string(69999, ' ') + "  │   1\n"), std::string::npos);
}

}  // namespace
}  // namespace tipomorfo::cli
