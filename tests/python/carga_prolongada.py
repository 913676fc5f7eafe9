"""The child process of the long tests (test_prolongadas.py): every public
function, in successes and in each kind of failure, called over and over.

    python carga_prolongada.py memoria LLAMADAS SALIDA.json
    python carga_prolongada.py hilos HILOS SEGUNDOS SALIDA.json

Descriptors 1 and 2 go to /dev/null, so that the player and the command line
write somewhere real. `memoria` makes LLAMADAS calls, round after round over
the table, and samples the resident memory and the bytes malloc has handed
out every tenth of the way. `hilos` calls everything once in order, then
lets HILOS threads call the table in their own shuffled orders for SEGUNDOS
seconds, and reports every result that differs from the one-by-one result.
"""

import collections.abc
import ctypes
import json
import os
import random
import sys
import tempfile
import threading
import time

import tipomorfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figuras import BLANCO, corazon, png  # noqa: E402


class ArgvPorHilo(collections.abc.Sequence):
    """sys.argv as each thread set it, so that cli() calls in several threads
    read their own arguments."""

    def __init__(self):
        self.local = threading.local()

    def __len__(self):
        return len(self.local.argv)

    def __getitem__(self, i):
        return self.local.argv[i]


ARGV = ArgvPorHilo()


def cli(*args):
    ARGV.local.argv = ["tipomorfo", *args]
    return tipomorfo.cli()


def tabla(carpeta):
    imagen = png(corazon(8))
    ruta = os.path.join(carpeta, "corazon.png")
    with open(ruta, "wb") as f:
        f.write(imagen)
    fotos = tipomorfo.animar(imagen, "hola", fotogramas=2, ancho=6)
    enorme = b"BM" + (0).to_bytes(12, "little") + (40).to_bytes(4, "little") + (100000).to_bytes(4, "little") * 2
    enorme += (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
    d = tipomorfo.dibujar
    return {
        # Successes.
        "dibujar": lambda: d(imagen, "hola mundo", ancho=8, color=True),
        "dibujar_ruta": lambda: d(ruta, "hola", ancho=6, invertir=True, huecos=True, suavizar=1),
        "dibujar_auto": lambda: d(imagen, "hola mundo", ancho="auto", aspecto=50.0),
        "analizar": lambda: tipomorfo.analizar(imagen, "hola mundo", ancho=8, aspecto=8.0),
        "analizar_sin_texto": lambda: tipomorfo.analizar(imagen, ancho=6, aspecto=8.0),
        "animar": lambda: tipomorfo.animar(imagen, "hola", fotogramas=2, latido=0.2, ancho=6),
        "a_svg": lambda: tipomorfo.a_svg(fotos, fondo="#123", colores=["#f00", "#00f"]),
        "reproducir": lambda: tipomorfo.reproducir(fotos, intervalo=0, veces=1, colores=["#f00", "#00f"]),
        "cli_dibujar": lambda: cli(ruta, "-t", "hola", "-w", "6"),
        "cli_analizar": lambda: cli("analizar", ruta, "-w", "6", "--aspecto", "8"),
        "cli_animar": lambda: cli("animar", ruta, "-t", "hola", "-w", "6", "--fotogramas", "2", "--veces", "1",
                                  "--intervalo", "0"),
        # Each kind of failure.
        "texto_vacio": lambda: d(imagen, " "),
        "sin_silueta": lambda: d(png(corazon(8, color=BLANCO)), "a"),
        "no_cabe": lambda: d(imagen, "x" * 2000, ancho="auto", aspecto=1000.0),
        "opcion_invalida": lambda: d(imagen, "a", espacios="x"),
        "imagen_ilegible": lambda: d(b"\x89PNG\r\n\x1a\n" + b"\0" * 40, "a"),
        "limite_memoria": lambda: d(enorme, "a"),
        "archivo_falta": lambda: d(os.path.join(carpeta, "no.png"), "a"),
        "tipo": lambda: d(imagen, "a", ancho=-1),
        "desborde": lambda: d(imagen, "a", umbral=256),
        "svg_invalido": lambda: tipomorfo.a_svg([], colores=["#fff"]),
        "intervalo_invalido": lambda: tipomorfo.reproducir(["a"], intervalo=-1),
        "cli_opcion": lambda: cli("--bogus"),
        "cli_imagen": lambda: cli(os.path.join(carpeta, "no.png"), "-t", "a"),
    }


def resultado(f):
    try:
        return ["ok", f()]
    except Exception as e:  # every failure is part of the result
        return ["error", type(e).__name__, str(e)]


def residente():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


class Mallinfo2(ctypes.Structure):
    _fields_ = [(n, ctypes.c_size_t) for n in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                 "keepcost")]


def _mallinfo2():
    try:
        f = ctypes.CDLL(None).mallinfo2
    except AttributeError:
        return None
    f.restype = Mallinfo2
    return f


MALLINFO2 = _mallinfo2()  # looked up once: each lookup allocates


def en_uso_malloc():
    """Bytes malloc has handed out and not got back (glibc), or None."""
    if MALLINFO2 is None:
        return None
    m = MALLINFO2()
    return m.uordblks + m.hblkhd


def memoria(llamadas, carpeta):
    t = tabla(carpeta)
    referencia = {n: resultado(f) for n, f in t.items()}
    muestras = []
    distintos = set()
    orden = list(t.items())
    for i in range(llamadas):
        if i % (llamadas // 10) == 0:
            muestras.append([i, residente(), en_uso_malloc()])
        nombre, f = orden[i % len(orden)]
        if resultado(f) != referencia[nombre]:
            distintos.add(nombre)
    muestras.append([llamadas, residente(), en_uso_malloc()])
    return {"muestras": muestras, "distintos": sorted(distintos), "tipos": len(t)}


def hilos(n, segundos, carpeta):
    t = tabla(carpeta)
    referencia = {nombre: resultado(f) for nombre, f in t.items()}
    fin = time.monotonic() + segundos
    cuentas = [0] * n
    diferencias = []
    inicio = threading.Barrier(n)

    def trabajar(k):
        azar = random.Random(k)
        orden = list(t.items())
        inicio.wait(timeout=60)
        while time.monotonic() < fin:
            azar.shuffle(orden)
            for nombre, f in orden:
                r = resultado(f)
                cuentas[k] += 1
                if r != referencia[nombre] and len(diferencias) < 20:
                    diferencias.append([nombre, r, referencia[nombre]])

    trabajadores = [threading.Thread(target=trabajar, args=(k,)) for k in range(n)]
    for h in trabajadores:
        h.start()
    for h in trabajadores:
        h.join(timeout=segundos + 120)
        if h.is_alive():
            raise RuntimeError("un hilo de trabajo no terminó a tiempo")
    return {"llamadas": cuentas, "diferencias": diferencias, "tipos": len(t)}


def main():
    modo, *args, salida = sys.argv[1:]
    sys.argv = ARGV
    nulo = os.open(os.devnull, os.O_WRONLY)
    os.dup2(nulo, 1)
    os.dup2(nulo, 2)
    with tempfile.TemporaryDirectory() as carpeta:
        if modo == "memoria":
            r = memoria(int(args[0]), carpeta)
        else:
            r = hilos(int(args[0]), float(args[1]), carpeta)
    with open(salida, "w") as f:
        json.dump(r, f)


if __name__ == "__main__":
    main()
