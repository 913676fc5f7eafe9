"""Helpers for tests that watch a child process from outside."""

import os
import select

import pytest

# System call numbers by machine, for the calls the tests wait in.
LLAMADAS = {
    "read": {"x86_64": 0, "aarch64": 63},
    "openat": {"x86_64": 257, "aarch64": 56},
}


def esperar_llamada(pid, llamada):
    """Waits until the process sits in the system call `llamada`, as
    /proc/{pid}/syscall shows it; skips where that cannot be seen."""
    numero = LLAMADAS[llamada].get(os.uname().machine)
    if numero is None or not os.path.exists(f"/proc/{pid}/syscall"):
        pytest.skip("no se puede ver en qué llamada espera el proceso")
    while True:
        with open(f"/proc/{pid}/syscall") as f:
            campos = f.read().split()
        if campos[:1] == [str(numero)]:
            return
        select.select([], [], [], 0.01)
