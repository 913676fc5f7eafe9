#include "animacion/salida/senales_terminal.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string_view>
#include <tuple>

#include <pthread.h>
#include <unistd.h>

namespace tipomorfo {

namespace {

constexpr std::string_view RESTAURAR = "\x1b[0m\x1b[?25h\n";
constexpr std::string_view MOSTRAR_CURSOR = "\x1b[0m\x1b[?25h";
constexpr std::string_view OCULTAR_CURSOR = "\x1b[?25l";

constexpr std::array<int, 5> SENALES{SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};

// A signal handler receives nothing but the signal number, so what it needs
// has to be static: the descriptor to write to, and whether a guard is
// active (which also tells a stopped process, once continued, whether to
// re-arm its SIGTSTP handler). Both are lock-free atomics, which a handler
// may read. The replaced dispositions live in the guard itself.
std::atomic<int> fd_terminal{-1};
std::atomic<bool> activa{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: write(2) only, resumed after interruptions; errno is
// saved by the callers.
void escribir(std::string_view s) {
  const int fd = fd_terminal.load(std::memory_order_relaxed);
  if (fd < 0) return;
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

void poner_disposicion(int senal, void (*manejador)(int)) {
  struct sigaction a {};
  a.sa_handler = manejador;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  ::sigaction(senal, &a, nullptr);
}

// Delivers `senal` to this thread with its default action, now.
void relanzar_por_defecto(int senal) {
  poner_disposicion(senal, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, senal);
  ::pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
  ::raise(senal);
}

void al_terminar(int senal) {
  escribir(RESTAURAR);
  relanzar_por_defecto(senal);
}

void al_suspender(int senal) {
  const int e = errno;
  escribir(MOSTRAR_CURSOR);
  relanzar_por_defecto(senal);  // stops here until SIGCONT
  if (activa.load(std::memory_order_relaxed)) poner_disposicion(senal, al_suspender);
  errno = e;
}

void al_continuar(int) {
  const int e = errno;
  escribir(OCULTAR_CURSOR);
  errno = e;
}

void (*manejador_de(int senal))(int) {
  switch (senal) {
    case SIGTSTP:
      return al_suspender;
    case SIGCONT:
      return al_continuar;
    default:
      return al_terminar;
  }
}

}  // namespace

GuardaSenalesTerminal::GuardaSenalesTerminal(int fd) noexcept {
  static_assert(std::tuple_size_v<decltype(anteriores_)> == SENALES.size());
  if (activa.exchange(true)) return;  // another guard is in charge
  activa_ = true;
  fd_terminal.store(fd);
  for (std::size_t i = 0; i < SENALES.size(); ++i) {
    Anterior& a = anteriores_[i];
    if (::sigaction(SENALES[i], nullptr, &a.accion) != 0) continue;
    const bool por_defecto = !(a.accion.sa_flags & SA_SIGINFO) && a.accion.sa_handler == SIG_DFL;
    if (!por_defecto) continue;
    poner_disposicion(SENALES[i], manejador_de(SENALES[i]));
    a.instalada = true;
  }
}

GuardaSenalesTerminal::~GuardaSenalesTerminal() {
  if (!activa_) return;
  for (std::size_t i = 0; i < SENALES.size(); ++i) {
    const Anterior& a = anteriores_[i];
    if (!a.instalada) continue;
    // Put back what was there, unless someone replaced our handler meanwhile.
    struct sigaction ahora {};
    if (::sigaction(SENALES[i], nullptr, &ahora) == 0 && !(ahora.sa_flags & SA_SIGINFO) &&
        ahora.sa_handler == manejador_de(SENALES[i])) {
      ::sigaction(SENALES[i], &a.accion, nullptr);
    }
  }
  fd_terminal.store(-1);
  activa.store(false);
}

}  // namespace tipomorfo
