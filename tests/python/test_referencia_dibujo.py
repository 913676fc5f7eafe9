"""The whole drawing against a plain, slow restatement of every stage
(mask, closing, hole fill, grid, colours, letters, filling, automatic
width), on many small random pictures and option sets. Single-precision
steps are done with numpy float32 and the C library's powf, so results must
agree to the byte."""

import ctypes
import io
import math
import random

import numpy as np
import pytest
from PIL import Image

import tipomorfo

_libm = ctypes.CDLL("libm.so.6")
_libm.powf.restype = ctypes.c_float
_libm.powf.argtypes = [ctypes.c_float, ctypes.c_float]
f32 = np.float32

WS = set([0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680] + list(range(0x2000, 0x200B))
         + [0x2028, 0x2029, 0x202F, 0x205F, 0x3000])


def es_ws(ch):
    return ord(ch) in WS


def powf(a, b):
    return f32(_libm.powf(float(a), float(b)))


def redondear(x):
    """Nearest integer, halves away from zero (x a float32 value)."""
    v = float(x)
    if math.isnan(v) or math.isinf(v):
        return v
    return math.copysign(math.floor(abs(v) + 0.5), v)


def trunc(x):
    v = float(x)
    if not (v > 0):
        return 0
    if v >= 2.0 ** 64:
        return 2 ** 64 - 1
    return int(v)


class ErrorRef(Exception):
    pass


# ---------------------------------------------------------------- mask

def a_rgba(arr, modo):
    """arr: numpy array as Pillow gives it; returns H×W×4 uint8."""
    if modo == "L":
        return np.stack([arr, arr, arr, np.full_like(arr, 255)], -1).astype(np.uint8)
    if modo == "LA":
        g, a = arr[..., 0], arr[..., 1]
        return np.stack([g, g, g, a], -1).astype(np.uint8)
    if modo == "RGB":
        return np.concatenate([arr, np.full(arr.shape[:2] + (1,), 255, np.uint8)], -1)
    if modo == "RGBA":
        return arr.astype(np.uint8)
    if modo == "I;16":
        g = np.array([[int(math.floor(int(v) * 255 / 65535 + 0.5)) for v in fila] for fila in arr],
                     np.uint8)
        return np.stack([g, g, g, np.full_like(g, 255)], -1)
    raise ValueError(modo)


def borde(W, H):
    idx = []
    for x in range(W):
        idx.append((x, 0))
        idx.append((x, H - 1))
    for y in range(H):
        idx.append((0, y))
        idx.append((W - 1, y))
    return idx


def otsu(hist, N):
    total = 0.0
    for m in range(256):
        total += float(m) * float(hist[m])
    wB = 0.0
    sumB = 0.0
    mejor = -1.0
    res = 0
    for m in range(256):
        wB += float(hist[m])
        if wB == 0:
            continue
        wF = float(N) - wB
        if wF == 0:
            break
        sumB += float(m) * float(hist[m])
        mB = sumB / wB
        mF = (total - sumB) / wF
        s = (mB - mF) ** 2 * (wF * wB)
        if s > mejor:
            mejor = s
            res = m
    return res


def caja_np(m, r, dil, eje):
    """Box pass along rows (eje=1) or columns (eje=0), windows cut at the ends."""
    a = m if eje == 1 else m.T
    L, n = a.shape
    r = min(r, n + 1)
    P = np.zeros((L, n + 1), np.int64)
    P[:, 1:] = a.astype(np.int64).cumsum(1)
    k = np.arange(n)
    lo = k - np.minimum(r, k)
    hi = np.minimum(n, k + np.minimum(r, n) + 1)
    S = P[:, hi] - P[:, lo]
    out = (S > 0) if dil else (S == (hi - lo)[None, :])
    out = out.astype(np.uint8)
    return out if eje == 1 else out.T.copy()


def extraer(rgba, op):
    H, W = rgba.shape[:2]
    if op["ancho"] == 0:
        raise ErrorRef("opción inválida: ancho debe ser > 0")
    asp = f32(op["aspecto"])
    if not (asp > 0 and math.isfinite(float(asp))):
        raise ErrorRef("opción inválida: aspecto debe ser > 0")
    m = np.zeros((H, W), np.uint8)
    if (rgba[..., 3] < 250).any():
        m = (rgba[..., 3] >= 128).astype(np.uint8)
    else:
        bs = borde(W, H)
        fondo = []
        for c in range(3):
            vals = sorted(int(rgba[y, x, c]) for (x, y) in bs)
            fondo.append(vals[len(vals) // 2])
        dd = np.zeros((H, W), np.float32)
        for c in range(3):
            dc = rgba[..., c].astype(np.float32) - np.float32(fondo[c])
            dd = (dd + (dc * dc).astype(np.float32)).astype(np.float32)
        v = (np.sqrt(dd).astype(np.float32) * np.float32(255.0)).astype(np.float32)
        v = (v / np.float32(441.7)).astype(np.float32)
        dist = np.floor(v.astype(np.float64) + 0.5).clip(0, 255).astype(np.int64)
        if op["umbral"] is not None:
            t = op["umbral"]
        else:
            bd = sorted(int(dist[y, x]) for (x, y) in bs)
            p = bd[len(bd) * 99 // 100]
            p2 = min(255, p + 10)
            hist = [0] * 256
            for v in dist.ravel():
                hist[v] += 1
            t = min(p2, otsu(hist, W * H))
        m = (dist > t).astype(np.uint8)
    r = op["suavizar"]
    if r > 0:
        for dil in (True, False):
            m = caja_np(m, r, dil, 1)
            m = caja_np(m, r, dil, 0)
    if not op["huecos"]:
        flat = list(m.ravel())
        vis = [0] * (W * H)
        pila = []
        for x in range(W):
            pila.append(x)
            pila.append(x + (H - 1) * W)
        for y in range(H):
            pila.append(y * W)
            pila.append(y * W + W - 1)
        while pila:
            i = pila.pop()
            if flat[i] == 1 or vis[i]:
                continue
            vis[i] = 1
            x, y = i % W, i // W
            if x > 0:
                pila.append(i - 1)
            if x + 1 < W:
                pila.append(i + 1)
            if y > 0:
                pila.append(i - W)
            if y + 1 < H:
                pila.append(i + W)
        m = np.array([1 - v for v in vis], np.uint8).reshape(H, W)
    if op["invertir"]:
        m = 1 - m
    return m, rgba[..., :3].copy(), asp


# ---------------------------------------------------------------- grid

def geometria(W, H, asp, c):
    ac = f32(f32(W) / f32(c))
    al = f32(asp * ac)
    filas = trunc(redondear(f32(f32(H) / al)))
    if filas == 0:
        filas = 1
    bloques_y = []
    for r in range(filas):
        y0 = min(H - 1, trunc(f32(f32(r) * al)))
        y1 = trunc(f32(f32(r + 1) * al))
        y1 = max(y1, y0 + 1)
        y1 = min(y1, H)
        bloques_y.append((y0, y1))
    bloques_x = []
    for i in range(c):
        x0 = min(W - 1, trunc(f32(f32(i) * ac)))
        x1 = trunc(f32(f32(i + 1) * ac))
        x1 = max(x1, x0 + 1)
        x1 = min(x1, W)
        bloques_x.append((x0, x1))
    return bloques_y, bloques_x


def rejilla(m, asp, c):
    H, W = m.shape
    by, bx = geometria(W, H, asp, c)
    S = np.zeros((H + 1, W + 1), np.int64)
    S[1:, 1:] = m.astype(np.int64).cumsum(0).cumsum(1)
    y0 = np.array([b[0] for b in by]); y1 = np.array([b[1] for b in by])
    x0 = np.array([b[0] for b in bx]); x1 = np.array([b[1] for b in bx])
    s = S[y1][:, x1] - S[y0][:, x1] - S[y1][:, x0] + S[y0][:, x0]
    k = (y1 - y0)[:, None] * (x1 - x0)[None, :]
    return (2 * s >= k).astype(np.uint8)


def capacidad(m, asp, c):
    return int(rejilla(m, asp, c).sum())


LIN = [powf(f32(f32(v) / f32(255.0)), f32(2.2)) for v in range(256)]


def colores(m, rgb, asp, c):
    H, W = m.shape
    by, bx = geometria(W, H, asp, c)
    g = []
    for (y0, y1) in by:
        fila = []
        for (x0, x1) in bx:
            s = [f32(0)] * 3
            n = 0
            for y in range(y0, y1):
                for x in range(x0, x1):
                    if m[y, x] != 1:
                        continue
                    for ch in range(3):
                        s[ch] = f32(s[ch] + LIN[int(rgb[y, x, ch])])
                    n += 1
            div = f32(n if n else 1)
            col = []
            for ch in range(3):
                v = f32(powf(f32(s[ch] / div), f32(0.45454544)) * f32(255.0))
                col.append(int(min(255, max(0, redondear(v)))))
            fila.append(tuple(col))
        g.append(fila)
    return g


# ---------------------------------------------------------------- letters

def normalizar(t, modo):
    if modo == "normal":
        palabras = []
        cur = ""
        for ch in t:
            if es_ws(ch):
                if cur:
                    palabras.append(cur)
                cur = ""
            else:
                cur += ch
        if cur:
            palabras.append(cur)
        return " ".join(palabras)
    if modo == "sin":
        return "".join(ch for ch in t if not es_ws(ch))
    t = t.replace("\r\n", "\n")
    while t.endswith("\n"):
        t = t[:-1]
    return "".join(" " if es_ws(ch) else ch for ch in t)


def letras(t, modo, repetir):
    if all(es_ws(ch) for ch in t):
        raise ErrorRef("el texto está vacío")
    lista = list(normalizar(t, modo))  # one code point per cluster in our alphabet
    propias = len(lista)
    if repetir and modo == "normal":
        lista.append(" ")
    return lista, propias


# ---------------------------------------------------------------- filling

def blanco(s):
    return all(es_ws(ch) for ch in s)


def rellenar(g, cg, lista, repetir, desfase):
    filas_fig = [r for r, f in enumerate(g) if any(f)]
    if not filas_fig:
        raise ErrorRef("no se encontró ninguna silueta en la imagen")
    top, bot = min(filas_fig), max(filas_fig)
    left = min(f.index(1) for f in g if any(f))
    n = len(lista)
    cont = desfase
    lineas = []
    for r in range(top, bot + 1):
        celdas = []
        for c in range(left, len(g[r])):
            if not g[r][c]:
                celdas.append((" ", None))
                continue
            i = cont
            cont += 1
            if repetir:
                txt = lista[i % n]
            else:
                txt = lista[i] if i < n else " "
            celdas.append((txt, cg[r][c] if cg is not None else None))
        while celdas and blanco(celdas[-1][0]):
            celdas.pop()
        out = ""
        activo = None
        for txt, col in celdas:
            if col is not None and not blanco(txt):
                if activo != col:
                    out += "\x1b[38;2;%d;%d;%dm" % col
                    activo = col
            out += txt
        if activo is not None:
            out += "\x1b[0m"
        lineas.append(out)
    return "\n".join(lineas)


def filas_de(W, H, asp, c):
    ac = f32(f32(W) / f32(c))
    al = f32(asp * ac)
    filas = trunc(redondear(f32(f32(H) / al)))
    return max(filas, 1)


GUARDA = "opción inválida: ancho demasiado grande para la imagen: la rejilla pasaría de 67108864 celdas"


def guarda(m, asp, c):
    H, W = m.shape
    if c > 2 ** 26 or filas_de(W, H, asp, c) > 2 ** 26 // c:
        raise ErrorRef(GUARDA)


def ancho_auto(m, asp, n):
    if n == 0:
        raise ErrorRef("el texto está vacío")
    guarda(m, asp, 1000)
    c = capacidad(m, asp, 1000)
    if c == 0:
        raise ErrorRef("no se encontró ninguna silueta en la imagen")
    if c < n:
        raise ErrorRef("el texto tiene %d letras y la silueta admite como mucho %d (con 1000 columnas)"
                       % (n, c))
    lo, hi = 1, 1000
    while lo < hi:
        mid = (lo + hi) // 2
        if capacidad(m, asp, mid) >= n:
            hi = mid
        else:
            lo = mid + 1
    return lo


def dibujar(rgba, texto, op):
    m, rgb, asp = extraer(rgba, op)
    lista, propias = letras(texto, op["espacios"], op["repetir"])
    c = ancho_auto(m, asp, propias) if op["ancho"] == "auto" else op["ancho"]
    guarda(m, asp, c)
    cg = colores(m, rgb, asp, c) if op["color"] else None
    g = rejilla(m, asp, c).tolist()
    return rellenar(g, cg, lista, op["repetir"], op["desfase"])


# ---------------------------------------------------------------- random cases

ALFABETO = list("abcdefgh") + ["é", "ñ", "中", "\u200b"]
BLANCOS = [" ", " ", "\t", "\n", "\r\n", "\r", "\u00a0", "\u3000", "\u2028", "\x0b", "\x85"]


def texto_al_azar(rnd):
    partes = []
    for _ in range(rnd.randint(1, 12)):
        partes.append(rnd.choice(ALFABETO) if rnd.random() < 0.65 else rnd.choice(BLANCOS))
    return "".join(partes)


def imagen_al_azar(rnd):
    W, H = rnd.randint(1, 14), rnd.randint(1, 14)
    modo = rnd.choice(["L", "LA", "RGB", "RGBA", "RGB", "RGBA", "I;16"])
    fondo = [rnd.randint(0, 255) for _ in range(3)]
    arr = np.zeros((H, W, 4), np.int64)
    arr[..., :3] = fondo
    arr[..., 3] = 255
    for _ in range(rnd.randint(0, 4)):
        x0, y0 = rnd.randint(0, W - 1), rnd.randint(0, H - 1)
        x1, y1 = rnd.randint(x0, W), rnd.randint(y0, H)
        col = [rnd.randint(0, 255) for _ in range(3)]
        arr[y0:y1 + 1, x0:x1 + 1, :3] = col
        if rnd.random() < 0.3:
            arr[y0:y1 + 1, x0:x1 + 1, 3] = rnd.choice([0, 127, 128, 249, 250, 255])
    if rnd.random() < 0.3:
        ruido = np.random.default_rng(rnd.randint(0, 10**9)).integers(-30, 31, (H, W, 3))
        arr[..., :3] = np.clip(arr[..., :3] + ruido, 0, 255)
    if rnd.random() < 0.2:
        # a ring, to exercise the hole fill
        for y in range(H):
            for x in range(W):
                if (x in (1, W - 2) and 1 <= y <= H - 2) or (y in (1, H - 2) and 1 <= x <= W - 2):
                    arr[y, x, :3] = [0, 0, 0]
                    arr[y, x, 3] = 255
    arr = arr.astype(np.uint8)
    if modo == "L":
        a = arr[..., 0]
        img = Image.fromarray(a)  # 2-D uint8: "L"
    elif modo == "LA":
        a = arr[..., [0, 3]]
        img = Image.fromarray(a)  # two channels: "LA"
    elif modo == "RGB":
        a = arr[..., :3]
        img = Image.fromarray(a)  # three channels: "RGB"
    elif modo == "RGBA":
        a = arr
        img = Image.fromarray(a)  # four channels: "RGBA"
    else:
        a = (arr[..., 0].astype(np.uint16) * 257 + np.array(
            np.random.default_rng(rnd.randint(0, 10**9)).integers(-128, 129, (H, W)))).clip(0, 65535).astype(np.uint16)
        img = Image.fromarray(a)
    buf = io.BytesIO()
    img.save(buf, format="PNG")
    # what the decoder actually sees
    back = Image.open(io.BytesIO(buf.getvalue()))
    barr = np.array(back)
    return buf.getvalue(), a_rgba(barr, modo), modo


def paleta_al_azar(rnd):
    """A random picture as a palette PNG (sometimes with a transparent
    index), a GIF or an 8-bit BMP, and the RGBA pixels its decoding gives."""
    datos, rgba, _ = imagen_al_azar(rnd)
    formato = rnd.choice(["PNG", "PNG", "GIF", "BMP"])
    img = Image.fromarray(rgba[..., :3]).quantize(rnd.choice([2, 5, 16, 256]))
    opciones = {}
    if formato == "PNG" and rnd.random() < 0.4:
        opciones["transparency"] = rnd.randint(0, len(img.getpalette()) // 3 - 1)
    buf = io.BytesIO()
    img.save(buf, format=formato, **opciones)
    back = Image.open(io.BytesIO(buf.getvalue()))
    assert back.mode == "P"
    return buf.getvalue(), np.array(back.convert("RGBA")), formato


def opciones_al_azar(rnd):
    return dict(
        ancho=rnd.choice([1, 2, 3, 4, 5, 7, 9, 13, 20, 31, "auto"]),
        # Very flat cells would make the 1000-column probes of the direct
        # version slow.
        aspecto=rnd.choice([2.0, 1.0, 0.7, 1.7, 2.9, 3.3]),
        repetir=rnd.random() < 0.7,
        espacios=rnd.choice(["normal", "sin", "todos"]),
        umbral=rnd.choice([None, None, None, 0, 10, 60, 200, 255]),
        invertir=rnd.random() < 0.25,
        huecos=rnd.random() < 0.3,
        suavizar=rnd.choice([0, 0, 0, 1, 2, 3, 20, 2 ** 64 - 1]),
        desfase=rnd.choice([0, 0, 1, 3, 17, 2 ** 64 - 1]),
        color=rnd.random() < 0.4,
    )


def comparar(datos, rgba, texto, op, caso):
    try:
        esperado = dibujar(rgba, texto, op)
    except ErrorRef as e:
        esperado = "ERROR " + str(e)
    try:
        obtenido = tipomorfo.dibujar(datos, texto, **op)
    except ValueError as e:
        obtenido = "ERROR " + str(e)
    assert obtenido == esperado, (caso, rgba.shape, texto, op)


@pytest.mark.parametrize("semilla", range(4))
def test_igual_que_la_version_directa(semilla):
    rnd = random.Random(semilla)
    for caso in range(100):
        datos, rgba, modo = imagen_al_azar(rnd)
        comparar(datos, rgba, texto_al_azar(rnd), opciones_al_azar(rnd), (caso, modo))


@pytest.mark.parametrize("semilla", range(2))
def test_paleta_igual_que_la_version_directa(semilla):
    # Palette pictures are read as indices and a palette, and averaged in
    # colour straight from them.
    rnd = random.Random(1000 + semilla)
    for caso in range(100):
        datos, rgba, formato = paleta_al_azar(rnd)
        texto = texto_al_azar(rnd)
        op = opciones_al_azar(rnd)
        op["color"] = rnd.random() < 0.7
        comparar(datos, rgba, texto, op, (caso, formato))
