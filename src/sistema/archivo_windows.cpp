#include "sistema/archivo.hpp"

#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tipomorfo::sistema {

int Descriptor::cerrar() noexcept {
  if (fd_ < 0) return 0;
  return ::_close(std::exchange(fd_, -1)) != 0 ? errno : 0;
}

std::filesystem::path ruta_nativa(const std::string& bytes) {
  // Python's file-system encoding on Windows is UTF-8, and so are our
  // command-line arguments: UTF-16 for the system's wide calls.
  if (bytes.empty()) return {};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::filesystem::path(std::wstring(1, L'\0'));
  // Without MB_ERR_INVALID_CHARS a byte that is not UTF-8 would become
  // U+FFFD, and another file would be opened.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
  if (n <= 0) return std::filesystem::path(std::wstring(1, L'\0'));  // not UTF-8: refused as EINVAL
  std::wstring ancha(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), ancha.data(), n);
  return std::filesystem::path(std::move(ancha));
}

std::string bytes_de_ruta(const std::filesystem::path& ruta) {
  const std::wstring& ancha = ruta.native();
  if (ancha.empty() || ancha.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int largo = static_cast<int>(ancha.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, ancha.data(), largo, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, ancha.data(), largo, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

bool es_separador(char c) noexcept { return c == '/' || c == '\\'; }

namespace {

int abrir(const std::filesystem::path& ruta, int modo, Descriptor& archivo) {
  if (ruta.native().find(L'\0') != std::wstring::npos) return EINVAL;
  const int fd = ::_wopen(ruta.c_str(), modo | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    const int e = errno;
    // The system refuses to open a directory as a file (access denied, or
    // an invalid name when the path ends in a separator), where a POSIX
    // system opens it and then tells it apart: the one answer is EISDIR.
    const DWORD atributos = GetFileAttributesW(ruta.c_str());
    if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    return e;
  }
  archivo = Descriptor(fd);
  return 0;
}

}  // namespace

// No signal interrupts a wait here, so `parar` is never asked.
int abrir_para_leer(const std::filesystem::path& ruta, Descriptor& archivo, const Parar&) {
  return abrir(ruta, _O_RDONLY, archivo);
}

int abrir_para_escribir(const std::filesystem::path& ruta, Descriptor& archivo) {
  return abrir(ruta, _O_WRONLY | _O_CREAT | _O_TRUNC, archivo);
}

Lectura leer(int fd, void* destino, std::size_t n, const Parar&) noexcept {
  const unsigned int pedido = n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<unsigned int>(n);
  const int r = ::_read(fd, destino, pedido);
  if (r < 0) return {0, errno};
  return {static_cast<std::size_t>(r), 0};
}

Lectura leer_tramos(int fd, const Tramo* tramos, std::size_t n, const Parar& parar) noexcept {
  std::size_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Lectura l = leer(fd, tramos[i].destino, tramos[i].n, parar);
    if (l.error != 0) return total > 0 ? Lectura{total, 0} : l;
    total += l.bytes;
    if (l.bytes < tramos[i].n) break;
  }
  return {total, 0};
}

int clase_de(int fd, Clase& clase) noexcept {
  struct _stat64 st {};
  if (::_fstat64(fd, &st) != 0) return errno;
  clase.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  clase.directorio = (st.st_mode & _S_IFMT) == _S_IFDIR;
  clase.tamano = clase.regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return 0;
}

}  // namespace tipomorfo::sistema
