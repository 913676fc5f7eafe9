"""Genera la galería del README (galeria/) con la propia herramienta.

    python3 scripts/generar_galeria.py [DESTINO]

Cada imagen es un SVG que escribe tipomorfo a partir de las figuras de
ejemplos/: los dibujos y la animación salen de la línea de órdenes (--svg),
tal como la orden que el README muestra debajo de cada uno; la terminal es
una captura de tmux (capture-pane -e) en la que corre la orden, convertida
en SVG con `a_svg`; el informe de `analizar` es texto (analisis.txt, que el
README repite en un bloque). Sin DESTINO reescribe galeria/ y el bloque del
README. Las pruebas regeneran la galería en una carpeta temporal y la
comparan byte a byte con la que está en el repositorio, así que después de
cambiar el dibujo hay que volver a ejecutar este script y revisar las
imágenes.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RAIZ = Path(__file__).resolve().parent.parent
GALERIA = RAIZ / "galeria"
README = RAIZ / "README.md"
OSCURO = "#16161d"

# Nombre del archivo, texto alternativo del README y argumentos de la orden
# (rutas relativas a la raíz del proyecto; --svg se añade al ejecutarla).
DIBUJOS = [
    ("pera.svg", "Pera escrita con «pera», cada letra del color de la foto",
     ["ejemplos/pera.jpg", "-w", "100", "-t", "pera", "--colores", "imagen", "--fondo", OSCURO]),
    ("latido.svg", "Corazón animado que late mientras el texto avanza",
     ["animar", "ejemplos/corazon.png", "-w", "30", "-t", "te quiero", "--latido", "0.2", "--fondo", OSCURO]),
    ("estrella.svg", "Estrella escrita con «brilla brilla» en un degradado de tres colores",
     ["ejemplos/estrella.png", "-w", "36", "-t", "brilla brilla", "--colores", "#ffb000,#ff2d55,#b44dff",
      "--fondo", OSCURO]),
]
# La orden que corre en la terminal (sin --svg: lo que se ve es su salida).
TERMINAL = ("terminal.svg", "Una terminal real que muestra el corazón escrito en un degradado",
            ["ejemplos/corazon.png", "-w", "48", "-t", "te quiero", "--colores", "#ff2d55,#b44dff"])
COLUMNAS_TERMINAL, FILAS_TERMINAL = 82, 23
ANALISIS = ("analisis.txt", ["analizar", "ejemplos/anillo.png", "-w", "24", "--con-huecos", "-t", "hola mundo"])


def orden_readme(nombre, args):
    """La orden tal como la muestra el README bajo la imagen."""
    svg = [] if nombre in (TERMINAL[0], ANALISIS[0]) else ["--svg", f"galeria/{nombre}"]
    return "tipomorfo " + " ".join(shlex.quote(a) for a in [*args, *svg])


def orden_python():
    """La orden `tipomorfo` con el intérprete actual (el script instalado puede ser otro)."""
    return [sys.executable, "-c", "import sys, tipomorfo; sys.exit(tipomorfo.cli())"]


def tipomorfo(args):
    p = subprocess.run([*orden_python(), *args], cwd=RAIZ, capture_output=True, text=True, timeout=120)
    if p.returncode != 0:
        raise RuntimeError(f"tipomorfo {' '.join(args)} terminó con {p.returncode}: {p.stderr}")
    return p.stdout


def captura_de_terminal(args):
    """Ejecuta la orden en una terminal tmux propia (su propio servidor, en
    una carpeta temporal) y devuelve la pantalla con sus colores."""
    if shutil.which("tmux") is None:
        raise RuntimeError("hace falta tmux para la imagen de la terminal (apt-get install tmux)")
    with tempfile.TemporaryDirectory() as carpeta:
        socket = os.path.join(carpeta, "tmux")
        hecho = os.path.join(carpeta, "hecho")
        mostrar = shlex.quote("$ " + orden_readme(TERMINAL[0], args))
        # tmux itself runs without preloaded libraries (a sanitizer runtime
        # the tests preload for the module); the command gets them back.
        entorno = dict(os.environ, TERM="xterm-256color")
        precarga = entorno.pop("LD_PRELOAD", "")
        guion = (f"printf '%s\\n' {mostrar}; "
                 f"{'env LD_PRELOAD=' + shlex.quote(precarga) + ' ' if precarga else ''}"
                 f"{shlex.join([*orden_python(), *args])}; touch {shlex.quote(hecho)}; sleep 600")
        tmux = ["tmux", "-S", socket, "-f", "/dev/null"]
        subprocess.run([*tmux, "new-session", "-d", "-x", str(COLUMNAS_TERMINAL), "-y", str(FILAS_TERMINAL),
                        "-c", str(RAIZ), guion], check=True, env=entorno, timeout=60)
        try:
            limite = time.monotonic() + 60
            while not os.path.exists(hecho):
                if time.monotonic() > limite:
                    raise RuntimeError("la orden no terminó en la terminal tmux")
                time.sleep(0.05)
            pantalla = subprocess.run([*tmux, "capture-pane", "-e", "-p"], check=True, capture_output=True,
                                      text=True, timeout=60).stdout
        finally:
            subprocess.run([*tmux, "kill-server"], capture_output=True, timeout=60)
    return pantalla.rstrip("\n")


def generar(destino: Path) -> list:
    """Escribe todas las imágenes y el informe en destino y devuelve sus rutas."""
    import tipomorfo as tm

    destino.mkdir(parents=True, exist_ok=True)
    rutas = []
    for nombre, _, args in DIBUJOS:
        tipomorfo([*args, "--svg", str((destino / nombre).resolve())])
        rutas.append(destino / nombre)

    nombre, _, args = TERMINAL
    pantalla = captura_de_terminal(args)
    # The prompt line carries no colour: the SVG's single colour shows it.
    svg = tm.a_svg(pantalla, colores=["#d8d8d0"], fondo="#0c0c10", tamano=13)
    (destino / nombre).write_bytes(svg.encode("utf-8"))
    rutas.append(destino / nombre)

    nombre, args = ANALISIS
    (destino / nombre).write_bytes(tipomorfo(args).encode("utf-8"))
    rutas.append(destino / nombre)
    return rutas


def bloque_de_analisis(readme: str) -> str:
    """El informe que el README muestra en su bloque ```text."""
    m = re.search(r"^```text\n(.*?)^```$", readme, re.MULTILINE | re.DOTALL)
    if not m:
        raise RuntimeError("el README no tiene el bloque ```text del análisis")
    return m.group(1)


def poner_analisis_en_readme(informe: str) -> None:
    readme = README.read_text(encoding="utf-8")
    viejo = bloque_de_analisis(readme)
    README.write_text(readme.replace(f"```text\n{viejo}```", f"```text\n{informe}```", 1), encoding="utf-8")


def main() -> None:
    destino = Path(sys.argv[1]) if len(sys.argv) > 1 else GALERIA
    rutas = generar(destino)
    for ruta in rutas:
        print(f"{ruta}: {ruta.stat().st_size} bytes")
    if len(sys.argv) == 1:
        poner_analisis_en_readme((GALERIA / ANALISIS[0]).read_text(encoding="utf-8"))
        print(f"{README}: bloque del análisis al día")


if __name__ == "__main__":
    main()
