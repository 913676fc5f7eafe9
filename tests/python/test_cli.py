"""The console script `tipomorfo`: exit codes, exact output on both streams,
the text sources, the SVG file, playback and closed pipes.

Each case runs the script in a child process (the script installed next
to this interpreter when there is one, else the module's cli() through the
interpreter: never another interpreter's script found on PATH), so that
the bytes written to descriptors 1 and 2 and the exit code are the real
ones. Expected drawings come from the module's own functions.
"""

import os
import pty
import re
import select
import signal
import subprocess
import sys
import time

import pytest

import tipomorfo
from figuras import corazon, guardar
from procesos import numero_de_llamada

PISTA = "(tipomorfo --help muestra todas las opciones)\n"
OCULTAR = b"\x1b[?25l"
RESTAURAR = b"\x1b[0m\x1b[?25h\n"
RUTA_MODULO = os.path.dirname(os.path.abspath(tipomorfo.__file__))
ESCAPES = re.compile(r"\x1b\[[0-9;]*m")


def orden():
    script = os.path.join(os.path.dirname(sys.executable), "tipomorfo")
    if os.access(script, os.X_OK):
        return [script]
    return [sys.executable, "-c", "import sys, tipomorfo; sys.exit(tipomorfo.cli())"]


def entorno():
    return dict(os.environ, PYTHONPATH=RUTA_MODULO)


def correr(args, entrada=b"", **kwargs):
    p = subprocess.run(orden() + [str(a) for a in args], input=entrada, capture_output=True, env=entorno(),
                       timeout=120, **kwargs)
    return p.returncode, p.stdout, p.stderr.decode()


@pytest.fixture(scope="module")
def foto(tmp_path_factory):
    return str(guardar(corazon(), tmp_path_factory.mktemp("cli") / "foto.png"))


@pytest.fixture
def archivos(tmp_path):
    """Text files: a UTF-8 one, one that is not UTF-8, and an empty one."""
    (tmp_path / "msg.txt").write_bytes("¡hola, mundo!\n".encode())
    (tmp_path / "mal.txt").write_bytes(b"ho\xffla")
    (tmp_path / "vacio.txt").write_bytes(b"")
    return tmp_path


def fallo(mensaje):
    return "tipomorfo: " + mensaje + "\n" + PISTA


# (arguments, standard input, message). FOTO stands for the picture, DIR for
# the test's temporary folder.
FALLOS = [
    ([], b"\xff", "falta la ruta de la imagen"),  # stdin is not read
    (["--bogus", "-h"], b"", "opción desconocida: --bogus"),
    (["FOTO", "analizar"], b"", "argumento de más: analizar"),
    (["FOTO", "--paso", "2", "--intervalo", "1"], b"", "--intervalo no se usa al dibujar"),
    (["analizar", "FOTO", "--svg", "x.svg", "--paso", "2"], b"", "--svg no se usa al analizar"),
    (["FOTO", "-t"], b"", "falta el valor de -t"),
    (["FOTO", "-t", "a", "-f", "b"], b"", "usa --texto o --archivo, no ambos"),
    (["FOTO", "--umbral", "256", "-t", "a"], b"", "--umbral debe estar entre 0 y 255"),
    # Core refusals keep the hint line too.
    (["FOTO", "-t", ""], b"", "el texto está vacío"),
    (["FOTO"], b"", "el texto está vacío"),
    (["FOTO", "-t", "hola", "-w", "0"], b"", "opción inválida: ancho debe ser > 0"),
    (["FOTO", "-t", "hola", "--colores", "#f00,"], b"",
     "opción inválida: los colores van en hexadecimal: #rgb o #rrggbb"),
    (["animar", "FOTO", "-t", "hola", "--fotogramas", "0"], b"", "opción inválida: fotogramas debe ser > 0"),
    (["animar", "FOTO", "-t", "hola", "--latido", "1"], b"", "opción inválida: latido debe estar entre 0 y 1"),
    (["analizar", "FOTO", "-w", "auto"], b"", "opción inválida: ancho=\"auto\" necesita un texto"),
    (["FOTO", "-t", "hola", "--svg", "DIR/x.svg", "--tamano", "0"], b"",
     "opción inválida: intervalo, tamaño y aspecto deben ser > 0"),
    # Text sources, and the text before the picture.
    (["DIR/nada.png"], b"ho\xffla", "stream did not contain valid UTF-8"),
    (["DIR/nada.png"], b"\xed\xa0\x80", "stream did not contain valid UTF-8"),  # a surrogate
    (["DIR/nada.png", "-f", "DIR/mal.txt"], b"", "DIR/mal.txt: stream did not contain valid UTF-8"),
    (["DIR/nada.png", "-f", "DIR/falta.txt"], b"", "DIR/falta.txt: No such file or directory (os error 2)"),
    (["DIR/nada.png", "-f", "DIR"], b"", "DIR: Is a directory (os error 21)"),
    (["DIR/nada.png", "-t", "hola"], b"", "no se pudo leer la imagen: No such file or directory (os error 2)"),
    (["analizar", "FOTO", "-f", "DIR/mal.txt"], b"", "DIR/mal.txt: stream did not contain valid UTF-8"),
    # The SVG file is written last; its own failure names it.
    (["FOTO", "-t", "hola", "--svg", "DIR/no/x.svg"], b"", "DIR/no/x.svg: No such file or directory (os error 2)"),
]


@pytest.mark.parametrize("args, entrada, mensaje", FALLOS)
def test_fallos(foto, archivos, args, entrada, mensaje):
    def poner(t):
        return t.replace("FOTO", foto).replace("DIR", str(archivos))

    codigo, salida, errores = correr([poner(a) for a in args], entrada)
    assert (codigo, salida, errores) == (2, b"", fallo(poner(mensaje)))
    assert not (archivos / "x.svg").exists()


def test_ayuda():
    codigo, salida, errores = correr(["-h", "--bogus"])
    texto = salida.decode()
    assert (codigo, errores) == (0, "")
    assert texto.endswith("animación.\n") and texto.count("\n") == 37
    assert texto.startswith("uso: tipomorfo IMAGEN [opciones]            escribe el texto dentro de la silueta\n")
    assert correr(["animar", "--help"])[1] == salida


def test_dibujar(foto, archivos):
    def dibujo(texto, **kw):
        return (tipomorfo.dibujar(foto, texto, **kw) + "\n").encode()

    casos = [
        (["-t", "hola"], b"", dibujo("hola")),
        (["-t", "hola", "-t", "-w"], b"", dibujo("-w")),
        ([], "hola\n\n".encode(), dibujo("hola\n\n")),  # stdin as is, line breaks included
        (["-f", archivos / "msg.txt"], b"\xff", dibujo("¡hola, mundo!\n")),
        (["-t", "hola", "-w", "AUTO", "--espacios", "SIN"], b"", dibujo("hola", ancho="auto", espacios="sin")),
        (["-t", "hola", "--colores", "Imagen", "--aspecto", "1.5", "--umbral", "+50"], b"",
         dibujo("hola", color=True, aspecto=1.5, umbral=50)),
        (["-t", "ab cd", "--sin-repetir", "--invertir", "--desfase", "3", "-w", "20"], b"",
         dibujo("ab cd", repetir=False, invertir=True, desfase=3, ancho=20)),
        # Output options are accepted without effect when no SVG is written.
        (["-t", "hola", "--fondo", "#000", "--tamano", "-1"], b"", dibujo("hola")),
    ]
    for args, entrada, esperado in casos:
        assert correr([foto] + args, entrada) == (0, esperado, ""), args


def test_dibujar_con_degradado(foto):
    plano = tipomorfo.dibujar(foto, "hola", ancho=30)
    codigo, salida, errores = correr([foto, "-t", "hola", "--colores", "#ff0000, #0000ff", "-w", "30"])
    assert (codigo, errores) == (0, "")
    texto = salida.decode()
    assert ESCAPES.sub("", texto) == plano + "\n"
    assert len(set(ESCAPES.findall(texto))) > 10
    # One colour: one sequence before the first letter of each line, spaces
    # inside the line do not interrupt it.
    codigo, salida, errores = correr([foto, "-t", "hola", "--colores", "#0a141e", "-w", "30"])
    lineas = []
    for linea in plano.split("\n"):
        i = len(linea) - len(linea.lstrip(" "))
        lineas.append(linea[:i] + "\x1b[38;2;10;20;30m" + linea[i:] + "\x1b[0m")
    assert salida.decode() == "\n".join(lineas) + "\n"


def test_analizar_sin_texto_no_lee_stdin(foto, archivos):
    codigo, salida, errores = correr(["analizar", foto, "-w", "30"], b"\xff")
    assert (codigo, errores) == (0, "")
    informe = salida.decode()
    assert informe.endswith("\n") and not informe.endswith("\n\n")
    letras = tipomorfo.analizar(foto, ancho=30)["letras"]
    assert f"Caben {letras} letras" in informe
    # An empty text is no text: the same report.
    assert correr(["analizar", foto, "-w", "30", "-t", ""]) == (0, salida, "")
    assert correr(["analizar", foto, "-w", "30", "-f", archivos / "vacio.txt"]) == (0, salida, "")
    con_texto = correr(["analizar", foto, "-w", "30", "-t", "hola"])[1]
    assert con_texto != salida and con_texto.startswith(salida.rstrip(b"\n"))


def test_svg(foto, tmp_path):
    ruta = tmp_path / "dibujo.svg"
    ruta.write_text("contenido anterior, más largo que nada " * 1000)
    assert correr([foto, "-t", "hola", "--svg", ruta]) == (0, f"{ruta}: 1 fotograma(s)\n".encode(), "")
    # The default colours although no --colores was given.
    assert ruta.read_text() == tipomorfo.a_svg(tipomorfo.dibujar(foto, "hola"))
    assert "#ff2d55" in ruta.read_text()

    args = [foto, "-t", "hola", "--svg", ruta, "--colores", "#abc", "--colores", "imagen", "--fondo", " #FFF ",
            "--tamano", "20", "--aspecto", "1.5"]
    assert correr(args)[0] == 0
    assert ruta.read_text() == tipomorfo.a_svg(tipomorfo.dibujar(foto, "hola", color=True, aspecto=1.5),
                                               colores=["#abc"], fondo="#fff", tamano=20, aspecto=1.5)


@pytest.mark.parametrize("extra, intervalo", [([], 0.08), (["--intervalo", "0.1"], 0.1)])
def test_animar_svg(foto, tmp_path, extra, intervalo):
    ruta = tmp_path / "anim.svg"
    fotogramas = tipomorfo.animar(foto, "hola", paso=2, latido=0.2, ancho=30)
    args = ["animar", foto, "-t", "hola", "--svg", ruta, "--paso", "2", "--latido", "0.2", "-w", "30"] + extra
    assert correr(args) == (0, f"{ruta}: {len(fotogramas)} fotograma(s)\n".encode(), "")
    assert ruta.read_text() == tipomorfo.a_svg(fotogramas, intervalo=intervalo)


def reproduccion(fotogramas, veces):
    """The bytes tipomorfo.reproducir writes for these frames (interval 0)."""
    p = subprocess.run([sys.executable, "-c", "import sys, tipomorfo; "
                        f"tipomorfo.reproducir({fotogramas!r}, intervalo=0, veces={veces})"],
                       capture_output=True, env=entorno(), check=True, timeout=120)
    return p.stdout


@pytest.mark.parametrize("extra, veces", [([], 1), (["--veces", "3"], 3), (["--veces", "0"], 0)])
def test_animar_a_un_archivo(foto, tmp_path, extra, veces):
    # Not a terminal: one pass unless --veces says otherwise.
    fotogramas = tipomorfo.animar(foto, "hola", ancho=20)
    ruta = tmp_path / "salida.txt"
    with open(ruta, "wb") as salida:
        p = subprocess.run(orden() + ["animar", foto, "-t", "hola", "-w", "20", "--intervalo", "0"] + extra,
                           stdout=salida, stderr=subprocess.PIPE, env=entorno(), timeout=120)
    assert (p.returncode, p.stderr) == (0, b"")
    assert ruta.read_bytes() == reproduccion(fotogramas, veces)


def test_animar_con_degradado_e_intervalo_invalido(foto):
    codigo, salida, _ = correr(["animar", foto, "-t", "hola", "-w", "20", "--intervalo", "0", "--colores",
                                "#f00,#00f"])
    assert codigo == 0 and salida.startswith(OCULTAR) and b"\x1b[38;2;" in salida and salida.endswith(RESTAURAR)
    # The player's own refusal is a Python error, raised out of cli().
    codigo, salida, errores = correr(["animar", foto, "-t", "hola", "--intervalo", "-1"])
    assert (codigo, salida) == (1, b"")
    assert errores.strip().endswith("ValueError: intervalo debe ser >= 0")


@pytest.mark.parametrize("args, canal", [
    (["FOTO", "-t", "hola"], "stdout"),
    (["--help"], "stdout"),
    (["animar", "FOTO", "-t", "hola", "--intervalo", "0"], "stdout"),
    (["FOTO", "--bogus"], "stderr"),
])
def test_tuberia_cerrada(foto, args, canal):
    # The reader is gone before anything is written: the write fails with
    # EPIPE and the script ends quietly with 128 + SIGPIPE, when printing and
    # when playing alike.
    lectura, escritura = os.pipe()
    os.close(lectura)
    try:
        p = subprocess.run(orden() + [a.replace("FOTO", foto) for a in args], stdin=subprocess.DEVNULL,
                           stdout=escritura if canal == "stdout" else subprocess.DEVNULL,
                           stderr=escritura if canal == "stderr" else subprocess.PIPE,
                           env=entorno(), timeout=120)
    finally:
        os.close(escritura)
    assert p.returncode == 141
    if canal == "stdout":
        assert p.stderr == b""  # no traceback, no message


def test_ctrl_c_en_una_terminal(foto):
    # On a terminal and without --veces the playback is endless; Ctrl+C ends
    # it with the terminal restored and exit code 0.
    maestro, esclavo = pty.openpty()
    p = subprocess.Popen(orden() + ["animar", foto, "-t", "hola", "-w", "20", "--intervalo", "0.01"],
                         stdin=subprocess.DEVNULL, stdout=esclavo, stderr=subprocess.PIPE, env=entorno())
    os.close(esclavo)
    leido = b""
    try:
        # Wait for a few frames, so the interrupt reaches the player itself.
        while leido.count(b"\r") < 3:
            listos, _, _ = select.select([maestro], [], [], 60)
            assert listos, "la animación no empezó"
            leido += os.read(maestro, 65536)
        p.send_signal(signal.SIGINT)
        leido = leer_hasta_que_cierre(maestro, leido)
        assert p.wait(timeout=60) == 0
    finally:
        if p.poll() is None:
            p.kill()
        os.close(maestro)
    assert p.stderr.read() == b""
    assert leido.startswith(OCULTAR)
    # The terminal turns "\n" into "\r\n" on its way out.
    assert leido.endswith(RESTAURAR.replace(b"\n", b"\r\n"))


def test_ctrl_c_en_una_tuberia(foto):
    p = subprocess.Popen(orden() + ["animar", foto, "-t", "hola", "-w", "20", "--intervalo", "0.01", "--veces",
                                    "1000000"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=entorno())
    primero = p.stdout.read(len(OCULTAR) + 1)
    p.send_signal(signal.SIGINT)
    resto, errores = p.communicate(timeout=60)
    assert (p.returncode, errores) == (0, b"")
    assert primero.startswith(OCULTAR) and resto.endswith(RESTAURAR)


def test_cli_en_el_mismo_proceso(foto, monkeypatch, capfd):
    monkeypatch.setattr(sys, "argv", ["tipomorfo", foto, "-t", "hola"])
    assert tipomorfo.cli() == 0
    assert capfd.readouterr() == (tipomorfo.dibujar(foto, "hola") + "\n", "")
    # No script name at all reads as no arguments.
    monkeypatch.setattr(sys, "argv", [])
    assert tipomorfo.cli() == 2
    assert capfd.readouterr() == ("", fallo("falta la ruta de la imagen"))
    # A tuple is a sequence of str too.
    monkeypatch.setattr(sys, "argv", ("tipomorfo", "-h"))
    assert tipomorfo.cli() == 0
    assert capfd.readouterr().out.count("\n") == 37


@pytest.mark.parametrize("argv, error", [
    (["tipomorfo", b"foto.png"], TypeError),
    (["tipomorfo", "\udcff.png"], UnicodeEncodeError),
    ([None, "-h"], TypeError),  # the script's name is read like the rest
    (None, TypeError),
])
def test_argv_que_no_es_texto(monkeypatch, capfd, argv, error):
    monkeypatch.setattr(sys, "argv", argv)
    with pytest.raises(error):
        tipomorfo.cli()
    assert capfd.readouterr() == ("", "")


def test_cli_no_admite_argumentos():
    with pytest.raises(TypeError):
        tipomorfo.cli("foto.png")
    assert tipomorfo.cli.__doc__ == "Punto de entrada del script `tipomorfo`. Devuelve el código de salida."
    assert tipomorfo.cli.__text_signature__ == "()"


def leer_hasta_que_cierre(maestro, leido=b""):
    """Reads a pseudo-terminal's master side on until the child closes the
    terminal; returns `leido` with what came."""
    while True:
        listos, _, _ = select.select([maestro], [], [], 60)
        assert listos, f"la orden no terminó; leído: {leido!r}"
        try:
            bloque = os.read(maestro, 65536)
        except OSError:  # EIO once the child has closed the terminal
            return leido
        if not bloque:
            return leido
        leido += bloque


def esperar_lectura_de_stdin(pid):
    """Waits until the process sits in read(0, ...), as /proc shows it."""
    numero = numero_de_llamada("read")
    if numero is None or not os.path.exists(f"/proc/{pid}/syscall"):
        pytest.skip("no se puede ver en qué llamada espera el proceso")
    limite = time.monotonic() + 60
    while True:
        with open(f"/proc/{pid}/syscall") as f:
            campos = f.read().split()
        if campos[:2] == [str(numero), "0x0"]:
            return
        if time.monotonic() > limite:
            pytest.fail("la orden no llegó a leer la entrada estándar")
        select.select([], [], [], 0.01)


def test_ctrl_c_esperando_el_texto(foto):
    # Waiting for a text that never comes: Ctrl+C gets through at once and
    # ends the command as a shell ends an interrupted one: 130, a new line,
    # no traceback.
    p = subprocess.Popen(orden() + [foto], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=entorno())
    try:
        esperar_lectura_de_stdin(p.pid)
        p.send_signal(signal.SIGINT)
        p.wait(timeout=60)  # stdin stays open: an end of input would race the signal
        salida, errores = p.communicate(timeout=60)
    finally:
        if p.poll() is None:
            p.kill()
    assert (p.returncode, salida, errores) == (130, b"", b"\n")


@pytest.mark.parametrize("llamada", ["openat", "read"])
def test_ctrl_c_esperando_la_imagen(tmp_path, llamada):
    # A picture path that is a named pipe with no writer (or a writer that
    # never writes) ends on Ctrl+C like the wait for the text.
    from procesos import interrumpir_espera_de_imagen

    resultado = interrumpir_espera_de_imagen(tmp_path, llamada, lambda ruta: orden() + [ruta, "-t", "hola"],
                                             env=entorno())
    assert resultado == (130, b"", b"\n")


def test_ctrl_c_tecleando_el_texto_en_la_terminal(foto):
    # The same from the keyboard: the terminal turns Ctrl+C into SIGINT for
    # the foreground command and echoes "^C"; nothing else appears but the
    # new line.
    pid, maestro = pty.fork()
    if pid == 0:
        try:
            os.execvpe(orden()[0], orden() + [foto], entorno())
        finally:
            os._exit(127)
    leido = b""
    try:
        esperar_lectura_de_stdin(pid)
        os.write(maestro, b"\x03")
        leido = leer_hasta_que_cierre(maestro, leido)
        _, estado = os.waitpid(pid, 0)
    finally:
        os.close(maestro)
    assert os.waitstatus_to_exitcode(estado) == 130
    assert leido == b"^C\r\n"
