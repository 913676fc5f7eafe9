"""a_svg against a small, straightforward model of the document, on random
frames and sizes: number formats (shortest and fixed, in single precision),
runs, colours taken from sequences, escaping, groups and keyframes."""

import random
from decimal import ROUND_HALF_EVEN, Decimal

import numpy as np

import tipomorfo

f32 = np.float32


def plano(v):
    return np.format_float_positional(f32(v), unique=True, trim="-")


def fijo(v, k):
    return format(Decimal(float(f32(v))).quantize(Decimal(1).scaleb(-k), rounding=ROUND_HALF_EVEN), "f")


def hexa(c):
    return "#%02x%02x%02x" % c


def canal(campo):
    campo = campo[1:] if campo.startswith("+") else campo
    return int(campo) if campo.isascii() and campo.isdigit() and int(campo) <= 255 else None


def letras(linea):
    """Coloured letters; every character of these frames is one letter."""
    salida, actual, i = [], None, 0
    while i < len(linea):
        if linea.startswith("\x1b[", i):
            j = i + 2
            while j < len(linea) and not (linea[j].isascii() and linea[j].isalpha()):
                j += 1
            campos = linea[i + 2:j].split(";")
            i = j + 1
            if len(campos) == 5 and campos[:2] == ["38", "2"]:
                canales = [canal(c) for c in campos[2:]]
                actual = None if None in canales else tuple(canales)
            elif len(campos) == 1 and campos[0] in ("", "0"):
                actual = None
            continue
        salida.append((linea[i], actual))
        i += 1
    return salida


def modelo(fotogramas, intervalo, colores, fondo, tamano, aspecto):
    intervalo, tamano, aspecto = f32(intervalo), f32(tamano), f32(aspecto)
    a = tamano * f32(0.6)
    l = aspecto * a
    m = f32(1.5) * tamano if fondo else f32(0)
    c = max(len(letras(x)) for f in fotogramas for x in f.split("\n"))
    r = max(f.count("\n") + 1 for f in fotogramas)
    w, h = plano(np.ceil(f32(c) * a + m + m)), plano(np.ceil(f32(r) * l + m + m))
    n = len(fotogramas)
    s = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" height="{h}" '
         'role="img" aria-label="tipomorfo">')
    relleno = hexa(colores[0])
    if len(colores) > 1:
        s += '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0">'
        for i, k in enumerate(colores):
            s += f'<stop offset="{fijo(f32(i) / f32(len(colores) - 1), 3)}" stop-color="{hexa(k)}"/>'
        s += "</linearGradient></defs>"
        relleno = "url(#g)"
    s += ("<style>text{font-family:'DejaVu Sans Mono',Menlo,Consolas,'Liberation Mono',monospace;"
          f"font-size:{plano(tamano)}px;font-weight:bold;fill:{relleno}}}")
    if n > 1:
        s += (f".f{{opacity:0;animation:v {fijo(intervalo * f32(n), 3)}s step-end infinite}}"
              f"@keyframes v{{0%{{opacity:1}}{fijo(f32(100) / f32(n), 4)}%{{opacity:0}}100%{{opacity:0}}}}")
    s += "</style>"
    if fondo:
        s += f'<rect width="100%" height="100%" rx="12" fill="{hexa(fondo)}"/>'
    for k, fotograma in enumerate(fotogramas):
        s += "<g>" if n == 1 else (f'<g class="f" style="animation-delay:{fijo(f32(k) * intervalo, 3)}s"'
                                   + (' opacity="0"' if k else "") + ">")
        for fila, linea in enumerate(fotograma.split("\n")):
            ls, tramos, i = letras(linea), "", 0
            while i < len(ls):
                if ls[i][0].isspace():
                    i += 1
                    continue
                fin = i + 1
                while fin < len(ls) and ls[fin][1] == ls[i][1] and not ls[fin][0].isspace():
                    fin += 1
                texto = "".join(x for x, _ in ls[i:fin])
                texto = texto.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                color = f' fill="{hexa(ls[i][1])}"' if ls[i][1] else ""
                tramos += f'<tspan x="{fijo(f32(i) * a + m, 1)}"{color}>{texto}</tspan>'
                i = fin
            if tramos:
                s += f'<text y="{fijo((f32(fila) + f32(0.5)) * l + m + tamano * f32(0.35), 1)}">{tramos}</text>'
        s += "</g>"
    return s + "</svg>"


def test_igual_que_el_modelo():
    azar = random.Random(2024)
    secuencias = ["\x1b[0m", "\x1b[K", "\x1b[m", "\x1b[1m", "\x1b[;m", "\x1b[38;2;300;1;1m",
                  "\x1b[38;2;+07;2;3m", "\x1b[38;2;1;2;3;4m", "\x1b[38;2;1;2m"]

    def linea():
        s = ""
        for _ in range(azar.randrange(12)):
            if azar.random() < 0.2:
                color = "\x1b[38;2;%d;%d;%dm" % tuple(azar.randrange(256) for _ in range(3))
                s += color if azar.random() < 0.5 else azar.choice(secuencias)
            else:
                s += azar.choice("ab  <>&\"#\tñ字\u00a0\u3000")
        return s

    for _ in range(400):
        fotogramas = ["\n".join(linea() for _ in range(azar.randrange(1, 5)))
                      for _ in range(azar.choice([1, 1, 2, 3, 7]))]
        colores = [tuple(azar.randrange(256) for _ in range(3)) for _ in range(azar.choice([1, 2, 3, 5]))]
        fondo = tuple(azar.randrange(256) for _ in range(3)) if azar.random() < 0.5 else None
        medidas = [azar.choice([0.08, 14.0, 2.0, 0.0625, 1e-7, 1e8, azar.uniform(1e-3, 50),
                                2.0 ** azar.randrange(-20, 30)]) for _ in range(3)]
        esperado = modelo(fotogramas, medidas[0], colores, fondo, medidas[1], medidas[2])
        obtenido = tipomorfo.a_svg(fotogramas, medidas[0], [hexa(c) for c in colores],
                                   hexa(fondo) if fondo else None, medidas[1], medidas[2])
        assert obtenido == esperado, (fotogramas, medidas, colores, fondo)
