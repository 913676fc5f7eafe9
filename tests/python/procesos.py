"""Helpers for tests that watch a child process from outside."""

import os
import select
import time

import pytest

# System call numbers by machine, for the calls the tests wait in.
LLAMADAS = {
    "read": {"x86_64": 0, "aarch64": 63},
    "openat": {"x86_64": 257, "aarch64": 56},
}


def esperar_llamada(pid, llamada, tuberia):
    """Waits until the process sits in the system call `llamada` on the named
    pipe `tuberia`, as /proc/{pid} shows it; skips where that cannot be seen.
    Only a wait on that pipe counts: the interpreter's own start-up opens and
    reads other files, and a signal sent then would come before its handler."""
    numero = LLAMADAS[llamada].get(os.uname().machine)
    if numero is None or not os.path.exists(f"/proc/{pid}/syscall"):
        pytest.skip("no se puede ver en qué llamada espera el proceso")
    limite = time.monotonic() + 60
    while True:
        with open(f"/proc/{pid}/syscall") as f:
            campos = f.read().split()
        if campos[:1] == [str(numero)] and en_la_tuberia(pid, llamada, campos, tuberia):
            return
        if time.monotonic() > limite:
            pytest.fail(f"el proceso no llegó a esperar en {llamada} sobre la tubería")
        select.select([], [], [], 0.01)


def en_la_tuberia(pid, llamada, campos, tuberia):
    if llamada == "read":
        # The first argument is the descriptor being read.
        try:
            return os.readlink(f"/proc/{pid}/fd/{int(campos[1], 16)}") == str(tuberia)
        except (OSError, IndexError, ValueError):
            return False
    # An open that waits for the other end of a named pipe sleeps in the
    # kernel's wait for a partner.
    # Where the system hides that ("0"), any open counts, as before.
    try:
        with open(f"/proc/{pid}/wchan") as f:
            donde = f.read().strip()
    except OSError:
        return True
    return donde in ("", "0") or "partner" in donde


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
        esperar_llamada(p.pid, llamada, tuberia)
        p.send_signal(signal.SIGINT)
        salida, errores = p.communicate(timeout=30)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        if escritor is not None:
            os.close(escritor)
    return p.returncode, salida, errores
