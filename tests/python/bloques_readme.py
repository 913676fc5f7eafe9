"""The code blocks of the README, with the section (## heading) each is in."""

import re
from pathlib import Path

README = Path(__file__).resolve().parents[2] / "README.md"


def bloques(lenguaje, ruta=README):
    """(sección, código) of every ```{lenguaje} block, in order."""
    seccion = ""
    resultado = []
    texto = ruta.read_text(encoding="utf-8")
    for m in re.finditer(r"^## ([^\n]*)$|^```(\w*)\n(.*?)^```$", texto, re.MULTILINE | re.DOTALL):
        if m.group(1) is not None:
            seccion = m.group(1).strip()
        elif m.group(2) == lenguaje:
            resultado.append((seccion, m.group(3)))
    return resultado
