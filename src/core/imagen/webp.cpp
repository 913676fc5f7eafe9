// WebP through libwebp: still pictures with WebPDecode straight into our
// buffer, animations through WebPAnimDecoder, of which only the first frame
// is composed. The layout is RGBA8 when the file says it has alpha, RGB8
// otherwise.
//
// Truncation: libwebp tells a cut-off file apart from a damaged one
// (VP8_STATUS_NOT_ENOUGH_DATA, or a container the demuxer could only parse
// in part); those are reported as an unexpected end of input, the rest as
// decoding failures.
//
// Working memory, checked from the header against what the samples leave:
// a lossless picture is decoded through a full ARGB copy (4 bytes a pixel),
// a lossy one a few macroblock rows, plus its alpha plane, which may itself
// be decoded through ARGB (5 bytes a pixel); an animation decoder holds two
// RGBA canvases plus the working data of one frame.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "core/imagen/formatos.hpp"

namespace tipomorfo::imagen_interna {

namespace {

const char* texto_estado(VP8StatusCode e) {
  switch (e) {
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "decoding suspended";
    case VP8_STATUS_USER_ABORT: return "decoding aborted";
    default: return "";
  }
}

ErrorDibujo error_webp(VP8StatusCode e) {
  if (e == VP8_STATUS_NOT_ENOUGH_DATA) return error_fin_datos();
  if (e == VP8_STATUS_OUT_OF_MEMORY) return error_limite();
  return error_formato(Formato::WebP, texto_estado(e));
}

struct BorrarAnim {
  void operator()(WebPAnimDecoder* d) const noexcept { WebPAnimDecoderDelete(d); }
};
struct BorrarDemux {
  void operator()(WebPDemuxer* d) const noexcept { WebPDemuxDelete(d); }
};

// Why WebPAnimDecoderNew refused the data: cut short, or damaged.
ErrorDibujo error_animacion(Datos datos) {
  const WebPData wd{datos.data(), datos.size()};
  WebPDemuxState estado = WEBP_DEMUX_PARSE_ERROR;
  std::unique_ptr<WebPDemuxer, BorrarDemux> demux(WebPDemuxPartial(&wd, &estado));
  if (demux && estado != WEBP_DEMUX_DONE) return error_fin_datos();
  if (estado == WEBP_DEMUX_PARSING_HEADER) return error_fin_datos();
  return error_formato(Formato::WebP, "invalid animation");
}

}  // namespace

Resultado<ImagenDecodificada> decodificar_webp(Datos datos) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return error_formato(Formato::WebP, "incompatible library version");
  if (VP8StatusCode e = WebPGetFeatures(datos.data(), datos.size(), &config.input)) return error_webp(e);
  const WebPBitstreamFeatures& rasgos = config.input;
  const std::uint64_t ancho = static_cast<std::uint64_t>(std::max(rasgos.width, 0));
  const std::uint64_t alto = static_cast<std::uint64_t>(std::max(rasgos.height, 0));
  if (auto e = comprobar_dimensiones(Formato::WebP, ancho, alto)) return *e;

  const Disposicion disposicion = rasgos.has_alpha ? Disposicion::Rgba8 : Disposicion::Rgb8;
  Resultado<std::uint64_t> bytes = bytes_de_muestras(ancho, alto, disposicion);
  TM_PROBAR(bytes);
  const std::uint64_t pixeles = ancho * alto;
  std::uint64_t trabajo = (std::uint64_t{1} << 20) + ancho * 256;
  if (rasgos.has_animation) {
    trabajo += pixeles * 13;
  } else if (rasgos.format == 2) {
    trabajo += pixeles * 4;
  } else if (rasgos.has_alpha) {
    trabajo += pixeles * 5;  // the alpha plane, possibly decoded through ARGB
  }
  if (trabajo > LIMITE_MUESTRAS - *bytes) return error_limite();

  ImagenDecodificada img;
  img.ancho = static_cast<std::uint32_t>(ancho);
  img.alto = static_cast<std::uint32_t>(alto);
  img.disposicion = disposicion;
  const unsigned nc = canales(disposicion);

  if (!rasgos.has_animation) {
    // Not zeroed: a decode that succeeds has written every pixel, alpha
    // included (0xff when the picture has no alpha plane).
    dimensionar_muestras(img.muestras, *bytes);
    config.output.colorspace = rasgos.has_alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = img.muestras.data();
    config.output.u.RGBA.stride = static_cast<int>(ancho * nc);
    config.output.u.RGBA.size = img.muestras.size();
    const VP8StatusCode e = WebPDecode(datos.data(), datos.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (e != VP8_STATUS_OK) return error_webp(e);
    return img;
  }

  WebPAnimDecoderOptions opciones;
  if (!WebPAnimDecoderOptionsInit(&opciones)) return error_formato(Formato::WebP, "incompatible library version");
  opciones.color_mode = MODE_RGBA;
  opciones.use_threads = 0;
  const WebPData wd{datos.data(), datos.size()};
  std::unique_ptr<WebPAnimDecoder, BorrarAnim> anim(WebPAnimDecoderNew(&wd, &opciones));
  if (!anim) return error_animacion(datos);
  WebPAnimInfo info{};
  if (!WebPAnimDecoderGetInfo(anim.get(), &info)) return error_formato(Formato::WebP, "invalid animation");
  if (info.canvas_width != ancho || info.canvas_height != alto) {
    return error_formato(Formato::WebP, "canvas size does not match the header");
  }
  std::uint8_t* lienzo = nullptr;
  int instante = 0;
  if (!WebPAnimDecoderGetNext(anim.get(), &lienzo, &instante) || lienzo == nullptr) {
    return error_formato(Formato::WebP, "could not decode the first frame");
  }
  dimensionar_muestras(img.muestras, *bytes);  // not zeroed: copied whole from the canvas
  if (nc == 4) {
    std::memcpy(img.muestras.data(), lienzo, *bytes);
  } else {
    for (std::uint64_t i = 0; i < pixeles; ++i) std::memcpy(&img.muestras[i * 3], lienzo + i * 4, 3);
  }
  return img;
}

}  // namespace tipomorfo::imagen_interna
