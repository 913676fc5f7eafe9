"""Dibuja cada imagen de unas carpetas con el módulo y apunta un resumen.

    python3 fuzz/dibujar_entradas.py SALIDA [--opciones N] CARPETA... [--opciones M CARPETA...]

Cada archivo se dibuja dos veces, a 20 columnas y con ancho automático y
color; SALIDA recibe una línea por dibujo: el archivo, la forma y la huella
SHA-256 del dibujo o el texto del error. Con --opciones N se saltan los N
primeros bytes de cada archivo de las carpetas que siguen (las entradas de
fuzz_imagen llevan delante los bytes de opciones). Un solo proceso para todo:
bajo valgrind el arranque del intérprete cuesta más que cada dibujo.
"""

import hashlib
import sys
from pathlib import Path

import tipomorfo

TEXTO = "Integridad en los bordes: ningún byte sin escribir llega al dibujo."
FORMAS = (("20", {"ancho": 20}), ("auto-color", {"ancho": "auto", "color": True}))


def resumen(datos: bytes, opciones: dict) -> str:
    try:
        dibujo = tipomorfo.dibujar(datos, TEXTO, **opciones)
    except (ValueError, OSError) as e:
        return f"{type(e).__name__}: {e}"
    return hashlib.sha256(dibujo.encode()).hexdigest()


def main() -> None:
    salida = Path(sys.argv[1])
    saltar = 0
    lineas = []
    args = iter(sys.argv[2:])
    for arg in args:
        if arg == "--opciones":
            saltar = int(next(args))
            continue
        for archivo in sorted(Path(arg).iterdir()):
            # Bajo valgrind, su informe y esta línea van al mismo archivo.
            print(f"entrada: {archivo}", file=sys.stderr, flush=True)
            datos = archivo.read_bytes()[saltar:]
            for nombre, opciones in FORMAS:
                lineas.append(f"{archivo.parent.name}/{archivo.name}\t{nombre}\t{resumen(datos, opciones)}\n")
    salida.write_text("".join(lineas))


if __name__ == "__main__":
    main()
