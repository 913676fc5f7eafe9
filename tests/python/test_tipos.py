"""The stubs are exactly as strict as the module: `mypy --strict` rejects each
call of a table that the module refuses at run time, and accepts the README's
Python examples as written. The stubs checked are those of the source tree."""

import os
import re
import shutil
import subprocess
import sys

import pytest

from bloques_readme import README, bloques

pytest.importorskip("mypy")

STUBS = README.parent / "src" / "tipomorfo-stubs" / "__init__.pyi"

# Calls the module refuses (TypeError or ValueError before any work).
MAL = [
    'tipomorfo.a_svg(["a"], colores="#ff0000")',
    'tipomorfo.reproducir(["a"], colores="#ff0000")',
    'tipomorfo.a_svg(["a"], colores=None)',
    'tipomorfo.a_svg(b"a")',
    'tipomorfo.a_svg([b"a"])',
    'tipomorfo.reproducir({"a"})',
    'tipomorfo.a_svg("a", fondo=0x111111)',
    'tipomorfo.dibujar("f.png", None)',
    'tipomorfo.dibujar("f.png", "x", ancho=60.0)',
    'tipomorfo.dibujar("f.png", "x", ancho=None)',
    'tipomorfo.dibujar("f.png", "x", repetir=1)',
    'tipomorfo.dibujar("f.png", "x", espacios="muchos")',
    'tipomorfo.dibujar("f.png", "x", umbral=0.5)',
    'tipomorfo.dibujar("f.png", "x", aspecto="2")',
    'tipomorfo.dibujar("f.png", "x", colores=["#fff"])',
    'tipomorfo.dibujar(3, "x")',
    'tipomorfo.dibujar("f.png")',
    'tipomorfo.analizar("f.png", repetir=False)',
    'tipomorfo.analizar("f.png")["texto"]',
    'tipomorfo.animar("f.png", "x", fotogramas=2.0)',
    'tipomorfo.animar("f.png", "x", latido="0.2")',
    'tipomorfo.reproducir("a", veces="2")',
    'tipomorfo.reproducir("a", intervalo=None)',
    'tipomorfo.cli("x")',
    'n: str = tipomorfo.animar("f.png", "x")',
]


def mypy(carpeta, *archivos):
    """mypy --strict on the files, with the source stubs as the module's types."""
    tipos = carpeta / "tipos" / "tipomorfo"
    tipos.mkdir(parents=True)
    shutil.copy(STUBS, tipos / "__init__.pyi")
    entorno = dict(os.environ, MYPYPATH=str(carpeta / "tipos"))
    p = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--no-error-summary",
                        "--hide-error-context", *archivos], cwd=carpeta, env=entorno,
                       capture_output=True, text=True, timeout=300)
    return p


def test_mypy_rechaza_cada_llamada_que_el_modulo_rechaza_y_acepta_el_readme(tmp_path):
    mal = tmp_path / "mal.py"
    mal.write_text("import tipomorfo\n" + "".join(f"{c}\n" for c in MAL), encoding="utf-8")
    bien = tmp_path / "readme.py"
    bien.write_text("\n".join(c for _, c in bloques("python")), encoding="utf-8")

    p = mypy(tmp_path, "mal.py", "readme.py")
    errores = [linea for linea in p.stdout.splitlines() if ": error:" in linea]
    del_readme = [e for e in errores if e.startswith("readme.py")]
    assert not del_readme, "mypy --strict rechaza ejemplos del README:\n" + "\n".join(del_readme)
    rechazadas = {int(m.group(1)) for e in errores if (m := re.match(r"mal\.py:(\d+):", e))}
    aceptadas = [c for n, c in enumerate(MAL, start=2) if n not in rechazadas]
    assert not aceptadas, "mypy --strict acepta llamadas que el módulo rechaza:\n" + "\n".join(aceptadas)
    assert p.returncode == 1, p.stdout + p.stderr
