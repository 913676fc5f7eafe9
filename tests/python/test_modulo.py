"""The module itself: attributes, registration, signatures and the binding
layer's argument rules as seen through dibujar."""

import inspect
import os
import re
import types

import pytest

import tipomorfo

PARAMETROS_DIBUJAR = ["imagen", "texto", "ancho", "aspecto", "repetir", "espacios",
                      "umbral", "invertir", "huecos", "suavizar", "desfase", "color"]


def version_del_paquete():
    """The version as pyproject.toml, its only home, writes it."""
    raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(raiz, "pyproject.toml"), encoding="utf-8") as f:
        return re.search(r'^version = "([^"]+)"$', f.read(), re.MULTILINE).group(1)


def test_atributos():
    assert tipomorfo.__version__ == version_del_paquete()
    assert type(tipomorfo.__version__) is str
    assert tipomorfo.__doc__ == ""
    assert tipomorfo.dibujar.__module__ == "tipomorfo"
    funciones = [n for n in vars(tipomorfo) if isinstance(getattr(tipomorfo, n), types.BuiltinFunctionType)]
    orden = ["dibujar", "analizar", "animar", "a_svg", "reproducir", "cli"]
    # Created in this order (vars() keeps it); every function is one of these.
    assert "dibujar" in funciones
    assert funciones == [n for n in orden if n in funciones]
    # The one class: a broken invariant, outside Exception.
    assert [n for n in vars(tipomorfo) if isinstance(getattr(tipomorfo, n), type)] == ["FalloInterno"]
    assert tipomorfo.FalloInterno.__bases__ == (BaseException,)


def test_firma_de_dibujar():
    firma = inspect.signature(tipomorfo.dibujar)
    assert list(firma.parameters) == PARAMETROS_DIBUJAR
    assert all(p.kind is p.POSITIONAL_OR_KEYWORD for p in firma.parameters.values())
    defectos = {n: p.default for n, p in firma.parameters.items()}
    assert defectos["imagen"] is inspect.Parameter.empty
    assert defectos["texto"] is inspect.Parameter.empty
    assert defectos["ancho"] is Ellipsis
    assert [defectos[n] for n in PARAMETROS_DIBUJAR[3:]] == [2.0, True, "normal", None, False, False, 0, 0, False]


def test_doc_de_dibujar():
    assert tipomorfo.dibujar.__doc__ == (
        "Escribe `texto` dentro de la silueta de `imagen` (ruta o bytes) y devuelve\n"
        "el resultado como texto multilínea. `ancho=\"auto\"` elige el menor ancho en\n"
        "el que cabe todo el texto. `color=True` pinta cada letra (ANSI truecolor)\n"
        "con el color de la imagen en su posición.")
    assert tipomorfo.dibujar.__text_signature__.startswith("(imagen, texto, ancho=..., aspecto=2.0,")


@pytest.mark.parametrize("args, kwargs, mensaje", [
    ((), {}, "dibujar() missing 2 required positional arguments: 'imagen' and 'texto'"),
    ((b"",), {}, "dibujar() missing 1 required positional argument: 'texto'"),
    ((), {"texto": "a"}, "dibujar() missing 1 required positional argument: 'imagen'"),
    (tuple(range(13)), {}, "dibujar() takes from 2 to 12 positional arguments but 13 were given"),
    ((b"", "a"), {"x": 1}, "dibujar() got an unexpected keyword argument 'x'"),
    ((b"", "a"), {"texto": "b"}, "dibujar() got multiple values for argument 'texto'"),
    # Keyword problems are found before a missing argument, as in Python.
    ((), {"x": 1}, "dibujar() got an unexpected keyword argument 'x'"),
])
def test_errores_de_enlace(args, kwargs, mensaje):
    with pytest.raises(TypeError) as e:
        tipomorfo.dibujar(*args, **kwargs)
    assert str(e.value) == mensaje


def test_enlace_igual_que_python():
    """The same mistakes give the same words as a Python function of the
    same signature would."""
    def dibujar(imagen, texto, ancho=..., aspecto=2.0, repetir=True, espacios="normal",
                umbral=None, invertir=False, huecos=False, suavizar=0, desfase=0, color=False):
        pass

    # Unknown keywords near a name or not (Python 3.13+ suggests the closest
    # one): a typo, a case change, an extra letter, a swap, far names, and a
    # name no parameter resembles.
    palabras = ["colour", "Color", "ANCHO", "anchoo", "aspetco", "imgaen", "umbrales",
                "suavisar", "inverti", "espacio", "x", "texto_", "desfaces", "ñancho",
                "a" * 50, "repetir" * 6]
    for args, kwargs in [((), {}), ((1,), {}), ((1, 2, 3), {"imagen": 1}),
                         (tuple(range(14)), {}), ((), {"texto": 1})] + \
                        [((1, 2), {p: 1}) for p in palabras]:
        with pytest.raises(TypeError) as esperado:
            dibujar(*args, **kwargs)
        with pytest.raises(TypeError) as obtenido:
            tipomorfo.dibujar(*args, **kwargs)
        assert str(obtenido.value) == str(esperado.value).replace(dibujar.__qualname__, "dibujar")


class LargoMentiroso:
    """A sequence that claims 2**40 items and holds only the first few."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        return 2**40

    def __getitem__(self, i):
        return self.items[i]  # IndexError past the real items


@pytest.mark.parametrize("llamada, rechazo", [
    # The length is never trusted for memory: the first bad item decides.
    (lambda: tipomorfo.dibujar(range(2**40), "x"), "Bytes: ValueError: los bytes deben estar entre 0 y 255"),
    (lambda: tipomorfo.dibujar(LargoMentiroso([137, 80]), "x"), "Bytes: IndexError"),
    (lambda: tipomorfo.a_svg(range(2**40)), "Varios: TypeError: el elemento 0 no es un str sino int"),
    (lambda: tipomorfo.a_svg(LargoMentiroso(["a", "b"])), "Varios: IndexError"),
    (lambda: tipomorfo.a_svg(["a"], colores=range(2**40)), "el elemento 0 no es un str sino int"),
    (lambda: tipomorfo.reproducir(["a"], colores=LargoMentiroso(["#fff"]), veces=0), "list index out of range"),
])
def test_longitud_enorme_o_falsa(llamada, rechazo):
    with pytest.raises((TypeError, IndexError)) as e:
        llamada()
    assert rechazo in str(e.value)
