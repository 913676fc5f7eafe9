#include "core/dibujo/relleno.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "core/comun/secuencias.hpp"
#include "core/comun/unicode.hpp"

namespace tipomorfo {

namespace {

// The letters with the counter's rule, worked out once per call instead of
// once per cell.
class Fuente {
 public:
  explicit Fuente(const Letras& letras) : letras_(letras), n_(letras.cuantas()) {}

  // Index of the letter for the current counter (n_ for a blank cell), and
  // the counter moved on by one cell.
  std::uint64_t tomar(std::uint64_t& contador) const noexcept {
    const std::uint64_t i = contador;
    if (letras_.repetir()) {
      if (n_ != 0) contador = (i + 1 == n_) ? 0 : i + 1;
    } else if (i < n_) {
      contador = i + 1;
    }
    return i;
  }

  bool hay(std::uint64_t i) const noexcept { return i < n_; }
  Letras::Leida leer(std::uint64_t i) const noexcept { return letras_.leer(i); }
  bool repetir() const noexcept { return letras_.repetir(); }
  std::uint64_t bytes_totales() const noexcept { return letras_.bytes_totales(); }
  // Bytes of the average letter, rounded up; at least 1.
  std::uint64_t bytes_medios() const noexcept {
    const std::uint64_t bytes = letras_.bytes_totales();
    return n_ == 0 ? 1 : std::max<std::uint64_t>(1, bytes / n_ + (bytes % n_ != 0));
  }

 private:
  const Letras& letras_;
  std::uint64_t n_;
};

// The decimal digits of every byte value, so that a colour sequence is
// three fixed copies instead of three conversions.
struct Cifras {
  char texto[256][4] = {};  // the digits, then room the copy may overwrite
  std::uint8_t largo[256] = {};
  constexpr Cifras() noexcept {
    for (int v = 0; v < 256; ++v) {
      int n = 0;
      if (v >= 100) texto[v][n++] = static_cast<char>('0' + v / 100);
      if (v >= 10) texto[v][n++] = static_cast<char>('0' + v / 10 % 10);
      texto[v][n++] = static_cast<char>('0' + v % 10);
      largo[v] = static_cast<std::uint8_t>(n);
    }
  }
};
inline constexpr Cifras CIFRAS{};

void escribir_color(std::string& salida, Rgb c) {
  // The colour sequence's start and three numbers of at most three digits,
  // each followed by ';' or 'm': 19 bytes at most. Each number's four bytes
  // are copied whole and the separator written over what follows it.
  char buf[secuencias::COLOR.size() + 3 * 4];
  secuencias::COLOR.copy(buf, secuencias::COLOR.size());
  char* p = buf + secuencias::COLOR.size();
  const std::uint8_t partes[3] = {c.r, c.g, c.b};
  for (std::size_t i = 0; i < 3; ++i) {
    std::memcpy(p, CIFRAS.texto[partes[i]], 4);
    p += CIFRAS.largo[partes[i]];
    *p++ = i < 2 ? ';' : 'm';
  }
  salida.append(buf, p);
}

// Most letters are one byte: a push_back, not append's general copy.
inline void anadir(std::string& salida, std::string_view texto) {
  if (texto.size() == 1) {
    salida.push_back(texto[0]);
  } else {
    salida.append(texto);
  }
}

// Appends the line for row `fila`. Colour sequences are only written right
// before a visible letter, so cutting the line after its last visible cell
// never cuts a sequence off.
void componer(std::string& salida, std::uint64_t fila, const Rejilla& rejilla,
              const ColoresRejilla* colores, const Fuente& fuente, std::uint64_t& contador,
              std::uint64_t izquierda) {
  if (fila >= rejilla.num_filas || izquierda >= rejilla.columnas) return;
  const std::uint8_t* celdas = rejilla.fila(fila).data();
  const bool con_color = colores != nullptr && fila < colores->num_filas;
  const std::size_t inicio = salida.size();
  std::size_t fin = inicio;
  bool hay_activo = false;
  Rgb activo;
  for (std::uint64_t c = izquierda; c < rejilla.columnas; ++c) {
    if (celdas[c] == 0) {
      salida.push_back(' ');
      continue;
    }
    const std::uint64_t i = fuente.tomar(contador);
    if (!fuente.hay(i)) {
      salida.push_back(' ');
      continue;
    }
    const Letras::Leida letra = fuente.leer(i);
    const std::string_view texto = letra.texto;
    if (letra.visible) {
      if (con_color && c < colores->columnas) {
        const Rgb& rgb = colores->en(fila, c);
        if (!hay_activo || !(rgb == activo)) {
          escribir_color(salida, rgb);
          activo = rgb;
          hay_activo = true;
        }
      }
      anadir(salida, texto);
      fin = salida.size();
    } else {
      anadir(salida, texto);
    }
  }
  salida.resize(fin);
  if (hay_activo) salida.append(secuencias::RESTABLECER);
}

struct Recorte {
  std::uint64_t arriba = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t abajo = 0;
  std::uint64_t izquierda = std::numeric_limits<std::uint64_t>::max();
  bool vacio() const noexcept { return arriba == std::numeric_limits<std::uint64_t>::max(); }
};

Recorte recorte_comun(const std::vector<Rejilla>& rejillas) {
  Recorte r;
  for (const Rejilla& rejilla : rejillas) {
    for (std::uint64_t f = 0; f < rejilla.num_filas; ++f) {
      const auto fila = rejilla.fila(f);
      const auto primera = std::find_if(fila.begin(), fila.end(), [](std::uint8_t v) { return v != 0; });
      if (primera == fila.end()) continue;
      r.arriba = std::min(r.arriba, f);
      r.abajo = std::max(r.abajo, f);
      r.izquierda = std::min<std::uint64_t>(r.izquierda, static_cast<std::uint64_t>(primera - fila.begin()));
    }
  }
  return r;
}

// A first guess at a frame's size, its colour sequences included, so that
// the text grows in few steps. The guess is capped: a text without
// repetition can be far shorter than its grid, and a large grid must not
// reserve memory it will never fill.
std::size_t tamano_previsto(const Recorte& recorte, const Rejilla& rejilla, const Fuente& fuente, bool color) {
  constexpr std::uint64_t TOPE = std::uint64_t{1} << 28;
  const std::uint64_t lineas = recorte.abajo - recorte.arriba + 1;
  const std::uint64_t ancho =
      rejilla.columnas > recorte.izquierda ? rejilla.columnas - recorte.izquierda : 0;
  std::uint64_t base = 0;
  if (__builtin_mul_overflow(lineas, ancho + 1, &base)) return TOPE;
  std::uint64_t total = 0;
  if (fuente.repetir()) {
    if (__builtin_mul_overflow(base, fuente.bytes_medios(), &total)) return TOPE;
  } else if (__builtin_add_overflow(base, fuente.bytes_totales(), &total)) {
    return TOPE;
  }
  if (color) {
    // A sequence at most before every figure cell and a reset a line; the
    // grid has fewer than 2^32 cells, so nothing overflows.
    std::uint64_t figura = 0;
    for (const std::uint8_t c : rejilla.celdas) figura += c != 0;
    const std::uint64_t escapes = figura * (secuencias::COLOR.size() + sizeof("255;255;255m") - 1) +
                                  lineas * secuencias::RESTABLECER.size();
    if (__builtin_add_overflow(total, escapes, &total)) return TOPE;
  }
  return static_cast<std::size_t>(std::min(total, TOPE));
}

}  // namespace

std::uint64_t contador_inicial(const Letras& letras, std::uint64_t desfase) noexcept {
  const std::uint64_t n = letras.cuantas();
  if (letras.repetir()) return n == 0 ? 0 : desfase % n;
  return std::min(desfase, n);
}

Rejilla celdas_con_letra_visible(const Rejilla& rejilla, const Letras& letras, std::uint64_t desfase) {
  // Figure cells take letters in reading order, as componer gives them.
  // Consecutive letters are looked up as one stretch, not one by one.
  const Fuente fuente(letras);
  std::uint64_t contador = contador_inicial(letras, desfase);
  Rejilla visibles = rejilla;
  std::span<const std::uint8_t> tramo;
  std::uint64_t primera = 0;  // the letter of tramo[0]
  for (std::uint8_t& celda : visibles.celdas) {
    if (celda == 0) continue;
    const std::uint64_t i = fuente.tomar(contador);
    if (!fuente.hay(i)) {
      celda = 0;
      continue;
    }
    if (i < primera || i - primera >= tramo.size()) {
      tramo = letras.visibles_desde(i);
      primera = i;
    }
    celda = !tramo.empty() && tramo[i - primera] != 0 ? 1 : 0;
  }
  return visibles;
}

std::string componer_fila(std::uint64_t fila, const Rejilla& rejilla, const ColoresRejilla* colores,
                          const Letras& letras, std::uint64_t& contador, std::uint64_t izquierda) {
  const Fuente fuente(letras);
  std::string linea;
  componer(linea, fila, rejilla, colores, fuente, contador, izquierda);
  return linea;
}

Resultado<std::vector<std::string>> rellenar(const std::vector<Rejilla>& rejillas,
                                             const std::vector<ColoresRejilla>& colores,
                                             const Letras& letras,
                                             const std::vector<std::uint64_t>& desfases) {
  if (rejillas.empty()) return ErrorDibujo::sin_silueta();
  const Recorte recorte = recorte_comun(rejillas);
  if (recorte.vacio()) return ErrorDibujo::sin_silueta();

  const Fuente fuente(letras);
  const std::size_t fotogramas = std::min(rejillas.size(), desfases.size());
  std::vector<std::string> textos;
  textos.reserve(fotogramas);
  for (std::size_t h = 0; h < fotogramas; ++h) {
    const Rejilla& rejilla = rejillas[h];
    const ColoresRejilla* color = h < colores.size() ? &colores[h] : nullptr;
    std::uint64_t contador = contador_inicial(letras, desfases[h]);
    std::string texto;
    texto.reserve(tamano_previsto(recorte, rejilla, fuente, color != nullptr));
    for (std::uint64_t f = recorte.arriba; f <= recorte.abajo; ++f) {
      if (f != recorte.arriba) texto.push_back('\n');
      componer(texto, f, rejilla, color, fuente, contador, recorte.izquierda);
    }
    textos.push_back(std::move(texto));
  }
  return textos;
}

void preparar_para(Letras& letras, const std::vector<Rejilla>& rejillas,
                   const std::vector<std::uint64_t>& desfases) {
  const std::uint64_t n = letras.cuantas();
  std::vector<Tramo> tramos;
  const std::size_t fotogramas = std::min(rejillas.size(), desfases.size());
  for (std::size_t h = 0; h < fotogramas; ++h) {
    std::uint64_t figura = 0;
    for (std::uint8_t c : rejillas[h].celdas) figura += c != 0;
    const std::uint64_t desde = contador_inicial(letras, desfases[h]);
    if (letras.repetir() && figura >= n) {
      tramos.push_back({0, n});
    } else if (letras.repetir() && desde + figura > n) {  // wraps around to the first letters
      tramos.push_back({desde, n - desde});
      tramos.push_back({0, desde + figura - n});
    } else {
      tramos.push_back({desde, figura});
    }
  }
  letras.preparar(std::move(tramos));
}

std::uint64_t cota_bytes_texto(const std::vector<Rejilla>& rejillas, const Letras& letras,
                               bool color) noexcept {
  constexpr std::uint64_t SECUENCIA = secuencias::COLOR.size() + sizeof("255;255;255m") - 1;
  constexpr std::uint64_t FIN_DE_LINEA = secuencias::RESTABLECER.size() + 1;
  std::uint64_t letra = std::max<std::uint64_t>(1, letras.bytes_maximos());
  if (color) letra += SECUENCIA;
  // Grids hold fewer than 2^32 cells and the letter is capped at 2^31 bytes,
  // so no product overflows; the sum stops once past the limit.
  letra = std::min<std::uint64_t>(letra, std::uint64_t{1} << 31);
  std::uint64_t total = 0;
  for (const Rejilla& r : rejillas) {
    std::uint64_t figura = 0;
    for (std::uint8_t c : r.celdas) figura += c;
    total += figura * letra + (r.celdas.size() - figura) + r.num_filas * FIN_DE_LINEA;
    if (total > BYTES_TEXTO_MAXIMOS) return BYTES_TEXTO_MAXIMOS + 1;
  }
  return total;
}

}  // namespace tipomorfo
