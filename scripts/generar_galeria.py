"""Genera la galería del README (galeria/) con la propia herramienta.

    python3 scripts/generar_galeria.py [DESTINO]

Cada imagen es un SVG que escribe tipomorfo a partir de las figuras de
ejemplos/: los dibujos y la animación salen de la línea de órdenes
(--svg), y el informe de `analizar`, que es texto, pasa por `a_svg`. Sin
DESTINO reescribe galeria/. Las pruebas regeneran la galería en una carpeta
temporal y la comparan byte a byte con la que está en el repositorio, así
que después de cambiar el dibujo hay que volver a ejecutar este script y
revisar las imágenes.
"""

import subprocess
import sys
from pathlib import Path

RAIZ = Path(__file__).resolve().parent.parent
EJEMPLOS = RAIZ / "ejemplos"
GALERIA = RAIZ / "galeria"
OSCURO = "#16161d"

# Nombre del archivo, texto alternativo del README y argumentos de la orden.
DIBUJOS = [
    ("corazon.svg", "Corazón escrito con «te quiero» en un solo color",
     ["corazon.png", "-w", "36", "-t", "te quiero", "--colores", "#ff2d55", "--fondo", OSCURO]),
    ("pera.svg", "Pera escrita con «pera», cada letra del color de la foto",
     ["pera.jpg", "-w", "56", "-t", "pera", "--colores", "imagen", "--fondo", "#f4f1ea"]),
    ("latido.svg", "Corazón animado que late mientras el texto avanza",
     ["animar", "corazon.png", "-w", "30", "-t", "te quiero", "--latido", "0.2", "--fondo", OSCURO]),
    ("estrella.svg", "Estrella escrita con «brilla brilla» en un degradado de tres colores",
     ["estrella.png", "-w", "36", "-t", "brilla brilla", "--colores", "#ffb000,#ff2d55,#b44dff",
      "--fondo", OSCURO]),
]
ANALISIS = ("analisis.svg", "Informe de analizar sobre el anillo: plantilla, letras por fila y otros anchos",
            ["analizar", "anillo.png", "-w", "24", "--con-huecos", "-t", "hola mundo"])


def tipomorfo(args, cwd):
    """Ejecuta la orden `tipomorfo` con el intérprete actual y devuelve su salida."""
    orden = [sys.executable, "-c", "import sys, tipomorfo; sys.exit(tipomorfo.cli())", *args]
    p = subprocess.run(orden, cwd=cwd, capture_output=True, text=True, timeout=120)
    if p.returncode != 0:
        raise RuntimeError(f"tipomorfo {' '.join(args)} terminó con {p.returncode}: {p.stderr}")
    return p.stdout


def generar(destino: Path) -> list:
    """Escribe todas las imágenes en destino y devuelve sus rutas."""
    import tipomorfo as tm

    destino.mkdir(parents=True, exist_ok=True)
    rutas = []
    for nombre, _, args in DIBUJOS:
        # Rutas relativas: la figura se busca en ejemplos/ y el SVG va a destino.
        tipomorfo([*args, "--svg", str((destino / nombre).resolve())], cwd=EJEMPLOS)
        rutas.append(destino / nombre)
    nombre, _, args = ANALISIS
    informe = tipomorfo(args, cwd=EJEMPLOS).rstrip("\n")
    svg = tm.a_svg(informe, colores=["#e8e6e3"], fondo=OSCURO, tamano=12)
    (destino / nombre).write_bytes(svg.encode("utf-8"))
    rutas.append(destino / nombre)
    return rutas


def main() -> None:
    destino = Path(sys.argv[1]) if len(sys.argv) > 1 else GALERIA
    for ruta in generar(destino):
        print(f"{ruta}: {ruta.stat().st_size} bytes")


if __name__ == "__main__":
    main()
