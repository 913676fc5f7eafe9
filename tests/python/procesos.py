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


def interrumpir_espera_de_imagen(tmp_path, llamada, orden, **popen):
    """Runs `orden` (a callable given the path of a named pipe standing for
    the picture) so that it blocks in `llamada` on that pipe: in the open
    when there is no writer, in the read when a writer never writes. Then
    sends SIGINT and returns (returncode, stdout, stderr)."""
    import signal
    import subprocess

    tuberia = tmp_path / "foto.png"
    os.mkfifo(tuberia)
    # Held open for reading and writing, it is a writer that never writes.
    escritor = os.open(tuberia, os.O_RDWR) if llamada == "read" else None
    p = subprocess.Popen(orden(str(tuberia)), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, **popen)
    try:
        esperar_llamada(p.pid, llamada)
        p.send_signal(signal.SIGINT)
        salida, errores = p.communicate(timeout=30)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        if escritor is not None:
            os.close(escritor)
    return p.returncode, salida, errores
