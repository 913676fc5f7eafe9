/*
 * Gives the channels per pixel and the bytes per sample of each layout; bytes_de_muestras
 * multiplies the two to get the size of a pixel, so Rgb16 takes 3 * 2 = 6 bytes and RgbaF32 takes
 * 4 * 4 = 16.
 */
#include "core/imagen/imagen.hpp"

namespace tipomorfo {

unsigned canales(Disposicion d) noexcept {
  switch (d) {
    case Disposicion::Gris8:
    case Disposicion::Gris16:
      return 1;
    case Disposicion::GrisAlfa8:
    case Disposicion::GrisAlfa16:
      return 2;
    case Disposicion::Rgb8:
    case Disposicion::Rgb16:
    case Disposicion::RgbF32:
      return 3;
    case Disposicion::Rgba8:
    case Disposicion::Rgba16:
    case Disposicion::RgbaF32:
      return 4;
  }
  // Reached only when no case matches, so a new layout needs its own case.
  return 4;
}

unsigned bytes_por_muestra(Disposicion d) noexcept {
  switch (d) {
    case Disposicion::Gris8:
    case Disposicion::GrisAlfa8:
    case Disposicion::Rgb8:
    case Disposicion::Rgba8:
      return 1;
    case Disposicion::Gris16:
    case Disposicion::GrisAlfa16:
    case Disposicion::Rgb16:
    case Disposicion::Rgba16:
      return 2;
    case Disposicion::RgbF32:
    case Disposicion::RgbaF32:
      return 4;
  }
  return 1;
}

}  // namespace tipomorfo
