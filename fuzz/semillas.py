"""Crea los corpus de semillas de los objetivos de fuzzing (requiere Pillow).

    python3 fuzz/semillas.py DESTINO

Deja en DESTINO/<objetivo>/ unas pocas entradas pequeñas y variadas: imágenes
en todos los formatos y disposiciones (con bytes de opciones delante), líneas
con secuencias de color, fotogramas, flujos zlib y listas de argumentos.
"""

import io
import sys
import zlib
from pathlib import Path

from PIL import Image, ImageDraw

BYTES_OPCIONES = [
    bytes([20, 64, 0, 0, 0, 0]),
    bytes([255, 32, 0x90, 5, 3, 7]),
    bytes([7, 16, 0, 0x13, 1, 200]),
    bytes([40, 64, 0, 0x26, 0, 3]),
]


def figura(modo: str, lado: int = 24) -> Image.Image:
    fondo = {"1": 1, "L": 255, "LA": (255, 0), "P": 0, "I;16": 65535, "F": 1.0}.get(
        modo, (255, 255, 255, 0) if "A" in modo else (255, 255, 255)
    )
    img = Image.new(modo, (lado, lado), fondo)
    tinta = {"1": 0, "L": 0, "LA": (0, 255), "P": 1, "I;16": 0, "F": 0.0}.get(
        modo, (200, 20, 40, 255) if "A" in modo else (200, 20, 40)
    )
    d = ImageDraw.Draw(img)
    d.ellipse((3, 3, lado - 4, lado - 4), fill=tinta)
    d.ellipse((9, 9, lado - 10, lado - 10), fill=fondo)
    return img


def codificar(img: Image.Image, formato: str, **kw) -> bytes:
    b = io.BytesIO()
    img.save(b, formato, **kw)
    return b.getvalue()


def comprimir(datos: bytes, nivel: int, bits_ventana: int, estrategia: int) -> bytes:
    c = zlib.compressobj(nivel, zlib.DEFLATED, bits_ventana, 8, estrategia)
    return c.compress(datos) + c.flush()


def imagenes():
    yield "png_rgba", codificar(figura("RGBA"), "PNG")
    yield "png_l", codificar(figura("L"), "PNG")
    yield "png_la", codificar(figura("LA"), "PNG")
    yield "png_16", codificar(figura("I;16"), "PNG")
    yield "png_p", codificar(figura("RGB").convert("P"), "PNG")
    yield "jpeg", codificar(figura("RGB"), "JPEG", quality=80)
    yield "jpeg_gris", codificar(figura("L"), "JPEG")
    yield "jpeg_progresivo", codificar(figura("RGB"), "JPEG", progressive=True)
    yield "gif", codificar(figura("RGB").convert("P"), "GIF")
    cuadros = [figura("RGB").convert("P"), figura("RGB", 24).rotate(45).convert("P")]
    b = io.BytesIO()
    cuadros[0].save(b, "GIF", save_all=True, append_images=cuadros[1:], duration=50)
    yield "gif_animado", b.getvalue()
    yield "webp", codificar(figura("RGB"), "WEBP", quality=70)
    yield "webp_alfa", codificar(figura("RGBA"), "WEBP", lossless=True)
    b = io.BytesIO()
    figura("RGBA").save(b, "WEBP", save_all=True, append_images=[figura("RGBA")], duration=50)
    yield "webp_animado", b.getvalue()
    yield "bmp24", codificar(figura("RGB"), "BMP")
    yield "bmp8", codificar(figura("RGB").convert("P"), "BMP")
    yield "bmp1", codificar(figura("1"), "BMP")
    yield "bmp_rle8", codificar(figura("RGB").convert("P"), "BMP", compression="bmp_rle")
    yield "bmp32", codificar(figura("RGBA"), "BMP")


def main() -> None:
    destino = Path(sys.argv[1])
    carpeta = destino / "fuzz_imagen"
    carpeta.mkdir(parents=True, exist_ok=True)
    for i, (nombre, datos) in enumerate(imagenes()):
        opciones = BYTES_OPCIONES[i % len(BYTES_OPCIONES)]
        (carpeta / nombre).write_bytes(opciones + datos)

    carpeta = destino / "fuzz_colores"
    carpeta.mkdir(parents=True, exist_ok=True)
    lineas = [
        b"\x02hola mundo\nsegunda linea",
        b"\x01\x1b[38;2;10;20;30mAB\x1b[0mC",
        b"\x03\x1b[38;2;300;0;0mA\x1b[1mB\x1b[K \x1b[38;2;+1;+2;+3",
        b"\x00e\xcc\x81 \xf0\x9f\x87\xaa\xf0\x9f\x87\xb8 \xff\xfe\x1b",
        b"\x04#ff2d55,#B44DFF, #abc ,",
    ]
    for i, datos in enumerate(lineas):
        (carpeta / f"linea{i}").write_bytes(datos)

    carpeta = destino / "fuzz_svg"
    carpeta.mkdir(parents=True, exist_ok=True)
    fotogramas = [
        b"\x08\x01\x00 ab\n  cd",
        b"\x08\x02\x01a<b>&c\"d'\x00\x1b[38;2;10;20;30mX\x1b[0m y\n\n z",
        b"\x10\x03\x02\x01\x02\x0b\x0c\xef\xbf\xbe\xff\xc0\x80\n\t\r",
    ]
    for i, datos in enumerate(fotogramas):
        (carpeta / f"fotogramas{i}").write_bytes(datos)

    carpeta = destino / "fuzz_inflado"
    carpeta.mkdir(parents=True, exist_ok=True)
    texto = b"la tipografia tambien es un dibujo " * 30
    flujos = [
        zlib.compress(texto, 9),
        zlib.compress(bytes(range(256)) * 4, 0),
        comprimir(texto[:200], 6, 15, zlib.Z_FIXED),
        zlib.compress(codificar(figura("RGB"), "BMP"), 6),
        comprimir(bytes(3000), 1, 9, zlib.Z_RLE),
    ]
    for i, flujo in enumerate(flujos):
        (carpeta / f"flujo{i}").write_bytes(bytes([i * 13, i * 7]) + flujo)

    carpeta = destino / "fuzz_argumentos"
    carpeta.mkdir(parents=True, exist_ok=True)
    listas = [
        [b"foto.png", b"-t", b"hola", b"-w", b"auto"],
        [b"analizar", b"foto.png", b"--svg", b"x.svg", b"--paso", b"2"],
        [b"animar", b"foto.png", b"--latido", b"0.2", b"--fotogramas", b"+12", b"--intervalo", b"1e-3"],
        [b"foto.png", b"--colores", b"imagen", b"--fondo", b"#abc", b"--umbral", b"255", b"-h"],
        [b"--aspecto", b"inf", b"--tamano", b".5", b"--veces", b"0", b"--espacios", b"TODOS"],
    ]
    for i, lista in enumerate(listas):
        (carpeta / f"argumentos{i}").write_bytes(b"\x00".join(lista))


if __name__ == "__main__":
    main()
