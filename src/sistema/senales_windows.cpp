#include "sistema/senales.hpp"

namespace tipomorfo::sistema {

// The console has no stop signal and ends a process without a handler of
// ours to run, so the guard stays inert.
SenalesTerminal::SenalesTerminal(int, std::string_view, bool) noexcept {}
SenalesTerminal::~SenalesTerminal() = default;
bool SenalesTerminal::fin_pendiente() const noexcept { return false; }
bool SenalesTerminal::suspension_pendiente() const noexcept { return false; }
void SenalesTerminal::terminar() noexcept {}
void SenalesTerminal::suspender() noexcept {}

}  // namespace tipomorfo::sistema
