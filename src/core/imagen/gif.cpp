// GIF through giflib, first frame only: the records are read one by one up
// to the first image, whose lines are decoded straight onto a canvas of the
// logical screen's size (grown to hold the image when the screen is too
// small, as some encoders write 0×0). The result is RGBA8: the frame's
// transparent index gets alpha 0, and canvas pixels the first image does
// not cover stay transparent black. A frame that covers the whole canvas is
// kept as its indices and a 256-entry palette (expanded by cargar_imagen
// unless indices are asked for); its code stream is taken raw from giflib
// and decoded by our own LZW decoder (lzw_gif.hpp) straight into the rows,
// giflib's line decoder being the plain twin. Working memory beyond the
// canvas is one line of indices and fixed LZW tables (an interlaced frame
// also keeps its row order, four bytes a row, and one spare row).
//
// Truncation: giflib pulls bytes through our reader; a read past the end of
// the data fails there and is reported as an unexpected end of input. A
// code stream that ends before the image is complete is damage (decoding
// failure), like every other error giflib detects.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/imagen/formatos.hpp"
#include "core/imagen/lzw_gif.hpp"
#include "core/rapido/caminos.hpp"

namespace tipomorfo::imagen_interna {

namespace {

struct Lector {
  Datos datos;
  std::size_t pos = 0;
  bool agotado = false;
};

int leer(GifFileType* gif, GifByteType* destino, int n) {
  auto* l = static_cast<Lector*>(gif->UserData);
  const std::size_t quedan = l->datos.size() - l->pos;
  if (n < 0) return 0;
  std::size_t k = static_cast<std::size_t>(n);
  if (k > quedan) {
    l->agotado = true;
    k = quedan;
  }
  if (k > 0) std::memcpy(destino, l->datos.data() + l->pos, k);  // no bytes may have no buffer
  l->pos += k;
  return static_cast<int>(k);
}

struct CerrarGif {
  void operator()(GifFileType* g) const noexcept {
    int e = 0;
    DGifCloseFile(g, &e);
  }
};
using Gif = std::unique_ptr<GifFileType, CerrarGif>;

ErrorDibujo error_gif(int codigo, const Lector& l) {
  if (codigo == D_GIF_ERR_READ_FAILED || (l.agotado && codigo != D_GIF_ERR_EOF_TOO_SOON)) return error_fin_datos();
  if (codigo == D_GIF_ERR_NOT_ENOUGH_MEM) return error_limite();
  const char* texto = GifErrorString(codigo);
  return error_formato(Formato::Gif, texto ? texto : "");
}

// Calls f(y) for the `alto` rows of an image in the order the file holds
// them: top to bottom, or the four passes of an interlaced image (first
// rows 0, 4, 2, 1, steps 8, 8, 4, 2). Stops at the first f that returns
// false, and returns whether none did.
template <class F>
bool en_orden_de_archivo(std::uint64_t alto, bool entrelazada, F&& f) {
  static constexpr int INICIO[] = {0, 4, 2, 1};
  static constexpr int PASO[] = {8, 8, 4, 2};
  const int pasadas = entrelazada ? 4 : 1;
  for (int pasada = 0; pasada < pasadas; ++pasada) {
    const std::uint64_t inicio = entrelazada ? INICIO[pasada] : 0;
    const std::uint64_t paso = entrelazada ? PASO[pasada] : 1;
    for (std::uint64_t y = inicio; y < alto; y += paso) {
      if (!f(y)) return false;
    }
  }
  return true;
}

// The image's code stream as giflib hands it over raw: the first sub-block
// from DGifGetCode, the others from DGifGetCodeNext.
class BloquesGif final : public FuenteLzw {
 public:
  BloquesGif(GifFileType* gif, GifByteType* primero) : gif_(gif), pendiente_(primero) {}

  bool siguiente(const std::uint8_t*& datos, std::size_t& n) override {
    GifByteType* bloque = pendiente_;
    if (dado_primero_ && DGifGetCodeNext(gif_, &bloque) == GIF_ERROR) return false;
    dado_primero_ = true;
    terminado_ = bloque == nullptr;
    n = terminado_ ? 0 : bloque[0];
    datos = terminado_ ? nullptr : bloque + 1;
    return true;
  }

  // Reads the sub-blocks left up to the terminating one, as the library's
  // line decoder does once the last pixel is out.
  bool saltar_resto() {
    const std::uint8_t* datos = nullptr;
    std::size_t n = 0;
    while (!terminado_) {
      if (!siguiente(datos, n)) return false;
    }
    return true;
  }

 private:
  GifFileType* gif_;
  GifByteType* pendiente_;
  bool dado_primero_ = false;
  bool terminado_ = false;
};

// The first image's indices, `ancho` to a row, into `destino` by our own
// LZW decoder; an interlaced image's rows are then moved from file order to
// their places.
// Nothing when `destino` holds the indices; the failure to report; or, for a
// stream our decoder leaves to giflib, true in `rehacer`.
std::optional<ErrorDibujo> indices_lzw(bool& rehacer, GifFileType* gif, const Lector& lector, std::uint8_t* destino,
                                       std::uint64_t ancho, std::uint64_t alto, bool entrelazada) {
  int minimo = 0;
  GifByteType* primero = nullptr;
  if (DGifGetCode(gif, &minimo, &primero) == GIF_ERROR) return error_gif(gif->Error, lector);
  BloquesGif bloques(gif, primero);
  switch (decodificar_lzw(minimo, bloques, destino, ancho * alto)) {
    case FinLzw::Completo:
      if (!bloques.saltar_resto()) return error_gif(gif->Error, lector);
      break;
    case FinLzw::Lectura:
      return error_gif(gif->Error, lector);
    case FinLzw::Ajeno:
      rehacer = true;
      return std::nullopt;
    case FinLzw::Defecto:
    case FinLzw::SinDatos:  // giflib's word for sub-blocks that end early too
      return error_gif(D_GIF_ERR_IMAGE_DEFECT, lector);
    case FinLzw::FinAntes:
      return error_gif(D_GIF_ERR_EOF_TOO_SOON, lector);
  }
  if (entrelazada) {
    // File row i belongs at fila[i]; each cycle of that permutation is
    // followed once through one spare row.
    std::vector<std::uint32_t> fila;
    fila.reserve(alto);
    en_orden_de_archivo(alto, true, [&](std::uint64_t y) {
      fila.push_back(static_cast<std::uint32_t>(y));
      return true;
    });
    std::vector<std::uint8_t> libre(ancho);
    std::vector<bool> hecha(alto, false);
    for (std::uint64_t s = 0; s < alto; ++s) {
      if (hecha[s] || fila[s] == s) continue;
      std::memcpy(libre.data(), destino + s * ancho, ancho);
      for (std::uint64_t p = fila[s];; p = fila[p]) {
        std::swap_ranges(libre.begin(), libre.end(), destino + p * ancho);
        hecha[p] = true;
        if (p == s) break;
      }
    }
  }
  return std::nullopt;
}

Resultado<ImagenDecodificada> decodificar(Datos datos, bool simple) {
  Lector lector{datos};
  int codigo = 0;
  Gif gif(DGifOpen(&lector, leer, &codigo));
  if (!gif) return error_gif(codigo, lector);

  int transparente = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType tipo;
    if (DGifGetRecordType(gif.get(), &tipo) == GIF_ERROR) return error_gif(gif->Error, lector);
    if (tipo == TERMINATE_RECORD_TYPE) return error_formato(Formato::Gif, "no image in file");
    if (tipo == EXTENSION_RECORD_TYPE) {
      int funcion = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &funcion, &ext) == GIF_ERROR) return error_gif(gif->Error, lector);
      if (funcion == GRAPHICS_EXT_FUNC_CODE && ext != nullptr) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparente = gcb.TransparentColor;
      }
      while (ext != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return error_gif(gif->Error, lector);
      }
      continue;
    }
    if (tipo != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return error_gif(gif->Error, lector);
    break;
  }

  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0) return error_formato(Formato::Gif, "image has zero width or height");
  const std::uint64_t ancho = std::max<std::uint64_t>(gif->SWidth, std::uint64_t(desc.Left) + desc.Width);
  const std::uint64_t alto = std::max<std::uint64_t>(gif->SHeight, std::uint64_t(desc.Top) + desc.Height);
  Resultado<std::uint64_t> bytes = bytes_de_muestras(ancho, alto, Disposicion::Rgba8);
  TM_PROBAR(bytes);
  if (static_cast<std::uint64_t>(desc.Width) > LIMITE_MUESTRAS - *bytes) return error_limite();

  const ColorMapObject* paleta = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (paleta == nullptr) return error_formato(Formato::Gif, "image has no color map");

  ImagenDecodificada img;
  img.ancho = static_cast<std::uint32_t>(ancho);
  img.alto = static_cast<std::uint32_t>(alto);
  img.disposicion = Disposicion::Rgba8;
  const std::uint64_t filas = static_cast<std::uint64_t>(desc.Height);
  // Lines in file order: row by row, or the four passes of an interlaced
  // image; each goes where destino(y) says.
  auto leer_lineas = [&](auto&& destino, auto&& tras_linea) -> std::optional<ErrorDibujo> {
    const bool leidas = en_orden_de_archivo(filas, desc.Interlace, [&](std::uint64_t y) {
      if (DGifGetLine(gif.get(), destino(y), desc.Width) == GIF_ERROR) return false;
      tras_linea(y);
      return true;
    });
    if (!leidas) return error_gif(gif->Error, lector);
    return std::nullopt;
  };

  if (desc.Left == 0 && desc.Top == 0 && std::uint64_t(desc.Width) == ancho && std::uint64_t(desc.Height) == alto) {
    // The frame covers the whole screen: its indices are the picture, each
    // line decoded straight into its row, and the palette says what they
    // are. An index past the file's palette is black.
    img.paleta.assign(256, {0, 0, 0, 255});
    for (int i = 0; i < 256; ++i) {
      if (i < paleta->ColorCount) {
        img.paleta[i] = {paleta->Colors[i].Red, paleta->Colors[i].Green, paleta->Colors[i].Blue, 255};
      }
      if (i == transparente) img.paleta[i][3] = 0;
    }
    // Not zeroed: a decode that succeeds has written every line.
    dimensionar_muestras(img.muestras, ancho * alto);
    if (!simple) {
      bool rehacer = false;
      if (auto e = indices_lzw(rehacer, gif.get(), lector, img.muestras.data(), ancho, alto, desc.Interlace)) return *e;
      // The whole file again through giflib's line decoder.
      return rehacer ? decodificar(datos, true) : std::move(img);
    }
    auto fila = [&](std::uint64_t y) { return img.muestras.data() + y * ancho; };
    if (auto e = leer_lineas(fila, [](std::uint64_t) {})) return *e;
    return img;
  }

  // Zeroed: the frame covers only part of the logical screen, and an index
  // past the palette leaves its colour bytes unwritten; both read as black
  // (transparent outside the frame).
  dimensionar_muestras_en_cero(img.muestras, *bytes);
  std::vector<GifPixelType> linea(static_cast<std::size_t>(desc.Width));

  auto pintar = [&](std::uint64_t fila) {
    std::uint8_t* destino = img.muestras.data() + ((desc.Top + fila) * ancho + desc.Left) * 4;
    for (int x = 0; x < desc.Width; ++x, destino += 4) {
      const int i = linea[static_cast<std::size_t>(x)];
      if (i < paleta->ColorCount) {
        destino[0] = paleta->Colors[i].Red;
        destino[1] = paleta->Colors[i].Green;
        destino[2] = paleta->Colors[i].Blue;
      }  // an index past the palette is black
      destino[3] = i == transparente ? 0 : 255;
    }
  };
  if (auto e = leer_lineas([&](std::uint64_t) { return linea.data(); }, pintar)) return *e;
  return img;
}

}  // namespace

Resultado<ImagenDecodificada> decodificar_gif(Datos datos) {
  return decodificar(datos, rapido::elegido() == rapido::Camino::Simple);
}
Resultado<ImagenDecodificada> decodificar_gif_simple(Datos datos) { return decodificar(datos, true); }
Resultado<ImagenDecodificada> decodificar_gif_propio(Datos datos) { return decodificar(datos, false); }

}  // namespace tipomorfo::imagen_interna
