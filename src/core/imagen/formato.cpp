/*
 * Finds a picture's format, from the extension of its path or from its first bytes, and builds the
 * related errors and size checks. For a path, extension_de_ruta cuts out the extension,
 * formato_por_extension looks it up and tiene_decodificador tells whether loading can go on;
 * pista_extension quotes an extension that was not recognized. Bytes in memory go through
 * formato_por_firma alone. Both lookups walk constant tables, and no function keeps state between
 * calls.
 */
#include <array>
#include <cstdio>

#include <utf8proc.h>

#include "core/comun/texto.hpp"
#include "core/comun/unicode.hpp"
#include "core/imagen/formatos.hpp"
#include "sistema/archivo.hpp"

namespace tipomorfo::imagen_interna {

namespace {

struct Extension {
  std::string_view texto;
  Formato formato;
};

constexpr std::array<Extension, 23> EXTENSIONES{{
    {"png", Formato::Png},      {"apng", Formato::Png},   {"jpg", Formato::Jpeg},
    {"jpeg", Formato::Jpeg},    {"jfif", Formato::Jpeg},  {"gif", Formato::Gif},
    {"webp", Formato::WebP},    {"bmp", Formato::Bmp},    {"tif", Formato::Tiff},
    {"tiff", Formato::Tiff},    {"tga", Formato::Tga},    {"dds", Formato::Dds},
    {"ico", Formato::Ico},      {"hdr", Formato::Hdr},    {"exr", Formato::OpenExr},
    {"pbm", Formato::Pnm},      {"pam", Formato::Pnm},    {"ppm", Formato::Pnm},
    {"pgm", Formato::Pnm},      {"pnm", Formato::Pnm},    {"ff", Formato::Farbfeld},
    {"avif", Formato::Avif},    {"qoi", Formato::Qoi},
}};

// Signatures in the order they are tried; -1 marks a byte that is not
// compared (the RIFF size of WebP, bytes 2-3 of the AVIF box size).
struct Firma {
  // Wider than a byte, to hold 0 to 255 and the -1 mark as well.
  std::array<short, 12> bytes;
  std::size_t largo;
  Formato formato;
};

// The text may have at most 12 bytes, the size of the array. The cast to unsigned char matters
// where char is signed: the \xff of the JPEG signature would otherwise become -1 and match any
// byte.
constexpr Firma firma(std::string_view texto, Formato f) {
  Firma r{{}, texto.size(), f};
  for (std::size_t i = 0; i < texto.size(); ++i) r.bytes[i] = static_cast<unsigned char>(texto[i]);
  return r;
}

// The question marks only hold the place of bytes 4 to 7 until the loop marks them. Elsewhere, as
// in "#?RADIANCE", a question mark is compared like any other byte.
constexpr Firma firma_webp() {
  Firma r = firma("RIFF????WEBP", Formato::WebP);
  for (std::size_t i = 4; i < 8; ++i) r.bytes[i] = -1;
  return r;
}

// The length is given because a plain literal would end at its first zero byte, leaving an empty
// signature.
constexpr Firma firma_avif() {
  Firma r = firma(std::string_view("\0\0??ftypavif", 12), Formato::Avif);
  r.bytes[2] = r.bytes[3] = -1;
  return r;
}

// The array size must equal the number of entries: a zero-filled one left at the end would have
// largo 0 and match any data. Tga has no entry, so it is found by extension only.
const std::array<Firma, 22> FIRMAS{{
    firma("\x89PNG\r\n\x1a\n", Formato::Png),
    firma("\xff\xd8\xff", Formato::Jpeg),
    firma("GIF89a", Formato::Gif),
    firma("GIF87a", Formato::Gif),
    firma_webp(),
    firma(std::string_view("MM\0*", 4), Formato::Tiff),
    firma(std::string_view("II*\0", 4), Formato::Tiff),
    firma("DDS ", Formato::Dds),
    firma("BM", Formato::Bmp),
    firma(std::string_view("\0\0\1\0", 4), Formato::Ico),
    firma("#?RADIANCE", Formato::Hdr),
    firma_avif(),
    firma("v/1\x01", Formato::OpenExr),
    firma("qoif", Formato::Qoi),
    firma("P1", Formato::Pnm),
    firma("P2", Formato::Pnm),
    firma("P3", Formato::Pnm),
    firma("P4", Formato::Pnm),
    firma("P5", Formato::Pnm),
    firma("P6", Formato::Pnm),
    firma("P7", Formato::Pnm),
    firma("farbfeld", Formato::Farbfeld),
}};

// Length of the valid UTF-8 sequence at the start of `s` and its code
// point, or 0 when the first byte does not start one.
std::size_t secuencia_utf8(std::string_view s, char32_t& cp) {
  utf8proc_int32_t c = -1;
  const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                              static_cast<utf8proc_ssize_t>(s.size()), &c);
  // An empty input gives 0 and a malformed sequence a negative value; cp is then left as it was.
  if (n <= 0 || c < 0) return 0;
  cp = static_cast<char32_t>(c);
  return static_cast<std::size_t>(n);
}

}  // namespace

const char* nombre_formato(Formato f) noexcept {
  switch (f) {
    case Formato::Png: return "Png";
    case Formato::Jpeg: return "Jpeg";
    case Formato::Gif: return "Gif";
    case Formato::WebP: return "WebP";
    case Formato::Bmp: return "Bmp";
    case Formato::Tiff: return "Tiff";
    case Formato::Tga: return "Tga";
    case Formato::Dds: return "Dds";
    case Formato::Ico: return "Ico";
    case Formato::Hdr: return "Hdr";
    case Formato::OpenExr: return "OpenExr";
    case Formato::Pnm: return "Pnm";
    case Formato::Farbfeld: return "Farbfeld";
    case Formato::Avif: return "Avif";
    case Formato::Qoi: return "Qoi";
  }
  return "";
}

// Must agree with the switch in decodificar: a format added only there would still be refused when
// loaded from a path.
bool tiene_decodificador(Formato f) noexcept {
  switch (f) {
    case Formato::Png:
    case Formato::Jpeg:
    case Formato::Gif:
    case Formato::WebP:
    case Formato::Bmp:
      return true;
    default:
      return false;
  }
}

// Gives the text after the last dot of the final component, without the dot: "a/foto.tar.gz/./" is
// cut to "a/foto.tar.gz" and gives "gz".
std::optional<std::string> extension_de_ruta(const std::string& ruta) {
  // The final component, as path iteration sees it: trailing separators
  // and "." components at the end do not count.
  std::string_view resto(ruta);
  for (;;) {
    while (!resto.empty() && sistema::es_separador(resto.back())) resto.remove_suffix(1);
    if (resto.size() >= 2 && resto.back() == '.' && sistema::es_separador(resto[resto.size() - 2])) {
      resto.remove_suffix(2);
      continue;
    }
    break;
  }
  std::size_t inicio = resto.size();
  while (inicio > 0 && !sistema::es_separador(resto[inicio - 1])) --inicio;
  const std::string_view nombre = resto.substr(inicio);
  if (nombre.empty() || nombre == "..") return std::nullopt;
  const std::size_t punto = nombre.rfind('.');
  // No extension in "foto", ".png" (a leading dot starts a hidden name) or "foto.".
  if (punto == std::string_view::npos || punto == 0 || punto + 1 == nombre.size()) return std::nullopt;
  return std::string(nombre.substr(punto + 1));
}

std::optional<Formato> formato_por_extension(std::string_view extension) {
  if (!es_utf8_valido(extension)) return std::nullopt;
  for (const Extension& e : EXTENSIONES) {
    if (igual_sin_mayusculas(extension, e.texto)) return e.formato;
  }
  return std::nullopt;
}

std::optional<Formato> formato_por_firma(Datos datos) {
  for (const Firma& f : FIRMAS) {
    // Skips signatures longer than the data, which keeps the reads below in bounds.
    if (datos.size() < f.largo) continue;
    bool igual = true;
    for (std::size_t i = 0; i < f.largo && igual; ++i) igual = f.bytes[i] < 0 || datos[i] == f.bytes[i];
    if (igual) return f.formato;
  }
  return std::nullopt;
}

// Quotes the extension for an error message, with its dot, escaping quotes, backslashes, control
// characters and bytes that are not valid UTF-8. The letter p followed by a stray byte FF comes
// out as `."p\xFF"`.
std::string pista_extension(std::string_view ext) {
  std::string r = "`.\"";
  char buf[16];
  while (!ext.empty()) {
    char32_t cp = 0;
    const std::size_t n = secuencia_utf8(ext, cp);
    if (n == 0) {
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(ext[0]));
      r += buf;
      // Dropping a single byte lets decoding resume at the next one, and ensures that the loop
      // ends.
      ext.remove_prefix(1);
      continue;
    }
    switch (cp) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      case 0: r += "\\0"; break;
      default:
        // The C0 controls left over, DEL and the C1 controls; at most 9f, so the escape fits in
        // buf.
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
          r += buf;
        } else {
          r.append(ext.substr(0, n));
        }
    }
    ext.remove_prefix(n);
  }
  r += "\"`";
  return r;
}

ErrorDibujo error_formato(Formato f, std::string_view detalle) {
  std::string texto = std::string("Format error decoding ") + nombre_formato(f);
  if (!detalle.empty()) {
    texto += ": ";
    texto += detalle;
  }
  return ErrorDibujo::imagen_ilegible(ErrorImagen::de_formato(std::move(texto)));
}

// Also what cargar_imagen returns for files over LIMITE_ARCHIVO and for a failed allocation.
ErrorDibujo error_limite() {
  return ErrorDibujo::imagen_ilegible(ErrorImagen::de_formato("Memory limit exceeded"));
}

ErrorDibujo error_fin_datos() { return ErrorDibujo::imagen_ilegible(ErrorImagen::fin_inesperado()); }

Resultado<std::uint64_t> bytes_de_muestras(std::uint64_t ancho, std::uint64_t alto, Disposicion d) {
  // Each factor is checked on its own so that the product cannot wrap.
  const std::uint64_t por_pixel = std::uint64_t{canales(d)} * bytes_por_muestra(d);
  // With a zero side the product is 0 and cannot exceed the limit; skipping it also avoids
  // dividing by a zero fila. Otherwise a 10 x 5 Rgba16 picture has por_pixel 8 and fila 80, and
  // gives 400.
  if (ancho != 0 && alto != 0) {
    if (ancho > LIMITE_MUESTRAS / por_pixel) return error_limite();
    const std::uint64_t fila = ancho * por_pixel;
    if (alto > LIMITE_MUESTRAS / fila) return error_limite();
  }
  return ancho * alto * por_pixel;
}

// An empty result means that the dimensions are accepted. Zero sides have to be caught here, since
// bytes_de_muestras lets them through with a size of 0.
std::optional<ErrorDibujo> comprobar_dimensiones(Formato f, std::uint64_t ancho, std::uint64_t alto) {
  if (ancho == 0 || alto == 0) return error_formato(f, "image has zero width or height");
  return std::nullopt;
}

}  // namespace tipomorfo::imagen_interna
