// Letters: the user's text with its whitespace mode applied, split into
// extended grapheme clusters, plus one separator space between repetitions
// in "normal" mode.
//
// A long text is never copied letter by letter: preparar_letras counts its
// clusters in one pass without storing them, and keeps the text itself (a
// view of the caller's text when the whitespace mode leaves it as it is, a
// normalised copy otherwise). Letters become readable only once the ranges
// a drawing takes are asked for with `preparar`; only those are stored, as
// offsets into the text. preparar_letras_simple is the plain twin: it
// segments the whole normalised text into a list and counts that, and a test
// holds the two equal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/opciones.hpp"
#include "core/comun/resultado.hpp"

namespace tipomorfo {

// The letter indices desde .. desde + cuantas - 1.
struct Tramo {
  std::uint64_t desde = 0;
  std::uint64_t cuantas = 0;
};

class Letras {
 public:
  Letras() = default;

  // Every letter of `lista` readable at once; `propias` of them come from
  // the text (the rest is the separator).
  static Letras de_lista(const std::vector<std::string>& lista, std::uint64_t propias, bool repetir);

  // Letters in all, the separator included.
  std::uint64_t cuantas() const noexcept { return cuantas_; }
  // Letters that come from the text.
  std::uint64_t propias() const noexcept { return propias_; }
  bool repetir() const noexcept { return repetir_; }
  // Bytes of all letters together, and of the longest one (0 without letters).
  std::uint64_t bytes_totales() const noexcept { return bytes_totales_; }
  std::uint64_t bytes_maximos() const noexcept { return bytes_maximos_; }

  // Makes the letters of these ranges (clipped to 0..cuantas()) readable,
  // in place of those asked before. One pass over the text's clusters up to
  // the last letter asked for.
  void preparar(std::vector<Tramo> tramos);
  // Whether letter i can be read now.
  bool disponible(std::uint64_t i) const noexcept;
  // Letter i, which must be available.
  std::string_view letra(std::uint64_t i) const noexcept;
  // Whether letter i, which must be available, shows anything (not White_Space only).
  bool visible(std::uint64_t i) const noexcept;
  // Both at once, from one look-up of the letter's window: what the filling
  // reads for every cell.
  struct Leida {
    std::string_view texto;
    bool visible = false;
  };
  Leida leer(std::uint64_t i) const noexcept;
  // Whether letters i, i + 1, … show anything, one byte each (non-zero when
  // it does), up to the end of the stretch read together with letter i: a
  // letter not available gives none.
  std::span<const std::uint8_t> visibles_desde(std::uint64_t i) const noexcept;

 private:
  // Letters primera .. primera + visibles.size() - 1; letter primera + k is
  // text bytes limites[k] .. limites[k + 1].
  struct Ventana {
    std::uint64_t primera = 0;
    std::vector<std::uint64_t> limites;
    std::vector<std::uint8_t> visibles;
    std::uint64_t fin() const noexcept { return primera + visibles.size(); }
  };

  std::string_view texto() const noexcept { return propio_ ? std::string_view(copia_) : externo_; }
  const Ventana* ventana_de(std::uint64_t i) const noexcept;

  std::string copia_;         // the normalised text when it is not the caller's
  std::string_view externo_;  // the caller's text, when it serves as it is
  bool propio_ = true;
  bool completa_ = false;     // every letter is stored (de_lista)
  bool separador_ = false;    // letter propias_ is the separator " "
  bool repetir_ = true;
  std::uint64_t cuantas_ = 0;
  std::uint64_t propias_ = 0;
  std::uint64_t bytes_totales_ = 0;
  std::uint64_t bytes_maximos_ = 0;
  std::vector<Ventana> ventanas_;

  friend Resultado<Letras> preparar_letras(std::string_view, Espacios, bool);
};

// TextoVacio when the text is empty or only whitespace (before any mode).
// The letters keep a view of `texto` when the mode leaves it unchanged:
// `texto` must outlive them.
Resultado<Letras> preparar_letras(std::string_view texto, Espacios espacios, bool repetir);
// The plain twin: the whole normalised text split into a list, every letter
// readable.
Resultado<Letras> preparar_letras_simple(std::string_view texto, Espacios espacios, bool repetir);

std::string normalizar_espacios(std::string_view texto, Espacios espacios);

// The clusters of the text with its whitespace mode applied (no separator,
// no emptiness test), counted without storing them; contar_letras_simple
// normalises into a copy, splits it into a list and counts that.
std::uint64_t contar_letras(std::string_view texto, Espacios espacios);
std::uint64_t contar_letras_simple(std::string_view texto, Espacios espacios);

}  // namespace tipomorfo
