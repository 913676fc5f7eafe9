"""Genera las siluetas de ejemplo de ejemplos/ (requiere Pillow).

    python3 scripts/generar_ejemplos.py

Dibuja a mano, con geometría sencilla, un corazón, una estrella, un anillo
(una figura con un hueco) y una «foto» sombreada sobre un fondo liso, para
que el README tenga con qué probar sin descargar nada.
"""

import math
import random
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

DESTINO = Path(__file__).resolve().parent.parent / "ejemplos"
LADO = 400


def corazon() -> Image.Image:
    img = Image.new("RGBA", (LADO, LADO), (0, 0, 0, 0))
    puntos = []
    for i in range(720):
        t = 2 * math.pi * i / 720
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        puntos.append((LADO / 2 + x * 11.5, LADO / 2 - 15 - y * 11.5))
    ImageDraw.Draw(img).polygon(puntos, fill=(220, 30, 60, 255))
    return img


def estrella() -> Image.Image:
    img = Image.new("RGB", (LADO, LADO), (255, 255, 255))
    puntos = []
    for i in range(10):
        r = 190 if i % 2 == 0 else 78
        a = -math.pi / 2 + i * math.pi / 5
        puntos.append((LADO / 2 + r * math.cos(a), LADO / 2 + 12 + r * math.sin(a)))
    ImageDraw.Draw(img).polygon(puntos, fill=(250, 190, 20))
    return img


def anillo() -> Image.Image:
    img = Image.new("RGB", (LADO, LADO), (255, 255, 255))
    d = ImageDraw.Draw(img)
    d.ellipse((20, 20, LADO - 20, LADO - 20), fill=(30, 90, 200))
    d.ellipse((120, 120, LADO - 120, LADO - 120), fill=(255, 255, 255))
    return img


def foto() -> Image.Image:
    """Una figura sombreada con algo de ruido sobre un fondo casi liso."""
    ancho, alto = 640, 480
    rnd = random.Random(7)
    img = Image.new("RGB", (ancho, alto), (238, 236, 230))
    d = ImageDraw.Draw(img)
    # Cuerpo: una pera inclinada hecha de dos círculos y su unión.
    d.ellipse((200, 170, 460, 430), fill=(120, 160, 60))
    d.ellipse((250, 80, 390, 230), fill=(120, 160, 60))
    d.polygon([(262, 180), (378, 180), (440, 300), (220, 300)], fill=(120, 160, 60))
    d.rectangle((312, 40, 324, 95), fill=(90, 60, 30))
    d.ellipse((324, 40, 400, 80), fill=(70, 140, 50))
    pix = img.load()
    for y in range(alto):
        for x in range(ancho):
            r, g, b = pix[x, y]
            if (r, g, b) != (238, 236, 230):
                luz = 1.15 - 0.55 * math.hypot(x - 300, y - 200) / 260
                ruido = rnd.uniform(-8, 8)
                pix[x, y] = tuple(max(0, min(255, int(c * luz + ruido))) for c in (r, g, b))
            else:
                ruido = rnd.uniform(-3, 3)
                pix[x, y] = tuple(int(c + ruido) for c in (r, g, b))
    return img.filter(ImageFilter.GaussianBlur(0.8))


def main() -> None:
    DESTINO.mkdir(exist_ok=True)
    corazon().save(DESTINO / "corazon.png", optimize=True)
    estrella().save(DESTINO / "estrella.png", optimize=True)
    anillo().save(DESTINO / "anillo.png", optimize=True)
    foto().save(DESTINO / "pera.jpg", quality=88)
    for f in sorted(DESTINO.iterdir()):
        print(f"{f.relative_to(DESTINO.parent)}: {f.stat().st_size} bytes")


if __name__ == "__main__":
    main()
