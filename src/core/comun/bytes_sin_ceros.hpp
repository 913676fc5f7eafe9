// BytesSinCeros: a byte vector whose growth leaves the new bytes unwritten.
//
// Contract: resize(n) and the size-only constructor BytesSinCeros(n)
// default-initialise the bytes they add, that is they do NOT zero them (a
// picture-sized buffer a decoder is about to write completely is not
// memset first). Everything given a value keeps it: resize(n, 0),
// assign(n, 0), BytesSinCeros(n, 0), insert and push_back write what they
// are told. Whoever grows a buffer with resize(n) must write every new
// byte before it is read, or ask for zeros explicitly. Apart from that it
// is std::vector<std::uint8_t>: same storage, same growth, moved without
// copying between the decoded picture, the mask and the picture's colours.
//
// Poison (TM_VENENO, a CMake switch on in the test and sanitizer builds,
// never in a release): the bytes resize(n) adds are filled with a pattern
// instead, 64-byte stripes of 0xFF and 0x00 by address. A byte read before
// it was written then changes a result visibly (a uniform value would pass
// for a background), so a drawing that differs with the poison on and off
// has read memory nobody wrote. Under valgrind or MemorySanitizer the
// switch stays off: the pattern counts as written for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "sistema/memoria.hpp"

namespace tipomorfo {

// std::allocator, except that constructing an element without arguments
// default-initialises it (for bytes: leaves it as it is) instead of
// value-initialising it (zeroing).
template <class T>
class AsignadorSinCeros : public std::allocator<T> {
 public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other = AsignadorSinCeros<U>;
  };

  AsignadorSinCeros() noexcept = default;
  template <class U>
  AsignadorSinCeros(const AsignadorSinCeros<U>&) noexcept {}

  // Blocks too large for the C allocator to keep (it maps each one afresh)
  // come aligned to huge pages and advised for them (sistema/memoria.hpp):
  // their pages are new on every picture anyway, and a few huge-page faults
  // fill them instead of thousands of small ones. Smaller blocks stay with
  // the C allocator, which reuses freed memory from one picture to the next.
  T* allocate(std::size_t n) {
    if (n > BLOQUE_PROPIO / sizeof(T)) {
      if (n > std::allocator_traits<std::allocator<T>>::max_size(*this)) throw std::bad_array_new_length();
      return static_cast<T*>(sistema::reservar(n * sizeof(T)));
    }
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n > BLOQUE_PROPIO / sizeof(T)) {
      sistema::liberar(p, n * sizeof(T));
      return;
    }
    std::allocator<T>::deallocate(p, n);
  }
  // glibc's largest threshold for mapping a block on its own (64-bit).
  static constexpr std::size_t BLOQUE_PROPIO = std::size_t{32} << 20;

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
#if defined(TM_VENENO)
    if constexpr (std::is_same_v<U, std::uint8_t>) {
      *p = (reinterpret_cast<std::uintptr_t>(p) >> 6) & 1 ? 0xFF : 0x00;
    }
#endif
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T>&>(*this), p,
                                                        std::forward<Args>(args)...);
  }
};

template <class T, class U>
bool operator==(const AsignadorSinCeros<T>&, const AsignadorSinCeros<U>&) noexcept {
  return true;
}

using BytesSinCeros = std::vector<std::uint8_t, AsignadorSinCeros<std::uint8_t>>;

}  // namespace tipomorfo
