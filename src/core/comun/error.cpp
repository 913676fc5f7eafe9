/*
 * Builds the error values the core passes around and turns them into the text users see. A factory
 * sets just the fields its kind uses and leaves the others at their defaults, so the defaulted
 * equality can compare whole objects. An ErrorImagen travels inside an ErrorDibujo, and texto()
 * puts a Spanish prefix before its English line.
 */
#include "core/comun/error.hpp"

#include "core/comun/opciones.hpp"

#include <cerrno>

#include "sistema/errores.hpp"

namespace tipomorfo {

ErrorImagen ErrorImagen::de_sistema(int codigo) {
  ErrorImagen e;
  e.es_entrada_salida = true;
  e.codigo_os = codigo;
  e.texto = sistema::texto_de_error(codigo) + " (os error " + std::to_string(codigo) + ")";
  return e;
}

ErrorImagen ErrorImagen::de_interrupcion() {
  // Built on de_sistema so that it still counts as an input/output failure; the flag alone sets it
  // apart from a plain EINTR.
  ErrorImagen e = de_sistema(EINTR);
  e.interrumpida = true;
  return e;
}

ErrorImagen ErrorImagen::fin_inesperado() {
  ErrorImagen e;
  e.es_entrada_salida = true;
  e.texto = "failed to fill whole buffer";
  return e;
}

ErrorImagen ErrorImagen::de_formato(std::string texto) {
  // es_entrada_salida stays false, which is what marks a decoding failure.
  ErrorImagen e;
  e.texto = std::move(texto);
  return e;
}

ErrorDibujo ErrorDibujo::imagen_ilegible(ErrorImagen error) {
  ErrorDibujo e(TipoError::ImagenIlegible);
  e.imagen_ = std::move(error);
  return e;
}

ErrorDibujo ErrorDibujo::texto_vacio() { return ErrorDibujo(TipoError::TextoVacio); }

ErrorDibujo ErrorDibujo::sin_silueta() { return ErrorDibujo(TipoError::SinSilueta); }

ErrorDibujo ErrorDibujo::opcion_invalida(std::string mensaje) {
  ErrorDibujo e(TipoError::OpcionInvalida);
  e.mensaje_ = std::move(mensaje);
  return e;
}

ErrorDibujo ErrorDibujo::no_cabe(std::uint64_t letras, std::uint64_t capacidad) {
  ErrorDibujo e(TipoError::NoCabe);
  e.letras_ = letras;
  e.capacidad_ = capacidad;
  return e;
}

std::string ErrorDibujo::texto() const {
  switch (tipo_) {
    case TipoError::ImagenIlegible:
      return "no se pudo leer la imagen: " + imagen_.texto;
    case TipoError::TextoVacio:
      return "el texto está vacío";
    case TipoError::SinSilueta:
      return "no se encontró ninguna silueta en la imagen";
    case TipoError::OpcionInvalida:
      return "opción inválida: " + mensaje_;
    case TipoError::NoCabe:
      // For no_cabe(500, 320): "el texto tiene 500 letras y la silueta admite como mucho 320 (con
      // 1000 columnas)".
      return "el texto tiene " + std::to_string(letras_) + " letras y la silueta admite como mucho " +
             std::to_string(capacidad_) + " (con " + std::to_string(ANCHO_MAXIMO) + " columnas)";
  }
  return {};
}

}  // namespace tipomorfo
