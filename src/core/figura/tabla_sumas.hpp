// The storage of a silhouette's summed-area table, and the allocator of
// picture-sized blocks it uses. Internal to the figure component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/comun/bytes_sin_ceros.hpp"
#include "sistema/memoria.hpp"

namespace tipomorfo {

// Large blocks follow the memory policy of sistema/memoria.hpp.
namespace memoria {
using sistema::liberar;
using sistema::reservar;
}  // namespace memoria

// Storage of the summed-area table, two bytes a pixel, left uninitialised
// (it is written completely right after it is made): either a block of its
// own, or, when there is room, the spare capacity of the mask's buffer from
// the first 64-byte boundary past its elements. There is room behind a mask
// written over samples of four or more bytes a pixel from 63 pixels up, and
// over samples of three bytes a pixel when the pixel count is a multiple of
// 64 (every common photo size); otherwise the table takes a block of its
// own. Borrowed storage lies past the mask vector's size: it stays valid
// only while nothing grows or reallocates that vector, which a silhouette
// never does once built; a copy always gets a block of its own.
class TablaSumas {
 public:
  TablaSumas() = default;
  TablaSumas(const TablaSumas& otra) { *this = otra; }
  TablaSumas(TablaSumas&& otra) noexcept { *this = std::move(otra); }
  TablaSumas& operator=(const TablaSumas& otra);
  TablaSumas& operator=(TablaSumas&& otra) noexcept;
  ~TablaSumas() { clear(); }

  std::size_t size() const noexcept { return n_; }
  bool empty() const noexcept { return n_ == 0; }
  const std::uint16_t* data() const noexcept { return datos_; }
  std::uint16_t* data() noexcept { return datos_; }
  std::uint16_t operator[](std::size_t i) const noexcept { return datos_[i]; }

  // n entries in a block of its own.
  void dimensionar(std::size_t n);
  // n entries in the spare capacity of `duena` past its elements, when
  // there is room (returns false and changes nothing otherwise).
  bool en_sobrante(BytesSinCeros& duena, std::size_t n) noexcept;
  void clear() noexcept;

 private:
  std::uint16_t* datos_ = nullptr;
  std::size_t n_ = 0;
  bool propia_ = false;
};

}  // namespace tipomorfo
