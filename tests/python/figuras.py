"""Fixture pictures drawn with Pillow for the Python tests.

Every shape function returns a PIL image (RGB, a coloured figure on a white
background unless told otherwise); `png` turns an image into PNG bytes and
`guardar` writes it to a path (format from the extension). `transparente`
turns the white background into alpha 0.

    from figuras import corazon, png, guardar
    datos = png(corazon())
    ruta = guardar(corazon(), tmp_path / "corazon.png")
"""

import io
import math

from PIL import Image, ImageDraw

BLANCO = (255, 255, 255)
NEGRO = (0, 0, 0)
ROJO = (220, 20, 60)
AZUL = (30, 60, 200)


def png(imagen):
    """The image encoded as PNG bytes."""
    salida = io.BytesIO()
    imagen.save(salida, format="PNG")
    return salida.getvalue()


def guardar(imagen, ruta, formato=None):
    """Writes the image to `ruta` (format from the extension unless given)
    and returns the path."""
    imagen.save(ruta, format=formato)
    return ruta


def lienzo(ancho, alto, fondo=BLANCO):
    return Image.new("RGB", (ancho, alto), fondo)


def rectangulo(ancho=40, alto=20, caja=None, color=NEGRO, fondo=BLANCO):
    """A filled rectangle; `caja` = (x0, y0, x1, y1) inclusive, default a
    centred block with a quarter margin on each side."""
    imagen = lienzo(ancho, alto, fondo)
    if caja is None:
        caja = (ancho // 4, alto // 4, ancho - ancho // 4 - 1, alto - alto // 4 - 1)
    ImageDraw.Draw(imagen).rectangle(caja, fill=color)
    return imagen


def corazon(tam=64, color=ROJO, fondo=BLANCO):
    """The classic parametric heart, filling most of a square picture."""
    puntos = []
    for i in range(360):
        t = 2 * math.pi * i / 360
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        puntos.append((tam / 2 + x * tam / 36, tam / 2 - 2 - y * tam / 36))
    imagen = lienzo(tam, tam, fondo)
    ImageDraw.Draw(imagen).polygon(puntos, fill=color)
    return imagen


def estrella(tam=64, puntas=5, color=AZUL, fondo=BLANCO):
    """A star with `puntas` points, the inner radius 40 % of the outer."""
    r_fuera, r_dentro = tam * 0.47, tam * 0.19
    puntos = []
    for i in range(2 * puntas):
        r = r_fuera if i % 2 == 0 else r_dentro
        a = math.pi * i / puntas - math.pi / 2
        puntos.append((tam / 2 + r * math.cos(a), tam / 2 + r * math.sin(a)))
    imagen = lienzo(tam, tam, fondo)
    ImageDraw.Draw(imagen).polygon(puntos, fill=color)
    return imagen


def anillo(tam=64, grosor=None, color=NEGRO, fondo=BLANCO):
    """A ring: a disc with a hole of the background colour in the middle."""
    grosor = grosor or tam // 6
    imagen = lienzo(tam, tam, fondo)
    d = ImageDraw.Draw(imagen)
    d.ellipse((2, 2, tam - 3, tam - 3), fill=color)
    d.ellipse((2 + grosor, 2 + grosor, tam - 3 - grosor, tam - 3 - grosor), fill=fondo)
    return imagen


def dos_manchas(ancho=96, alto=48, color=NEGRO, fondo=BLANCO):
    """Two separate discs side by side (two runs on the middle rows)."""
    imagen = lienzo(ancho, alto, fondo)
    d = ImageDraw.Draw(imagen)
    r = min(ancho // 4, alto // 2) - 4
    for cx in (ancho // 4, 3 * ancho // 4):
        d.ellipse((cx - r, alto // 2 - r, cx + r, alto // 2 + r), fill=color)
    return imagen


def transparente(imagen, fondo=BLANCO):
    """RGBA copy where every pixel of the background colour is fully
    transparent (figure found by alpha, not by colour distance)."""
    rgba = imagen.convert("RGBA")
    rgba.putdata([(r, g, b, 0) if (r, g, b) == fondo else (r, g, b, 255) for r, g, b, _ in rgba.getdata()])
    return rgba
