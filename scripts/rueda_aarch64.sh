#!/usr/bin/env bash
# Construye en una máquina Debian x86-64 la rueda de publicación para Linux
# aarch64: la misma receta que scripts/rueda.sh (rueda abi3, auditwheel,
# licencias, abi3audit) con el compilador cruzado de Debian y las bibliotecas
# arm64 de sus paquetes. Instala con apt lo que le falte (la arquitectura
# arm64 y esos paquetes se quedan: los necesita cualquier compilación
# posterior). Deja la rueda manylinux_*_aarch64 en dist/ (o en la carpeta del
# primer argumento) y escribe su ruta en la última línea.
#
# Uso: bash scripts/rueda_aarch64.sh [CARPETA]
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi
source scripts/aarch64_comun.sh

aarch64_paquetes

# scikit-build-core compila con el archivo de cadena de herramientas y las
# cabeceras de Python de Debian para arm64 (su pyconfig.h elige por
# arquitectura).
export TM_CMAKE_ARGS="-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/aarch64-linux-gnu.cmake;-DPython_INCLUDE_DIR=/usr/include/python3.11"
export TM_ARQ=aarch64
export TM_LISTAR_BIBLIOTECAS="$AARCH64_LISTAR_BIBLIOTECAS"
exec bash scripts/rueda.sh "${1:-dist}"
