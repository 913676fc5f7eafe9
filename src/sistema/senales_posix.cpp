#include "sistema/senales.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace tipomorfo::sistema {

namespace {

constexpr int LISTA_SENALES[] = {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// A handler receives nothing but the signal number, so what it needs has
// to be static: the recorded signals, the descriptor and text of the urgent
// restore, and whether a guard is active. All lock-free atomics, which a
// handler may read and write. The replaced dispositions live in the guard.
std::atomic<int> senal_fin{0};
std::atomic<bool> suspension{false};
std::atomic<int> fd_urgente{-1};
std::atomic<const char*> texto_urgente{nullptr};
std::atomic<std::size_t> largo_urgente{0};
std::atomic<bool> hay_guarda{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free);

void poner_disposicion(int senal, void (*manejador)(int)) noexcept {
  struct sigaction a {};
  a.sa_handler = manejador;
  sigemptyset(&a.sa_mask);
  a.sa_flags = 0;  // no SA_RESTART: a blocked write or sleep returns early
  ::sigaction(senal, &a, nullptr);
}

// Delivers `senal` to this thread with its default action, now.
void relanzar_por_defecto(int senal) noexcept {
  poner_disposicion(senal, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, senal);
  ::pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
  ::raise(senal);
}

// Async-signal-safe: poll and write only, one attempt.
void escribir_urgente() noexcept {
  const int fd = fd_urgente.load();
  const char* texto = texto_urgente.load();
  if (fd < 0 || texto == nullptr) return;
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT)) (void)!::write(fd, texto, largo_urgente.load());
}

void al_terminar(int senal) {
  const int e = errno;
  int ninguna = 0;
  if (!senal_fin.compare_exchange_strong(ninguna, senal)) {
    escribir_urgente();
    relanzar_por_defecto(senal);
  }
  errno = e;
}

void al_suspender(int) { suspension.store(true); }

void (*manejador_de(int senal))(int) { return senal == SIGTSTP ? al_suspender : al_terminar; }

struct sigaction& accion_de(unsigned char* bytes) noexcept { return *reinterpret_cast<struct sigaction*>(bytes); }

}  // namespace

SenalesTerminal::SenalesTerminal(int fd, std::string_view urgente, bool instalar) noexcept {
  static_assert(sizeof(struct sigaction) <= TAMANO_ACCION && alignof(struct sigaction) <= 16);
  static_assert(std::size(LISTA_SENALES) == SENALES);
  if (!instalar || hay_guarda.exchange(true)) return;  // inert, or another guard is in charge
  activa_ = true;
  senal_fin.store(0);
  suspension.store(false);
  texto_urgente.store(urgente.data());
  largo_urgente.store(urgente.size());
  fd_urgente.store(fd);
  for (std::size_t i = 0; i < SENALES; ++i) {
    Anterior& a = anteriores_[i];
    using Accion = struct sigaction;
    Accion& previa = *::new (static_cast<void*>(a.accion)) Accion{};
    if (::sigaction(LISTA_SENALES[i], nullptr, &previa) != 0) continue;
    const bool por_defecto = !(previa.sa_flags & SA_SIGINFO) && previa.sa_handler == SIG_DFL;
    if (!por_defecto) continue;
    poner_disposicion(LISTA_SENALES[i], manejador_de(LISTA_SENALES[i]));
    a.instalada = true;
  }
}

SenalesTerminal::~SenalesTerminal() {
  if (!activa_) return;
  for (std::size_t i = 0; i < SENALES; ++i) {
    Anterior& a = anteriores_[i];
    if (!a.instalada) continue;
    const int senal = LISTA_SENALES[i];
    // Put back what was there, unless someone replaced our handler meanwhile.
    struct sigaction ahora {};
    if (::sigaction(senal, nullptr, &ahora) == 0 && !(ahora.sa_flags & SA_SIGINFO) &&
        ahora.sa_handler == manejador_de(senal)) {
      ::sigaction(senal, &accion_de(a.accion), nullptr);
    }
  }
  fd_urgente.store(-1);
  texto_urgente.store(nullptr);
  const int fin = senal_fin.exchange(0);
  const bool parada = suspension.exchange(false);
  hay_guarda.store(false);
  // A signal recorded but not acted upon takes its effect now; the
  // dispositions just put back were the default ones.
  if (fin != 0) ::raise(fin);
  if (parada) ::raise(SIGTSTP);
}

bool SenalesTerminal::fin_pendiente() const noexcept { return activa_ && senal_fin.load() != 0; }

bool SenalesTerminal::suspension_pendiente() const noexcept { return activa_ && suspension.load(); }

void SenalesTerminal::terminar() noexcept {
  if (!activa_) return;
  const int senal = senal_fin.load();
  if (senal != 0) relanzar_por_defecto(senal);
}

void SenalesTerminal::suspender() noexcept {
  if (!activa_) return;
  suspension.store(false);
  relanzar_por_defecto(SIGTSTP);  // stops here until SIGCONT
  poner_disposicion(SIGTSTP, al_suspender);
}

}  // namespace tipomorfo::sistema
