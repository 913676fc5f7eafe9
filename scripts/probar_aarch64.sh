#!/usr/bin/env bash
# Prueba la rueda aarch64 en esta máquina x86-64, bajo qemu-user:
#  1. la batería de GoogleTest compilada para aarch64 (ctest la ejecuta con
#     qemu-aarch64, el emulador del archivo de cadena de herramientas);
#  2. la batería de Python contra la rueda instalada en un entorno virtual del
#     CPython 3.11 de Debian para arm64, con pytest, numpy y Pillow de las
#     ruedas aarch64 de PyPI (las `prolongada` quedan para x86-64); lo que
#     qemu escribe por su cuenta en el stderr de un proceso (al acabar por
#     una señal con volcado) lo separan las pruebas (tests/python/procesos.py);
#  3. la tabla de dibujos (scripts/tabla_dibujos.py): cada dibujo de la rueda
#     aarch64 idéntico byte a byte al de la rueda de esta máquina.
# Los binarios aarch64 se ejecutan a través de binfmt_misc; si no había una
# entrada para ellos, se registra una durante la prueba y se retira al final
# (y binfmt_misc se desmonta si hubo que montarlo).
#
# scripts/pruebas.sh lo ejecuta con las ruedas que acaba de construir.
#
# Uso: bash scripts/probar_aarch64.sh RUEDA_AARCH64 RUEDA_NATIVA
set -euo pipefail
cd "$(dirname "$0")/.."
raiz="$PWD"

[ $# -eq 2 ] && [ -f "$1" ] && [ -f "$2" ] ||
  { echo "uso: probar_aarch64.sh RUEDA_AARCH64 RUEDA_NATIVA" >&2; exit 2; }
rueda="$(realpath "$1")"
nativa="$(realpath "$2")"

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi
source scripts/aarch64_comun.sh

base="$raiz/build/aarch64"
fuera="$(mktemp -d)"
trap 'aarch64_deshacer; rm -rf "$fuera"' EXIT
mkdir -p "$base"
# Cada paso dice su tiempo y el de procesador de lo que ejecutó (usuario y
# sistema): en una máquina cargada el primero crece y el segundo apenas.
tiempo() {
  local cpu
  times >"$fuera/tiempos"   # en este mismo shell: una subshell no vería a los hijos
  cpu="$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] }
                        printf "%d", n }' "$fuera/tiempos")"
  echo "probar_aarch64: $1 en $((SECONDS - inicio)) s (procesador: $((cpu - cpu_inicio)) s)" >&2
  inicio=$SECONDS
  cpu_inicio=$cpu
}
inicio=$SECONDS
cpu_inicio=0

aarch64_paquetes
aarch64_binfmt
tiempo "paquetes y binfmt"

# 1. GoogleTest.
cmake -S . -B "$base/pruebas" -G Ninja -DTM_MODULO=OFF -DTM_PRUEBAS=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/aarch64-linux-gnu.cmake" >/dev/null
cmake --build "$base/pruebas"
ctest --test-dir "$base/pruebas" --output-on-failure </dev/null
tiempo "GoogleTest"

# 2. La batería de Python. pip (el de esta máquina) se ejecuta con el
#    intérprete del entorno (--python), así que elige e instala lo de aarch64.
python_arm64="$(aarch64_python "$base/python")"
rm -rf "$base/entorno" "$base/paquetes"
"$python_arm64" -m venv --without-pip "$base/entorno"
python3 -m pip download -q --disable-pip-version-check --platform manylinux_2_34_aarch64 \
  --platform manylinux2014_aarch64 --python-version 3.11 --only-binary=:all: -d "$base/paquetes" "$rueda[test]"
# --no-compile: compilar a bytecode bajo qemu cada módulo de numpy y Pillow
# es lo que más tarda aquí; las pruebas compilan solo los que importan.
python3 -m pip --python "$base/entorno/bin/python" install -q --disable-pip-version-check --no-compile \
  --no-index --find-links "$base/paquetes" "$rueda[test]"
tiempo "entorno arm64"

# El entorno va delante en PATH, como activado: las pruebas buscan allí la
# orden tipomorfo, y otra instalada en el sistema sería de x86-64.
# TM_EMULADOR: las pruebas quitan de lo que un hijo escribe en stderr la
# línea que qemu añade por su cuenta (tests/python/procesos.py). Sin entrada
# estándar, como en CI.
registro="$fuera/pytest.log"
estado=0
env -C "$fuera" PATH="$base/entorno/bin:$PATH" TM_VOLCAR_IMAGEN="$base/pruebas/volcar_imagen" \
  TM_EMULADOR=qemu-user "$base/entorno/bin/python" -m pytest -p no:cacheprovider -rfEs --durations=15 \
  -m "not prolongada" "$raiz/tests/python" </dev/null 2>&1 | tee "$registro" || estado=$?
if ! grep -q "^tipomorfo: $base/entorno/lib/python3.11/site-packages/" "$registro"; then
  echo "probar_aarch64: la batería no probó el módulo instalado en $base/entorno" >&2
  estado=1
fi
tiempo "batería de Python"
[ "$estado" -eq 0 ] || exit "$estado"

# 3. La tabla de dibujos: la rueda de esta máquina en su propio entorno.
rm -rf "$base/nativo"
python3 -m venv "$base/nativo"
"$base/nativo/bin/python" -m pip install -q --disable-pip-version-check "$nativa"
python3 scripts/tabla_dibujos.py "$base/nativo/bin/tipomorfo" >"$base/dibujos-nativo.txt"
python3 scripts/tabla_dibujos.py "$base/entorno/bin/tipomorfo" >"$base/dibujos-aarch64.txt"
python3 scripts/tabla_dibujos.py --comparar "$base/dibujos-nativo.txt" "$base/dibujos-aarch64.txt"
tiempo "tabla de dibujos"
cpu_inicio=0
inicio=0
tiempo "todo"
