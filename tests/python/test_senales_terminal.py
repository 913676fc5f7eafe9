"""Playback stopped from outside gives the terminal back: SIGTERM, SIGHUP and
SIGQUIT restore it and end the process as the signal would; a handler the
program installed itself keeps the signal; SIGTSTP shows the cursor before
stopping and continuing hides it again. The player runs in a child process
whose standard output is a pseudo-terminal. Playing into a pipe nobody
reads, every one of those signals and Ctrl+C still end the process at once."""

import fcntl
import os
import pty
import resource
import select
import signal
import subprocess
import sys
import termios
import textwrap
import time

import pytest

import tipomorfo
from procesos import errores_del_hijo

OCULTAR = b"\x1b[?25l"
MOSTRAR = b"\x1b[0m\x1b[?25h"
# The terminal turns "\n" into "\r\n" on its way out.
RESTAURAR = MOSTRAR + b"\r\n"
RUTA_MODULO = os.path.dirname(os.path.abspath(tipomorfo.__file__))


def sin_volcado():
    os.setpgrp()  # its own process group, so that SIGTSTP really stops it
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class Hijo:
    """A Python child running `codigo` with a pseudo-terminal as stdout."""

    def __init__(self, codigo):
        self.maestro, esclavo = pty.openpty()
        preambulo = "import os, signal, sys, tipomorfo\n"
        self.p = subprocess.Popen([sys.executable, "-c", preambulo + codigo],
                                  stdin=subprocess.DEVNULL, stdout=esclavo, stderr=subprocess.PIPE,
                                  env=dict(os.environ, PYTHONPATH=RUTA_MODULO), preexec_fn=sin_volcado)
        os.close(esclavo)
        self.leido = b""

    def leer_hasta(self, condicion, plazo=60):
        limite = time.monotonic() + plazo
        while not condicion(self.leido):
            listos, _, _ = select.select([self.maestro], [], [], max(0, limite - time.monotonic()))
            assert listos, f"nada nuevo en la terminal; leído: {self.leido[-200:]!r}"
            try:
                bloque = os.read(self.maestro, 65536)
            except OSError:  # EIO: the child has closed the terminal
                bloque = b""
            if not bloque:
                assert condicion(self.leido), f"la terminal se cerró; leído: {self.leido[-200:]!r}"
                return
            self.leido += bloque

    def leer_todo(self, plazo=60):
        """Everything up to the child closing the terminal."""
        limite = time.monotonic() + plazo
        while True:
            listos, _, _ = select.select([self.maestro], [], [], max(0, limite - time.monotonic()))
            assert listos, f"la terminal sigue abierta; leído: {self.leido[-200:]!r}"
            try:
                bloque = os.read(self.maestro, 65536)
            except OSError:  # EIO: the child has closed the terminal
                return
            if not bloque:
                return
            self.leido += bloque

    def errores(self):
        """Its standard error, to the end (without qemu's own line, under emulation)."""
        return errores_del_hijo(self.p.stderr.read())

    def estado(self):
        with open(f"/proc/{self.p.pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def esperar_estado(self, letras, plazo=60):
        limite = time.monotonic() + plazo
        while self.estado() not in letras:
            assert time.monotonic() < limite, f"el proceso sigue en estado {self.estado()}"
            time.sleep(0.01)

    def cerrar(self):
        if self.p.poll() is None:
            self.p.kill()
        self.p.wait(timeout=60)
        os.close(self.maestro)


@pytest.fixture
def hijo():
    creados = []

    def crear(codigo):
        h = Hijo(codigo)
        creados.append(h)
        return h

    yield crear
    for h in creados:
        h.cerrar()


def en_marcha(leido):
    return leido.count(b"\r") >= 3


SIN_FIN = 'tipomorfo.reproducir(["uno", "dos"], 0.01)\n'


@pytest.mark.parametrize("senal", [signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT])
def test_terminar_restaura_y_muere_por_la_senal(hijo, senal):
    h = hijo(SIN_FIN)
    h.leer_hasta(en_marcha)
    h.p.send_signal(senal)
    h.leer_todo()
    assert h.p.wait(timeout=60) == -senal
    assert h.leido.startswith(OCULTAR) and h.leido.endswith(RESTAURAR)
    assert h.errores() == b""


def test_un_manejador_de_python_se_respeta(hijo):
    h = hijo(textwrap.dedent("""
        def manejador(senal, marco):
            sys.stderr.write("manejador")
            sys.exit(7)
        signal.signal(signal.SIGTERM, manejador)
    """) + SIN_FIN)
    h.leer_hasta(en_marcha)
    h.p.send_signal(signal.SIGTERM)
    h.leer_todo()
    # The program's handler ended it; the player restored the terminal on
    # its way out, once.
    assert h.p.wait(timeout=60) == 7
    assert h.errores() == b"manejador"
    assert h.leido.endswith(RESTAURAR) and h.leido.count(MOSTRAR) == 1


def test_las_disposiciones_vuelven_al_acabar(hijo):
    # After playback SIGTERM kills the process the plain way: no restore
    # sequence after the program's own last words.
    h = hijo(textwrap.dedent("""
        tipomorfo.reproducir(["uno", "dos"], 0, veces=2)
        os.write(1, b"fin")
        os.kill(os.getpid(), signal.SIGTERM)
    """))
    h.leer_todo()
    assert h.p.wait(timeout=60) == -signal.SIGTERM
    assert h.leido.endswith(RESTAURAR + b"fin")


def test_suspender_muestra_el_cursor_y_continuar_lo_oculta(hijo):
    h = hijo(SIN_FIN)
    h.leer_hasta(en_marcha)
    h.p.send_signal(signal.SIGTSTP)
    h.esperar_estado("Tt")
    h.leer_hasta(lambda leido: leido.endswith(MOSTRAR))
    detenido = len(h.leido)
    h.p.send_signal(signal.SIGCONT)
    # Hidden again, and the frames go on.
    h.leer_hasta(lambda leido: OCULTAR in leido[detenido:] and leido[detenido:].count(b"\r") >= 3)
    assert h.estado() not in "Tt"
    h.p.send_signal(signal.SIGTERM)
    h.leer_todo()
    assert h.p.wait(timeout=60) == -signal.SIGTERM
    assert h.leido.endswith(RESTAURAR)


def bytes_en_la_tuberia(lectura):
    return int.from_bytes(fcntl.ioctl(lectura, termios.FIONREAD, b"\0\0\0\0"), "little")


def esperar_tuberia_llena(lectura, p, plazo=60):
    """Until the pipe's contents stop growing: the writer waits for a reader."""
    limite = time.monotonic() + plazo
    anteriores = []
    while True:
        assert p.poll() is None, "el reproductor acabó antes de llenar la tubería"
        anteriores = (anteriores + [bytes_en_la_tuberia(lectura)])[-4:]
        if len(anteriores) == 4 and anteriores[0] > 0 and len(set(anteriores)) == 1:
            return
        assert time.monotonic() < limite, "la tubería no llegó a llenarse"
        time.sleep(0.05)


CORAZON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ejemplos", "corazon.png")
REPRODUCIR = "import tipomorfo; tipomorfo.reproducir(['x' * 1000, 'y' * 1000], 0)"
CLI = "import sys, tipomorfo; sys.exit(tipomorfo.cli())"


@pytest.mark.parametrize("orden,senal,esperado", [
    ([REPRODUCIR], signal.SIGTERM, -signal.SIGTERM),
    ([REPRODUCIR], signal.SIGHUP, -signal.SIGHUP),
    ([REPRODUCIR], signal.SIGQUIT, -signal.SIGQUIT),
    # KeyboardInterrupt leaves the interpreter as the signal would.
    ([REPRODUCIR], signal.SIGINT, -signal.SIGINT),
    # The command line ends a playback stopped by Ctrl+C normally.
    ([CLI, "animar", CORAZON, "-t", "hola", "--intervalo", "0", "--veces", "1000000"], signal.SIGINT, 0),
], ids=["reproducir-TERM", "reproducir-HUP", "reproducir-QUIT", "reproducir-INT", "cli-INT"])
def test_una_tuberia_llena_no_retiene_las_senales(orden, senal, esperado):
    # Nobody reads the pipe: once it is full every write waits for ever.
    lectura, escritura = os.pipe()
    p = subprocess.Popen([sys.executable, "-c", *orden], stdin=subprocess.DEVNULL, stdout=escritura,
                         stderr=subprocess.DEVNULL, env=dict(os.environ, PYTHONPATH=RUTA_MODULO),
                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
    os.close(escritura)
    try:
        esperar_tuberia_llena(lectura, p)
        p.send_signal(senal)
        try:
            codigo = p.wait(timeout=1)
        except subprocess.TimeoutExpired:
            pytest.fail(f"la señal {senal.name} no terminó el proceso en un segundo")
        assert codigo == esperado
    finally:
        if p.poll() is None:
            p.kill()
            p.wait(timeout=60)
        os.close(lectura)
