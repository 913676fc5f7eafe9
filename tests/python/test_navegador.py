"""SVG documents as a real browser shows them: headless Chromium takes
screenshots, and every letter must be painted in the cell the document puts
it in (in its own colour), every blank cell must stay background, and an
animated document paused at chosen moments must show exactly the frame of
that moment.

Positions come from the document itself (the x of each tspan, the y of each
text element), so the check is independent of how they were computed.
Chromium is a Debian package the test command installs; without it the test
is skipped on a developer machine and fails in CI.
"""

import os
import shutil
import subprocess
import xml.etree.ElementTree as ET

import pytest
from PIL import Image, ImageDraw

import tipomorfo
from figuras import guardar, lienzo

SVG_NS = "{http://www.w3.org/2000/svg}"
TAMANO = 20.0
AVANCE = TAMANO * 0.6
FONDO = (32, 32, 40)
TINTA = 90      # a channel this far from the background is ink
LIMPIO = 48     # a blank cell has no pixel farther than this from the background


def chromium():
    for nombre in ("chromium", "chromium-browser"):
        ruta = shutil.which(nombre)
        if ruta:
            return ruta
    if os.environ.get("CI") == "true":
        pytest.fail("falta chromium: el paquete de Debian 'chromium' es obligatorio en CI")
    pytest.skip("chromium no está instalado (apt-get install chromium fonts-dejavu-core)")


def captura(navegador, uri, png, ancho, alto, perfil):
    """Screenshot of a page at 1 device pixel per CSS pixel."""
    orden = [navegador, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--disable-dev-shm-usage", "--force-device-scale-factor=1", "--run-all-compositor-stages-before-draw",
             "--virtual-time-budget=2000", f"--user-data-dir={perfil}",
             f"--window-size={ancho},{alto}", f"--screenshot={png}", uri]
    # The browser is an outside program: a sanitizer runtime preloaded for our
    # module (the sanitized test run) is not meant for it and makes it hang.
    entorno = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "PYTHONMALLOC")}
    p = subprocess.run(orden, capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL, env=entorno)
    assert p.returncode == 0 and png.exists(), p.stderr[-2000:]
    return Image.open(png).convert("RGB")


def celdas(grupo, m):
    """Letter cells of one frame group: {(column, row): (letter, fill or None)}.
    Rows are told apart by the y of their text element."""
    fila_de_y = {}
    letras = {}
    for texto in grupo.iter(SVG_NS + "text"):
        y = float(texto.get("y"))
        fila = fila_de_y.setdefault(y, len(fila_de_y))
        for tramo in texto.iter(SVG_NS + "tspan"):
            columna = round((float(tramo.get("x")) - m) / AVANCE)
            for i, letra in enumerate(tramo.text):
                letras[(columna + i, y)] = (letra, tramo.get("fill"))
    return letras


def caja(columna, y, m):
    """Inner part of a cell around the lower-case body of its letter."""
    x0 = m + columna * AVANCE
    return (round(x0 + 0.2 * AVANCE), round(y - 0.5 * TAMANO), round(x0 + 0.8 * AVANCE), round(y - 0.1 * TAMANO))


def distancia(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def pixeles(imagen, rect):
    x0, y0, x1, y1 = rect
    return [imagen.getpixel((x, y)) for y in range(y0, y1) for x in range(x0, x1)]


def comprobar_cuadro(imagen, letras, filas_y, columnas, m, fondo):
    """Ink in every letter cell (near its own fill when it has one), none in
    any blank cell of the grid."""
    assert distancia(imagen.getpixel((2, round(m))), fondo) < 8, "el fondo no está donde se esperaba"
    for y in filas_y:
        for c in range(columnas):
            px = pixeles(imagen, caja(c, y, m))
            lejos = max(distancia(p, fondo) for p in px)
            if (c, y) in letras:
                letra, relleno = letras[(c, y)]
                assert lejos > TINTA, f"la letra {letra!r} de la columna {c} (y={y}) no se ve"
                if relleno:
                    rgb = tuple(int(relleno[i:i + 2], 16) for i in (1, 3, 5))
                    assert min(distancia(p, rgb) for p in px) < 40, f"{letra!r} en {c} no es de color {relleno}"
            else:
                assert lejos < LIMPIO, f"hay tinta en la celda vacía de la columna {c} (y={y})"


@pytest.fixture
def navegador():
    return chromium()


def test_dibujo_en_color_con_cada_letra_en_su_sitio(navegador, tmp_path):
    # A disk, red on the left and blue on the right, so letters carry two fills.
    foto = lienzo(120, 120)
    d = ImageDraw.Draw(foto)
    d.pieslice((4, 4, 116, 116), 90, 270, fill=(230, 30, 40))
    d.pieslice((4, 4, 116, 116), 270, 90, fill=(40, 90, 240))
    dibujo = tipomorfo.dibujar(str(guardar(foto, tmp_path / "disco.png")), "hola  mundo", ancho=22,
                               espacios="todos", color=True)
    svg = tipomorfo.a_svg(dibujo, fondo="#%02x%02x%02x" % FONDO, tamano=TAMANO)
    (tmp_path / "dibujo.svg").write_text(svg, encoding="utf-8")

    raiz = ET.fromstring(svg)
    m = 1.5 * TAMANO
    letras = celdas(raiz, m)
    assert {r for _, r in letras.values()} >= {"#e61e28", "#285af0"}  # both halves, exact picture colours
    filas_y = sorted({y for _, y in letras})
    assert len(filas_y) == len(dibujo.split("\n"))

    imagen = captura(navegador, (tmp_path / "dibujo.svg").as_uri(), tmp_path / "dibujo.png",
                     int(raiz.get("width")) + 40, int(raiz.get("height")) + 40, tmp_path / "perfil")
    comprobar_cuadro(imagen, letras, filas_y, max(c for c, _ in letras) + 2, m, FONDO)


def test_animacion_detenida_en_cada_momento_muestra_su_fotograma(navegador, tmp_path):
    ruta = os.path.join(os.path.dirname(__file__), "..", "..", "ejemplos", "corazon.png")
    fotogramas = tipomorfo.animar(ruta, "late", latido=0.3, ancho=24)
    intervalo = 0.25
    svg = tipomorfo.a_svg(fotogramas, intervalo=intervalo, colores=["#ffd000"],
                          fondo="#%02x%02x%02x" % FONDO, tamano=TAMANO)
    raiz = ET.fromstring(svg)
    m = 1.5 * TAMANO
    grupos = [celdas(g, m) for g in raiz.iter(SVG_NS + "g")]
    assert len(grupos) == len(fotogramas) > 2
    # The heartbeat changes the silhouette, so frames 0 and 1 fill different cells.
    assert set(grupos[0]) - set(grupos[1]) and set(grupos[1]) - set(grupos[0])
    filas_y = sorted({y for g in grupos for _, y in g})
    columnas = max(c for g in grupos for c, _ in g) + 2

    # The page pauses every animation at the moment named in its fragment.
    pagina = tmp_path / "animacion.html"
    pagina.write_text(
        '<!doctype html><html><body style="margin:0;background:#fff">' + svg
        + "<script>const t = parseFloat(location.hash.slice(1));"
        "for (const a of document.getAnimations()) { a.pause(); a.currentTime = t; }</script></body></html>",
        encoding="utf-8")
    ancho, alto = int(raiz.get("width")) + 40, int(raiz.get("height")) + 40
    n = len(fotogramas)

    def en(segundos, nombre):
        return captura(navegador, f"{pagina.as_uri()}#{segundos * 1000}", tmp_path / f"{nombre}.png",
                       ancho, alto, tmp_path / f"perfil-{nombre}")

    cuadro0 = en(0.5 * intervalo, "f0")
    cuadro1 = en(1.5 * intervalo, "f1")
    otra_vuelta = en((n + 0.5) * intervalo, "f0-bis")

    assert cuadro0.tobytes() != cuadro1.tobytes(), "los fotogramas 0 y 1 se ven iguales"
    comprobar_cuadro(cuadro0, grupos[0], filas_y, columnas, m, FONDO)
    comprobar_cuadro(cuadro1, grupos[1], filas_y, columnas, m, FONDO)
    assert otra_vuelta.tobytes() == cuadro0.tobytes(), "la animación no vuelve a empezar"

