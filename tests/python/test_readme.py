"""Every example of the README runs as written, with the files the project
ships: each command-line line and the Python blocks (one session, as a reader
would paste them). The quick start's install command is run by the test
script on a fresh clone; the `bash` blocks of the development section are
the test commands themselves."""

import os
import shutil
import subprocess
import sys

import pytest

import tipomorfo
from bloques_readme import README, bloques

RAIZ = README.parent
RUTA_MODULO = os.path.dirname(os.path.abspath(tipomorfo.__file__))
SIN_PROBAR_AQUI = {"Inicio rápido"}


def lineas_de_ordenes():
    return [linea for seccion, codigo in bloques("sh") if seccion not in SIN_PROBAR_AQUI
            for linea in codigo.splitlines() if linea.strip()]


@pytest.fixture
def carpeta(tmp_path):
    """A folder like the clone: the shipped pictures and LICENSE, and a
    `tipomorfo` command on PATH that runs the module under test."""
    (tmp_path / "ejemplos").symlink_to(RAIZ / "ejemplos")
    shutil.copy(RAIZ / "LICENSE", tmp_path / "LICENSE")
    binarios = tmp_path / "bin"
    binarios.mkdir()
    instalado = os.path.join(os.path.dirname(sys.executable), "tipomorfo")
    orden = binarios / "tipomorfo"
    if os.access(instalado, os.X_OK):
        orden.symlink_to(instalado)
    else:
        orden.write_text(f'#!/bin/sh\nexec "{sys.executable}" -c '
                         '"import sys, tipomorfo; sys.exit(tipomorfo.cli())" "$@"\n')
        orden.chmod(0o755)
    entorno = dict(os.environ, PYTHONPATH=RUTA_MODULO, PATH=f"{binarios}{os.pathsep}{os.environ['PATH']}")
    return tmp_path, entorno


def test_el_readme_tiene_ejemplos_de_ordenes_y_de_python():
    assert len(lineas_de_ordenes()) >= 5
    assert bloques("python")
    assert [s for s, _ in bloques("sh")].count("Inicio rápido") == 2


@pytest.mark.parametrize("linea", lineas_de_ordenes())
def test_orden_del_readme(carpeta, linea):
    cwd, entorno = carpeta
    p = subprocess.run(["bash", "-o", "pipefail", "-c", linea], cwd=cwd, env=entorno, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=120)
    assert p.returncode == 0, f"{linea}\n{p.stderr}"
    assert p.stderr == ""
    if "--svg" in linea:
        ruta = linea.split("--svg", 1)[1].split()[0]
        assert (cwd / ruta).read_text(encoding="utf-8").startswith("<svg")
    else:
        # A drawing or a report: several lines of letters, not a stray word.
        assert len([f for f in p.stdout.splitlines() if f.strip()]) >= 5, p.stdout


def test_ejemplos_de_python_del_readme(carpeta):
    cwd, entorno = carpeta
    codigo = "\n".join(c for _, c in bloques("python"))
    p = subprocess.run([sys.executable, "-c", codigo], cwd=cwd, env=entorno, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=120)
    assert p.returncode == 0, p.stderr
    assert len(p.stdout.splitlines()) >= 20
    assert (cwd / "corazon.svg").read_text(encoding="utf-8").startswith("<svg")
