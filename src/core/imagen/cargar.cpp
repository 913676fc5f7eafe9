// cargar_imagen: choosing the format and handing the encoded bytes to its
// decoder. A path's file is opened first, so that a missing or unreadable
// file is reported as such whatever its name, and read whole into memory
// only once its extension names a format we decode (a regular BMP file is
// read by its decoder as it goes instead).
#include <cerrno>
#include <new>
#include <vector>

#include "core/imagen/formatos.hpp"
#include "sistema/archivo.hpp"

namespace tipomorfo {

using namespace imagen_interna;

namespace {

ErrorDibujo error_sistema(int codigo) { return ErrorDibujo::imagen_ilegible(ErrorImagen::de_sistema(codigo)); }

using Parar = std::function<bool()>;

ErrorDibujo error_interrupcion() { return ErrorDibujo::imagen_ilegible(ErrorImagen::de_interrupcion()); }

ErrorDibujo error_indeterminado() {
  return ErrorDibujo::imagen_ilegible(ErrorImagen::de_formato("The image format could not be determined"));
}

ErrorDibujo error_no_soportado(Formato f) {
  return ErrorDibujo::imagen_ilegible(
      ErrorImagen::de_formato(std::string("The image format ") + nombre_formato(f) + " is not supported"));
}

// Reads into destino[0, n) until the end of the file or until it is full;
// returns how far it got.
Resultado<std::size_t> leer_en(int fd, std::uint8_t* destino, std::size_t n, const Parar& hay_que_parar) {
  std::size_t desde = 0;
  while (desde < n) {
    const sistema::Lectura l = sistema::leer(fd, destino + desde, n - desde, hay_que_parar);
    if (l.error == EINTR) return error_interrupcion();
    if (l.error != 0) return error_sistema(l.error);
    if (l.bytes == 0) break;
    desde += l.bytes;
  }
  return desde;
}

Resultado<BytesSinCeros> leer_todo(int fd, const sistema::Clase& clase, const Parar& hay_que_parar) {
  // A regular file is read straight into a buffer of its size (one byte
  // more, so that the end shows). Anything else, or a file that grew, is
  // read in blocks, so that an endless stream is stopped at the bound
  // without ever holding more than the bound. The buffer is not zeroed:
  // it is cut to what the reads gave before anyone looks at it, so every
  // byte a decoder sees is one the file gave (a file that shrank meanwhile
  // gives fewer bytes, and the decoder finds its end where it is).
  BytesSinCeros datos;
  if (clase.regular && clase.tamano > 0) {
    if (clase.tamano > LIMITE_ARCHIVO) return error_limite();
    datos.resize(static_cast<std::size_t>(clase.tamano) + 1);
    Resultado<std::size_t> leidos = leer_en(fd, datos.data(), datos.size(), hay_que_parar);
    TM_PROBAR(leidos);
    if (*leidos < datos.size()) {
      datos.resize(*leidos);
      return datos;
    }
  }
  std::vector<BytesSinCeros> bloques;
  std::uint64_t total = datos.size();
  for (;;) {
    BytesSinCeros bloque(std::size_t{1} << 20);  // cut to what the read gave
    Resultado<std::size_t> leidos = leer_en(fd, bloque.data(), bloque.size(), hay_que_parar);
    TM_PROBAR(leidos);
    bloque.resize(*leidos);
    total += *leidos;
    if (total > LIMITE_ARCHIVO) return error_limite();
    if (bloque.empty()) break;
    bloques.push_back(std::move(bloque));
  }
  datos.reserve(total);
  for (const auto& b : bloques) datos.insert(datos.end(), b.begin(), b.end());
  return datos;
}

Resultado<ImagenDecodificada> decodificar(Formato f, Datos datos, Profundidad profundidad) {
  switch (f) {
    case Formato::Png: return decodificar_png(datos, true, profundidad == Profundidad::Ocho);
    case Formato::Jpeg: return decodificar_jpeg(datos);
    case Formato::Gif: return decodificar_gif(datos);
    case Formato::WebP: return decodificar_webp(datos);
    case Formato::Bmp: return decodificar_bmp(datos);
    default: return error_no_soportado(f);
  }
}

Resultado<ImagenDecodificada> desde_ruta(const std::filesystem::path& ruta, const Parar& hay_que_parar,
                                         Profundidad profundidad) {
  const std::optional<std::string> extension = extension_de_ruta(sistema::bytes_de_ruta(ruta));
  // Opening a named pipe waits for a writer.
  sistema::Descriptor archivo;
  if (const int e = sistema::abrir_para_leer(ruta, archivo, hay_que_parar); e != 0) {
    return e == EINTR ? error_interrupcion() : error_sistema(e);
  }
  const int fd = archivo.get();
  // A directory opens fine on POSIX systems but is no readable file.
  sistema::Clase clase;
  if (const int e = sistema::clase_de(fd, clase); e != 0) return error_sistema(e);
  if (clase.directorio) return error_sistema(EISDIR);

  if (!extension) return error_indeterminado();
  const std::optional<Formato> formato = formato_por_extension(*extension);
  if (!formato) {
    return ErrorDibujo::imagen_ilegible(ErrorImagen::de_formato(
        "The file extension " + pista_extension(*extension) + " was not recognized as an image format"));
  }
  if (!tiene_decodificador(*formato)) return error_no_soportado(*formato);
  if (*formato == Formato::Bmp && clase.regular && clase.tamano > 0) {
    // Read as it is decoded, never whole: the size bounds the file as it
    // would bound a whole read.
    if (clase.tamano > LIMITE_ARCHIVO) return error_limite();
    const LeerBytes leer = [&](std::uint8_t* destino, std::size_t n) { return leer_en(fd, destino, n, hay_que_parar); };
    return decodificar_bmp(leer, clase.tamano);
  }
  Resultado<BytesSinCeros> datos = leer_todo(fd, clase, hay_que_parar);
  TM_PROBAR(datos);
  return decodificar(*formato, *datos, profundidad);
}

Resultado<ImagenDecodificada> desde_bytes(const std::vector<std::uint8_t>& datos, Profundidad profundidad) {
  if (datos.size() > LIMITE_ARCHIVO) return error_limite();
  const std::optional<Formato> formato = formato_por_firma(datos);
  if (!formato) return error_indeterminado();
  return decodificar(*formato, datos, profundidad);
}

}  // namespace

Resultado<ImagenDecodificada> cargar_imagen(const Imagen& imagen, const std::function<bool()>& hay_que_parar,
                                            Paleta paleta, Profundidad profundidad) {
  try {
    Resultado<ImagenDecodificada> r = [&] {
      if (const auto* bytes = std::get_if<Imagen::Bytes>(&imagen.fuente)) return desde_bytes(bytes->datos, profundidad);
      return desde_ruta(std::get<Imagen::Ruta>(imagen.fuente).ruta, hay_que_parar, profundidad);
    }();
    // The decoders keep palette pictures as indices.
    if (r.ok() && paleta == Paleta::Expandida) expandir_paleta(*r);
    return r;
  } catch (const std::bad_alloc&) {
    // Sizes stay within the sample budget, but the machine may still have
    // less memory than that to give.
    return error_limite();
  }
}

}  // namespace tipomorfo
