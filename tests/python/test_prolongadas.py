"""Long runs of every public function, successes and each kind of failure
(the table is in carga_prolongada.py, which runs in a child process with its
output going to /dev/null): ten thousand calls leave memory flat, and eight
threads calling everything at once for a minute get exactly the results of
the same calls made one by one."""

import json
import os
import subprocess
import sys

import pytest

CARGA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "carga_prolongada.py")


def correr(tmp_path, *args):
    salida = tmp_path / "resultado.json"
    subprocess.run([sys.executable, CARGA, *map(str, args), str(salida)], check=True, timeout=600)
    return json.loads(salida.read_text())


@pytest.mark.prolongada
@pytest.mark.memoria
def test_diez_mil_llamadas_dejan_la_memoria_plana(tmp_path):
    r = correr(tmp_path, "memoria", 10_000)
    assert r["distintos"] == []
    # Measured from the end of the first tenth (every call made at least
    # 40 times, caches and allocator pools warm) to the end.
    _, residente_0, malloc_0 = r["muestras"][1]
    residente = [m[1] - residente_0 for m in r["muestras"][1:]]
    print("memoria residente (KiB) a cada décimo:", [b // 1024 for b in residente])
    # Resident memory moves in whole pages and with the allocators' pools;
    # 256 KiB over 9,000 calls is what those allow here, while a leak of 30
    # bytes a call, or of 700 bytes in a single one of the 24 kinds, passes it.
    assert max(residente) < 256 * 1024, residente
    if malloc_0 is not None:
        # malloc's own count is exact to the byte (the C++ side allocates
        # there): 32 KiB is 3 bytes a call, or 90 in a single kind.
        malloc = [m[2] - malloc_0 for m in r["muestras"][1:]]
        print("bytes de malloc en uso a cada décimo:", malloc)
        assert max(malloc) < 32 * 1024, malloc


@pytest.mark.prolongada
def test_ocho_hilos_dan_lo_mismo_que_una_llamada_tras_otra(tmp_path):
    r = correr(tmp_path, "hilos", 8, 60)
    print("llamadas por hilo:", r["llamadas"])
    assert r["diferencias"] == []
    # Every thread went through the whole table several times.
    assert min(r["llamadas"]) >= 3 * r["tipos"], r["llamadas"]
