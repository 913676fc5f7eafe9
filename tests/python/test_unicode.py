"""Letters are extended grapheme clusters, in the Unicode version of the
utf8proc the module carries. The release wheel carries utf8proc 2.11.3
(Unicode 17.0): conjuncts of the Indic scripts and ZWJ sequences of recent
emoji are one letter each. A source build uses the system's utf8proc, whose
version varies; its letters are checked against Debian's GraphemeBreakTest
file (package unicode-data) as its version gives them.

The letters are seen in a drawing one column wide: one letter per row."""

import io
from pathlib import Path

import pytest
from PIL import Image

import tipomorfo


def columna(alto=66):
    """A figure one pixel wide: at one column each cell row holds one letter."""
    imagen = Image.new("RGBA", (1, alto), (0, 0, 0, 255))
    imagen.putpixel((0, 0), (0, 0, 0, 0))
    imagen.putpixel((0, alto - 1), (0, 0, 0, 0))
    datos = io.BytesIO()
    imagen.save(datos, "PNG")
    return datos.getvalue()


FIGURA = columna()
GRAPHEME_BREAK_TEST = Path("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt")
# White_Space other than U+0020: the spaces mode turns them into spaces.
ESPACIOS = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0xA0, 0x1680, *range(0x2000, 0x200B), 0x2028, 0x2029, 0x202F,
            0x205F, 0x3000}

# One letter each from Unicode 15.1 (conjuncts) or 16.0/17.0 (emoji) on;
# two under the rules and data of Unicode 15.0.
UNA_LETRA_HOY = [
    "क्ष", "स्त", "ক্ষ", "ક્ષ", "କ୍ଷ", "క్ష", "ക്ഷ",  # virama conjuncts (GB9c)
    "क्\u200dष",  # with a zero width joiner inside
    "\U0001FAE9\u200d\U0001F525",  # face with bags under eyes (16.0) + ZWJ + fire
    "\U0001F525\u200d\U0001FAE9",
    "\U0001F9D1\u200d\U0001FAEF",  # person + ZWJ + fight cloud (17.0)
]

# Lines of the Unicode 15.0 test file that a later version changed, with
# the later segmentation. Line 625: utf8proc 2.11.3, whose Debian build is
# tested against unicode-data 17.0.0, no longer gives U+2701 UPPER BLADE
# SCISSORS Extended_Pictographic, so a ZWJ before it no longer joins.
CAMBIADAS = {
    625: "÷ 2701 × 200D ÷ 2701 ÷",
}


def partir(texto):
    """The module's letters of the text, row by row; a row left empty is a
    letter that is a lone space (rows lose their trailing blanks)."""
    filas = tipomorfo.dibujar(FIGURA, texto, ancho=1, repetir=False, espacios="todos").split("\n")
    letras_modulo = []
    leidos = 0
    for fila in filas:
        if leidos >= len(texto):
            break
        letras_modulo.append(fila or " ")
        leidos += len(letras_modulo[-1])
    return letras_modulo


def letras(texto):
    return len(partir(texto))


def unicode_reciente():
    """Whether the module follows Unicode 15.1 or later (a conjunct is one letter)."""
    return letras("क्ष") == 1


def rueda_de_publicacion():
    """The module of a release wheel: auditwheel put its libraries beside it."""
    libs = Path(tipomorfo.__file__).resolve().parent / "tipomorfo.libs"
    return any(libs.glob("libutf8proc*"))


@pytest.mark.skipif(not rueda_de_publicacion(), reason="la compilación desde las fuentes usa el utf8proc del sistema")
def test_la_rueda_cuenta_con_unicode_17():
    partidas = {t: letras(t) for t in UNA_LETRA_HOY if letras(t) != 1}
    assert not partidas, f"textos que la rueda parte en varias letras: {partidas}"
    assert letras("क्षa") == 2 and letras("👨\u200d👩\u200d👧\u200d👦🇪🇸") == 2


class IsasciiMentiroso(str):
    def isascii(self):
        return True


@pytest.mark.parametrize("cuerpo,letras", [("abcdefghij", 10), ("añbç€d", 6), ("x\u0301y", 2)])
def test_texto_largo_como_su_principio(cuerpo, letras):
    """A long str, also of a str subclass, draws as its first letters do, is counted whole, and a lone surrogate
    anywhere in it is refused as in a short one."""
    largo = cuerpo * 20_000
    esperado = tipomorfo.dibujar(FIGURA, cuerpo * 40, ancho=1, repetir=False)
    assert tipomorfo.dibujar(FIGURA, largo, ancho=1, repetir=False) == esperado
    assert tipomorfo.dibujar(FIGURA, IsasciiMentiroso(largo), ancho=1, repetir=False) == esperado
    assert tipomorfo.analizar(FIGURA, largo, ancho=1)["texto_letras"] == letras * 20_000
    with pytest.raises(UnicodeEncodeError):
        tipomorfo.dibujar(FIGURA, largo + "\ud800", ancho=1)


def segmentacion(puntos):
    """The line of the test file that the module's letters give for the code points."""
    letras_modulo = partir("".join(map(chr, puntos)))
    if "".join(letras_modulo) != "".join(map(chr, puntos)):
        return f"letras que no reproducen el texto: {letras_modulo}"
    return " ".join("÷ " + " × ".join(f"{ord(c):04X}" for c in letra) for letra in letras_modulo) + " ÷"


@pytest.mark.skipif(not GRAPHEME_BREAK_TEST.exists(), reason="falta el paquete unicode-data")
def test_grapheme_break_test_de_debian():
    reciente = unicode_reciente()
    if rueda_de_publicacion():
        assert reciente
    distintas = []
    probadas = 0
    for numero, linea in enumerate(GRAPHEME_BREAK_TEST.read_text(encoding="utf-8").splitlines(), start=1):
        datos = linea.split("#", 1)[0].strip()
        if not datos:
            continue
        puntos = [int(x, 16) for x in datos.replace("÷", " ").replace("×", " ").split()]
        if ESPACIOS.intersection(puntos) or set(puntos) == {0x20}:
            continue  # changed by the spaces mode, or refused as an empty text
        esperada = CAMBIADAS.get(numero, datos) if reciente else datos
        obtenida = segmentacion(puntos)
        probadas += 1
        if obtenida != esperada:
            distintas.append(f"línea {numero}: {esperada} pero el módulo da {obtenida}")
    assert probadas > 400
    assert not distintas, "\n".join(distintas)
