# Types of the extension module tipomorfo (a PEP 561 stub-only package,
# installed beside the module). Every signature is the module's own:
# all parameters positional-or-keyword, defaults as the functions state them
# ("..." where the default is not a plain literal: 60 for `ancho`, the two
# default colours for `colores`).
import os
from collections.abc import Sequence
from typing import Literal, SupportsFloat, SupportsIndex, TypedDict, type_check_only

from typing_extensions import TypeAlias

__version__: str

# A path, or the bytes of an encoded picture (a sequence of ints 0-255 too).
_Imagen: TypeAlias = str | os.PathLike[str] | bytes | bytearray | Sequence[int]
# A column count, or a text read as one ("60", "auto", "AUTO").
_Ancho: TypeAlias = int | str
_Espacios: TypeAlias = Literal["normal", "sin", "todos"]
# What Python's float() takes.
_Real: TypeAlias = SupportsFloat | SupportsIndex
# A list of texts: the module takes a list or a tuple, never a lone str
# (which `Sequence[str]` would let through).
_Textos: TypeAlias = list[str] | tuple[str, ...]
# One frame, or a list of them.
_Fotogramas: TypeAlias = str | _Textos

@type_check_only
class _AnalisisSilueta(TypedDict):
    ancho: int
    filas: int
    letras: int
    palabras_aprox: int
    letras_por_fila: list[int]
    tramos: int
    tramo_min: int
    tramo_max: int
    plantilla: str
    letras_por_ancho: dict[int, int]

@type_check_only
class Analisis(_AnalisisSilueta, total=False):
    """What `analizar` returns; the last three keys only when a text was given."""

    texto_letras: int
    ancho_recomendado: int | None
    sobran: int

class FalloInterno(BaseException):
    """Un invariante interno roto (un fallo del programa, no de los datos)."""

def dibujar(
    imagen: _Imagen,
    texto: str,
    ancho: _Ancho = ...,
    aspecto: _Real = 2.0,
    repetir: bool = True,
    espacios: _Espacios = "normal",
    umbral: SupportsIndex | None = None,
    invertir: bool = False,
    huecos: bool = False,
    suavizar: SupportsIndex = 0,
    desfase: SupportsIndex = 0,
    color: bool = False,
) -> str: ...
def analizar(
    imagen: _Imagen,
    texto: str | None = None,
    ancho: _Ancho = ...,
    aspecto: _Real = 2.0,
    espacios: _Espacios = "normal",
    umbral: SupportsIndex | None = None,
    invertir: bool = False,
    huecos: bool = False,
    suavizar: SupportsIndex = 0,
) -> Analisis: ...
def animar(
    imagen: _Imagen,
    texto: str,
    fotogramas: SupportsIndex | None = None,
    paso: SupportsIndex = 1,
    latido: _Real = 0.0,
    ancho: _Ancho = ...,
    aspecto: _Real = 2.0,
    repetir: bool = True,
    espacios: _Espacios = "normal",
    umbral: SupportsIndex | None = None,
    invertir: bool = False,
    huecos: bool = False,
    suavizar: SupportsIndex = 0,
    desfase: SupportsIndex = 0,
    color: bool = False,
) -> list[str]: ...
def a_svg(
    fotogramas: _Fotogramas,
    intervalo: _Real = 0.08,
    colores: _Textos = ...,
    fondo: str | None = None,
    tamano: _Real = 14.0,
    aspecto: _Real = 2.0,
) -> str: ...
def reproducir(
    fotogramas: _Fotogramas,
    intervalo: _Real = 0.08,
    veces: SupportsIndex | None = None,
    colores: _Textos | None = None,
) -> None: ...
def cli() -> int: ...
