"""Mide el coste de tipomorfo frente a referencias medidas en la misma ejecución.

    python3 bench/rendimiento.py [--repeticiones N]

Imprime razones, no tiempos sueltos: las máquinas son compartidas y ruidosas,
así que cada cifra se divide por una referencia tomada en el mismo proceso.

- dibujar(..., ancho="auto", color=True) sobre una foto JPEG de 12 megapíxeles
  y sobre un WebP de 4096×4096, dividido por lo que tarda Pillow en decodificar
  el mismo archivo (el suelo que paga cualquier usuario). Objetivo: ≤ 2,5.
- analizar(...) con texto sobre la misma foto, dividido por la decodificación.
- animar(...) con latido, 240 fotogramas de una imagen de 1024×1024 a 80
  columnas: tiempo por fotograma dividido por un dibujar de la misma imagen.
- Memoria máxima de un proceso que solo dibuja, descontado el intérprete
  desnudo, dividida por los bytes de las muestras decodificadas. Objetivo: ≤ 3.

Necesita Pillow (solo para fabricar las imágenes y la referencia).
"""

from __future__ import annotations

import argparse
import math
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import tipomorfo
from PIL import Image, ImageDraw

TEXTO = "la tipografía también es un dibujo " * 40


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
    return Image.fromarray(np.clip(img, 0, 255).astype(np.uint8), "RGB")


def mejor_de(repeticiones: int, funcion) -> float:
    tiempos = []
    for _ in range(repeticiones):
        t0 = time.perf_counter()
        funcion()
        tiempos.append(time.perf_counter() - t0)
    return min(tiempos)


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


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeticiones", type=int, default=5)
    args = parser.parse_args()
    rep = args.repeticiones

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        jpeg = tmp / "foto.jpg"
        foto(4000, 3000).save(jpeg, quality=90)
        webp = tmp / "grande.webp"
        foto(4096, 4096).save(webp, quality=85)
        mediana = tmp / "mediana.png"
        foto(1024, 1024).save(mediana)

        print("tiempo (razón frente a la decodificación con Pillow del mismo archivo)")
        for ruta in (jpeg, webp):
            base = mejor_de(rep, lambda: decodificar_con_pillow(ruta))
            dib = mejor_de(rep, lambda: tipomorfo.dibujar(ruta, TEXTO, ancho="auto", color=True))
            print(f"  dibujar {ruta.name:12} {dib / base:6.2f}  (objetivo ≤ 2.5)")
        if hasattr(tipomorfo, "analizar"):
            base = mejor_de(rep, lambda: decodificar_con_pillow(jpeg))
            ana = mejor_de(rep, lambda: tipomorfo.analizar(jpeg, TEXTO))
            print(f"  analizar {jpeg.name:11} {ana / base:6.2f}")
        if hasattr(tipomorfo, "animar"):
            uno = mejor_de(rep, lambda: tipomorfo.dibujar(mediana, TEXTO, ancho=80))
            t0 = time.perf_counter()
            fotogramas = tipomorfo.animar(mediana, TEXTO, fotogramas=240, latido=0.2, ancho=80)
            por_fotograma = (time.perf_counter() - t0) / len(fotogramas)
            print(
                f"  animar 240 fotogramas con latido: {por_fotograma / uno:6.2f} "
                "dibujar por fotograma"
            )

        print("memoria máxima de un proceso que solo dibuja (razón frente a las muestras)")
        desnudo = memoria_maxima("")
        for ruta in (jpeg, webp):
            pico = memoria_maxima(
                f"tipomorfo.dibujar({str(ruta)!r}, {TEXTO!r}, ancho='auto', color=True)"
            )
            muestras = muestras_decodificadas(ruta)
            razon = (pico - desnudo) * 1024 / muestras
            print(
                f"  {ruta.name:12} {razon:6.2f}  (objetivo ≤ 3; muestras "
                f"{muestras / 2**20:.0f} MiB, intérprete {desnudo / 1024:.0f} MiB)"
            )


if __name__ == "__main__":
    main()
