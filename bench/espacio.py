"""El coste de tipomorfo sobre todo el espacio de entradas, en una ejecución.

    python bench/espacio.py [--rapido] [--sin-texto-grande] [--solo PARTE ...] [--formato F ...]

Cada cifra es una razón entre dos medidas tomadas en este mismo proceso, por
vueltas alternas (una medida de cada función por vuelta), con el tiempo de CPU
del hilo (time.thread_time: lo que otro proceso haga en la máquina no se
cuenta) y el mejor de N vueltas (N se imprime en cada tabla; menos vueltas en
los tamaños grandes). Cada línea lleva su límite "debe / desea"; una cifra por
encima del "debe" lleva "!", por encima del "desea" lleva "~".

Imágenes: las fabrica el banco a partir de paquetes de Debian: un fondo de
escritorio (desktop-base: softwaves-theme/grub/grub-16x9.png) reescalado a cada
tamaño, con un icono (adwaita-icon-theme: 256x256 user-trash.png) pegado en el
centro, guardado en cada formato y disposición. Si faltan: apt-get install
desktop-base adwaita-icon-theme. Necesita Pillow y numpy (pip).
"""

from __future__ import annotations

import argparse
import gc
import io
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

import numpy as np
import tipomorfo
from PIL import Image

FONDO = Path("/usr/share/desktop-base/softwaves-theme/grub/grub-16x9.png")
ICONO = Path("/usr/share/icons/Adwaita/256x256/status/user-trash-full.png")
TEXTO = "la tipografía también es un dibujo " * 40

TAMANOS = {"64×48": (64, 48), "256×192": (256, 192), "512 px": (512, 384), "3 MP": (2000, 1500),
           "12 MP": (4000, 3000)}
VUELTAS = {"64×48": 15, "256×192": 11, "512 px": 9, "3 MP": 5, "12 MP": 3}
FORMATOS = ["PNG RGB", "PNG RGBA", "PNG paleta", "PNG 16 bits", "JPEG", "JPEG progr.", "JPEG gris", "GIF",
            "WebP con pérdida", "WebP sin pérdida", "WebP alfa", "BMP 24", "BMP 32", "BMP 8 bits"]


# --- imágenes -----------------------------------------------------------------

def escena(ancho: int, alto: int) -> Image.Image:
    if not FONDO.exists() or not ICONO.exists():
        sys.exit(f"faltan {FONDO} o {ICONO}: apt-get install desktop-base adwaita-icon-theme")
    with Image.open(FONDO) as f:
        img = f.convert("RGB").resize((ancho, alto), Image.BILINEAR)
    with Image.open(ICONO) as i:
        lado = max(8, int(min(ancho, alto) * 0.6))
        icono = i.convert("RGBA").resize((lado, lado), Image.BILINEAR)
    img.paste(icono, ((ancho - lado) // 2, (alto - lado) // 2), icono)
    return img


def png_16_bits(img: Image.Image, ruta: Path) -> None:
    """PNG RGB de 16 bits por muestra (Pillow no lo escribe)."""
    a = np.asarray(img, dtype=np.uint16) * 257
    filas = a.astype(">u2").reshape(img.height, -1).tobytes()
    paso = img.width * 6
    crudo = b"".join(b"\0" + filas[y * paso:(y + 1) * paso] for y in range(img.height))

    def trozo(tipo: bytes, datos: bytes) -> bytes:
        return struct.pack(">I", len(datos)) + tipo + datos + struct.pack(">I", zlib.crc32(tipo + datos))

    cabecera = struct.pack(">IIBBBBB", img.width, img.height, 16, 2, 0, 0, 0)
    ruta.write_bytes(b"\x89PNG\r\n\x1a\n" + trozo(b"IHDR", cabecera) + trozo(b"IDAT", zlib.compress(crudo, 6))
                     + trozo(b"IEND", b""))


def guardar(img: Image.Image, formato: str, ruta: Path) -> None:
    paleta = img.quantize(256) if formato in ("PNG paleta", "GIF", "BMP 8 bits") else None
    if formato == "PNG RGB": img.save(ruta, "PNG", compress_level=6)
    elif formato == "PNG RGBA": img.convert("RGBA").save(ruta, "PNG", compress_level=6)
    elif formato == "PNG paleta": paleta.save(ruta, "PNG")
    elif formato == "PNG 16 bits": png_16_bits(img, ruta)
    elif formato == "JPEG": img.save(ruta, "JPEG", quality=90)
    elif formato == "JPEG progr.": img.save(ruta, "JPEG", quality=90, progressive=True)
    elif formato == "JPEG gris": img.convert("L").save(ruta, "JPEG", quality=90)
    elif formato == "GIF": paleta.save(ruta, "GIF")
    elif formato == "WebP con pérdida": img.save(ruta, "WEBP", quality=85)
    elif formato == "WebP sin pérdida": img.save(ruta, "WEBP", lossless=True, method=1)
    elif formato == "WebP alfa": img.convert("RGBA").save(ruta, "WEBP", quality=85)
    elif formato == "BMP 24": img.save(ruta, "BMP")
    elif formato == "BMP 32": img.convert("RGBA").save(ruta, "BMP")
    elif formato == "BMP 8 bits": paleta.save(ruta, "BMP")
    else: raise ValueError(formato)


def decodificar(ruta: str, formato: str) -> None:
    with Image.open(ruta) as im:
        im.load()
        if formato == "BMP 8 bits":  # la referencia de una paleta BMP: decodificar y pasar a RGB
            im.convert("RGB")


def muestras(ruta: str) -> int:
    with Image.open(ruta) as im:
        canales = {"P": 3, "L": 1, "RGB": 3, "RGBA": 4, "I;16": 2}.get(im.mode, len(im.getbands()))
        if im.mode == "P" and "transparency" in im.info: canales = 4
        return im.width * im.height * canales


def referencia() -> str:
    """La referencia de cada razón: Pillow y los decodificadores que trae (sus versiones cambian las cifras)."""
    import PIL
    from PIL import features
    partes = [f"Pillow {PIL.__version__}"]
    for nombre, clave in (("zlib", "zlib"), ("libjpeg-turbo", "libjpeg_turbo"), ("libwebp", "webp")):
        try:
            partes.append(f"{nombre} {features.version(clave)}")
        except (ValueError, KeyError):
            pass
    return "referencia: " + ", ".join(partes)


# --- medida ---------------------------------------------------------------------

def alternando(vueltas: int, funciones: dict) -> dict:
    """El menor tiempo de CPU del hilo de cada función, medidas por turnos."""
    mejores = {n: float("inf") for n in funciones}
    gc.disable()
    try:
        for _ in range(vueltas):
            for nombre, f in funciones.items():
                t0 = time.thread_time()
                f()
                mejores[nombre] = min(mejores[nombre], time.thread_time() - t0)
    finally:
        gc.enable()
    return mejores


def marca(valor: float, limite: tuple | None) -> str:
    if limite is None: return f"{valor:.2f} "
    debe, desea = limite
    return f"{valor:.2f}" + ("!" if valor > debe else "~" if valor > desea else " ")


def linea(nombre: str, celdas: list, limite: str = "") -> None:
    print(f"  {nombre:18}" + "".join(f"{c:>9}" for c in celdas) + f"   {limite}")


fuera = []  # (tabla, línea, columna, cifra) por encima del "debe"


def anotar(tabla: str, fila: str, columna: str, valor: float, limite: tuple | None) -> str:
    if limite is not None and valor > limite[0]:
        fuera.append(f"{tabla} · {fila} · {columna}: {valor:.2f} > {limite[0]}")
    return marca(valor, limite)


def limite_dibujo(llamada: str, formato: str, tamano: str) -> tuple | None:
    grande = tamano in ("512 px", "3 MP", "12 MP")
    if llamada == "ancho=80":
        return (1.5, 1.1) if tamano == "64×48" else None
    if llamada == "auto":
        if tamano == "64×48": return (3.0, 2.0)
        if tamano == "256×192": return (1.6, 1.3)
        if formato == "JPEG" and tamano == "12 MP": return (1.2, 1.05)
        return (1.25, 1.1) if grande else None
    if llamada == "auto+color":
        if not grande: return None
        if formato == "JPEG" and tamano == "12 MP": return (1.4, 1.25)
        return (1.5, 1.35) if formato == "GIF" else (1.4, 1.2)
    return None


TEXTO_LIMITES = {
    "ancho=80": "64×48 ≤ 1.5/1.1",
    "auto": "64×48 ≤ 3/2 · 256×192 ≤ 1.6/1.3 · ≥512 ≤ 1.25/1.1 · JPEG 12 MP ≤ 1.2/1.05",
    "auto+color": "≥512 ≤ 1.4/1.2 · GIF ≤ 1.5/1.35 · JPEG 12 MP ≤ 1.4/1.25",
    "analizar": "—", "analizar+texto": "—",
}


def dibujos(rutas: dict) -> None:
    llamadas = {
        "ancho=80": lambda r: tipomorfo.dibujar(r, TEXTO, ancho=80),
        "auto": lambda r: tipomorfo.dibujar(r, TEXTO, ancho="auto"),
        "auto+color": lambda r: tipomorfo.dibujar(r, TEXTO, ancho="auto", color=True),
        "analizar": lambda r: tipomorfo.analizar(r),
        "analizar+texto": lambda r: tipomorfo.analizar(r, TEXTO),
    }
    razones = {}  # (llamada, formato, tamaño) -> razón
    for tamano in TAMANOS:
        for formato in FORMATOS:
            ruta = str(rutas[formato, tamano])
            funciones = {"pillow": lambda ruta=ruta, formato=formato: decodificar(ruta, formato)}
            for nombre, f in llamadas.items():
                if nombre.startswith("analizar") and formato not in ("JPEG", "PNG RGB"): continue
                funciones[nombre] = lambda f=f, ruta=ruta: f(ruta)
            t = alternando(VUELTAS[tamano], funciones)
            for nombre in funciones:
                if nombre != "pillow": razones[nombre, formato, tamano] = t[nombre] / t["pillow"]
            razones["pillow", formato, tamano] = t["pillow"]
    vueltas = " · ".join(f"{k} {v}" for k, v in VUELTAS.items())
    print(f"\ndibujar / decodificación con Pillow del mismo archivo (mejor de: {vueltas})")
    print("  (BMP 8 bits: frente a decodificar y pasar a RGB)")
    for llamada in llamadas:
        print(f"\n {llamada}   límites debe/desea: {TEXTO_LIMITES[llamada]}")
        linea("", list(TAMANOS))
        for formato in FORMATOS:
            if (llamada, formato, "64×48") not in razones: continue
            linea(formato, [anotar(llamada, formato, t, razones[llamada, formato, t],
                                   limite_dibujo(llamada, formato, t)) for t in TAMANOS])
    print("\n (Pillow decodifica en, ms)")
    linea("", list(TAMANOS))
    for formato in FORMATOS:
        linea(formato, [f"{razones['pillow', formato, t] * 1e3:.2f}" for t in TAMANOS])


def animaciones(rutas: dict) -> None:
    print("\nanimar (10 fotogramas, ancho=80) / un dibujar con el mismo color; a_svg / un dibujar en color")
    columnas = [t for t in ("3 MP", "12 MP") if t in TAMANOS]
    linea("", columnas, "límite debe/desea")
    filas = {}
    for tamano in columnas:
        r = str(rutas["JPEG", tamano])
        fot = tipomorfo.animar(r, TEXTO, fotogramas=10, latido=0.3, ancho=80, color=True)
        t = alternando(VUELTAS[tamano], {
            "d": lambda: tipomorfo.dibujar(r, TEXTO, ancho=80),
            "dc": lambda: tipomorfo.dibujar(r, TEXTO, ancho=80, color=True),
            "plana": lambda: tipomorfo.animar(r, TEXTO, fotogramas=10, ancho=80),
            "latido": lambda: tipomorfo.animar(r, TEXTO, fotogramas=10, latido=0.3, ancho=80),
            "color": lambda: tipomorfo.animar(r, TEXTO, fotogramas=10, ancho=80, color=True),
            "ambos": lambda: tipomorfo.animar(r, TEXTO, fotogramas=10, latido=0.3, ancho=80, color=True),
            "svg": lambda: tipomorfo.a_svg(fot),
        })
        filas.setdefault("plana", []).append((t["plana"] / t["d"], (1.3, 1.1)))
        filas.setdefault("latido 0.3", []).append((t["latido"] / t["d"], (2.5, 1.5)))
        filas.setdefault("color", []).append((t["color"] / t["dc"], (1.3, 1.1)))
        filas.setdefault("latido + color", []).append((t["ambos"] / t["dc"], (2.5, 1.5)))
        filas.setdefault("a_svg", []).append((t["svg"] / t["dc"], None))
    for nombre, valores in filas.items():
        lim = valores[0][1]
        linea(nombre, [anotar("animar", nombre, c, v, l) for c, (v, l) in zip(columnas, valores)],
              "" if lim is None else f"≤ {lim[0]} / {lim[1]}")


PILLOW = """
sys.path.insert(0, {carpeta!r})
from espacio import decodificar
""".format(carpeta=str(Path(__file__).resolve().parent))

MEMORIA = """
import sys, tipomorfo
def pico(): return int([l for l in open('/proc/self/status') if l.startswith('VmHWM')][0].split()[1])
{previo}
antes = pico()
{codigo}
print(antes, pico())
"""


def pico_kib(codigo: str, previo: str = "") -> tuple[int, int]:
    """El pico del proceso (KiB) antes y después de `codigo`, tras `previo`."""
    salida = subprocess.run([sys.executable, "-c", MEMORIA.format(codigo=codigo, previo=previo)], check=True,
                            capture_output=True, text=True)
    antes, despues = salida.stdout.split()[-2:]
    return int(antes), int(despues)


# En tres líneas, lo que retienen por sí solos el decodificador o las muestras guardadas supera el límite general; su límite
# se fija entonces sobre ese suelo, que el banco mide o calcula en la misma ejecución y se imprime al lado:
# - WebP sin pérdida: libwebp descodifica la imagen entera a una copia ARGB de 4 bytes por píxel antes de escribir
#   nuestras muestras de 3 bytes (suelo: libwebp solo, a RGB, con el archivo leído; 2.33 más el archivo);
# - JPEG gris en color: las muestras (1 byte por píxel) se guardan como colores junto a la tabla de la figura
#   (1 byte por píxel): el doble de las muestras.
LIMITES_SUELO = {("WebP sin pérdida", False): (2.5, 2.45), ("WebP sin pérdida", True): (2.5, 2.45),
                 ("JPEG gris", True): (2.1, 2.05)}

SUELO_WEBP = """
import ctypes, ctypes.util
w = ctypes.CDLL(ctypes.util.find_library("webp"))
w.WebPDecodeRGB.restype = ctypes.c_void_p
w.WebPDecodeRGB.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
w.WebPFree.argtypes = [ctypes.c_void_p]
def decodificar(ruta):
    with open(ruta, "rb") as f: datos = f.read()
    a, b = ctypes.c_int(), ctypes.c_int()
    p = w.WebPDecodeRGB(datos, len(datos), ctypes.byref(a), ctypes.byref(b))
    if not p: raise SystemExit("libwebp no decodifica " + ruta)
    w.WebPFree(p)
"""


def suelo(formato: str, color: bool, ruta: str, pequena: str | None, n: int) -> float | None:
    """El suelo de una línea de LIMITES_SUELO, en bytes de las muestras."""
    if formato == "WebP sin pérdida":
        previo = SUELO_WEBP + (f"decodificar({pequena!r})" if pequena else "")
        antes, pico = pico_kib(f"decodificar({ruta!r})", previo)
        return (pico - antes) * 1024 / n
    if formato == "JPEG gris" and color:
        return 2.0
    return None


def memoria(rutas: dict) -> None:
    """El pico sobre el intérprete ya caliente: antes de medir, el mismo proceso hace la misma llamada
    sobre la imagen de 64×48 del formato, de modo que el código de las bibliotecas que la primera
    llamada trae a memoria (páginas de archivo, el mismo sea cual sea la imagen) no se cuenta como
    memoria de la imagen; se imprime aparte. La columna Pillow, sin límite, es el pico de Pillow al
    decodificar el mismo archivo, medido igual."""
    tamano = "3 MP"
    print(f"\nmemoria máxima sobre el intérprete / bytes de las muestras decodificadas ({tamano}; cada una en su proceso)")
    linea("", ["sin color", "color", "Pillow"],
          "límite debe/desea: sin color ≤ 1.4/1.15, color ≤ 1.8/1.5 (JPEG progr. ≤ 2.2 con y sin color)")
    desnudo = pico_kib("")[1]
    codigo_max = 0
    suelos = []
    for formato in FORMATOS:
        ruta = str(rutas[formato, tamano])
        pequena = rutas.get((formato, "64×48"))
        n = muestras(ruta)
        celdas = []
        for color in (False, True):
            llamada = "tipomorfo.dibujar({!r}, " + f"{TEXTO!r}, ancho='auto', color={color})"
            previo = llamada.format(str(pequena)) if pequena else ""
            antes, pico = pico_kib(llamada.format(ruta), previo)
            codigo_max = max(codigo_max, antes - desnudo)
            # El búfer de coeficientes del JPEG progresivo es el pico con o sin color.
            lim = (2.2, 2.2) if formato == "JPEG progr." else ((1.8, 1.5) if color else (1.4, 1.15))
            if (formato, color) in LIMITES_SUELO:
                lim = LIMITES_SUELO[formato, color]
                s = suelo(formato, color, ruta, str(pequena) if pequena else None, n)
                suelos.append(f"{formato} {'color' if color else 'sin color'}: ≤ {lim[0]} / {lim[1]}"
                              f" sobre un suelo de {s:.2f}")
            celdas.append(anotar("memoria", formato, "color" if color else "sin color",
                                 (pico - antes) * 1024 / n, lim))
        decodificar_pillow = f"decodificar({{!r}}, {formato!r})"
        previo = PILLOW + (decodificar_pillow.format(str(pequena)) if pequena else "")
        antes, pico = pico_kib(decodificar_pillow.format(ruta), previo)
        celdas.append(f"{(pico - antes) * 1024 / n:.2f}")
        linea(formato, celdas)
    if ("JPEG", tamano) in rutas:  # --formato puede haberlo dejado fuera
        ruta = str(rutas["JPEG", tamano])
        llamada = "tipomorfo.animar({!r}, " + f"{TEXTO!r}, fotogramas=10, latido=0.3, ancho=80, color=True)"
        pequena = rutas.get(("JPEG", "64×48"))
        antes, pico = pico_kib(llamada.format(ruta), llamada.format(str(pequena)) if pequena else "")
        linea("animar color+lat.", ["", anotar("memoria", "animar", "color",
                                              (pico - antes) * 1024 / muestras(ruta), (2.0, 1.6))], "≤ 2.0 / 1.6")
    print(f"  (intérprete con tipomorfo importado: {desnudo / 1024:.0f} MiB; código y tablas de las bibliotecas"
          f" traídos por la primera llamada: hasta {codigo_max / 1024:.1f} MiB)")
    if suelos:
        print("  límites sobre un suelo (lo que retienen por sí solos el decodificador o las muestras guardadas como colores): " + " · ".join(suelos))


TEXTO_GRANDE = """
import sys, time, tipomorfo
texto = ("abcdefghij" * 100)[:999] + " "
texto = texto * (50_000_000 // len(texto))
antes = int([l for l in open('/proc/self/status') if l.startswith('VmHWM')][0].split()[1])
t0 = time.thread_time()
tipomorfo.dibujar(sys.argv[1], texto, ancho=80)
print(time.thread_time() - t0, antes, len(texto))
print([l for l in open('/proc/self/status') if l.startswith('VmHWM')][0].split()[1])
"""


def textos(rutas: dict, grande: bool) -> None:
    ruta = str(rutas["JPEG", "512 px"])
    print("\ntextos largos: dibujar(ancho=80) sobre el JPEG de 512 px, ms (mejor de 5)")
    longitudes = [10, 1_000, 100_000, 1_000_000]
    cuerpos = {n: ("abcdefghij" * (n // 10 + 1))[:n] for n in longitudes}
    t = alternando(5, {n: (lambda s=s: tipomorfo.dibujar(ruta, s, ancho=80)) for n, s in cuerpos.items()})
    linea("", [f"{n:,}".replace(",", " ") for n in longitudes], "1 M ≤ 15 ms")
    celdas = [f"{t[n] * 1e3:.2f} " for n in longitudes[:-1]]
    celdas.append(anotar("textos", "1 M letras", "ms", t[1_000_000] * 1e3, (15, 15)))
    linea("ms", celdas)
    if not grande:
        return
    salida = subprocess.run([sys.executable, "-c", TEXTO_GRANDE, ruta], check=True, capture_output=True,
                            text=True).stdout.split()
    segundos, antes, letras, pico = float(salida[0]), int(salida[1]), int(salida[2]), int(salida[3])
    por_letra = (pico - antes) * 1024 / letras
    linea("texto de 50 MB", [anotar("textos", "50 MB", "s", segundos, (3, 1.5)) + "s",
                             anotar("textos", "50 MB", "B/letra", por_letra, (10, 0)) + "B"],
          "≤ 3 / 1.5 s; memoria sobre el texto ≤ 10 B/letra / independiente de la longitud")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rapido", action="store_true", help="sin 12 MP y con menos vueltas (para probar el banco)")
    parser.add_argument("--sin-texto-grande", action="store_true", help="omitir el texto de 50 MB")
    partes = ("dibujos", "animaciones", "memoria", "textos")
    parser.add_argument("--solo", action="append", choices=partes, metavar="PARTE",
                        help="medir solo esta parte (se puede repetir): " + ", ".join(partes))
    parser.add_argument("--formato", action="append", choices=FORMATOS, metavar="F",
                        help="solo este formato en dibujos y memoria (se puede repetir)")
    args = parser.parse_args()
    solo = set(args.solo or partes)
    if args.formato:
        FORMATOS[:] = [f for f in FORMATOS if f in args.formato or f == "JPEG" and "animaciones" in solo
                       or f == "JPEG" and "textos" in solo]
    if args.rapido:
        del TAMANOS["12 MP"]
        for k in VUELTAS: VUELTAS[k] = max(2, VUELTAS[k] // 3)
    inicio = time.monotonic()
    with tempfile.TemporaryDirectory() as tmp:
        rutas = {}
        for tamano, (ancho, alto) in TAMANOS.items():
            img = escena(ancho, alto)
            for formato in FORMATOS:
                ext = formato.split()[0].lower()
                rutas[formato, tamano] = Path(tmp) / f"{formato.replace(' ', '_').replace('.', '')}_{ancho}.{ext}"
                guardar(img, formato, rutas[formato, tamano])
        print(f"imágenes fabricadas en {time.monotonic() - inicio:.0f} s")
        print(referencia())
        if "dibujos" in solo: dibujos(rutas)
        if "animaciones" in solo: animaciones(rutas)
        if "memoria" in solo: memoria(rutas)
        if "textos" in solo: textos(rutas, not args.sin_texto_grande)
    print(f"\n{len(fuera)} cifras por encima de su «debe»" + (":" if fuera else ""))
    for f in fuera: print("  " + f)
    print(f"(banco entero en {time.monotonic() - inicio:.0f} s)")


if __name__ == "__main__":
    main()
