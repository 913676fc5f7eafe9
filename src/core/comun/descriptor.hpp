// Descriptor: owns an open file descriptor and closes it when it goes out of
// scope, whatever path the function that opened it takes.
#pragma once

#include <unistd.h>

namespace tipomorfo {

class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace tipomorfo
