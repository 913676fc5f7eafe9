// The picture size a file's header claims, read without decoding anything,
// so that the picture target can skip inputs whose decoding would spend its
// time filling pixels instead of exercising the decoders' structure.
// Recognises the headers of the decoded formats (PNG, JPEG, GIF, WebP, BMP);
// the JPEG frame header is found by walking the marker segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tipomorfo::fuzz {

// Width × height as the header states them; nothing when the data is not a
// recognised header or is too short to hold the dimensions.
std::optional<std::uint64_t> pixeles_declarados(const std::uint8_t* datos, std::size_t largo);

}  // namespace tipomorfo::fuzz
