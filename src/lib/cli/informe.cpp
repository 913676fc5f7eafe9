/*
 * Builds the analysis report by appending to one string, section by section: totals, template,
 * reference widths and, when a text was measured, how it fits. The section helpers share the two
 * padding functions, which line up the columns, and each leaves its last line ended, so the order
 * of the calls is the order on screen. Trailing whitespace is cut once, at the end.
 */
#include "lib/cli/informe.hpp"

#include <algorithm>
#include <string_view>

#include "core/comun/texto.hpp"
#include "core/comun/unicode.hpp"

namespace tipomorfo::cli {

namespace {

// Characters (code points) of a UTF-8 text: alignment is measured in what a
// terminal shows, not in bytes.
std::size_t caracteres(std::string_view texto) {
  // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 continue a character. "│"
  // takes three bytes, E2 94 82, and only E2 is counted, so it measures 1.
  return static_cast<std::size_t>(std::count_if(
      texto.begin(), texto.end(), [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
}

void a_la_izquierda(std::string& salida, std::string_view texto, std::size_t ancho) {
  salida += texto;
  const std::size_t n = caracteres(texto);
  // The test also keeps the unsigned subtraction from wrapping when the text is wider than the
  // column.
  if (n < ancho) salida.append(ancho - n, ' ');
}

// Numbers are ASCII, so bytes and characters agree. A longer value is
// never cut; it just takes more room.
void a_la_derecha(std::string& salida, std::uint64_t numero, std::size_t ancho) {
  const std::string texto = std::to_string(numero);
  if (texto.size() < ancho) salida.append(ancho - texto.size(), ' ');
  salida += texto;
}

void plantilla(std::string& salida, const Analisis& a) {
  std::vector<std::string_view> lineas = partir_lineas(a.plantilla);
  // Only the views are shortened, so the analysis keeps its "\r\n" line ends while none reaches
  // the report.
  for (std::string_view& linea : lineas)
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  std::size_t ancho = 0;
  for (const std::string_view linea : lineas) ancho = std::max(ancho, linea.size());
  // The shorter of the two lists decides, so neither index can run past its end.
  const std::size_t n = std::min(lineas.size(), a.letras_por_fila.size());
  for (std::size_t i = 0; i < n; ++i) {
    salida += "  ";
    a_la_izquierda(salida, lineas[i], ancho);
    salida += "  │ ";
    a_la_derecha(salida, a.letras_por_fila[i], 3);
    salida += '\n';
  }
}

void otros_anchos(std::string& salida, const Analisis& a) {
  salida += "\nOtros anchos:\n  ancho  filas  letras  ≈palabras\n";
  // Each number ends under the last character of its header word.
  for (const AnchoReferencia& r : a.letras_por_ancho) {
    salida += "  ";
    a_la_derecha(salida, r.ancho, 5);
    salida += "  ";
    a_la_derecha(salida, r.filas, 5);
    salida += "  ";
    a_la_derecha(salida, r.letras, 6);
    salida += "  ";
    // Whole division rounds down: a width that holds fewer letters than one word counts shows 0.
    a_la_derecha(salida, r.letras / LETRAS_POR_PALABRA, 9);
    salida += '\n';
  }
}

void tu_texto(std::string& salida, const Analisis& a) {
  // Read without a test, so this may only be called when texto_letras has a value.
  const std::uint64_t texto = *a.texto_letras;
  salida += "\nTu texto: " + std::to_string(texto) + " letras. ";
  // With no recommendation the sentence is left out; a failed one puts its error text in the same
  // place.
  if (a.ancho_recomendado) {
    const Resultado<std::uint64_t>& recomendado = *a.ancho_recomendado;
    if (recomendado.ok()) {
      salida += "Cabe completo desde " + std::to_string(recomendado.valor()) + " columnas (-w auto). ";
    } else {
      salida += recomendado.error().texto() + ". ";
    }
  }
  salida += "A " + std::to_string(a.ancho) + " columnas ";
  // Comparing first means the smaller count is always taken from the larger: room for 120 and a
  // text of 150 gives "faltan 30 letras".
  if (a.letras == texto) {
    salida += "cabe exacto.\n";
  } else if (a.letras < texto) {
    salida += "faltan " + std::to_string(texto - a.letras) + " letras.\n";
  } else {
    salida += "sobran " + std::to_string(a.letras - texto) + " letras.\n";
  }
}

}  // namespace

std::string informe_analisis(const Analisis& a) {
  std::string salida;
  salida += "Silueta a " + std::to_string(a.ancho) + " columnas × " + std::to_string(a.filas) + " filas\n";
  salida += "Caben " + std::to_string(a.letras) + " letras (los espacios cuentan) ≈ " +
            std::to_string(a.palabras_aprox()) + " palabras\n";
  salida += "Tramos: " + std::to_string(a.tramos) + " (de " + std::to_string(a.tramo_min) + " a " +
            std::to_string(a.tramo_max) + " letras); cada hueco entre tramos puede partir una palabra\n";
  salida += "\nPlantilla (letras por fila a la derecha):\n";
  plantilla(salida, a);
  otros_anchos(salida, a);
  if (a.texto_letras) tu_texto(salida, a);

  // No whitespace at the end: the caller adds the single final "\n".
  const std::string_view sin_finales = recortar_espacios(salida);
  // The view's offset plus its length is where the kept text ends, so only the tail is dropped,
  // even if the view starts later than the string: offset 2 and length 10 keep 12 bytes.
  salida.resize(static_cast<std::size_t>(sin_finales.data() - salida.data()) + sin_finales.size());
  return salida;
}

}  // namespace tipomorfo::cli
