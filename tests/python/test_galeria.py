"""The README's gallery is a golden test: every committed picture must be
exactly what the tool draws now, and the README must show all of them."""

import importlib.util
import re
from pathlib import Path

RAIZ = Path(__file__).resolve().parents[2]
GALERIA = RAIZ / "galeria"
REGENERAR = "python3 scripts/generar_galeria.py"


def cargar_script():
    definicion = importlib.util.spec_from_file_location("generar_galeria", RAIZ / "scripts" / "generar_galeria.py")
    modulo = importlib.util.module_from_spec(definicion)
    definicion.loader.exec_module(modulo)
    return modulo


def test_galeria_igual_a_lo_que_dibuja_la_herramienta(tmp_path):
    script = cargar_script()
    nuevas = {ruta.name: ruta.read_bytes() for ruta in script.generar(tmp_path)}
    guardadas = {ruta.name: ruta.read_bytes() for ruta in GALERIA.glob("*.svg")}

    assert sorted(nuevas) == sorted(guardadas), (
        f"galeria/ no tiene las imágenes que genera el script; regenérala con `{REGENERAR}`")
    distintas = [nombre for nombre in sorted(nuevas) if nuevas[nombre] != guardadas[nombre]]
    assert not distintas, (
        f"imágenes de galeria/ que ya no coinciden byte a byte con lo que dibuja la herramienta: "
        f"{', '.join(distintas)}. "
        f"Si el cambio del dibujo es intencionado, regenera la galería con `{REGENERAR}`, "
        "mira las imágenes y súbelas junto con el cambio.")

    for nombre, tamano in ((n, len(b)) for n, b in nuevas.items()):
        assert tamano < 40_000, f"{nombre} ocupa {tamano} bytes; usa un ancho menor en el script"
    assert nuevas["latido.svg"].count(b'class="f"') > 1, "la imagen del latido debe estar animada"

    readme = (RAIZ / "README.md").read_text(encoding="utf-8")
    for nombre, alt, _ in [*script.DIBUJOS, script.ANALISIS]:
        assert re.search(f'<img src="galeria/{re.escape(nombre)}"[^>]* alt="{re.escape(alt)}"', readme), (
            f"el README debe mostrar galeria/{nombre} con el texto alternativo del script")
