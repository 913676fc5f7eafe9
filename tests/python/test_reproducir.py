"""tipomorfo.reproducir: playback on the process's standard output.

Each case runs in a child interpreter whose standard output is a pipe, so the
exact bytes written to descriptor 1 can be checked.
"""

import inspect
import os
import select
import signal
import subprocess
import sys
import textwrap

import pytest

import tipomorfo

OCULTAR = b"\x1b[?25l"
RESTAURAR = b"\x1b[0m\x1b[?25h\n"
RUTA_MODULO = os.path.dirname(os.path.abspath(tipomorfo.__file__))


def hijo(codigo, **kwargs):
    entorno = dict(os.environ, PYTHONPATH=RUTA_MODULO)
    entorno.pop("PYTHONUNBUFFERED", None)  # the flush before playing must matter
    return subprocess.Popen([sys.executable, "-c", "import os, sys, tipomorfo\n" + textwrap.dedent(codigo)],
                            stdout=kwargs.pop("stdout", subprocess.PIPE), stderr=subprocess.PIPE,
                            env=entorno, **kwargs)


def ejecutar(codigo):
    p = hijo(codigo)
    salida, errores = p.communicate(timeout=60)
    assert p.returncode == 0, errores.decode()
    return salida, errores.decode()


def test_firma_y_doc():
    assert list(inspect.signature(tipomorfo.reproducir).parameters) == [
        "fotogramas", "intervalo", "veces", "colores"]
    assert tipomorfo.reproducir.__doc__ == "Reproduce los fotogramas en la terminal. `veces=None` repite hasta Ctrl+C."


def test_bytes_exactos():
    salida, _ = ejecutar("""
        print("antes", end="")  # held in Python's buffer: flushed before the first frame
        assert tipomorfo.reproducir(["a\\nb", "c"], 0, veces=1) is None
        tipomorfo.reproducir("xy", intervalo=-0.0, veces=2)
        tipomorfo.reproducir("z", 0, 0)
        tipomorfo.reproducir("ab", 0, 1, ["#f00", "#00f"])
    """)
    assert salida == (
        b"antes" + OCULTAR + b"a\x1b[K\nb\x1b[K" + b"\r\x1b[1A" + b"c\x1b[K\n\x1b[K" + RESTAURAR
        + OCULTAR + b"xy\x1b[K\rxy\x1b[K" + RESTAURAR
        + OCULTAR + RESTAURAR
        + OCULTAR + b"\x1b[38;2;255;0;0ma\x1b[38;2;0;0;255mb\x1b[0m\x1b[K" + RESTAURAR)


def test_errores_antes_de_escribir():
    salida, errores = ejecutar("""
        print("x", end="")
        try:
            tipomorfo.reproducir("a", -1)
        except ValueError as e:
            sys.stderr.write(str(e) + "|")
        sys.stdout.flush()
        print("y", end="")
        try:
            tipomorfo.reproducir("a", colores=["rojo"])
        except ValueError as e:
            sys.stderr.write(str(e))
        sys.stderr.flush()
        os._exit(0)  # "y" is still buffered unless reproducir flushed it
    """)
    assert salida == b"x"
    assert errores == "intervalo debe ser >= 0|opción inválida: los colores van en hexadecimal: #rgb o #rrggbb"


@pytest.mark.parametrize("argumentos", [
    {"fotogramas": "a", "intervalo": float("inf")},
    {"fotogramas": "a", "intervalo": float("nan")},
    {"fotogramas": "a", "intervalo": 1e300},
])
def test_intervalo_invalido(argumentos):
    with pytest.raises(ValueError, match="^intervalo debe ser >= 0$"):
        tipomorfo.reproducir(**argumentos)


@pytest.mark.parametrize("kwargs, tipo", [
    ({"veces": -1}, OverflowError),
    ({"veces": 1.0}, TypeError),
    ({"colores": "#fff"}, TypeError),
    ({"intervalo": "0"}, TypeError),
])
def test_conversiones(kwargs, tipo):
    with pytest.raises(tipo):
        tipomorfo.reproducir("a", **kwargs)


def test_ctrl_c_restaura_y_propaga():
    p = hijo("""
        try:
            tipomorfo.reproducir(["a", "b"], 0.01)
        except KeyboardInterrupt:
            sys.stderr.write("interrumpida")
    """)
    leido = b""
    while len(leido) < 20:  # playback is under way
        listo, _, _ = select.select([p.stdout], [], [], 30)
        assert listo, "the child wrote nothing"
        leido += os.read(p.stdout.fileno(), 4096)
    p.send_signal(signal.SIGINT)
    resto, errores = p.communicate(timeout=60)
    assert p.returncode == 0
    assert errores.decode() == "interrumpida"
    salida = leido + resto
    assert salida.startswith(OCULTAR) and salida.endswith(b"\x1b[K" + RESTAURAR)


def test_tuberia_cerrada():
    lectura, escritura = os.pipe()
    os.close(lectura)
    p = hijo("""
        try:
            tipomorfo.reproducir("a", 0)
        except OSError as e:
            sys.stderr.write(type(e).__name__ + ": " + str(e))
    """, stdout=escritura)
    os.close(escritura)
    _, errores = p.communicate(timeout=60)
    assert p.returncode == 0
    assert errores.decode() == "OSError: " + os.strerror(32) + " (os error 32)"
