/*
 * Implements file access on POSIX calls, with failures handed back as errno values instead of
 * exceptions. Opening goes through one helper that fills a Descriptor, whose number the read and
 * query functions then take. Opening and both kinds of read share one retry loop: an interrupted
 * call is repeated until it succeeds, fails otherwise, or the caller's check asks to stop.
 */
#include "sistema/archivo.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tipomorfo::sistema {

int Descriptor::cerrar() noexcept {
  if (fd_ < 0) return 0;
  // The member becomes -1 before the close, so a second call or the destructor cannot close a
  // number the system has since reused.
  const int r = ::close(std::exchange(fd_, -1));
  // After EINTR the descriptor is gone all the same on this system.
  return r != 0 && errno != EINTR ? errno : 0;
}

std::filesystem::path ruta_nativa(const std::string& bytes) { return std::filesystem::path(bytes); }

std::string bytes_de_ruta(const std::filesystem::path& ruta) { return ruta.native(); }

bool es_separador(char c) noexcept { return c == '/'; }

namespace {

int abrir(const std::filesystem::path& ruta, int modo, Descriptor& archivo, const Parar& parar) {
  if (ruta.native().find('\0') != std::string::npos) return EINVAL;
  int fd;
  // Opening a named pipe waits for the other end.
  while ((fd = ::open(ruta.c_str(), modo | O_CLOEXEC, 0666)) < 0) {
    // Copied at once, because the check called below may run code that changes errno.
    const int e = errno;
    if (e != EINTR) return e;
    if (parar && parar()) return EINTR;
  }
  // Reached only on success: after a failure the caller's descriptor is left as it was.
  archivo = Descriptor(fd);
  return 0;
}

}  // namespace

int abrir_para_leer(const std::filesystem::path& ruta, Descriptor& archivo, const Parar& parar) {
  return abrir(ruta, O_RDONLY, archivo, parar);
}

int abrir_para_escribir(const std::filesystem::path& ruta, Descriptor& archivo) {
  // With an empty check, an interrupted open is always retried.
  return abrir(ruta, O_WRONLY | O_CREAT | O_TRUNC, archivo, {});
}

Lectura leer(int fd, void* destino, std::size_t n, const Parar& parar) noexcept {
  for (;;) {
    const ssize_t r = ::read(fd, destino, n);
    if (r >= 0) return {static_cast<std::size_t>(r), 0};
    const int e = errno;
    if (e != EINTR) return {0, e};
    if (parar && parar()) return {0, EINTR};
  }
}

Lectura leer_tramos(int fd, const Tramo* tramos, std::size_t n, const Parar& parar) noexcept {
  // As many stretches as one call takes.
  constexpr std::size_t MAXIMO = IOV_MAX < 1024 ? IOV_MAX : 1024;
  iovec v[MAXIMO];
  // Stretches past the limit are left unread: with a limit of 1024, 3000 stretches fill at most
  // the first 1024, and the count returned covers only those.
  const std::size_t k = std::min(n, MAXIMO);
  for (std::size_t i = 0; i < k; ++i) v[i] = {tramos[i].destino, tramos[i].n};
  for (;;) {
    const ssize_t r = ::readv(fd, v, static_cast<int>(k));
    if (r >= 0) return {static_cast<std::size_t>(r), 0};
    const int e = errno;
    if (e != EINTR) return {0, e};
    if (parar && parar()) return {0, EINTR};
  }
}

int clase_de(int fd, Clase& clase) noexcept {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  clase.regular = S_ISREG(st.st_mode);
  clase.directorio = S_ISDIR(st.st_mode);
  clase.tamano = clase.regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return 0;
}

}  // namespace tipomorfo::sistema
