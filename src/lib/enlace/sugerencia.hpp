// The "Did you mean ...?" suggestion CPython 3.13+ adds to its message for
// an unknown keyword argument, so that the binding words that mistake as a
// Python function of the same signature would.
//
// sugerir_nombre(nombre, candidatos) picks the candidate closest to `nombre`
// by an edit distance over UTF-8 bytes in which a change of letter case
// costs 1 and any other insertion, deletion or substitution costs 2. A
// candidate qualifies when its distance is at most (|nombre| + |candidato|
// + 3) * 2 / 6 (about a third of the characters involved); the first
// candidate with the smallest distance wins. Nothing is suggested from more
// than 750 candidates, for names over 40 bytes once common ends are
// trimmed, or for a candidate equal to `nombre`.
//
//   sugerir_nombre("colour", {"ancho", "color"})  -> "color"
//   sugerir_nombre("x", {"ancho", "color"})       -> nullopt
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tipomorfo::enlace {

std::optional<std::string> sugerir_nombre(std::string_view nombre,
                                          std::span<const char* const> candidatos);

}  // namespace tipomorfo::enlace
