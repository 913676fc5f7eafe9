"""Picture input compared with a reference decoder (Pillow).

A conformance set is drawn with Pillow in every format and layout we decode
and run through `volcar_imagen`, a test-only program that prints what
cargar_imagen returns. Its path comes from the environment variable
TM_VOLCAR_IMAGEN; without it those tests are skipped. Lossless formats must
match exactly; JPEG and lossy WebP within a small tolerance, since the two
sides may use different IDCT and upsampling code.

The last tests go through tipomorfo.dibujar: which Python exception each
kind of failure becomes.
"""

import io
import os
import struct
import subprocess
import sys
import zlib

import numpy as np
import pytest
from PIL import Image

VOLCADOR = os.environ.get("TM_VOLCAR_IMAGEN")
necesita_volcador = pytest.mark.skipif(
    not VOLCADOR or not os.path.exists(VOLCADOR), reason="TM_VOLCAR_IMAGEN no apunta a volcar_imagen"
)

FORMA = {
    "Gris8": (1, np.uint8), "GrisAlfa8": (2, np.uint8), "Rgb8": (3, np.uint8), "Rgba8": (4, np.uint8),
    "Gris16": (1, np.uint16), "GrisAlfa16": (2, np.uint16), "Rgb16": (3, np.uint16),
    "Rgba16": (4, np.uint16),
}


class Fallo(Exception):
    def __init__(self, tipo, texto):
        super().__init__(f"{tipo}: {texto}")
        self.tipo, self.texto = tipo, texto


def volcar(datos=None, ruta=None):
    """(layout, samples as an array height × width × channels), or Fallo."""
    r = subprocess.run([VOLCADOR, str(ruta) if ruta else "-"], input=datos, capture_output=True, timeout=60)
    if r.returncode != 0:
        tipo, _, texto = r.stderr.decode().rstrip("\n").partition("\t")
        raise Fallo(tipo, texto)
    cabecera, _, muestras = r.stdout.partition(b"\n")
    ancho, alto, disposicion = cabecera.decode().split()
    canales, tipo = FORMA[disposicion]
    matriz = np.frombuffer(muestras, dtype=tipo).reshape(int(alto), int(ancho), canales)
    return disposicion, matriz


def codificar(imagen, formato, **opciones):
    salida = io.BytesIO()
    imagen.save(salida, format=formato, **opciones)
    return salida.getvalue()


def dibujo_rgba(ancho=23, alto=17):
    """A picture with gradients, hard edges and partial transparency."""
    y, x = np.mgrid[0:alto, 0:ancho]
    a = np.zeros((alto, ancho, 4), np.uint8)
    a[..., 0] = x * 255 // (ancho - 1)
    a[..., 1] = y * 255 // (alto - 1)
    a[..., 2] = ((x // 4 + y // 4) % 2) * 200 + 30
    a[..., 3] = np.where((x - ancho / 2) ** 2 + (y - alto / 2) ** 2 < 40, 255, (x * 11) % 256)
    return Image.fromarray(a)  # four uint8 channels: "RGBA"


def de_pillow(datos, modo):
    with Image.open(io.BytesIO(datos)) as im:
        im.seek(0)
        return np.asarray(im.convert(modo))


def escribir_png(matriz, tipo_color, trns=b""):
    """A plain PNG encoder for what Pillow cannot write (16-bit colour)."""
    alto, ancho = matriz.shape[:2]
    profundidad = 16 if matriz.dtype == np.uint16 else 8
    filas = matriz.astype(">u2" if profundidad == 16 else np.uint8).reshape(alto, -1).view(np.uint8)
    crudo = b"".join(b"\0" + fila.tobytes() for fila in filas)

    def trozo(tipo, datos):
        return struct.pack(">I", len(datos)) + tipo + datos + struct.pack(">I", zlib.crc32(tipo + datos))

    ihdr = struct.pack(">IIBBBBB", ancho, alto, profundidad, tipo_color, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + trozo(b"IHDR", ihdr) + (trozo(b"tRNS", trns) if trns else b"")
            + trozo(b"IDAT", zlib.compress(crudo)) + trozo(b"IEND", b""))


def escribir_bmp(ancho, alto, bpp, compresion, paleta, pixeles):
    """A BMP with an info header, for what Pillow does not write (4 bits, RLE8)."""
    entradas = b"".join(bytes((b, g, r, 0)) for r, g, b in paleta)
    cabecera = struct.pack("<IiiHHIIiiII", 40, ancho, alto, 1, bpp, compresion, len(pixeles), 2835, 2835,
                           len(paleta), 0)
    inicio = 14 + len(cabecera) + len(entradas)
    return (b"BM" + struct.pack("<IHHI", inicio + len(pixeles), 0, 0, inicio) + cabecera + entradas + pixeles)


PALETA16 = [(i * 17, 255 - i * 13, (i * 70) % 256) for i in range(16)]


def indices(ancho, alto, colores):
    y, x = np.mgrid[0:alto, 0:ancho]
    return ((x // 3 + y * 2) % colores).astype(np.uint8)


def bmp4():
    ind = indices(11, 5, 16)
    filas = []
    for fila in ind[::-1]:
        nibbles = list(fila) + [0] * (len(fila) % 2)
        b = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
        filas.append(b + b"\0" * (-len(b) % 4))
    esperado = np.array(PALETA16, np.uint8)[ind]
    return escribir_bmp(11, 5, 4, 0, PALETA16, b"".join(filas)), esperado


def bmp_rle8():
    ind = indices(13, 4, 16)
    datos = b""
    for n, fila in enumerate(ind[::-1]):
        if n % 2:  # literal runs
            datos += bytes((0, len(fila))) + fila.tobytes() + b"\0" * (len(fila) % 2)
        else:  # encoded runs
            x = 0
            while x < len(fila):
                k = 1
                while x + k < len(fila) and fila[x + k] == fila[x] and k < 255:
                    k += 1
                datos += bytes((k, fila[x]))
                x += k
        datos += b"\0\0"
    datos += b"\0\1"
    esperado = np.array(PALETA16, np.uint8)[ind]
    return escribir_bmp(13, 4, 8, 1, PALETA16, datos), esperado


def bmp32_sin_mascara(a):
    """32 bits a pixel, BI_RGB: blue, green, red and a byte of padding, rows from the bottom."""
    alto, ancho = a.shape[:2]
    return escribir_bmp(ancho, alto, 32, 0, [], np.ascontiguousarray(a[::-1, :, [2, 1, 0, 3]]).tobytes())


def animacion(formato, **opciones):
    cuadros = [dibujo_rgba().convert("RGB"), Image.new("RGB", (23, 17), (10, 200, 30))]
    return codificar(cuadros[0], formato, save_all=True, append_images=cuadros[1:], duration=100,
                     **opciones)


def casos_sin_perdida():
    """(name, encoded bytes, expected layout, expected samples)."""
    rgba = dibujo_rgba()
    a = np.asarray(rgba)
    casos = [
        ("png gris", codificar(rgba.convert("L"), "PNG"), "Gris8", np.asarray(rgba.convert("L"))[..., None]),
        ("png gris+alfa", codificar(rgba.convert("LA"), "PNG"), "GrisAlfa8", np.asarray(rgba.convert("LA"))),
        ("png rgb", codificar(rgba.convert("RGB"), "PNG"), "Rgb8", a[..., :3]),
        ("png rgba", codificar(rgba, "PNG"), "Rgba8", a),
    ]
    uno = rgba.convert("1")
    casos.append(("png gris 1 bit", codificar(uno, "PNG"), "Gris8", np.asarray(uno.convert("L"))[..., None]))
    gris = rgba.convert("L")
    transparente = int(np.asarray(gris)[5, 5])
    gris_t = codificar(gris, "PNG", transparency=transparente)
    casos.append(("png gris con tRNS", gris_t, "GrisAlfa8", de_pillow(gris_t, "LA")))
    rgb_t = codificar(rgba.convert("RGB"), "PNG", transparency=tuple(int(v) for v in a[5, 5, :3]))
    casos.append(("png rgb con tRNS", rgb_t, "Rgba8", de_pillow(rgb_t, "RGBA")))
    pal = rgba.convert("RGB").quantize(16)
    casos.append(("png paleta", codificar(pal, "PNG"), "Rgb8", np.asarray(pal.convert("RGB"))))
    pal_t = pal.copy()
    pal_t.info["transparency"] = 3
    casos.append(("png paleta con tRNS", codificar(pal_t, "PNG", transparency=3), "Rgba8",
                  np.asarray(pal_t.convert("RGBA"))))
    g16 = (np.arange(17 * 23, dtype=np.uint32).reshape(17, 23) * 170).astype(np.uint16)
    casos.append(("png gris 16 bits", codificar(Image.fromarray(g16), "PNG"), "Gris16", g16[..., None]))
    for canales, tipo_color, nombre in ((2, 4, "GrisAlfa16"), (3, 2, "Rgb16"), (4, 6, "Rgba16")):
        m = (np.arange(17 * 23 * canales, dtype=np.uint32).reshape(17, 23, canales) * 4099 % 65536)
        m = m.astype(np.uint16)
        casos.append((f"png {nombre}", escribir_png(m, tipo_color), nombre, m))
    for canales, tipo_color, nombre in ((1, 0, "GrisAlfa16"), (3, 2, "Rgba16")):
        m = (np.arange(17 * 23 * canales, dtype=np.uint32).reshape(17, 23, canales) * 7919 % 65536)
        m = m.astype(np.uint16)
        clave = m[4, 6]
        alfa = np.where((m == clave).all(axis=2, keepdims=True), 0, 65535).astype(np.uint16)
        casos.append((f"png {nombre} desde tRNS", escribir_png(m, tipo_color, clave.astype(">u2").tobytes()),
                      nombre, np.concatenate([m, alfa], axis=2)))
    casos.append(("apng: la imagen por defecto", animacion("PNG"), "Rgb8", a[..., :3]))
    # Pictures large enough for many IDAT chunks, rows that outgrow the
    # decoder's window, and every filter Pillow's encoder picks.
    grande = np.array(dibujo_rgba(701, 433))
    grande[100:300, 200:500] = np.random.default_rng(5).integers(0, 256, (200, 300, 4), dtype=np.uint8)
    g = Image.fromarray(grande)
    casos.append(("png rgb grande", codificar(g.convert("RGB"), "PNG"), "Rgb8", grande[..., :3]))
    casos.append(("png rgba grande", codificar(g, "PNG", compress_level=1), "Rgba8", grande))
    casos.append(("png gris grande", codificar(g.convert("L"), "PNG"), "Gris8", np.asarray(g.convert("L"))[..., None]))
    pal_g = g.convert("RGB").quantize(256)
    casos.append(("png paleta grande", codificar(pal_g, "PNG"), "Rgb8", np.asarray(pal_g.convert("RGB"))))
    casos.append(("bmp 1 bit", codificar(rgba.convert("1"), "BMP"), "Rgb8",
                  np.asarray(rgba.convert("1").convert("RGB"))))
    casos.append(("bmp 4 bits", *(lambda d, e: (d, "Rgb8", e))(*bmp4())))
    casos.append(("bmp 8 bits", codificar(pal, "BMP"), "Rgb8", np.asarray(pal.convert("RGB"))))
    casos.append(("bmp rle8", *(lambda d, e: (d, "Rgb8", e))(*bmp_rle8())))
    casos.append(("bmp 24 bits", codificar(rgba.convert("RGB"), "BMP"), "Rgb8", a[..., :3]))
    # Without an alpha mask the fourth byte is padding. Pillow writes one for
    # RGBA from version 13 on, so the case without it is written here.
    casos.append(("bmp 32 bits sin máscara de alfa", bmp32_sin_mascara(a), "Rgb8", a[..., :3]))
    de_pillow32 = codificar(rgba, "BMP")
    con_alfa = Image.open(io.BytesIO(de_pillow32)).mode == "RGBA"
    casos.append(("bmp 32 bits de Pillow", de_pillow32, "Rgba8" if con_alfa else "Rgb8",
                  a if con_alfa else a[..., :3]))
    casos.append(("webp sin pérdida rgb", codificar(rgba.convert("RGB"), "WEBP", lossless=True), "Rgb8",
                  a[..., :3]))
    casos.append(("webp sin pérdida rgba", codificar(rgba, "WEBP", lossless=True, exact=True), "Rgba8", a))
    casos.append(("webp animado sin pérdida", animacion("WEBP", lossless=True), "Rgb8", a[..., :3]))
    gif = animacion("GIF")
    casos.append(("gif animado: el primer cuadro", gif, "Rgba8", de_pillow(gif, "RGBA")))
    gif_t = codificar(pal_t, "GIF", transparency=3)
    casos.append(("gif con transparencia", gif_t, "Rgba8", de_pillow(gif_t, "RGBA")))
    return casos


CASOS_SIN_PERDIDA = casos_sin_perdida()


@necesita_volcador
@pytest.mark.parametrize("nombre,datos,disposicion,esperado", CASOS_SIN_PERDIDA,
                         ids=[c[0] for c in CASOS_SIN_PERDIDA])
def test_sin_perdida_igual_que_la_referencia(nombre, datos, disposicion, esperado):
    obtenida, muestras = volcar(datos)
    assert obtenida == disposicion
    if disposicion.startswith("Rgba") and nombre.startswith("gif"):
        # Pillow gives transparent GIF pixels their palette colour as well.
        np.testing.assert_array_equal(muestras[..., 3], esperado[..., 3])
        visibles = esperado[..., 3] > 0
        np.testing.assert_array_equal(muestras[visibles][:, :3], esperado[visibles][:, :3])
    else:
        np.testing.assert_array_equal(muestras, esperado.reshape(muestras.shape))
    if not nombre.startswith(("png Gris", "png Rgb")) and "16" not in disposicion:
        # Where Pillow reads the file itself, it agrees too.
        modo = {"Gris8": "L", "GrisAlfa8": "LA", "Rgb8": "RGB", "Rgba8": "RGBA"}[disposicion]
        referencia = de_pillow(datos, modo).reshape(muestras.shape)
        if modo == "RGBA" and nombre.startswith("gif"):
            referencia = np.where(referencia[..., 3:] > 0, referencia, muestras)
        np.testing.assert_array_equal(muestras, referencia)


def casos_con_perdida():
    rgba = dibujo_rgba(40, 24)
    rgb = rgba.convert("RGB")
    return [
        ("jpeg color 4:2:0", codificar(rgb, "JPEG", quality=90), "Rgb8", "RGB"),
        ("jpeg color 4:4:4", codificar(rgb, "JPEG", quality=95, subsampling=0), "Rgb8", "RGB"),
        ("jpeg progresivo", codificar(rgb, "JPEG", quality=90, progressive=True), "Rgb8", "RGB"),
        ("jpeg gris", codificar(rgb.convert("L"), "JPEG"), "Gris8", "L"),
        ("jpeg cmyk", codificar(rgb.convert("CMYK"), "JPEG", quality=95), "Rgb8", "RGB"),
        ("webp con pérdida", codificar(rgb, "WEBP", quality=80), "Rgb8", "RGB"),
        ("webp con pérdida y alfa", codificar(rgba, "WEBP", quality=80), "Rgba8", "RGBA"),
        ("webp animado con pérdida", animacion("WEBP", quality=80), "Rgb8", "RGB"),
    ]


CASOS_CON_PERDIDA = casos_con_perdida()


@necesita_volcador
@pytest.mark.parametrize("nombre,datos,disposicion,modo", CASOS_CON_PERDIDA,
                         ids=[c[0] for c in CASOS_CON_PERDIDA])
def test_con_perdida_cerca_de_la_referencia(nombre, datos, disposicion, modo):
    obtenida, muestras = volcar(datos)
    assert obtenida == disposicion
    referencia = de_pillow(datos, modo).reshape(muestras.shape)
    diferencia = np.abs(muestras.astype(int) - referencia.astype(int))
    assert diferencia.max() <= 3, nombre


@necesita_volcador
@pytest.mark.parametrize("nombre,datos", [(c[0], c[1]) for c in CASOS_SIN_PERDIDA + CASOS_CON_PERDIDA],
                         ids=[c[0] for c in CASOS_SIN_PERDIDA + CASOS_CON_PERDIDA])
def test_un_archivo_cortado_es_un_error_de_lectura(nombre, datos):
    for largo in (len(datos) // 3, 40):
        with pytest.raises(Fallo) as e:
            volcar(datos[:largo])
        assert (e.value.tipo, e.value.texto) == ("io", "failed to fill whole buffer"), largo


@necesita_volcador
def test_ruta_y_bytes_dan_lo_mismo(tmp_path):
    nombre, datos, disposicion, esperado = CASOS_SIN_PERDIDA[3]
    ruta = tmp_path / "foto.PNG"
    ruta.write_bytes(datos)
    assert volcar(ruta=ruta)[0] == disposicion
    np.testing.assert_array_equal(volcar(ruta=ruta)[1], volcar(datos)[1])


# --- through dibujar: exception classes and texts ---

try:
    import tipomorfo
except ImportError:
    tipomorfo = None
necesita_dibujar = pytest.mark.skipif(not hasattr(tipomorfo, "dibujar"), reason="sin tipomorfo.dibujar")

FIGURA = codificar(Image.fromarray(np.pad(np.zeros((6, 6, 3), np.uint8), ((3, 3), (3, 3), (0, 0)),
                                          constant_values=255)), "PNG")  # three channels: "RGB"


@necesita_dibujar
def test_archivo_inexistente_es_oserror_exacto(tmp_path):
    with pytest.raises(OSError) as e:
        tipomorfo.dibujar(str(tmp_path / "nada.xyz"), "a")
    assert type(e.value) is OSError
    assert str(e.value) == "No such file or directory (os error 2)"


@necesita_dibujar
def test_bytes_cortados_son_oserror_sin_prefijo():
    with pytest.raises(OSError) as e:
        tipomorfo.dibujar(FIGURA[:50], "a")
    assert type(e.value) is OSError
    assert str(e.value) == "failed to fill whole buffer"


@necesita_dibujar
@pytest.mark.parametrize("nombre,mensaje", [
    ("foto.tiff", "The image format Tiff is not supported"),
    ("foto.txt", 'The file extension `."txt"` was not recognized as an image format'),
    ("foto", "The image format could not be determined"),
    ("foto.jpg", "Format error decoding Jpeg: Not a JPEG file: starts with 0x89 0x50"),
])
def test_formatos_que_no_se_leen_son_valueerror(tmp_path, nombre, mensaje):
    ruta = tmp_path / nombre
    ruta.write_bytes(FIGURA)
    with pytest.raises(ValueError) as e:
        tipomorfo.dibujar(ruta, "a")
    assert type(e.value) is ValueError
    assert str(e.value) == "no se pudo leer la imagen: " + mensaje


@necesita_dibujar
def test_bytes_son_contenido_y_rutas_son_rutas(tmp_path):
    ruta = tmp_path / "figura.png"
    ruta.write_bytes(FIGURA)
    assert tipomorfo.dibujar(FIGURA, "ab", 4) == tipomorfo.dibujar(ruta, "ab", 4)
    assert tipomorfo.dibujar(str(ruta), "ab", 4) == tipomorfo.dibujar(bytes(FIGURA), "ab", 4)
    with pytest.raises(ValueError, match="could not be determined"):
        tipomorfo.dibujar(str(ruta).encode(), "ab", 4)
    with pytest.raises(ValueError, match="^no se pudo leer la imagen: The image format Tiff is not supported$"):
        tipomorfo.dibujar(b"II*\0" + FIGURA, "ab", 4)


ESPERAR_IMAGEN = """
import sys, tipomorfo
try:
    getattr(tipomorfo, sys.argv[2])(sys.argv[1], "x")
except KeyboardInterrupt:
    print("KeyboardInterrupt")
"""


@necesita_dibujar
@pytest.mark.parametrize("funcion, llamada", [
    ("dibujar", "openat"), ("dibujar", "read"), ("analizar", "openat"), ("animar", "read"),
])
def test_ctrl_c_esperando_la_imagen(tmp_path, funcion, llamada):
    # A named pipe blocks the open until a writer comes, and the read until
    # it writes: Ctrl+C ends either wait with Python's KeyboardInterrupt.
    from procesos import interrumpir_espera_de_imagen

    resultado = interrumpir_espera_de_imagen(
        tmp_path, llamada, lambda ruta: [sys.executable, "-c", ESPERAR_IMAGEN, ruta, funcion],
        env=dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(tipomorfo.__file__))))
    assert resultado == (0, b"KeyboardInterrupt\n", b"")
