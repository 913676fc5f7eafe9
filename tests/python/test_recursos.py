"""Resource bounds seen from Python: hostile sizes end in a clear error, and
repeating every function (successes and each kind of failure) a thousand
times keeps the process's resident memory flat."""

import json
import os
import struct
import subprocess
import sys
import textwrap
import zlib

import pytest
import tipomorfo

from figuras import corazon, png

CORAZON = png(corazon(32))


@pytest.mark.parametrize(
    "llamada, error, mensaje",
    [
        (lambda: tipomorfo.dibujar(CORAZON, "hola", ancho=10**12), ValueError, "ancho demasiado grande"),
        (lambda: tipomorfo.dibujar(CORAZON, "hola", ancho=2**64 - 1), ValueError, "ancho demasiado grande"),
        (lambda: tipomorfo.animar(CORAZON, "hola", fotogramas=10**12), ValueError, "demasiados fotogramas"),
        (lambda: tipomorfo.animar(CORAZON, "hola", fotogramas=2**64 - 1), ValueError, "demasiados fotogramas"),
        (lambda: tipomorfo.analizar(CORAZON, ancho=10**12), ValueError, "ancho demasiado grande"),
        (lambda: tipomorfo.reproducir(["a"], intervalo=1e300, veces=1), ValueError, "intervalo debe ser >= 0"),
    ],
)
def test_tamanos_hostiles_acaban_en_un_error_claro(llamada, error, mensaje):
    with pytest.raises(error, match=mensaje):
        llamada()


def cabeceras_enormes():
    """A header claiming a huge picture in each decoded format, and nothing else."""
    ihdr = b"IHDR" + struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + ihdr + struct.pack(">I", zlib.crc32(ihdr))
    bmp = b"BM" + struct.pack("<IIIIiiHHIIiiII", 0, 0, 54, 40, 100000, 100000, 1, 24, 0, 0, 0, 0, 0, 0)
    gif = (b"GIF89a" + struct.pack("<HH", 65535, 65535) + b"\x80\0\0" + b"\0\0\0\xff\xff\xff"
           + b"\x2c" + struct.pack("<HHHH", 0, 0, 1, 1) + b"\0" + b"\x02\x02\x4c\x01\0\x3b")
    jpeg = (b"\xff\xd8\xff\xc0\x00\x11\x08" + struct.pack(">HH", 65500, 65500)
            + b"\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00"
            + b"\xff\xda\x00\x0c\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00\xff\xd9")
    vp8x = b"VP8X" + struct.pack("<I", 10) + b"\x10\0\0\0" + (16383 - 1).to_bytes(3, "little") * 2
    webp = b"RIFF" + struct.pack("<I", 4 + len(vp8x)) + b"WEBP" + vp8x
    return {"png": png, "bmp": bmp, "gif": gif, "jpeg": jpeg, "webp": webp}


@pytest.mark.memoria
def test_cabeceras_enormes_fallan_pronto_y_con_poca_memoria():
    # In a child, so that its peak resident memory is this check's alone.
    programa = textwrap.dedent(
        """
        import json, resource, sys, tipomorfo
        antes = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        errores = {}
        for nombre, datos in json.loads(sys.stdin.read()).items():
            try:
                tipomorfo.dibujar(bytes.fromhex(datos), "hola")
            except ValueError as e:
                errores[nombre] = str(e)
        pico = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - antes
        print(json.dumps({"errores": errores, "pico_kib": pico}))
        """
    )
    entrada = json.dumps({k: v.hex() for k, v in cabeceras_enormes().items()})
    p = subprocess.run([sys.executable, "-c", programa], input=entrada, capture_output=True, text=True,
                       check=True, timeout=60)
    resultado = json.loads(p.stdout)
    assert resultado["errores"] == {
        nombre: "no se pudo leer la imagen: Memory limit exceeded" for nombre in cabeceras_enormes()
    }
    assert resultado["pico_kib"] < 32 * 1024


def test_suavizar_enorme_da_un_dibujo():
    # A closing radius of 2^64 - 1 closes everything reachable: a sound result.
    dibujo = tipomorfo.dibujar(CORAZON, "ab", ancho=8, suavizar=2**64 - 1, aspecto=1.0)
    assert dibujo and set(dibujo) <= set("ab \n")


# The child repeats each call a thousand times, with output going to
# /dev/null, and reports its resident memory after a warm-up and at the end.
PROGRAMA = textwrap.dedent(
    """
    import json, os, sys, tipomorfo
    sys.path.insert(0, {aqui!r})
    from figuras import corazon, png

    def rss():
        with open("/proc/self/statm") as f:
            return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

    imagen = png(corazon(32))
    fotos = tipomorfo.animar(imagen, "hola", fotogramas=3, ancho=12)
    llamadas = {{
        "dibujar": lambda: tipomorfo.dibujar(imagen, "hola mundo", ancho=20, color=True),
        "dibujar_auto": lambda: tipomorfo.dibujar(imagen, "hola mundo", ancho="auto"),
        "analizar": lambda: tipomorfo.analizar(imagen, "hola mundo", ancho=20),
        "animar": lambda: tipomorfo.animar(imagen, "hola", fotogramas=4, latido=0.2, ancho=12),
        "a_svg": lambda: tipomorfo.a_svg(fotos, fondo="#123"),
        "reproducir": lambda: tipomorfo.reproducir(fotos, intervalo=0, veces=1, colores=["#f00", "#00f"]),
        "cli": lambda: cli(["tipomorfo", {ruta!r}, "-t", "hola", "-w", "10"]),
        "error_texto_vacio": lambda: tipomorfo.dibujar(imagen, " "),
        "error_sin_silueta": lambda: tipomorfo.dibujar(png(corazon(8, color=(255, 255, 255))), "a"),
        "error_no_cabe": lambda: tipomorfo.dibujar(imagen, "x" * 2000, ancho="auto", aspecto=1000.0),
        "error_opcion": lambda: tipomorfo.dibujar(imagen, "a", espacios="x"),
        "error_imagen": lambda: tipomorfo.dibujar(b"\\x89PNG\\r\\n\\x1a\\n" + b"\\0" * 40, "a"),
        "error_archivo": lambda: tipomorfo.dibujar("/no/existe.png", "a"),
        "error_tipo": lambda: tipomorfo.dibujar(imagen, "a", ancho=-1),
        "error_desborde": lambda: tipomorfo.dibujar(imagen, "a", umbral=256),
        "error_svg": lambda: tipomorfo.a_svg([], colores=["#fff"]),
        "error_reproducir": lambda: tipomorfo.reproducir(["a"], intervalo=-1),
        "error_cli": lambda: cli(["tipomorfo", "--bogus"]),
    }}

    def cli(argv):
        sys.argv = argv
        return tipomorfo.cli()

    def una_vez(f):
        try:
            f()
        except (ValueError, TypeError, OverflowError, OSError):
            pass

    nulo = os.open(os.devnull, os.O_WRONLY)
    os.dup2(nulo, 1)
    os.dup2(nulo, 2)
    cifras = {{}}
    for nombre, f in llamadas.items():
        for _ in range(100):
            una_vez(f)
        antes = rss()
        for _ in range(1000):
            una_vez(f)
        cifras[nombre] = [antes, rss()]
    with open({salida!r}, "w") as f:
        json.dump(cifras, f)
    """
)


@pytest.mark.memoria
def test_mil_llamadas_no_hacen_crecer_la_memoria(tmp_path):
    ruta = tmp_path / "corazon.png"
    ruta.write_bytes(CORAZON)
    salida = tmp_path / "cifras.json"
    programa = PROGRAMA.format(
        aqui=os.path.dirname(os.path.abspath(__file__)), ruta=str(ruta), salida=str(salida)
    )
    subprocess.run([sys.executable, "-c", programa], check=True, timeout=600)
    cifras = json.loads(salida.read_text())
    crecimiento = {nombre: (fin - antes) // 1024 for nombre, (antes, fin) in cifras.items()}
    print("crecimiento de la memoria residente tras 1000 llamadas (KiB):", crecimiento)
    # A leak of even a few dozen bytes a call would show as tens of KiB; allow
    # for the allocator's own slack.
    assert all(kib < 512 for kib in crecimiento.values()), crecimiento
