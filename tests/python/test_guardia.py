"""The call guard: a C++ exception inside a call always comes out as a Python
exception, never as an abort of the interpreter. Needs a module built with
the CMake option TM_PRUEBAS_FALLOS (tipomorfo._pruebas); the sanitized
module of the test script is."""

import os
import pickle
import subprocess
import sys

import pytest

import tipomorfo

pruebas = getattr(tipomorfo, "_pruebas", None)
pytestmark = pytest.mark.skipif(pruebas is None, reason="módulo construido sin TM_PRUEBAS_FALLOS")


@pytest.mark.parametrize("que, tipo, mensaje", [
    ("logica", "FalloInterno", "fallo de prueba"),
    ("desconocida", "FalloInterno", "excepción C++ desconocida"),
    ("python", "FalloInterno", "error de Python sin excepción pendiente"),
    ("nulo", "FalloInterno", "una función devolvió NULL sin excepción"),
    ("memoria", "MemoryError", ""),
    ("longitud", "MemoryError", ""),
])
def test_excepciones_de_cpp(que, tipo, mensaje):
    with pytest.raises(BaseException) as e:
        pruebas["lanzar"](que)
    assert (type(e.value).__name__, str(e.value)) == (tipo, mensaje)
    assert e.value.__context__ is None
    if tipo == "FalloInterno":
        # Not an Exception: `except Exception` must not swallow a bug.
        assert type(e.value).__module__ == "tipomorfo" and not isinstance(e.value, Exception)


def test_fallo_interno_es_una_sola_clase_y_se_serializa():
    fallos = []
    for _ in range(2):
        with pytest.raises(BaseException) as e:
            pruebas["lanzar"]("logica")
        fallos.append(e.value)
    assert type(fallos[0]) is type(fallos[1]) is tipomorfo.FalloInterno
    copia = pickle.loads(pickle.dumps(fallos[0]))
    assert (type(copia), copia.args) == (tipomorfo.FalloInterno, ("fallo de prueba",))


# In a child process: a guard that aborts must fail this test, not end the run.
CON_PENDIENTE = """
import sys, tipomorfo
try:
    tipomorfo._pruebas["lanzar"](sys.argv[1], pendiente=True)
except BaseException as e:
    print(type(e).__name__, e, type(e.__context__).__name__, e.__context__, sep="|")
"""


@pytest.mark.parametrize("que, esperado", [
    ("logica", "FalloInterno|fallo de prueba|ValueError|excepción pendiente"),
    ("desconocida", "FalloInterno|excepción C++ desconocida|ValueError|excepción pendiente"),
    ("memoria", "MemoryError||ValueError|excepción pendiente"),
    # An ErrorPython with an exception pending is the normal way out.
    ("python", "ValueError|excepción pendiente|NoneType|None"),
    ("nulo", "ValueError|excepción pendiente|NoneType|None"),
])
def test_excepcion_de_cpp_con_otra_pendiente(que, esperado):
    p = subprocess.run([sys.executable, "-c", CON_PENDIENTE, que], capture_output=True, text=True, timeout=60,
                       env=dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(tipomorfo.__file__))))
    assert (p.returncode, p.stdout.rstrip("\n"), p.stderr) == (0, esperado, "")
