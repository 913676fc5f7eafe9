// cargar_imagen: choosing the format and handing the encoded bytes to its
// decoder. A path's file is opened first, so that a missing or unreadable
// file is reported as such whatever its name, and read whole into memory
// only once its extension names a format we decode (a regular BMP file is
// read by its decoder as it goes instead, its rows straight into the
// samples where they need no conversion).
#include <cerrno>
#include <new>
#include <span>
#include <utility>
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

// Fills the stretches in order until the end of the file or until they are
// full; returns how far it got.
Resultado<std::size_t> leer_en_tramos(int fd, std::span<const Tramo> tramos, const Parar& hay_que_parar) {
  std::vector<sistema::Tramo> pendientes(tramos.size());
  for (std::size_t i = 0; i < tramos.size(); ++i) pendientes[i] = {tramos[i].destino, tramos[i].n};
  std::size_t i = 0, total = 0;
  while (i < pendientes.size()) {
    const sistema::Lectura l = sistema::leer_tramos(fd, pendientes.data() + i, pendientes.size() - i, hay_que_parar);
    if (l.error == EINTR) return error_interrupcion();
    if (l.error != 0) return error_sistema(l.error);
    if (l.bytes == 0) break;
    total += l.bytes;
    // Past the stretches it filled, and into the one it stopped in.
    std::size_t b = l.bytes;
    for (; i < pendientes.size() && b >= pendientes[i].n; ++i) b -= pendientes[i].n;
    if (b > 0) {
      pendientes[i].destino = static_cast<std::uint8_t*>(pendientes[i].destino) + b;
      pendientes[i].n -= b;
    }
  }
  return total;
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

Resultado<ImagenDecodificada> decodificar(Formato f, Datos datos, Profundidad profundidad, Orden orden) {
  switch (f) {
    case Formato::Png: return decodificar_png(datos, true, profundidad == Profundidad::Ocho);
    case Formato::Jpeg: return decodificar_jpeg(datos);
    case Formato::Gif: return decodificar_gif(datos);
    case Formato::WebP: return decodificar_webp(datos);
    case Formato::Bmp: return decodificar_bmp(datos, orden == Orden::Cualquiera);
    default: return error_no_soportado(f);
  }
}

Resultado<ImagenDecodificada> desde_ruta(const std::filesystem::path& ruta, const Parar& hay_que_parar,
                                         Profundidad profundidad, Orden orden) {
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
    const LeerTramos tramos = [&](std::span<const Tramo> t) { return leer_en_tramos(fd, t, hay_que_parar); };
    return decodificar_bmp(leer, clase.tamano, BLOQUE_BMP, orden == Orden::Cualquiera, &tramos);
  }
  Resultado<BytesSinCeros> datos = leer_todo(fd, clase, hay_que_parar);
  TM_PROBAR(datos);
  return decodificar(*formato, *datos, profundidad, orden);
}

Resultado<ImagenDecodificada> desde_bytes(const std::vector<std::uint8_t>& datos, Profundidad profundidad,
                                          Orden orden) {
  if (datos.size() > LIMITE_ARCHIVO) return error_limite();
  const std::optional<Formato> formato = formato_por_firma(datos);
  if (!formato) return error_indeterminado();
  return decodificar(*formato, datos, profundidad, orden);
}

}  // namespace

void a_orden_rgb(ImagenDecodificada& imagen) noexcept {
  if (!imagen.bgr) return;
  std::uint8_t* p = imagen.muestras.data();
  const std::size_t n = std::size_t{imagen.ancho} * imagen.alto;
  for (std::size_t i = 0; i < n; ++i, p += 4) std::swap(p[0], p[2]);
  imagen.bgr = false;
}

Resultado<ImagenDecodificada> cargar_imagen(const Imagen& imagen, const std::function<bool()>& hay_que_parar,
                                            Paleta paleta, Profundidad profundidad, Orden orden) {
  try {
    Resultado<ImagenDecodificada> r = [&] {
      if (const auto* bytes = std::get_if<Imagen::Bytes>(&imagen.fuente)) {
        return desde_bytes(bytes->datos, profundidad, orden);
      }
      return desde_ruta(std::get<Imagen::Ruta>(imagen.fuente).ruta, hay_que_parar, profundidad, orden);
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
