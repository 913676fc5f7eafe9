"""Crea un juego de imágenes dañadas a propósito (requiere Pillow).

    python3 fuzz/danadas.py DESTINO [--opciones]

Cada una pone a prueba un camino en el que un decodificador podría dejar
bytes sin escribir: JPEG cortados, con un aviso y luego un error fatal o con
avisos solos; PNG entrelazados cuyos datos se acaban antes; BMP RLE cuyos
escapes saltan píxeles o acaban antes; GIF cuyo cuadro es menor que la
pantalla o se corta; WebP que dicen tener alfa y no traen el trozo ALPH, y
WebP cortados. Con --opciones cada archivo lleva delante los bytes de
opciones de fuzz_imagen, para guardarlo en su corpus.
"""

import io
import struct
import sys
import zlib
from pathlib import Path

from PIL import Image, ImageDraw

OPCIONES = bytes([255, 33, 0, 0x04, 0, 0])  # ancho automático, color, se dibuja


def figura(modo: str = "RGB", ancho: int = 40, alto: int = 32) -> Image.Image:
    fondo = (255, 255, 255, 0) if modo == "RGBA" else (255, 255, 255)
    img = Image.new(modo, (ancho, alto), fondo)
    d = ImageDraw.Draw(img)
    d.ellipse((4, 3, ancho - 5, alto - 4), fill=(180, 20, 40, 255) if modo == "RGBA" else (180, 20, 40))
    d.rectangle((ancho // 2 - 3, 8, ancho // 2 + 3, alto - 9), fill=fondo)
    return img


def codificar(img: Image.Image, formato: str, **kw) -> bytes:
    b = io.BytesIO()
    img.save(b, formato, **kw)
    return b.getvalue()


# JPEG ---------------------------------------------------------------------


def barridos(j: bytes) -> list:
    """Dónde empieza cada marcador de inicio de barrido (FF DA)."""
    sos, p = [], 2
    while p + 4 <= len(j):
        if j[p] != 0xFF:
            p += 1
            continue
        m = j[p + 1]
        if m in (0x00, 0xFF) or 0xD0 <= m <= 0xD7:
            p += 1 if m == 0xFF else 2
            continue
        if m == 0xD9:
            break
        if m == 0xDA:
            sos.append(p)
        p += 2 + ((j[p + 2] << 8) | j[p + 3])
    return sos


def jpeg_danado(j: bytes, avisar: bool, romper: bool) -> bytes:
    """Tres bytes sueltos antes del 2.º barrido (aviso) y, en la cabecera del
    3.º, un componente que el cuadro no tiene (error fatal)."""
    sos = barridos(j)
    b = bytearray(j)
    if romper:
        b[sos[2] + 5] = 0x7F
    if avisar:
        b[sos[1] : sos[1]] = b"\x01\x02\x03"
    return bytes(b)


def jpegs():
    progresivo = codificar(figura(), "JPEG", quality=90, progressive=True)
    base = codificar(figura(), "JPEG", quality=90)
    gris = codificar(figura().convert("L"), "JPEG", progressive=True)
    yield "jpeg_aviso_y_error", jpeg_danado(progresivo, True, True)
    yield "jpeg_gris_aviso_y_error", jpeg_danado(gris, True, True)
    yield "jpeg_solo_error", jpeg_danado(progresivo, False, True)
    yield "jpeg_solo_aviso", jpeg_danado(progresivo, True, False)
    for fraccion in (0.3, 0.6, 0.9):
        yield f"jpeg_cortado_{int(fraccion * 100)}", base[: int(len(base) * fraccion)]
        yield f"jpeg_progresivo_cortado_{int(fraccion * 100)}", progresivo[: int(len(progresivo) * fraccion)]
    # Cortado y con su fin de imagen: el decodificador rellena lo que falta.
    yield "jpeg_cortado_con_fin", base[: len(base) // 2] + b"\xff\xd9"
    # Un barrido con un código de Huffman imposible a media imagen.
    sos = barridos(base)
    b = bytearray(base)
    mitad = (sos[0] + len(base)) // 2
    b[mitad : mitad + 8] = b"\xfe" * 8
    yield "jpeg_entropia_danada", bytes(b)


# PNG ----------------------------------------------------------------------


def trozo(tipo: bytes, datos: bytes) -> bytes:
    return struct.pack(">I", len(datos)) + tipo + datos + struct.pack(">I", zlib.crc32(tipo + datos))


def png_de_filas(ancho: int, alto: int, bits: int, tipo: int, entrelazado: int, crudo: bytes,
                 fraccion: float) -> bytes:
    """PNG de las filas filtradas `crudo`, cuyo flujo de datos se acaba en `fraccion`."""
    if fraccion < 1:
        # Solo el principio, sin cerrar el flujo: zlib se queda sin datos.
        c = zlib.compressobj()
        flujo = c.compress(bytes(crudo[: int(len(crudo) * fraccion)])) + c.flush(zlib.Z_SYNC_FLUSH)
    else:
        flujo = zlib.compress(bytes(crudo))
    cabecera = struct.pack(">IIBBBBB", ancho, alto, bits, tipo, 0, 0, entrelazado)
    return b"\x89PNG\r\n\x1a\n" + trozo(b"IHDR", cabecera) + trozo(b"IDAT", flujo) + trozo(b"IEND", b"")


ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png_entrelazado(img: Image.Image, fraccion: float) -> bytes:
    """PNG Adam7 de 8 bits cuyo flujo de datos se acaba en `fraccion`."""
    canales = len(img.getbands())
    tipo = {1: 0, 3: 2, 4: 6}[canales]
    ancho, alto = img.size
    px = img.tobytes()
    crudo = bytearray()
    for x0, y0, dx, dy in ADAM7:
        columnas = range(x0, ancho, dx)
        if not columnas:
            continue
        for y in range(y0, alto, dy):
            crudo.append(0)
            for x in columnas:
                i = (y * ancho + x) * canales
                crudo += px[i : i + canales]
    return png_de_filas(ancho, alto, 8, tipo, 1, crudo, fraccion)


def png_16_bits(img: Image.Image, fraccion: float) -> bytes:
    """PNG de 16 bits sin entrelazar cuyo flujo de datos se acaba en `fraccion`."""
    canales = len(img.getbands())
    tipo = {1: 0, 3: 2, 4: 6}[canales]
    ancho, alto = img.size
    px = img.tobytes()
    crudo = bytearray()
    for y in range(alto):
        crudo.append(0)
        for v in px[y * ancho * canales : (y + 1) * ancho * canales]:
            crudo += struct.pack(">H", (v * 257) ^ (v * 7 % 128))
    return png_de_filas(ancho, alto, 16, tipo, 0, crudo, fraccion)


def pngs():
    for modo in ("RGB", "RGBA", "L"):
        img16 = figura("RGBA" if modo == "RGBA" else "RGB")
        if modo == "L":
            img16 = img16.convert("L")
        completo16 = png_16_bits(img16, 1)
        yield f"png_16_{modo}", completo16
        yield f"png_16_{modo}_corto", png_16_bits(img16, 0.6)
        yield f"png_16_{modo}_cortado", completo16[: len(completo16) * 2 // 3]
    for modo in ("RGB", "RGBA", "L"):
        img = figura("RGBA" if modo == "RGBA" else "RGB")
        if modo == "L":
            img = img.convert("L")
        completo = png_entrelazado(img, 1)
        yield f"png_entrelazado_{modo}", completo
        for fraccion in (0.2, 0.7):
            yield f"png_entrelazado_{modo}_corto_{int(fraccion * 100)}", png_entrelazado(img, fraccion)
        yield f"png_entrelazado_{modo}_cortado", completo[: len(completo) * 2 // 3]
    plano = codificar(figura(), "PNG")
    yield "png_cortado", plano[: len(plano) // 2]


# BMP ----------------------------------------------------------------------


def bmp_rle8(ancho: int, alto: int, codigos: bytes) -> bytes:
    paleta = b"".join(bytes((i * 40 % 256, 255 - i * 30 % 256, i * 70 % 256, 0)) for i in range(8))
    cabecera = struct.pack("<IiiHHIIiiII", 40, ancho, alto, 1, 8, 1, len(codigos), 2835, 2835, 8, 0)
    inicio = 14 + len(cabecera) + len(paleta)
    return b"BM" + struct.pack("<IHHI", inicio + len(codigos), 0, 0, inicio) + cabecera + paleta + codigos


def bmps():
    ancho, alto = 24, 16
    fila = bytes((ancho, 3)) + b"\x00\x00"
    yield "bmp_rle_completo", bmp_rle8(ancho, alto, fila * alto + b"\x00\x01")
    # Saltos (00 02 dx dy) por encima de píxeles, finales de línea tempranos y
    # un final de imagen a media altura: lo saltado no se escribe.
    saltos = (
        bytes((5, 2)) + b"\x00\x02\x07\x03" + bytes((4, 5)) + b"\x00\x00"
        + bytes((3, 1)) + b"\x00\x00" + b"\x00\x03\x01\x02\x03\x00" + b"\x00\x02\x10\x04"
        + bytes((6, 4)) + b"\x00\x01"
    )
    yield "bmp_rle_saltos", bmp_rle8(ancho, alto, saltos)
    yield "bmp_rle_fin_temprano", bmp_rle8(ancho, alto, fila * 3 + b"\x00\x01")
    yield "bmp_rle_sin_fin", bmp_rle8(ancho, alto, fila * 4)
    yield "bmp_rle_salto_fuera", bmp_rle8(ancho, alto, b"\x00\x02\xff\xff" + fila + b"\x00\x01")
    bmp = codificar(figura(), "BMP")
    yield "bmp_cortado", bmp[: len(bmp) * 2 // 3]


# GIF ----------------------------------------------------------------------


def gifs():
    g = bytearray(codificar(figura().convert("P"), "GIF"))
    # La pantalla lógica, mayor que el cuadro: lo que no pinta queda negro.
    pantalla = bytearray(g)
    pantalla[6:10] = struct.pack("<HH", 64, 48)
    yield "gif_cuadro_menor_que_pantalla", bytes(pantalla)
    # El cuadro desplazado fuera de la pantalla (que crece para contenerlo).
    i = g.index(b"\x2c")  # descriptor de imagen
    desplazado = bytearray(g)
    desplazado[i + 1 : i + 5] = struct.pack("<HH", 30, 20)
    yield "gif_cuadro_desplazado", bytes(desplazado)
    cero = bytearray(g)
    cero[6:10] = b"\x00\x00\x00\x00"
    yield "gif_pantalla_cero", bytes(cero)
    yield "gif_cortado", bytes(g[: len(g) * 2 // 3])
    yield "gif_pantalla_menor_cortado", bytes(pantalla[: len(pantalla) * 3 // 4])


# WebP ---------------------------------------------------------------------


def sin_trozo(riff: bytes, tipo: bytes) -> bytes:
    """El WebP sin el trozo `tipo` (y con el tamaño RIFF corregido)."""
    p, salida = 12, bytearray(riff[:12])
    while p + 8 <= len(riff):
        largo = struct.unpack("<I", riff[p + 4 : p + 8])[0]
        fin = p + 8 + largo + (largo & 1)
        if riff[p : p + 4] != tipo:
            salida += riff[p:fin]
        p = fin
    salida[4:8] = struct.pack("<I", len(salida) - 8)
    return bytes(salida)


def webps():
    con_alfa = codificar(figura("RGBA"), "WEBP", quality=80)
    yield "webp_alfa", con_alfa
    yield "webp_sin_trozo_alfa", sin_trozo(con_alfa, b"ALPH")
    yield "webp_cortado", con_alfa[: len(con_alfa) * 2 // 3]
    sin_perdida = codificar(figura("RGBA"), "WEBP", lossless=True)
    yield "webp_sin_perdida_cortado", sin_perdida[: len(sin_perdida) * 2 // 3]
    b = io.BytesIO()
    figura("RGBA").save(b, "WEBP", save_all=True, append_images=[figura("RGBA", 40, 32).rotate(30)], duration=50)
    animado = b.getvalue()
    yield "webp_animado_cortado", animado[: len(animado) * 2 // 3]


def todas():
    for grupo in (jpegs, pngs, bmps, gifs, webps):
        yield from grupo()


def main() -> None:
    destino = Path(sys.argv[1])
    delante = OPCIONES if "--opciones" in sys.argv[2:] else b""
    destino.mkdir(parents=True, exist_ok=True)
    for nombre, datos in todas():
        (destino / nombre).write_bytes(delante + datos)


if __name__ == "__main__":
    main()
