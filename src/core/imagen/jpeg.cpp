// JPEG through the TurboJPEG API: RGB8 for colour files, Gris8 for
// greyscale ones, and CMYK/YCCK files converted to RGB8 with the plain
// subtractive formula (no colour management). Adobe files store CMYK
// inverted, as Photoshop writes it.
//
// Truncation: TurboJPEG decodes from memory and pads data that ends early,
// and its messages cannot tell that apart from damage reliably (a later
// error overwrites the "Premature end of JPEG file" warning). So we look
// ourselves: a file whose markers run out before the first scan, or with no
// end-of-image marker after it, is cut short, and any failure on such a
// file is an unexpected end of input. On a complete file, errors are
// decoding failures.
//
// Warnings: TurboJPEG reports "warning" for a decompression that met a
// warning, whether it then ran to the end or stopped at a fatal error
// later on (the code keeps the first kind it saw; only the message text is
// the last one). So a decompression that returns with a warning is looked
// at again: a second one that stops at the first warning gives that
// warning's own text, and the first one's last message must still be it.
// When a later fatal error replaced it, the file is refused like any
// damaged one (its rows are partly or not at all written).
//
// Warnings alone let the decompressor run to its last output row, so every
// row of our buffer is written. In a sequential file (stray bytes between
// markers, a bad code in the entropy-coded data, which the library turns
// into zero coefficients, the like) the picture is then accepted. A progressive file with a warning is refused: its
// coefficients are incomplete, and the library's smoothing of incomplete
// coefficients reads working memory it never wrote (valgrind shows it on
// damaged files), so the samples would depend on what the heap held. The
// second decompression costs only for sequential files with warnings.
//
// Working memory: libjpeg keeps the whole coefficient array of a
// progressive or multi-scan file (64 coefficients of 2 bytes per 8×8 block
// of every component), plus a few rows of line buffers. That estimate,
// taken from the frame header before decoding, must fit in what the samples
// leave of the budget. TJFLAG_LIMITSCANS stops files with absurd numbers of
// progressive scans.
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/imagen/formatos.hpp"

namespace tipomorfo::imagen_interna {

namespace {

struct LiberarTj {
  void operator()(void* h) const noexcept { tjDestroy(h); }
};
using Manejador = std::unique_ptr<void, LiberarTj>;

struct Componente {
  unsigned h = 1, v = 1;
};

constexpr unsigned MAX_COMPONENTES = 10;  // libjpeg's own bound

// What the markers before the first scan tell about working memory and the
// colour conversion.
struct Marcas {
  bool hay_cuadro = false;
  bool varios_barridos = false;  // progressive, or a first scan without every component
  bool progresivo = true;        // until a frame header says otherwise
  bool adobe = false;
  bool cortado = false;  // the data ends before the end-of-image marker
  std::uint32_t ancho = 0, alto = 0;
  unsigned componentes = 0;
  Componente comp[MAX_COMPONENTES];
};

Marcas leer_marcas(Datos d) {
  Marcas m;
  // Running out of data anywhere before the end-of-image marker means the
  // file was cut; a byte that cannot start a marker is damage instead.
  m.cortado = false;
  std::size_t p = 2;
  for (;;) {
    if (p >= d.size()) {
      m.cortado = true;
      break;
    }
    if (d[p] != 0xFF) break;
    while (p < d.size() && d[p] == 0xFF) ++p;
    if (p >= d.size()) {
      m.cortado = true;
      break;
    }
    const std::uint8_t marca = d[p++];
    if (marca == 0x01 || (marca >= 0xD0 && marca <= 0xD8)) continue;
    if (marca == 0xD9) break;  // an end before any scan: complete, but empty
    if (p + 2 > d.size()) {
      m.cortado = true;
      break;
    }
    const std::size_t largo = (std::size_t{d[p]} << 8) | d[p + 1];
    if (largo < 2) break;
    if (p + largo > d.size()) {
      m.cortado = true;
      break;
    }
    const std::uint8_t* s = d.data() + p + 2;
    const std::size_t n = largo - 2;
    const bool es_sof = marca >= 0xC0 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC;
    if (es_sof && n >= 6 && !m.hay_cuadro) {
      m.hay_cuadro = true;
      m.progresivo = marca == 0xC2 || marca == 0xC6 || marca == 0xCA || marca == 0xCE;
      m.varios_barridos = m.progresivo;
      m.alto = (unsigned{s[1]} << 8) | s[2];
      m.ancho = (unsigned{s[3]} << 8) | s[4];
      m.componentes = s[5];
      for (unsigned i = 0; i < m.componentes && i < MAX_COMPONENTES && 6 + 3 * i + 2 < n; ++i) {
        m.comp[i].h = std::max(1u, unsigned{s[6 + 3 * i + 1]} >> 4);
        m.comp[i].v = std::max(1u, unsigned{s[6 + 3 * i + 1]} & 15u);
      }
    } else if (marca == 0xEE && n >= 12 && std::memcmp(s, "Adobe", 5) == 0) {
      m.adobe = true;
    } else if (marca == 0xDA) {
      if (n >= 1 && s[0] < m.componentes) m.varios_barridos = true;
      // Past here a 0xFF byte in entropy-coded data is followed by 0x00 or
      // a restart marker, so FF D9 can only be the end-of-image marker. It
      // is looked for from the end, where a whole file has it, instead of
      // reading the whole entropy-coded data to get there.
      m.cortado = true;
      for (std::size_t q = d.size(); q >= p + largo + 2; --q) {
        if (d[q - 2] == 0xFF && d[q - 1] == 0xD9) {
          m.cortado = false;
          break;
        }
      }
      break;
    }
    p += largo;
  }
  return m;
}

std::uint64_t memoria_de_trabajo(const Marcas& m) {
  const unsigned nc = std::min(m.componentes, MAX_COMPONENTES);
  unsigned hmax = 1, vmax = 1;
  for (unsigned i = 0; i < nc; ++i) {
    hmax = std::max(hmax, m.comp[i].h);
    vmax = std::max(vmax, m.comp[i].v);
  }
  std::uint64_t total = std::uint64_t{1} << 20;  // tables, Huffman state, bookkeeping
  // Line buffers for upsampling and colour conversion: a few MCU rows.
  total += std::uint64_t{m.ancho} * 4 * 8 * vmax * 4;
  if (m.varios_barridos) {
    for (unsigned i = 0; i < nc; ++i) {
      const std::uint64_t ancho_c = (std::uint64_t{m.ancho} * m.comp[i].h + hmax - 1) / hmax;
      const std::uint64_t alto_c = (std::uint64_t{m.alto} * m.comp[i].v + vmax - 1) / vmax;
      std::uint64_t bloques_x = (ancho_c + 7) / 8, bloques_y = (alto_c + 7) / 8;
      bloques_x = (bloques_x + m.comp[i].h - 1) / m.comp[i].h * m.comp[i].h;
      bloques_y = (bloques_y + m.comp[i].v - 1) / m.comp[i].v * m.comp[i].v;
      total += bloques_x * bloques_y * 64 * 2;
    }
  }
  return total;
}

ErrorDibujo error_tj(void* h, const Marcas& m) {
  if (m.cortado) return error_fin_datos();
  return error_formato(Formato::Jpeg, tjGetErrorStr2(h));
}

// round(a·b/255) in integers.
inline std::uint8_t por_255(unsigned a, unsigned b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

}  // namespace

Resultado<ImagenDecodificada> decodificar_jpeg(Datos datos) {
  Manejador h(tjInitDecompress());
  if (!h) return error_limite();
  Marcas marcas = leer_marcas(datos);
  int ancho = 0, alto = 0, submuestreo = 0, espacio = 0;
  if (tjDecompressHeader3(h.get(), datos.data(), datos.size(), &ancho, &alto, &submuestreo, &espacio) != 0) {
    return error_tj(h.get(), marcas);
  }
  // A stream of tables alone gives no size.
  if ((ancho <= 0 || alto <= 0) && marcas.cortado) return error_fin_datos();
  if (auto e = comprobar_dimensiones(Formato::Jpeg, static_cast<std::uint32_t>(std::max(ancho, 0)),
                                     static_cast<std::uint32_t>(std::max(alto, 0)))) {
    return *e;
  }

  const bool cmyk = espacio == TJCS_CMYK || espacio == TJCS_YCCK;
  const Disposicion disposicion = espacio == TJCS_GRAY ? Disposicion::Gris8 : Disposicion::Rgb8;
  TM_PROBAR(bytes_de_muestras(static_cast<std::uint64_t>(ancho), static_cast<std::uint64_t>(alto), disposicion));
  // CMYK is decoded into four bytes a pixel and narrowed in place.
  const Disposicion decodificada = cmyk ? Disposicion::Rgba8 : disposicion;
  Resultado<std::uint64_t> bytes = bytes_de_muestras(static_cast<std::uint64_t>(ancho), static_cast<std::uint64_t>(alto), decodificada);
  TM_PROBAR(bytes);

  if (!marcas.hay_cuadro || marcas.ancho != static_cast<std::uint32_t>(ancho)) {
    // The header walk gave up early; assume the worst for the estimate.
    marcas.ancho = static_cast<std::uint32_t>(ancho);
    marcas.alto = static_cast<std::uint32_t>(alto);
    marcas.componentes = espacio == TJCS_GRAY ? 1 : cmyk ? 4 : 3;
    marcas.varios_barridos = true;
  }
  if (memoria_de_trabajo(marcas) > LIMITE_MUESTRAS - *bytes) return error_limite();

  ImagenDecodificada img;
  img.ancho = static_cast<std::uint32_t>(ancho);
  img.alto = static_cast<std::uint32_t>(alto);
  img.disposicion = disposicion;
  // Not zeroed: a decompression that succeeds, or ends with warnings
  // alone, has written every row.
  dimensionar_muestras(img.muestras, *bytes);
  const int formato_px = cmyk ? TJPF_CMYK : espacio == TJCS_GRAY ? TJPF_GRAY : TJPF_RGB;
  auto descomprimir = [&](int banderas) {
    return tjDecompress2(h.get(), datos.data(), datos.size(), img.muestras.data(), ancho, 0, alto, formato_px,
                         TJFLAG_LIMITSCANS | banderas);
  };
  if (descomprimir(0) != 0) {
    if (marcas.cortado || tjGetErrorCode(h.get()) != TJERR_WARNING || marcas.progresivo) {
      return error_tj(h.get(), marcas);
    }
    // Warnings alone, or a fatal error after them? Stopped at the first
    // warning, the decompressor gives that warning's text; a last message
    // that differs is the fatal error's.
    const std::string ultimo = tjGetErrorStr2(h.get());
    if (descomprimir(TJFLAG_STOPONWARNING) == 0 || tjGetErrorCode(h.get()) != TJERR_WARNING ||
        ultimo != tjGetErrorStr2(h.get())) {
      return error_formato(Formato::Jpeg, ultimo);
    }
  }

  if (cmyk) {
    // Narrowed front to back in the same buffer: pixel i is written at 3i,
    // never ahead of the 4i still to be read. The spare capacity stays,
    // since giving it back would copy the picture.
    std::uint8_t* px = img.muestras.data();
    const std::size_t pixeles = std::size_t(img.ancho) * img.alto;
    for (std::size_t i = 0; i < pixeles; ++i) {
      unsigned cian = px[4 * i], magenta = px[4 * i + 1], amarillo = px[4 * i + 2], negro = px[4 * i + 3];
      if (marcas.adobe) cian = 255 - cian, magenta = 255 - magenta, amarillo = 255 - amarillo, negro = 255 - negro;
      const unsigned nk = 255 - negro;
      px[3 * i] = static_cast<std::uint8_t>(nk - por_255(cian, nk));
      px[3 * i + 1] = static_cast<std::uint8_t>(nk - por_255(magenta, nk));
      px[3 * i + 2] = static_cast<std::uint8_t>(nk - por_255(amarillo, nk));
    }
    img.muestras.resize(pixeles * 3);
  }
  return img;
}

}  // namespace tipomorfo::imagen_interna
