// Choosing the format: by the file name's extension for paths (the content
// never overrides it), by the leading signature for bytes.
#include <cerrno>


#include "ayuda.hpp"
#include "core/imagen/formatos.hpp"

namespace tipomorfo::prueba {
namespace {

// Runs the decoder on small inputs, named files through de_ruta and plain buffers through
// de_bytes, and compares the text of the outcome with the expected message. That text is how most
// tests tell which format was picked: the chosen decoder's own complaint, a refusal that names the
// format, or one of the messages built just below. The tests also check es_entrada_salida and
// codigo_os, which separate failed or short reads from bad content. Rewording an error in the
// library therefore breaks these tests.
const std::string INDETERMINADO = "The image format could not be determined";

std::string no_soportado(const std::string& nombre) { return "The image format " + nombre + " is not supported"; }

// The hint is pasted in unchanged, so callers pass it with its backticks, dot and quotes already
// in place, as in `."txt"`.
std::string extension_desconocida(const std::string& pista) {
  return "The file extension " + pista + " was not recognized as an image format";
}

using PorExtension = DirectorioTemporal;

TEST_F(PorExtension, ElNombreDecideNoElContenido) {
  struct Caso {
    std::string nombre;
    std::string esperado;
  };
  const Caso casos[] = {
      {"foto.PNG", "ok"},
      {"foto.aPnG", "ok"},
      {"a.b.png", "ok"},
      {"foto", INDETERMINADO},
      {"foto.", INDETERMINADO},
      {".png", INDETERMINADO},
      {"foto.jpg", "Format error decoding Jpeg: Not a JPEG file: starts with 0x89 0x50"},
      {"foto.gif", "Format error decoding Gif: Data is not in GIF format"},
      {"foto.bmp", "Format error decoding Bmp: invalid signature"},
      {"foto.txt", extension_desconocida("`.\"txt\"`")},
      {"foto.png.bak", extension_desconocida("`.\"bak\"`")},
      {"foto.tiff", no_soportado("Tiff")},
      {"foto.TIF", no_soportado("Tiff")},
      {"foto.tga", no_soportado("Tga")},
      {"foto.dds", no_soportado("Dds")},
      {"foto.ico", no_soportado("Ico")},
      {"foto.hdr", no_soportado("Hdr")},
      {"foto.exr", no_soportado("OpenExr")},
      {"foto.PGM", no_soportado("Pnm")},
      {"foto.pam", no_soportado("Pnm")},
      {"foto.ff", no_soportado("Farbfeld")},
      {"foto.avif", no_soportado("Avif")},
      {"foto.qoi", no_soportado("Qoi")},
  };
  for (const Caso& c : casos) {
    const auto r = de_ruta(escribir(c.nombre, PNG_DIMINUTO));
    EXPECT_EQ(texto_de(r), c.esperado) << c.nombre;
    // Branches on the real outcome, not the expected one, because a failed EXPECT_EQ does not stop
    // the loop and the picture can only be read when there is one.
    if (r.ok()) {
      EXPECT_EQ(r->ancho, 2u);
      EXPECT_EQ(r->disposicion, Disposicion::Rgba8);
      EXPECT_EQ(muestras_de(*r), MUESTRAS_PNG_DIMINUTO);
    } else {
      EXPECT_EQ(r.error().tipo(), TipoError::ImagenIlegible);
      EXPECT_FALSE(r.error().imagen().es_entrada_salida) << c.nombre;
    }
  }
}

TEST_F(PorExtension, LaPistaEscribeLaExtensionComoCadenaEscapada) {
  struct Caso {
    std::string nombre;
    std::string pista;
    // Windows names are UTF-16 text without '"', control characters or '\\'
    // (a separator there): those names cannot be made, and are refused.
    bool en_windows = true;
  };
  const Caso casos[] = {
      {"foto.a\"b\\c", "`.\"a\\\"b\\\\c\"`", false},
      {"foto.a\tb\nc\rd", "`.\"a\\tb\\nc\\rd\"`", false},
      {"foto.x\x01\x1b\x7f", "`.\"x\\u{1}\\u{1b}\\u{7f}\"`", false},
      {"foto.\xc2\x85z", "`.\"\\u{85}z\"`"},
      {"foto.ñ'", "`.\"ñ'\"`"},
      {"foto.\xff\xfe", "`.\"\\xFF\\xFE\"`", false},  // not UTF-8: matches nothing
      {"foto.p\xffng", "`.\"p\\xFFng\"`", false},
  };
  for (const Caso& c : casos) {
    const auto r = de_ruta(escribir(c.nombre, PNG_DIMINUTO));
#ifdef _WIN32
    if (!c.en_windows) {
      ASSERT_FALSE(r.ok()) << c.pista;
      EXPECT_TRUE(r.error().imagen().es_entrada_salida) << c.pista;
      // With no file to open, the escaping is checked directly; substr(5) drops "foto." and leaves
      // the extension.
      EXPECT_EQ(imagen_interna::pista_extension(c.nombre.substr(5)), c.pista);
      continue;
    }
#endif
    EXPECT_EQ(texto_de(r), extension_desconocida(c.pista)) << c.pista;
  }
}

// "nada.xyz" and "nada" would each earn an extension error if the name were judged first, so
// ENOENT for both shows that the file is looked up before that.
TEST_F(PorExtension, UnArchivoQueFaltaEsUnErrorDelSistemaAntesQueLaExtension) {
  for (const char* nombre : {"nada.xyz", "nada", "nada.png"}) {
    const auto r = de_ruta(dir_ / nombre);
    ASSERT_FALSE(r.ok());
    const ErrorImagen& e = r.error().imagen();
    EXPECT_TRUE(e.es_entrada_salida);
    EXPECT_EQ(e.codigo_os, ENOENT);
    EXPECT_EQ(e.texto, "No such file or directory (os error 2)");
    EXPECT_EQ(r.error().texto(), "no se pudo leer la imagen: No such file or directory (os error 2)");
  }
}

// The name without an extension must also give EISDIR, not the undetermined format message.
TEST_F(PorExtension, UnDirectorioNoSeAbreComoImagen) {
  for (const char* nombre : {"carpeta.png", "carpeta"}) {
    std::filesystem::create_directory(dir_ / nombre);
    const auto r = de_ruta(dir_ / nombre);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().imagen().es_entrada_salida);
    EXPECT_EQ(r.error().imagen().codigo_os, EISDIR);
  }
}

TEST_F(PorExtension, UnNulEnLaRutaNoAbreOtroArchivo) {
  escribir("foto.png", PNG_DIMINUTO);
  // The explicit length keeps the bytes after the NUL; without it the string would end there and
  // name the real foto.png written above.
  const auto r = de_ruta(dir_.string() + std::string("/foto.png\0.txt", 13));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().imagen().es_entrada_salida);
  EXPECT_EQ(r.error().imagen().texto, "Invalid argument (os error 22)");
}

TEST_F(PorExtension, LosSeparadoresFinalesNoCuentan) {
  // The final component of "dir.png/" is "dir.png", a directory.
  std::filesystem::create_directory(dir_ / "dir.png");
  const auto r = de_ruta(dir_.string() + "/dir.png/");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().imagen().codigo_os, EISDIR);
}

// Trailing slashes and "/." are dropped before the last dot is sought, so "foto.png//." gives
// "png". A dot that opens the name starts no extension, but in "..png" the second dot does. An
// empty extension counts as none, and case is kept as written.
TEST(ExtensionDeRuta, ComponenteFinalYUltimoPunto) {
  using imagen_interna::extension_de_ruta;
  const std::pair<std::string, std::optional<std::string>> casos[] = {
      {"foto.png", "png"},         {"dir.x/foto.JPG", "JPG"}, {"dir.x/foto", std::nullopt},
      {"a.b.c", "c"},              {"foto.png/", "png"},      {"foto.png//.", "png"},
      {"foto.", std::nullopt},     {".png", std::nullopt},    {"dir/.png", std::nullopt},
      {"..", std::nullopt},        {"a.b/..", std::nullopt},  {"/", std::nullopt},
      {"", std::nullopt},          {"...", std::nullopt},     {"..png", "png"},
  };
  for (const auto& [ruta, esperado] : casos) EXPECT_EQ(extension_de_ruta(ruta), esperado) << ruta;
}

TEST(PorFirma, LaPrimeraFirmaQueCoincideGana) {
  struct Caso {
    Bytes datos;
    std::string esperado;
  };
  // The filler makes the input longer than its signature; a count of 0 ends the data right where
  // the text does. Signatures holding a NUL need a string_view with a length, or they would stop
  // at it.
  auto con = [](std::string_view inicio, std::size_t relleno = 8) {
    Bytes b = texto(inicio);
    b.resize(b.size() + relleno, 0x11);
    return b;
  };
  const Caso casos[] = {
      {{}, INDETERMINADO},
      {texto("\x89PNG\r\n\x1a"), INDETERMINADO},  // one byte short
      {texto("hello world, not an image"), INDETERMINADO},
      {con(std::string_view("MM\0*", 4)), no_soportado("Tiff")},
      {con(std::string_view("II*\0", 4)), no_soportado("Tiff")},
      {con("DDS "), no_soportado("Dds")},
      {con(std::string_view("\0\0\1\0", 4)), no_soportado("Ico")},
      {con("#?RADIANCE"), no_soportado("Hdr")},
      {con(std::string_view("\0\0\x7f\x42" "ftypavif", 12)), no_soportado("Avif")},
      {con("v/1\x01"), no_soportado("OpenExr")},
      {con("qoif"), no_soportado("Qoi")},
      {con("P1"), no_soportado("Pnm")},
      {con("P4"), no_soportado("Pnm")},
      {con("P7"), no_soportado("Pnm")},
      {con("P8"), INDETERMINADO},
      {con("farbfeld"), no_soportado("Farbfeld")},
      {texto("\xff\xd8\xff"), "failed to fill whole buffer"},  // chosen, then cut short
      {texto("\xff\xd8\xff\xd9"), "Format error decoding Jpeg"},
      {con("GIF89a\x01\x00\x01\x00", 0), "failed to fill whole buffer"},
      {con("GIF87a", 0), "failed to fill whole buffer"},
      {con("GIF88a"), INDETERMINADO},
      {texto("BM"), "failed to fill whole buffer"},  // chosen, then too short for its header
      {texto(std::string_view("RIFF\xde\xad\xbe\xefWEBPVP8L\x10\0\0\0aaaaaaaaaaaaaaaa", 36)),
       "Format error decoding WebP"},
      {texto(std::string_view("RIFF\0\0\0\0WEBP", 12)), "Format error decoding WebP"},
  };
  for (const Caso& c : casos) {
    const auto r = de_bytes(c.datos);
    const std::string t = texto_de(r);
    // Compares only the start of the text, since some expected messages leave out the detail the
    // decoder appends.
    EXPECT_EQ(t.substr(0, c.esperado.size()), c.esperado)
        << std::string(c.datos.begin(), c.datos.begin() + std::min<std::size_t>(c.datos.size(), 12));
  }
}

TEST(PorFirma, LosBytesSonContenidoNuncaNombre) {
  const auto r = de_bytes(PNG_DIMINUTO);
  ASSERT_TRUE(r.ok()) << texto_de(r);
  EXPECT_EQ(r->ancho, 2u);
  EXPECT_EQ(r->alto, 1u);
  EXPECT_EQ(muestras_de(*r), MUESTRAS_PNG_DIMINUTO);
  // A path's text given as bytes is just data that matches no signature.
  EXPECT_EQ(texto_de(de_bytes(texto("foto.png"))), INDETERMINADO);
}

TEST(PorFirma, LosCortesSonErroresDeEntradaYLosDanosDeFormato) {
  // The signature and the IHDR chunk take the first 33 bytes of a PNG, so the format is still
  // recognised and the data runs out later. That counts as an input error, with code 0 because no
  // system call failed.
  Bytes cortado(PNG_DIMINUTO.begin(), PNG_DIMINUTO.begin() + 45);
  const auto r = de_bytes(cortado);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().imagen().es_entrada_salida);
  EXPECT_EQ(r.error().imagen().codigo_os, 0);

  Bytes danado = PNG_DIMINUTO;
  // The length stays the same, so this failure cannot be mistaken for a cut.
  danado[50] ^= 0x40;  // inside IDAT: its CRC no longer matches
  const auto d = de_bytes(danado);
  ASSERT_FALSE(d.ok());
  EXPECT_FALSE(d.error().imagen().es_entrada_salida);
  // rfind from position 0 matches only at the start, which makes this a prefix test.
  EXPECT_EQ(d.error().imagen().texto.rfind("Format error decoding Png: ", 0), 0u) << d.error().imagen().texto;
}

}  // namespace
}  // namespace tipomorfo::prueba
