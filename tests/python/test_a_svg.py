"""tipomorfo.a_svg: frames to an SVG document."""

import inspect
import xml.etree.ElementTree as ET

import pytest

import tipomorfo

SVG = "{http://www.w3.org/2000/svg}"


def test_firma_y_doc():
    assert list(inspect.signature(tipomorfo.a_svg).parameters) == [
        "fotogramas", "intervalo", "colores", "fondo", "tamano", "aspecto"]
    assert tipomorfo.a_svg.__doc__ == "SVG (animado si hay varios fotogramas) listo para un README o una web."


def test_un_fotograma_exacto():
    assert tipomorfo.a_svg("ab", colores=["#ff2d55"]) == (
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 17 17" width="17" height="17" role="img" '
        'aria-label="tipomorfo"><style>text{font-family:\'DejaVu Sans Mono\',Menlo,Consolas,'
        "'Liberation Mono',monospace;font-size:14px;font-weight:bold;fill:#ff2d55}</style>"
        '<g><text y="13.3"><tspan x="0.0">ab</tspan></text></g></svg>')


def test_conversiones():
    uno = tipomorfo.a_svg("ab")
    assert uno == tipomorfo.a_svg(["ab"]) == tipomorfo.a_svg(("ab",), 0.08, ["#ff2d55", "#b44dff"], None, 14, 2)
    # Default colours: a gradient between the default pair, no animation.
    assert '<stop offset="0.000" stop-color="#ff2d55"/><stop offset="1.000" stop-color="#b44dff"/>' in uno
    assert "@keyframes" not in uno
    varios = tipomorfo.a_svg(["a", "b"], intervalo=0.5, fondo=" #FFF ", tamano=10, aspecto=1)
    assert "animation:v 1.000s step-end infinite" in varios
    assert 'rx="12" fill="#ffffff"' in varios


@pytest.mark.parametrize("kwargs, tipo, mensaje", [
    ({"fotogramas": []}, ValueError, "opción inválida: no hay fotogramas"),
    ({"colores": []}, ValueError, "opción inválida: hace falta al menos un color"),
    ({"colores": ["#fff", "rojo"], "fondo": "azul"}, ValueError,
     "opción inválida: los colores van en hexadecimal: #rgb o #rrggbb"),
    ({"fondo": "#12"}, ValueError, "opción inválida: los colores van en hexadecimal: #rgb o #rrggbb"),
    ({"intervalo": 0}, ValueError, "opción inválida: intervalo, tamaño y aspecto deben ser > 0"),
    ({"tamano": float("nan")}, ValueError, "opción inválida: intervalo, tamaño y aspecto deben ser > 0"),
    ({"colores": None}, TypeError, None),
    ({"colores": "#fff"}, TypeError, None),
    ({"fondo": 3}, TypeError, None),
    ({"fotogramas": [b"a"]}, TypeError, None),
])
def test_errores(kwargs, tipo, mensaje):
    argumentos = {"fotogramas": "a", **kwargs}
    with pytest.raises(tipo) as e:
        tipomorfo.a_svg(**argumentos)
    if mensaje is not None:
        assert str(e.value) == mensaje


def test_orden_de_conversion():
    # A bad intervalo is refused before a bad colour list is looked at.
    with pytest.raises(TypeError):
        tipomorfo.a_svg("a", intervalo="x", colores=[1])
    # Conversion failures come before the colours are read.
    with pytest.raises(TypeError):
        tipomorfo.a_svg("a", colores=["rojo"], tamano="x")


@pytest.mark.parametrize("fotogramas", [
    "a\x01b\x00c\x1bd\x7f\x1b",
    "\x0b\x0c\x85\u2028x\x1f\x08",
    ["<&>\"' ]]> </svg>", "\x1b[38;2;1;2;3m<x>\x1b[0m&\ufffe\uffff"],
    ["\x1b[38;2;300;0;0mz\x1b", "\x1b["],
])
def test_documento_bien_formado(fotogramas):
    raiz = ET.fromstring(tipomorfo.a_svg(fotogramas))
    assert raiz.tag == SVG + "svg"
    for g in raiz.iter(SVG + "g"):
        for tspan in g.iter(SVG + "tspan"):
            assert not any(c in tspan.text for c in "\x00\x01\x1b\ufffe\uffff")


def test_escape_y_columnas():
    raiz = ET.fromstring(tipomorfo.a_svg("a\x01b <&>", colores=["#000"]))
    tramos = [(t.get("x"), t.text) for t in raiz.iter(SVG + "tspan")]
    # The control character is replaced in place: the next run keeps column 4.
    assert tramos == [("0.0", "a\ufffdb"), ("33.6", "<&>")]
