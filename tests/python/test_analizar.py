"""tipomorfo.analizar: the analysis as a dict."""

import inspect
import io

import pytest
from PIL import Image

import tipomorfo

CLAVES = [
    "ancho",
    "filas",
    "letras",
    "palabras_aprox",
    "letras_por_fila",
    "tramos",
    "tramo_min",
    "tramo_max",
    "plantilla",
    "letras_por_ancho",
]
CLAVES_TEXTO = CLAVES + ["texto_letras", "ancho_recomendado", "sobran"]


@pytest.fixture(scope="module")
def cuadrado():
    """PNG bytes: 40 x 40 transparent, an opaque 20 x 20 square in the middle."""
    im = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    im.paste((0, 0, 0, 255), (10, 10, 30, 30))
    b = io.BytesIO()
    im.save(b, format="PNG")
    return b.getvalue()


def test_sin_texto_diez_claves_en_orden(cuadrado):
    r = tipomorfo.analizar(cuadrado, ancho=40)
    assert list(r) == CLAVES
    # 40 columns over 40 pixels at aspect 2: cells of 1 x 2 pixels, so the
    # square is 20 cells wide and 10 rows high.
    assert r["ancho"] == 40
    assert r["filas"] == 10
    assert r["letras"] == 200
    assert r["palabras_aprox"] == 33
    assert r["letras_por_fila"] == [20] * 10
    assert (r["tramos"], r["tramo_min"], r["tramo_max"]) == (10, 20, 20)
    assert r["plantilla"] == "\n".join(["#" * 20] * 10)
    assert list(r["letras_por_ancho"]) == [30, 40, 50, 60, 80, 100, 120]
    assert r["letras_por_ancho"][40] == 200


def test_con_texto_trece_claves_en_orden(cuadrado):
    r = tipomorfo.analizar(cuadrado, "hola mundo", ancho="AUTO")
    assert list(r) == CLAVES_TEXTO
    assert r["texto_letras"] == 10
    assert r["ancho"] == r["ancho_recomendado"]
    assert r["sobran"] == r["letras"] - 10 >= 0


def test_texto_vacio_es_un_texto(cuadrado):
    r = tipomorfo.analizar(cuadrado, "")
    assert list(r) == CLAVES_TEXTO
    assert r["texto_letras"] == 0
    assert r["ancho_recomendado"] is None
    assert r["sobran"] == r["letras"]


def test_sobran_negativo(cuadrado):
    r = tipomorfo.analizar(cuadrado, "x" * 500, ancho=20)
    assert r["letras"] < 500
    assert r["sobran"] == r["letras"] - 500 < 0
    assert isinstance(r["ancho_recomendado"], int)


def test_texto_que_no_cabe_en_ningun_ancho(cuadrado):
    r = tipomorfo.analizar(cuadrado, "x" * 10**6, ancho=60)
    assert r["ancho_recomendado"] is None
    with pytest.raises(ValueError, match="^el texto tiene 1000000 letras"):
        tipomorfo.analizar(cuadrado, "x" * 10**6, ancho="auto")


def test_auto_sin_texto(cuadrado):
    with pytest.raises(ValueError) as e:
        tipomorfo.analizar(cuadrado, ancho="auto")
    assert str(e.value) == 'opción inválida: ancho="auto" necesita un texto'
    with pytest.raises(ValueError) as e:
        tipomorfo.analizar(cuadrado, None, "auto", 0.0)
    assert str(e.value) == "opción inválida: aspecto debe ser > 0"


@pytest.mark.parametrize(
    "kwargs, error",
    [
        # Conversions run in signature order, before the words are read and
        # long before the picture is decoded.
        ({"imagen": 3.5, "texto": 5}, TypeError),
        ({"imagen": "/no/existe.png", "texto": 5}, TypeError),
        ({"imagen": "/no/existe.png", "espacios": "x", "suavizar": -1}, OverflowError),
        ({"imagen": "/no/existe.png", "espacios": "x"}, ValueError),
        ({"imagen": "/no/existe.png"}, OSError),
        ({"imagen": "/no/existe.png", "repetir": True}, TypeError),
    ],
)
def test_orden_de_los_errores(kwargs, error):
    with pytest.raises(error):
        tipomorfo.analizar(**kwargs)


def test_firma_y_documentacion():
    assert list(inspect.signature(tipomorfo.analizar).parameters) == [
        "imagen",
        "texto",
        "ancho",
        "aspecto",
        "espacios",
        "umbral",
        "invertir",
        "huecos",
        "suavizar",
    ]
    assert tipomorfo.analizar.__doc__ == (
        "Examina la silueta sin escribir nada: cuántas letras/palabras caben, cómo\n"
        "se reparten por fila y, si se pasa `texto`, en qué ancho cabe completo."
    )
