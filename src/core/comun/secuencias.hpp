// The terminal escape sequences the system writes, in one place: the
// colour of a letter (core filling, gradients) and the cursor and line
// control of the terminal player.
#pragma once

#include <cstddef>
#include <string_view>

namespace tipomorfo::secuencias {

// Followed by "{r};{g};{b}m" in decimal: a 24-bit foreground colour.
inline constexpr std::string_view COLOR = "\x1b[38;2;";
inline constexpr std::string_view RESTABLECER = "\x1b[0m";  // default colours
inline constexpr std::string_view OCULTAR_CURSOR = "\x1b[?25l";
inline constexpr std::string_view MOSTRAR_CURSOR = "\x1b[?25h";
inline constexpr std::string_view BORRAR_RESTO = "\x1b[K";  // erase to the end of the line
// The control sequence introducer; followed by "{n}A" it moves the cursor
// n lines up.
inline constexpr std::string_view CSI = "\x1b[";
// The end of every playback: colours reset, cursor shown, a new line.
inline constexpr std::string_view RESTAURAR = "\x1b[0m\x1b[?25h\n";
// Given back before a stop (Ctrl+Z): the same without the new line.
inline constexpr std::string_view DEVOLVER = "\x1b[0m\x1b[?25h";

// When only the first `escritos` bytes of `texto` reached the terminal: the
// bytes that complete the escape sequence or UTF-8 character they cut, so
// that what follows is not read as part of it (empty when the cut fell
// between whole ones). A sequence longer than any we write is not
// completed.
std::string_view resto_de_secuencia(std::string_view texto, std::size_t escritos) noexcept;

}  // namespace tipomorfo::secuencias
