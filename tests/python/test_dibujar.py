"""tipomorfo.dibujar: conversions, error mapping and real drawings."""

import sys

import numpy
import pytest
from PIL import Image, ImageDraw

import tipomorfo
from figuras import guardar, png, rectangulo

notas = pytest.mark.skipif(sys.version_info < (3, 11), reason="exceptions take notes from 3.11")


def cruz(color=(0, 0, 0)):
    """12 × 12 white picture with a plus sign; at 6 columns and aspecto 1 every
    cell is a 2 × 2 block and the grid is

        ......
        ..##..
        .####.
        .####.
        ..##..
        ......
    """
    imagen = Image.new("RGB", (12, 12), (255, 255, 255))
    d = ImageDraw.Draw(imagen)
    d.rectangle((4, 2, 7, 9), fill=color)
    d.rectangle((2, 4, 9, 7), fill=color)
    return imagen


CRUZ = png(cruz())
# A block covering most of the picture: one figure cell even at one column.
BLOQUE = png(rectangulo(12, 12, (1, 1, 10, 10)))


def dibujar_cruz(texto="tipomorfo", **opciones):
    return tipomorfo.dibujar(CRUZ, texto, **{"ancho": 6, "aspecto": 1, **opciones})


# --- real drawings, worked out by hand from the grid above ---

@pytest.mark.parametrize("opciones, esperado", [
    # "tipomorfo" + the separator " " fills the 12 cells: the separator is
    # the last cell of row 3 and is trimmed; row 4 starts the text again.
    ({}, " ti\npomo\nrfo\n ti"),
    # Starting 3 letters later the separator lands first on row 3 and stays.
    ({"desfase": 3}, " om\norfo\n tip\n om"),
    ({"espacios": "sin"}, " ti\npomo\nrfot\n ip"),
    # Without repeating, the cells past the text stay blank.
    ({"repetir": False, "espacios": "SIN"}, " ti\npomo\nrfo\n"),
    # Inverted, the background around the plus is the figure; the separator
    # is trimmed at the end of row 1 and kept inside row 5.
    ({"invertir": True}, "tipomo\nrf  o\nt    i\np    o\nmo  rf\no tipo"),
])
def test_dibujo_a_mano(opciones, esperado):
    assert dibujar_cruz(**opciones) == esperado


def test_color():
    rojo = "\x1b[38;2;255;0;0m"
    assert tipomorfo.dibujar(png(cruz((255, 0, 0))), "tipomorfo", 6, 1, color=True) == (
        f" {rojo}ti\x1b[0m\n{rojo}pomo\x1b[0m\n{rojo}rfo\x1b[0m\n {rojo}ti\x1b[0m")


# --- imagen: both forms and the refusals ---

class BytesPropios(bytes):
    pass


class RutaBytes:
    def __fspath__(self):
        return b"/tmp/cruz.png"


def test_formas_de_imagen(tmp_path):
    esperado = dibujar_cruz()
    ruta = guardar(cruz(), tmp_path / "cruz.png")
    for imagen in (bytearray(CRUZ), BytesPropios(CRUZ), list(CRUZ), tuple(CRUZ), str(ruta), ruta,
                   numpy.frombuffer(CRUZ, dtype=numpy.uint8)):
        assert tipomorfo.dibujar(imagen, "tipomorfo", 6, 1) == esperado, type(imagen)


@pytest.mark.parametrize("imagen", [3, None, list(CRUZ[:8]) + [256], [-1], ["a"], RutaBytes(), {1: 2}])
def test_imagen_de_ningun_tipo(imagen):
    with pytest.raises(TypeError) as e:
        tipomorfo.dibujar(imagen, "a")
    assert type(e.value) is TypeError
    mensaje = str(e.value)
    assert "Imagen" in mensaje and mensaje.index("Bytes") < mensaje.index("Ruta")


def test_bytes_son_contenido_nunca_ruta():
    with pytest.raises(ValueError, match="^no se pudo leer la imagen: The image format could not be determined$"):
        tipomorfo.dibujar(b"/tmp/cruz.png", "a")


def test_fichero_que_falta(tmp_path):
    with pytest.raises(OSError) as e:
        tipomorfo.dibujar(str(tmp_path / "nada.xyz"), "a")
    assert type(e.value) is OSError
    assert e.value.errno is None and len(e.value.args) == 1
    assert str(e.value).endswith("(os error 2)")
    assert not str(e.value).startswith("no se pudo leer")


def test_espacios_antes_que_la_imagen(tmp_path):
    with pytest.raises(ValueError, match="espacios debe ser"):
        tipomorfo.dibujar(str(tmp_path / "nada.png"), "a", espacios="ninguno")


def test_fallos_de_ancho_antes_que_la_imagen(tmp_path):
    with pytest.raises(ValueError, match="ancho debe ser un entero"):
        tipomorfo.dibujar(str(tmp_path / "nada.png"), "a", ancho="sesenta")


# --- ancho ---

def test_ancho_formas_equivalentes():
    assert tipomorfo.dibujar(CRUZ, "tipomorfo") == tipomorfo.dibujar(CRUZ, "tipomorfo", "60") \
        == tipomorfo.dibujar(CRUZ, "tipomorfo", "+060") == tipomorfo.dibujar(CRUZ, "tipomorfo", numpy.int64(60))
    assert tipomorfo.dibujar(CRUZ, "tipomorfo", "AUTO") == tipomorfo.dibujar(CRUZ, "tipomorfo", "auto")
    assert tipomorfo.dibujar(BLOQUE, "xyz", True) == tipomorfo.dibujar(BLOQUE, "xyz", 1) == "x"


@pytest.mark.parametrize("ancho, rechazo", [(-1, "OverflowError"), (2**64, "OverflowError"), (60.0, "TypeError"),
                                            (None, "TypeError"), ([60], "TypeError")])
def test_ancho_de_ningun_tipo(ancho, rechazo):
    with pytest.raises(TypeError) as e:
        tipomorfo.dibujar(CRUZ, "a", ancho)
    assert type(e.value) is TypeError  # also when the number overflowed
    mensaje = str(e.value)
    assert "AnchoPy" in mensaje and mensaje.index("Num") < mensaje.index("Texto")
    assert rechazo in mensaje


@pytest.mark.parametrize("ancho, mensaje", [
    (0, "opción inválida: ancho debe ser > 0"),
    ("0", "opción inválida: ancho debe ser > 0"),
    (" 60", 'opción inválida: ancho debe ser un entero o "auto"'),
    ("60.0", 'opción inválida: ancho debe ser un entero o "auto"'),
    ("", 'opción inválida: ancho debe ser un entero o "auto"'),
])
def test_ancho_invalido(ancho, mensaje):
    with pytest.raises(ValueError) as e:
        tipomorfo.dibujar(CRUZ, "a", ancho)
    assert str(e.value) == mensaje


@pytest.mark.parametrize("ancho", [10**12, 2**64 - 1, "18446744073709551615"])
def test_ancho_enorme_no_revienta(ancho):
    with pytest.raises((ValueError, MemoryError)) as e:
        tipomorfo.dibujar(CRUZ, "a", ancho)
    assert str(e.value)


# --- the simple conversion rules ---

@pytest.mark.parametrize("opciones, tipo, mensaje", [
    ({"aspecto": 1e39}, ValueError, "opción inválida: aspecto debe ser > 0"),
    ({"aspecto": 1e-50}, ValueError, "opción inválida: aspecto debe ser > 0"),
    ({"aspecto": float("nan")}, ValueError, "opción inválida: aspecto debe ser > 0"),
    ({"aspecto": "2"}, TypeError, None),
    ({"umbral": 255}, ValueError, "no se encontró ninguna silueta en la imagen"),
    ({"umbral": 256}, OverflowError, None),
    ({"umbral": -1}, OverflowError, None),
    ({"umbral": 2**70}, OverflowError, None),
    ({"umbral": 1.0}, TypeError, None),
    ({"repetir": 1}, TypeError, None),
    ({"color": None}, TypeError, None),
    ({"invertir": numpy.int8(1)}, TypeError, None),
    ({"suavizar": -1}, OverflowError, None),
    ({"suavizar": 2**64}, OverflowError, None),
    ({"desfase": 1.0}, TypeError, None),
    ({"desfase": "1"}, TypeError, None),
    ({"espacios": None}, TypeError, None),
    ({"espacios": " todos"}, ValueError, 'opción inválida: espacios debe ser "normal", "sin" o "todos"'),
    ({"espacios": "todo"}, ValueError, 'opción inválida: espacios debe ser "normal", "sin" o "todos"'),
])
def test_opciones_rechazadas(opciones, tipo, mensaje):
    with pytest.raises(tipo) as e:
        dibujar_cruz(**opciones)
    assert type(e.value) is tipo
    if mensaje is not None:
        assert str(e.value) == mensaje


class Indice:
    def __index__(self):
        return 3


class Real:
    def __float__(self):
        return 1.0


@pytest.mark.parametrize("opciones, igual_a", [
    ({"aspecto": 1.0000000001}, {}),  # nearest float is 1.0
    ({"aspecto": Real()}, {}),
    ({"aspecto": numpy.float32(1)}, {}),
    ({"desfase": Indice()}, {"desfase": 3}),
    ({"desfase": True}, {"desfase": 1}),
    ({"suavizar": numpy.uint64(0)}, {}),
    ({"umbral": True}, {"umbral": 1}),
    ({"umbral": numpy.uint8(0)}, {"umbral": 0}),
    ({"repetir": numpy.bool_(True), "color": numpy.bool_(False)}, {}),
    ({"espacios": "TODOS"}, {"espacios": "todos"}),
    ({"texto": type("Texto", (str,), {})("tipomorfo")}, {}),
    ({"umbral": None, "huecos": False}, {}),
])
def test_valores_aceptados(opciones, igual_a):
    assert dibujar_cruz(**opciones) == dibujar_cruz(**igual_a)


@pytest.mark.parametrize("texto, tipo, mensaje", [
    ("", ValueError, "el texto está vacío"),
    (" \t\n", ValueError, "el texto está vacío"),
    (None, TypeError, None),
    (b"abc", TypeError, None),
    ("a\ud800b", UnicodeEncodeError, None),
])
def test_texto(texto, tipo, mensaje):
    with pytest.raises(tipo) as e:
        tipomorfo.dibujar(CRUZ, texto)
    if mensaje is not None:
        assert str(e.value) == mensaje


def test_orden_de_conversion():
    """Parameters are converted in signature order: the first bad one wins,
    whatever comes after it."""
    with pytest.raises(TypeError) as e:
        tipomorfo.dibujar(3, None)
    assert "Imagen" in str(e.value)
    with pytest.raises(TypeError):
        tipomorfo.dibujar(CRUZ, "a", repetir=1, umbral=300)
    with pytest.raises(OverflowError):
        tipomorfo.dibujar(CRUZ, "a", umbral=300, color=1)


@notas
@pytest.mark.parametrize("opciones, parametro", [
    ({"imagen": 3}, "imagen"),
    ({"texto": None}, "texto"),
    ({"ancho": -1}, "ancho"),
    ({"aspecto": "x"}, "aspecto"),
    ({"umbral": 256}, "umbral"),
    ({"suavizar": -1}, "suavizar"),
    ({"color": 0}, "color"),
    ({"texto": "\udcff"}, "texto"),
])
def test_nota_con_el_parametro(opciones, parametro):
    argumentos = {"imagen": CRUZ, "texto": "a", **opciones}
    with pytest.raises(Exception) as e:
        tipomorfo.dibujar(**argumentos)
    assert e.value.__notes__ == [f"while processing '{parametro}'"]


def test_errores_del_nucleo_sin_nota():
    with pytest.raises(ValueError) as e:
        dibujar_cruz("")
    assert not hasattr(e.value, "__notes__")
