#include "core/dibujo/letras.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <optional>

#include "core/comun/unicode.hpp"

namespace tipomorfo {

namespace {

// Length in bytes of the code point at the start of a non-empty text and
// whether it is whitespace. A byte that does not start a valid sequence is
// taken alone and counts as a visible character, so broken input passes
// through unchanged instead of being lost.
struct Caracter {
  std::size_t largo;
  bool blanco;
};

Caracter primer_caracter(std::string_view texto) noexcept {
  const auto b = static_cast<unsigned char>(texto[0]);
  if (b < 0x80) return {1, es_espacio_ascii(b)};  // ASCII is its own code point
  utf8proc_int32_t c = -1;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(texto.data()),
                                  static_cast<utf8proc_ssize_t>(texto.size()), &c);
  if (n <= 0 || c < 0) return {1, false};
  return {static_cast<std::size_t>(n), es_espacio_unicode(static_cast<char32_t>(c))};
}

std::string normal(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  bool espacio_pendiente = false;
  while (!texto.empty()) {
    const Caracter c = primer_caracter(texto);
    if (c.blanco) {
      espacio_pendiente = !s.empty();
    } else {
      if (espacio_pendiente) s.push_back(' ');
      espacio_pendiente = false;
      s.append(texto.substr(0, c.largo));
    }
    texto.remove_prefix(c.largo);
  }
  return s;
}

std::string sin_espacios(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  while (!texto.empty()) {
    const Caracter c = primer_caracter(texto);
    if (!c.blanco) s.append(texto.substr(0, c.largo));
    texto.remove_prefix(c.largo);
  }
  return s;
}

std::string todos(std::string_view texto) {
  // CR LF counts as one line break, so it must become one space.
  std::string lf;
  lf.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') continue;
    lf.push_back(texto[i]);
  }
  // The final line breaks of a file or of standard input are not part of
  // the message; any other trailing whitespace is.
  while (!lf.empty() && lf.back() == '\n') lf.pop_back();

  std::string s;
  s.reserve(lf.size());
  std::string_view resto = lf;
  while (!resto.empty()) {
    const Caracter c = primer_caracter(resto);
    if (c.blanco) {
      s.push_back(' ');
    } else {
      s.append(resto.substr(0, c.largo));
    }
    resto.remove_prefix(c.largo);
  }
  return s;
}

// The normalised text when it is a piece of the text itself, so that no copy
// is needed; empty when the mode changes something inside it. In "normal"
// mode that is a text whose inner whitespace is single U+0020 characters;
// "sin" allows no inner whitespace; "todos" allows only U+0020 before the
// final line breaks (LF or CR LF). Leading and trailing whitespace the mode
// drops is simply left out of the piece. A test holds it equal to
// normalizar_espacios wherever it answers.
std::optional<std::string_view> como_vista(std::string_view texto, Espacios espacios) {
  if (espacios == Espacios::Todos) {
    std::size_t fin = texto.size();
    while (fin > 0 && texto[fin - 1] == '\n') {
      --fin;
      if (fin > 0 && texto[fin - 1] == '\r') --fin;
    }
    for (std::size_t i = 0; i < fin;) {
      const Caracter c = primer_caracter(texto.substr(i, fin - i));
      if (c.blanco && texto[i] != ' ') return std::nullopt;
      i += c.largo;
    }
    return texto.substr(0, fin);
  }
  // Normal and Sin: from the first visible character to the end of the last.
  constexpr std::size_t NINGUNO = std::string_view::npos;
  std::size_t primero = NINGUNO;
  std::size_t fin = 0;
  bool hueco = false;      // whitespace since the last visible character
  bool hueco_malo = false;  // ... that the mode would change
  for (std::size_t i = 0; i < texto.size();) {
    const Caracter c = primer_caracter(texto.substr(i));
    if (c.blanco) {
      if (primero != NINGUNO) {
        hueco_malo = hueco_malo || hueco || espacios == Espacios::Sin || texto[i] != ' ';
        hueco = true;
      }
    } else {
      if (hueco_malo) return std::nullopt;
      if (primero == NINGUNO) primero = i;
      hueco = false;
      fin = i + c.largo;
    }
    i += c.largo;
  }
  if (primero == NINGUNO) return std::string_view{};
  return texto.substr(primero, fin - primero);
}

// Clusters of an already normalised text, and the longest one's length.
struct Cuenta {
  std::uint64_t letras = 0;
  std::uint64_t mayor = 0;
};

Cuenta contar(std::string_view texto) noexcept {
  Cuenta c;
  while (!texto.empty()) {
    const std::size_t n = largo_primer_grafema(texto);
    ++c.letras;
    if (n > c.mayor) c.mayor = n;
    texto.remove_prefix(n);
  }
  return c;
}

bool se_ve(std::string_view letra) noexcept { return !es_blanco(letra); }

// se_ve for the letters read from the text: a letter of one ASCII byte is
// seen unless it is whitespace, without the trimming es_blanco does. The
// list of de_lista keeps se_ve, so the test against it checks this one.
bool se_ve_rapido(std::string_view letra) noexcept {
  const auto b = static_cast<unsigned char>(letra[0]);
  if (letra.size() == 1 && b < 0x80) return !es_espacio_ascii(b);
  return se_ve(letra);
}

constexpr std::string_view SEPARADOR = " ";

}  // namespace

std::string normalizar_espacios(std::string_view texto, Espacios espacios) {
  switch (espacios) {
    case Espacios::Sin:
      return sin_espacios(texto);
    case Espacios::Todos:
      return todos(texto);
    case Espacios::Normal:
      break;
  }
  return normal(texto);
}

std::uint64_t contar_letras(std::string_view texto, Espacios espacios) {
  if (const auto vista = como_vista(texto, espacios)) return contar(*vista).letras;
  return contar(normalizar_espacios(texto, espacios)).letras;
}

std::uint64_t contar_letras_simple(std::string_view texto, Espacios espacios) {
  return separar_grafemas(normalizar_espacios(texto, espacios)).size();
}

Letras Letras::de_lista(const std::vector<std::string>& lista, std::uint64_t propias, bool repetir) {
  Letras l;
  l.completa_ = true;
  l.repetir_ = repetir;
  l.propias_ = propias;
  l.cuantas_ = lista.size();
  Ventana v;
  v.limites.push_back(0);
  for (const std::string& letra : lista) {
    l.copia_ += letra;
    v.limites.push_back(l.copia_.size());
    v.visibles.push_back(se_ve(letra) ? 1 : 0);
    l.bytes_maximos_ = std::max<std::uint64_t>(l.bytes_maximos_, letra.size());
  }
  l.bytes_totales_ = l.copia_.size();
  l.ventanas_.push_back(std::move(v));
  return l;
}

const Letras::Ventana* Letras::ventana_de(std::uint64_t i) const noexcept {
  // Cells read the letters in order, mostly from one window: the last one
  // is tried before the search.
  if (!ventanas_.empty() && i >= ventanas_.back().primera && i < ventanas_.back().fin()) return &ventanas_.back();
  // Windows are sorted and disjoint; there are few of them.
  auto it = std::upper_bound(ventanas_.begin(), ventanas_.end(), i,
                             [](std::uint64_t x, const Ventana& v) { return x < v.primera; });
  if (it == ventanas_.begin()) return nullptr;
  --it;
  return i < it->fin() ? &*it : nullptr;
}

bool Letras::disponible(std::uint64_t i) const noexcept {
  if (i >= cuantas_) return false;
  if (separador_ && i == propias_) return true;
  return ventana_de(i) != nullptr;
}

std::string_view Letras::letra(std::uint64_t i) const noexcept { return leer(i).texto; }

Letras::Leida Letras::leer(std::uint64_t i) const noexcept {
  if (separador_ && i == propias_) return {SEPARADOR, false};
  const Ventana* v = ventana_de(i);
  if (v == nullptr) return {};
  const std::uint64_t k = i - v->primera;
  return {texto().substr(v->limites[k], v->limites[k + 1] - v->limites[k]), v->visibles[k] != 0};
}

bool Letras::visible(std::uint64_t i) const noexcept { return leer(i).visible; }

std::span<const std::uint8_t> Letras::visibles_desde(std::uint64_t i) const noexcept {
  static constexpr std::uint8_t SEPARADOR_VISIBLE = 0;  // the separator is a blank
  if (separador_ && i == propias_) return {&SEPARADOR_VISIBLE, 1};
  const Ventana* v = ventana_de(i);
  if (v == nullptr) return {};
  return {v->visibles.data() + (i - v->primera), static_cast<std::size_t>(v->fin() - i)};
}

void Letras::preparar(std::vector<Tramo> tramos) {
  if (completa_) return;
  // Only letters of the text are stored; the separator is always there.
  for (Tramo& t : tramos) {
    if (t.desde >= propias_) t.cuantas = 0;
    t.cuantas = std::min(t.cuantas, propias_ - std::min(t.desde, propias_));
  }
  std::erase_if(tramos, [](const Tramo& t) { return t.cuantas == 0; });
  std::sort(tramos.begin(), tramos.end(), [](const Tramo& a, const Tramo& b) { return a.desde < b.desde; });
  std::vector<Tramo> unidos;
  for (const Tramo& t : tramos) {
    if (!unidos.empty() && t.desde <= unidos.back().desde + unidos.back().cuantas) {
      Tramo& u = unidos.back();
      u.cuantas = std::max(u.desde + u.cuantas, t.desde + t.cuantas) - u.desde;
    } else {
      unidos.push_back(t);
    }
  }

  ventanas_.clear();
  const std::string_view todo = texto();
  std::string_view resto = todo;
  std::uint64_t indice = 0;
  for (const Tramo& t : unidos) {
    for (; indice < t.desde; ++indice) resto.remove_prefix(largo_primer_grafema(resto));
    Ventana v;
    v.primera = t.desde;
    v.limites.reserve(t.cuantas + 1);
    v.visibles.reserve(t.cuantas);
    v.limites.push_back(todo.size() - resto.size());
    for (; indice < t.desde + t.cuantas; ++indice) {
      const std::size_t n = largo_primer_grafema(resto);
      v.visibles.push_back(se_ve_rapido(resto.substr(0, n)) ? 1 : 0);
      resto.remove_prefix(n);
      v.limites.push_back(todo.size() - resto.size());
    }
    ventanas_.push_back(std::move(v));
  }
}

Resultado<Letras> preparar_letras(std::string_view texto, Espacios espacios, bool repetir) {
  // Judged on the text as given: in "todos" mode a text of blanks would
  // otherwise draw a figure full of spaces.
  if (es_blanco(texto)) return ErrorDibujo::texto_vacio();

  Letras letras;
  letras.repetir_ = repetir;
  if (const auto vista = como_vista(texto, espacios)) {
    letras.externo_ = *vista;
    letras.propio_ = false;
  } else {
    letras.copia_ = normalizar_espacios(texto, espacios);
  }
  const Cuenta cuenta = contar(letras.texto());
  letras.propias_ = cuenta.letras;
  letras.bytes_maximos_ = cuenta.mayor;
  letras.bytes_totales_ = letras.texto().size();
  letras.separador_ = repetir && espacios == Espacios::Normal;
  letras.cuantas_ = letras.propias_;
  if (letras.separador_) {
    ++letras.cuantas_;
    letras.bytes_totales_ += SEPARADOR.size();
    letras.bytes_maximos_ = std::max<std::uint64_t>(letras.bytes_maximos_, SEPARADOR.size());
  }
  return letras;
}

Resultado<Letras> preparar_letras_simple(std::string_view texto, Espacios espacios, bool repetir) {
  if (es_blanco(texto)) return ErrorDibujo::texto_vacio();
  std::vector<std::string> lista = separar_grafemas(normalizar_espacios(texto, espacios));
  const std::uint64_t propias = lista.size();
  if (repetir && espacios == Espacios::Normal) lista.emplace_back(SEPARADOR);
  return Letras::de_lista(lista, propias, repetir);
}

}  // namespace tipomorfo
