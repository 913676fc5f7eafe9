"""Runs the table of drawings (tests/plataformas/dibujos.tsv) through one
tipomorfo command, for every picture in ejemplos/, and prints one line per
drawing: its SHA-256 (of the standard output, or of the SVG file when the
case writes one), the case and the picture. Two platforms draw alike when
their lists are identical; --comparar A B says so, or shows the lines that
differ.

    python3 scripts/tabla_dibujos.py ORDEN [ARG...] > lista   (e.g. .../bin/tipomorfo)
    python3 scripts/tabla_dibujos.py --comparar LISTA_A LISTA_B
"""
import hashlib
import os
import subprocess
import sys
import tempfile

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLA = os.path.join(RAIZ, "tests", "plataformas", "dibujos.tsv")
EJEMPLOS = os.path.join(RAIZ, "ejemplos")


def casos():
    with open(TABLA, encoding="utf-8") as f:
        for linea in f:
            linea = linea.rstrip("\n")
            if linea and not linea.startswith("#"):
                nombre, *argumentos = linea.split("\t")
                yield nombre, argumentos


def dibujar(orden):
    imagenes = sorted(os.listdir(EJEMPLOS))
    if not imagenes:
        sys.exit(f"tabla_dibujos: no hay imágenes en {EJEMPLOS}")
    with tempfile.TemporaryDirectory() as carpeta:
        svg = os.path.join(carpeta, "salida.svg")
        for nombre, argumentos in casos():
            for imagen in imagenes:
                sustituir = {"{imagen}": os.path.join(EJEMPLOS, imagen), "{svg}": svg}
                hecho = subprocess.run([*orden, *(sustituir.get(a, a) for a in argumentos)],
                                       stdin=subprocess.DEVNULL, capture_output=True, check=False)
                if hecho.returncode != 0:
                    sys.exit(f"tabla_dibujos: {nombre} {imagen} terminó con {hecho.returncode}: "
                             f"{hecho.stderr.decode(errors='replace')}")
                # A case that writes an SVG prints only where it wrote it.
                if "{svg}" in argumentos:
                    with open(svg, "rb") as f:
                        resumen = hashlib.sha256(f.read())
                    os.remove(svg)
                else:
                    resumen = hashlib.sha256(hecho.stdout)
                print(f"{resumen.hexdigest()}  {nombre}  {imagen}", flush=True)


def comparar(a, b):
    with open(a) as f:
        lineas_a = f.read().splitlines()
    with open(b) as f:
        lineas_b = f.read().splitlines()
    if not lineas_a:
        sys.exit(f"tabla_dibujos: {a} está vacía")
    if lineas_a != lineas_b:
        distintas = sorted(set(lineas_a) ^ set(lineas_b))
        sys.exit("tabla_dibujos: los dibujos difieren:\n" + "\n".join(distintas))
    print(f"tabla_dibujos: {len(lineas_a)} dibujos idénticos ({a} = {b})")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--comparar":
        comparar(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 2 and not sys.argv[1].startswith("-"):
        dibujar(sys.argv[1:])
    else:
        sys.exit(__doc__)
