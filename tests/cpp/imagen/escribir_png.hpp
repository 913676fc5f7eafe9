// PNGs written by libspng for the decoder tests: the encoder context set up
// to write to memory, and the finished file taken back from it.
#pragma once

#include <gtest/gtest.h>

#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tipomorfo::prueba {

using Contexto = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

inline Contexto codificador_png() {
  Contexto ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  return ctx;
}

// Encodes the rows `crudo` (in format `fmt`) with the header and chunks
// already set on `ctx`, and gives back the file.
inline std::vector<std::uint8_t> terminar_png(spng_ctx* ctx, const std::vector<std::uint8_t>& crudo, int fmt) {
  const int r = spng_encode_image(ctx, crudo.data(), crudo.size(), fmt, SPNG_ENCODE_FINALIZE);
  EXPECT_EQ(r, 0) << spng_strerror(r);
  std::size_t largo = 0;
  int error = 0;
  void* datos = spng_get_png_buffer(ctx, &largo, &error);
  std::vector<std::uint8_t> png(static_cast<std::uint8_t*>(datos), static_cast<std::uint8_t*>(datos) + largo);
  std::free(datos);
  return png;
}

}  // namespace tipomorfo::prueba
