#!/usr/bin/env bash
# Instala lo que necesitan las pruebas y ejecuta toda la batería:
# paquetes del sistema, el módulo con sus dependencias de prueba, las
# pruebas de C++ (normales y con AddressSanitizer/UBSan), una pasada breve
# de fuzzing (FUZZ_SEGUNDOS por objetivo, 60 por defecto; 0 la omite) y las
# de Python.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
# Fuentes (deb-src) para los decodificadores instrumentados del fuzzing.
bash fuzz/decodificadores.sh --deb-src
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ pkg-config libspng-dev libturbojpeg0-dev libgif-dev libwebp-dev libutf8proc-dev \
  libgtest-dev clang libclang-rt-14-dev dpkg-dev zlib1g-dev </dev/null >/dev/null

python3 -m pip install -q --disable-pip-version-check cmake ninja
python3 -m pip install -q --disable-pip-version-check ".[test]"

for variante in normal asan; do
  dir="build/pruebas-$variante"
  extra=()
  [ "$variante" = asan ] && extra=(-DTM_SANITIZAR=ON)
  cmake -S . -B "$dir" -G Ninja -DTM_MODULO=OFF -DTM_PRUEBAS=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure
done

# Fuzzing: decodificadores instrumentados (desde las fuentes de Debian), el
# corpus guardado entero (fuzz/corpus/) y una pasada breve de mutación.
bash fuzz/ejecutar.sh "${FUZZ_SEGUNDOS:-60}"

# Herramienta de volcado para las pruebas diferenciales de decodificación.
if [ -x build/pruebas-normal/volcar_imagen ]; then
  export TM_VOLCAR_IMAGEN="$PWD/build/pruebas-normal/volcar_imagen"
fi
python3 -m pytest tests/python -q
