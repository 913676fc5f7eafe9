"""The README's gallery is a golden test: every committed picture (and the
analysis report) must be exactly what the tool makes now, and the README must
show all of them with the command that made each."""

import importlib.util
import re
import shutil
from pathlib import Path

import pytest

RAIZ = Path(__file__).resolve().parents[2]
GALERIA = RAIZ / "galeria"
REGENERAR = "python3 scripts/generar_galeria.py"


def cargar_script():
    definicion = importlib.util.spec_from_file_location("generar_galeria", RAIZ / "scripts" / "generar_galeria.py")
    modulo = importlib.util.module_from_spec(definicion)
    definicion.loader.exec_module(modulo)
    return modulo


@pytest.mark.skipif(shutil.which("tmux") is None, reason="la imagen de la terminal se hace con tmux")
def test_galeria_igual_a_lo_que_hace_la_herramienta(tmp_path):
    script = cargar_script()
    nuevas = {ruta.name: ruta.read_bytes() for ruta in script.generar(tmp_path)}
    guardadas = {ruta.name: ruta.read_bytes() for ruta in GALERIA.iterdir()}

    assert sorted(nuevas) == sorted(guardadas), (
        f"galeria/ no tiene los archivos que genera el script; regenérala con `{REGENERAR}`")
    distintas = [nombre for nombre in sorted(nuevas) if nuevas[nombre] != guardadas[nombre]]
    assert not distintas, (
        f"archivos de galeria/ que ya no coinciden byte a byte con lo que hace la herramienta: "
        f"{', '.join(distintas)}. "
        f"Si el cambio del dibujo es intencionado, regenera la galería con `{REGENERAR}`, "
        "mira las imágenes y súbelas junto con el cambio.")

    for nombre, tamano in ((n, len(b)) for n, b in nuevas.items()):
        assert tamano < 40_000, f"{nombre} ocupa {tamano} bytes; usa un ancho menor en el script"
    assert nuevas["latido.svg"].count(b'class="f"') > 1, "la imagen del latido debe estar animada"
    # The terminal picture keeps the colours the terminal showed, letter by letter.
    assert len(set(re.findall(rb'fill="(#[0-9a-f]{6})"', nuevas["terminal.svg"]))) > 10


def test_readme_muestra_cada_imagen_con_su_orden():
    script = cargar_script()
    readme = (RAIZ / "README.md").read_text(encoding="utf-8")
    for nombre, alt, args in [*script.DIBUJOS, script.TERMINAL]:
        assert re.search(f'<img src="galeria/{re.escape(nombre)}"[^>]* alt="{re.escape(alt)}"', readme), (
            f"el README debe mostrar galeria/{nombre} con el texto alternativo del script")
        orden = script.orden_readme(nombre, args)
        assert f"<code>{orden}</code>" in readme, f"el README debe mostrar bajo galeria/{nombre} la orden {orden}"
    nombre, args = script.ANALISIS
    assert f"`{script.orden_readme(nombre, args)}`" in readme
    assert script.bloque_de_analisis(readme) == (GALERIA / nombre).read_text(encoding="utf-8"), (
        f"el bloque del análisis del README no es galeria/{nombre}; regenéralo con `{REGENERAR}`")
