"""Helpers for tests that watch a child process from outside."""

import functools
import os
import re
import select
import tempfile
import threading
import time

import pytest

# Under qemu-user (scripts/probar_aarch64.sh runs the suite so on another
# architecture and says so with TM_EMULADOR=qemu-user) every process is
# emulated, and qemu itself writes one line on the process's standard error
# when a signal whose default action dumps core (SIGQUIT, SIGABRT...) ends
# it: "qemu: uncaught target signal 3 (Quit) - core dumped". The program
# wrote none of it. Only exactly that line goes; anywhere else, or any other
# text, stays.
BAJO_QEMU = os.environ.get("TM_EMULADOR") == "qemu-user"
_LINEA_DE_QEMU = re.compile(rb"^qemu: uncaught target signal [0-9]+ \([^()\n]*\) - core dumped\n", re.M)


def errores_del_hijo(errores):
    """A child's standard error (bytes) as the program wrote it: without
    qemu's own line about the signal that ended it, under emulation."""
    return _LINEA_DE_QEMU.sub(b"", errores) if BAJO_QEMU else errores


def _llamada_de_hilo(tid):
    """The fields of /proc/self/task/{tid}/syscall: number and arguments of
    the call the thread waits in ("running" while it runs)."""
    try:
        with open(f"/proc/self/task/{tid}/syscall") as f:
            return f.read().split()
    except OSError:
        return []


@functools.lru_cache(maxsize=None)
def numero_de_llamada(llamada):
    """The number of the system call `llamada` ("read" or "openat") on this
    machine, or None where it cannot be seen. No table: a thread of ours
    waits in the call the way the child will (a read of an empty pipe, an
    open of a named pipe with no writer), on a descriptor it alone uses as
    first argument, and /proc shows the number it waits in."""
    if not os.path.exists(f"/proc/self/task/{threading.get_native_id()}/syscall"):
        return None
    with tempfile.TemporaryDirectory() as carpeta:
        dir_fd = os.open(carpeta, os.O_RDONLY)
        lector, escritor = os.pipe()
        os.mkfifo("fifo", dir_fd=dir_fd)
        marca = lector if llamada == "read" else dir_fd
        tid = []
        listo = threading.Event()

        def esperar():
            tid.append(threading.get_native_id())
            listo.set()
            if llamada == "read":
                os.read(lector, 1)
            else:
                os.close(os.open("fifo", os.O_RDONLY, dir_fd=dir_fd))

        hilo = threading.Thread(target=esperar, daemon=True)
        hilo.start()
        numero = None
        try:
            listo.wait(10)
            limite = time.monotonic() + 10
            while numero is None and time.monotonic() < limite:
                campos = _llamada_de_hilo(tid[0])
                if len(campos) > 1 and campos[0].isdigit() and int(campos[1], 16) == marca:
                    numero = int(campos[0])
                else:
                    select.select([], [], [], 0.005)
        finally:
            # Let the thread go: a byte for the read, a writer for the open.
            if llamada == "read":
                os.write(escritor, b"x")
            else:
                try:
                    os.close(os.open("fifo", os.O_WRONLY | os.O_NONBLOCK, dir_fd=dir_fd))
                except OSError:
                    pass
            hilo.join(10)
            for fd in (lector, escritor, dir_fd):
                os.close(fd)
    return numero


def esperar_llamada(pid, llamada, tuberia):
    """Waits until the process sits in the system call `llamada` on the named
    pipe `tuberia`, as /proc/{pid} shows it; skips where that cannot be seen.
    Only a wait on that pipe counts: the interpreter's own start-up opens and
    reads other files, and a signal sent then would come before its handler."""
    numero = numero_de_llamada(llamada)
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
            p.wait(timeout=30)
        if escritor is not None:
            os.close(escritor)
    return p.returncode, salida, errores
