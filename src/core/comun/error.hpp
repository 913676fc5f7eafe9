// ErrorDibujo: the only error type of the drawing core, with the display
// text users see. Five kinds; ImagenIlegible carries the picture decoder's
// own error, which tells input/output failures apart from decoding ones.
#pragma once

#include <cstdint>
#include <string>

namespace tipomorfo {

// The picture decoder's error as cargar_imagen hands it on.
struct ErrorImagen {
  // true when opening the file or reading the input failed (the Python
  // module raises OSError for these); false for every decoding failure.
  bool es_entrada_salida = false;
  // Operating-system error number of an input/output failure, 0 when the
  // failure did not come from the system (an unexpected end of input).
  int codigo_os = 0;
  // One-line English text, e.g. "Memory limit exceeded" or, for an
  // operating-system error, "No such file or directory (os error 2)".
  std::string texto;
  // A wait for the file (a named pipe with no writer, say) was cut short
  // by a signal and the caller's stop check asked to give up; the reason
  // is the caller's. Also an input/output failure, with codigo_os EINTR.
  bool interrumpida = false;

  static ErrorImagen de_sistema(int codigo);      // strerror text + " (os error N)"
  static ErrorImagen de_interrupcion();           // de_sistema(EINTR), interrumpida
  static ErrorImagen fin_inesperado();            // read past the end of the data
  static ErrorImagen de_formato(std::string texto);

  bool operator==(const ErrorImagen&) const = default;
};

enum class TipoError : std::uint8_t {
  ImagenIlegible,
  TextoVacio,
  SinSilueta,
  OpcionInvalida,
  NoCabe,
};

class ErrorDibujo {
 public:
  static ErrorDibujo imagen_ilegible(ErrorImagen error);
  static ErrorDibujo texto_vacio();
  static ErrorDibujo sin_silueta();
  static ErrorDibujo opcion_invalida(std::string mensaje);
  static ErrorDibujo no_cabe(std::uint64_t letras, std::uint64_t capacidad);

  TipoError tipo() const noexcept { return tipo_; }
  // The display text: "no se pudo leer la imagen: …", "el texto está vacío",
  // "opción inválida: …", …
  std::string texto() const;

  // Only meaningful for ImagenIlegible.
  const ErrorImagen& imagen() const noexcept { return imagen_; }
  // Only meaningful for OpcionInvalida.
  const std::string& mensaje() const noexcept { return mensaje_; }
  // Only meaningful for NoCabe.
  std::uint64_t letras() const noexcept { return letras_; }
  std::uint64_t capacidad() const noexcept { return capacidad_; }

  bool operator==(const ErrorDibujo&) const = default;

 private:
  explicit ErrorDibujo(TipoError tipo) : tipo_(tipo) {}

  TipoError tipo_;
  ErrorImagen imagen_;
  std::string mensaje_;
  std::uint64_t letras_ = 0;
  std::uint64_t capacidad_ = 0;
};

}  // namespace tipomorfo
