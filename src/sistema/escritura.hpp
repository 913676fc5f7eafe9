// Writing whole buffers to a descriptor: the one write loop of the
// output side (the terminal player, the command line's output and files).
//
// Every byte of the pieces is written, in order, with as few system calls
// as the descriptor allows (normally one), resuming after partial writes.
// A write cut short by a signal (EINTR, or fewer bytes than asked) asks the
// caller's `parar` check, when given, whether to give up; the loop then
// fails with EINTR. Returns 0 or the errno of the failed write; a write
// that makes no progress fails with EIO rather than being retried forever.
// Empty pieces are skipped; at most MAX_PIEZAS pieces a call.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace tipomorfo::sistema {

inline constexpr std::size_t MAX_PIEZAS = 16;

// `escritos`, when given, receives the bytes written before the loop ended
// (all of them on success).
int escribir_piezas(int fd, std::span<const std::string_view> piezas, const std::function<bool()>& parar = {},
                    std::size_t* escritos = nullptr) noexcept;

// One attempt that never waits: when the descriptor can take bytes now, a
// single write of `bytes` (which may take only part of them); otherwise
// nothing. For giving a stalled terminal back on the way out. Returns the
// bytes written.
std::size_t intentar_escribir(int fd, std::string_view bytes) noexcept;

}  // namespace tipomorfo::sistema
