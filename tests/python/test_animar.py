"""tipomorfo.animar: frames as a list of str."""

import inspect

import pytest

import tipomorfo
from figuras import corazon, png

TEXTO = "abcdefghij"  # 10 letters: 11 entries with the separator


@pytest.fixture(scope="module")
def imagen():
    return png(corazon(48))


def test_firma_y_documentacion():
    assert list(inspect.signature(tipomorfo.animar).parameters) == [
        "imagen", "texto", "fotogramas", "paso", "latido", "ancho", "aspecto", "repetir",
        "espacios", "umbral", "invertir", "huecos", "suavizar", "desfase", "color",
    ]
    assert tipomorfo.animar.__doc__ == (
        "Fotogramas de un tipomorfo animado: el texto avanza `paso` letras por\n"
        "fotograma y, con `latido` > 0, la figura late una vez por vuelta. Con\n"
        "`fotogramas=None` se calculan los justos para un bucle sin costura."
    )


def test_lista_de_fotogramas_de_un_bucle_sin_costura(imagen):
    fotogramas = tipomorfo.animar(imagen, TEXTO, ancho=24, latido=0.3)
    assert type(fotogramas) is list
    assert len(fotogramas) == 11
    assert all(type(f) is str for f in fotogramas)
    assert len({f.count("\n") for f in fotogramas}) == 1
    assert "\x1b" not in "".join(fotogramas)


def test_quieto_es_el_dibujo(imagen):
    # Positional arguments in signature order, as dibujar takes its own.
    animado = tipomorfo.animar(imagen, TEXTO, None, 0, 0.0, 24, 2.0, True, "normal",
                               None, False, False, 0, 3, True)
    assert animado == [tipomorfo.dibujar(imagen, TEXTO, ancho=24, desfase=3, color=True)]


def test_fotogramas_fijos_y_paso(imagen):
    fotogramas = tipomorfo.animar(imagen, TEXTO, fotogramas=3, paso=2, ancho="AUTO")
    assert len(fotogramas) == 3
    assert fotogramas[1] == tipomorfo.animar(imagen, TEXTO, fotogramas=1, desfase=2,
                                             ancho="auto")[0]


@pytest.mark.parametrize(
    "argumentos, mensaje",
    [
        ({"fotogramas": 0}, "opción inválida: fotogramas debe ser > 0"),
        ({"latido": 1.0}, "opción inválida: latido debe estar entre 0 y 1"),
        # Rounds to 1.0 in single precision.
        ({"latido": 0.99999999}, "opción inválida: latido debe estar entre 0 y 1"),
        ({"latido": float("nan")}, "opción inválida: latido debe estar entre 0 y 1"),
        ({"fotogramas": 10**12, "latido": 0.2},
         "opción inválida: demasiados fotogramas: la animación pasaría de 67108864 celdas"),
        ({"espacios": "casi"}, 'opción inválida: espacios debe ser "normal", "sin" o "todos"'),
    ],
)
def test_errores_del_nucleo(imagen, argumentos, mensaje):
    with pytest.raises(ValueError) as e:
        tipomorfo.animar(imagen, TEXTO, **argumentos)
    assert str(e.value) == mensaje


@pytest.mark.parametrize(
    "argumentos, excepcion",
    [
        ({"fotogramas": -1}, OverflowError),
        ({"fotogramas": 2**64}, OverflowError),
        ({"paso": -1}, OverflowError),
        ({"fotogramas": 2.0}, TypeError),
        ({"paso": "1"}, TypeError),
        ({"latido": "0.2"}, TypeError),
        ({"color": 1}, TypeError),
        ({"ancho": -1}, TypeError),
        ({"texto": None}, TypeError),
    ],
)
def test_conversiones(imagen, argumentos, excepcion):
    llamada = {"texto": TEXTO, **argumentos}
    with pytest.raises(excepcion):
        tipomorfo.animar(imagen, **llamada)


def test_orden_de_las_comprobaciones(tmp_path):
    falta = str(tmp_path / "no_existe.png")
    # Option words before the picture, the picture before the core's checks.
    with pytest.raises(ValueError, match="espacios"):
        tipomorfo.animar(falta, TEXTO, fotogramas=0, espacios="x")
    with pytest.raises(OSError):
        tipomorfo.animar(falta, TEXTO, fotogramas=0, latido=2.0)
    # The first conversion that fails wins: fotogramas comes before latido.
    with pytest.raises(OverflowError):
        tipomorfo.animar(falta, TEXTO, fotogramas=-1, latido="x")


def test_bool_cuenta_como_entero(imagen):
    assert len(tipomorfo.animar(imagen, TEXTO, fotogramas=True, paso=False)) == 1
