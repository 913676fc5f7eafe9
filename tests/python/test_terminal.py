"""`tipomorfo animar` in a real terminal: a detached tmux pane of fixed size
runs the console script, and its screen is read back with capture-pane.

The frames must replace each other in place (each screen shows one whole
frame from the first row on, nothing below it, and the pane never scrolls),
Ctrl+C must end the command with exit code 0 and leave the cursor visible,
with the shell's next output on the row right after the frame.
tmux is a Debian package the test command installs; without it the test is
skipped on a developer machine and fails in CI.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

import pytest

import tipomorfo

CORAZON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ejemplos", "corazon.png")
ARGUMENTOS = dict(texto="te quiero", latido=0.2, ancho=30)
COLUMNAS, FILAS = 60, 40


def orden_tipomorfo():
    """The console script installed with this interpreter's module."""
    script = os.path.join(os.path.dirname(sys.executable), "tipomorfo")
    if os.access(script, os.X_OK):
        return [script]
    return [sys.executable, "-c", "import sys, tipomorfo; sys.exit(tipomorfo.cli())"]


@pytest.fixture
def tmux():
    """Runs tmux commands against a private server, killed at the end."""
    if shutil.which("tmux") is None:
        if os.environ.get("CI") == "true":
            pytest.fail("falta tmux: el paquete de Debian 'tmux' es obligatorio en CI")
        pytest.skip("tmux no está instalado (apt-get install tmux)")
    carpeta = tempfile.mkdtemp(prefix="tm-tmux-")  # short: socket paths are limited to ~100 bytes
    socket = os.path.join(carpeta, "s")
    entorno = {k: v for k, v in os.environ.items() if k != "TMUX"}
    entorno["PYTHONPATH"] = os.path.dirname(os.path.abspath(tipomorfo.__file__))

    def ejecutar(*args):
        p = subprocess.run(["tmux", "-S", socket, "-f", os.devnull, *args], capture_output=True, text=True,
                           env=entorno, timeout=20, stdin=subprocess.DEVNULL)
        assert p.returncode == 0, f"tmux {' '.join(args)}: {p.stderr}"
        return p.stdout

    yield ejecutar
    subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True, timeout=20)
    shutil.rmtree(carpeta, ignore_errors=True)


def esperar(condicion, segundos, que):
    """Polls condicion() until it returns something true; fails after `segundos`."""
    limite = time.monotonic() + segundos
    while True:
        valor = condicion()
        if valor:
            return valor
        if time.monotonic() > limite:
            pytest.fail(f"pasaron {segundos} s sin {que}")
        time.sleep(0.02)


def test_animar_en_tmux_dibuja_en_su_sitio_y_ctrl_c_termina_bien(tmux):
    fotogramas = tipomorfo.animar(CORAZON, **ARGUMENTOS)
    alto = max(f.count("\n") + 1 for f in fotogramas)
    cuadros = [tuple((f + "\n" * (alto - 1 - f.count("\n"))).split("\n")) for f in fotogramas]
    assert len(set(cuadros)) > 2 and alto + 2 < FILAS

    orden = shlex.join(orden_tipomorfo() + ["animar", CORAZON, "-t", ARGUMENTOS["texto"], "--latido", "0.2",
                                            "-w", "30", "--intervalo", "0.05"])
    # The shell traps SIGINT so that it outlives Ctrl+C and reports the exit code.
    script = f"trap : INT; {orden}; echo FIN:$?; exec sleep 600"
    tmux("new-session", "-d", "-x", str(COLUMNAS), "-y", str(FILAS), "sh -c " + shlex.quote(script))

    def pantalla():
        filas = tmux("capture-pane", "-p").split("\n")[:FILAS]
        return filas + [""] * (FILAS - len(filas))

    def estado(formato):
        return tmux("display-message", "-p", formato).strip()

    vistos = set()

    def tres_fotogramas_en_su_sitio():
        filas = pantalla()
        assert estado("#{history_size}") == "0", "la pantalla se ha desplazado:\n" + "\n".join(filas)
        assert not any(f.strip() for f in filas[alto:]), "hay texto debajo del fotograma:\n" + "\n".join(filas)
        if tuple(filas[:alto]) in cuadros:
            vistos.add(cuadros.index(tuple(filas[:alto])))
        return len(vistos) >= 3

    esperar(tres_fotogramas_en_su_sitio, 30, "ver tres fotogramas distintos en las primeras filas")
    assert estado("#{cursor_flag}") == "0", "el cursor debe estar oculto durante la animación"

    tmux("send-keys", "C-c")

    def terminada():
        filas = pantalla()
        return filas if any(f.startswith("FIN:") for f in filas) else None

    filas = esperar(terminada, 10, "que la orden terminase tras Ctrl+C")
    assert "FIN:0" in filas, "\n".join(filas)
    assert filas.index("FIN:0") == alto, "la salida de después no sigue al fotograma:\n" + "\n".join(filas)
    assert any(tuple(filas[:alto - 1]) == c[:alto - 1] for c in cuadros), "\n".join(filas)
    assert estado("#{cursor_flag}") == "1", "el cursor no vuelve a verse"
    assert estado("#{history_size}") == "0"


# A frame where every letter carries its own colour sequence, most of its
# bytes inside sequences, so that Ctrl+Z lands in the middle of one.
FILAS_CTRL_Z, LETRAS_CTRL_Z = 30, 50
PROGRAMA_CTRL_Z = f"""
import tipomorfo
filas = []
for r in range({FILAS_CTRL_Z}):
    filas.append("".join("\\x1b[38;2;%d;%d;200m%s" % (5 * r, 4 * c, chr(97 + c % 26))
                         for c in range({LETRAS_CTRL_Z})) + "\\x1b[0m")
tipomorfo.reproducir(["\\n".join(filas)], 0)
"""


def secuencias_enteras(flujo):
    """The pieces of the stream that break a sequence: every ESC must start a
    whole sequence, and no text right after one may look like its rest."""
    rotas = []
    for trozo in flujo.split(b"\x1b")[1:]:
        m = re.match(rb"\[[0-9;?]*[A-Za-z]|[()][0-9A-Z]|[=>78]", trozo)
        if not m or re.match(rb"[0-9;]", trozo[m.end():]):
            rotas.append(trozo[:40])
    return rotas


def test_ctrl_z_a_mitad_de_fotograma_y_fg_en_tmux(tmux, tmp_path):
    programa = tmp_path / "reproducir.py"
    programa.write_text(PROGRAMA_CTRL_Z)
    flujo = tmp_path / "flujo"
    # An interactive shell, for job control: Ctrl+Z stops the foreground job
    # from the terminal, fg continues it.
    tmux("new-session", "-d", "-x", str(COLUMNAS), "-y", str(FILAS), "env PS1='$ ' bash --norc --noprofile -i")
    tmux("pipe-pane", "-o", "cat >> " + shlex.quote(str(flujo)))

    def pantalla():
        return tmux("capture-pane", "-p")

    def estado(formato):
        return tmux("display-message", "-p", formato).strip()

    def fotograma_visible():
        return sum(1 for f in pantalla().split("\n") if f.startswith("abcdefghij")) >= FILAS_CTRL_Z - 1

    # PYTHON_COLORS=0: CPython 3.13 colours the KeyboardInterrupt traceback,
    # whose "line \x1b[35m7" would read as a broken sequence in the stream.
    tmux("send-keys", "clear; " + shlex.join(["env", "PYTHON_COLORS=0", sys.executable, str(programa)]), "Enter")
    esperar(fotograma_visible, 30, "ver el fotograma")
    tmux("send-keys", "C-z")
    esperar(lambda: "Stopped" in pantalla(), 10, "que el trabajo se detuviera")
    assert estado("#{cursor_flag}") == "1", "el cursor debe verse con el trabajo detenido"
    tmux("send-keys", "fg", "Enter")
    esperar(lambda: estado("#{cursor_flag}") == "0" and fotograma_visible(), 10, "que fg reanudara la animación")
    # On screen: whole letters only, each in its own colour.
    time.sleep(0.3)
    filas = tmux("capture-pane", "-p", "-e").split("\n")
    for fila in filas:
        limpia = re.sub(r"\x1b\[[0-9;]*m", "", fila)
        if not limpia.startswith("abcdefghij"):
            continue
        assert re.fullmatch(r"[a-z]*", limpia.rstrip()), f"restos de una secuencia en pantalla: {limpia!r}"
        colores = [m.group(2) for m in re.finditer(r"\x1b\[([0-9;]*)m([a-z])", fila)]
        assert len(colores) == len(limpia.rstrip()), f"letras sin su color: {fila!r}"
        for c, m in enumerate(re.finditer(r"\x1b\[38;2;(\d+);(\d+);(\d+)m[a-z]", fila)):
            assert (int(m.group(2)), int(m.group(3))) == (4 * c, 200), f"color equivocado: {fila!r}"
    tmux("send-keys", "C-c")
    esperar(lambda: estado("#{cursor_flag}") == "1" and "KeyboardInterrupt" in pantalla(), 10,
            "que Ctrl+C terminara y devolviera el cursor")
    tmux("pipe-pane")
    assert secuencias_enteras(flujo.read_bytes()) == []
