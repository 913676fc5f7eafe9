// Our own BMP decoder. Headers: core (12 bytes), info (40), the V2/V3
// extensions (52, 56), V4 (108) and V5 (124); OS/2 2.x (16, 64) is refused.
// Pixels: palettes of 1, 2, 4 and 8 bits, RLE4 and RLE8, 16 and 32 bits
// with bit fields (BI_BITFIELDS, BI_ALPHABITFIELDS, or the 5-5-5 and 8-8-8
// defaults of BI_RGB), 24-bit BGR; rows bottom-up or, with a negative
// height, top-down (never for RLE). The layout is RGBA8 when bit fields
// define an alpha mask and RGB8 otherwise: the fourth byte of a plain
// 32-bit BI_RGB pixel is padding, not alpha. Palette pictures are kept as
// one index byte a pixel and a 256-entry palette (RGB8 once expanded).
// Palette indices past the palette give black; pixels an RLE stream skips
// keep palette entry 0.
//
// The file is read front to back through a Ventana: from memory in place,
// from a file a block of whole pixel rows at a time, each block converted
// straight into the samples (bottom-up rows from the last sample row up).
// Header and palette lie within the first PRIMEROS bytes.
//
// A caller that takes blue-first samples (ImagenDecodificada::bgr) gets
// 32-bit rows of blue, green, red and alpha bytes with no conversion at
// all: each row goes from the file straight to its place in the samples
// (copiar_filas). On the plain path every picture comes red first.
//
// Truncation: every byte is read through bounds checks; a header, palette,
// pixel row or RLE code that runs past the end of the data is reported as
// an unexpected end of input (missing padding after the last row is
// tolerated). Values that make no sense are decoding failures.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/imagen/formatos.hpp"
#include "core/imagen/ventana.hpp"
#include "core/rapido/caminos.hpp"
#include "core/rapido/reordenar.hpp"

namespace tipomorfo::imagen_interna {

namespace {

// File header, the largest info header and the largest palette: every
// byte the header and palette checks look at.
constexpr std::size_t PRIMEROS = 14 + 124 + 256 * 4;

constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5,
                        BI_ALPHABITFIELDS = 6;

ErrorDibujo fallo(std::string detalle) { return error_formato(Formato::Bmp, detalle); }

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

struct Campo {
  std::uint32_t mascara = 0;
  unsigned desplazamiento = 0;
  unsigned bits = 0;

  std::uint8_t leer(std::uint32_t v) const {
    if (bits == 0) return 255;
    const std::uint64_t x = (v & mascara) >> desplazamiento;
    if (bits == 8) return static_cast<std::uint8_t>(x);
    const std::uint64_t maximo = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((x * 255 + maximo / 2) / maximo);
  }
};

std::optional<Campo> campo(std::uint32_t mascara) {
  Campo c;
  c.mascara = mascara;
  if (mascara == 0) return c;
  c.desplazamiento = static_cast<unsigned>(std::countr_zero(mascara));
  const std::uint32_t bajada = mascara >> c.desplazamiento;
  if ((bajada & (bajada + 1)) != 0) return std::nullopt;  // not one run of ones
  c.bits = static_cast<unsigned>(std::popcount(bajada));
  return c;
}

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
};

class Decodificador {
 public:
  // `tamano`: the file's size, for checking that the rows are there before
  // the picture is allocated.
  // `bgr`: whether the caller takes blue-first samples.
  Decodificador(Ventana& ventana, std::uint64_t tamano, bool simple, std::size_t bloque, bool bgr)
      : ventana_(ventana), tamano_(tamano), simple_(simple), bloque_(bloque),
        bgr_pedido_(bgr && !simple && rapido::elegido() != rapido::Camino::Simple) {}
  Resultado<ImagenDecodificada> ejecutar();

 private:
  Resultado<Vacio> sin_comprimir(ImagenDecodificada& img);
  Resultado<Vacio> copiar_filas(ImagenDecodificada& img);
  void filas_simples(const std::uint8_t* s, std::uint64_t y0, std::uint64_t k, ImagenDecodificada& img) const;
  void filas_por_profundidad(const std::uint8_t* s, std::uint64_t y0, std::uint64_t k, ImagenDecodificada& img) const;
  Resultado<ImagenDecodificada> rle(ImagenDecodificada img);
  std::uint8_t* pixel(ImagenDecodificada& img, std::uint64_t x, std::uint64_t fila_archivo) const {
    const std::uint64_t y = abajo_arriba_ ? alto_ - 1 - fila_archivo : fila_archivo;
    return img.muestras.data() + (y * ancho_ + x) * nc_;
  }
  void poner(std::uint8_t* p, Color c) const {
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  }
  // Palette pictures hold one index byte a pixel.
  static void poner_indice(std::uint8_t* p, unsigned i) { p[0] = static_cast<std::uint8_t>(i); }
  Color de_paleta(unsigned i) const { return i < paleta_.size() ? paleta_[i] : Color{}; }

  Ventana& ventana_;
  std::uint64_t tamano_ = 0;
  bool simple_ = false;
  std::size_t bloque_ = BLOQUE_BMP;
  bool bgr_pedido_ = false;
  bool bgr_ = false;  // samples blue first, rows copied as they are
  Datos d_;  // the first PRIMEROS bytes (or the whole file, when shorter)
  std::uint64_t ancho_ = 0, alto_ = 0;
  bool abajo_arriba_ = true;
  unsigned bpp_ = 0;
  std::uint32_t compresion_ = BI_RGB;
  Campo rojo_, verde_, azul_, alfa_;
  std::vector<Color> paleta_;
  std::uint64_t inicio_pixeles_ = 0;
  unsigned nc_ = 3;
};

Resultado<ImagenDecodificada> Decodificador::ejecutar() {
  // Read in one go when the file is no larger than a block. The position
  // stays at 0: the palette may run into the pixels, which start later.
  Resultado<Datos> primeros = ventana_.pedir(static_cast<std::size_t>(std::min<std::uint64_t>(
      tamano_, std::max(bloque_, PRIMEROS))));
  TM_PROBAR(primeros);
  d_ = *primeros;
  if (d_.size() < 18) return error_fin_datos();
  if (d_[0] != 'B' || d_[1] != 'M') return fallo("invalid signature");
  inicio_pixeles_ = u32(&d_[10]);
  const std::uint32_t cabecera = u32(&d_[14]);
  const bool central = cabecera == 12;
  if (!central && cabecera != 40 && cabecera != 52 && cabecera != 56 && cabecera != 108 && cabecera != 124) {
    return fallo("unsupported header size " + std::to_string(cabecera));
  }
  if (d_.size() < 14 + std::uint64_t{cabecera}) return error_fin_datos();
  const std::uint8_t* h = &d_[18];  // just after the header size

  std::uint32_t colores_usados = 0;
  std::uint32_t mascaras[4] = {0, 0, 0, 0};
  std::uint64_t tras_cabecera = 14 + std::uint64_t{cabecera};
  if (central) {
    ancho_ = u16(h);
    alto_ = u16(h + 2);
    bpp_ = u16(h + 6);
  } else {
    const auto ancho = static_cast<std::int32_t>(u32(h));
    const auto alto = static_cast<std::int32_t>(u32(h + 4));
    bpp_ = u16(h + 10);
    compresion_ = u32(h + 12);
    colores_usados = u32(h + 28);
    if (ancho < 0) return fallo("negative width");
    if (alto == INT32_MIN) return fallo("invalid height");
    ancho_ = static_cast<std::uint64_t>(ancho);
    abajo_arriba_ = alto > 0;
    alto_ = static_cast<std::uint64_t>(alto < 0 ? -std::int64_t{alto} : alto);
    if (cabecera >= 52) {
      for (int i = 0; i < 3; ++i) mascaras[i] = u32(h + 36 + 4 * i);
    }
    if (cabecera >= 56) mascaras[3] = u32(h + 48);
    if (cabecera == 40 && (compresion_ == BI_BITFIELDS || compresion_ == BI_ALPHABITFIELDS)) {
      const unsigned n = compresion_ == BI_BITFIELDS ? 3 : 4;
      if (d_.size() < tras_cabecera + 4 * n) return error_fin_datos();
      for (unsigned i = 0; i < n; ++i) mascaras[i] = u32(&d_[tras_cabecera + 4 * i]);
      tras_cabecera += 4 * n;
    }
  }
  if (auto e = comprobar_dimensiones(Formato::Bmp, ancho_, alto_)) return *e;

  switch (compresion_) {
    case BI_RGB:
      if (bpp_ != 1 && bpp_ != 2 && bpp_ != 4 && bpp_ != 8 && bpp_ != 16 && bpp_ != 24 && bpp_ != 32) {
        return fallo("invalid bit count " + std::to_string(bpp_));
      }
      if (bpp_ == 16) mascaras[0] = 0x7C00, mascaras[1] = 0x03E0, mascaras[2] = 0x001F, mascaras[3] = 0;
      if (bpp_ == 32) mascaras[0] = 0xFF0000, mascaras[1] = 0xFF00, mascaras[2] = 0xFF, mascaras[3] = 0;
      break;
    case BI_RLE8:
    case BI_RLE4:
      if (bpp_ != (compresion_ == BI_RLE8 ? 8u : 4u)) return fallo("bit count does not match RLE compression");
      if (!abajo_arriba_) return fallo("top-down bitmaps cannot be RLE compressed");
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (bpp_ != 16 && bpp_ != 32) return fallo("bit fields need 16 or 32 bits per pixel");
      if (compresion_ == BI_BITFIELDS && cabecera < 56) mascaras[3] = 0;
      break;
    case BI_JPEG:
    case BI_PNG:
      return fallo("embedded JPEG or PNG data is not supported");
    default:
      return fallo("unknown compression method " + std::to_string(compresion_));
  }

  if (bpp_ == 16 || bpp_ == 32) {
    std::optional<Campo> c[4];
    for (int i = 0; i < 4; ++i) {
      c[i] = campo(mascaras[i]);
      if (!c[i]) return fallo("bit field mask is not contiguous");
    }
    if (c[0]->bits == 0 || c[1]->bits == 0 || c[2]->bits == 0) return fallo("bit field mask is empty");
    const std::uint64_t todas = std::uint64_t{mascaras[0]} | mascaras[1] | mascaras[2] | mascaras[3];
    if ((mascaras[0] & mascaras[1]) || (mascaras[0] & mascaras[2]) || (mascaras[1] & mascaras[2]) ||
        ((mascaras[0] | mascaras[1] | mascaras[2]) & mascaras[3])) {
      return fallo("bit field masks overlap");
    }
    if (bpp_ == 16 && todas > 0xFFFF) return fallo("bit field mask wider than the pixel");
    rojo_ = *c[0], verde_ = *c[1], azul_ = *c[2], alfa_ = *c[3];
  }
  nc_ = alfa_.bits > 0 ? 4 : 3;
  const Disposicion disposicion = nc_ == 4 ? Disposicion::Rgba8 : Disposicion::Rgb8;
  if (bpp_ <= 8) nc_ = 1;  // indices
  if (bgr_pedido_ && bpp_ == 32 && nc_ == 4) {
    // Blue, green, red and alpha whole bytes at 0, 1, 2 and 3: the
    // samples' own bytes. (24-bit rows measured slower copied straight in
    // than converted from a block the processor's cache holds: the mask
    // reads them sooner from there.)
    auto en = [](const Campo& c, unsigned byte) { return c.bits == 8 && c.desplazamiento == 8 * byte; };
    bgr_ = en(azul_, 0) && en(verde_, 1) && en(rojo_, 2) && en(alfa_, 3);
  }
  Resultado<std::uint64_t> bytes = bytes_de_muestras(ancho_, alto_, disposicion);
  TM_PROBAR(bytes);

  if (bpp_ <= 8) {
    const unsigned entrada = central ? 3 : 4;
    std::uint64_t n = colores_usados == 0 ? (1u << bpp_) : std::min<std::uint64_t>(colores_usados, 1u << bpp_);
    // The palette ends where the pixels begin, when they begin after it.
    if (inicio_pixeles_ > tras_cabecera) n = std::min(n, (inicio_pixeles_ - tras_cabecera) / entrada);
    if (d_.size() < tras_cabecera + n * entrada) return error_fin_datos();
    paleta_.resize(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::uint8_t* p = &d_[tras_cabecera + i * entrada];
      paleta_[i] = Color{p[2], p[1], p[0]};
    }
  }
  if (inicio_pixeles_ < tras_cabecera) return fallo("pixel data overlaps the header");

  ImagenDecodificada img;
  img.ancho = static_cast<std::uint32_t>(ancho_);
  img.alto = static_cast<std::uint32_t>(alto_);
  img.disposicion = disposicion;
  img.bgr = bgr_;
  if (bpp_ <= 8) {
    img.paleta.resize(256);
    for (unsigned i = 0; i < 256; ++i) {
      const Color c = de_paleta(i);
      img.paleta[i] = {c.r, c.g, c.b, 255};
    }
  }
  auto dimensionar = [&](ImagenDecodificada& im) {
    if (bpp_ <= 8) {
      dimensionar_muestras(im.muestras, ancho_ * alto_);
    } else {
      dimensionar_muestras(im.muestras, *bytes);
    }
  };
  if (compresion_ == BI_RLE8 || compresion_ == BI_RLE4) {
    dimensionar(img);  // not zeroed: rle() paints every pixel first
    return rle(std::move(img));
  }
  // Check that every row is there before allocating for them.
  const std::uint64_t bits_fila = ancho_ * bpp_;
  const std::uint64_t fila = (bits_fila + 31) / 32 * 4;
  if (tamano_ < inicio_pixeles_ || tamano_ - inicio_pixeles_ < fila * (alto_ - 1) + (bits_fila + 7) / 8) {
    return error_fin_datos();
  }
  // Not zeroed: sin_comprimir() and copiar_filas() write every byte of
  // every pixel (the fourth only exists with an alpha field, which needs 16
  // or 32 bits), or fail and the picture is dropped unread.
  dimensionar(img);
  TM_PROBAR(bgr_ ? copiar_filas(img) : sin_comprimir(img));
  return img;
}

// Rows whose bytes are already the samples' (bgr_, 32-bit rows that have
// no padding): each goes from the file to its own row of samples, sixteen
// blocks of rows to a request. Every byte of every row is written, or the
// decode fails.
Resultado<Vacio> Decodificador::copiar_filas(ImagenDecodificada& img) {
  const std::size_t fila = static_cast<std::size_t>(ancho_) * 4;
  Resultado<std::uint64_t> saltados = ventana_.saltar(inicio_pixeles_);
  TM_PROBAR(saltados);
  if (*saltados < inicio_pixeles_) return error_fin_datos();
  const std::uint64_t por_bloque = std::max<std::uint64_t>(1, bloque_ * 16 / fila);
  std::vector<Tramo> tramos;
  tramos.reserve(static_cast<std::size_t>(std::min(por_bloque, alto_)));
  for (std::uint64_t y = 0; y < alto_;) {
    const std::uint64_t k = std::min(por_bloque, alto_ - y);
    tramos.clear();
    for (std::uint64_t j = y; j < y + k; ++j) tramos.push_back({pixel(img, 0, j), fila});
    Resultado<std::size_t> copiados = ventana_.copiar(tramos);
    TM_PROBAR(copiados);
    if (*copiados < k * fila) return error_fin_datos();  // the file shrank since it was measured
    y += k;
  }
  return Vacio{};
}

// Rows go in file order, in blocks: first the whole rows the window holds
// already, then blocks of about bloque_ bytes. The last row may lack its
// padding, so it is asked for without it.
Resultado<Vacio> Decodificador::sin_comprimir(ImagenDecodificada& img) {
  const std::uint64_t bits_fila = ancho_ * bpp_;
  const std::uint64_t fila = (bits_fila + 31) / 32 * 4;
  const std::uint64_t ultima = (bits_fila + 7) / 8;
  Resultado<std::uint64_t> saltados = ventana_.saltar(inicio_pixeles_);
  TM_PROBAR(saltados);
  if (*saltados < inicio_pixeles_) return error_fin_datos();
  const std::uint64_t por_bloque = std::max<std::uint64_t>(1, bloque_ / fila);
  for (std::uint64_t y = 0; y < alto_;) {
    const std::uint64_t faltan = alto_ - y;
    const std::uint64_t hay = ventana_.disponibles();
    std::uint64_t k = std::min(hay / fila, faltan);
    if (k + 1 == faltan && hay - k * fila >= ultima) ++k;
    if (k == 0) k = std::min(por_bloque, faltan);
    const std::uint64_t bytes = (k - 1) * fila + (k == faltan ? ultima : fila);
    Resultado<Datos> bloque = ventana_.pedir(static_cast<std::size_t>(bytes));
    TM_PROBAR(bloque);
    if (bloque->size() < bytes) return error_fin_datos();  // the file shrank since it was measured
    if (simple_) {
      filas_simples(bloque->data(), y, k, img);
    } else {
      filas_por_profundidad(bloque->data(), y, k, img);
    }
    ventana_.avanzar(bloque->size());
    y += k;
  }
  return Vacio{};
}

// The plain twin: one switch on the depth for every pixel. Rows y0 to
// y0 + k - 1 of the file, from `origen`.
void Decodificador::filas_simples(const std::uint8_t* origen, std::uint64_t y0, std::uint64_t k,
                                  ImagenDecodificada& img) const {
  const std::uint64_t fila = (ancho_ * bpp_ + 31) / 32 * 4;
  for (std::uint64_t j = 0; j < k; ++j) {
    const std::uint8_t* s = origen + j * fila;
    std::uint8_t* p = pixel(img, 0, y0 + j);
    for (std::uint64_t x = 0; x < ancho_; ++x, p += nc_) {
      switch (bpp_) {
        case 1:
        case 2:
        case 4:
        case 8: {
          const std::uint64_t bit = x * bpp_;
          const unsigned i = (s[bit / 8] >> (8 - bpp_ - bit % 8)) & ((1u << bpp_) - 1);
          poner_indice(p, i);
          break;
        }
        case 24:
          poner(p, Color{s[3 * x + 2], s[3 * x + 1], s[3 * x]});
          break;
        default: {
          const std::uint32_t v = bpp_ == 16 ? u16(s + 2 * x) : u32(s + 4 * x);
          poner(p, Color{rojo_.leer(v), verde_.leer(v), azul_.leer(v)});
          if (nc_ == 4) p[3] = alfa_.leer(v);
        }
      }
    }
  }
}

namespace {

// One row of each depth; the row's pixels go to `p`, `nc` bytes each
// (palette indices one byte each).
void fila_paleta8(const std::uint8_t* s, std::uint64_t ancho, std::uint8_t* p) { std::memcpy(p, s, ancho); }

void fila_paleta_bits(const std::uint8_t* s, std::uint64_t ancho, unsigned bpp, std::uint8_t* p) {
  const unsigned mascara = (1u << bpp) - 1;
  for (std::uint64_t x = 0; x < ancho; ++x) {
    const std::uint64_t bit = x * bpp;
    p[x] = static_cast<std::uint8_t>((s[bit / 8] >> (8 - bpp - bit % 8)) & mascara);
  }
}

template <unsigned BYTES>
void fila_campos(const std::uint8_t* s, std::uint64_t ancho, const Campo (&campos)[4], unsigned nc,
                 std::uint8_t* p) {
  const Campo r = campos[0], g = campos[1], b = campos[2], a = campos[3];
  for (std::uint64_t x = 0; x < ancho; ++x, s += BYTES, p += nc) {
    const std::uint32_t v = BYTES == 2 ? u16(s) : u32(s);
    p[0] = r.leer(v), p[1] = g.leer(v), p[2] = b.leer(v);
    if (nc == 4) p[3] = a.leer(v);
  }
}

bool byte_entero(const Campo& c) { return c.bits == 8 && c.desplazamiento % 8 == 0; }

}  // namespace

// One loop per depth, the decoder's members read once: gives what
// filas_simples gives, and a test holds the two equal. 24-bit BGR and
// 32-bit pixels whose fields are whole bytes (BGRX, BGRA and the like) go
// through the byte-shuffle kernels.
void Decodificador::filas_por_profundidad(const std::uint8_t* origen, std::uint64_t y0, std::uint64_t k,
                                          ImagenDecodificada& img) const {
  const std::uint64_t fila = (ancho_ * bpp_ + 31) / 32 * 4;
  const std::size_t ancho = static_cast<std::size_t>(ancho_);
  const Campo campos[4] = {rojo_, verde_, azul_, alfa_};
  auto filas = [&](auto&& una) {
    for (std::uint64_t j = 0; j < k; ++j) una(origen + j * fila, pixel(img, 0, y0 + j));
  };
  switch (bpp_) {
    case 8:
      filas([&](const std::uint8_t* s, std::uint8_t* p) { fila_paleta8(s, ancho, p); });
      break;
    case 1:
    case 2:
    case 4:
      filas([&](const std::uint8_t* s, std::uint8_t* p) { fila_paleta_bits(s, ancho, bpp_, p); });
      break;
    case 24:
      filas([&](const std::uint8_t* s, std::uint8_t* p) { reordenar::invertir_3(s, ancho, p); });
      break;
    case 16:
      filas([&](const std::uint8_t* s, std::uint8_t* p) { fila_campos<2>(s, ancho, campos, nc_, p); });
      break;
    default:
      if (byte_entero(rojo_) && byte_entero(verde_) && byte_entero(azul_) && (nc_ == 3 || byte_entero(alfa_))) {
        std::uint8_t orden[4] = {};
        for (int c = 0; c < 4; ++c) orden[c] = static_cast<std::uint8_t>(campos[c].desplazamiento / 8);
        filas([&](const std::uint8_t* s, std::uint8_t* p) { reordenar::elegir_de_4(s, ancho, orden, nc_, p); });
      } else {
        filas([&](const std::uint8_t* s, std::uint8_t* p) { fila_campos<4>(s, ancho, campos, nc_, p); });
      }
  }
}

Resultado<ImagenDecodificada> Decodificador::rle(ImagenDecodificada img) {
  std::memset(img.muestras.data(), 0, img.muestras.size());  // palette entry 0
  Resultado<std::uint64_t> saltados = ventana_.saltar(inicio_pixeles_);
  TM_PROBAR(saltados);
  if (*saltados < inicio_pixeles_) return error_fin_datos();
  const bool cuatro = compresion_ == BI_RLE4;
  std::uint64_t x = 0, y = 0;
  auto escribir = [&](unsigned indice) {
    if (x < ancho_ && y < alto_) poner_indice(pixel(img, x, y), indice);
    ++x;
  };
  // The next n bytes, all of them, or an empty view when the file ends
  // first; the position moves past them.
  Datos c;
  auto tomar = [&](std::size_t n) -> Resultado<Vacio> {
    Resultado<Datos> v = ventana_.pedir(n);
    TM_PROBAR(v);
    c = v->size() < n ? Datos{} : *v;
    ventana_.avanzar(c.size());
    return Vacio{};
  };
  while (y < alto_) {
    TM_PROBAR(tomar(2));
    if (c.empty()) return error_fin_datos();
    const unsigned n = c[0], v = c[1];
    if (n > 0) {
      for (unsigned k = 0; k < n && x < ancho_; ++k) escribir(cuatro ? (k % 2 == 0 ? v >> 4 : v & 15) : v);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0, ++y;
    } else if (v == 1) {  // end of bitmap
      break;
    } else if (v == 2) {  // move right and up
      TM_PROBAR(tomar(2));
      if (c.empty()) return error_fin_datos();
      x += c[0], y += c[1];
    } else {  // v literal pixels, padded to a whole 16-bit word
      const std::size_t largo = cuatro ? (v + 1) / 2 : v;
      TM_PROBAR(tomar((largo + 1) / 2 * 2));
      if (c.empty()) return error_fin_datos();
      for (unsigned k = 0; k < v; ++k) {
        const std::uint8_t b = c[cuatro ? k / 2 : k];
        escribir(cuatro ? (k % 2 == 0 ? b >> 4 : b & 15) : b);
      }
    }
  }
  return img;
}

}  // namespace

Resultado<ImagenDecodificada> decodificar_bmp(Datos datos, bool bgr) {
  Ventana ventana(datos);
  return Decodificador(ventana, datos.size(), false, BLOQUE_BMP, bgr).ejecutar();
}
Resultado<ImagenDecodificada> decodificar_bmp(const LeerBytes& leer, std::uint64_t tamano, std::size_t bloque,
                                              bool bgr, const LeerTramos* tramos) {
  Ventana ventana(leer, tramos);
  return Decodificador(ventana, tamano, false, std::max<std::size_t>(bloque, 1), bgr).ejecutar();
}
Resultado<ImagenDecodificada> decodificar_bmp_simple(Datos datos) {
  Ventana ventana(datos);
  return Decodificador(ventana, datos.size(), true, BLOQUE_BMP, false).ejecutar();
}

}  // namespace tipomorfo::imagen_interna
