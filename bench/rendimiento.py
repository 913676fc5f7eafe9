"""Mide el coste de tipomorfo frente a referencias medidas en la misma ejecución.

    python bench/rendimiento.py [--repeticiones N] [--sin-escala]

Imprime razones, no tiempos sueltos: las máquinas son compartidas y ruidosas,
así que cada cifra se divide por una referencia tomada en el mismo proceso, y
las mediciones de una tabla se alternan (una vuelta de cada una, N vueltas).

Imágenes: la foto propia del banco (4000×3000, JPEG de calidad 90), la foto
del fondo de escritorio de Debian (paquete gnome-backgrounds: el primer
*.webp de /usr/share/backgrounds/gnome en orden alfabético, pasado a RGB,
reescalado a 4000×3000 y guardado como JPEG de calidad 90) y ese mismo WebP.

Cifras (objetivo obligatorio / deseado):
- dibujar(ancho="auto", color=True) / decodificación con Pillow   ≤ 1,6 / 1,3
- dibujar(ancho="auto") sin color / decodificación con Pillow      ≤ 1,35 / 1,1
- analizar(imagen, texto) / decodificación con Pillow              ≤ 1,6 / 1,2
- la orden tipomorfo -w 80, proceso entero / jp2a --width=80       ≤ 1,3 / 1,0
- la misma orden / chafa -s 80x40                                  ≤ 1,0 / 0,7
- memoria máxima de un proceso que solo dibuja, descontado el
  intérprete, / bytes de las muestras decodificadas, con color     ≤ 2,0 / 1,5
  y sin color                                                      ≤ 1,3 / 1,1
- un fotograma con latido / un dibujar de la misma imagen          ≤ 0,02 / 0,01
Además, el tiempo por megapíxel a unos 1, 12, 48 y 160 megapíxeles: debe
crecer de forma lineal, y el mayor debe dibujarse sin agotar la memoria.

Necesita Pillow y numpy (solo para fabricar las imágenes y la referencia).
No instala nada: jp2a y chafa se toman del sistema (paquetes de Debian `jp2a`
y `chafa`: apt-get install jp2a chafa); si faltan, se dice y se omiten.
"""

from __future__ import annotations

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import tipomorfo
from PIL import Image

TEXTO = "la tipografía también es un dibujo " * 40
FONDOS = Path("/usr/share/backgrounds/gnome")


def foto(ancho: int, alto: int) -> Image.Image:
    """Una figura sombreada y con ruido sobre un fondo casi liso."""
    import numpy as np

    rng = np.random.default_rng(1)
    yy, xx = np.mgrid[0:alto, 0:ancho].astype(np.float32)
    cx, cy, r = ancho / 2, alto / 2, min(ancho, alto) * 0.38
    d = np.hypot(xx - cx, (yy - cy) * 1.2)
    figura = d < r
    luz = np.clip(1.2 - d / (r * 1.4), 0.3, 1.2)
    fondo = np.array([236, 234, 228], np.float32)
    color = np.array([170, 90, 60], np.float32)
    img = np.where(figura[..., None], color * luz[..., None], fondo)
    img += rng.normal(0, 6, img.shape).astype(np.float32)
    return Image.fromarray(np.clip(img, 0, 255).astype(np.uint8))  # three channels: "RGB"


def fondo_de_escritorio() -> Path | None:
    webps = sorted(FONDOS.glob("*.webp")) if FONDOS.is_dir() else []
    return webps[0] if webps else None


def alternando(repeticiones: int, funciones: dict) -> dict:
    """El mejor tiempo de cada función, medidas por turnos en cada vuelta."""
    mejores = {nombre: float("inf") for nombre in funciones}
    for _ in range(repeticiones):
        for nombre, funcion in funciones.items():
            t0 = time.perf_counter()
            funcion()
            mejores[nombre] = min(mejores[nombre], time.perf_counter() - t0)
    return mejores


def decodificar_con_pillow(ruta: Path) -> None:
    with Image.open(ruta) as im:
        im.load()


def muestras_decodificadas(ruta: Path) -> int:
    with Image.open(ruta) as im:
        return im.width * im.height * len(im.getbands())


def memoria_maxima(codigo: str) -> int:
    """Memoria residente máxima (KiB) de un proceso hijo que ejecuta `codigo`.

    Se lee VmHWM de /proc y no ru_maxrss: este sobrevive a exec y heredaría el
    máximo del proceso que lanza al hijo.
    """
    programa = (
        "import tipomorfo\n"
        + codigo
        + "\nprint([l for l in open('/proc/self/status') if l.startswith('VmHWM')][0].split()[1])"
    )
    salida = subprocess.run(
        [sys.executable, "-c", programa], check=True, capture_output=True, text=True
    )
    return int(salida.stdout.split()[-1])


def fila(nombre: str, valores: list, objetivo: str) -> None:
    celdas = "".join(f"{v:>16}" for v in valores)
    print(f"  {nombre:34}{celdas}   {objetivo}")


def tiempos(fotos: dict, rep: int) -> None:
    print("tiempo / decodificación con Pillow del mismo archivo (mejor de", rep, "vueltas alternas)")
    fila("", list(fotos), "objetivo")
    resultado = {}
    for nombre, ruta in fotos.items():
        ruta = str(ruta)
        resultado[nombre] = alternando(
            rep,
            {
                "pillow": lambda: decodificar_con_pillow(Path(ruta)),
                "color": lambda: tipomorfo.dibujar(ruta, TEXTO, ancho="auto", color=True),
                "sin_color": lambda: tipomorfo.dibujar(ruta, TEXTO, ancho="auto"),
                "analizar": lambda: tipomorfo.analizar(ruta, TEXTO),
            },
        )
    def razon(clave):
        return [f"{r[clave] / r['pillow']:.2f}" for r in resultado.values()]

    fila("dibujar(auto, color=True)", razon("color"), "≤ 1.6 (1.3)")
    fila("dibujar(auto)", razon("sin_color"), "≤ 1.35 (1.1)")
    fila("analizar(imagen, texto)", razon("analizar"), "≤ 1.6 (1.2)")
    fila("  (Pillow decodifica en, ms)", [f"{r['pillow'] * 1e3:.1f}" for r in resultado.values()], "")


def memoria(fotos: dict) -> None:
    print("memoria máxima sobre el intérprete / bytes de las muestras decodificadas")
    fila("", list(fotos), "objetivo")
    desnudo = memoria_maxima("")
    con, sin = [], []
    for ruta in fotos.values():
        muestras = muestras_decodificadas(ruta)
        for lista, color in ((con, True), (sin, False)):
            pico = memoria_maxima(
                f"tipomorfo.dibujar({str(ruta)!r}, {TEXTO!r}, ancho='auto', color={color})"
            )
            lista.append(f"{(pico - desnudo) * 1024 / muestras:.2f}")
    fila("con color", con, "≤ 2.0 (1.5)")
    fila("sin color", sin, "≤ 1.3 (1.1)")
    print(f"  (intérprete con tipomorfo importado: {desnudo / 1024:.0f} MiB)")


def latido(mediana: Path, rep: int) -> None:
    uno = alternando(rep, {"d": lambda: tipomorfo.dibujar(mediana, TEXTO, ancho=80)})["d"]
    t0 = time.perf_counter()
    fotogramas = tipomorfo.animar(mediana, TEXTO, fotogramas=240, latido=0.2, ancho=80)
    por_fotograma = (time.perf_counter() - t0) / len(fotogramas)
    print("animación con latido, 240 fotogramas de 1024×1024 a 80 columnas")
    fila("un fotograma / un dibujar", [f"{por_fotograma / uno:.3f}"], "≤ 0.02 (0.01)")


def orden_tipomorfo() -> list:
    junto = Path(sys.executable).parent / "tipomorfo"
    if junto.exists():
        return [str(junto)]
    en_ruta = shutil.which("tipomorfo")
    if en_ruta:
        return [en_ruta]
    print("  (no hay orden tipomorfo instalada: se usa python -c 'tipomorfo.cli()')")
    return [sys.executable, "-c", "import sys, tipomorfo; sys.exit(tipomorfo.cli())"]


def linea_de_ordenes(fotos: dict, rep: int) -> None:
    print("la orden a -w 80, proceso entero (mejor de", rep, "vueltas alternas)")
    faltan = [p for p in ("jp2a", "chafa") if shutil.which(p) is None]
    for programa in faltan:
        print(f"  falta {programa}: instálelo con  apt-get install {programa}  (paquete de Debian)")
    if len(faltan) == 2:
        return
    fila("", list(fotos), "objetivo")
    nulo = subprocess.DEVNULL
    resultado = {}
    for nombre, ruta in fotos.items():
        ordenes = {
            "tipomorfo": orden_tipomorfo() + [str(ruta), "-w", "80", "--texto", TEXTO],
            "jp2a": ["jp2a", "--width=80", str(ruta)],
            "chafa": ["chafa", "-s", "80x40", str(ruta)],
        }
        ordenes = {k: v for k, v in ordenes.items() if k not in faltan}
        resultado[nombre] = alternando(
            rep, {k: (lambda o=o: subprocess.run(o, stdout=nulo, stderr=nulo, check=True)) for k, o in ordenes.items()}
        )
    for referencia, objetivo in (("jp2a", "≤ 1.3 (1.0)"), ("chafa", "≤ 1.0 (0.7)")):
        if referencia in faltan:
            continue
        fila(
            f"tipomorfo / {referencia}",
            [f"{r['tipomorfo'] / r[referencia]:.2f}" for r in resultado.values()],
            objetivo,
        )
    for programa in ("tipomorfo", "jp2a", "chafa"):
        if programa not in faltan:
            fila(f"  ({programa}, ms)", [f"{r[programa] * 1e3:.0f}" for r in resultado.values()], "")


ESCALAS = {"1 MP": (1155, 866), "12 MP": (4000, 3000), "48 MP": (8000, 6000), "160 MP": (14600, 10950)}

MEDIR_ESCALA = """
import sys, time, tipomorfo
from PIL import Image
ruta, rep = sys.argv[1], int(sys.argv[2])
def mejor(f):
    m = float('inf')
    for _ in range(rep):
        t0 = time.perf_counter(); f(); m = min(m, time.perf_counter() - t0)
    return m
def pillow():
    with Image.open(ruta) as im: im.load()
print(mejor(pillow), mejor(lambda: tipomorfo.dibujar(ruta, sys.argv[3], ancho='auto', color=True)),
      mejor(lambda: tipomorfo.dibujar(ruta, sys.argv[3], ancho='auto')))
print([l for l in open('/proc/self/status') if l.startswith('VmHWM')][0].split()[1])
"""


def escala(origen: Image.Image, tmp: Path, rep: int) -> None:
    print("tiempo por megapíxel según el tamaño (ms/MP; cada tamaño en su propio proceso)")
    fila("", ["Pillow", "color", "sin color", "color/Pillow", "pico MiB"], "")
    for nombre, (ancho, alto) in ESCALAS.items():
        ruta = tmp / f"escala_{ancho}.jpg"
        origen.resize((ancho, alto), Image.BILINEAR).save(ruta, quality=90)
        salida = subprocess.run(
            [sys.executable, "-c", MEDIR_ESCALA, str(ruta), str(rep if ancho < 10000 else 2), TEXTO],
            check=True, capture_output=True, text=True,
        ).stdout.split()
        ruta.unlink()
        base, color, sin = (float(v) for v in salida[:3])
        mp = ancho * alto / 1e6
        fila(
            nombre,
            [f"{base / mp * 1e3:.2f}", f"{color / mp * 1e3:.2f}", f"{sin / mp * 1e3:.2f}",
             f"{color / base:.2f}", f"{int(salida[3]) / 1024:.0f}"],
            "",
        )


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeticiones", type=int, default=7)
    parser.add_argument("--sin-escala", action="store_true", help="omitir la medida por tamaños")
    args = parser.parse_args()
    rep = args.repeticiones

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        fotos = {}
        fotos["propia.jpg"] = tmp / "propia.jpg"
        foto(4000, 3000).save(fotos["propia.jpg"], quality=90)
        webp = fondo_de_escritorio()
        origen = foto(4000, 3000)
        if webp is None:
            print(f"(no hay fondos en {FONDOS}: instale el paquete de Debian gnome-backgrounds)")
        else:
            with Image.open(webp) as im:
                origen = im.convert("RGB")
            fotos["fondo.jpg"] = tmp / "fondo.jpg"
            origen.resize((4000, 3000), Image.LANCZOS).save(fotos["fondo.jpg"], quality=90)
            fotos[webp.name] = webp
        mediana = tmp / "mediana.png"
        foto(1024, 1024).save(mediana)

        tiempos(fotos, rep)
        jpegs = {k: v for k, v in fotos.items() if k.endswith(".jpg")}
        linea_de_ordenes(jpegs, rep)
        memoria(fotos)
        latido(mediana, rep)
        if not args.sin_escala:
            escala(origen, tmp, rep)


if __name__ == "__main__":
    main()
