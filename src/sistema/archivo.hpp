// Files and descriptors: opening a file by its path, reading from a
// descriptor, telling what a descriptor is, closing it.
//
// Descriptors are small integers on every platform (the C runtime's on
// Windows), and every failure is reported as an errno value of <cerrno>
// (EINTR, ENOENT, EISDIR, …), so that the layers above keep one
// vocabulary of errors whatever the system.
//
// Waits that a signal can cut short (opening a named pipe that has no
// writer yet, reading a terminal or a pipe) are resumed unless the caller's
// `parar` check, asked after each interruption, says to give up; the call
// then fails with EINTR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tipomorfo::sistema {

using Parar = std::function<bool()>;

// Owns an open descriptor and closes it when it goes out of scope,
// whatever path the function that opened it takes.
class Descriptor {
 public:
  Descriptor() noexcept = default;
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() { (void)cerrar(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& otro) noexcept : fd_(otro.fd_) { otro.fd_ = -1; }
  Descriptor& operator=(Descriptor&& otro) noexcept;

  int get() const noexcept { return fd_; }
  bool abierto() const noexcept { return fd_ >= 0; }
  // Closes now: 0, or the errno of a failed close (some file systems
  // report late write errors there). Closing twice is harmless.
  int cerrar() noexcept;

 private:
  int fd_ = -1;
};

// A path in the system's own form. Texts from the command line and from
// Python arrive as bytes (UTF-8 on Windows, the file-system encoding
// elsewhere); on Windows they are read as UTF-8 and opened by their
// UTF-16 name, elsewhere the bytes are the name.
std::filesystem::path ruta_nativa(const std::string& bytes);
// The way back: the path's name as those bytes.
std::string bytes_de_ruta(const std::filesystem::path& ruta);
// Whether the byte separates the components of such a path: '/', and on
// Windows '\\' as well.
bool es_separador(char c) noexcept;

// Opens for reading. A NUL in the name fails with EINVAL (the system would
// stop reading the name there and open another file). A directory either
// opens (POSIX systems; clase_de then tells it apart) or fails with EISDIR.
int abrir_para_leer(const std::filesystem::path& ruta, Descriptor& archivo, const Parar& parar);

// Creates or truncates the file (permissions 0666 before the umask) and
// opens it for writing.
int abrir_para_escribir(const std::filesystem::path& ruta, Descriptor& archivo);

struct Lectura {
  std::size_t bytes = 0;  // 0 at the end of the file
  int error = 0;
};

// One read of at most `n` bytes into `destino`.
Lectura leer(int fd, void* destino, std::size_t n, const Parar& parar) noexcept;

// A stretch of memory for leer_tramos.
struct Tramo {
  void* destino;
  std::size_t n;
};

// One vectored read into the `n` stretches, filled in order: the bytes it
// gave, fewer than they hold at the end of the file or when the system
// reads less at once (then again from where it stopped). Where the system
// has no vectored read for files, the stretches are read one at a time,
// and the call stops at the first that is not filled.
Lectura leer_tramos(int fd, const Tramo* tramos, std::size_t n, const Parar& parar) noexcept;

struct Clase {
  bool regular = false;
  bool directorio = false;
  std::uint64_t tamano = 0;  // bytes, for a regular file
};

// What the descriptor refers to: 0, or the errno of the failed query.
int clase_de(int fd, Clase& clase) noexcept;

}  // namespace tipomorfo::sistema
